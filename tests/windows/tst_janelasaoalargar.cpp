// The windows of the work area when it narrows and widens again (the navigation panel dragged
// wide, then back): a window squeezed into the narrower area takes back its own size when the
// area has room again, as far as it has; a window the user resized meanwhile keeps the user's size.
#include "support/Suites.h"
#include "windows/Moldura.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace tst_janelasaoalargar {

class TstJanelasAoAlargar : public QObject {
    Q_OBJECT

private slots:
    void voltaAoSeuTamanho()
    {
        QMainWindow m;
        auto* area = new QMdiArea(&m);
        m.setCentralWidget(area);
        m.resize(1200, 700);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        auto* registo = area->addSubWindow(new QWidget);
        auto* outra = area->addSubWindow(new QWidget);
        for (QMdiSubWindow* s : {registo, outra}) {
            s->show();
            s->setGeometry(10, 10, 900, 500);
        }
        QCoreApplication::processEvents();
        const QSize proprio = registo->size();
        QCOMPARE(proprio, QSize(900, 500));

        // The area narrowed: each window squeezed into it.
        m.resize(600, 700);
        QTRY_VERIFY(area->viewport()->width() < 620);
        QTRY_VERIFY(registo->width() <= area->viewport()->width());
        QVERIFY(outra->width() <= area->viewport()->width());
        // The user makes the other one smaller still.
        outra->resize(300, 300);

        // Wider, not wide enough: as wide as the area; wide again: its own size back.
        m.resize(800, 700);
        QTRY_COMPARE(registo->width(), area->viewport()->width());
        m.resize(1200, 700);
        QTRY_COMPARE(registo->size(), proprio);
        QCOMPARE(outra->size(), QSize(300, 300));
        // Later changes of the area leave the window as the user has it.
        registo->resize(700, 400);
        m.resize(1300, 700);
        QCoreApplication::processEvents();
        QCOMPARE(registo->size(), QSize(700, 400));
    }
};

OVINTRA_SUITE(TstJanelasAoAlargar)

} // namespace tst_janelasaoalargar
#include "tst_janelasaoalargar.moc"
