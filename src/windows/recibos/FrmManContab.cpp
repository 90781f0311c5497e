/*
 * Edits a settlement document of a third party: open items move from the lower grid into the
 * document's lines above, free lines are typed into a blank last row, and the result is saved,
 * printed or annulled through Liquidacoes. m_linhas and m_pendentes hold the data and the grids
 * show them row for row. Choosing a party sets its currency and then reloads the open items, less
 * those already in the lines. A stored document is found by the key kept in the hidden label LCod,
 * from which the header and then the lines are read. Two flags, m_carregando and
 * m_mostrandoLinhas, silence handlers while code fills the controls.
 */
#include "windows/recibos/FrmManContab.h"
#include "data/regras/DocumentoMostrado.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/recibos/ImpressaoLiquidacoes.h"
#include "data/terceiros/TiposTerceiro.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Formato.h"
#include "windows/Controlos.h"
#include "windows/Alteracoes.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/recibos/FrmRecibosAltera.h"
#include "windows/recibos/JanelasLiquidacao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using Liquidacoes::LinhaLiquidacao;
using Recibos::ItemPendente;

namespace {

const QString kFormatoValorLiquidacao = QStringLiteral("#,##0.00");
const QString kTextoErroPendentes = QStringLiteral("Erro a carregar pendentes!");
// The name list keeps the party's code under the default role, Qt::UserRole, and its type under
// this one, so a chosen name carries both halves of the party's identity.
constexpr int kPapelTipo = Qt::UserRole + 1;

using Controlos::caixa;
using Controlos::caixaNumero;
using Controlos::rotulo;

using Controlos::listaSimples;

// An invalid date becomes a null QVariant, so the grid receives an empty value instead of an
// invalid date.
QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Falls back to today when the context holds no valid working date, so the date box is given a
// valid one.
QDate dataTrabalho()
{
    return ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

FrmManContab::FrmManContab(QSqlDatabase empresa, Janelas::Principal* principal, QWidget* origem)
    : QMainWindow(nullptr)
    , m_empresa(empresa)
    , m_principal(principal)
    , m_origem(origem)
{
    setObjectName(QStringLiteral("FrmManContab"));
    // The window deletes itself once closed, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Contabilística"));
    // Leaving the dialog without a choice gives nullopt, and procuraTerceiro then keeps the code
    // already in the box.
    m_procura = [this](const QString& tipo) -> std::optional<TerceiroEscolhido> {
        const std::optional<Janelas::Escolha> e = FrmLocaliza::escolheTerceiro(m_empresa, tipo, this);
        if (!e)
            return std::nullopt;
        return TerceiroEscolhido{e->tipo, qint32(e->codigo.toLongLong())};
    };
    constroi();
    constroiBarra();
    // At 96 dpi a pixel is 15 twips, so 11370 by 7050 twips come to 758 by 470 pixels and the
    // minimum of 960 by 600 decides the size.
    resize(qMax(Barras::twipsParaPixeis(11370), 960), qMax(Barras::twipsParaPixeis(7050), 600));
    move(Barras::twipsParaPixeis(1000), Barras::twipsParaPixeis(1000));
    m_carregando = true;
    if (const std::optional<QList<TiposTerceiro::Linha>> tipos = TiposTerceiro::lista(m_empresa))
        for (const TiposTerceiro::Linha& t : *tipos)
            CmbTipo->addItem(t.abrv);
    // An empty list, which is also what a failed read leaves, has no current type.
    CmbTipo->setCurrentIndex(CmbTipo->count() > 0 ? 0 : -1);
    m_carregando = false;
    m_visualiza = JanelasLiquidacao::visualizacaoDoPrincipal(m_principal);
    Limpar();
    // Created after the first Limpar, which therefore tests m_alteracoes for null; the functions
    // that mark edits without a test rely on it existing from here on.
    m_alteracoes = new Janelas::Alteracoes(this);
    // Installed on the application, so eventFilter sees keys before the focused control does, the
    // editors inside the grids included.
    qApp->installEventFilter(this);
}

// The models are children of the window and the grids sit under its central widget, so both are
// deleted later by the base classes. Detaching them here means a grid holds no model while that
// happens, whichever goes first.
FrmManContab::~FrmManContab()
{
    qApp->removeEventFilter(this);
    if (RGrid)
        RGrid->defineModelo(nullptr);
    if (FGrid)
        FGrid->defineModelo(nullptr);
}

// Creates the controls and the two models, then connects them. It has to run before the
// constructor fills CmbTipo and calls Limpar, which use these controls without testing them.
void FrmManContab::constroi()
{
    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    auto* geral = new QVBoxLayout(centro);
    geral->setContentsMargins(6, 4, 6, 6);
    geral->setSpacing(4);

    // The header: labels above the controls.
    auto* topo = new QHBoxLayout;
    // Stacks a label over its control and appends the pair to the header; esticar above 0 lets
    // that pair take the spare width, as the name box does.
    const auto coluna = [&](const QString& legenda, QWidget* w, int esticar = 0) {
        auto* v = new QVBoxLayout;
        v->setSpacing(1);
        v->addWidget(rotulo(legenda, centro));
        v->addWidget(w);
        topo->addLayout(v, esticar);
    };
    // Even while hidden this list supplies the document type: the data of its current item is the
    // code that Novo, Gravar, Eliminar and Imprimir read.
    CmbDocs = listaSimples(QStringLiteral("CmbDocs"), centro);
    CmbDocs->hide();
    TxtCod = caixa(QStringLiteral("TxtCod"), centro, 130);
    coluna(QString::fromUtf8("Número:"), TxtCod);
    TxtData = new QDateEdit(centro);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData->setCalendarPopup(true);
    coluna(QStringLiteral("Data:"), TxtData);
    CmbTipo = listaSimples(QStringLiteral("CmbTipo"), centro);
    CmbTipo->setMinimumContentsLength(4);
    coluna(QStringLiteral("Tipo:"), CmbTipo);
    auto* cliente = new QWidget(centro);
    auto* hc = new QHBoxLayout(cliente);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(2);
    TxtCli = caixaNumero(QStringLiteral("TxtCli"), cliente, 90);
    TxtCli->setValidator(new QIntValidator(0, 99999999, TxtCli));   // a third party's code: a whole number
    Controlos::fazCaixaNumero(TxtCli, Controlos::textoMaiorCodigo());
    CmdCli = Controlos::botaoProcura(QStringLiteral("CmdCli"), cliente);
    hc->addWidget(TxtCli);
    hc->addWidget(CmdCli);
    coluna(QStringLiteral("Cliente:"), cliente);
    CmbNome = listaSimples(QStringLiteral("CmbNome"), centro, true);
    // Enter in the name box starts a search in procuraNome; without this policy the combo box
    // would also add the typed text to its list as an item.
    CmbNome->setInsertPolicy(QComboBox::NoInsert);
    CmbNome->setMinimumContentsLength(28);
    coluna(QStringLiteral("Nome:"), CmbNome, 1);
    auto* direita = new QVBoxLayout;
    LAnul = rotulo(QStringLiteral("Anulado"), centro, QStringLiteral("LAnul"));
    LAnul->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LAnul->hide();
    direita->addWidget(LAnul, 0, Qt::AlignRight);
    auto* chaves = new QHBoxLayout;
    // This hidden caption is where the document's key is kept between calls; "0" stands for a
    // document not yet stored (see chaveActual).
    LCod = rotulo(QStringLiteral("0"), centro, QStringLiteral("LCod"));
    LNR = rotulo(QStringLiteral("LNR"), centro, QStringLiteral("LNR"));
    for (QLabel* l : {LCod, LNR}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->hide();
        chaves->addWidget(l);
    }
    direita->addLayout(chaves);
    topo->addLayout(direita);
    // Never shown: it carries the exchange rate from mostraMoeda or BuscaCab to mostraTotal.
    txtCambio = caixaNumero(QStringLiteral("txtCambio"), centro);
    txtCambio->hide();
    geral->addLayout(topo);

    using Grelhas::Coluna;
    using Grelhas::TipoColuna;
    const auto num = [](const char* nome, const char* legenda, bool editavel) {
        Coluna c;
        c.nome = QString::fromLatin1(nome);
        c.legenda = QString::fromUtf8(legenda);
        c.tipo = TipoColuna::Numero;
        c.formato = kFormatoValorLiquidacao;
        c.editavel = editavel;
        return c;
    };
    const auto txt = [](const char* nome, const char* legenda, bool editavel = false,
                        TipoColuna tipo = TipoColuna::Texto) {
        Coluna c;
        c.nome = QString::fromLatin1(nome);
        c.legenda = QString::fromUtf8(legenda);
        c.tipo = tipo;
        c.editavel = editavel;
        return c;
    };
    // Rows are matched to these columns by position, in mostraLinhas and in the blank row
    // linhaEditada adds, so a column moved or added here must change in both places.
    m_modeloLinhas = new Grelhas::ModeloMemoria(
        {txt("Descritivo", "Descritivo", true), txt("DocPago", "Doc. pago"), txt("NumeroPago", "Número pago"),
         num("Debito", "Débito", true), num("Credito", "Crédito", true), txt("DocPagoCod", "Doc Pago Cod"),
         txt("Data", "Data", false, TipoColuna::Data), num("Pendente", "Valor pendente", false)},
        this);
    RGrid = new Grelhas::Grelha(centro);
    RGrid->setObjectName(QStringLiteral("RGrid"));
    RGrid->defineModelo(m_modeloLinhas);
    RGrid->linhaFiltros()->hide();
    // The code of the paid item's type stays in the row but out of sight; the abbreviation beside
    // it is what the user reads.
    RGrid->ocultaColuna(LDocPagoCod);
    RGrid->tabela()->setColumnWidth(LDescritivo, 260);
    for (int c = LDocPago; c <= LPendente; ++c)
        if (c != LDescritivo)
            RGrid->tabela()->setColumnWidth(c, c == LDocPago ? 70 : 100);
    geral->addWidget(RGrid, 55);

    auto* baixo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(rotulo(QStringLiteral("Pendentes"), centro));
    // mostraPendentes fills these columns by position too, so its row must keep this order.
    m_modeloPendentes = new Grelhas::ModeloMemoria(
        {txt("Data", "Data", false, TipoColuna::Data), txt("Documento", "Documento"), txt("Numero", "Número"),
         num("Valor", "Valor documento", false), num("Pendente", "Valor pendente", false), txt("N", "N"),
         txt("DC", "D/C")},
        this);
    FGrid = new Grelhas::Grelha(centro);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->defineModelo(m_modeloPendentes);
    FGrid->linhaFiltros()->hide();
    // Columns 0 to 2 get 95 pixels, the two amounts 115, and the last two short ones 40.
    for (int c = 0; c < 7; ++c)
        FGrid->tabela()->setColumnWidth(c, c >= 5 ? 40 : c >= 3 ? 115 : 95);
    esquerda->addWidget(FGrid);
    baixo->addLayout(esquerda, 3);

    auto* lado = new QVBoxLayout;
    cmdMostra = new QPushButton(QStringLiteral("Ver doc"), centro);
    cmdMostra->setObjectName(QStringLiteral("cmdMostra"));
    lado->addWidget(cmdMostra, 0, Qt::AlignLeft);
    TxtObs = new QPlainTextEdit(centro);
    TxtObs->setObjectName(QStringLiteral("TxtObs"));
    lado->addWidget(TxtObs, 1);
    auto* linhaTotal = new QHBoxLayout;
    linhaTotal->addWidget(rotulo(QStringLiteral("Total:"), centro));
    LMda = rotulo({}, centro, QStringLiteral("LMda"));
    LMda->setMinimumWidth(30);
    linhaTotal->addWidget(LMda);
    TxtTot = Controlos::caixaDinheiro(QStringLiteral("TxtTot"), centro);
    TxtTot->setReadOnly(true);
    linhaTotal->addWidget(TxtTot);
    lado->addLayout(linhaTotal);
    auto* linhaTotal2 = new QHBoxLayout;
    linhaTotal2->addStretch();
    LMda2 = rotulo({}, centro, QStringLiteral("LMda2"));
    LMda2->setMinimumWidth(30);
    linhaTotal2->addWidget(LMda2);
    TxtTot2 = Controlos::caixaDinheiro(QStringLiteral("TxtTot2"), centro);
    TxtTot2->setReadOnly(true);
    linhaTotal2->addWidget(TxtTot2);
    lado->addLayout(linhaTotal2);
    // LMda2 is still empty here, so this hides the second total until a currency gives it a
    // caption.
    mostraSegundoTotal();
    baixo->addLayout(lado, 1);
    geral->addLayout(baixo, 45);

    // Reactions.
    connect(TxtCli, &QLineEdit::editingFinished, this, [this] {
        if (!m_carregando)
            BuscaNome();
    });
    // From the button the type box keeps its value and just the code is taken; F3 in the code box
    // passes true and may change the type as well.
    connect(CmdCli, &QToolButton::clicked, this, [this] { procuraTerceiro(false); });
    if (QLineEdit* e = CmbNome->lineEdit())
        connect(e, &QLineEdit::returnPressed, this, [this] { procuraNome(); });
    // The activated signal answers a choice by the user and not setCurrentIndex, so procuraNome
    // calls escolheNome directly for the name it selects.
    connect(CmbNome, &QComboBox::activated, this, [this](int i) { escolheNome(i); });
    connect(FGrid, &Grelhas::Grelha::linhaActivada, this, [this](int l) { tomaItem(l); });
    connect(RGrid, &Grelhas::Grelha::edicaoConfirmada, this,
            [this](int l, int c, const QVariant& v) { linhaEditada(l, c, v); });
    connect(RGrid, &Grelhas::Grelha::antesDeEliminar, this, [this](int l, bool* cancelar) {
        // The window removes the line itself, with its item returned.
        *cancelar = true;
        eliminaLinha(l);
    });
    // The grid's own deletion would drop the row and leave its item in m_pendentes, and the rows
    // below would no longer match the indexes tomaItem uses.
    connect(FGrid, &Grelhas::Grelha::antesDeEliminar, this, [](int, bool* cancelar) { *cancelar = true; });
    connect(cmdMostra, &QPushButton::clicked, this, [this] { VisualizaDocumento(); });
}

void FrmManContab::constroiBarra()
{
    using namespace Barras;
    Disposicao d;
    Banda barra;
    barra.nome = QStringLiteral("ToolBar");
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = QStringLiteral("ToolBar");
    Ferramenta guardar;
    guardar.id = 1;
    guardar.nome = QStringLiteral("Guardar");
    guardar.legenda = QStringLiteral("Guardar");
    guardar.dica = QStringLiteral("Guardar (F5)");
    barra.ferramentas << guardar;
    d.bandas << barra;
    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // Tools are told apart by name, not by id, so this text must equal guardar.nome. The F5 named
    // in the tip is handled in eventFilter.
    connect(Abar, &Barra::ferramentaClicada, this, [this](int, const QString& nome) {
        if (nome == QLatin1String("Guardar"))
            Gravar();
    });
}

// Leaves this type as the single entry of CmbDocs, so a later Novo finds the list filled and does
// not offer the other types. Call it before abreGuardado, which takes the original type from the
// list.
void FrmManContab::defineTipoDocumento(int codigo, const QString& texto)
{
    CmbDocs->clear();
    CmbDocs->addItem(texto, codigo);
    CmbDocs->setCurrentIndex(0);
    // Drops the first six characters of the type's text; a text of six or fewer gives an empty
    // title. Novo cuts it the same way.
    setWindowTitle(texto.mid(6));
}

void FrmManContab::mostra()
{
    if (m_principal && !m_principal->navegadorVisivel())
        m_principal->acolhe(this);
    show();
}

// ---- Clearing and the number ------------------------------------------------------------------------

void FrmManContab::Limpar()
{
    // Returns the form to an unsaved document while keeping the party type and the document type
    // chosen. LCod has to be "0" before Busca runs, or Busca would read the old document's lines
    // again.
    m_carregando = true;
    m_sGravacaoPendente.clear();
    TxtCod->setText(QStringLiteral("0"));
    TxtData->setDate(dataTrabalho());
    TxtCli->setText(QStringLiteral("0"));
    CmbNome->clear();
    CmbNome->setEditText(QString());
    LCod->setText(QStringLiteral("0"));
    LAnul->hide();
    TxtObs->clear();
    LMda->clear();
    LMda2->clear();
    mostraSegundoTotal();
    m_carregando = false;
    // Busca empties m_linhas before Pend reads, because Pend leaves out the items the lines settle
    // and would otherwise skip those of the previous document.
    Busca();
    Pend();
    if (m_alteracoes)
        m_alteracoes->limpa();
}

// Prepares the next document: asks about unsaved changes, makes sure there is a document type,
// clears the form and proposes a number. A refusal at the first step returns before anything has
// been touched.
void FrmManContab::Novo()
{
    if (m_alteracoes && !m_alteracoes->podeDescartar())
        return;
    if (CmbDocs->count() == 0) {
        // Opened from the menu, not for a type: the settlement types are offered.
        if (const ResultadoDe<QList<Recibos::TipoRecibo>> tipos = Liquidacoes::tiposLiquidacao(m_empresa))
            for (const Recibos::TipoRecibo& t : *tipos)
                CmbDocs->addItem(t.sTexto, t.iCodigo);
        CmbDocs->setCurrentIndex(CmbDocs->count() > 0 ? 0 : -1);
        // The list appears just when there is a choice to make; with a single type the window
        // title is enough.
        CmbDocs->setVisible(CmbDocs->count() > 1);
        if (CmbDocs->count() > 0)
            setWindowTitle(CmbDocs->currentText().mid(6));
        else
            Prompt::mensagem(JanelasLiquidacao::kTextoSemTipoLiquidacao, Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                             QStringLiteral("Informação"));
    }
    Limpar();
    if (CmbDocs->currentIndex() >= 0) {
        const int tipo = CmbDocs->currentData().toInt();
        // The proposal depends on the type and the date, so it comes after Limpar has set the
        // date. If it fails, the number stays at the "0" Limpar wrote.
        const ResultadoDe<QString> n = Liquidacoes::propoeNumero(m_empresa, tipo, TxtData->date());
        if (n)
            TxtCod->setText(*n);
        else
            Prompt::mostraFalha(n);
        // Type and number as first shown are remembered; while the document has no key, Gravar
        // sends this number as the proposed one beside whatever the box then holds.
        m_iTipoDocOriginal = tipo;
        m_sNrDocOriginal = TxtCod->text();
    }
    // A new document has no stored change count to hand to the save.
    m_iAlteracoes.reset();
    CmbTipo->setFocus();
}

void FrmManContab::Abrir()
{
}

// ---- The third party --------------------------------------------------------------------------------

void FrmManContab::mostraMoeda(const QString& sMoeda, double dblCambio)
{
    // The captions and the rate are written before mostraTotal, which computes the second total
    // from LMda and txtCambio.
    LMda->setText(sMoeda);
    // With no currency and a rate of 0 the second caption stays empty, which hides the second
    // total; otherwise the caption comes from legendaSegundaMoeda.
    LMda2->setText(sMoeda.isEmpty() && dblCambio == 0 ? QString() : Liquidacoes::legendaSegundaMoeda(sMoeda));
    mostraSegundoTotal();
    txtCambio->setText(Dinheiro::textoGeral(dblCambio));
    mostraTotal();
}

// Reads the party by type and code, puts its name in the list as the one entry, shows its currency
// and reloads the open items. An unknown party and a failed read both clear the name and currency,
// but the failure alone brings a message.
void FrmManContab::BuscaNome()
{
    m_carregando = true;
    CmbNome->clear();
    // An empty code box converts to 0, so it is looked up as code 0.
    const ResultadoDe<std::optional<Recibos::TerceiroRecibo>> t =
        Recibos::leTerceiro(m_empresa, CmbTipo->currentText(), qint32(TxtCli->text().trimmed().toLongLong()));
    // The first test says the read worked, the second that the party exists.
    if (t && *t) {
        CmbNome->addItem((*t)->sNome, TxtCli->text().trimmed().toLongLong());
        CmbNome->setItemData(0, CmbTipo->currentText(), kPapelTipo);
        CmbNome->setCurrentIndex(0);
        m_carregando = false;
        mostraMoeda((*t)->sMoeda, (*t)->dblCambio);
    } else {
        CmbNome->setEditText(QString());
        LMda->clear();
        LMda2->clear();
        mostraSegundoTotal();
        txtCambio->setText(QStringLiteral("0"));
        m_carregando = false;
        mostraTotal();
        if (!t)
            Prompt::mostraFalha(t);
    }
    Pend();
}

// Looks a party up in the search dialog and then reads it. BuscaNome runs even when nothing was
// chosen, which refreshes the name and open items for the code already in the box.
void FrmManContab::procuraTerceiro(bool escolheTipo)
{
    if (!m_procura)
        return;
    // A code of 0 or less counts as no choice.
    if (const std::optional<TerceiroEscolhido> e = m_procura(CmbTipo->currentText()); e && e->lCodigo > 0) {
        // The party chosen is the user's edit of the entry, as its type and code typed would be.
        if (escolheTipo && !e->sTipo.isEmpty())
            if (const int i = CmbTipo->findText(e->sTipo); i >= 0)
                Janelas::escreveComoUtilizador(CmbTipo, [this, i] { CmbTipo->setCurrentIndex(i); });
        Janelas::escreveComoUtilizador(TxtCli, [this, &e] { TxtCli->setText(QString::number(e->lCodigo)); });
    }
    BuscaNome();
}

// Searches by the typed text without giving a type, then takes the first name found as the choice
// and leaves the others in the list. When none is found, the typed text and the current party stay
// as they were.
void FrmManContab::procuraNome()
{
    const QString typed = CmbNome->currentText();
    const ResultadoDe<QList<Recibos::NomeTerceiro>> nomes = Recibos::procuraNomes(m_empresa, std::nullopt, typed);
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    if (nomes->isEmpty())
        return;
    m_carregando = true;
    CmbNome->clear();
    for (const Recibos::NomeTerceiro& n : *nomes) {
        CmbNome->addItem(n.sNome, n.lCodigo);
        CmbNome->setItemData(CmbNome->count() - 1, n.sTipo, kPapelTipo);
    }
    CmbNome->setCurrentIndex(0);
    // Released before the call below, since escolheNome returns at once while the flag is set.
    m_carregando = false;
    escolheNome(0);
}

// A name chosen: its party's type and code, then its currency and open items.
void FrmManContab::escolheNome(int indice)
{
    if (m_carregando || indice < 0 || indice >= CmbNome->count())
        return;
    const QString tipo = CmbNome->itemData(indice, kPapelTipo).toString();
    // The type is set before the party is read, because leTerceiro needs type and code together. A
    // type that is not in the list leaves the current one in place.
    if (const int i = CmbTipo->findText(tipo); i >= 0 && !tipo.isEmpty())
        CmbTipo->setCurrentIndex(i);
    TxtCli->setText(QString::number(CmbNome->itemData(indice).toLongLong()));
    const ResultadoDe<std::optional<Recibos::TerceiroRecibo>> t =
        Recibos::leTerceiro(m_empresa, CmbTipo->currentText(), qint32(TxtCli->text().trimmed().toLongLong()));
    if (t && *t)
        mostraMoeda((*t)->sMoeda, (*t)->dblCambio);
    Pend();
}

// ---- Open items and lines ---------------------------------------------------------------------------

void FrmManContab::Pend()
{
    // Lists the party's open items again. Free lines settle nothing and have no item to leave out,
    // so just the settling lines are collected.
    QList<Recibos::IdentidadeItem> nasLinhas;
    for (const LinhaLiquidacao& l : std::as_const(m_linhas))
        if (l.liquida())
            nasLinhas << l.item;
    const ResultadoDe<QList<ItemPendente>> p = Recibos::lePendentes(
        m_empresa, CmbTipo->currentText(), qint32(TxtCli->text().trimmed().toLongLong()), nasLinhas);
    // After a failed read the list is emptied, not kept, so items of the previous party cannot be
    // taken into this document. The message comes after the grid has been redrawn.
    m_pendentes = p ? *p : QList<ItemPendente>();
    mostraPendentes();
    if (!p)
        Prompt::mostraFalha(p, {kTextoErroPendentes + QStringLiteral("\n\n") + p.mensagem, QString(), Prompt::Botoes::Ok,
                                Prompt::Icone::Critico, 0});
}

// Rows follow the order of m_pendentes, because tomaItem and VisualizaDocumento use a grid row as
// an index into that list.
void FrmManContab::mostraPendentes()
{
    std::vector<QVariantList> linhas;
    linhas.reserve(std::size_t(m_pendentes.size()));
    for (const ItemPendente& i : std::as_const(m_pendentes))
        linhas.push_back({dataOuNula(i.id.dData), i.sAbreviatura, i.id.sNumero, i.dblValor, i.dblAberto,
                          QString::number(i.iCodTipo), Liquidacoes::ladoDe(i)});
    m_modeloPendentes->defineLinhas(std::move(linhas));
}

// Redraws the upper grid from m_linhas and recomputes the total. Row n is line n, and the extra
// blank row comes last: 3 lines give rows 0 to 3. The flag keeps linhaEditada from taking this
// filling for the user's typing.
void FrmManContab::mostraLinhas()
{
    m_mostrandoLinhas = true;
    std::vector<QVariantList> linhas;
    linhas.reserve(std::size_t(m_linhas.size()) + 1);
    // Amounts are rounded to 2 decimals for the grid alone; m_linhas keeps them as they are.
    for (const LinhaLiquidacao& l : std::as_const(m_linhas))
        linhas.push_back({l.sDescritivo, l.sAbreviatura, l.item.sNumero, ModMain::ArredondaValor(l.dblDebito, 2),
                          ModMain::ArredondaValor(l.dblCredito, 2),
                          l.liquida() ? QVariant(QString::number(l.item.iCdl)) : QVariant(QString()),
                          dataOuNula(l.item.dData), l.pendente ? QVariant(*l.pendente) : QVariant()});
    // The blank row where a free line is typed.
    linhas.push_back({QString(), QString(), QString(), QVariant(), QVariant(), QString(), QVariant(), QVariant()});
    m_modeloLinhas->defineLinhas(std::move(linhas));
    m_mostrandoLinhas = false;
    mostraTotal();
}

// The total in the second currency shows only a euro equivalent of a document in another
// currency: the escudo has had no use since 2002, so a euro document shows one total.
void FrmManContab::mostraSegundoTotal()
{
    // Decided by the caption of LMda2 alone, so callers must set that caption before calling.
    const bool mostra = !LMda2->text().isEmpty() && LMda2->text() != QLatin1String("Esc");
    LMda2->setVisible(mostra);
    TxtTot2->setVisible(mostra);
}

// Recomputes both totals from the lines. m_dblTotal is kept because Imprimir passes it on as a
// number, and a rate box without a readable number counts as 0.
void FrmManContab::mostraTotal()
{
    m_dblTotal = Liquidacoes::totalLiquidacao(m_linhas);
    TxtTot->setText(Controlos::textoDinheiro(m_dblTotal));
    const double segundo =
        Liquidacoes::totalSegundaMoeda(m_dblTotal, LMda->text(), Controlos::numeroDe(txtCambio).value_or(0));
    TxtTot2->setText(Controlos::textoDinheiro(segundo));
}

// Moves an open item to a new line at the end of the document. Taking it out of m_pendentes stops
// it from being settled twice, and Pend keeps it out on later reads because the line now refers to
// it.
void FrmManContab::tomaItem(int linha)
{
    if (linha < 0 || linha >= m_pendentes.size())
        return;
    const ItemPendente item = m_pendentes.takeAt(linha);
    m_alteracoes->marca();
    m_linhas << Liquidacoes::linhaDeItem(item);
    mostraLinhas();
    mostraPendentes();
    // The blank row follows the lines, so the new line is at size - 1: with 3 lines it is row 2
    // and the blank one row 3.
    RGrid->defineLinhaActual(int(m_linhas.size()) - 1);
}

// Removes a line and, when it settled an item, offers that item again. The blank row has the index
// m_linhas.size() and fails the range test, so it cannot be deleted.
void FrmManContab::eliminaLinha(int linha)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const LinhaLiquidacao l = m_linhas.takeAt(linha);
    m_alteracoes->marca();
    if (l.liquida()) {
        // The item may already be back, for instance if Pend has read the list since; number,
        // abbreviation and date together decide whether it is the same one.
        bool listado = false;
        for (const ItemPendente& i : std::as_const(m_pendentes))
            if (i.id.sNumero == l.item.sNumero && i.sAbreviatura == l.sAbreviatura && i.id.dData == l.item.dData)
                listado = true;
        if (!listado) {
            ItemPendente i;
            i.id = l.item;
            i.sAbreviatura = l.sAbreviatura;
            i.iCodTipo = l.item.iCdl;
            // Both amounts come from what the line holds as pending: 120 pending gives an item of
            // value 120 with 120 open, and a line without that amount gives 0 for both.
            i.dblValor = l.pendente.value_or(0);
            i.dblAberto = l.pendente.value_or(0);
            // The side follows the column the line used: a debit of 50 gives side 1, a line with
            // no debit above 0 gives side 0.
            i.iLado = l.dblDebito > 0 ? 1 : 0;
            m_pendentes << i;
            mostraPendentes();
        }
    }
    mostraLinhas();
}

// Takes one cell edit into m_linhas and writes the row back as it was understood. Edits reported
// while code fills the grid are ignored, and so are rows beyond the blank one.
void FrmManContab::linhaEditada(int linha, int coluna, const QVariant& valor)
{
    if (m_mostrandoLinhas || linha < 0 || linha > m_linhas.size())
        return;
    // With 2 lines, rows 0 and 1 are theirs and row 2 is the blank one, where text starts a new
    // line and an empty value does nothing.
    const bool nova = linha == m_linhas.size();
    if (nova) {
        // Typed into the blank row: a new free line.
        if (valor.toString().trimmed().isEmpty())
            return;
        m_linhas << LinhaLiquidacao();
    }
    m_alteracoes->marca();
    // The reference is taken after the append, because growing the list may move its elements.
    LinhaLiquidacao& l = m_linhas[linha];
    switch (coluna) {
    case LDescritivo:
        // The description is cut at 255 characters, and the cut text is what the cell then shows.
        l.sDescritivo = valor.toString().left(255);
        break;
    case LDebito:
        // An amount that cannot be read as a number becomes 0.
        l.dblDebito = Dinheiro::numeroTecleado(valor, 2).value_or(0);
        break;
    case LCredito:
        l.dblCredito = Dinheiro::numeroTecleado(valor, 2).value_or(0);
        break;
    default:
        break;
    }
    // The row shows the amounts as they now stand; the grid's rows stay where they are.
    m_mostrandoLinhas = true;
    m_modeloLinhas->defineValor(linha, LDescritivo, l.sDescritivo);
    m_modeloLinhas->defineValor(linha, LDebito, l.dblDebito);
    m_modeloLinhas->defineValor(linha, LCredito, l.dblCredito);
    // The former blank row now belongs to the new line, so another is added to keep the grid one
    // row longer than m_linhas.
    if (nova)
        m_modeloLinhas->acrescentaLinha({QString(), QString(), QString(), QVariant(), QVariant(), QString(), QVariant(), QVariant()});
    m_mostrandoLinhas = false;
    mostraTotal();
}

// ---- Saving and cancelling ------------------------------------------------------------------------

QVariant FrmManContab::chaveActual() const
{
    // Gives a null value for an empty caption or "0", which the callers read as not stored.
    // Otherwise the key is text when the company uses GUID keys and a number when it does not:
    // "57" becomes 57.
    const QString texto = LCod->text().trimmed();
    if (texto.isEmpty() || texto == QLatin1String("0"))
        return {};
    return ModMain::ctx().bUseGUID ? QVariant(texto) : QVariant(texto.toLongLong());
}

// Gathers the form into d, saves it and takes back from d the number, key, type and change count
// as they stand after the save. On failure the form and its edit mark stay, so the user can
// correct and try again.
void FrmManContab::Gravar()
{
    if (!Controlos::numerosProntos(this))
        return;
    // An edit still open in the grid counts.
    RGrid->tabela()->setFocus();
    const ModMain::Contexto& ctx = ModMain::ctx();
    Liquidacoes::LiquidacaoAGravar d;
    d.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    d.sNumero = TxtCod->text();
    d.vChave = chaveActual();
    d.dData = TxtData->date();
    d.sTipoTer = CmbTipo->currentText();
    d.lCodTer = qint32(TxtCli->text().trimmed().toLongLong());
    d.sNome = CmbNome->currentText();
    d.sObs = TxtObs->toPlainText();
    // Copied after the focus has moved to the table, so an edit committed by that move is already
    // in m_linhas.
    d.linhas = m_linhas;
    d.iTipoCarregado = m_iTipoDocOriginal;
    d.sNumeroCarregado = m_sNrDocOriginal;
    d.iAlteracoes = m_iAlteracoes;
    // The proposed number goes along just for a document without a key; a stored one sends its
    // loaded type and number instead of a proposal.
    if (d.vChave.isNull())
        d.sNumeroProposto = m_sNrDocOriginal;
    d.iCodUtil = ctx.iCodUtil;
    d.bChavesGuid = ctx.bUseGUID;
    d.sGravacaoPendente = m_sGravacaoPendente;
    // Noted before the save, because d.vChave holds the new document's key afterwards.
    const bool novo = d.vChave.isNull();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(m_empresa, d);
    // Restored before any message opens, so the wait cursor does not cover the dialogs; each
    // override needs its own restore.
    QApplication::restoreOverrideCursor();
    // Kept after a failed save as well, so the next attempt sends the same value. Limpar and
    // BuscaCab clear it when the form turns to another document.
    m_sGravacaoPendente = d.sGravacaoPendente;

    if (!g) {
        Prompt::mostraFalha(g, {QString(), QStringLiteral("Erros"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    // The mark is cleared before Novo, whose podeDescartar would otherwise still see unsaved
    // changes.
    m_alteracoes->limpa();
    LAnul->hide();
    TxtCod->setText(d.sNumero);
    // The key must be in LCod before Imprimir runs, since it gets the document's key from there.
    LCod->setText(d.vChave.toString());
    m_iTipoDocOriginal = d.iTipoDoc;
    m_sNrDocOriginal = d.sNumero;
    m_iAlteracoes = d.iAlteracoes;
    // Saved under another number than the one shown: the success message says which.
    const QString numeroMudado = g.sNumeroMudado.isEmpty() ? QString() : QLatin1Char('\n') + g.sNumeroMudado;
    // Printing is offered just when the save returned a layout.
    if (!g.sLayout.isEmpty()) {
        if (Prompt::mensagem(Liquidacoes::kTextoGravadoImprimir + numeroMudado, Prompt::Botoes::SimNao,
                             Prompt::Icone::Pergunta, QStringLiteral("Informação"))
            == Prompt::Sim)
            Imprimir();
    } else
        Prompt::mensagem(Liquidacoes::kTextoGravado + numeroMudado, Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Informação"));
    // After a new document the form goes on to the next one; after a change to a stored document
    // the window closes.
    if (novo)
        Novo();
    else
        Moldura::fecha(this);
}

// Annuls the document whose key is in LCod, sending the type and number shown together with those
// loaded. The confirmation is a callback, so the service decides when to ask it.
void FrmManContab::Eliminar()
{
    Liquidacoes::PedidoAnulacao p;
    p.vChave = chaveActual();
    p.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    p.sNumero = TxtCod->text();
    p.iTipoCarregado = m_iTipoDocOriginal;
    p.sNumeroCarregado = m_sNrDocOriginal;
    p.iCodEmpresa = m_iCodEmpresaOriginal;
    p.iCodUtil = ModMain::ctx().iCodUtil;
    const Liquidacoes::ResultadoAnulacao e = Liquidacoes::anulaLiquidacao(m_empresa, p, [] {
        return Prompt::mensagem(Liquidacoes::kTextoPerguntaEliminar, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                                Liquidacoes::kTituloProtector)
            == Prompt::Sim;
    });
    if (!e) {
        Prompt::mostraFalha(e, {QString(), QStringLiteral("Erros"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    // Success and annulment are separate answers: with no failure and bAnulado false, the form
    // keeps the document.
    if (e.bAnulado)
        Limpar();
}

// ---- A stored document ------------------------------------------------------------------------------

void FrmManContab::abreGuardado(const QVariant& chave, const QString& numero)
{
    // The key goes into LCod first, as BuscaCab and Busca both read it there. If no header is
    // found, BuscaCab sets LCod to "0" and Busca then leaves the lines empty. The edit mark is
    // cleared last, after the controls have been filled.
    TxtCod->setText(numero.trimmed());
    LCod->setText(chave.toString().trimmed());
    BuscaCab();
    Busca();
    // The items the lines already settle are not offered again.
    if (!m_linhas.isEmpty())
        Pend();
    m_alteracoes->limpa();
}

// Fills the header from the stored document, or resets it when the read fails or finds nothing; a
// failure is also shown. It leaves the lines and the total to Busca.
void FrmManContab::BuscaCab()
{
    const ResultadoDe<std::optional<Liquidacoes::LiquidacaoGuardada>> lido =
        Liquidacoes::leLiquidacao(m_empresa, chaveActual());
    if (!lido)
        Prompt::mostraFalha(lido);
    m_carregando = true;
    if (!lido || !*lido) {
        LCod->setText(QStringLiteral("0"));
        LAnul->hide();
        TxtData->setDate(dataTrabalho());
        TxtCli->setText(QStringLiteral("0"));
        CmbNome->clear();
        CmbNome->setEditText(QString());
        m_iTipoDocOriginal = 0;
        m_sNrDocOriginal = QStringLiteral("0");
        m_iCodEmpresaOriginal.reset();
        m_iAlteracoes.reset();
        m_sGravacaoPendente.clear();
        TxtObs->clear();
        LMda->clear();
        LMda2->clear();
        mostraSegundoTotal();
        txtCambio->setText(QStringLiteral("0"));
        m_carregando = false;
        Pend();
        return;
    }
    const Liquidacoes::CabecalhoLiquidacao& c = (*lido)->cabecalho;
    LCod->setText(c.vChave.toString());
    LAnul->setVisible(c.bAnulado);
    // An invalid stored date leaves the date box as it was.
    if (c.dData.isValid())
        TxtData->setDate(c.dData);
    if (const int i = CmbTipo->findText(c.sTipoTer); i >= 0)
        CmbTipo->setCurrentIndex(i);
    TxtCli->setText(QString::number(c.lCodTer));
    CmbNome->clear();
    CmbNome->addItem(c.sNome, c.lCodTer);
    CmbNome->setItemData(0, c.sTipoTer, kPapelTipo);
    CmbNome->setCurrentIndex(0);
    // The type comes from CmbDocs, not from the stored header; with nothing chosen there, 0 is
    // remembered and later sent as the loaded type.
    m_iTipoDocOriginal = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    m_sNrDocOriginal = TxtCod->text();
    // The company of the connection at loading time is kept for Eliminar, which sends it with the
    // request.
    m_iCodEmpresaOriginal = Regras::empresaDaLigacao(m_empresa);
    m_iAlteracoes = c.iAlteracoes;
    m_sGravacaoPendente.clear();
    TxtObs->setPlainText(c.sObs);
    // Currency and rate are those read with the document, so its second total does not depend on
    // the party's present rate.
    LMda->setText(c.sMoeda);
    LMda2->setText(Liquidacoes::legendaSegundaMoeda(c.sMoeda));
    mostraSegundoTotal();
    txtCambio->setText(Dinheiro::textoGeral(c.dblCambio));
    m_carregando = false;
    Pend();
}

// Replaces the lines with the stored ones of the current key. The list is emptied first, so a
// document without a key, one not found or a failed read shows just the blank row.
void FrmManContab::Busca()
{
    m_linhas.clear();
    if (!chaveActual().isNull()) {
        const ResultadoDe<std::optional<Liquidacoes::LiquidacaoGuardada>> lido =
            Liquidacoes::leLiquidacao(m_empresa, chaveActual());
        if (!lido)
            Prompt::mostraFalha(lido);
        else if (*lido)
            m_linhas = (*lido)->linhas;
    }
    mostraLinhas();
}

// ---- Printing and preview -----------------------------------------------------------------------------

void FrmManContab::Imprimir()
{
    // A settlement document goes to the layout's or the system's default printer.
    Recibos::PedidoImpressao p;
    p.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    // Key, number and total are taken from the form, so Gravar writes them back before it calls
    // this.
    p.vChave = chaveActual();
    p.sNumero = TxtCod->text();
    p.dblTotal = m_dblTotal;
    p.sMoeda = LMda->text();
    JanelasLiquidacao::imprime(m_empresa, p, m_opcoesImpressao);
}

// The current grid row goes along as an index into m_pendentes, which holds the items in the
// grid's order.
void FrmManContab::VisualizaDocumento()
{
    JanelasLiquidacao::visualiza(m_visualiza, CmbTipo->currentText(), TxtCli->text(), m_pendentes, FGrid->linhaActual());
}

// ---- Window events ----------------------------------------------------------------------------------

bool FrmManContab::eventFilter(QObject* objecto, QEvent* evento)
{
    // Null means the event is not a key for this window to handle, and it goes on to the base
    // class. Returning true below consumes the key, so the focused control does not receive it.
    QKeyEvent* k = JanelasLiquidacao::teclaNaJanela(this, objecto, evento, LCod, LNR);
    if (!k)
        return QMainWindow::eventFilter(objecto, evento);
    auto* w = static_cast<QWidget*>(objecto);
    if (Moldura::escFecha(this, w, k))
        return true;
    if (k->key() == Qt::Key_F5) {
        Gravar();
        return true;
    }
    if (k->key() == Qt::Key_F3 && w == TxtCli) {
        procuraTerceiro(true);
        return true;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // The test covers the cell editor too, because an open editor is a descendant of the grid.
    if (enter && RGrid->isAncestorOf(w) && RGrid->tabela()->currentIndex().column() == LCredito) {
        // Enter in "Crédito" goes to the next line's description.
        // The edit is committed first (a line typed into the blank row adds the next blank row).
        const int linha = RGrid->tabela()->currentIndex().row();
        RGrid->tabela()->setCurrentIndex(RGrid->tabela()->model()->index(linha, LDescritivo));
        RGrid->tabela()->setFocus();
        // The row count is read after the commit. With 2 lines, text typed in blank row 2 makes 4
        // rows and the cursor goes to row 3; with nothing typed there are still 3 rows and it
        // stays on row 2.
        RGrid->tabela()->setCurrentIndex(RGrid->tabela()->model()->index(qMin(linha + 1, m_modeloLinhas->rowCount() - 1), 0));
        return true;
    }
    // Elsewhere Enter moves on like Tab. The name box needs it for its search, the notes for a new
    // line, and the grids handle it themselves.
    if (enter && !CmbNome->isAncestorOf(w) && w != CmbNome && !RGrid->isAncestorOf(w) && !FGrid->isAncestorOf(w)
        && w != TxtObs) {
        focusNextChild();
        return true;
    }
    return QMainWindow::eventFilter(objecto, evento);
}

// A window may receive more than one close event; the flag makes the notice to the originating
// window go out once.
void FrmManContab::closeEvent(QCloseEvent* e)
{
    if (!m_fechado) {
        m_fechado = true;
        JanelasLiquidacao::fechada(m_origem.data());
        setWindowTitle(QString());
    }
    e->accept();
}
