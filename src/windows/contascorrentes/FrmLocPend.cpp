/*
 * Lets the user pick one open document of the third party held by the entry window and hands it
 * back to that window. Carrega reads the documents into xaPendentes and builds the grid's rows
 * from them in the same order, so a grid row number is also an index into that list. Choosing a
 * row and previewing it both rest on that match. The entry window is held through a weak pointer
 * and may be gone, so its uses are guarded.
 */
#include "windows/contascorrentes/FrmLocPend.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/PreVisualizacao.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/terceiros/FrmTerceirosPreview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Barras::px;

enum ColunaLocPend { LocPendData, LocPendDocCod, LocPendDoc, LocPendNumero, LocPendInicial, LocPendPendente, LocPendStatus };

// The columns stand in the order of ColunaLocPend and of the values Carrega puts in each row; a
// column moved here has to move in both.
QList<Grelhas::Coluna> colunasLocPend()
{
    using Grelhas::TipoColuna;
    const auto col = [](const char* nome, const QString& legenda, TipoColuna tipo = TipoColuna::Texto,
                        const QString& formato = {}) {
        Grelhas::Coluna c;
        c.nome = QLatin1String(nome);
        c.legenda = legenda;
        c.tipo = tipo;
        c.formato = formato;
        return c;
    };
    return {col("Data", QStringLiteral("Data"), TipoColuna::Data),
            col("DocCod", QStringLiteral("DocCod"), TipoColuna::Numero, QStringLiteral("0")),
            col("Doc", QStringLiteral("Doc")),
            col("Numero", QString::fromUtf8("Número")),
            col("ValorInicial", QStringLiteral("Valor inicial"), TipoColuna::Numero, QStringLiteral("#,##0.00")),
            col("ValorPendente", QStringLiteral("Valor pendente"), TipoColuna::Numero, QStringLiteral("#,##0.00")),
            col("Status", QStringLiteral("Status"))};
}

} // namespace

FrmLocPend::FrmLocPend(QSqlDatabase db, frmCcoMov2* entrada, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_entrada(entrada)
    , m_modelo(std::make_unique<Grelhas::ModeloMemoria>(colunasLocPend()))
{
    setObjectName(QStringLiteral("frmLocPend"));
    setWindowTitle(QStringLiteral("Documentos pendentes"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    TDBGrid1 = new Grelhas::Grelha(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    raiz->addWidget(TDBGrid1, 1);
    auto* botoes = new QHBoxLayout;
    cmdMostra = new QPushButton(QStringLiteral("&Mostra documento"), this);
    cmdMostra->setObjectName(QStringLiteral("cmdMostra"));
    cmdOk = new QPushButton(QStringLiteral("&Seleciona"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    botoes->addWidget(cmdMostra);
    botoes->addStretch(1);
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdSair);
    raiz->addLayout(botoes);
    // A fixed size, given in design units that px turns into pixels; the layout shares out the
    // room inside it.
    setFixedSize(px(6870), px(4710));

    connect(cmdMostra, &QPushButton::clicked, this, [this] { MostraDocumento(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row does what "&Seleciona" does; the row number sent is ignored because
    // cmdOk_Click asks the grid for its current row.
    connect(TDBGrid1, &Grelhas::Grelha::linhaActivada, this, [this](int) { cmdOk_Click(); });

    preVisualiza = [this](QWidget* dono, const Movimentos::PedidoPreVisualizacao& p) {
        FrmTerceirosPreview::mostra(dono, m_db, p);
    };
    TDBGrid1->defineModelo(m_modelo.get());
    // Comes last because it fills the model and then sets the grid's current row, so both have to
    // exist and be joined by now.
    Carrega();
}

// However the picker ends, the entry window is enabled again here, unless it was destroyed first
// and the pointer has become null.
FrmLocPend::~FrmLocPend()
{
    if (m_entrada)
        m_entrada->setEnabled(true);
}

void FrmLocPend::Carrega()
{
    // Emptied before the read, so a failed read, or an entry window that is gone, leaves an empty
    // grid and not the rows of an earlier load.
    xaPendentes.clear();
    if (m_entrada) {
        const auto r = ContasCorrentes::documentosPendentes(m_db, m_entrada->tipoTerceiro(), m_entrada->codigoTerceiro());
        if (!r)
            Prompt::erro(r.mensagem);
        else
            xaPendentes = *r;
    }
    std::vector<QVariantList> linhas;
    linhas.reserve(std::size_t(xaPendentes.size()));
    // One row for each document, with no filtering or sorting, which keeps row n equal to
    // xaPendentes.at(n). The last value, under Status, is an empty text.
    for (const ContasCorrentes::DocumentoPendente& d : xaPendentes)
        linhas.push_back({d.dData, d.iCdl, d.sAbreviatura, d.sNumero, d.dblValor, d.dblPendente, QString()});
    m_modelo->defineLinhas(std::move(linhas));
    // The first document becomes current at once, so both buttons have a row to work on without a
    // click in the grid.
    if (!xaPendentes.isEmpty())
        TDBGrid1->defineLinhaActual(0);
}

void FrmLocPend::cmdOk_Click()
{
    const int linha = TDBGrid1->linhaActual();
    // Nothing listed, or no row chosen: the picker closes as "&Fechar" does.
    if (m_entrada && linha >= 0 && linha < xaPendentes.size()) {
        const ContasCorrentes::DocumentoPendente& d = xaPendentes.at(linha);
        // Enabled before the document is handed over, without waiting for the destructor, so the
        // entry window is already usable while it takes the values.
        m_entrada->setEnabled(true);
        m_entrada->escolheDocumentoPago(d.iCdl, d.sNumero, d.dData);
    }
    // Reached with or without a document handed over, so an accepted result does not tell the
    // caller that one was chosen.
    accept();
}

void FrmLocPend::MostraDocumento()
{
    const int linha = TDBGrid1->linhaActual();
    // The range is tested before at() is called, which must not get an index outside the list; a
    // row without a valid date has no preview either.
    if (linha < 0 || linha >= xaPendentes.size() || !xaPendentes.at(linha).dData.isValid())
        return;
    const ContasCorrentes::DocumentoPendente& d = xaPendentes.at(linha);
    // The document is described twice: in the working context's preview fields and in the request
    // below. Both are filled before the preview opens. Without an entry window the context keeps
    // the third party it had.
    ModMain::Contexto& c = ModMain::ctx();
    if (m_entrada) {
        c.sPreviewTipoTer = m_entrada->tipoTerceiro();
        c.dblPreviewCodTer = m_entrada->codigoTerceiro();
    }
    c.dPreviewData = d.dData;
    c.lPreviewTipoDoc = d.iCdl;
    c.sPreviewNumDoc = d.sNumero;
    Movimentos::PedidoPreVisualizacao p;
    p.tipoDocCco = d.iCdl;
    p.numero = d.sNumero;
    p.pastaLayouts = c.sErpsDir;
    // Calling an empty std::function throws, and this member is public and replaceable, so it is
    // tested first.
    if (preVisualiza)
        preVisualiza(this, p);
}
