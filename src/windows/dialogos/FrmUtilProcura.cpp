/*
 * Builds a search with one condition on a document table, shows it as readable text and runs it
 * into a grid. Choosing a table loads its field catalogue, choosing a field decides which value
 * box is visible, and each of these steps ends by rewriting the text. Text and execution both
 * start from pedido, so they describe the same request. The position in the field box is also the
 * index into m_catalogo, so the two must be refilled together. A row found can be passed to the
 * preview through the program's context.
 */
#include "windows/dialogos/FrmUtilProcura.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/ConsultaGrelha.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/Controlos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using ProcuraAvancada::Condicao;
using ProcuraAvancada::Tabela;
using ProcuraAvancada::TipoCampo;

namespace {

// Pairs a caption with the value kept as item data. The choice is read back by value, so entries
// can be reordered or reworded without touching the rest.
struct EntradaProcura {
    const char* texto;
    Tabela tabela;
};
// The first entry is the table the window opens with, since a combo box selects its first item
// when it is filled.
const EntradaProcura kTabelas[] = {
    {"Documentos (Cabeçalhos)", Tabela::Cabecalhos},
    {"Documentos (Linhas)", Tabela::Linhas},
    {"Documentos cco", Tabela::Movimentos},
};

struct EntradaCondicao {
    const char* texto;
    Condicao condicao;
};
const EntradaCondicao kCondicoes[] = {
    {"Igual", Condicao::Igual},
    {"Maior ou igual", Condicao::MaiorOuIgual},
    {"Menor ou igual", Condicao::MenorOuIgual},
    {"Contenha", Condicao::Contenha},
};

} // namespace

FrmUtilProcura::FrmUtilProcura(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilProcura"));
    setWindowTitle(QStringLiteral("Procura"));

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    auto rotulo = [this](const QString& texto, const char* nome) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    m_cmbProcura = new QComboBox(this);
    m_cmbProcura->setObjectName(QStringLiteral("cmbProcura"));
    for (const EntradaProcura& e : kTabelas)
        m_cmbProcura->addItem(QString::fromUtf8(e.texto), static_cast<int>(e.tabela));
    m_cmbCampo = new QComboBox(this);
    m_cmbCampo->setObjectName(QStringLiteral("cmbCampo"));
    m_cmbCampo->setMinimumContentsLength(18);
    m_cmbCampo->setMaxVisibleItems(20);
    m_cmbConde = new QComboBox(this);
    m_cmbConde->setObjectName(QStringLiteral("cmbConde"));
    for (const EntradaCondicao& e : kCondicoes)
        m_cmbConde->addItem(QString::fromUtf8(e.texto), static_cast<int>(e.condicao));
    // Filling the box selected its first entry; this leaves it blank. Until the user chooses,
    // pedido takes Igual.
    m_cmbConde->setCurrentIndex(-1);

    // Read and written as every number box of the program.
    m_txtWNumero = new Controlos::CaixaValor(this);
    m_txtWNumero->setObjectName(QStringLiteral("txtWNumero"));
    m_txtWNumero->setRange(-1e12, 1e12);
    // Only a starting value: escolheCampo sets the decimals of each number field as it is chosen.
    m_txtWNumero->setDecimals(0);
    m_txtWNumero->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_txtWNumero->setMinimumWidth(140);
    m_txtWData1 = new QDateEdit(this);
    m_txtWData1->setObjectName(QStringLiteral("txtWData1"));
    m_txtWData1->setCalendarPopup(true);
    m_txtWData1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // Starts at the working date of the program, or at today when none is set.
    m_txtWData1->setDate(ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate());
    m_txtWtexto = new QLineEdit(this);
    m_txtWtexto->setObjectName(QStringLiteral("txtWtexto"));
    m_txtWtexto->setMinimumWidth(140);
    auto* valores = new QWidget(this);
    auto* lv = new QHBoxLayout(valores);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(m_txtWNumero);
    lv->addWidget(m_txtWData1);
    lv->addWidget(m_txtWtexto);
    m_txtWNumero->hide();
    m_txtWData1->hide();

    m_cmdExe = new QPushButton(QStringLiteral("E&xecutar"), this);
    m_cmdExe->setObjectName(QStringLiteral("CmdExe"));
    m_cmdAbrir = new QPushButton(QStringLiteral("Mostra documento"), this);
    m_cmdAbrir->setObjectName(QStringLiteral("CmdAbrir"));

    topo->addWidget(rotulo(QStringLiteral("Procuro..."), "Label1"), 0, 0);
    topo->addWidget(rotulo(QStringLiteral("em que..."), "Label2"), 0, 1);
    topo->addWidget(rotulo(QStringLiteral("seja ..."), "Label3"), 0, 2);
    topo->addWidget(rotulo(QStringLiteral("Valor"), "Label4"), 0, 3);
    topo->addWidget(m_cmbProcura, 1, 0);
    topo->addWidget(m_cmbCampo, 1, 1);
    topo->addWidget(m_cmbConde, 1, 2);
    topo->addWidget(valores, 1, 3);
    topo->addWidget(m_cmdExe, 1, 4);
    topo->addWidget(m_cmdAbrir, 1, 5);
    topo->setColumnStretch(6, 1);
    layout->addLayout(topo);

    m_txtCmd = new QPlainTextEdit(this);
    m_txtCmd->setObjectName(QStringLiteral("txtCmd"));
    m_txtCmd->setReadOnly(true);
    m_txtCmd->setEnabled(false);
    m_txtCmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCmd->setFixedHeight(3 * m_txtCmd->fontMetrics().lineSpacing() + 12);
    {
        // Not to be edited, but to be read: the text keeps its normal colour.
        QPalette p = m_txtCmd->palette();
        p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
        m_txtCmd->setPalette(p);
    }
    layout->addWidget(m_txtCmd);

    m_grid = new Grelhas::Grelha(this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->linhaFiltros()->hide();
    layout->addWidget(m_grid, 1);

    connect(m_cmbProcura, &QComboBox::currentIndexChanged, this, &FrmUtilProcura::escolheTabela);
    connect(m_cmbCampo, &QComboBox::currentIndexChanged, this, &FrmUtilProcura::escolheCampo);
    connect(m_cmbConde, &QComboBox::currentIndexChanged, this, &FrmUtilProcura::MontaComando);
    connect(m_txtWNumero, &QDoubleSpinBox::valueChanged, this, &FrmUtilProcura::MontaComando);
    connect(m_txtWData1, &QDateEdit::dateChanged, this, &FrmUtilProcura::MontaComando);
    connect(m_txtWtexto, &QLineEdit::textChanged, this, &FrmUtilProcura::MontaComando);
    connect(m_cmdExe, &QPushButton::clicked, this, &FrmUtilProcura::Executa);
    connect(m_cmdAbrir, &QPushButton::clicked, this, &FrmUtilProcura::MostraDocumento);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 acts only while the focus is in this widget or one of its children, so other windows open
    // in the same main window can use the key for themselves.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &FrmUtilProcura::Executa);

    // The table box was filled before its signal was connected, so nothing has been loaded yet.
    // This call fetches the first catalogue, shows the matching value box and writes the first
    // text.
    escolheTabela();
}

FrmUtilProcura::~FrmUtilProcura()
{
    // The grid is a child widget and outlives m_modelo, which goes with the members. Detaching it
    // here keeps it from holding a deleted model.
    m_grid->defineModelo(nullptr);
}

Tabela FrmUtilProcura::tabela() const
{
    return static_cast<Tabela>(m_cmbProcura->currentData().toInt());
}

// The pointer leads into m_catalogo and is stale once escolheTabela replaces that list, so use it
// at once and do not store it. It is null when no field is chosen or the catalogue is empty.
const ProcuraAvancada::Campo* FrmUtilProcura::campoEscolhido() const
{
    const int i = m_cmbCampo->currentIndex();
    return i >= 0 && i < m_catalogo.size() ? &m_catalogo.at(i) : nullptr;
}

void FrmUtilProcura::escolheTabela()
{
    const auto catalogo = ProcuraAvancada::catalogo(m_db, tabela());
    // A failed read leaves an empty catalogue, so the fields of the previous table cannot be
    // offered for the new one.
    m_catalogo = catalogo ? *catalogo : QList<ProcuraAvancada::Campo>{};
    {
        // Clearing and refilling would emit index changes and run escolheCampo on a half-filled
        // box. The blocker ends with this block, and escolheCampo is then called once below.
        const QSignalBlocker b(m_cmbCampo);
        m_cmbCampo->clear();
        for (const ProcuraAvancada::Campo& c : std::as_const(m_catalogo))
            m_cmbCampo->addItem(c.nome);
        m_cmbCampo->setCurrentIndex(m_catalogo.isEmpty() ? -1 : 0);
    }
    // The preview needs a document type and number, so the button is on only for tables that name
    // columns for them.
    m_cmdAbrir->setEnabled(ProcuraAvancada::colunasDocumento(tabela()).has_value());
    if (!catalogo)
        Prompt::mostraFalha(catalogo, {QString(), QString(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
    escolheCampo();
}

void FrmUtilProcura::escolheCampo()
{
    const ProcuraAvancada::Campo* c = campoEscolhido();
    // With no field chosen the window behaves as for text, and pedido makes the same assumption.
    const TipoCampo tipo = c ? c->tipo : TipoCampo::Texto;
    m_txtWNumero->setVisible(tipo == TipoCampo::Numero);
    m_txtWData1->setVisible(tipo == TipoCampo::Data || tipo == TipoCampo::DataHora);
    m_txtWtexto->setVisible(tipo == TipoCampo::Texto);
    if (c && tipo == TipoCampo::Numero) {
        // Changing the decimals can round the value and emit valueChanged: 12.6 becomes 13 when
        // the new field has none. Blocked, because MontaComando follows anyway.
        const QSignalBlocker b(m_txtWNumero);
        m_txtWNumero->setDecimals(c->decimais);
    }
    MontaComando();
}

// Collects the request from the controls. The value must come from the box escolheCampo left
// visible, so both switch on the field type in the same way. The two date types share one box,
// which gives a day without a time. With no field, the name stays empty.
ProcuraAvancada::Pedido FrmUtilProcura::pedido() const
{
    ProcuraAvancada::Pedido p;
    p.tabela = tabela();
    const ProcuraAvancada::Campo* c = campoEscolhido();
    p.campo = c ? c->nome : QString();
    p.condicao = m_cmbConde->currentIndex() >= 0 ? static_cast<Condicao>(m_cmbConde->currentData().toInt())
                                                 : Condicao::Igual;
    switch (c ? c->tipo : TipoCampo::Texto) {
    case TipoCampo::Numero: p.valor = m_txtWNumero->value(); break;
    case TipoCampo::Data:
    case TipoCampo::DataHora: p.valor = m_txtWData1->date(); break;
    case TipoCampo::Texto: p.valor = m_txtWtexto->text(); break;
    }
    return p;
}

void FrmUtilProcura::MontaComando()
{
    // This text is for reading only: Executa passes the request itself to the search, not these
    // words. Dates are written by the function handed in here.
    m_txtCmd->setPlainText(ProcuraAvancada::instrucaoLegivel(
        pedido(), m_catalogo, [](const QDate& d) { return ModMain::FormataDataSQL(d); }));
}

void FrmUtilProcura::Executa()
{
    if (!Controlos::numerosProntos(this))
        return;
    auto fonte = ProcuraAvancada::procura(m_db, pedido(), m_catalogo, ModMain::ctx().iCodUtil);
    if (!fonte) {
        // The database's failures with their number and source; a search that could not be made
        // (no field) with its reason.
        const QString texto = fonte.origem.isEmpty() ? fonte.mensagem
                                                     : QStringLiteral("Erro # ") + fonte.codigo + QStringLiteral(" gerado por ")
                                                           + fonte.origem + QLatin1Char('\r') + fonte.mensagem;
        Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Nenhum, QStringLiteral("Erro "));
        // Leaves the grid and m_modelo untouched, so the rows of the last successful search stay
        // on screen.
        return;
    }
    auto novo = std::make_unique<Grelhas::ModeloConsulta>(std::move(*fonte));
    // Dates and numbers shown by the kind the field catalogue gives them.
    for (const ProcuraAvancada::Campo& c : std::as_const(m_catalogo)) {
        // A catalogue field that is not among the result's columns gives a negative index and is
        // passed over.
        const int i = novo->indiceColuna(c.nome);
        if (i < 0)
            continue;
        // A copy is changed and handed back with defineColuna, all before the grid receives the
        // model.
        Grelhas::Coluna coluna = novo->coluna(i);
        coluna.tipo = c.tipo == TipoCampo::Numero ? Grelhas::TipoColuna::Numero
                    : c.tipo == TipoCampo::Texto  ? Grelhas::TipoColuna::Texto
                                                  : Grelhas::TipoColuna::Data;
        // A date with time shares the column kind of a plain date, so only this format makes its
        // hours and minutes appear.
        if (c.tipo == TipoCampo::DataHora)
            coluna.formato = QStringLiteral("dd-mm-yyyy hh:nn");
        novo->defineColuna(i, coluna);
    }
    // The grid must take the new model before the assignment below destroys the old one; in the
    // opposite order it would point at a deleted model in between.
    m_grid->defineModelo(novo.get());
    m_modelo = std::move(novo);
    // The rows in the order of the table's key, the first ones read at once.
    m_grid->ordena(-1);
    // Comes after the sorting has read the first rows, since the widths are measured from
    // contents.
    m_grid->tabela()->resizeColumnsToContents();
}

void FrmUtilProcura::MostraDocumento()
{
    const auto colunas = ProcuraAvancada::colunasDocumento(tabela());
    const int linha = m_grid->linhaActual();
    if (!colunas || !m_modelo || linha < 0)
        return;
    // The grid may still hold results of a table chosen earlier, because changing the table does
    // not clear it. The columns are therefore looked up in the model by name, and nothing opens if
    // either is absent.
    const int cTipo = m_modelo->indiceColuna(colunas->tipo);
    const int cNumero = m_modelo->indiceColuna(colunas->numero);
    if (cTipo < 0 || cNumero < 0)
        return;
    bool ok = false;
    // A value that does not convert to a number stops here, before the context is touched.
    const qint32 tipo = m_modelo->valor(linha, cTipo).toInt(&ok);
    if (!ok)
        return;
    ModMain::Contexto& c = ModMain::ctx();
    // The preview is given the document type plus 1000, so type 5 goes in as 1005. Type and number
    // must both be set before the callback runs, as it takes no arguments.
    c.lPreviewTipoDoc = tipo + 1000;
    c.sPreviewNumDoc = m_modelo->valor(linha, cNumero).toString();
    if (mostraPreVisualizacao)
        mostraPreVisualizacao();
}

void FrmUtilProcura::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placed only at the first show, so a size the user gives the window later survives hiding and
    // showing it.
    if (m_colocada)
        return;
    m_colocada = true;
    // At the top left of the main window's work area, as wide and high as the main window
    // less 500 and 2500 twips.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // A subwindow is not a top-level window, so window() climbs to the main window that
        // contains it.
        const QWidget* principal = sub->window();
        const int w = principal->width() - Barras::twipsParaPixeis(500);
        const int h = principal->height() - Barras::twipsParaPixeis(2500);
        // At 15 twips a pixel the margins are about 33 and 167 pixels, so a main window of 1200 by
        // 800 gives roughly 1167 by 633. If too little would remain, the subwindow keeps the
        // geometry it has.
        if (w > 200 && h > 150)
            sub->setGeometry(0, 0, w, h);
    }
}

void FrmUtilProcura::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
