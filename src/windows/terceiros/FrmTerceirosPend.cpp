/*
 * A modal dialog shows the pending documents of one third party and two notes: one for the
 * selected document, one for the third party as a whole. Carrega fills the grid model and m_linhas
 * in the same order, so a grid row number is also the index of its record. m_linhaNota says which
 * row the text in TxtObs2 belongs to, or -1 for none. A change of row stores the old note under
 * that index before the next one is read, while the general note waits for Fechar.
 */
#include "windows/terceiros/FrmTerceirosPend.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Alteracoes.h"
#include "windows/terceiros/FrmTerceirosExt.h"
#include "windows/terceiros/FrmTerceirosPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Barras::px;

// The order of the columns is a contract. Carrega builds its rows by position, and the constructor
// hides columns 8 to 10 and sizes 0 to 7 by number, so a column moved or added here must be
// changed in those places too.
QList<Grelhas::Coluna> colunasPendentes()
{
    struct C {
        const char* nome;
        const char* legenda;
        Grelhas::TipoColuna tipo;
        const char* formato;
    };
    const C cs[] = {{"Data", "Data", Grelhas::TipoColuna::Texto, ""},
                    {"Doc", "Doc", Grelhas::TipoColuna::Texto, ""},
                    {"Numero", "Número", Grelhas::TipoColuna::Texto, ""},
                    {"DataVenc", "Data Venc.", Grelhas::TipoColuna::Texto, ""},
                    {"ValorInicial", "Valor inicial", Grelhas::TipoColuna::Numero, "# ##0.00"},
                    {"ValorPendente", "Valor pendente", Grelhas::TipoColuna::Numero, "# ##0.00"},
                    {"Saldo", "Saldo", Grelhas::TipoColuna::Numero, "# ##0.00"},
                    {"Venc", "Venc.", Grelhas::TipoColuna::Numero, "0"},
                    {"Tipo", "Tipo", Grelhas::TipoColuna::Texto, ""},
                    {"Codigo", "Codigo", Grelhas::TipoColuna::Texto, ""},
                    {"TipoDoc", "TipoDoc", Grelhas::TipoColuna::Texto, ""}};
    QList<Grelhas::Coluna> r;
    for (const C& c : cs) {
        Grelhas::Coluna col;
        col.nome = QString::fromLatin1(c.nome);
        // The captions hold accented letters, such as the ú of "Número", which take two bytes in
        // UTF-8; read as Latin-1 they would show as two wrong characters.
        col.legenda = QString::fromUtf8(c.legenda);
        col.tipo = c.tipo;
        col.formato = QString::fromLatin1(c.formato);
        r << col;
    }
    return r;
}

} // namespace

FrmTerceirosPend::FrmTerceirosPend(QSqlDatabase db, const QString& tipoZ, int codZ, const QDate& hoje, QWidget* pai)
    : QDialog(pai)
    , TipoZ(tipoZ)
    , CodZ(codZ)
    , m_db(db)
    , m_hoje(hoje.isValid() ? hoje : QDate::currentDate())
{
    setObjectName(QStringLiteral("FrmTerceirosPend"));
    setWindowTitle(QStringLiteral("Pendentes"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(px(10500), px(7400));

    // MostraDocumento passes this callable on to open the preview. It captures the dialog itself,
    // so it must not be called after the dialog is gone.
    mostraPreVisualizacao = [this](const Movimentos::PedidoPreVisualizacao& p) { FrmTerceirosPreview::mostra(this, m_db, p); };

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->linhaFiltros()->hide();
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->tabela()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->tabela()->verticalHeader()->hide();
    // The dialog owns the model; the grid is given only a raw pointer to it.
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(colunasPendentes());
    Grid->defineModelo(m_modelo.get());
    // Tipo, Codigo and TipoDoc help identify a document but are not shown. The note and preview
    // code takes them from m_linhas, not from the grid.
    for (int c = 8; c <= 10; ++c)
        Grid->ocultaColuna(c);
    const int larguras[] = {1450, 700, 1300, 1450, 1400, 1400, 1400, 700};
    for (int c = 0; c < 8; ++c)
        Grid->tabela()->setColumnWidth(c, px(larguras[c]));

    TxtObs2 = new QPlainTextEdit(this);
    TxtObs2->setObjectName(QStringLiteral("TxtObs2"));
    TxtObs1 = new QPlainTextEdit(this);
    TxtObs1->setObjectName(QStringLiteral("TxtObs1"));
    for (QPlainTextEdit* e : {TxtObs1, TxtObs2}) {
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setMaximumHeight(px(1100));
    }
    RainButton1 = new QPushButton(QStringLiteral("&Mostra documento"), this);
    RainButton1->setObjectName(QStringLiteral("RainButton1"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(Grid, 1);
    l->addWidget(new QLabel(QStringLiteral("Observações relativas ao documento"), this));
    l->addWidget(TxtObs2);
    l->addWidget(new QLabel(QStringLiteral("Observações gerais:"), this));
    l->addWidget(TxtObs1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(RainButton1);
    baixo->addStretch(1);
    baixo->addWidget(CmdClose);
    l->addLayout(baixo);

    // Qt also emits textChanged when the program sets the text, so m_preenchendo keeps the fill in
    // Carrega from counting as a user's edit.
    connect(TxtObs1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_preenchendo)
            bObsAlteradas = true;
    });
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, &FrmTerceirosPend::linhaMudou);
    connect(Grid, &Grelhas::Grelha::linhaActivada, this, [this] { MostraDocumento(); });
    connect(RainButton1, &QPushButton::clicked, this, [this] { MostraDocumento(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { Fechar(); });

    // Without the permission to change third parties the notes are only read.
    const ResultadoDe<bool> pode = ContasCorrentes::podeGravarNotas(m_db, ModMain::ctx().iCodUtil);
    // A failed query counts as no permission; the value is read only after success has been
    // tested.
    m_podeGravar = pode && *pode;
    TxtObs1->setReadOnly(!m_podeGravar);
    TxtObs2->setReadOnly(!m_podeGravar);

    // The notes typed and not yet stored: Esc and the frame's X ask before they are dropped
    // ("&Fechar" stores them, or asks its own question).
    m_alteracoes = new Janelas::Alteracoes(this);
    // Comes last because it uses the model, both note boxes and m_alteracoes, which must all exist
    // by now.
    Carrega();
}

// Defaulted here because unique_ptr needs the complete model type to delete it, and its header is
// included above.
FrmTerceirosPend::~FrmTerceirosPend() = default;

void FrmTerceirosPend::mostra(QWidget* dono, QSqlDatabase db, const QString& tipoZ, int codZ)
{
    FrmTerceirosPend f(db, tipoZ, codZ, QDate::currentDate(), dono);
    f.exec();
}

void FrmTerceirosPend::mostraFalha(const Resultado& r)
{
    Prompt::mostraFalha(r, {QString(), QStringLiteral("Pendentes"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
}

// The general note and the document list are read independently, so a failure of one still lets
// the other appear. Their failures are reported after the window is filled, and if both fail only
// the note's is shown.
void FrmTerceirosPend::Carrega()
{
    m_preenchendo = true;
    const auto nota = ContasCorrentes::leNotaTerceiro(m_db, TipoZ, CodZ);
    TxtObs1->setPlainText(nota ? *nota : QString());
    bObsAlteradas = false;
    m_preenchendo = false;

    // With no row owning TxtObs2, a SaveRow cannot write the emptied box over a stored note.
    m_linhaNota = -1;
    TxtObs2->clear();
    m_linhas.clear();
    const auto r = ContasCorrentes::pendentes(m_db, TipoZ, CodZ, m_hoje);
    std::vector<QVariantList> linhas;
    if (r)
        m_linhas = *r;
    for (const ContasCorrentes::LinhaPendente& p : m_linhas)
        linhas.push_back({p.data.toString(QStringLiteral("dd-MM-yyyy")), p.doc, p.numero,
                          p.vencimento.isValid() ? p.vencimento.toString(QStringLiteral("dd-MM-yyyy")) : QString(),
                          p.valor, p.pendente, p.saldo, p.diasVencido, p.tipo, p.codigo, p.tipoDoc});
    {
        // Blocked so that replacing the rows and choosing row 0 does not run linhaMudou; the first
        // note is therefore read explicitly below.
        const QSignalBlocker b(Grid);
        m_modelo->defineLinhas(std::move(linhas));
        if (!m_linhas.isEmpty())
            Grid->defineLinhaActual(0);
    }
    if (!m_linhas.isEmpty())
        leNota(0);
    m_alteracoes->limpa();
    if (!nota)
        mostraFalha(nota);
    else if (!r)
        mostraFalha(r);
}

// The row becomes the owner of the text only after a successful read. If the read fails,
// m_linhaNota stays -1 and SaveRow will not replace the unread note with an empty one.
void FrmTerceirosPend::leNota(int linha)
{
    TxtObs2->clear();
    m_linhaNota = -1;
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const ContasCorrentes::LinhaPendente& p = m_linhas.at(linha);
    const auto nota = ContasCorrentes::leNotaDocumento(m_db, p.tipo, p.codigo, p.tipoDoc, p.numero);
    if (!nota) {
        mostraFalha(nota);
        return;
    }
    TxtObs2->setPlainText(*nota);
    m_linhaNota = linha;
}

// Stores the text without checking whether it changed, then gives up ownership of the row. With
// m_linhaNota at 2, the first call writes row 2 and sets -1; a second call returns at once.
void FrmTerceirosPend::SaveRow()
{
    if (m_linhaNota < 0 || m_linhaNota >= m_linhas.size())
        return;
    if (!m_podeGravar) {
        TxtObs2->clear();
        m_linhaNota = -1;
        return;
    }
    const ContasCorrentes::LinhaPendente& p = m_linhas.at(m_linhaNota);
    const Resultado r = ContasCorrentes::gravaNotaDocumento(m_db, ModMain::ctx().iCodUtil, p.tipo, p.codigo, p.tipoDoc, p.numero, TxtObs2->toPlainText());
    TxtObs2->clear();
    m_linhaNota = -1;
    if (!r)
        mostraFalha(r);
}

// Saving must come first, since leNota empties the box and changes m_linhaNota. Going from row 1
// to row 2 writes the text under row 1, then loads row 2. The old row number is ignored because
// m_linhaNota already holds the owner.
void FrmTerceirosPend::linhaMudou(int, int nova)
{
    SaveRow();
    leNota(nova);
    // The document's note is stored: only the general note may still be unsaved.
    if (!bObsAlteradas)
        m_alteracoes->limpa();
}

void FrmTerceirosPend::MostraDocumento()
{
    // Uses the grid's current row rather than m_linhaNota, so a document can be opened even when
    // its note could not be read.
    const int linha = Grid->linhaActual();
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const ContasCorrentes::LinhaPendente& p = m_linhas.at(linha);
    if (!p.data.isValid())
        return;
    mostraDocumentoCco(p.tipo, p.codigo, p.data, p.tipoDoc, p.numero, mostraPreVisualizacao);
}

// The document's note is stored without a question. The general note is asked about only if it was
// edited and the user may write it; answering no closes the dialog without storing it.
void FrmTerceirosPend::Fechar()
{
    SaveRow();
    if (m_podeGravar && bObsAlteradas
        && Prompt::mensagem(QStringLiteral("Deseja guardar as alterações efectuadas às observações?"),
                            Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QStringLiteral("Dados alterados"))
               == Prompt::Sim) {
        if (const Resultado r = ContasCorrentes::gravaNotaTerceiro(m_db, ModMain::ctx().iCodUtil, TipoZ, CodZ, TxtObs1->toPlainText()); !r)
            mostraFalha(r);
    }
    // The notes are stored, or the user chose not to store the general one.
    m_alteracoes->limpa();
    accept();
}
