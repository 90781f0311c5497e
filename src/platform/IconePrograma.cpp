/*
 * Paints the icon at seven sizes, with its measures taken as fractions of the side so that the
 * shape keeps its proportions. icone() draws the set on its first call and returns the same icon
 * afterwards; aplica() hands it to the application.
 */
#include "platform/IconePrograma.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace IconePrograma {

namespace {

QPixmap desenhaIcone(int lado)
{
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal m = lado / 16.0;
    const QRectF caixa(m, m, lado - 2 * m, lado - 2 * m);
    QPainterPath fundo;
    fundo.addRoundedRect(caixa, lado / 5.0, lado / 5.0);
    QLinearGradient cor(caixa.topLeft(), caixa.bottomLeft());
    cor.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    cor.setColorAt(1, QColor(0x14, 0x3d, 0x6b));
    g.fillPath(fundo, cor);
    // A ring with a bar under it: the first letter of the program's name over a ledger line.
    const qreal raio = lado * 0.26;
    // The pen straddles the circle, so the ring reaches down to 0.45 + 0.26 + 0.055 = 0.765 of the
    // side, just above the bar's top at 0.78.
    const QPointF centro(lado / 2.0, lado * 0.45);
    QPen anel(Qt::white, lado * 0.11);
    g.setPen(anel);
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(centro, raio, raio);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xf2, 0xb1, 0x34));
    g.drawRoundedRect(QRectF(lado * 0.22, lado * 0.78, lado * 0.56, lado * 0.08), lado * 0.03, lado * 0.03);
    return p;
}

} // namespace

QIcon icone()
{
    static const QIcon i = [] {
        QIcon r;
        for (int lado : {16, 24, 32, 48, 64, 128, 256})
            r.addPixmap(desenhaIcone(lado));
        return r;
    }();
    return i;
}

void aplica()
{
    // Without an application, or with a plain QCoreApplication, the cast gives null and no pixmap
    // is drawn: pixmaps need a GUI application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(icone());
}

} // namespace IconePrograma
