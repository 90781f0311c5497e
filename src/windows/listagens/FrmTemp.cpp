/*
 * Provides a small fixed-size wait box with one constant line and one step line, which the window
 * doing the work changes through passo().
 */
#include "windows/listagens/FrmTemp.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace Janelas {

FrmTemp::FrmTemp(QWidget* pai)
    : QDialog(pai, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmTemp"));
    auto* v = new QVBoxLayout(this);
    auto* fixo = new QLabel(QStringLiteral("A obter informações da base de dados..."), this);
    fixo->setAlignment(Qt::AlignCenter);
    fixo->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0, 0, 128);"));
    LbAFazer = new QLabel(QStringLiteral("..."), this);
    LbAFazer->setObjectName(QStringLiteral("LbAFazer"));
    LbAFazer->setAlignment(Qt::AlignCenter);
    LbAFazer->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(255, 0, 0);"));
    v->addWidget(fixo);
    v->addWidget(LbAFazer);
    setFixedSize(360, 90);
    // Subtracting the box's own centre turns the screen's centre into the corner that move()
    // expects.
    if (const QScreen* ecra = QGuiApplication::primaryScreen())
        move(ecra->availableGeometry().center() - rect().center());
}

void FrmTemp::passo(const QString& texto)
{
    LbAFazer->setText(texto);
    // An update() would wait for the event loop, which does not run while the caller is busy
    // reading.
    LbAFazer->repaint();
}

} // namespace Janelas
