/*
 * Edits one third party's record on four tabbed pages, and opens the searches, the statement, the
 * discounts and the mail for it. A record is identified by its type and code: CmbTipo holds the
 * type and TxtCodigo the code, while m_tipoMostrado and TempCodigo remember what the window last
 * showed. Loading runs from Existe through Limpar to mostraFicha; saving runs from Gravar through
 * leFicha to Terceiros::grava. While code fills the controls, m_carregando keeps their handlers
 * quiet, and m_alteracoes tracks the user's edits so that another record does not replace them
 * unasked. Focus and key handling goes through one event filter on the application.
 */
#include "windows/terceiros/FrmTerceirosFicha.h"

#include "windows/terceiros/FrmTerceirosExt.h"
#include "windows/terceiros/FrmTerceirosPend.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/documentos/GestaoDocumental.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/terceiros/ListasTerceiro.h"
#include "data/terceiros/TiposTerceiro.h"
#include "platform/Barras.h"
#include "platform/Correio.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "windows/Alteracoes.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/terceiros/FrmTerceirosDesc.h"
#include "data/regras/Permissao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using ModMain::ctx;
using Controlos::caixa;
using Controlos::caixaNumero;
using Controlos::codigoDe;
using Controlos::numeroDe;
using Controlos::textoNumero;

namespace {

// The window's size and the twips of the original layout.
constexpr int kLarguraFichaTerceiro = 9390;
constexpr int kAlturaFichaTerceiro = 6150;

// Serves as the band's name and caption and again as the key when constroiBarra enables a tool, so
// the uses must stay equal.
const QString kBandaFerramentas = QStringLiteral("ToolBar");
const QString kValorOpcao = QStringLiteral("Terceiros");

using Barras::px;

QLabel* rotuloDireita(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

using Controlos::escolheCodigo;

// A stored extra date shown on its day and month of the current year (29 February of a year
// without it shows the 28th).
QDate noAnoCorrente(const QDate& d)
{
    const int ano = QDate::currentDate().year();
    const QDate primeiro(ano, d.month(), 1);
    // Seen in 2025, a stored 29-02-2024 takes the smaller of 29 and the 28 days of February 2025,
    // giving 28-02-2025. Without the limit the date would be invalid.
    return QDate(ano, d.month(), std::min(d.day(), primeiro.daysInMonth()));
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

FrmTerceirosFicha::FrmTerceirosFicha(QSqlDatabase db, Janelas::Principal* principal)
    : QMainWindow(nullptr)
    , m_db(std::move(db))
    , m_principal(principal)
{
    setObjectName(QStringLiteral("FrmTerceirosFicha"));
    setWindowTitle(QStringLiteral("Terceiros"));
    // The controls must exist before anything else here: the tool bar's handler, the connections,
    // the registered fields and the event filter use their pointers.
    constroi();
    constroiBarra();
    ligaControlos();
    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    registaCampo(QStringLiteral("TxtCodigo"), TxtCodigo);
    registaCampo(QStringLiteral("txtArtAv"), txtArtAv);
    registaCampo(QStringLiteral("labArtAvNome"), labArtAvNome);
    // Installed on the application, so one filter sees the events of every control; eventFilter
    // itself drops those that do not belong to this window.
    qApp->installEventFilter(this);

    // Opening: inside the main window while its navigation panel is hidden.
    m_dentroPrincipal = m_principal && !m_principal->navegadorVisivel();
    resize(px(kLarguraFichaTerceiro), px(kAlturaFichaTerceiro));
    TabStrip1->setCurrentIndex(0);
    // Counts pages from 1 while the tab widget counts from 0. It is set by hand because selecting
    // the page that is already current emits no signal.
    iTabActual = 1;
    // The option first, so that the first code offered already follows it.
    {
        const QSignalBlocker b(CKP);
        CKP->setChecked(Registo::lerOu(Registo::Raiz::Maquina, Registo::kChavePrograma, kValorOpcao, 0).toInt() != 0);
    }
    {
        // The handlers of the type and currency lists test both flags. The shared one is put back
        // to its former value rather than to false, so a load already under way elsewhere keeps it
        // set.
        const bool antes = ctx().bCarregando;
        ctx().bCarregando = true;
        m_carregando = true;
        Carrega();
        m_carregando = false;
        ctx().bCarregando = antes;
    }
    // The user's edits are followed from here on. The code box and the type list choose which
    // record is shown, and the next-free option is a setting of the desk: none is an edit.
    m_alteracoes = new Janelas::Alteracoes(this);
    // Only the links to the edit tracker are cut; the connections made in ligaControlos have this
    // window as receiver and stay. The casts give the list a single element type.
    for (QObject* c : {static_cast<QObject*>(TxtCodigo), static_cast<QObject*>(CmbTipo2), static_cast<QObject*>(CKP)})
        disconnect(c, nullptr, m_alteracoes, nullptr);
    // The window opens on a new record of the type chosen.
    Novo();
}

FrmTerceirosFicha::~FrmTerceirosFicha()
{
    // Removed while the window is still whole, so that no event reaches eventFilter once its
    // controls are being destroyed.
    qApp->removeEventFilter(this);
}

// Creates the controls and places them, without connecting or loading anything: ligaControlos and
// Carrega do that afterwards.
void FrmTerceirosFicha::constroi()
{
    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("centro"));
    setCentralWidget(centro);
    auto* geral = new QVBoxLayout(centro);
    geral->setContentsMargins(8, 6, 8, 8);

    // Hidden twin of CmbTipo2: this list holds the abbreviations passed to the data functions, the
    // visible one the matching names. Equal indexes mean the same type, so whatever moves one must
    // move the other.
    CmbTipo = Controlos::lista(QStringLiteral("CmbTipo"), centro);
    CmbTipo->hide();
    TabStrip1 = new QTabWidget(centro);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    geral->addWidget(TabStrip1);

    // The number n counts from 1, as iTabActual does, and goes into the page's object name.
    auto pagina = [this](int n, const QString& legenda) {
        auto* p = new QWidget(TabStrip1);
        p->setObjectName(QStringLiteral("frame1(%1)").arg(n));
        TabStrip1->addTab(p, legenda);
        return p;
    };

    // Page 1.
    QWidget* p1 = pagina(1, QStringLiteral("Geral"));
    auto* g1 = new QGridLayout(p1);
    CmbTipo2 = Controlos::lista(QStringLiteral("CmbTipo2"), p1);
    TxtCodigo = caixaNumero(QStringLiteral("TxtCodigo"), p1, 100);
    Controlos::fazCaixaNumero(TxtCodigo, Controlos::textoMaiorCodigo());
    picProcuraTer = Controlos::botaoProcura(QStringLiteral("picProcuraTer"), p1);
    TxtNome = caixa(QStringLiteral("TxtNome"), p1);
    TxtContacto = caixa(QStringLiteral("TxtContacto"), p1);
    TxtMorada1 = caixa(QStringLiteral("TxtMorada1"), p1);
    TxtMorada2 = caixa(QStringLiteral("TxtMorada2"), p1);
    TxtPostal1 = caixaNumero(QStringLiteral("TxtPostal1"), p1, 60);
    TxtPostal1->setValidator(new QIntValidator(0, 99999, TxtPostal1));
    TxtPostal2 = caixaNumero(QStringLiteral("TxtPostal2"), p1, 45);
    TxtPostal2->setValidator(new QIntValidator(0, 999, TxtPostal2));
    TxtLocalidade = caixa(QStringLiteral("TxtLocalidade"), p1);
    // The country beside the address: a customer abroad is not exported as one in Portugal
    // because its country was on a tab nobody opened.
    CmbPais = Controlos::lista(QStringLiteral("CmbPais"), p1);
    TxtContrib = caixa(QStringLiteral("TxtContrib"), p1, 120);
    TxtTel1 = caixa(QStringLiteral("TxtTel1"), p1, 120);
    TxtTel2 = caixa(QStringLiteral("TxtTel2"), p1, 120);
    // Holds the mobile number: its caption is Telemovel, and leFicha and mostraFicha exchange it
    // with f.telemovel.
    TxtTelex = caixa(QStringLiteral("TxtTelex"), p1, 120);
    TxtFax = caixa(QStringLiteral("TxtFax"), p1, 120);
    TxtEMail = caixa(QStringLiteral("TxtEMail"), p1);

    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(TxtCodigo);
    linhaCodigo->addWidget(picProcuraTer);
    linhaCodigo->addStretch();
    auto* linhaPostal = new QHBoxLayout;
    linhaPostal->addWidget(TxtPostal1);
    linhaPostal->addWidget(new QLabel(QStringLiteral("-"), p1));
    linhaPostal->addWidget(TxtPostal2);
    linhaPostal->addWidget(TxtLocalidade, 1);
    auto* linhaTel = new QHBoxLayout;
    linhaTel->addWidget(TxtTel1);
    linhaTel->addWidget(TxtTel2);
    linhaTel->addStretch();
    auto* linhaTlm = new QHBoxLayout;
    linhaTlm->addWidget(TxtTelex);
    linhaTlm->addWidget(rotuloDireita(QStringLiteral("Fax:"), p1));
    linhaTlm->addWidget(TxtFax);
    linhaTlm->addStretch();

    // The next free row. A caption uses l and its field l++, which puts both on one row and moves
    // on; after the last field it is 12, the row that takes the spare height.
    int l = 0;
    g1->addWidget(rotuloDireita(QStringLiteral("Lista:"), p1), l, 0);
    g1->addWidget(CmbTipo2, l++, 1);
    g1->addWidget(rotuloDireita(QString::fromUtf8("Código:"), p1), l, 0);
    g1->addLayout(linhaCodigo, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("Nome:"), p1), l, 0);
    g1->addWidget(TxtNome, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("Contacto:"), p1), l, 0);
    g1->addWidget(TxtContacto, l++, 1);
    g1->addWidget(rotuloDireita(QString::fromUtf8("Endereço:"), p1), l, 0);
    g1->addWidget(TxtMorada1, l++, 1);
    g1->addWidget(TxtMorada2, l++, 1);
    g1->addWidget(rotuloDireita(QString::fromUtf8("Cód.postal:"), p1), l, 0);
    g1->addLayout(linhaPostal, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("Pais:"), p1), l, 0);
    g1->addWidget(CmbPais, l++, 1, Qt::AlignLeft);
    g1->addWidget(rotuloDireita(QStringLiteral("Contribuinte:"), p1), l, 0);
    g1->addWidget(TxtContrib, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("Telefones :"), p1), l, 0);
    g1->addLayout(linhaTel, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("Telemovel:"), p1), l, 0);
    g1->addLayout(linhaTlm, l++, 1);
    g1->addWidget(rotuloDireita(QStringLiteral("e-mail:"), p1), l, 0);
    g1->addWidget(TxtEMail, l++, 1);

    auto* pagamento = new QGroupBox(QStringLiteral("Pagamento"), p1);
    pagamento->setObjectName(QStringLiteral("Pagamento"));
    auto* gp = new QGridLayout(pagamento);
    CmbPagamentos = Controlos::lista(QStringLiteral("CmbPagamentos"), pagamento);
    CmbMoeda = Controlos::lista(QStringLiteral("CmbMoeda"), pagamento);
    CmbTipoPreco = Controlos::lista(QStringLiteral("CmbTipoPreco"), pagamento);
    CmbTipoPreco->setMinimumContentsLength(3);
    TxtDesc1 = caixaNumero(QStringLiteral("TxtDesc1"), pagamento, 60);
    TxtDesc2 = caixaNumero(QStringLiteral("TxtDesc2"), pagamento, 60);
    TxtPlafond = caixaNumero(QStringLiteral("TxtPlafond"), pagamento, 110);
    txtRet = caixaNumero(QStringLiteral("txtRet"), pagamento, 60);
    // The discounts and the withholding rate from 0 to 99; the credit limit of nine digits, of
    // either sign.
    for (QLineEdit* e : {TxtDesc1, TxtDesc2, txtRet})
        Controlos::fazCaixaNumero(e, Controlos::formatoPercentagem(Terceiros::kMaiorPercentagem));
    Controlos::fazCaixaDinheiro(TxtPlafond, Controlos::formatoIntervalo(-Terceiros::kMaiorPlafond, Terceiros::kMaiorPlafond));
    auto* linhaDesc = new QHBoxLayout;
    linhaDesc->addWidget(TxtDesc1);
    linhaDesc->addWidget(new QLabel(QStringLiteral("+"), pagamento));
    linhaDesc->addWidget(TxtDesc2);
    linhaDesc->addStretch();
    int lp = 0;
    gp->addWidget(rotuloDireita(QString::fromUtf8("Condições:"), pagamento), lp, 0);
    gp->addWidget(CmbPagamentos, lp++, 1);
    gp->addWidget(rotuloDireita(QStringLiteral("Moeda:"), pagamento), lp, 0);
    gp->addWidget(CmbMoeda, lp++, 1);
    gp->addWidget(rotuloDireita(QString::fromUtf8("Preço:"), pagamento), lp, 0);
    gp->addWidget(CmbTipoPreco, lp++, 1, Qt::AlignLeft);
    gp->addWidget(rotuloDireita(QStringLiteral("Descontos:"), pagamento), lp, 0);
    gp->addLayout(linhaDesc, lp++, 1);
    gp->addWidget(rotuloDireita(QStringLiteral("Plafond:"), pagamento), lp, 0);
    gp->addWidget(TxtPlafond, lp++, 1);
    gp->addWidget(rotuloDireita(QStringLiteral("Tx.Ret.IRS"), pagamento), lp, 0);
    gp->addWidget(txtRet, lp++, 1);
    gp->setRowStretch(lp, 1);
    // Occupies rows 0 to 6 beside the address fields; the deactivation line takes row 7 and the
    // next-free option rows 8 to 10. These numbers are fixed and do not follow l when a field is
    // added.
    g1->addWidget(pagamento, 0, 2, 7, 1);

    CKDes = new QCheckBox(QStringLiteral("Desactivado"), p1);
    CKDes->setObjectName(QStringLiteral("CKDes"));
    labDDesactivado = new QLabel(p1);
    labDDesactivado->setObjectName(QStringLiteral("labDDesactivado"));
    ckAutoFac = new QCheckBox(p1);
    ckAutoFac->setObjectName(QStringLiteral("ckAutoFac"));
    auto* linhaDes = new QHBoxLayout;
    linhaDes->addWidget(CKDes);
    linhaDes->addWidget(labDDesactivado);
    linhaDes->addStretch();
    linhaDes->addWidget(new QLabel(QString::fromUtf8("AutoFacturação?"), p1));
    linhaDes->addWidget(ckAutoFac);
    g1->addLayout(linhaDes, 7, 2);
    CKP = new QCheckBox(p1);
    CKP->setObjectName(QStringLiteral("CKP"));
    Label26 = new QLabel(QString::fromUtf8("Quando criar nova ficha, procurar o próximo livre."), p1);
    Label26->setObjectName(QStringLiteral("Label26"));
    Label26->setWordWrap(true);
    auto* linhaOpcao = new QHBoxLayout;
    linhaOpcao->addWidget(CKP);
    linhaOpcao->addWidget(Label26, 1);
    g1->addLayout(linhaOpcao, 8, 2, 3, 1, Qt::AlignTop);
    g1->setColumnStretch(1, 3);
    g1->setColumnStretch(2, 2);
    g1->setRowStretch(l, 1);

    // Page 2.
    QWidget* p2 = pagina(2, QStringLiteral("Detalhes"));
    auto* g2 = new QGridLayout(p2);
    TxtConta = caixa(QStringLiteral("TxtConta"), p2);
    CmbBanco = Controlos::lista(QStringLiteral("CmbBanco"), p2);
    CmbZona = Controlos::lista(QStringLiteral("CmbZona"), p2);
    CmbExp = Controlos::lista(QStringLiteral("CmbExp"), p2);
    CmbVend = Controlos::lista(QStringLiteral("CmbVend"), p2);
    CmbIsis = Controlos::lista(QStringLiteral("CmbIsis"), p2);
    CmbCobs = Controlos::lista(QStringLiteral("CmbCobs"), p2);
    TxtSegCre = caixa(QStringLiteral("TxtSegCre"), p2);
    int l2 = 0;
    // Captures l2 by reference, so that each call moves down one row: the eight calls fill rows 0
    // to 7 and the stretch goes to row 8.
    const auto linha2 = [&](const char* legenda, QWidget* w) {
        g2->addWidget(rotuloDireita(QString::fromUtf8(legenda), p2), l2, 0);
        g2->addWidget(w, l2++, 1);
    };
    linha2("Banco:", CmbBanco);
    linha2("Conta", TxtConta);
    linha2("Zona:", CmbZona);
    linha2("Transporte:", CmbExp);
    linha2("Vendedor:", CmbVend);
    linha2("Isenção:", CmbIsis);
    linha2("Cobrador:", CmbCobs);
    linha2("Seguro:", TxtSegCre);
    g2->setRowStretch(l2, 1);
    g2->setColumnStretch(1, 1);
    g2->setColumnStretch(2, 1);

    // Page 3.
    QWidget* p3 = pagina(3, QString::fromUtf8("Avença"));
    auto* g3 = new QGridLayout(p3);
    txtArtAv = caixa(QStringLiteral("txtArtAv"), p3, 160);
    picProcuraArt = Controlos::botaoProcura(QStringLiteral("picProcuraArt"), p3);
    labArtAvNome = new QLabel(p3);
    labArtAvNome->setObjectName(QStringLiteral("labArtAvNome"));
    CmbTipoA = Controlos::lista(QStringLiteral("CmbTipoA"), p3);
    // The position is the stored value: leFicha saves the index as the fee's period and
    // mostraFicha selects by it, from 0 for blank to 4 for Mensal. Reordering the entries would
    // change the meaning of saved records.
    CmbTipoA->addItems({QString(), QStringLiteral("Anual"), QStringLiteral("Semestral"), QStringLiteral("Trimestral"),
                        QStringLiteral("Mensal")});
    TxtValAv = caixaNumero(QStringLiteral("TxtValAv"), p3, 130);
    TxtDiaAv = caixaNumero(QStringLiteral("TxtDiaAv"), p3, 40);
    Controlos::fazCaixaDinheiro(TxtValAv, Controlos::formatoPositivo(Terceiros::kMaiorAvenca));
    // Done here for the five decimal boxes together because TxtValAv, the last of them, has only
    // just been created. The code, postal and day boxes take whole numbers and are left out.
    for (QLineEdit* e : {TxtDesc1, TxtDesc2, TxtPlafond, txtRet, TxtValAv})
        Teclas::virgulaDecimal(e);
    TxtDiaAv->setValidator(new QIntValidator(0, 99, TxtDiaAv));
    auto* linhaArt = new QHBoxLayout;
    linhaArt->addWidget(txtArtAv);
    linhaArt->addWidget(picProcuraArt);
    linhaArt->addWidget(labArtAvNome, 1);
    int l3 = 0;
    g3->addWidget(rotuloDireita(QStringLiteral("Artigo:"), p3), l3, 0);
    g3->addLayout(linhaArt, l3++, 1, 1, 2);
    g3->addWidget(rotuloDireita(QStringLiteral("Tipo:"), p3), l3, 0);
    g3->addWidget(CmbTipoA, l3++, 1, Qt::AlignLeft);
    g3->addWidget(rotuloDireita(QStringLiteral("Valor:"), p3), l3, 0);
    g3->addWidget(TxtValAv, l3++, 1);
    g3->addWidget(rotuloDireita(QStringLiteral("Dia:"), p3), l3, 0);
    g3->addWidget(TxtDiaAv, l3++, 1);
    // Each tick box pairs with the date of the same index; index 0 is captioned Extra 1. A date
    // counts only while its box is ticked.
    for (int i = 0; i < 2; ++i) {
        CKEx[i] = new QCheckBox(QStringLiteral("Extra %1:").arg(i + 1), p3);
        CKEx[i]->setObjectName(QStringLiteral("CKEx(%1)").arg(i));
        TxtData[i] = new QDateEdit(p3);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        TxtData[i]->setMinimumWidth(120);
        TxtData[i]->setDate(QDate::currentDate());
        g3->addWidget(CKEx[i], l3, 0, Qt::AlignRight);
        g3->addWidget(TxtData[i], l3++, 1, Qt::AlignLeft);
    }
    g3->setRowStretch(l3, 1);
    g3->setColumnStretch(2, 1);

    // Page 4.
    QWidget* p4 = pagina(4, QString::fromUtf8("Observações"));
    auto* g4 = new QGridLayout(p4);
    TxtOb1 = caixa(QStringLiteral("TxtOb1"), p4);
    TxtOb2 = caixa(QStringLiteral("TxtOb2"), p4);
    TxtOb3 = caixa(QStringLiteral("TxtOb3"), p4);
    CKObs = new QCheckBox(QString::fromUtf8("Mostra observações na manutenção"), p4);
    CKObs->setObjectName(QStringLiteral("CKObs"));
    g4->addWidget(rotuloDireita(QString::fromUtf8("Observações:"), p4), 0, 0);
    g4->addWidget(TxtOb1, 0, 1);
    g4->addWidget(TxtOb2, 1, 1);
    g4->addWidget(TxtOb3, 2, 1);
    g4->addWidget(CKObs, 3, 1);
    g4->setRowStretch(4, 1);
}

// Abar_ToolClick tells the tools apart by nome, not by id or caption. A caption can change freely,
// but a new name needs the same change there.
void FrmTerceirosFicha::constroiBarra()
{
    using namespace Barras;
    auto ferramenta = [](int id, const QString& nome, const QString& legenda, const QString& dica = {}) {
        Ferramenta f;
        f.id = id;
        f.nome = nome;
        f.legenda = legenda;
        f.dica = dica;
        return f;
    };
    auto separador = [](int id) {
        Ferramenta f;
        f.id = id;
        f.separador = true;
        return f;
    };
    Banda barra;
    barra.nome = kBandaFerramentas;
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = kBandaFerramentas;
    barra.ferramentas << ferramenta(2, QStringLiteral("Guardar"), QStringLiteral("Guardar"), QString::fromUtf8("Guarda alterações"))
                      << ferramenta(0, QStringLiteral("Novo"), QStringLiteral("Novo"), QStringLiteral("Insere novo registo"))
                      << ferramenta(1, QStringLiteral("Eliminar"), QStringLiteral("Eliminar"), QStringLiteral("Eliminar registo"))
                      << separador(4) << ferramenta(5, QStringLiteral("Mercadorias"), QStringLiteral("Mercadorias"))
                      << ferramenta(6, QStringLiteral("Extracto"), QStringLiteral("Extracto"))
                      << ferramenta(7, QStringLiteral("Dividas"), QStringLiteral("Em divida"))
                      << ferramenta(8, QStringLiteral("Descontos"), QStringLiteral("Descontos")) << separador(9)
                      << ferramenta(10, QStringLiteral("EMail"), QStringLiteral("e-Mail"));
    Disposicao d;
    d.bandas << barra;
    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // The article movements need the main window that opens them.
    Abar->activaFerramenta(kBandaFerramentas, QStringLiteral("Mercadorias"),
                           m_principal && m_principal->temJanela(QString::fromLatin1(Janelas::kJanelaMovimentosArtigos)));
    connect(Abar, &Barra::ferramentaClicada, this, &FrmTerceirosFicha::Abar_ToolClick);
}

void FrmTerceirosFicha::ligaControlos()
{
    // This signal also fires when code changes the index. Code that fills the lists must therefore
    // set m_carregando or block the signals, or a new record would be started or the currency
    // checked.
    connect(CmbTipo2, &QComboBox::currentIndexChanged, this, [this] { CmbTipo2_Click(); });
    connect(CmbMoeda, &QComboBox::currentIndexChanged, this, [this] { CmbMoeda_Click(); });
    // Reacts to every change of the text, typed or set by code, so loading a record with another
    // name also refreshes the title.
    connect(TxtNome, &QLineEdit::textChanged, this, [this] { actualizaLegenda(); });
    connect(picProcuraTer, &QToolButton::clicked, this, [this] { picProcuraTer_Click(); });
    connect(picProcuraArt, &QToolButton::clicked, this, [this] { picProcuraArt_Click(); });
    // The toggled signal comes only when the tick really changes, which is why Limpar and
    // mostraFicha also set the enabled state directly.
    for (int i = 0; i < 2; ++i)
        connect(CKEx[i], &QCheckBox::toggled, TxtData[i], &QWidget::setEnabled);
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int i) { iTabActual = i + 1; });
}

// ---- Lists -------------------------------------------------------------------------------------

void FrmTerceirosFicha::Carrega()
{
    // The former value is kept and put back, not cleared, because a caller may already be loading,
    // as the constructor is. The other methods that set the flag do the same.
    const bool antes = m_carregando;
    m_carregando = true;
    const Terceiros::Listas l = Terceiros::leListas(m_db);
    Controlos::refazLista(CmbExp, l.expedicoes);
    Controlos::refazLista(CmbBanco, l.bancos);
    Controlos::refazLista(CmbPais, l.paises);
    Controlos::refazLista(CmbZona, l.zonas);
    const qint64 moedaAntes = codigoDe(CmbMoeda);
    Controlos::refazLista(CmbMoeda, l.moedas);
    // The active currency is offered only when none was chosen before the refill; an existing
    // choice is not overridden by it.
    if (moedaAntes == 0)
        escolheCodigo(CmbMoeda, ctx().byMoedaActiva);
    // Recorded by hand, since CmbMoeda_Click returns at once during loading and would leave the
    // fallback index out of date.
    m_moedaAnterior = CmbMoeda->currentIndex();
    Controlos::refazLista(CmbVend, l.vendedores);
    Controlos::refazLista(CmbIsis, l.isencoes);
    Controlos::refazLista(CmbPagamentos, l.pagamentos);
    Controlos::refazLista(CmbCobs, l.cobradores);

    // The type is remembered by its text because its index may differ once the list has been read
    // again.
    const QString tipoAntes = CmbTipo->currentText();
    {
        const QSignalBlocker b1(CmbTipo);
        const QSignalBlocker b2(CmbTipo2);
        CmbTipo->clear();
        CmbTipo2->clear();
        // One loop fills both lists, which keeps their indexes paired. If the types cannot be
        // read, both lists stay empty.
        if (const auto tipos = TiposTerceiro::lista(m_db))
            for (const TiposTerceiro::Linha& t : *tipos) {
                CmbTipo->addItem(t.abrv);
                CmbTipo2->addItem(t.nome);
            }
        // A type that no longer exists gives index -1 here, and the next step then falls back to
        // the first entry.
        if (!tipoAntes.isEmpty())
            CmbTipo->setCurrentIndex(CmbTipo->findText(tipoAntes, Qt::MatchExactly));
        if (CmbTipo->count() > 0 && CmbTipo->currentIndex() < 0)
            CmbTipo->setCurrentIndex(0);
        CmbTipo2->setCurrentIndex(CmbTipo->currentIndex());
    }
    {
        const QSignalBlocker b(CmbTipoPreco);
        CmbTipoPreco->clear();
        // Each text equals its own index. leFicha stores the index while mostraFicha searches for
        // the text, so both must keep agreeing.
        CmbTipoPreco->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        CmbTipoPreco->setCurrentIndex(0);
    }
    m_carregando = antes;
    // Shown last, when the lists are filled and the loading flag is back to its former value; a
    // list that failed does not stop the others.
    for (const QString& f : l.falhas)
        Prompt::mensagem(f);
}

// Selects a type in both lists by its exact abbreviation; an unknown one changes nothing. Callers
// set m_carregando first, because moving CmbTipo2 runs CmbTipo2_Click, which would otherwise go on
// to Novo and replace the record.
void FrmTerceirosFicha::MudaTipo(const QString& st)
{
    int achado = -1;
    for (int i = 0; i < CmbTipo->count(); ++i)
        if (CmbTipo->itemText(i) == st)
            achado = i;
    if (achado < 0)
        return;
    CmbTipo->setCurrentIndex(achado);
    CmbTipo2->setCurrentIndex(achado);
}

void FrmTerceirosFicha::CmbTipo2_Click()
{
    if (!m_carregando && !ctx().bCarregando && m_alteracoes && !m_alteracoes->podeDescartar()) {
        // The record stays, and with it its type.
        const QSignalBlocker b(CmbTipo2);
        // CmbTipo has not moved yet and still holds the record's type, so the visible list can be
        // put back from it. The blocked signals keep this from calling the handler again.
        CmbTipo2->setCurrentIndex(CmbTipo->currentIndex());
        return;
    }
    // The hidden list follows even during loading, to keep the pair aligned; only the new record
    // below is left out then.
    CmbTipo->setCurrentIndex(CmbTipo2->currentIndex());
    if (m_carregando || ctx().bCarregando)
        return;
    Novo();
}

// Sets the currency without running CmbMoeda_Click, which would query the movements again, and
// makes this index the one to return to.
void FrmTerceirosFicha::escolheMoeda(int indice)
{
    const QSignalBlocker b(CmbMoeda);
    CmbMoeda->setCurrentIndex(indice);
    m_moedaAnterior = indice;
}

// A third party with current-account movements keeps its currency: the choice is undone.
void FrmTerceirosFicha::CmbMoeda_Click()
{
    if (m_carregando || ctx().bCarregando)
        return;
    const qint32 codigo = Terceiros::codigoDoTexto(TxtCodigo->text());
    // A window without a code has no account to check, so any currency is accepted.
    if (codigo > 0) {
        const ResultadoDe<qint64> n = Terceiros::contaMovimentos(m_db, CmbTipo->currentText(), codigo);
        // When the count cannot be read the change is refused, as if there were movements. With
        // index 2 accepted before and 3 chosen now, the list goes back to 2.
        if (!n) {
            falhaBD(n);
            escolheMoeda(m_moedaAnterior);
            return;
        }
        if (*n > 0) {
            Prompt::mensagem(Terceiros::mensagemMoedaComMovimentos());
            escolheMoeda(m_moedaAnterior);
            return;
        }
    }
    // Reached only when the change is accepted; it becomes the choice that a later refusal
    // restores.
    m_moedaAnterior = CmbMoeda->currentIndex();
}

// ---- The record --------------------------------------------------------------------------------

void FrmTerceirosFicha::Limpar()
{
    const bool antes = m_carregando;
    m_carregando = true;
    // Zero means no code: CmbMoeda_Click and TxtCodigo_LostFocus act only on codes above 0.
    TxtCodigo->setText(QStringLiteral("0"));
    for (QLineEdit* e : {TxtNome, TxtContacto, TxtEMail, TxtMorada1, TxtMorada2, TxtPostal1, TxtPostal2, TxtLocalidade,
                         TxtTel1, TxtTel2, TxtFax, TxtTelex, TxtContrib, TxtConta, TxtSegCre, TxtOb1, TxtOb2, TxtOb3})
        e->clear();
    // The first entry, or no selection when the list is empty, as after a failed read.
    for (QComboBox* c : {CmbExp, CmbBanco, CmbPais, CmbZona, CmbVend, CmbIsis, CmbPagamentos, CmbCobs, CmbTipoPreco})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    {
        const QSignalBlocker b(CmbMoeda);
        // The first entry is never picked by this loop, and without a match the list keeps the
        // currency it had.
        for (int i = 0; i < CmbMoeda->count(); ++i)
            if (CmbMoeda->itemData(i).toLongLong() == ctx().byMoedaActiva && i > 0)
                CmbMoeda->setCurrentIndex(i);
        m_moedaAnterior = CmbMoeda->currentIndex();
    }
    TxtPlafond->setText(textoNumero(0));
    TxtDesc1->setText(textoNumero(0));
    TxtDesc2->setText(textoNumero(0));
    txtRet->setText(textoNumero(0));
    CKObs->setChecked(false);
    for (int i = 0; i < 2; ++i) {
        TxtData[i]->setDate(QDate::currentDate());
        CKEx[i]->setChecked(false);
        // Needed even after the tick is removed: a box that was already clear emits no signal, and
        // its date would stay enabled.
        TxtData[i]->setEnabled(false);
    }
    CmbTipoA->setCurrentIndex(-1);
    TxtValAv->setText(textoNumero(0));
    TxtDiaAv->setText(QStringLiteral("0"));
    ckAutoFac->setChecked(false);
    m_carregando = antes;
    // Comes last because filling the boxes above counts as editing for the tracker too.
    if (m_alteracoes)
        m_alteracoes->limpa();
}

// Copies a loaded record into the controls. The type and code are not touched: Existe has already
// set them, after clearing the window.
void FrmTerceirosFicha::mostraFicha(const Terceiros::Ficha& f)
{
    const bool antes = m_carregando;
    m_carregando = true;
    TxtNome->setText(f.nome);
    TxtContacto->setText(f.contacto);
    TxtEMail->setText(f.email);
    TxtMorada1->setText(f.morada1);
    TxtMorada2->setText(f.morada2);
    // A negative second part means there is none. So 1000 with 5 shows as 1000 and 005, 1000 with
    // -1 leaves the second box empty, and 0 with -1 leaves both empty.
    TxtPostal1->setText(f.postal1 > 0 || f.postal2 >= 0 ? QString::number(f.postal1) : QString());
    TxtPostal2->setText(f.postal2 >= 0 ? QString::number(f.postal2).rightJustified(3, QLatin1Char('0')) : QString());
    TxtLocalidade->setText(f.localidade);
    TxtTel1->setText(f.telefone1);
    TxtTel2->setText(f.telefone2);
    TxtFax->setText(f.fax);
    TxtTelex->setText(f.telemovel);
    TxtContrib->setText(f.contribuinte);
    TxtConta->setText(f.conta);
    TxtSegCre->setText(f.seguro);
    escolheCodigo(CmbExp, f.expedicao);
    escolheCodigo(CmbBanco, f.banco);
    escolheCodigo(CmbPais, f.pais);
    escolheCodigo(CmbZona, f.zona);
    {
        const QSignalBlocker b(CmbMoeda);
        // Cleared first, because Limpar has just proposed the active currency: a record without
        // one, or with 0, must show none instead of that proposal.
        CmbMoeda->setCurrentIndex(-1);
        if (f.moeda && *f.moeda != 0)
            escolheCodigo(CmbMoeda, *f.moeda);
        m_moedaAnterior = CmbMoeda->currentIndex();
    }
    escolheCodigo(CmbVend, f.vendedor);
    escolheCodigo(CmbIsis, f.isencao);
    escolheCodigo(CmbPagamentos, f.condicoes);
    escolheCodigo(CmbCobs, f.cobrador);
    TxtPlafond->setText(Controlos::textoDinheiro(f.plafond));
    // A price level outside 0 to 3 has no entry, and the list then stays on the 0 set by Limpar.
    if (const int i = CmbTipoPreco->findText(QString::number(f.nivelPreco)); i >= 0)
        CmbTipoPreco->setCurrentIndex(i);
    TxtDesc1->setText(textoNumero(f.desconto1));
    TxtDesc2->setText(textoNumero(f.desconto2));
    TxtOb1->setText(f.obs1);
    TxtOb2->setText(f.obs2);
    TxtOb3->setText(f.obs3);
    CKObs->setChecked(f.mostraObs);
    txtRet->setText(textoNumero(f.retencao));
    // There is no separate flag in the record: having a deactivation date is what ticks the box.
    CKDes->setChecked(f.desactivado.has_value());
    labDDesactivado->setText(f.desactivado ? QLocale().toString(*f.desactivado, QLocale::ShortFormat) : QString());
    ckAutoFac->setChecked(f.autoFacturacao);

    const Terceiros::Avenca& a = f.avenca;
    // A period outside 0 to 4 shows no selection, which leFicha later reads as 0.
    CmbTipoA->setCurrentIndex(a.periodo >= 0 && a.periodo <= 4 ? a.periodo : -1);
    TxtValAv->setText(Controlos::textoDinheiro(a.valor));
    TxtDiaAv->setText(QString::number(a.dia));
    const std::optional<QDate> extras[2] = {a.extra1, a.extra2};
    for (int i = 0; i < 2; ++i) {
        TxtData[i]->setDate(extras[i] ? noAnoCorrente(*extras[i]) : QDate(QDate::currentDate().year(), 1, 1));
        CKEx[i]->setChecked(extras[i].has_value());
        // Set directly because the toggled signal is not sent when the tick was already in this
        // state.
        TxtData[i]->setEnabled(extras[i].has_value());
    }
    // Without a fee line, today's date replaces the 1 January set above, as in a cleared window.
    if (!a.linha)
        for (QDateEdit* d : TxtData)
            d->setDate(QDate::currentDate());
    txtArtAv->setText(a.artigo);
    labArtAvNome->setText(a.nomeArtigo);
    m_carregando = antes;
}

// Gathers the controls into a record, the counterpart of mostraFicha. It checks nothing and takes
// an unreadable amount as 0, so Gravar tests the number boxes before calling it.
Terceiros::Ficha FrmTerceirosFicha::leFicha() const
{
    Terceiros::Ficha f;
    f.tipo = CmbTipo->currentText();
    f.codigo = Terceiros::codigoDoTexto(TxtCodigo->text());
    f.nome = TxtNome->text();
    f.contacto = TxtContacto->text();
    f.email = TxtEMail->text();
    f.morada1 = TxtMorada1->text();
    f.morada2 = TxtMorada2->text();
    f.postal1 = int(ModMain::valorInicial(TxtPostal1->text()));
    // An empty box becomes -1 so that it stays distinct from a typed 000, which is 0; mostraFicha
    // makes the same distinction.
    f.postal2 = TxtPostal2->text().trimmed().isEmpty() ? -1 : int(ModMain::valorInicial(TxtPostal2->text()));
    f.localidade = TxtLocalidade->text();
    f.telefone1 = TxtTel1->text();
    f.telefone2 = TxtTel2->text();
    f.fax = TxtFax->text();
    f.telemovel = TxtTelex->text();
    f.contribuinte = TxtContrib->text();
    f.expedicao = int(codigoDe(CmbExp));
    f.banco = int(codigoDe(CmbBanco));
    f.conta = TxtConta->text();
    f.seguro = TxtSegCre->text();
    f.pais = int(codigoDe(CmbPais));
    f.zona = int(codigoDe(CmbZona));
    // Without a choice the currency stays unset in the record rather than being stored as 0.
    if (codigoDe(CmbMoeda) != 0)
        f.moeda = int(codigoDe(CmbMoeda));
    f.vendedor = int(codigoDe(CmbVend));
    f.plafond = numeroDe(TxtPlafond).value_or(0);
    f.nivelPreco = std::max(0, CmbTipoPreco->currentIndex());
    f.desconto1 = numeroDe(TxtDesc1).value_or(0);
    f.desconto2 = numeroDe(TxtDesc2).value_or(0);
    f.isencao = int(codigoDe(CmbIsis));
    f.condicoes = int(codigoDe(CmbPagamentos));
    f.cobrador = int(codigoDe(CmbCobs));
    f.obs1 = TxtOb1->text();
    f.obs2 = TxtOb2->text();
    f.obs3 = TxtOb3->text();
    f.mostraObs = CKObs->isChecked();
    f.retencao = numeroDe(txtRet).value_or(0);
    // Ticked: the date shown, or today's when none is shown yet (an invalid date).
    if (CKDes->isChecked())
        f.desactivado = QLocale().toDate(labDDesactivado->text(), QLocale::ShortFormat);
    f.autoFacturacao = ckAutoFac->isChecked();
    // No selection has index -1 and is stored as 0, the blank entry.
    f.avenca.periodo = std::max(0, CmbTipoA->currentIndex());
    f.avenca.valor = numeroDe(TxtValAv).value_or(0);
    f.avenca.dia = int(ModMain::valorInicial(TxtDiaAv->text()));
    f.avenca.artigo = txtArtAv->text();
    // An unticked extra leaves its date unset, whatever the disabled box shows. A ticked one is
    // saved with the year on screen: a stored 15-06-2019 shown in 2025 is saved as 15-06-2025 if
    // left alone.
    if (CKEx[0]->isChecked())
        f.avenca.extra1 = TxtData[0]->date();
    if (CKEx[1]->isChecked())
        f.avenca.extra2 = TxtData[1]->date();
    return f;
}

void FrmTerceirosFicha::Existe()
{
    // Both are read before Limpar runs, since it resets the code box to 0.
    const qint32 codigo = Terceiros::codigoDoTexto(TxtCodigo->text());
    const QString tipo = CmbTipo->currentText();
    if (m_alteracoes && m_alteracoes->existem()) {
        // Compared with what the window shows, not with the database; the type counts too, because
        // the same code can exist under two types.
        const bool mesmo = codigo == TempCodigo && tipo == m_tipoMostrado;
        // The record being edited asked for again (the code box left as it was): its edits stay.
        // Another one: loaded only when the user drops the edits; otherwise the window goes
        // back to the record it shows.
        if (mesmo || !m_alteracoes->podeDescartar()) {
            const bool antes = m_carregando;
            m_carregando = true;
            TxtCodigo->setText(QString::number(TempCodigo));
            // With m_carregando set, going back to the former type does not start a new record.
            MudaTipo(m_tipoMostrado);
            m_carregando = antes;
            // The title follows changes of the name only, so after putting back just the code and
            // type it must be refreshed here.
            actualizaLegenda();
            return;
        }
    }
    TempCodigo = codigo;
    TempTipo = tipo;
    Limpar();
    {
        const bool antes = m_carregando;
        m_carregando = true;
        // Limpar has set the box to 0, so the code asked for is written back, and the type
        // selected again, before the search.
        TxtCodigo->setText(QString::number(codigo));
        MudaTipo(tipo);
        m_carregando = antes;
    }
    m_tipoMostrado = tipo;
    const ResultadoDe<std::optional<Terceiros::Ficha>> r = Terceiros::carrega(m_db, tipo, codigo);
    // There are three outcomes. A failure is reported and leaves the window cleared; a code
    // without a record also leaves it cleared, under that code and ready to be filled in; a record
    // found is shown.
    if (!r) {
        falhaBD(r);
        return;
    }
    if (*r)
        mostraFicha(**r);
    // Showing the record has changed the controls, and that must not count as the user's work.
    m_alteracoes->limpa();
}

void FrmTerceirosFicha::Novo()
{
    if (m_alteracoes && !m_alteracoes->podeDescartar())
        return;
    Limpar();
    m_tipoMostrado = CmbTipo->currentText();
    // The tick in CKP goes along as the choice to look for the next free code. If this fails, the
    // window stays cleared with code 0.
    const ResultadoDe<qint32> r = Terceiros::proximoCodigo(m_db, CmbTipo->currentText(), CKP->isChecked());
    if (!r) {
        falhaBD(r);
        return;
    }
    {
        const bool antes = m_carregando;
        m_carregando = true;
        TxtCodigo->setText(QString::number(*r));
        m_carregando = antes;
    }
    TabStrip1->setCurrentIndex(0);
    // The code offered counts as the one shown. Leaving the code box unchanged while filling in a
    // new record is then recognised by Existe as the same record, and what was typed stays.
    TempCodigo = *r;
    TxtContrib->setFocus();
}

// Leaves an empty window with the cursor in the code box. Leaving that box with a code above 0
// then loads the record through Existe.
void FrmTerceirosFicha::Abrir()
{
    if (!m_alteracoes->podeDescartar())
        return;
    Limpar();
    TxtCodigo->setFocus();
}

bool FrmTerceirosFicha::EliminaTerceiro()
{
    Terceiros::PedidoEliminacao p;
    p.tipo = CmbTipo->currentText();
    // The text on screen and the code last loaded or offered both go along; they differ when the
    // box was changed but its record not yet loaded.
    p.textoCodigo = TxtCodigo->text();
    p.codigoCarregado = TempCodigo;
    p.utilizador = ctx().iCodUtil;
    // The question is passed as a function, so elimina decides if and when it is asked. The window
    // is cleared only after success; otherwise the record stays on screen.
    const Resultado r = Terceiros::elimina(
        m_db, p, [] { return Prompt::mensagem(Terceiros::perguntaEliminar()) == Prompt::Sim; });
    if (!r) {
        falhaBD(r);
        return false;
    }
    Limpar();
    Prompt::mensagem(Terceiros::mensagemEliminado());
    return true;
}

// Only informs: it returns nothing, so an invalid number does not by itself stop a save.
void FrmTerceirosFicha::VerificaContribuinte()
{
    if (!ModMain::ContribuinteValido(TxtContrib->text()))
        Prompt::mensagem(ModMain::textoContribuinteInvalido(), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Protector da base de dados"));
}

void FrmTerceirosFicha::Gravar()
{
    // Ends the save while the number boxes are not ready, before leFicha could turn an unreadable
    // amount into 0.
    if (!Controlos::numerosProntos(this))
        return;
    Terceiros::PedidoGravacao p;
    p.ficha = leFicha();
    p.textoCodigo = TxtCodigo->text();
    p.codigoCarregado = TempCodigo;
    p.utilizador = ctx().iCodUtil;
    p.hoje = QDate::currentDate();
    // While the company uses document management, each save rewrites the third party's file.
    if (ctx().bExpPelmora)
        p.exporta = [](QSqlDatabase db, const QString& tipo, qint32 de, qint32 ate) {
            // The user and the folder are read from the context when the export runs, not when the
            // request is prepared; the code range comes from the caller of this function.
            return GestaoDocumental::exportaTerceiros(db, ctx().iCodUtil, ctx().sPelmoraDir, tipo, de, ate);
        };
    Terceiros::ChamadasGravacao c;
    // Notices and the question raised during the save come back through these two functions; only
    // an explicit yes confirms the change.
    c.avisa = [](const Prompt::Mensagem& m) { Prompt::mensagem(m); };
    c.confirmaAlteracao = [](const Prompt::Mensagem& m) { return Prompt::mensagem(m) == Prompt::Sim; };
    const Terceiros::ResultadoGravacao r = Terceiros::grava(m_db, p, c);
    if (!r) {
        // The message comes before the focus, so the user returns from it straight to the currency
        // box. The edits remain marked as unsaved.
        falhaBD(r);
        if (r.focoMoeda)
            CmbMoeda->setFocus();
        return;
    }
    // Done only after a successful save, and before the export warning, because a failed export
    // does not undo the record.
    m_alteracoes->limpa();
    if (r.desactivado)
        labDDesactivado->setText(QLocale().toString(*r.desactivado, QLocale::ShortFormat));
    if (!r.avisoExportacao.isEmpty())
        Prompt::mensagem(QStringLiteral("O terceiro foi gravado, mas a exportação para a gestão documental falhou:\n")
                             + r.avisoExportacao,
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
}

void FrmTerceirosFicha::falhaBD(const Resultado& r)
{
    // The error code, when there is one, is put directly before the message with no separator
    // added here.
    Prompt::mostraFalha(r, {r.codigo.isEmpty() ? r.mensagem : r.codigo + r.mensagem, QString(), Prompt::Botoes::Ok,
                            Prompt::Icone::Nenhum, 0});
}

// ---- Searches, postal codes, mail --------------------------------------------------------------

void FrmTerceirosFicha::escolhaEscrita(qint16 codigo)
{
    // 1 is the number that F9 in the code box passes to the search, in eventFilter. The article
    // search passes 3 and needs no further step here.
    if (codigo == 1) {
        // The visible type list is aligned with the hidden one silently: its handler would start a
        // new record just before Existe loads the one chosen.
        CmbTipo2->blockSignals(true);
        CmbTipo2->setCurrentIndex(CmbTipo->currentIndex());
        CmbTipo2->blockSignals(false);
        Existe();
    }
}

void FrmTerceirosFicha::picProcuraTer_Click()
{
    if (const auto e = FrmLocaliza::escolheTerceiro(m_db, CmbTipo->currentText(), this))
        if (const qint32 c = Terceiros::codigoDoTexto(e->codigo.toString()); c > 0)
            TxtCodigo->setText(QString::number(c));
    // Runs even when the search was cancelled or gave no valid code. With pending edits and the
    // same code and type, Existe then leaves the record as it is.
    Existe();
}

void FrmTerceirosFicha::picProcuraArt_Click()
{
    FrmLocArt::pesquisa(m_db, {this, 3}, this);
}

void FrmTerceirosFicha::TxtPostal1_GotFocus()
{
    // Remembers the code as it was on entering the box, for the comparison made on leaving it.
    TempCp1 = ModMain::valorInicial(TxtPostal1->text());
    TempCp2 = ModMain::valorInicial(TxtPostal2->text());
}

void FrmTerceirosFicha::TxtPostal1_LostFocus()
{
    const qint32 cp1 = ModMain::valorInicial(TxtPostal1->text());
    // Passing through the box without changing it must not overwrite a locality the user typed.
    if (cp1 == TempCp1 && ModMain::valorInicial(TxtPostal2->text()) == TempCp2)
        return;
    TempCp1 = cp1;
    const ResultadoDe<std::optional<QString>> r = Terceiros::localidadePostal(m_db, cp1);
    if (!r) {
        falhaBD(r);
        return;
    }
    // A code that the table lacks clears the locality, leaving the box free for a new one, which
    // TxtLocalidade_LostFocus then adds. A failed query leaves the text unchanged.
    TxtLocalidade->setText(r->value_or(QString()));
}

// A postal code that the table lacks is added with the locality typed; failures are ignored.
void FrmTerceirosFicha::TxtLocalidade_LostFocus()
{
    const qint32 cp1 = ModMain::valorInicial(TxtPostal1->text());
    if (cp1 > 0 && !TxtLocalidade->text().trimmed().isEmpty())
        Terceiros::acrescentaPostal(m_db, cp1, TxtLocalidade->text());
}

void FrmTerceirosFicha::TxtCodigo_LostFocus()
{
    // An empty box or a 0 loads nothing, so the user can leave the box of a cleared window.
    if (Terceiros::codigoDoTexto(TxtCodigo->text()) > 0)
        Existe();
}

void FrmTerceirosFicha::enviaEMail()
{
    // Uses the address on screen, saved or not; an empty URL is the sign of an invalid one.
    const QUrl url = Correio::urlMailto(TxtEMail->text());
    if (url.isEmpty()) {
        Prompt::mensagem(QString::fromUtf8("Endereço de correio inválido: ") + TxtEMail->text(), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao);
        return;
    }
    Correio::Mensagem m;
    // The recipient is taken from the URL in decoded form, so percent escapes do not end up in the
    // address.
    m.para << url.path(QUrl::FullyDecoded);
    QString erro;
    if (!Correio::envia(m, &erro))
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
}

// Changes only the text; the record is loaded by a later Existe, for instance when the box loses
// the focus.
void FrmTerceirosFicha::defineCodigo(qint32 codigo)
{
    TxtCodigo->setText(QString::number(codigo));
}

void FrmTerceirosFicha::Abar_ToolClick(int, const QString& nome)
{
    if (nome == QLatin1String("Mercadorias")) {
        bool ok = false;
        // These tools need a whole number in the code box. An empty text fails the conversion and
        // nothing opens, without a message.
        const qint32 codigo = TxtCodigo->text().trimmed().toInt(&ok);
        if (ok)
            Janelas::abreMovimentosTerceiro(m_principal, CmbTipo->currentText(), codigo);
        return;
    }
    if (nome == QLatin1String("Extracto") || nome == QLatin1String("Dividas")) {
        bool ok = false;
        const qint32 codigo = TxtCodigo->text().trimmed().toInt(&ok);
        if (!ok)
            return;
        if (nome == QLatin1String("Extracto"))
            FrmTerceirosExt::mostra(this, m_db, CmbTipo->currentText(), codigo);
        else
            FrmTerceirosPend::mostra(this, m_db, CmbTipo->currentText(), codigo);
        return;
    }
    if (nome == QLatin1String("Guardar"))
        Gravar();
    else if (nome == QLatin1String("Novo"))
        Novo();
    else if (nome == QLatin1String("Eliminar"))
        EliminaTerceiro();
    else if (nome == QLatin1String("EMail"))
        enviaEMail();
    else if (nome == QLatin1String("Descontos"))
        abreDescontos();
}

void FrmTerceirosFicha::abreDescontos()
{
    // The conditions are changed there: a user who may not change third parties is told now.
    Resultado falha;
    // A false answer has two meanings: if falha holds an error the permission could not be read,
    // and that error is shown; otherwise the user lacks the permission.
    if (!Empresas::TemPermissao(m_db, ctx().iCodUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Terceiros, &falha)) {
        if (!falha)
            falhaBD(falha);
        else
            Prompt::mensagem(QString::fromUtf8("Você não tem permissão para alterar terceiros!"), Prompt::Botoes::Ok,
                             Prompt::Icone::Exclamacao, QStringLiteral("Acesso negado"));
        return;
    }
    const qint32 codigo = Terceiros::codigoDoTexto(TxtCodigo->text());
    FrmTerceirosDesc d(m_db, CmbTipo->currentText(), this);
    // The dialog gets the code and both of its loads before exec, which returns only when it is
    // closed.
    d.CodigoC = codigo;
    d.CarregaD(codigo);
    d.CarregaP(codigo);
    d.exec();
}

void FrmTerceirosFicha::actualizaLegenda()
{
    // The type and code are joined without a space: type CL, code 12 and name Loja give "CL12
    // Loja". An unreadable code appears as whatever codigoDoTexto returns for it.
    setWindowTitle(CmbTipo->currentText() + QString::number(Terceiros::codigoDoTexto(TxtCodigo->text()))
                   + QLatin1Char(' ') + TxtNome->text());
}

// ---- Window ------------------------------------------------------------------------------------

void FrmTerceirosFicha::mostra()
{
    if (m_dentroPrincipal && m_principal) {
        m_principal->acolhe(this);
        // Once inside the main window, the frame around this widget is what needs the size; the
        // constructor's resize reached only the widget itself.
        if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget()))
            s->resize(px(kLarguraFichaTerceiro), px(kAlturaFichaTerceiro));
    } else {
        show();
    }
}

bool FrmTerceirosFicha::eventFilter(QObject* objecto, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(objecto);
    // isAncestorOf is true only for widgets in the same window, so dialogs opened from here keep
    // their own handling of Enter and F9.
    if (!w || (w != this && !isAncestorOf(w)))
        return QMainWindow::eventFilter(objecto, evento);
    switch (evento->type()) {
    case QEvent::FocusIn:
        if (w == TxtPostal1)
            TxtPostal1_GotFocus();
        break;
    case QEvent::FocusOut:
        // Only a move to another control of the window: a message box or another window
        // taking the focus is no leaving.
        if (const Qt::FocusReason m = static_cast<QFocusEvent*>(evento)->reason();
            m == Qt::ActiveWindowFocusReason || m == Qt::PopupFocusReason)
            break;
        // Leaving the second postal box pads it to three digits, so 7 becomes 007, while an empty
        // box stays empty. The code box is ignored while m_carregando is set, so that a load does
        // not start another.
        if (w == TxtPostal1)
            TxtPostal1_LostFocus();
        else if (w == TxtPostal2 && !TxtPostal2->text().trimmed().isEmpty())
            TxtPostal2->setText(QString::number(ModMain::valorInicial(TxtPostal2->text())).rightJustified(3, QLatin1Char('0')));
        else if (w == TxtLocalidade)
            TxtLocalidade_LostFocus();
        else if (w == TxtCodigo && !m_carregando)
            TxtCodigo_LostFocus();
        break;
    case QEvent::MouseButtonPress:
        // Makes the text beside the tick box clickable, since a separate label does not toggle it
        // by itself.
        if (w == Label26) {
            CKP->setChecked(!CKP->isChecked());
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Tried before the other keys; a key it handles goes no further.
        if (Moldura::escFecha(this, w, k))
            return true;
        if (k->key() == Qt::Key_F9 && w == TxtCodigo) {
            // Passes 1, the number escolhaEscrita tests before loading the record chosen.
            FrmLocaliza::pesquisa(m_db, {this, 1}, this);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (w == txtArtAv)
                return true;   // Enter in the fee article box does nothing
            // Enter moves on to the next control, as Tab does, and is consumed so that the current
            // control does not also act on it.
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(objecto, evento);
}

void FrmTerceirosFicha::closeEvent(QCloseEvent* e)
{
    // The option is stored on closing, not when it is ticked, as the 1 or 0 that the constructor
    // reads back.
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kValorOpcao, CKP->isChecked() ? 1 : 0);
    setWindowTitle(QString());
    QMainWindow::closeEvent(e);
}

void FrmTerceirosFicha::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Comes after the base class has handled the new size, and is repeated at each resize so that
    // the background fits it.
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
