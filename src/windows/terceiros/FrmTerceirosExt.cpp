/*
 * Runs a modal dialog that lists one third party's account lines between two dates and hands the
 * chosen line to the document preview. Carrega queries the account and keeps the result twice, in
 * the same order: as typed records in m_linhas and as display values in the grid's model.
 * MostraDocumento takes the grid's row number as an index into m_linhas, so the two must be
 * replaced together. The constructor sets both dates, connects the signals and loads once; each
 * later date change loads again.
 */
#include "windows/terceiros/FrmTerceirosExt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/terceiros/FrmTerceirosPreview.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Barras::px;

const QString kFormato = QStringLiteral("### ### ##0.00");

// The order here is a contract: Carrega fills the rows by position, and the constructor hides
// columns 7 to 10 and sizes columns 0 to 6 by number.
QList<Grelhas::Coluna> colunasExtracto()
{
    struct C {
        const char* nome;
        const char* legenda;
        Grelhas::TipoColuna tipo;
    };
    const C cs[] = {{"Data", "Data", Grelhas::TipoColuna::Texto},
                    {"Doc", "Doc", Grelhas::TipoColuna::Texto},
                    {"Numero", "Número", Grelhas::TipoColuna::Texto},
                    {"DocPago", "Doc. Pago", Grelhas::TipoColuna::Texto},
                    {"Debito", "Débito", Grelhas::TipoColuna::Numero},
                    {"Credito", "Crédito", Grelhas::TipoColuna::Numero},
                    {"Saldo", "Saldo", Grelhas::TipoColuna::Numero},
                    {"Chave", "", Grelhas::TipoColuna::Texto},
                    {"Tipo", "Tipo", Grelhas::TipoColuna::Texto},
                    {"Codigo", "Codigo", Grelhas::TipoColuna::Texto},
                    {"TipoDoc", "TipoDoc", Grelhas::TipoColuna::Texto}};
    QList<Grelhas::Coluna> r;
    for (const C& c : cs) {
        Grelhas::Coluna col;
        col.nome = QString::fromLatin1(c.nome);
        // The captions contain accented letters, as in Número, so they are decoded as UTF-8; the
        // names are plain ASCII, which Latin-1 reads unchanged.
        col.legenda = QString::fromUtf8(c.legenda);
        col.tipo = c.tipo;
        if (c.tipo == Grelhas::TipoColuna::Numero)
            col.formato = kFormato;
        r << col;
    }
    return r;
}

} // namespace

void mostraDocumentoCco(const QString& tipoTer, int codTer, const QDate& data, int tipoDoc, const QString& numero,
                        const std::function<void(const Movimentos::PedidoPreVisualizacao&)>& mostra)
{
    // The third party's type, its code and the date travel only in the context, while the document
    // type and number go both there and in the request. The context is therefore filled before the
    // preview starts.
    ModMain::Contexto& c = ModMain::ctx();
    c.sPreviewTipoTer = tipoTer;
    c.dblPreviewCodTer = codTer;
    c.dPreviewData = data;
    c.lPreviewTipoDoc = tipoDoc;
    c.sPreviewNumDoc = numero;
    Movimentos::PedidoPreVisualizacao p;
    p.tipoDocCco = tipoDoc;
    p.numero = numero;
    p.pastaLayouts = c.sErpsDir;
    // Calling an empty std::function throws, so without a callback only the context is set.
    if (mostra)
        mostra(p);
}

FrmTerceirosExt::FrmTerceirosExt(QSqlDatabase db, const QString& tipoZ, int codZ, const QDate& dataTrabalho,
                                 QWidget* pai)
    : QDialog(pai)
    , TipoZ(tipoZ)
    , CodZ(codZ)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmTerceirosExt"));
    setWindowTitle(QStringLiteral("Extractos"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(px(8910), px(5490));

    // Public, so a caller can replace it before a preview is asked for. The lambda holds this and
    // must not outlive the dialog.
    mostraPreVisualizacao = [this](const Movimentos::PedidoPreVisualizacao& p) { FrmTerceirosPreview::mostra(this, m_db, p); };

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Da data:"), this));
    TxtData0 = new QDateEdit(this);
    TxtData0->setObjectName(QStringLiteral("TxtData0"));
    TxtData0->setCalendarPopup(true);
    TxtData0->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    topo->addWidget(TxtData0);
    topo->addSpacing(px(600));
    topo->addWidget(new QLabel(QStringLiteral("À data:"), this));
    TxtData1 = new QDateEdit(this);
    TxtData1->setObjectName(QStringLiteral("TxtData1"));
    TxtData1->setCalendarPopup(true);
    TxtData1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    topo->addWidget(TxtData1);
    topo->addStretch(1);

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // With the filter row hidden and sorting switched off below, grid rows keep the order of
    // m_linhas, which MostraDocumento depends on.
    Grid->linhaFiltros()->hide();
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->tabela()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->tabela()->verticalHeader()->hide();
    Grid->tabela()->setSortingEnabled(false);
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(colunasExtracto());
    // The grid receives a plain pointer; m_modelo remains the owner.
    Grid->defineModelo(m_modelo.get());
    for (int c = 7; c <= 10; ++c)
        Grid->ocultaColuna(c);
    const int larguras[] = {1450, 700, 1300, 1500, 1200, 1200, 1300};
    for (int c = 0; c < 7; ++c)
        Grid->tabela()->setColumnWidth(c, px(larguras[c]));

    RainButton1 = new QPushButton(QStringLiteral("&Mostra documento"), this);
    RainButton1->setObjectName(QStringLiteral("RainButton1"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(RainButton1);
    baixo->addStretch(1);
    baixo->addWidget(CmdClose);

    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(Grid, 1);
    l->addLayout(baixo);

    m_carregando = true;
    // An invalid working date falls back to today; 15-03-2024 would give 01-01-2024 to 15-03-2024.
    const QDate hoje = dataTrabalho.isValid() ? dataTrabalho : QDate::currentDate();
    TxtData0->setDate(QDate(hoje.year(), 1, 1));
    TxtData1->setDate(hoje);
    m_carregando = false;

    // Connected after the dates are set, so that opening the dialog runs one query, the one below,
    // and not one for each date.
    connect(TxtData0, &QDateEdit::dateChanged, this, [this] {
        if (!m_carregando)
            Carrega();
    });
    connect(TxtData1, &QDateEdit::dateChanged, this, [this] {
        if (!m_carregando)
            Carrega();
    });
    connect(Grid, &Grelhas::Grelha::linhaActivada, this, [this] { MostraDocumento(); });
    connect(RainButton1, &QPushButton::clicked, this, [this] { MostraDocumento(); });
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::accept);

    Carrega();
}

// Defined here because the header only declares ModeloMemoria, and unique_ptr needs the complete
// type to delete it.
FrmTerceirosExt::~FrmTerceirosExt() = default;

void FrmTerceirosExt::mostra(QWidget* dono, QSqlDatabase db, const QString& tipoZ, int codZ)
{
    FrmTerceirosExt f(db, tipoZ, codZ, ModMain::ctx().dDataTrabalho, dono);
    f.exec();
}

void FrmTerceirosExt::Carrega()
{
    const auto r = ContasCorrentes::extracto(m_db, TipoZ, CodZ, TxtData0->date(), TxtData1->date());
    m_linhas.clear();
    std::vector<QVariantList> linhas;
    if (!r) {
        // Both copies are empty before the message appears, so no line of the previous period
        // stays visible or can be previewed.
        m_modelo->defineLinhas({});
        Prompt::mostraFalha(r, {QString(), QStringLiteral("Extractos"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    m_linhas = *r;
    for (const ContasCorrentes::LinhaExtracto& e : m_linhas) {
        // The opening row has only a text in the number column and a balance; its seven values
        // stop before the hidden columns.
        if (e.anterior) {
            linhas.push_back({QVariant(), QVariant(), e.numero, QVariant(), QVariant(), QVariant(), e.saldo});
            continue;
        }
        linhas.push_back({e.data.toString(QStringLiteral("dd-MM-yyyy")), e.doc, e.numero, e.docPago, e.debito,
                          e.credito, e.saldo, e.chave, e.tipo, e.codigo, e.tipoDoc});
    }
    m_modelo->defineLinhas(std::move(linhas));
}

void FrmTerceirosExt::MostraDocumento()
{
    const int linha = Grid->linhaActual();
    // Covers a grid without a current row as well as an empty statement.
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const ContasCorrentes::LinhaExtracto& e = m_linhas.at(linha);
    if (e.anterior || !e.data.isValid())
        return;
    // The type and code come from the line itself, not from TipoZ and CodZ.
    mostraDocumentoCco(e.tipo, e.codigo, e.data, e.tipoDoc, e.numero, mostraPreVisualizacao);
}
