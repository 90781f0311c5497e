#pragma once

// What the main window shows in its MDI area, for the tests that open windows from the toolbar
// and the navigation panel.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace testsupport {

// How many children of the main window show the window of that name.
inline int janelasAbertas(FrmMain& m, const QString& nome)
{
    int n = 0;
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome)
            ++n;
    return n;
}

// The window in the active child, null when there is none.
inline QWidget* filhaActiva(FrmMain& m)
{
    QMdiSubWindow* s = m.mdiArea->activeSubWindow();
    return s ? s->widget() : nullptr;
}

// The name of the window in the active child, empty when there is none.
inline QString janelaActiva(FrmMain& m)
{
    QWidget* w = filhaActiva(m);
    return w ? w->objectName() : QString();
}

// The main window of the running program, with every window of the catalogue and the base
// toolbar layout; it stays alive when closed, for the test to look at it afterwards.
class PrincipalTeste : public FrmMain {
public:
    PrincipalTeste() : FrmMain(Catalogo::programa())
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        Abar->defineDisposicao(FrmMain::disposicaoBase());
    }

    // Shows the window and waits for it on screen; false when it never showed.
    bool mostra()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }
};

// The navigation panel of that main window, loaded and shown.
class NavegacaoTeste : public FrmNav {
public:
    explicit NavegacaoTeste(FrmMain& principal) : FrmNav(&principal)
    {
        Carrega();
        show();
    }
};

// Clicks, then double-clicks, the node of that key in that tree of the navigation panel, as the
// user does; with the tree -1 the first tree that holds the key. False when the node is not there.
inline bool duploCliqueNo(FrmNav& nav, int arvore, const QString& chave)
{
    QTreeWidgetItem* no = nullptr;
    if (arvore >= 0)
        no = nav.no(arvore, chave);
    else
        for (int i = 0; i < 4 && !no; ++i)
            if ((no = nav.no(i, chave)))
                arvore = i;
    if (!no)
        return false;
    QTreeWidget* lista = nav.tvList(arvore);
    lista->scrollToItem(no);
    const QPoint ponto = lista->visualItemRect(no).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, ponto);
    return true;
}

} // namespace testsupport
