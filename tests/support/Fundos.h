// Whether a window shows the program's background texture: its background brush holds the
// texture shared by every window, from its top-left corner.
#pragma once

#include "platform/ModFUndo.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

namespace testsupport {

inline bool temTexturaDeFundo(const QWidget& janela)
{
    const QImage fundo = janela.palette().brush(QPalette::Window).texture().toImage();
    const QImage textura = ModFUndo::imagemTextura();
    if (fundo.isNull() || fundo.width() < qMin(janela.width(), textura.width())
        || fundo.height() < qMin(janela.height(), textura.height()))
        return false;
    // Points of the weave's lighter and darker lines, inside any window.
    for (const QPoint& p : {QPoint(0, 0), QPoint(3, 9), QPoint(6, 6), QPoint(11, 2), QPoint(janela.width() - 1, 5)})
        if (p.x() < textura.width() && p.x() < fundo.width() && fundo.pixel(p) != textura.pixel(p))
            return false;
    return true;
}

} // namespace testsupport
