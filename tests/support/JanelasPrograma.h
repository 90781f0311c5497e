#pragma once

// What the main window shows in its MDI area, for the tests that open windows from the toolbar
// and the navigation panel.
#include "shell/FrmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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

// The name of the window in the active child, empty when there is none.
inline QString janelaActiva(FrmMain& m)
{
    QMdiSubWindow* s = m.mdiArea->activeSubWindow();
    return s && s->widget() ? s->widget()->objectName() : QString();
}

} // namespace testsupport
