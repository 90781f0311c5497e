/*
 * Checks that Qt's own buttons, calendar and default-locale formatting come out in Portuguese. The
 * language is installed once on the shared application, and each test then builds fresh widgets or
 * a default QLocale and compares the visible text.
 */
#include "platform/Idioma.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tst_idioma {

class TstIdioma : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them if it fails.
    void initTestCase() { QVERIFY(Idioma::instalaPortugues(*qApp)); }

    // Standard buttons, as in the companion's password box, speak Portuguese.
    void botoesPadrao()
    {
        QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The ampersand only marks the keyboard shortcut, so it is stripped before comparing.
        QCOMPARE(caixa.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));

        QInputDialog pedido;
        pedido.setTextEchoMode(QLineEdit::Password);
        // QInputDialog creates its button box lazily, so without show() the lookup below would
        // find nothing.
        pedido.show();
        const auto* botoes = pedido.findChild<QDialogButtonBox*>();
        QVERIFY(botoes);
        QCOMPARE(botoes->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    }

    // The date picker's calendar names months and days in Portuguese .
    void calendario()
    {
        QCOMPARE(QLocale().monthName(1), QStringLiteral("janeiro"));
        // QLocale counts days from Monday as 1, so 6 is Saturday.
        QCOMPARE(QLocale().dayName(6), QString::fromUtf8("sábado"));
        QCalendarWidget calendario;
        calendario.setSelectedDate(QDate(2026, 3, 1));
        calendario.show();
        QStringList textos;
        for (const auto* b : calendario.findChildren<QToolButton*>())
            textos << b->text();
        // The month is one of several tool buttons, so any match passes; a failure prints all the
        // texts.
        QVERIFY2(textos.contains(QStringLiteral("março")), qPrintable(textos.join(QLatin1Char('|'))));
    }

    void numerosEDatas()
    {
        // Spaces used for digit grouping are tolerated, so "1 234,50" passes but "1.234,50" does
        // not.
        QCOMPARE(QLocale().toString(1234.5, 'f', 2).remove(QChar(0x00A0)).remove(QLatin1Char(' ')),
                 QStringLiteral("1234,50"));
        // Day 13 cannot be a month, which exposes a swapped order.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat), QStringLiteral("13/12/26"));
    }
};

OVINTRA_SUITE(TstIdioma)

} // namespace tst_idioma
#include "tst_idioma.moc"
