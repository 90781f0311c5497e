/*
 * Shows a saved query's rows and lets the user narrow them. Listagem turns a list of bounds into a
 * statement, loads a new model over it and gives that to the grid; the constructor calls it
 * without bounds, and the filter window calls it again with the ones typed. A button in a filter
 * cell opens the picker, which reads the same view over a connection of its own and returns one
 * value as text for that cell. Grids do not own their models here, so the destructors detach them
 * first.
 */
#include "windows/consultas/FrmConsultasListagem.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/dialogos/ColunasLista.h"
#include "data/ConsultaGrelha.h"
#include "data/LigacaoMurada.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Qt::Window makes a dialog with a parent a full top-level window; the hints add the minimise,
// maximise and close buttons.
constexpr Qt::WindowFlags kJanelaLivre = Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

QPushButton* botaoConsulta(const QString& texto, const QString& nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// The filter rows: one per column and a trailing row that takes no value.
class ModeloFiltros : public Grelhas::ModeloMemoria {
public:
    using ModeloMemoria::ModeloMemoria;
    // With three query columns the rows are 0 to 3, and row 3, the empty one added last, loses its
    // editable flag. The test uses rowCount, so the locked row is whichever comes last.
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = ModeloMemoria::flags(i);
        if (i.row() == rowCount() - 1)
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

// A value as the filter cells take it back: dates "dd-mm-aaaa", numbers plainly.
QString textoEscolhido(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    // The time of day is dropped, so a cell filled from a date-and-time column holds only the day.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd-MM-yyyy"));
    return v.toString();
}

} // namespace

// ---- Result window -------------------------------------------------------------------------

FrmConsultasListagem::FrmConsultasListagem(QSqlDatabase db, QString perfil, QString vista,
                                           QList<Dialecto::ColunaTabela> colunas, QWidget* pai)
    : QDialog(pai, kJanelaLivre)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
    , m_vista(std::move(vista))
    , m_colunas(std::move(colunas))
{
    setWindowTitle(QStringLiteral("Listagem dados"));
    // The columns headed as the wizard names them; by their names when the catalogue or the
    // view's statement cannot be read.
    QStringList nomes;
    for (const Dialecto::ColunaTabela& c : m_colunas)
        nomes << c.nome;
    // Set first as the fallback. The captions replace it only when both the view's statement and
    // the catalogue can be read, and a failure of either shows no message.
    m_legendas = nomes;
    if (const ResultadoDe<QString> d = ConsultasUtilizador::definicao(m_db, m_perfil, m_vista))
        if (const ResultadoDe<ColunasLista::CatalogoConsultas> c =
                ColunasLista::leCatalogoConsultas(ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath)))
            m_legendas = ConsultasUtilizador::legendas(*c, *d, nomes);
    auto* v = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Listagem dos dados:"), this);
    rotulo->setObjectName(QStringLiteral("Label2"));
    v->addWidget(rotulo);
    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // This grid's own filter row is hidden, as narrowing goes through the "Filtros" window.
    Grid->linhaFiltros()->hide();
    v->addWidget(Grid, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    cmdOk = botaoConsulta(QStringLiteral("&OK"), QStringLiteral("cmdOk"), this);
    cmdFiltros = botaoConsulta(QStringLiteral("&Filtros"), QStringLiteral("cmdFiltros"), this);
    h->addWidget(cmdOk);
    h->addWidget(cmdFiltros);
    v->addLayout(h);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdFiltros, &QPushButton::clicked, this, &FrmConsultasListagem::Filtros);
    connect(Grid, &Grelhas::Grelha::falhou, this, [](const QString& e) { Prompt::mostraFalha(Resultado::falha(e)); });
    resize(760, 480);
    setMinimumSize(320, 200);
    // The first load takes no bounds. If it fails, the message is shown and the window still
    // opens, with an empty grid.
    if (const Resultado r = Listagem(); !r)
        Prompt::mostraFalha(r);
}

// The grid is a child widget and outlives the members, so m_modelo would be destroyed while the
// grid still pointed at it. Detaching here prevents that.
FrmConsultasListagem::~FrmConsultasListagem()
{
    Grid->defineModelo(nullptr);
}

// Builds and loads the new model completely before touching the grid, so both early returns leave
// the rows now on show, and the model behind them, in place.
Resultado FrmConsultasListagem::Listagem(const QList<ConsultasUtilizador::Limites>& limites)
{
    const ResultadoDe<ConsultasUtilizador::Instrucao> i =
        ConsultasUtilizador::instrucaoFiltrada(Dialecto::tipoDe(m_db), m_vista, m_colunas, limites);
    // Hands the refusal on to the caller, which shows it: the constructor for the first load, the
    // filter window's Ok afterwards.
    if (!i)
        return i;
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(
        std::make_unique<ConsultasUtilizador::FonteVista>(m_db, *i, m_colunas, m_legendas));
    // Loaded before the grid sees it, so that an error can be found while the old model is still
    // the one in use.
    modelo->recarrega();
    if (!modelo->erro().isEmpty())
        return Resultado::falha(modelo->erro());
    // The grid must get the new model before m_modelo is assigned, because the assignment destroys
    // the old one, which the grid would otherwise still be using.
    Grid->defineModelo(modelo.get());
    m_modelo = std::move(modelo);
    // Columns as wide as the values of the first chunk.
    Grid->tabela()->resizeColumnsToContents();
    return Resultado::sucesso();
}

void FrmConsultasListagem::Filtros()
{
    // This window is passed twice: as the listing to refill and as the parent. The filter window
    // is built anew each time, so it opens with empty bounds and not with those last applied.
    FrmConsultasFiltros f(m_db, m_perfil, m_vista, m_colunas, this, this);
    f.exec();
}

// ---- Filter grid ---------------------------------------------------------------------------

FrmConsultasFiltros::FrmConsultasFiltros(QSqlDatabase db, QString perfil, QString vista,
                                         QList<Dialecto::ColunaTabela> colunas, FrmConsultasListagem* listagem,
                                         QWidget* pai)
    : QDialog(pai, kJanelaLivre)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
    , m_vista(std::move(vista))
    , m_colunas(std::move(colunas))
    , m_listagem(listagem)
{
    setWindowTitle(QStringLiteral("Filtros"));
    auto* v = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Filtros:"), this);
    rotulo->setObjectName(QStringLiteral("Label1"));
    v->addWidget(rotulo);
    Grelhas::Coluna campo{QStringLiteral("Campo"), QStringLiteral("Campo")};
    Grelhas::Coluna de{QStringLiteral("De"), QStringLiteral("De")};
    Grelhas::Coluna ate{QStringLiteral("Ate"), QString::fromUtf8("Até")};
    // Only the two bounds can be typed; the "Campo" column stays a label.
    de.editavel = ate.editavel = true;
    xaFiltros = new ModeloFiltros({campo, de, ate}, this);
    std::vector<QVariantList> linhas;
    // Row i stands for m_colunas[i], and both limites and Procura count on that. value(i) gives an
    // empty string for a position without a caption, and the column's own name is shown then.
    for (int i = 0; i < m_colunas.size(); ++i) {
        const QString legenda = m_listagem ? m_listagem->legendas().value(i) : QString();
        linhas.push_back({legenda.isEmpty() ? m_colunas.at(i).nome : legenda, QString(), QString()});
    }
    // The trailing row that ModeloFiltros locks. It matches no query column, so limites and
    // Procura leave it out.
    linhas.push_back({QString(), QString(), QString()});
    xaFiltros->defineLinhas(std::move(linhas));
    GridFiltros = new Grelhas::Grelha(this);
    GridFiltros->setObjectName(QStringLiteral("GridFiltros"));
    GridFiltros->defineModelo(xaFiltros);
    GridFiltros->linhaFiltros()->hide();
    // Cell buttons for "De" (1) and "Até" (2). A press arrives in Procura with the row and column.
    GridFiltros->defineBotaoCelula(1);
    GridFiltros->defineBotaoCelula(2);
    v->addWidget(GridFiltros, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    cmdOk = botaoConsulta(QStringLiteral("&OK"), QStringLiteral("cmdOk"), this);
    cmdSair = botaoConsulta(QStringLiteral("&Cancelar"), QStringLiteral("cmdSair"), this);
    h->addWidget(cmdOk);
    h->addWidget(cmdSair);
    v->addLayout(h);
    connect(GridFiltros, &Grelhas::Grelha::botaoPremido, this, &FrmConsultasFiltros::Procura);
    connect(cmdOk, &QPushButton::clicked, this, &FrmConsultasFiltros::Ok);
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
    setMinimumSize(320, 200);
}

// The model and the grid are both children of this window and are deleted after this body.
// Detaching first means the order in which they go does not matter.
FrmConsultasFiltros::~FrmConsultasFiltros()
{
    GridFiltros->defineModelo(nullptr);
}

// Runs over m_colunas and not over the model's rows, so the trailing row is skipped and entry i
// always belongs to column i. An untouched cell gives an empty text.
QList<ConsultasUtilizador::Limites> FrmConsultasFiltros::limites() const
{
    QList<ConsultasUtilizador::Limites> r;
    for (int i = 0; i < m_colunas.size(); ++i)
        r << ConsultasUtilizador::Limites{xaFiltros->valor(i, 1).toString(), xaFiltros->valor(i, 2).toString()};
    return r;
}

// The check keeps the index within m_colunas: with three columns, a press on row 3, the trailing
// one, is ignored.
void FrmConsultasFiltros::Procura(int linha, int coluna)
{
    if (linha < 0 || linha >= m_colunas.size() || (coluna != 1 && coluna != 2))
        return;
    FrmConsultasDados dados(m_db, m_perfil, m_vista, m_colunas.at(linha).nome, this);
    // The picker lives on the stack, so the pointer is set only while exec runs and is cleared
    // before the object goes.
    m_picker = &dados;
    const bool escolheu = dados.exec() == QDialog::Accepted;
    m_picker = nullptr;
    // Closing the picker without a choice leaves the cell as it was.
    if (escolheu)
        xaFiltros->defineValor(linha, coluna, dados.valor());
}

// The listing is refilled before this window closes. If the bounds are refused or the read fails,
// the window stays open with them still typed in. Without a listing there is nothing to refill and
// it simply closes.
void FrmConsultasFiltros::Ok()
{
    const Resultado r = m_listagem ? m_listagem->Listagem(limites()) : Resultado::sucesso();
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    accept();
}

// ---- Value picker --------------------------------------------------------------------------

FrmConsultasDados::FrmConsultasDados(QSqlDatabase db, const QString& perfil, QString vista, QString campo,
                                     QWidget* pai)
    : QDialog(pai, kJanelaLivre)
    , m_campo(std::move(campo))
{
    setWindowTitle(QStringLiteral("Localiza..."));
    auto* v = new QVBoxLayout(this);
    TDBGrid1 = new Grelhas::Grelha(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    v->addWidget(TDBGrid1, 1);
    auto* h = new QHBoxLayout;
    auto* rotulo = new QLabel(QString::fromUtf8("Contém:"), this);
    rotulo->setObjectName(QStringLiteral("Label1"));
    ckContem = new QCheckBox(this);
    ckContem->setObjectName(QStringLiteral("ckContem"));
    h->addWidget(rotulo);
    h->addWidget(ckContem);
    h->addStretch();
    CmdEscolher = botaoConsulta(QStringLiteral("&Escolhe"), QStringLiteral("CmdEscolher"), this);
    cmdSair = botaoConsulta(QStringLiteral("&Fechar"), QStringLiteral("cmdSair"), this);
    h->addWidget(CmdEscolher);
    h->addWidget(cmdSair);
    v->addLayout(h);
    resize(640, 420);
    setMinimumSize(320, 200);

    // The view by its quoted name and columns, through the lists' source: its filter row and
    // order are bound conditions, never text put together here.
    QList<Dialecto::ColunaTabela> colunas;
    // Besides the statement, this call fills colunas, whose positions serve below to find the
    // field's column in the model.
    const ResultadoDe<QString> sql =
        ConsultasUtilizador::instrucaoValores(db, perfil, vista, &colunas);
    // Opened only once there is a statement. The test of m_ligacao->estado() below relies on this,
    // as it is reached only when sql holds.
    if (sql)
        m_ligacao = std::make_unique<ModBD::LigacaoMurada>(db);
    if (!sql) {
        Prompt::mostraFalha(sql);
    } else if (!m_ligacao->estado()) {
        Prompt::mostraFalha(m_ligacao->estado());
    } else {
        auto fonte = std::make_unique<ModBD::FonteConsulta>(m_ligacao->bd(), *sql);
        // Read now because the source is moved into the model below, after which fonte is null.
        const QString erro = fonte->erro();
        // If no column bears the field's name, m_coluna stays -1 and Escolhe reports the field as
        // missing.
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas.at(i).nome == m_campo)
                m_coluna = i;
        m_modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
        // A source that failed is reported and its rows are not loaded, but the grid still gets
        // the model.
        if (!erro.isEmpty())
            Prompt::mostraFalha(Resultado::falha(erro));
        else
            m_modelo->recarrega();
        TDBGrid1->defineModelo(m_modelo.get());
        TDBGrid1->defineAtrasoFiltro(0);
        TDBGrid1->tabela()->resizeColumnsToContents();
    }
    connect(ckContem, &QCheckBox::toggled, this, &FrmConsultasDados::AplicaFiltro);
    connect(CmdEscolher, &QPushButton::clicked, this, &FrmConsultasDados::Escolhe);
    connect(TDBGrid1, &Grelhas::Grelha::linhaActivada, this, &FrmConsultasDados::Escolhe);
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(TDBGrid1, &Grelhas::Grelha::falhou, this, [](const QString& e) { Prompt::mostraFalha(Resultado::falha(e)); });
}

// The grid lets go of the model first, then the members go in reverse order of declaration: the
// model, and after it the connection its source reads from.
FrmConsultasDados::~FrmConsultasDados()
{
    TDBGrid1->defineModelo(nullptr);
}

void FrmConsultasDados::AplicaFiltro()
{
    // There is no model when the statement or the connection failed, and then ticking the box does
    // nothing.
    if (!m_modelo)
        return;
    const Grelhas::ModoFiltro modo = ckContem->isChecked() ? Grelhas::ModoFiltro::Contem : Grelhas::ModoFiltro::Prefixo;
    // Every column gets the new mode first, and then the filters are applied in one go.
    for (int i = 0; i < m_modelo->columnCount(); ++i)
        TDBGrid1->defineModoFiltro(i, modo);
    TDBGrid1->aplicaFiltros();
}

// Reached from the "&Escolhe" button and from activating a row. The value stays null without a
// model, a current row or the field's column, and also when the row holds a database null; in each
// case a message is shown and the window stays open.
void FrmConsultasDados::Escolhe()
{
    const int linha = TDBGrid1->linhaActual();
    const QVariant v = m_modelo && linha >= 0 && m_coluna >= 0 ? m_modelo->valor(linha, m_coluna) : QVariant();
    if (v.isNull()) {
        Prompt::mensagem(m_coluna < 0 ? QString::fromUtf8("A consulta não tem o campo %1.").arg(m_campo)
                                      : QString::fromUtf8("Não há valor escolhido."),
                         Prompt::Botoes::Ok, Prompt::Icone::Critico, Prompt::tituloPrograma());
        return;
    }
    // Turned into text before accept, because Procura reads valor once exec returns.
    m_valor = textoEscolhido(v);
    accept();
}
