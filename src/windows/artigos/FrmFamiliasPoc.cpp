/*
 * Shows the accounts of the article families in an in-memory grid and writes them back as one
 * list. Carrega fills the model from the database, the user edits or deletes rows there, and
 * nothing reaches the database until Gravar passes linhas to ContasFamilias::grava. bAlterado
 * joins the two ends: an edit or a deletion sets it, a load or a successful save clears it, and
 * closeEvent asks the user while it is set. The grid can be sorted, so its rows and the model's
 * may differ in order, and linhas translates between them.
 */
#include "windows/artigos/FrmFamiliasPoc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/GrelhasJanela.h"
#include "windows/Moldura.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Barras::px;

// Positions shared by colunasFamilias, the rows built in Carrega and the reading in linhas; a
// column moved in one must move in all three.
enum ColunaFamilia { FamCodigo, FamNome, FamConta, FamDevolucao, FamDesconto, FamCCusto };

QList<Grelhas::Coluna> colunasFamilias()
{
    // Captions are read as UTF-8 because they hold accents, the plain field names as Latin-1; a
    // numeric column is shown without decimals.
    auto coluna = [](const char* nome, const char* legenda, bool editavel,
                     Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto) {
        Grelhas::Coluna c;
        c.nome = QString::fromLatin1(nome);
        c.legenda = QString::fromUtf8(legenda);
        c.editavel = editavel;
        c.tipo = tipo;
        if (tipo == Grelhas::TipoColuna::Numero)
            c.formato = QStringLiteral("0");
        return c;
    };
    return {coluna("COD_FAMILIA", "Cód.", false, Grelhas::TipoColuna::Numero), coluna("ART_FAMILIA", "Nome", false),
            coluna("FPC_CONTA", "Conta", true), coluna("FPC_DEVOL", "Devolução", true),
            coluna("FPC_DESCO", "Desconto", true), coluna("FPC_CCusto", "C. Custo", true)};
}

} // namespace

FrmFamiliasPoc::FrmFamiliasPoc(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
    , m_modelo(std::make_unique<Grelhas::ModeloMemoria>(colunasFamilias()))
{
    // constroi comes first, because Carrega selects a row in the grid it creates.
    constroi();
    Carrega();
}

FrmFamiliasPoc::~FrmFamiliasPoc()
{
    // The grid is deleted later, by the base class, when m_modelo is already gone, so it must drop
    // the model here.
    if (Grid)
        Grid->defineModelo(nullptr);
}

void FrmFamiliasPoc::constroi()
{
    setObjectName(QStringLiteral("FrmFamiliasPoc"));
    setWindowTitle(QStringLiteral("Famílias contabilidade"));
    Janelas::seguirBandaComandos(this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    labDoc = new QLabel(this);
    labDoc->setObjectName(QStringLiteral("labDoc"));
    QFont f = labDoc->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    labDoc->setFont(f);

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->defineModelo(m_modelo.get());
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectItems);
    Janelas::enterAvancaLinha(Grid, FamCCusto);

    CmdSave = new QPushButton(QStringLiteral("&Guardar"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdSave->setCursor(Qt::PointingHandCursor);
    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    CmdSair->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    CmdSair->setCursor(Qt::PointingHandCursor);
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setText(QStringLiteral("Imprimir"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(labDoc, 1);
    topo->addWidget(imgPrint);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(CmdSave);
    botoes->addWidget(CmdSair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(Grid, 1);
    l->addLayout(botoes);
    resize(px(9600), px(6000));

    // A heading sorts its column ascending, "Cód." by number, the others as texts.
    Grid->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    // The direction is fixed, so a second click on a heading does not reverse it. The order on
    // screen is also the order of the list saved.
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { Grid->ordena(coluna, Qt::AscendingOrder); });
    connect(CmdSave, &QPushButton::clicked, this, &FrmFamiliasPoc::Gravar);
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    // Esc closes, as the button says (a grid cell being edited only drops its edit).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut acts while the focus is in this window or one of its children, so Esc pressed
    // elsewhere does not close it.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { Moldura::esc(this, QApplication::focusWidget()); });
    connect(imgPrint, &QToolButton::clicked, this, [this] { Janelas::imprimeGrelha(this, Grid, windowTitle()); });
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this, [this] { bAlterado = true; });
    connect(Grid, &Grelhas::Grelha::linhaEliminada, this, [this] { bAlterado = true; });
    // The heading label follows the current row with the family's name and is emptied when there
    // is none (a negative index).
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, [this](int, int nova) {
        labDoc->setText(nova >= 0 ? m_modelo->valor(nova, FamNome).toString() : QString());
    });
}

void FrmFamiliasPoc::Carrega()
{
    // On failure the grid keeps its rows and bAlterado its value, so closing still asks about
    // earlier edits.
    const ResultadoDe<QList<ContasFamilias::Linha>> r = ContasFamilias::le(m_db);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    std::vector<QVariantList> linhas;
    for (const ContasFamilias::Linha& f : *r)
        linhas.push_back({f.codigo, f.nome, f.conta, f.devolucao, f.desconto, f.centroCusto});
    m_modelo->defineLinhas(std::move(linhas));
    bAlterado = false;
    // labDoc is otherwise written by the linhaMudou handler, so an empty list has to clear it
    // here.
    if (m_modelo->rowCount() > 0)
        Grid->defineLinhaActual(0);
    else
        labDoc->clear();
}

QList<ContasFamilias::Linha> FrmFamiliasPoc::linhas() const
{
    QList<ContasFamilias::Linha> r;
    for (int v = 0; v < m_modelo->rowCount(); ++v) {
        // v is a position on screen and linhaModelo gives the model row behind it; a negative
        // answer is skipped. If sorting puts model row 2 first, v = 0 reads row 2 and that family
        // heads the list.
        const int i = Grid->linhaModelo(v);
        if (i < 0)
            continue;
        auto texto = [&](int c) { return m_modelo->valor(i, c).toString(); };
        r << ContasFamilias::Linha{m_modelo->valor(i, FamCodigo).toLongLong(), texto(FamNome), texto(FamConta),
                                   texto(FamDevolucao), texto(FamDesconto), texto(FamCCusto)};
    }
    return r;
}

void FrmFamiliasPoc::Gravar()
{
    // An edit still open in the grid counts.
    if (QWidget* w = Grid->tabela()->focusWidget(); w && w != Grid->tabela())
        Grid->tabela()->setFocus();
    // A row deleted in the grid is simply absent from the list. A refusal returns before bAlterado
    // is cleared, so closing still asks.
    const Resultado r = ContasFamilias::grava(m_db, linhas(), ModMain::ctx().iCodUtil);
    if (!r) {
        Prompt::mostraFalha(r, Prompt::formaErro(Prompt::tituloPrograma()));
        return;
    }
    Prompt::mensagem(QStringLiteral("Famílias guardadas com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     Prompt::tituloPrograma());
    bAlterado = false;
}

void FrmFamiliasPoc::closeEvent(QCloseEvent* e)
{
    if (bAlterado) {
        Prompt::Mensagem m;
        m.texto = QStringLiteral("Deseja mesmo sair sem guardar as alterações?");
        m.titulo = QStringLiteral("Protector da base de dados");
        m.botoes = Prompt::Botoes::SimNao;
        m.icone = Prompt::Icone::Pergunta;
        m.padrao = 1;
        // Any answer but Sim keeps the window open with its edits.
        if (Prompt::mensagem(m) != Prompt::Sim) {
            e->ignore();
            return;
        }
    }
    setWindowTitle(QString());
    Janelas::actualizaComandos(this);
    e->accept();
}

void FrmFamiliasPoc::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
