/*
 * Fills, checks and saves one manual current-account movement through its controls. novo() and
 * abre() load the boxes, entrada() reads them back into one EntradaManual, and both
 * VerificaLancamento() and Gravar() hand that entry to the data layer and show the verdict through
 * aplicaVerificacao(). What the user never sees, namely the record key, the change count and the
 * document settled at opening, travels beside the boxes and goes back with the entry. The type
 * lists must be filled before a movement is opened, because abre() selects from them. The type of
 * third party is not held here but asked of the browser, which may be destroyed first.
 */
#include "windows/contascorrentes/FrmCcoMov2.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/ResultadoBD.h"
#include "platform/Barras.h"
#include "platform/CaixasNumero.h"
#include "platform/ModFUndo.h"
#include "platform/TeclaDecimal.h"
#include "windows/Alteracoes.h"
#include "windows/Controlos.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmLocPend.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Moldura.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Barras::px;
using namespace ContasCorrentes;

QDateEdit* dataMov2(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return d;
}

// Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both have to be
// tested.
bool ehEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

frmCcoMov2::frmCcoMov2(QSqlDatabase db, FrmCcoMov* browser, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_browser(browser)
{
    setObjectName(QStringLiteral("frmCcoMov2"));
    setWindowTitle(QString::fromUtf8("Manutenção de lançamentos Cco"));
    // Closing destroys the window, so code that runs after a successful close must not read its
    // members.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 6);
    Abar = new QToolBar(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    QAction* guardar = Abar->addAction(QStringLiteral("Guardar"));
    guardar->setObjectName(QStringLiteral("Guardar"));
    connect(guardar, &QAction::triggered, this, [this] { Gravar(); });
    raiz->addWidget(Abar);

    auto* g = new QGridLayout;
    g->setContentsMargins(8, 4, 8, 4);
    TxtData = dataMov2(QStringLiteral("TxtData"), this);
    TxtDoc = Controlos::caixa(QStringLiteral("TxtDoc"), this, px(600));
    TxtDoc->setMaxLength(3);
    CmbDoc = Controlos::lista(QStringLiteral("CmbDoc"), this, 6);
    txtDocNum = Controlos::caixa(QStringLiteral("txtDocNum"), this);
    txtNumInt = Controlos::caixa(QStringLiteral("txtNumInt"), this);
    txtCodTer = Controlos::caixaNumero(QStringLiteral("txtCodTer"), this, px(1200));
    // A third party's code: a whole number of nine digits.
    txtCodTer->setValidator(new QIntValidator(0, 999999999, txtCodTer));
    Controlos::fazCaixaNumero(txtCodTer, Controlos::textoMaiorCodigo());
    CmdCodTer = Controlos::botaoProcura(QStringLiteral("CmdCodTer"), this);
    labNomeTer = new QLabel(this);
    labNomeTer->setObjectName(QStringLiteral("labNomeTer"));
    labNomeTer->setStyleSheet(QStringLiteral("color: red"));
    cmbDocPago = Controlos::lista(QStringLiteral("cmbDocPago"), this, 6);
    txtNumDocPago = Controlos::caixa(QStringLiteral("txtNumDocPago"), this);
    cmdPend = Controlos::botaoProcura(QStringLiteral("cmdPend"), this);
    chkDataPag = new QCheckBox(this);
    chkDataPag->setObjectName(QStringLiteral("chkDataPag"));
    txtDataPago = dataMov2(QStringLiteral("txtDataPago"), this);
    TxtDeb = Controlos::caixaNumero(QStringLiteral("TxtDeb"), this, px(1500));
    TxtCre = Controlos::caixaNumero(QStringLiteral("TxtCre"), this, px(1500));
    Teclas::virgulaDecimal(TxtDeb);
    Teclas::virgulaDecimal(TxtCre);
    Controlos::fazCaixaDinheiro(TxtDeb);
    Controlos::fazCaixaDinheiro(TxtCre);
    chkDtv = new QCheckBox(QStringLiteral("Dt.Venc."), this);
    chkDtv->setObjectName(QStringLiteral("chkDtv"));
    TxtDataV = dataMov2(QStringLiteral("TxtDataV"), this);
    TxtObs2 = new QPlainTextEdit(this);
    TxtObs2->setObjectName(QStringLiteral("TxtObs2"));
    TxtObs2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    // This hidden box holds the record key. Empty means a new movement, and entrada() then sends a
    // null key.
    txtNReg = new QLineEdit(this);
    txtNReg->setObjectName(QStringLiteral("txtNReg"));
    txtNReg->hide();
    // This hidden box holds the amount the movement had when opened, if it settled a document, and
    // "0" otherwise. entrada() reads it back as dblValorAbertura.
    txtValorPago = new QLineEdit(this);
    txtValorPago->setObjectName(QStringLiteral("txtValorPago"));
    txtValorPago->hide();

    // r is the current grid row. The label takes r and the last item of the row takes r++: "Data"
    // and its box share row 0, and "Doc" then starts at row 1.
    int r = 0;
    g->addWidget(Controlos::rotulo(QStringLiteral("Data"), this), r, 0);
    g->addWidget(TxtData, r++, 1);
    g->addWidget(Controlos::rotulo(QStringLiteral("Doc"), this), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(TxtDoc);
        h->addWidget(CmbDoc, 1);
        g->addLayout(h, r++, 1);
    }
    g->addWidget(Controlos::rotulo(QStringLiteral("Numero"), this), r, 0);
    g->addWidget(txtDocNum, r++, 1);
    g->addWidget(Controlos::rotulo(QString::fromUtf8("NºInterno"), this), r, 0);
    g->addWidget(txtNumInt, r++, 1);
    g->addWidget(Controlos::rotulo(QString::fromUtf8("Cód.Terceiro"), this), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(txtCodTer);
        h->addWidget(CmdCodTer);
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    }
    g->addWidget(labNomeTer, r++, 1);
    g->addWidget(Controlos::rotulo(QStringLiteral("Doc.Pago"), this), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(cmbDocPago);
        h->addWidget(txtNumDocPago, 1);
        h->addWidget(cmdPend);
        g->addLayout(h, r++, 1);
    }
    {
        auto* h = new QHBoxLayout;
        h->addWidget(chkDataPag);
        h->addWidget(txtDataPago);
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    }
    g->addWidget(Controlos::rotulo(QString::fromUtf8("Débito"), this), r, 0);
    g->addWidget(TxtDeb, r++, 1);
    g->addWidget(Controlos::rotulo(QString::fromUtf8("Crédito"), this), r, 0);
    g->addWidget(TxtCre, r++, 1);
    g->addWidget(chkDtv, r, 0);
    g->addWidget(TxtDataV, r++, 1);
    auto* obs = new QVBoxLayout;
    obs->addWidget(Controlos::rotulo(QString::fromUtf8("Observações:"), this));
    obs->addWidget(TxtObs2, 1);
    obs->addWidget(cmdSair, 0, Qt::AlignRight);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(g);
    corpo->addLayout(obs, 1);
    raiz->addLayout(corpo, 1);
    setFixedSize(px(6810), px(4695));

    registaCampo(QStringLiteral("txtCodTer"), txtCodTer);
    // The type list belongs to the browser, so it is registered under that window's name, and only
    // when there is a browser.
    if (m_browser)
        registaCampoDe(QStringLiteral("FrmCcoMov"), QStringLiteral("cmbTip"), m_browser->cmbTipo());

    // activated comes only from a choice by the user, not from setCurrentIndex(). The selections
    // made by sincronizaTipo() and abre() therefore never overwrite what TxtDoc holds.
    connect(CmbDoc, &QComboBox::activated, this, [this](int i) {
        TxtDoc->setText(QString::number(CmbDoc->itemData(i).toInt()));
    });
    // toggled fires only when the state changes. Code that unticks a box already unticked gets no
    // signal, which is why the date boxes are also enabled or disabled directly elsewhere.
    connect(chkDtv, &QCheckBox::toggled, TxtDataV, &QWidget::setEnabled);
    connect(chkDataPag, &QCheckBox::toggled, txtDataPago, &QWidget::setEnabled);
    connect(CmdCodTer, &QToolButton::clicked, this, [this] { CmdCodTer_Click(); });
    connect(cmdPend, &QToolButton::clicked, this, [this] { cmdPend_Click(); });
    connect(cmdSair, &QPushButton::clicked, this, [this] {
        // The list is read again once the window has gone (the user may keep it, and its work).
        const QPointer<FrmCcoMov> browser = m_browser;
        // The test after closing uses the local copy of the pointer, since the window, and
        // m_browser with it, may be on its way out.
        if (Moldura::fecha(this) && browser)
            browser->Busca();
    });
    // The filter reaches only the children that exist now, so a control created after this loop
    // would miss the Enter, F9 and focus handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    TxtDataV->setEnabled(false);
    txtDataPago->setEnabled(false);

    // exec() blocks until the picker closes, so cmdPend_Click() can check the entry as soon as
    // this returns.
    mostraPendentes = [](frmCcoMov2* janela) {
        FrmLocPend p(janela->m_db, janela, janela);
        p.exec();
    };
    // The user's edits of the movement: the boxes followed by themselves, the choices of the
    // searches by the window.
    m_edicao = new Janelas::Alteracoes(this);
}

// Fills both lists from the same types, CmbDoc with only those codigoTipoManual() accepts. Signals
// are blocked while the lists are rebuilt.
void frmCcoMov2::preparaListas(const QList<TipoContaCorrente>& tipos)
{
    const QSignalBlocker a(CmbDoc), b(cmbDocPago);
    CmbDoc->clear();
    cmbDocPago->clear();
    for (const TipoContaCorrente& t : tipos) {
        if (codigoTipoManual(t.iCodigo))
            CmbDoc->addItem(t.sAbreviatura, t.iCodigo);
        cmbDocPago->addItem(t.sAbreviatura, t.iCodigo);
    }
    // Adding the first item to an empty combo box selects it, so both lists are set back to no
    // choice. Otherwise the first type would pass for one the user picked.
    CmbDoc->setCurrentIndex(-1);
    cmbDocPago->setCurrentIndex(-1);
}

void frmCcoMov2::novo(const QDate& data)
{
    TxtData->setDate(data);
    txtNReg->clear();
    TxtDoc->clear();
    // Code 0 stands for no party: BuscaNome() returns at once on it. The decimals fall back to the
    // default until a party is found.
    txtCodTer->setText(QStringLiteral("0"));
    defineCasas(Dinheiro::kCasasValor);
    txtValorPago->setText(QStringLiteral("0"));
    m_pagoAbertura.reset();
    m_alteracoes = 0;
    LimpaCampos();
    TxtObs2->clear();
    labNomeTer->clear();
    // Comes last, so that edits are counted from the window as filled here.
    m_edicao->limpa();
}

// Loads a stored movement into the boxes. The key and the change count are kept as read, so that
// entrada() returns them with the save.
void frmCcoMov2::abre(const MovimentoManual& m)
{
    txtNReg->setText(m.vChave.toString());
    m_alteracoes = m.iAlteracoes;
    TxtData->setDate(m.dData);
    TxtDoc->setText(QString::number(m.iCdl));
    Controlos::escolheCodigo(CmbDoc, m.iCdl);
    // If the list has no such type, the choice is cleared instead of showing another one. TxtDoc
    // still shows the stored code, and entrada() then leaves iCdl unset.
    if (CmbDoc->itemData(CmbDoc->currentIndex()).toInt() != m.iCdl)
        CmbDoc->setCurrentIndex(-1);
    txtDocNum->setText(m.sNumero);
    txtNumInt->setText(m.sNumInterno);
    txtCodTer->setText(QString::number(m.lCodTer));
    cmbDocPago->setCurrentIndex(-1);
    if (m.iCdlPago != 0)
        Controlos::escolheCodigo(cmbDocPago, m.iCdlPago);
    txtNumDocPago->setText(m.sNumPago);
    // A paid document number is what marks the movement as settling something. A movement of 150
    // that settles number "12" keeps 150 and that document's identity; one with no number keeps
    // "0" and no identity.
    const bool liquida = !m.sNumPago.isEmpty();
    txtValorPago->setText(liquida ? Controlos::textoNumero(m.dblValor) : QStringLiteral("0"));
    if (liquida)
        m_pagoAbertura = IdentidadeItem{m.iCdlPago, m.sNumPago, m.dDataPago};
    else
        m_pagoAbertura.reset();
    chkDataPag->setChecked(false);
    if (m.dDataPago.isValid())
        txtDataPago->setDate(m.dDataPago);
    // The amounts to the decimals of the party's currency, as the entry stores them.
    const auto t = leTerceiroEntrada(m_db, m.sTipoTer, m.lCodTer);
    // t says whether the read worked and *t whether the party exists; if either fails, the default
    // decimals apply. This must come before the amounts are written, because their text uses
    // m_casas.
    defineCasas(t && *t ? (*t)->iCasas : Dinheiro::kCasasValor);
    // The single stored amount goes to the side iLado names. With 150, iLado 0 gives debit 150 and
    // credit 0, and another value gives debit 0 and credit 150.
    TxtDeb->setText(Controlos::textoDinheiro(m.iLado != 0 ? 0 : m.dblValor, m_casas));
    TxtCre->setText(Controlos::textoDinheiro(m.iLado != 0 ? m.dblValor : 0, m_casas));
    TxtDeb->setEnabled(true);
    TxtCre->setEnabled(true);
    chkDtv->setChecked(m.dVencimento.isValid());
    // A date box cannot be empty, so today fills it when there is no due date. entrada() ignores
    // that date while chkDtv is unticked.
    TxtDataV->setDate(m.dVencimento.isValid() ? m.dVencimento : QDate::currentDate());
    TxtDataV->setEnabled(m.dVencimento.isValid());
    TxtObs2->setPlainText(m.sObs);
    labNomeTer->clear();
    m_edicao->limpa();
}

QString frmCcoMov2::tipoTerceiro() const
{
    return m_browser ? m_browser->tipoActual() : QString();
}

// An empty or unreadable box gives 0, that is, no party. The nine-digit limit of the validator
// keeps the value within qint32.
qint32 frmCcoMov2::codigoTerceiro() const
{
    return qint32(Controlos::numeroDe(txtCodTer).value_or(0));
}

// Looks the party up and takes its name, payment days and currency decimals. A failed read changes
// nothing; a party that does not exist resets the days to 0 and the decimals to the default.
void frmCcoMov2::BuscaNome()
{
    if (codigoTerceiro() == 0)
        return;
    const auto t = leTerceiroEntrada(m_db, tipoTerceiro(), codigoTerceiro());
    if (!t) {
        Prompt::mostraFalha(t);
        return;
    }
    if (!*t) {
        iDiasPagamento = 0;
        defineCasas(Dinheiro::kCasasValor);
        Prompt::mensagem(QString::fromUtf8("Terceiro não existe!"));
    } else {
        iDiasPagamento = (*t)->iDiasPagamento;
        defineCasas((*t)->iCasas);
        labNomeTer->setText((*t)->sNome);
    }
    // The due date follows the movement's date: 10 March with 30 payment days gives 9 April, and
    // with 0 days it is the same day.
    TxtDataV->setDate(TxtData->date().addDays(iDiasPagamento));
}

// m_casas is kept as well as applied, because abre() and aplicaVerificacao() later format amounts
// with it and must agree with the boxes.
void frmCcoMov2::defineCasas(int casas)
{
    m_casas = casas;
    for (QLineEdit* e : {TxtDeb, TxtCre})
        CaixasNumero::defineFormato(e, Controlos::formatoValor(casas));
}

void frmCcoMov2::escolhaEscrita(qint16 codigo)
{
    // The same 18 that CmdCodTer_Click() passes to the search; the two must change together.
    if (codigo == 18)
        BuscaNome();
}

void frmCcoMov2::CmdCodTer_Click()
{
    FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, 18}, this);
}

void frmCcoMov2::cmdPend_Click()
{
    if (mostraPendentes)
        mostraPendentes(this);
    // The window must be enabled before the check, which may move the focus: Qt gives no focus to
    // a disabled control. The check runs whether or not a document was chosen.
    setEnabled(true);
    VerificaLancamento();
}

void frmCcoMov2::escolheDocumentoPago(int iCdl, const QString& numero, const QDate& data)
{
    for (int i = 0; i < cmbDocPago->count(); ++i)
        if (cmbDocPago->itemData(i).toInt() == iCdl) {
            cmbDocPago->setCurrentIndex(i);
            break;
        }
    txtNumDocPago->setText(numero);
    txtDataPago->setDate(data);
    // These boxes were written by code, not typed in, so the edit is marked by hand.
    // aplicaVerificacao() comes through here too, so a check can also mark the window as edited.
    m_edicao->marca();
}

// The type typed in TxtDoc selects its entry of the list; a code the list lacks leaves no
// type chosen, so that the check refuses it.
void frmCcoMov2::sincronizaTipo()
{
    const QString t = TxtDoc->text().trimmed();
    // An empty box keeps the type chosen in the list, and entrada() accepts that case as well.
    if (t.isEmpty())
        return;
    const int codigo = ModMain::valorInicial(t);
    for (int i = 0; i < CmbDoc->count(); ++i)
        if (CmbDoc->itemData(i).toInt() == codigo) {
            CmbDoc->setCurrentIndex(i);
            return;
        }
    CmbDoc->setCurrentIndex(-1);
}

// Reads the controls without changing them. Whatever is not chosen or not ticked keeps the default
// of EntradaManual, and an amount that cannot be read becomes 0.
EntradaManual frmCcoMov2::entrada() const
{
    EntradaManual e;
    e.sTipoTer = tipoTerceiro();
    e.lCodTer = codigoTerceiro();
    e.vChave = txtNReg->text().trimmed().isEmpty() ? QVariant() : QVariant(txtNReg->text());
    e.iAlteracoes = m_alteracoes;
    e.dData = TxtData->date();
    if (CmbDoc->currentIndex() >= 0) {
        const int codigo = CmbDoc->currentData().toInt();
        const QString typed = TxtDoc->text().trimmed();
        // The type counts only if the box and the list agree. With "7" typed and type 5 still
        // selected, iCdl stays unset and the wrong type is not sent.
        if (typed.isEmpty() || ModMain::valorInicial(typed) == codigo)
            e.iCdl = codigo;
    }
    e.sNumero = txtDocNum->text();
    e.sNumInterno = txtNumInt->text();
    if (cmbDocPago->currentIndex() >= 0)
        e.iCdlPago = cmbDocPago->currentData().toInt();
    e.sNumPago = txtNumDocPago->text();
    if (chkDataPag->isChecked())
        e.dDataPago = txtDataPago->date();
    e.dblDebito = Controlos::numeroDe(TxtDeb).value_or(0);
    e.dblCredito = Controlos::numeroDe(TxtCre).value_or(0);
    if (chkDtv->isChecked())
        e.dVencimento = TxtDataV->date();
    e.sObs = TxtObs2->toPlainText();
    e.pagoAbertura = m_pagoAbertura;
    e.dblValorAbertura = m_pagoAbertura ? Controlos::numeroDe(txtValorPago).value_or(0) : 0;
    return e;
}

// Shows a verdict on the window: messages, then which amount boxes are open, then the paid
// document, then the focus. The boxes are enabled before the focus moves, since a disabled one
// could not receive it.
void frmCcoMov2::aplicaVerificacao(const VerificacaoEntrada& v, const EntradaManual& e)
{
    for (const Prompt::Mensagem& m : v.mensagens)
        Prompt::mensagem(m);
    switch (v.caixas) {
    case CaixasValor::Ambas:
        TxtDeb->setEnabled(true);
        TxtCre->setEnabled(true);
        break;
    case CaixasValor::SoDebito:
        TxtCre->setEnabled(false);
        TxtDeb->setEnabled(true);
        break;
    case CaixasValor::SoCredito:
        TxtDeb->setEnabled(false);
        TxtCre->setEnabled(true);
        break;
    case CaixasValor::Manter:
        break;
    }
    // The number stays as typed, while the type and date come from the document found. The amounts
    // are taken from e as it stands after the check, not from the boxes.
    if (v.pago) {
        escolheDocumentoPago(v.pago->id.iCdl, txtNumDocPago->text(), v.pago->id.dData);
        TxtDeb->setText(Controlos::textoDinheiro(e.dblDebito, m_casas));
        TxtCre->setText(Controlos::textoDinheiro(e.dblCredito, m_casas));
    }
    switch (v.foco) {
    case FocoEntrada::CodTer: txtCodTer->setFocus(); break;
    case FocoEntrada::TipoDoc: TxtDoc->setFocus(); break;
    case FocoEntrada::Numero: txtDocNum->setFocus(); break;
    case FocoEntrada::Debito:
        if (TxtDeb->isEnabled())
            TxtDeb->setFocus();
        break;
    case FocoEntrada::Nenhum: break;
    }
}

bool frmCcoMov2::VerificaLancamento()
{
    // Stops before entrada() is read, where a number that cannot be read would silently turn into
    // 0.
    if (!Controlos::numerosProntos(this))
        return false;
    sincronizaTipo();
    EntradaManual e = entrada();
    const VerificacaoEntrada v = verificaEntrada(m_db, e, [](const Prompt::Mensagem& m) {
        return Prompt::mensagem(m) == Prompt::Sim;
    });
    // Here the check itself failed, so there is no verdict to apply, only the failure to show.
    if (!v) {
        Prompt::mostraFalha(v);
        return false;
    }
    aplicaVerificacao(v, e);
    return v.bAceite;
}

// Saves the entry and repeats only when the user asks for it after a failed insert. Every other
// path leaves the loop, and on a refusal or failure the window stays open with its contents.
void frmCcoMov2::Gravar()
{
    if (!Controlos::numerosProntos(this))
        return;
    // Toolbar buttons do not take the focus, so TxtDoc may still hold it and its FocusOut may not
    // have run yet.
    sincronizaTipo();
    const ModMain::Contexto& c = ModMain::ctx();
    ContextoEntrada ctx;
    ctx.iCodUtil = c.iCodUtil;
    ctx.bChavesGuid = c.bUseGUID;
    ctx.pergunta = [](const Prompt::Mensagem& m) { return Prompt::mensagem(m) == Prompt::Sim; };
    for (;;) {
        // Read again on each pass, so a retry starts from the controls and not from an entry the
        // previous attempt was given.
        EntradaManual e = entrada();
        const GravacaoEntrada g = gravaEntrada(m_db, e, ctx);
        if (g.recusado()) {
            aplicaVerificacao(g.verificacao, e);
            Prompt::mostraFalha(g);
            return;
        }
        if (!g.ok) {
            // A commit in doubt, found not stored or not known yet: told in the save's own words,
            // and never saved again at once (a movement that may be stored would be stored twice).
            if (g.desfecho != Resultado::Desfecho::Nenhum) {
                Prompt::mostraFalha(g);
                return;
            }
            if (g.verificacao.ok && g.bNova) {
                // The insert failed: nothing was written; Retry runs the save again.
                if (Prompt::mensagem(textoErroInsercao(g), Prompt::Botoes::RepetirCancelar, Prompt::Icone::Nenhum,
                                     QStringLiteral("Error"))
                    == Prompt::Repetir)
                    continue;
                return;
            }
            Prompt::mensagem(ModBD::textoErroBD(g), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, QStringLiteral("Error"));
            return;
        }
        aplicaVerificacao(g.verificacao, e);
        // Must follow aplicaVerificacao(), which can mark an edit, and precede the close, which
        // would otherwise ask about work already saved.
        m_edicao->limpa();
        if (g.bNova) {
            LimpaCampos();
            TxtDoc->setFocus();
        } else {
            if (m_browser)
                m_browser->Busca();
            Moldura::fecha(this);
        }
        return;
    }
}

// Clears what belongs to a single movement. The date, type, party, its name and the notes stay, so
// after a save the next movement can continue from them; novo() resets those itself.
void frmCcoMov2::LimpaCampos()
{
    txtNReg->clear();
    txtDocNum->clear();
    txtNumInt->clear();
    txtNumDocPago->clear();
    cmbDocPago->setCurrentIndex(-1);
    TxtDeb->setText(Controlos::textoNumero(0));
    TxtCre->setText(Controlos::textoNumero(0));
    chkDtv->setChecked(false);
    chkDataPag->setChecked(false);
    TxtDataV->setEnabled(false);
    txtDataPago->setEnabled(false);
    txtValorPago->setText(QStringLiteral("0"));
    // Without dropping these, the next new movement would carry the settled document and change
    // count of the previous one.
    m_pagoAbertura.reset();
    m_alteracoes = 0;
}

// Watches every control of the window. The focus cases let the event go on to its control, while a
// handled key stops here. The specific Enter cases must stay ahead of the general one, which would
// catch them all.
bool frmCcoMov2::eventFilter(QObject* o, QEvent* ev)
{
    if (ev->type() == QEvent::FocusOut) {
        if (o == txtCodTer)
            BuscaNome();
        else if (o == TxtDoc)
            sincronizaTipo();
    }
    // The close button is left out so that Enter on it still presses it.
    if (ev->type() == QEvent::KeyPress && o != cmdSair) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_F9 && o == txtCodTer) {
            CmdCodTer_Click();
            return true;
        }
        if (k->key() == Qt::Key_F9 && o == txtNumDocPago) {
            cmdPend_Click();
            return true;
        }
        // Enter here checks the entry instead of moving on, and the verdict decides the focus.
        // With no number there is no paid document, so its type is cleared too.
        if (ehEnter(k) && o == txtNumDocPago) {
            VerificaLancamento();
            if (txtNumDocPago->text().isEmpty())
                cmbDocPago->setCurrentIndex(-1);
            return true;
        }
        // With no due date wanted, its date box is disabled, so Enter goes straight to the notes.
        if (ehEnter(k) && o == chkDtv && !chkDtv->isChecked()) {
            TxtObs2->setFocus();
            return true;
        }
        // Enter acts as Tab. This covers TxtObs2 as well, where it moves on instead of starting a
        // new line.
        if (ehEnter(k) && o->isWidgetType() && o != this) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, ev);
}

// QDialog answers Enter by clicking the default button, and the only push button here is cmdSair.
void frmCcoMov2::keyPressEvent(QKeyEvent* e)
{
    // Enter never closes the window; Escape does as the close button.
    if (ehEnter(e))
        return;
    QDialog::keyPressEvent(e);
}

void frmCcoMov2::closeEvent(QCloseEvent* e)
{
    // Ends the disabling that lasts while this window is open; without it the list would stay
    // unusable. The pointer is null if the browser was destroyed first.
    if (m_browser)
        m_browser->setEnabled(true);
    QDialog::closeEvent(e);
}
