// A number box holds what it shows: a text reads by its format (its decimals and range) as a
// number it takes, as unfinished or as refused; typed key by key it ends meaning what the same
// text pasted means ("1.234,56" with the keypad's full stop reads 1234,56), a refused key lets no
// key after it in; and a box left half typed keeps its text, tells why and stops the save of its
// window (CaixasNumero::confirmaCaixas), its page brought forward and the focus on it.
#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"
#include "platform/TeclaDecimal.h"

#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace tst_caixasnumero {

namespace {

using CaixasNumero::Estado;

CaixasNumero::Formato formato(int casas, double minimo, double maximo, const QString& sufixo = {})
{
    CaixasNumero::Formato f;
    f.casas = casas;
    f.minimo = minimo;
    f.maximo = maximo;
    f.sufixo = sufixo;
    return f;
}

// Types the text key by key, as a keyboard does.
void tecla(QLineEdit& e, const QString& texto)
{
    for (const QChar c : texto)
        QTest::keyClick(&e, c.toLatin1());
}

} // namespace

class TstCaixasNumero : public QObject {
    Q_OBJECT

private slots:
    // A text in a box of 2 decimals from -999 to 999 (or of 4 decimals, or from 0 to 99 with "%"),
    // its comma typed as a full stop or not.
    void leitura_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<bool>("virgulaDePonto");
        QTest::addColumn<int>("estado");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("diz");   // what the message shows of the form the box takes
        const int numero = int(Estado::Numero), porAcabar = int(Estado::PorAcabar), recusada = int(Estado::Recusada);
        const QString forma = Dinheiro::formaEsperada();
        const QString ate999 = QStringLiteral("de -999,00 a 999,00"), ate99 = QStringLiteral("de 0,00% a 99,00%");
        QTest::newRow("empty") << QStringLiteral(" ") << 2 << -999.0 << false << int(Estado::Vazia) << 0.0 << QString();
        QTest::newRow("12,35") << QStringLiteral("12,35") << 2 << -999.0 << false << numero << 12.35 << QString();
        QTest::newRow("12,340: its decimals") << QStringLiteral("12,340") << 2 << -999.0 << false << numero << 12.34 << QString();
        QTest::newRow("12,345: a decimal more") << QStringLiteral("12,345") << 2 << -999.0 << false << recusada << 0.0 << QStringLiteral("12,35");
        QTest::newRow("12,3456789") << QStringLiteral("12,3456789") << 2 << -999.0 << false << recusada << 0.0 << QStringLiteral("12,35");
        QTest::newRow("12,3456 of 4") << QStringLiteral("12,3456") << 4 << -999.0 << false << numero << 12.3456 << QString();
        QTest::newRow("0,006") << QStringLiteral("0,006") << 2 << -999.0 << false << recusada << 0.0 << QStringLiteral("0,01");
        QTest::newRow("1e-07") << QStringLiteral("1e-07") << 2 << -999.0 << false << recusada << 0.0 << QStringLiteral("0,00");
        QTest::newRow("a whole number of none") << QStringLiteral("12") << 0 << -999.0 << false << numero << 12.0 << QString();
        QTest::newRow("12,5 of none") << QStringLiteral("12,5") << 0 << -999.0 << false << recusada << 0.0 << QStringLiteral("13");
        QTest::newRow("999 at the top") << QStringLiteral("999") << 2 << -999.0 << false << numero << 999.0 << QString();
        QTest::newRow("999,01 above") << QStringLiteral("999,01") << 2 << -999.0 << false << recusada << 0.0 << ate999;
        QTest::newRow("1.000 above") << QStringLiteral("1.000") << 2 << -999.0 << false << recusada << 0.0 << ate999;
        QTest::newRow("-999,01 below") << QStringLiteral("-999,01") << 2 << -999.0 << false << recusada << 0.0 << ate999;
        QTest::newRow("minus being typed") << QStringLiteral("-") << 2 << -999.0 << false << porAcabar << 0.0 << forma;
        QTest::newRow("minus where no sign") << QStringLiteral("-") << 2 << 0.0 << false << recusada << 0.0 << ate99;
        QTest::newRow("-5 where no sign") << QStringLiteral("-5") << 2 << 0.0 << false << recusada << 0.0 << ate99;
        QTest::newRow("-0,00 where no sign") << QStringLiteral("-0,00") << 2 << 0.0 << false << numero << 0.0 << QString();
        QTest::newRow("1.234. half typed") << QStringLiteral("1.234.") << 2 << -999999.0 << false << porAcabar << 0.0 << forma;
        QTest::newRow("abc") << QStringLiteral("abc") << 2 << -999.0 << false << recusada << 0.0 << forma;
        // A comma typed as a full stop with three digits after it: 1,234 or 1234.
        QTest::newRow("1,234 typed 1.234, of 4") << QStringLiteral("1,234") << 4 << -9999.0 << true << porAcabar << 0.0 << QStringLiteral("1.234");
        QTest::newRow("1,234 typed 1.234, of 2") << QStringLiteral("1,234") << 2 << -9999.0 << true << porAcabar << 0.0 << forma;
        QTest::newRow("1,234 typed 1.234, neither fits") << QStringLiteral("1,234") << 2 << -999.0 << true << recusada << 0.0 << QStringLiteral("1,23");
        QTest::newRow("1,234 typed as a comma") << QStringLiteral("1,234") << 4 << -9999.0 << false << numero << 1.234 << QString();
        QTest::newRow("12,5 typed 12.5") << QStringLiteral("12,5") << 2 << -999.0 << true << numero << 12.5 << QString();
        QTest::newRow("1,2345 typed 1.2345") << QStringLiteral("1,2345") << 4 << -9999.0 << true << numero << 1.2345 << QString();
        QTest::newRow("0,500 typed 0.500") << QStringLiteral("0,500") << 4 << -9999.0 << true << numero << 0.5 << QString();
        QTest::newRow("1,23 typed 1.23") << QStringLiteral("1,23") << 2 << -999.0 << true << numero << 1.23 << QString();
        QTest::newRow("percentage") << QStringLiteral("12,50%") << 2 << 0.0 << false << numero << 12.5 << QString();
        QTest::newRow("percentage above 99") << QStringLiteral("100%") << 2 << 0.0 << false << recusada << 0.0 << ate99;
    }
    void leitura()
    {
        QFETCH(QString, texto);
        QFETCH(int, casas);
        QFETCH(double, minimo);
        QFETCH(bool, virgulaDePonto);
        QFETCH(int, estado);
        QFETCH(double, valor);
        QFETCH(QString, diz);
        // A box of a percentage, from 0 to 99, shows its sign.
        const double maximo = minimo == 0 ? 99 : -minimo;
        const CaixasNumero::Leitura l = CaixasNumero::le(texto, formato(casas, minimo, maximo, minimo == 0 ? QStringLiteral("%") : QString()),
                                                         virgulaDePonto);
        QCOMPARE(int(l.estado), estado);
        if (l.estado == Estado::Numero)
            QCOMPARE(l.valor, valor);
        // What is no number the box takes says why, with the form it takes.
        QCOMPARE(l.mensagem.isEmpty(), diz.isEmpty());
        QVERIFY2(l.mensagem.contains(diz), qPrintable(l.mensagem));
    }

    // Each text typed key by key into a box of two decimals up to 9 999 999 that takes the
    // keypad's full stop, and into one that does not: what the box shows and reads, or the key
    // it refused and nothing typed after it.
    void tecleado_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("teclado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<bool>("recusou");
        QTest::newRow("1.234,56 keypad") << QStringLiteral("1.234,56") << true << QStringLiteral("1.234,56") << false;
        QTest::newRow("1.234,56 plain") << QStringLiteral("1.234,56") << false << QStringLiteral("1.234,56") << false;
        QTest::newRow("1.234.567 keypad") << QStringLiteral("1.234.567") << true << QStringLiteral("1.234.567") << false;
        QTest::newRow("12.5 keypad") << QStringLiteral("12.5") << true << QStringLiteral("12,5") << false;
        QTest::newRow("12.5 plain") << QStringLiteral("12.5") << false << QStringLiteral("12.5") << false;
        QTest::newRow("1,2.3 keypad") << QStringLiteral("1,2.3") << true << QStringLiteral("1,2") << true;
        QTest::newRow("12a34") << QStringLiteral("12a34") << true << QStringLiteral("12") << true;
        QTest::newRow("12,345 a decimal more") << QStringLiteral("12,345") << true << QStringLiteral("12,34") << true;
        QTest::newRow("1.23,4 keypad") << QStringLiteral("1.23,4") << true << QStringLiteral("1,23") << true;
        QTest::newRow("10000000 above") << QStringLiteral("10000000") << true << QStringLiteral("1000000") << true;
    }
    void tecleado()
    {
        QFETCH(QString, tecleado);
        QFETCH(bool, teclado);
        QFETCH(QString, mostrado);
        QFETCH(bool, recusou);
        QLineEdit e;
        CaixasNumero::fazCaixa(&e, formato(2, -9999999, 9999999));
        if (teclado)
            Teclas::virgulaDecimal(&e);
        e.show();
        e.setFocus();
        tecla(e, tecleado);
        QCOMPARE(e.text(), mostrado);
        QCOMPARE(!e.property(CaixasNumero::kPropriedadeRecusa).toString().isEmpty(), recusou);
        if (recusou)
            return;
        // What it shows is what it reads: the value of the same text pasted.
        QCOMPARE(CaixasNumero::numero(&e), Dinheiro::numeroTecleado(tecleado));
        // Once edited, the box shows the number as the program writes it.
        emit e.editingFinished();
        QCOMPARE(e.text(), Dinheiro::texto(*Dinheiro::numeroTecleado(tecleado), 2));
    }

    // A refused key holds the keys after it back until the user deletes: then typing goes on.
    void recusaSegura()
    {
        QLineEdit e;
        CaixasNumero::fazCaixa(&e, formato(2, -999, 999));
        Teclas::virgulaDecimal(&e);
        e.show();
        e.setFocus();
        tecla(e, QStringLiteral("12,34"));
        tecla(e, QStringLiteral("56"));   // a third decimal, refused; the 6 held back
        QCOMPARE(e.text(), QStringLiteral("12,34"));
        QVERIFY(e.property(CaixasNumero::kPropriedadeRecusa).toString().contains(QStringLiteral("12,35")));
        QTest::keyClick(&e, Qt::Key_Backspace);
        tecla(e, QStringLiteral("6"));
        QCOMPARE(e.text(), QStringLiteral("12,36"));
        QCOMPARE(CaixasNumero::numero(&e), std::optional<double>(12.36));
        // Pasted, a text of more decimals is refused whole.
        e.selectAll();
        e.insert(QStringLiteral("12,3456789"));
        QCOMPARE(e.text(), QStringLiteral("12,36"));
    }

    // A box left with the start of a number: the text stays as typed and is told, the box reads
    // nothing, and the window's save refuses it with the focus on it, its page in front.
    void deixadaPorAcabar_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("sufixo");
        QTest::newRow("minus alone") << QStringLiteral("-") << QString();
        QTest::newRow("currency unfinished") << QStringLiteral("12 E") << QString();
        QTest::newRow("1.234.") << QStringLiteral("1.234.") << QString();
        QTest::newRow("percentage") << QStringLiteral("-") << QStringLiteral("%");
    }
    void deixadaPorAcabar()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, sufixo);
        testsupport::PromptRoteiro prompt;
        QWidget janela;
        auto* l = new QVBoxLayout(&janela);
        auto* abas = new QTabWidget(&janela);
        l->addWidget(abas);
        auto* outra = new QLineEdit;
        CaixasNumero::fazCaixa(outra, formato(2, -999999, 999999));
        abas->addTab(outra, QStringLiteral("1"));
        auto* pagina = new QWidget;
        auto* e = new QLineEdit(pagina);
        (new QVBoxLayout(pagina))->addWidget(e);
        abas->addTab(pagina, QStringLiteral("2"));
        CaixasNumero::fazCaixa(e, formato(2, -999999, 999999, sufixo));
        e->setText(QStringLiteral("12,50") + sufixo);
        janela.show();
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        abas->setCurrentIndex(1);
        e->setFocus();
        e->selectAll();
        e->insert(tecleado);
        QCOMPARE(e->text(), tecleado);
        QVERIFY(!e->hasAcceptableInput());
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &saida);
        QCOMPARE(e->text(), tecleado);
        QVERIFY(e->property(CaixasNumero::kPropriedadeRecusa).toString().contains(Dinheiro::formaEsperada()));
        QCOMPARE(CaixasNumero::numero(e), std::nullopt);
        // The save: refused, told, the box's page in front and the focus in it.
        abas->setCurrentIndex(0);
        outra->setFocus();
        QVERIFY(!CaixasNumero::confirmaCaixas(&janela));
        QVERIFY2(prompt.ultimoTexto().contains(Dinheiro::formaEsperada()), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(abas->currentIndex(), 1);
        QVERIFY(e->hasFocus());
        // Mended, the box reads its number and the save goes on.
        e->selectAll();
        e->insert(QStringLiteral("1.234,5") + sufixo);
        QVERIFY(CaixasNumero::confirmaCaixas(&janela));
        QCOMPARE(CaixasNumero::numero(e), std::optional<double>(1234.5));
        emit e->editingFinished();
        QCOMPARE(e->text(), Dinheiro::texto(1234.5, 2) + sufixo);
    }
};

OVINTRA_SUITE(TstCaixasNumero)

} // namespace tst_caixasnumero
#include "tst_caixasnumero.moc"
