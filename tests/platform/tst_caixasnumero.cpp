// A number box left with a text that is only the start of a number ("-", "12 E", "1234.567" on
// the way to a fourth decimal) holds no number: on leaving it, the box tells the form expected
// and goes back to the number it showed before, so that what it shows is what is read.
#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"

#include "support/Suites.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_caixasnumero {

class TstCaixasNumero : public QObject {
    Q_OBJECT

private slots:
    void deixadaPorAcabar_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("sufixo");
        QTest::newRow("minus alone") << QStringLiteral("12,50") << QStringLiteral("-") << QString();
        QTest::newRow("currency unfinished") << QStringLiteral("12,50") << QStringLiteral("12 E") << QString();
        QTest::newRow("1234.567") << QStringLiteral("1 000,00") << QStringLiteral("1234.567") << QString();
        QTest::newRow("empty before") << QString() << QStringLiteral("1234.567") << QString();
        QTest::newRow("percentage") << QStringLiteral("5,00%") << QStringLiteral("-") << QStringLiteral("%");
    }
    void deixadaPorAcabar()
    {
        QFETCH(QString, antes);
        QFETCH(QString, tecleado);
        QFETCH(QString, sufixo);
        QLineEdit e;
        CaixasNumero::fazCaixa(&e, 2, sufixo);
        e.setText(antes);
        // Typed over what the box showed: the validator lets the start of a number in.
        e.selectAll();
        e.insert(tecleado);
        QCOMPARE(e.text(), tecleado);
        QVERIFY(!e.hasAcceptableInput());
        QSignalSpy acabou(&e, &QLineEdit::editingFinished);
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&e, &saida);
        QCOMPARE(e.text(), antes);
        QVERIFY(e.property(CaixasNumero::kPropriedadeRecusa).toString().contains(Dinheiro::formaEsperada()));
        // Typed and left again, a number is taken and shown as the program writes it.
        e.selectAll();
        e.insert(QStringLiteral("1.234,5") + sufixo);
        QApplication::sendEvent(&e, &saida);
        QCOMPARE(e.text(), Dinheiro::textoGeral(1234.5, 2) + sufixo);
        QVERIFY(e.property(CaixasNumero::kPropriedadeRecusa).toString().isEmpty());
        QVERIFY(acabou.size() >= 1);
    }
};

OVINTRA_SUITE(TstCaixasNumero)

} // namespace tst_caixasnumero
#include "tst_caixasnumero.moc"
