/*
 * Builds a fixed-size modal question box that the user leaves through one of four buttons. A click
 * stores the button's index in the object and in the shared ModMain context, then accepts the
 * dialog; until then Escape and close requests are ignored. The index starts at 0, the same as
 * "Sim", so resposta() means something only once the box has been accepted.
 */
#include "platform/FrmMsg.h"

#include "base/ModMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {
// Window geometry was laid out in twips; 15 twips make one pixel at 96 dpi.
constexpr int px(int twips) { return twips / 15; }
} // namespace

FrmMsg::FrmMsg(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmMsg"));
    setWindowTitle(QStringLiteral("Protector da base de dados"));
    setModal(true);
    setFixedSize(px(4965), px(1965));

    m_texto = new QLabel(this);
    m_texto->setObjectName(QStringLiteral("LblTexto"));
    m_texto->setGeometry(px(840), px(120), px(3975), px(1215));
    m_texto->setWordWrap(true);
    m_texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QStringList legendas{QStringLiteral("Sim"), QStringLiteral("Sempre Sim"), QString::fromUtf8("Não"),
                               QString::fromUtf8("Sempre Não")};
    const int largura = px(1095);
    // Five equal gaps around four buttons: the box is 4965 / 15 = 331 wide and a button 73, so a
    // gap is (331 - 292) / 5 = 7 and the buttons start at 7, 87, 167 and 247.
    const int espaco = (width() - 4 * largura) / 5;
    for (int i = 0; i < legendas.size(); ++i) {
        auto* b = new QPushButton(legendas.at(i), this);
        b->setObjectName(QStringLiteral("CmdMenu_%1").arg(i));
        b->setGeometry(espaco + i * (largura + espaco), px(1440), largura, px(375));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_resposta = i;
            ModMain::ctx().iRespostaMsg = static_cast<qint16>(i);
            accept();
        });
    }
}

void FrmMsg::defineTexto(const QString& texto)
{
    m_texto->setText(texto);
}

void FrmMsg::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    // The icon ends at x = 42, clear of the label, which starts at 840 / 15 = 56.
    const QIcon icone = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (!icone.isNull()) {
        QPainter p(this);
        icone.paint(&p, QRect(10, 10, 32, 32));
    }
}

void FrmMsg::keyPressEvent(QKeyEvent* e)
{
    // No way out but the four buttons: Escape does not close the box.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmMsg::closeEvent(QCloseEvent* e)
{
    if (result() == QDialog::Accepted)
        e->accept();
    else
        e->ignore();
}
