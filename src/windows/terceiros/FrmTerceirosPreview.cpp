#include "windows/terceiros/FrmTerceirosPreview.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "platform/Barras.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/dialogos/FrmEMail.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {
using Barras::px;
} // namespace

FrmTerceirosPreview::FrmTerceirosPreview(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido, QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("FrmTerceirosPreview"));
    setWindowTitle(QStringLiteral("Documento"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);

    ARV = new Relatorios::VisorRelatorio(this);
    ARV->setObjectName(QStringLiteral("ARV"));
    // The preview exports through "Exportar"; the viewer's own printing is off.
    ARV->desligaFerramenta(QStringLiteral("Imprimir"));
    CmdEmail = new QPushButton(QStringLiteral("Exportar"), this);
    CmdEmail->setObjectName(QStringLiteral("CmdEmail"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    connect(CmdEmail, &QPushButton::clicked, this, [this] { CmdEmail_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::accept);

    carrega(db, pedido);
}

void FrmTerceirosPreview::carrega(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido)
{
    // The layout's script object reads the company's details and copy names.
    ModMain::LeDadosEmpresa();
    ModMain::LeViasObservacoes();
    const ResultadoDe<Movimentos::PreVisualizacao> r = Movimentos::preVisualiza(db, pedido);
    if (!r) {
        // As the openers did: the preview stays empty, without a message.
        m_erro = r.mensagem;
        return;
    }
    sLayout = r->layout;
    if (r->documento)
        ARV->defineDocumento(r->documento);
}

Movimentos::PedidoPreVisualizacao FrmTerceirosPreview::pedidoDoContexto()
{
    const ModMain::Contexto& c = ModMain::ctx();
    Movimentos::PedidoPreVisualizacao p;
    p.tipoDocCco = c.lPreviewTipoDoc;
    p.numero = c.sPreviewNumDoc;
    p.pastaLayouts = c.sErpsDir;
    return p;
}

void FrmTerceirosPreview::mostraDoContexto(QWidget* dono)
{
    mostra(dono, ModBD::bdEmpresa(), pedidoDoContexto());
}

void FrmTerceirosPreview::mostra(QWidget* dono, QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido)
{
    FrmTerceirosPreview f(db, pedido, dono);
    f.setWindowState(f.windowState() | Qt::WindowMaximized);
    f.exec();
}

void FrmTerceirosPreview::CmdEmail_Click()
{
    FrmEMail::abre(ARV, this, true);
}

void FrmTerceirosPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int largura = width() - px(360);
    const int altura = height() - px(1740);
    ARV->setGeometry(px(120), px(120), std::max(100, largura), std::max(100, altura));
    const int baixo = ARV->geometry().bottom() + px(120);
    CmdEmail->setGeometry(px(120), baixo, px(1335), px(375));
    CmdClose->setGeometry(width() - px(1470), baixo, px(1335), px(375));
}
