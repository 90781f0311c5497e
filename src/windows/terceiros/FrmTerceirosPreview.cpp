/*
 * Shows one document's report in a modal dialog, with a button to export it and one to close. The
 * constructor builds the widgets and then loads the report, so the viewer, the layout name and any
 * error can already be read before the dialog is shown. The static entry points end in one call
 * that runs the dialog on the stack and blocks until it closes; one of them first builds its
 * request from the working context.
 */
#include "windows/terceiros/FrmTerceirosPreview.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "platform/Barras.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/JanelaRelatorio.h"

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
    // The dialog is still hidden, so Qt holds the resize event until it is shown. resizeEvent uses
    // the report window and both buttons without a null check, and they exist by then.
    resize(1000, 760);

    m_relatorio = new Janelas::JanelaRelatorio(this);
    // The preview exports through "Exportar"; the viewer's own printing is off.
    m_relatorio->visor()->desligaFerramenta(QStringLiteral("Imprimir"));
    CmdEmail = new QPushButton(QStringLiteral("Exportar"), this);
    CmdEmail->setObjectName(QStringLiteral("CmdEmail"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    m_relatorio->defineExportar(CmdEmail, true);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::accept);

    carrega(db, pedido);
}

Relatorios::VisorRelatorio* FrmTerceirosPreview::visor() const
{
    return m_relatorio->visor();
}

QString FrmTerceirosPreview::erro() const
{
    return m_relatorio->erro();
}

void FrmTerceirosPreview::carrega(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido)
{
    // The layout's script object reads the company's details and copy names.
    Empresas::LeDadosEmpresa();
    Empresas::LeViasObservacoes();
    // The request is const, so a copy takes the working context's values, replacing whatever the
    // caller put in valores.
    Movimentos::PedidoPreVisualizacao comValores = pedido;
    comValores.valores = Movimentos::valoresLayoutDe(ModMain::ctx());
    ResultadoDe<Movimentos::PreparacaoPreVisualizacao> r = Movimentos::preparaPreVisualizacao(db, comValores);
    if (r) {
        // Kept before the report is checked, so layout() answers even when there is nothing to
        // run; after a failure it stays empty.
        sLayout = r->layout;
        if (!r->relatorio)
            return;   // nothing to show: a type without a layout
        m_relatorio->corre(std::move(*r->relatorio));
    } else {
        m_relatorio->corre(static_cast<Resultado>(r));
    }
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

void FrmTerceirosPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int largura = width() - px(360);
    const int altura = height() - px(1740);
    // The floor of 100 keeps the size positive in a very small window. The buttons are placed from
    // the resulting bottom edge, so they stay below the report even then.
    m_relatorio->setGeometry(px(120), px(120), std::max(100, largura), std::max(100, altura));
    const int baixo = m_relatorio->geometry().bottom() + px(120);
    CmdEmail->setGeometry(px(120), baixo, px(1335), px(375));
    CmdClose->setGeometry(width() - px(1470), baixo, px(1335), px(375));
}
