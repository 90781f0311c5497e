/*
 * Edits one bill of exchange: a header of boxes, the documents the bill settles and the party's
 * pending documents. Picking a pending row moves it from m_pendentes to m_linhas, and the bill's
 * value is recomputed from m_linhas after each change to those lines. letra() gathers controls and
 * lines for the Letras services, which do the database work; after a successful save or deletion
 * the window closes and the bills list runs again. m_aCarregar silences the handlers while code
 * fills the controls, m_carregada tells a stored bill from a new one, and m_chave holds the row
 * key that printing needs.
 */
#include "windows/contascorrentes/FrmCcoLetrasMan.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/letras/ImpressaoLetra.h"
#include "data/empresa/DadosEmpresa.h"
#include "platform/Registo.h"
#include "platform/TeclaDecimal.h"
#include "platform/relatorios/Impressao.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Controlos.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Alteracoes.h"
#include "windows/Moldura.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Letras;

namespace {

// The box starts at today, so a new bill has both its dates filled before the user touches them.
QDateEdit* dataLetra(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(QDate::currentDate(), pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return d;
}

// The order is a contract. mostraLinhas builds its rows in this order, the edit handler and
// defineRecebido address the received amount as column 5, and the constructor hides column 6, cdl.
// A column inserted before those shifts all three places.
QList<Grelhas::Coluna> colunasLetra()
{
    using Grelhas::TipoColuna;
    Grelhas::Coluna recebido{QStringLiteral("Recebido"), QStringLiteral("Valor Recebido"), TipoColuna::Numero,
                             QStringLiteral("#,##0.00")};
    // The received amount is the one column marked as editable; the other cells describe the
    // document being settled.
    recebido.editavel = true;
    return {{QStringLiteral("Tipo"), QStringLiteral("Tipo")},
            {QStringLiteral("Doc"), QStringLiteral("Doc")},
            {QStringLiteral("Numero"), QString::fromUtf8("Número")},
            {QStringLiteral("Data"), QStringLiteral("Data"), TipoColuna::Data},
            {QStringLiteral("Pendente"), QStringLiteral("Valor Pendente"), TipoColuna::Numero, QStringLiteral("#,##0.00")},
            recebido,
            {QStringLiteral("cdl"), QStringLiteral("cdl"), TipoColuna::Numero}};
}

// This order differs from colunasLetra (the date comes second, and there is a total), so
// mostraPendentes lists its fields separately. The cdl column must stay at index 6 here too,
// because both grids hide that index.
QList<Grelhas::Coluna> colunasPendentes()
{
    using Grelhas::TipoColuna;
    return {{QStringLiteral("Tipo"), QStringLiteral("Tipo")},
            {QStringLiteral("Data"), QStringLiteral("Data"), TipoColuna::Data},
            {QStringLiteral("Doc"), QStringLiteral("Doc")},
            {QStringLiteral("Numero"), QString::fromUtf8("Número")},
            {QStringLiteral("Total"), QStringLiteral("Valor Total"), TipoColuna::Numero, QStringLiteral("#,##0.00")},
            {QStringLiteral("Pendente"), QStringLiteral("Valor Pendente"), TipoColuna::Numero, QStringLiteral("#,##0.00")},
            {QStringLiteral("cdl"), QStringLiteral("cdl"), TipoColuna::Numero}};
}

} // namespace

// The controls come first, then the connections, then the loading, and m_alteracoes last. What the
// loading writes into the boxes therefore happens before edits are followed, and the handlers that
// use m_alteracoes run on user actions, when it exists.
FrmCcoLetrasMan::FrmCcoLetrasMan(QSqlDatabase db, FrmCcoLetras* lista, QWidget* pai)
    : QWidget(pai), m_db(db), m_lista(lista)
{
    setObjectName(QStringLiteral("FrmCcoLetrasMan"));
    setWindowTitle(QString::fromUtf8("Letras Manutenção"));
    // Closing deletes the object, so code that runs after a close must not rely on members;
    // fechaEActualiza is written around this.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 620);

    auto* cab = new QGridLayout;
    CmbDoc = new QComboBox(this);
    CmbDoc->setObjectName(QStringLiteral("CmbDoc"));
    TxtNum = Controlos::caixa(QStringLiteral("TxtNum"), this);
    TxtData = dataLetra(QStringLiteral("TxtData"), this);
    TxtDataV = dataLetra(QStringLiteral("TxtDataV"), this);
    CmbTip = new QComboBox(this);
    CmbTip->setObjectName(QStringLiteral("CmbTip"));
    TxtCod = Controlos::caixaNumero(QStringLiteral("TxtCod"), this, 110);
    // The range keeps the code within what toInt can convert to a 32-bit integer: 999999999 is
    // below 2147483647.
    TxtCod->setValidator(new QIntValidator(0, 999999999, TxtCod));
    // The filter sees the keys of the code box before the box does, which is how Enter and Tab
    // load the party.
    TxtCod->installEventFilter(this);
    CmdCod = new QToolButton(this);
    CmdCod->setObjectName(QStringLiteral("CmdCod"));
    CmdCod->setText(QStringLiteral("..."));
    TxtNome = Controlos::caixa(QStringLiteral("TxtNome"), this);
    TxtValor = Controlos::caixaNumero(QStringLiteral("TxtValor"), this, 130);
    Teclas::virgulaDecimal(TxtValor);
    Controlos::fazCaixaDinheiro(TxtValor);
    TxtObs = Controlos::caixa(QStringLiteral("TxtObs"), this);
    TxtKey = new QLabel(this);
    TxtKey->setObjectName(QStringLiteral("TxtKey"));
    // The key is kept in a hidden label as text; the value used for saving and printing is
    // m_chave, which keeps its stored type.
    TxtKey->hide();
    cab->addWidget(new QLabel(QStringLiteral("Documento:"), this), 0, 0);
    cab->addWidget(CmbDoc, 0, 1);
    cab->addWidget(new QLabel(QString::fromUtf8("Número:"), this), 0, 2);
    cab->addWidget(TxtNum, 0, 3);
    cab->addWidget(new QLabel(QStringLiteral("Data:"), this), 1, 0);
    cab->addWidget(TxtData, 1, 1);
    cab->addWidget(new QLabel(QStringLiteral("Data Vencimento:"), this), 1, 2);
    cab->addWidget(TxtDataV, 1, 3);
    cab->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 2, 0);
    cab->addWidget(CmbTip, 2, 1);
    cab->addWidget(new QLabel(QString::fromUtf8("Código:"), this), 2, 2);
    auto* cod = new QHBoxLayout;
    cod->addWidget(TxtCod);
    cod->addWidget(CmdCod);
    cod->addWidget(TxtNome, 1);
    cab->addLayout(cod, 2, 3);
    cab->addWidget(new QLabel(QStringLiteral("Valor:"), this), 3, 0);
    cab->addWidget(TxtValor, 3, 1);
    cab->addWidget(new QLabel(QString::fromUtf8("Observações:"), this), 3, 2);
    cab->addWidget(TxtObs, 3, 3);

    // The model is returned through the reference parameter, so one call sets m_modelo or
    // m_modeloP as well as returning the group box and its grid. The model has the grid as its
    // parent and goes away with it.
    auto grelha = [this](const QString& nome, const QString& titulo, Grelhas::ModeloMemoria*& modelo,
                         const QList<Grelhas::Coluna>& colunas) {
        auto* caixa = new QGroupBox(titulo, this);
        auto* g = new Grelhas::Grelha(caixa);
        g->setObjectName(nome);
        modelo = new Grelhas::ModeloMemoria(colunas, g);
        g->defineModelo(modelo);
        g->ocultaColuna(6);
        auto* l = new QVBoxLayout(caixa);
        l->addWidget(g);
        return std::pair{caixa, g};
    };
    auto [caixaLetra, gLetra] = grelha(QStringLiteral("Grid"), QStringLiteral("Documentos a abater"), m_modelo, colunasLetra());
    auto [caixaPend, gPend] = grelha(QStringLiteral("GridP"), QStringLiteral("Documentos pendentes"), m_modeloP,
                                     colunasPendentes());
    Grid = gLetra;
    GridP = gPend;

    CmdPrint = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    CmdPrint->hide();
    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    CmdSair->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    CmdSair->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(CmdPrint);
    botoes->addStretch(1);
    botoes->addWidget(CmdSair);

    auto* l = new QVBoxLayout(this);
    l->addLayout(cab);
    l->addWidget(caixaLetra, 1);
    l->addWidget(caixaPend, 1);
    l->addLayout(botoes);

    // The lookup of caller code 33 reads the party type and writes the code.
    registaCampo(QStringLiteral("cmbTip"), CmbTip);
    // The same combo is registered under both spellings, so a lookup finds it by either name.
    registaCampo(QStringLiteral("CmbTip"), CmbTip);
    registaCampo(QStringLiteral("TxtCod"), TxtCod);

    connect(CmbDoc, &QComboBox::currentIndexChanged, this, [this] {
        // Before m_carregado, or while code fills the controls, a change of type must not wipe the
        // document. When the user changes it, the whole bill is cleared and a number of the new
        // type is proposed.
        if (!m_carregado || m_aCarregar)
            return;
        LimpaDocumento();
        PropoeNumero();
    });
    connect(TxtData, &QDateEdit::userDateChanged, this, [this] {
        // The proposed number depends on the date, so a new bill gets a fresh one when the date
        // changes. A loaded bill keeps its stored number.
        if (!m_aCarregar && !m_carregada)
            PropoeNumero();
    });
    connect(CmdCod, &QToolButton::clicked, this, [this] { CmdCod_Click(); });
    connect(GridP, &Grelhas::Grelha::linhaActivada, this, [this](int linha) { escolhePendente(linha); });
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this, [this](int linha, int coluna, const QVariant& v) {
        // Text that can't be read as a number counts as 0. Going through defineRecebido keeps
        // m_linhas, the cell and the total in step.
        if (coluna == 5)
            defineRecebido(linha, Dinheiro::numeroTecleado(v, kCasasLetra).value_or(0));
    });
    connect(Grid, &Grelhas::Grelha::linhaEliminada, this, [this](int linha) {
        // Grid rows and m_linhas share their indexes, so the same index is dropped here. The grid
        // isn't refilled; the total is all that is recomputed.
        if (linha >= 0 && linha < m_linhas.size())
            m_linhas.removeAt(linha);
        CalculaTotal();
        m_alteracoes->marca();
    });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    // F5 saves, as the record band's "Guardar" does; the band follows the window.
    auto* gravar = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 acts while the focus is in this window or in one of its children, so it doesn't save a
    // bill from another window of the program.
    gravar->setContext(Qt::WidgetWithChildrenShortcut);
    connect(gravar, &QShortcut::activated, this, [this] { Gravar(); });
    Janelas::seguirBandaComandos(this);

    // Loading.
    const auto tipos = tiposLetra(m_db);
    if (!tipos)
        Prompt::mostraFalha(tipos);
    // Adding the first item to an empty combo makes it current and emits the index change; the
    // flag keeps that from reaching the handler.
    m_aCarregar = true;
    if (tipos)
        for (const TipoLetra& t : *tipos)
            CmbDoc->addItem(t.sNome, t.iCodigo);
    const auto tiposTer = tiposTerceiroDoKind(m_db, kind());
    if (tiposTer)
        CmbTip->addItems(*tiposTer);
    m_aCarregar = false;
    m_carregado = true;
    if (CmbDoc->count() > 0) {
        // Index 0 is already current after the fill, so this call emits nothing, and the clearing
        // and the number proposal have to be called explicitly below.
        CmbDoc->setCurrentIndex(0);
        LimpaDocumento();
        PropoeNumero();
    }
    // The user's edits from here on: the boxes followed by themselves, the lines by the window.
    m_alteracoes = new Janelas::Alteracoes(this);
}

FrmCcoLetrasMan::~FrmCcoLetrasMan() = default;

QString FrmCcoLetrasMan::kind() const
{
    // m_lista is a QPointer and turns null when the list is destroyed or was never given; the
    // window then works with customers.
    return m_lista ? m_lista->kind() : QStringLiteral("C");
}

// Puts the service's proposal for the current type and date in the number box. The box is emptied
// first, so with no type chosen or after a failure it stays empty instead of showing a number that
// belongs to another type or date.
void FrmCcoLetrasMan::PropoeNumero()
{
    TxtNum->clear();
    if (CmbDoc->currentIndex() < 0)
        return;
    const auto n = propoeNumeroLetra(m_db, CmbDoc->currentData().toInt(), TxtData->date());
    if (!n) {
        Prompt::mostraFalha(n);
        return;
    }
    TxtNum->setText(*n);
}

// Resets the boxes and both lists to an empty bill. The number is left empty: the date handler is
// silenced meanwhile, so callers follow with PropoeNumero, after the date is set, since the
// proposal uses it. m_chave and m_carregada aren't touched, which is why Novo refuses a loaded
// bill.
void FrmCcoLetrasMan::LimpaDocumento()
{
    m_aCarregar = true;
    TxtNum->clear();
    if (CmbTip->count() > 0)
        CmbTip->setCurrentIndex(0);
    TxtCod->setText(QStringLiteral("0"));
    TxtNome->clear();
    TxtValor->setText(Controlos::textoNumero(0));
    TxtData->setDate(QDate::currentDate());
    TxtDataV->setDate(QDate::currentDate());
    TxtObs->clear();
    m_aCarregar = false;
    m_linhas.clear();
    mostraLinhas();
    m_pendentes.clear();
    mostraPendentes();
}

// Does nothing on a loaded bill, or when the pending edits may not be discarded. The edit mark is
// cleared last, because refilling the followed boxes could itself count as an edit.
void FrmCcoLetrasMan::Novo()
{
    if (m_carregada || !m_alteracoes->podeDescartar())
        return;
    LimpaDocumento();
    PropoeNumero();
    m_alteracoes->limpa();
}

// Rebuilds the grid from m_linhas, which is the source of truth, and then the total. The fields
// must follow the column order of colunasLetra.
void FrmCcoLetrasMan::mostraLinhas()
{
    std::vector<QVariantList> linhas;
    for (const LinhaLetra& x : m_linhas)
        linhas.push_back({x.sTipoTer, x.sAbreviatura, x.sNumero, x.dData, x.dblPendente, x.dblRecebido, x.iCdl});
    m_modelo->defineLinhas(std::move(linhas));
    CalculaTotal();
}

void FrmCcoLetrasMan::mostraPendentes()
{
    std::vector<QVariantList> linhas;
    for (const PendenteLetra& p : m_pendentes)
        linhas.push_back({p.sTipoTer, p.dData, p.sAbreviatura, p.sNumero, p.dblTotal, p.dblPendente, p.iCdl});
    m_modeloP->defineLinhas(std::move(linhas));
}

// The value box is derived: it shows valorLetra of the lines, so a bill without lines gets the
// value of an empty list. letra() and Imprime read the amount back from this box, so it must be
// refreshed after each change to m_linhas.
void FrmCcoLetrasMan::CalculaTotal()
{
    TxtValor->setText(Controlos::textoDinheiro(valorLetra(m_linhas)));
}

// Grid typing and direct callers both end here. The amount is normalised by valorLinhaLetra before
// it is stored, so the list, the cell and the total hold the same figure. A row outside the list
// is ignored.
void FrmCcoLetrasMan::defineRecebido(int linha, double valor)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    // The cell holds what the settling row will store.
    valor = valorLinhaLetra(valor);
    m_linhas[linha].dblRecebido = valor;
    m_modelo->defineValor(linha, 5, valor);
    CalculaTotal();
    m_alteracoes->marca();
}

// Looks up the party of the type and code shown, then replaces the pending list. Enter, Tab, the
// lookup and Carrega all come through here. The old rows are cleared first, so a failed query
// leaves the list empty, never with another party's documents.
void FrmCcoLetrasMan::CarregaPendentes()
{
    m_pendentes.clear();
    // An empty or unreadable code gives 0.
    const qint32 cod = TxtCod->text().toInt();
    const auto nome = nomeTerceiro(m_db, CmbTip->currentText(), cod);
    if (!nome) {
        Prompt::mostraFalha(nome);
    } else if (*nome) {
        TxtNome->setText(**nome);
    } else if (cod != 0) {
        Prompt::mensagem(kTextoTerceiroNaoExiste, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Aviso"));
    }
    const int tipo = CmbDoc->currentIndex() >= 0 ? CmbDoc->currentData().toInt() : 0;
    // The type, number and date of the bill on screen go with the query. When a stored bill is
    // loaded they must already be in the boxes, so Carrega calls this after filling them.
    const auto p = pendentesLetra(m_db, kind(), cod, IdentidadeItem{tipo, TxtNum->text(), TxtData->date()});
    if (!p)
        Prompt::mostraFalha(p);
    else
        m_pendentes = *p;
    mostraPendentes();
}

// Moves a pending document into the bill. The entry is copied before removeAt, since the index is
// valid only until then. With three pending rows, picking row 1 appends that document to the bill
// and leaves the former rows 0 and 2 as rows 0 and 1.
void FrmCcoLetrasMan::escolhePendente(int linha)
{
    if (linha < 0 || linha >= m_pendentes.size())
        return;
    m_linhas << linhaDePendente(m_pendentes.at(linha));
    mostraLinhas();
    m_pendentes.removeAt(linha);
    mostraPendentes();
    m_alteracoes->marca();
}

// The lookup writes its choice into TxtCod through the field registered in the constructor, so the
// party is loaded after it returns, from that box.
void FrmCcoLetrasMan::CmdCod_Click()
{
    FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, 33}, this);
    CarregaPendentes();
}

// Fills the window from the stored bill and locks the fields that identify it. The value isn't
// copied from the record: mostraLinhas recomputes it from the lines. The observations stay
// editable.
void FrmCcoLetrasMan::Carrega(const QVariant& chave)
{
    m_chave = chave;
    TxtKey->setText(chave.toString());
    const auto l = carregaLetra(m_db, kind(), chave);
    if (!l) {
        Prompt::mostraFalha(l);
    } else if (*l) {
        const Letra& x = **l;
        // Without the flag, selecting the type would run LimpaDocumento and wipe the bill being
        // filled, and setting the date would propose a new number.
        m_aCarregar = true;
        const int i = CmbDoc->findData(x.iTipo);
        if (i >= 0)
            CmbDoc->setCurrentIndex(i);
        TxtNum->setText(x.sNumero);
        // A date box can't show an invalid date, so a missing date falls back to today instead of
        // leaving what the box held before.
        TxtData->setDate(x.dData.isValid() ? x.dData : QDate::currentDate());
        TxtDataV->setDate(x.dVencimento.isValid() ? x.dVencimento : QDate::currentDate());
        const int t = CmbTip->findText(x.sTipoTer);
        if (t >= 0)
            CmbTip->setCurrentIndex(t);
        TxtCod->setText(QString::number(x.lCodTer));
        TxtObs->setText(x.sObs);
        m_aCarregar = false;
        // The key as read from the record replaces the one the caller passed.
        m_chave = x.vChave;
        TxtKey->setText(m_chave.toString());
        m_linhas = x.linhas;
        mostraLinhas();
        // Set before the pending documents are read and after the boxes are filled; from here on
        // the date no longer changes the number, and contexto() reports a stored bill.
        m_carregada = true;
        CarregaPendentes();
    }
    // The lock and the print button are handled outside the branches, so they apply after a failed
    // load as well.
    for (QWidget* w : std::initializer_list<QWidget*>{CmbDoc, TxtNum, CmbTip, TxtCod, CmdCod, TxtValor, TxtData, TxtDataV})
        w->setEnabled(false);
    if (temLayout())
        CmdPrint->show();
    m_alteracoes->limpa();
}

// Snapshot of the screen as a record. No type chosen gives type 0, and an unreadable code or value
// gives 0. m_chave stays null for a new bill until a save returns its key.
Letra FrmCcoLetrasMan::letra() const
{
    Letra l;
    l.iTipo = CmbDoc->currentIndex() >= 0 ? CmbDoc->currentData().toInt() : 0;
    l.sNumero = TxtNum->text();
    l.dData = TxtData->date();
    l.dVencimento = TxtDataV->date();
    l.sTipoTer = CmbTip->currentText();
    l.lCodTer = TxtCod->text().toInt();
    l.dblValor = Controlos::numeroDe(TxtValor).value_or(0);
    l.sObs = TxtObs->text();
    l.linhas = m_linhas;
    l.vChave = m_chave;
    return l;
}

// Collects what the services need to know beyond the bill itself. bCarregada comes from
// m_carregada, and eliminaLetra refuses a bill for which it is false.
ContextoLetra FrmCcoLetrasMan::contexto() const
{
    const ModMain::Contexto& c = ModMain::ctx();
    ContextoLetra x;
    x.sKind = kind();
    x.bCarregada = m_carregada;
    x.iCodUtil = c.iCodUtil;
    x.bChavesGuid = c.bUseGUID;
    x.dHoje = QDate::currentDate();
    return x;
}

// True when the list still exists and its chosen layout resolves to a file name. The null test
// comes first because the layout is read through the list.
bool FrmCcoLetrasMan::temLayout() const
{
    return m_lista && !ficheiroLayoutLetra(ModMain::ctx().sErpsDir, m_lista->layout()).isEmpty();
}

void FrmCcoLetrasMan::fechaEActualiza()
{
    // The close may destroy this object, so the list pointer is copied to a local first and no
    // member is used afterwards. Being a QPointer, the copy also turns null if the list goes away
    // during the close.
    QPointer<FrmCcoLetras> lista = m_lista;
    Moldura::fecha(this);
    if (lista)
        lista->CmdVer_Click();
}

// Saves, then offers to print if there is a layout, then closes. On failure the window stays open
// with the user's data and the edit mark intact.
void FrmCcoLetrasMan::Gravar()
{
    if (!Controlos::numerosProntos(this))
        return;
    Letra l = letra();
    const ResultadoLetra r = gravaLetra(m_db, l, contexto());
    if (!r) {
        Prompt::Mensagem falha = Prompt::formaErro();
        falha.texto = QString::fromUtf8("O documento não foi gravado.\n") + r.mensagem;
        Prompt::mostraFalha(r, falha);
        return;
    }
    // The key is taken from l after the save, and has to be stored before Imprime runs, because
    // Imprime returns at once on a null key.
    m_chave = l.vChave;
    TxtKey->setText(m_chave.toString());
    m_alteracoes->limpa();
    if (temLayout()) {
        if (Prompt::mensagem(kTextoLetraGravadaImprimir, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                             QString::fromUtf8("Informação"))
            == Prompt::Sim)
            Imprime();
    } else {
        Prompt::mensagem(kTextoLetraGravada, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
    }
    fechaEActualiza();
}

// The context and the bill are taken once, so the refusal test and the deletion after the question
// work on the same data.
void FrmCcoLetrasMan::Eliminar()
{
    const ContextoLetra c = contexto();
    const Letra l = letra();
    if (!c.bCarregada) {
        // Refused at once, without the question.
        Prompt::mostraFalha(eliminaLetra(m_db, l, c));
        return;
    }
    if (Prompt::mensagem(kTextoEliminarLetra, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                         QStringLiteral("Protector da base de dados"))
        != Prompt::Sim)
        return;
    const ResultadoLetra r = eliminaLetra(m_db, l, c);
    if (!r) {
        Prompt::Mensagem falha = Prompt::formaErro();
        falha.texto = QString::fromUtf8("O documento não foi eliminado.\n") + r.mensagem;
        Prompt::mostraFalha(r, falha);
        return;
    }
    // The mark is cleared only after a successful deletion; a failed one leaves the window open as
    // it was.
    m_alteracoes->limpa();
    Prompt::mensagem(kTextoLetraEliminada, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
    fechaEActualiza();
}

// Prints the stored bill identified by m_chave, so a new bill prints only once Gravar has set the
// key. A missing list, layout or key ends it without a message, as does a copy count of 0 or less.
void FrmCcoLetrasMan::Imprime()
{
    if (!m_lista || !temLayout() || m_chave.isNull() || !Controlos::numerosProntos(this))
        return;
    PedidoImpressaoLetra p;
    p.vChave = m_chave;
    p.dblValor = Controlos::numeroDe(TxtValor).value_or(0);
    p.sLayout = m_lista->layout();
    p.sPastaLayouts = ModMain::ctx().sErpsDir;
    p.iCopias = m_lista->copias();
    if (p.iCopias <= 0)
        return;
    // A missing registry value gives an empty name, and surrounding blanks are removed before the
    // name is compared or used.
    p.sImpressora = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, ModMain::ctx().sChaveImpressora)
                        .value_or(QString())
                        .trimmed();
    p.criaImpressora = m_criaImpressora;
    // No printer installed, or the PDF file chosen as the printer: the copies go to PDF files.
    if (!p.criaImpressora && Relatorios::Impressao::escolhePdf(p.sImpressora)) {
        // The suggested name carries the bill's number: number 12 gives "Letra 12.pdf". Cancelling
        // the file dialog cancels the print.
        const std::optional<QString> ficheiro =
            Relatorios::Impressao::pedeFicheiroPdf(QStringLiteral("Letra %1.pdf").arg(TxtNum->text().trimmed()));
        if (!ficheiro)
            return;
        // The generator made by impressorasPdf is kept inside the function object and asked for a
        // printer at each call; the printer name passed in is ignored.
        p.criaImpressora = [proxima = Relatorios::Impressao::impressorasPdf(*ficheiro)](
                               const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> { return proxima(); };
    }
    Empresas::LeDadosEmpresa();
    if (const Resultado v = Empresas::LeViasObservacoes(); !v) {
        Prompt::mostraFalha(v);
        return;
    }
    // The layout values are taken from the context after both company reads above, so those reads
    // must stay before this line.
    p.valores = Movimentos::valoresLayoutDe(ModMain::ctx());
    const ResultadoDe<int> r = imprimeLetra(m_db, p);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    Prompt::mensagem(QStringLiteral("O documento foi enviado para a impressora.\rPor favor aguarde!"), Prompt::Botoes::Ok,
                     Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
}

void FrmCcoLetrasMan::closeEvent(QCloseEvent* e)
{
    // The main window no longer counts this window as a child with a caption.
    setWindowTitle(QString());
    // Runs after the title is emptied, so the commands are recomputed with this window already out
    // of the count.
    Janelas::actualizaComandos(this);
    e->accept();
}

bool FrmCcoLetrasMan::eventFilter(QObject* o, QEvent* e)
{
    if (o == TxtCod && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CarregaPendentes();
            // Enter is consumed here, so the code box never handles it itself.
            return true;
        }
        // Tab loads the party as Enter does, and then moves on.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            CarregaPendentes();
    }
    return QWidget::eventFilter(o, e);
}
