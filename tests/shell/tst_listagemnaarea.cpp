// The listing windows inside the main window at the screen sizes users have, with the navigation
// panel shown and hidden: each window fills the work area it opens in (nothing of the window
// opened before shows through), its buttons "Ver", "Exportar" and "Sair" lie inside that area,
// and its filters keep their size, scrolling when they need more room than there is.
#include "platform/Barras.h"
#include "shell/EstadoPrograma.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/JanelaListagem.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tst_listagemnaarea {

namespace {

// What is wrong with the listing window shown in the active child, or empty.
QString falhasNaArea(FrmMain& m)
{
    QStringList f;
    QMdiSubWindow* s = m.mdiArea->activeSubWindow();
    auto* w = s ? qobject_cast<Janelas::JanelaListagem*>(s->widget()) : nullptr;
    if (!w)
        return QStringLiteral("no listing window in front");
    QWidget* area = m.mdiArea->viewport();
    const QRect r = area->rect();
    if (s->geometry() != r)
        f << QStringLiteral("frame %1,%2 %3x%4 in an area of %5x%6")
                 .arg(s->x()).arg(s->y()).arg(s->width()).arg(s->height()).arg(r.width()).arg(r.height());
    for (QPushButton* b : {w->botaoVer(), w->botaoExportar(), w->botaoSair()}) {
        // A window without a use for one hides it (the tax maps have no export).
        if (b->isHidden())
            continue;
        const QRect rb(b->mapTo(area, QPoint(0, 0)), b->size());
        if (!b->isVisible() || !r.contains(rb))
            f << QStringLiteral("button %1 at %2,%3 %4x%5").arg(b->text()).arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height());
    }
    const QRect rv(w->relatorio()->mapTo(w, QPoint(0, 0)), w->relatorio()->size());
    if (!w->rect().contains(rv))
        f << QStringLiteral("viewer beyond the window");
    // Every filter keeps at least the width it needs; one outside the visible part can be
    // scrolled to.
    QScrollArea* rolo = w->roloFiltros();
    const bool rolaH = rolo->horizontalScrollBar()->maximum() > 0;
    const bool rolaV = rolo->verticalScrollBar()->maximum() > 0;
    const QRect visivel = rolo->viewport()->rect();
    for (QWidget* c : w->painel()->findChildren<QWidget*>()) {
        if (!c->isVisible() || !(qobject_cast<QLabel*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QLineEdit*>(c)
                                 || qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QCheckBox*>(c)))
            continue;
        if (qobject_cast<QLineEdit*>(c) && qobject_cast<QAbstractSpinBox*>(c->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit*>(c) && qobject_cast<QComboBox*>(c->parentWidget()))
            continue;
        if (c->width() < c->minimumSizeHint().width())
            f << QStringLiteral("%1 squeezed to %2 of %3").arg(c->objectName()).arg(c->width()).arg(c->minimumSizeHint().width());
        const QRect rc(c->mapTo(rolo->viewport(), QPoint(0, 0)), c->size());
        if ((rc.right() > visivel.right() && !rolaH) || (rc.bottom() > visivel.bottom() && !rolaV))
            f << QStringLiteral("%1 cut off").arg(c->objectName());
    }
    return f.join(QStringLiteral("; "));
}

} // namespace

class TstListagemNaArea : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The listings of the navigation panel (and one from the menu, not maximised) at both
    // sizes, the panel shown or hidden.
    void cabeNaArea_data()
    {
        QTest::addColumn<QSize>("ecra");
        QTest::addColumn<bool>("navegador");
        QTest::newRow("1366x768 com painel") << QSize(1366, 768) << true;
        QTest::newRow("1600x1000 com painel") << QSize(1600, 1000) << true;
        QTest::newRow("1366x768 sem painel") << QSize(1366, 768) << false;
        QTest::newRow("1600x1000 sem painel") << QSize(1600, 1000) << false;
    }
    void cabeNaArea()
    {
        QFETCH(QSize, ecra);
        QFETCH(bool, navegador);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), ecra));
        m.AlteraMenu();
        QVERIFY(m.Nav);
        m.Abar->defineLarguraBanda(QStringLiteral("Navegador"), EstadoPrograma::kLarguraNavegador);
        m.Abar->mostraBanda(QStringLiteral("Navegador"), navegador);
        QVERIFY(m.mostra());
        QCOMPARE(m.navegadorVisivel(), navegador);

        const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        const QString tamanho = QStringLiteral("%1x%2%3").arg(ecra.width()).arg(ecra.height()).arg(navegador ? "-painel" : "");
        for (const char* chave : {"diarios", "artigos", "stkinv", "stkext", "stkABC", "Recap"}) {
            QTreeWidgetItem* no = m.Nav->no(3, QString::fromLatin1(chave));
            QVERIFY(no);
            m.Nav->tvList_NodeClick(3, no);
            QApplication::processEvents();
            const QString f = falhasNaArea(m);
            QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(chave), f)));
            if (!pasta.isEmpty())
                m.grab().save(QDir(pasta).filePath(QStringLiteral("listagem-%1-%2.png").arg(QString::fromLatin1(chave), tamanho)));
        }

        // From the menu, as a child that is not maximised; it follows the area when the panel
        // is shown or hidden afterwards.
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            s->close();
        QTRY_VERIFY(m.mdiArea->subWindowList().isEmpty());
        m.Abar_ToolClick(30);
        QVERIFY(m.mdiArea->activeSubWindow());
        QVERIFY(!m.mdiArea->activeSubWindow()->isMaximized());
        QTRY_VERIFY2(falhasNaArea(m).isEmpty(), qPrintable(falhasNaArea(m)));
        const QRect antes = m.mdiArea->viewport()->geometry();
        m.Abar->mostraBanda(QStringLiteral("Navegador"), !navegador);
        QTRY_VERIFY(m.mdiArea->viewport()->geometry() != antes);
        QTRY_VERIFY2(falhasNaArea(m).isEmpty(), qPrintable(falhasNaArea(m)));
        if (!pasta.isEmpty())
            m.grab().save(QDir(pasta).filePath(QStringLiteral("listagem-menu-%1.png").arg(tamanho)));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
    }
};

OVINTRA_SUITE(TstListagemNaArea)

} // namespace tst_listagemnaarea
#include "tst_listagemnaarea.moc"
