#include "shell/FrmMain.h"

#include "data/ModBD.h"
#include "platform/Barras.h"
#include "platform/Colocacao.h"
#include "platform/IconePrograma.h"
#include "platform/Processos.h"
#include "base/Texto1252.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/empresa/AberturaEmpresa.h"
#include "shell/EstadoPrograma.h"
#include "shell/Arranque.h"
#include "shell/Catalogo.h"
#include "shell/FrmAbout.h"
#include "shell/FrmNav.h"
#include "windows/Alteracoes.h"
#include "windows/Interfaces.h"
#include "data/administracao/Copias.h"
#include "windows/administracao/FrmCopias.h"
#include "platform/ModFUndo.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QCalendarWidget>

#include <cstdlib>
#include <functional>

using Barras::Banda;
using Barras::Disposicao;
using Barras::Ferramenta;
using Barras::TipoBanda;

namespace {

const QString kTitulo = QStringLiteral("Ovintra 2010 - Zelbor");
const QString kSemEmpresa = QStringLiteral("Nenhuma empresa aberta");
using EstadoPrograma::kLarguraNavegador;

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The companies the user may open; nothing, the user told why, when they cannot be read.
std::optional<QList<Empresas::Item>> leItensEmpresas()
{
    QSqlDatabase principal = ModBD::bdPrincipal();
    if (!principal.isOpen())
        return std::nullopt;
    auto itens = Empresas::lista(principal, ModMain::ctx().iCodUtil);
    if (!itens) {
        Prompt::mostraFalha(itens, {QString::fromUtf8("Não foi possível ler a lista de empresas.\n\n") + itens.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return std::nullopt;
    }
    return std::move(*itens);
}

// The company list, which tells the main window each time it is about to open.
class ListaEmpresas : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> aoAbrir;

    void showPopup() override
    {
        if (aoAbrir)
            aoAbrir();
        QComboBox::showPopup();
    }
};

Ferramenta ferr(int id, const char* legenda, const char* dica = "")
{
    Ferramenta f;
    f.id = id;
    f.legenda = u(legenda);
    f.dica = u(dica);
    return f;
}

Ferramenta abre(const char* legenda, const char* banda, int id = 0)
{
    Ferramenta f;
    f.id = id;
    f.legenda = u(legenda);
    f.abre = QString::fromLatin1(banda);
    return f;
}

Ferramenta nomeada(const char* nome, const char* legenda)
{
    Ferramenta f;
    f.nome = QString::fromLatin1(nome);
    f.legenda = u(legenda);
    return f;
}

Ferramenta sep(const char* titulo = "")
{
    Ferramenta f;
    f.separador = true;
    f.legenda = u(titulo);
    return f;
}

Banda banda(const char* nome, TipoBanda tipo, const char* legenda, QList<Ferramenta> ferramentas)
{
    Banda b;
    b.nome = QString::fromLatin1(nome);
    b.tipo = tipo;
    b.legenda = u(legenda);
    b.ferramentas = std::move(ferramentas);
    return b;
}

// A command that opens the named window of the catalogue.
FrmMain::Comando janela(int id, const char* nome, FrmMain::Modo modo)
{
    return FrmMain::Comando{id, nome, modo, nullptr};
}

FrmMain::Comando propria(int id, void (FrmMain::*accao)())
{
    return FrmMain::Comando{id, "", FrmMain::Modo::Propria, accao};
}

// Sends a record command to a window that takes them; any other window, or none, ignores it.
template <class Operacao>
void comandoRegisto(QWidget* w, Operacao operacao)
{
    auto* registo = dynamic_cast<Janelas::ComandosRegisto*>(w);
    if (!registo)
        return;
    try {
        operacao(*registo);
    } catch (...) {
        // A record command that fails leaves the window as it is.
    }
}

} // namespace

// --- Built-in layout -------------------------------------------------------------------------

Disposicao FrmMain::disposicaoBase()
{
    using T = TipoBanda;
    Disposicao d;
    d.bandas << banda("Menu", T::Menu, "Menu",
                      {abre("&Ficheiros", "PFiles"), abre("&Movimentos", "PMovs"), abre("&Consultas", "PCon"),
                       abre("Co&ntas correntes", "PCCO"), abre("&Utilitários", "PUtil"), abre("&Janela", "PJan"),
                       abre("&Ajuda", "PAjuda")});
    d.bandas << banda("PFiles", T::PopUp, "Ficheiros",
                      {ferr(7, "Configuração &documentos"), abre("&Terceiros", "PTer"), abre("&Produtos", "PArt"),
                       ferr(10, "Ta&belas auxiliares"), abre("Tabelas dinâmicas", "tdynas", 208), sep(),
                       ferr(13, "&Sair")});
    d.bandas << banda("PTer", T::PopUp, "Terceiros",
                      {ferr(54, "&Manutenção"), ferr(55, "&Listagem terceiros"), ferr(79, "Listagem &descontos")});
    d.bandas << banda("PArt", T::PopUp, "Produtos",
                      {ferr(56, "&Manutenção"), ferr(57, "&Listagem"), ferr(0, "Organização"), ferr(227, "&Etiquetas")});
    d.bandas << banda("tdynas", T::PopUp, "Tabelas dinâmicas", {ferr(210, "Editor"), ferr(211, "Manutenção")});
    d.bandas << banda("PMovs", T::PopUp, "Movimentos",
                      {ferr(139, "&Manutenção documentos"), sep(), ferr(17, "&Emissão documentos"),
                       ferr(193, "Emissão &Cheques"), sep(), ferr(19, "&Transformação"), ferr(20, "&Integração"),
                       ferr(181, "&Avenças")});
    d.bandas << banda("PCon", T::PopUp, "Consultas",
                      {ferr(90, "Diário &documentos"), ferr(91, "Resumo facturas por &terceiros"),
                       abre("Comissões &vendedores", "PComis"), ferr(93, "&Movimentos de artigos"),
                       ferr(23, "&Transformação"), ferr(24, "A&nálise compras/vendas"), ferr(190, "Margens Lucro"),
                       ferr(189, "Análise Gráfica"), ferr(218, "Clientes Inactivos"), ferr(225, "Outras consultas"),
                       ferr(233, "Consultas personalizadas"),
                       sep("Stocks"), ferr(194, "Diário Movimentos"), ferr(152, "Extracto de artigos"),
                       ferr(27, "&Preçário"), ferr(28, "Balancete &artigos"), ferr(29, "Balancete &terceiros"),
                       ferr(30, "&Inventário artigos"), ferr(212, "Análise ABC Artigos")});
    d.bandas << banda("PComis", T::PopUp, "Comissões vendedores",
                      {ferr(165, "por documentos"), ferr(96, "por &artigos")});
    d.bandas << banda("PCCO", T::PopUp, "Contas correntes",
                      {ferr(89, "&Lançamentos"), ferr(219, "Letras"), sep(), ferr(135, "&Diario "),
                       ferr(136, "Extracto de &movimentos"), ferr(137, "Extracto de &pendentes"), sep(),
                       ferr(33, "&Balancete"), ferr(39, "&Etiquetas"), ferr(40, "A&nálise ABC/Saldos"),
                       ferr(188, "Cobranças/Pagamentos"), ferr(38, "&Textos"), ferr(195, "Pedidos Liquidação"), sep(),
                       ferr(198, "Mapas Recapitulativos"), ferr(204, "Retenções IRS")});
    d.bandas << banda("PUtil", T::PopUp, "Utilitários",
                      {ferr(119, "&Parametros"), ferr(229, "&Empresas"), ferr(228, "Utilizadores"), sep(),
                       ferr(230, "SAF-T PT"), sep(), ferr(45, "&Cópias de segurança"), ferr(213, "Encerramento Stocks"),
                       ferr(176, "&Exportação para Contabilidade"), ferr(231, "Exportação/Importação dados"), sep(),
                       ferr(154, "&Reciclagem"), sep(), abre("Outros", "PUtil2"), sep(), ferr(221, "Fecho", "Bloqueio")});
    d.bandas << banda("PUtil2", T::PopUp, "Outros",
                      {ferr(0, "&Recuperação de tabelas"), ferr(156, "&Sincronizar contas correntes"),
                       ferr(150, "&Alteração taxas iva"), ferr(167, "&Conversão para Euro"),
                       ferr(120, "Gravar &barra de ferramentas"), sep(), ferr(226, "Procura avançada"),
                       ferr(199, "Anulação Documentos"), ferr(159, "TSQL"), ferr(191, "Configuração dados"),
                       ferr(214, "Optimizar"), ferr(197, "Permissões"), sep(), ferr(207, "Importação preços"),
                       ferr(235, "Exporta Gestão Documental")});
    d.bandas << banda("PJan", T::PopUp, "Janela",
                      {ferr(47, "&Cascata"), ferr(48, "Organiza na &Horizontal"), ferr(49, "Organiza na &Vertical"),
                       ferr(50, "&Arranja icons")});
    d.bandas << banda("PAjuda", T::PopUp, "Ajuda", {ferr(52, "&Instruções"), ferr(53, "&Sobre...")});
    d.bandas << banda("PTab", T::PopUp, "Tabelas",
                      {ferr(0, "&Armazens"), ferr(0, "&Bancos"), ferr(0, "&Códigos postais"),
                       ferr(0, "Co&ndições de pagamento"), ferr(0, "&Descritivos"),
                       ferr(0, "Documento&s Contas Correntes"), ferr(0, "&Escalões de desconto"), ferr(0, "&Famílias"),
                       ferr(215, "Familias Grupos"), ferr(216, "Familias contabilidade"), ferr(0, "&Isenções de IVA"),
                       ferr(0, "Meios de c&obrança"), ferr(0, "Meios de &expedição"), ferr(0, "&Moedas"),
                       ferr(0, "&Países"), ferr(0, "Ta&xas de IVA"), ferr(0, "&Tipos de terceiro"),
                       ferr(0, "&Unidades/Composições"), ferr(0, "&Vendedores"), ferr(0, "&Zonas")});
    d.bandas << banda("PEnc", T::PopUp, "Encomendas",
                      {ferr(0, "&Introdução"), ferr(0, "&Entrega"), ferr(180, "&Consulta"), ferr(220, "Desvios")});
    d.bandas << banda("Atalhos", T::Ferramentas, "Atalhos",
                      {ferr(7, "Documentos", "Configuração documentos"), ferr(54, "Terceiros"), ferr(56, "Artigos"),
                       ferr(10, "Tabelas", "Tabelas auxiliares"), sep(), ferr(139, "Movimentos"),
                       ferr(17, "Emissão de documentos")});
    d.bandas << banda("Posicao", T::Ferramentas, "Posição",
                      {nomeada("Emp", "Empresa"), nomeada("Data", "Data"), nomeada("Tipo", "Tipo")});
    Banda tcom = banda("TCom", T::Ferramentas, "Comandos",
                       {ferr(121, "Novo", "Insere novo registo"), ferr(122, "Altera", "Altera registo"),
                        ferr(123, "Eliminar", "Elimina registo"), ferr(124, "Guardar", "Grava registo"),
                        ferr(0, "Imprimir")});
    tcom.visivel = false;
    d.bandas << tcom;
    Banda tfile = banda("TFile", T::Ferramentas, "Ficheiro", {});
    tfile.visivel = false;
    d.bandas << tfile;
    Banda prog = banda("ProgBar", T::Ferramentas, "Janelas", {nomeada("Janelas", "")});
    prog.lado = Barras::Lado::Baixo;
    d.bandas << prog;
    d.bandas << banda("Status", T::Estado, "Estado",
                      {nomeada("Empresa", "Zelbor Software"), nomeada("Caps", "Caps Lock"), nomeada("Num", "Num Lock"),
                       nomeada("Ins", "Insert"), nomeada("Scroll", "Scroll Lock"), nomeada("PaneData", ""),
                       nomeada("PaneHora", ""), nomeada("Texto", "")});
    Banda nav = banda("Navegador", T::Painel, "Navegador", {nomeada("FrmNav", "")});
    nav.visivel = false;
    nav.lado = Barras::Lado::Esquerda;
    nav.largura = kLarguraNavegador;
    d.bandas << nav;
    return d;
}

// --- Command table ---------------------------------------------------------------------------

// The windows are built by the window catalogue (shell/Catalogo.cpp): a command's tools are
// enabled once its window is registered there.
const QList<FrmMain::Comando>& FrmMain::comandos()
{
    using M = Modo;
    static const QList<Comando> tabela = {
        janela(7, "FrmDocumentos", M::Modal),
        janela(10, "FrmTab", M::Modal),
        propria(13, &FrmMain::acaoSair),
        janela(15, "FrmRecibos", M::Mostra),
        janela(17, "frmEmiteDocs", M::Mostra),
        janela(19, "FrmTransf", M::Modal),
        janela(20, "FrmIntegracao", M::Modal),
        janela(23, "FrmCTransf", M::Mostra),
        janela(24, "FrmAnCV", M::Mostra),
        janela(27, "FrmPreco", M::Mostra),
        janela(28, "FrmBalArt", M::Mostra),
        janela(29, "FrmBalTer", M::Mostra),
        janela(30, "FrmInv", M::Mostra),
        janela(33, "FrmCcoBal", M::Mostra),
        janela(38, "frmCcoTextos", M::Mostra),
        janela(39, "FrmEtiq", M::Mostra),
        janela(40, "FrmAnalise", M::Mostra),
        // The companion program's jobs: 43 without a switch, 228 "/utilizadores", 229 "/empresas".
        propria(43, &FrmMain::acaoTivorn),
        janela(45, "FrmCopias", M::Mostra),
        propria(47, &FrmMain::acaoCascata),
        propria(48, &FrmMain::acaoHorizontal),
        propria(49, &FrmMain::acaoVertical),
        propria(50, &FrmMain::acaoIcones),
        // The help file does not exist yet.
        janela(52, "Ovintra.chm", M::Mostra),
        propria(53, &FrmMain::acaoSobre),
        janela(54, "FrmTerceirosFicha", M::Nova),
        janela(55, "FrmListTerc", M::Mostra),
        janela(56, "FrmProdutosFicha", M::Nova),
        janela(57, "FrmListArt", M::Mostra),
        janela(79, "FrmListDesc", M::Mostra),
        janela(89, "FrmCcoMov", M::Mostra),
        janela(90, "FrmDDocs", M::Mostra),
        janela(91, "FrmDCli", M::Mostra),
        janela(93, "FrmDCliArt", M::Mostra),
        janela(96, "FrmDVendArt", M::Mostra),
        janela(116, "FrmDocumentos", M::Modal),
        janela(117, "FrmTerceirosFicha", M::Nova),
        janela(118, "FrmProdutosFicha", M::Nova),
        janela(119, "FrmSetup", M::Modal),
        propria(120, &FrmMain::gravaBarra),
        propria(121, &FrmMain::acaoNovo),
        propria(122, &FrmMain::acaoAbrir),
        propria(123, &FrmMain::acaoEliminar),
        propria(124, &FrmMain::acaoGravar),
        propria(125, &FrmMain::acaoLimpar),
        janela(135, "FrmCcoDia", M::Mostra),
        janela(136, "FrmCcoExt", M::Mostra),
        janela(137, "FrmCCOPend", M::Mostra),
        janela(139, "FrmMan", M::Mostra),
        janela(150, "FrmUtilIva", M::Modal),
        janela(152, "FrmExtArt", M::Mostra),
        janela(154, "FrmReciclagem", M::Mostra),
        janela(156, "FrmUtilSinc", M::Modal),
        janela(159, "FrmUtilTSql", M::Mostra),
        janela(165, "FrmDVend", M::Mostra),
        janela(167, "FrmConvE", M::Modal),
        janela(176, "FrmExpCont", M::Mostra),
        janela(180, "FrmEncConsulta", M::Mostra),
        janela(181, "FrmAve", M::Modal),
        janela(188, "FrmCcoCP", M::Mostra),
        janela(189, "FrmGraf", M::Mostra),
        janela(190, "FrmMarLu", M::Mostra),
        janela(191, "FrmConfig", M::Modal),
        janela(193, "FrmCheques", M::Modal),
        janela(194, "FrmDiaMov", M::Mostra),
        janela(195, "FrmPLiq", M::Mostra),
        janela(197, "FrmUtilPerm", M::Modal),
        janela(198, "FrmMapRec", M::Mostra),
        janela(199, "FrmUtilAnulDoc", M::Modal),
        janela(204, "FrmMapRet", M::Mostra),
        janela(207, "FrmUtilImpP", M::Modal),
        janela(210, "FrmDynaToc", M::Mostra),
        janela(211, "FrmDynaTab", M::Mostra),
        janela(212, "FrmRelArtAbc", M::Mostra),
        janela(213, "FrmUtilEnc", M::Modal),
        janela(214, "frmutilopt", M::Modal),
        janela(215, "FrmGrupos", M::Mostra),
        janela(216, "FrmFamiliasPoc", M::Mostra),
        janela(218, "FrmListInactivos", M::Mostra),
        janela(219, "FrmCcoLetras", M::Mostra),
        janela(220, "FrmListEntDev", M::Mostra),
        janela(221, "FrmFecho", M::Nova),
        janela(225, "FrmListagens", M::Mostra),
        janela(226, "FrmUtilProcura", M::Mostra),
        janela(227, "FrmArtEtiq", M::Mostra),
        propria(228, &FrmMain::acaoUtilizadores),
        propria(229, &FrmMain::acaoEmpresas),
        janela(230, "FrmSaft", M::Modal),
        janela(231, "FrmExportarBD", M::Modal),
        janela(233, "FrmConsultasPer", M::Nova),
        janela(235, "FrmExpPelmora", M::Modal),
    };
    return tabela;
}

const FrmMain::Comando* FrmMain::comando(int id)
{
    for (const Comando& c : comandos())
        if (c.id == id)
            return &c;
    return nullptr;
}

bool FrmMain::comandoDisponivel(int id) const
{
    const Comando* c = comando(id);
    if (!c)
        return false;
    if (c->modo == Modo::Propria)
        return c->accao != nullptr;
    return m_catalogo->tem(QString::fromLatin1(c->janela));
}

// --- Window ----------------------------------------------------------------------------------

FrmMain::FrmMain(Ganchos ganchos, QWidget* pai)
    : FrmMain(Catalogo::programa(), std::move(ganchos), pai)
{
}

FrmMain::FrmMain(const Catalogo& catalogo, Ganchos ganchos, QWidget* pai)
    : QMainWindow(pai)
    , m_catalogo(&catalogo)
    , m_ganchos(std::move(ganchos))
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kTitulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // The work area's windows take the program's icon, not the toolkit's.
    IconePrograma::aplica();
    setWindowIcon(IconePrograma::icone());

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("MDIClient"));
    mdiArea->viewport()->installEventFilter(this);
    setCentralWidget(mdiArea);

    // The controls that live docked in the bar; until then a hidden container keeps them.
    auto* contentor = new QWidget(this);
    contentor->setObjectName(QStringLiteral("Contentor"));
    contentor->hide();

    auto* empresas = new ListaEmpresas(contentor);
    empresas->aoAbrir = [this] { releEmpresas(); };
    CmbEmpresa = empresas;
    CmbEmpresa->setObjectName(QStringLiteral("CmbEmpresa"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSizeF(8.25);
    CmbEmpresa->setFont(courier);
    CmbEmpresa->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    PData = new QWidget(contentor);
    PData->setObjectName(QStringLiteral("PData"));
    auto* l = new QHBoxLayout(PData);
    l->setContentsMargins(0, 0, 0, 0);
    TxtData = new QDateEdit(PData);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setCalendarPopup(true);
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    l->addWidget(TxtData);

    CmbTipo = new QComboBox(contentor);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    CmbTipo->setFont(arial);
    CmbTipo->addItems({QString::fromUtf8("Automática"), QStringLiteral("Manual")});

    m_paneData = new QLabel(contentor);
    m_paneData->setObjectName(QStringLiteral("PaneData"));
    m_paneHora = new QLabel(contentor);
    m_paneHora->setObjectName(QStringLiteral("PaneHora"));
    m_listaJanelas = new QTabBar(contentor);
    m_listaJanelas->setObjectName(QStringLiteral("ListaJanelas"));
    m_listaJanelas->setExpanding(false);
    m_listaJanelas->setDocumentMode(true);

    tmrMessage = new QTimer(this);
    tmrMessage->setObjectName(QStringLiteral("tmrMessage"));
    tmrMessage->setInterval(1000);
    connect(tmrMessage, &QTimer::timeout, this, [this] {
        verificaEstadoJanela();
        actualizaRelogio();
    });

    Abar = new Barras::Barra(this);
    // The window's own controls, docked into their tools by every layout that has them.
    Abar->defineControlo(QStringLiteral("Posicao"), QStringLiteral("Emp"), CmbEmpresa);
    Abar->defineControlo(QStringLiteral("Posicao"), QStringLiteral("Data"), PData);
    Abar->defineControlo(QStringLiteral("Posicao"), QStringLiteral("Tipo"), CmbTipo);
    Abar->defineControlo(QStringLiteral("Status"), QStringLiteral("PaneData"), m_paneData);
    Abar->defineControlo(QStringLiteral("Status"), QStringLiteral("PaneHora"), m_paneHora);
    Abar->defineControlo(QStringLiteral("ProgBar"), QStringLiteral("Janelas"), m_listaJanelas);
    connect(Abar, &Barras::Barra::ferramentaClicada, this, [this](int id, const QString&) { Abar_ToolClick(id); });

    connect(CmbEmpresa, &QComboBox::activated, this, [this](int) { CmbEmpresa_Click(); });
    connect(CmbTipo, &QComboBox::activated, this, [this](int) { CmbTipo_Click(); });
    connect(TxtData, &QDateEdit::editingFinished, this, [this] { TxtData_Change(); });
    connect(TxtData->calendarWidget(), &QCalendarWidget::clicked, this, [this](const QDate&) {
        QTimer::singleShot(0, this, [this] { TxtData_Change(); });
    });
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { actualizaListaJanelas(); });
    connect(m_listaJanelas, &QTabBar::tabBarClicked, this, [this](int i) {
        const auto lista = mdiArea->subWindowList();
        if (i >= 0 && i < lista.size())
            mdiArea->setActiveSubWindow(lista.at(i));
    });
}

FrmMain::~FrmMain()
{
    // The children go after this destructor, when the window is a plain widget: the work area
    // still says that its active window changed, the windows' frames that they went. Nothing
    // they say may reach this window's members any more.
    for (QObject* o : findChildren<QObject*>())
        disconnect(o, nullptr, this, nullptr);
}

FrmMain* FrmMain::instancia()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<FrmMain*>(w))
            if (!m->m_aFechar && !m->m_deReserva)
                return m;
    return nullptr;
}

QRect FrmMain::geometriaNormal(const QRect& areaDisponivel)
{
    // The frame is not part of a window's geometry: a window as large as the area would put
    // its title bar above the screen's top edge.
    QRect r(QPoint(0, 0), QSize(areaDisponivel.width() * 9 / 10, areaDisponivel.height() * 17 / 20));
    r.moveCenter(areaDisponivel.center());
    return r;
}

QWidget* FrmMain::filhoActivo() const
{
    QMdiSubWindow* s = mdiArea->activeSubWindow();
    if (!s)
        s = mdiArea->currentSubWindow();
    return s ? s->widget() : nullptr;
}

void FrmMain::notaEstado(const QString& texto)
{
    QStatusBar* sb = statusBar();
    if (auto* pane = sb->findChild<QLabel*>(QStringLiteral("Texto")); pane && pane->isVisibleTo(sb))
        pane->setText(texto);
    else
        sb->showMessage(texto, 5000);
}

QMdiSubWindow* FrmMain::abreFilho(QWidget* janela)
{
    QMdiSubWindow* s = mdiArea->addSubWindow(janela);
    s->setAttribute(Qt::WA_DeleteOnClose);
    connect(janela, &QWidget::windowTitleChanged, this, [this] { actualizaListaJanelas(); });
    connect(s, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { actualizaListaJanelas(); }); });
    s->show();
    actualizaListaJanelas();
    return s;
}

bool FrmMain::navegadorVisivel() const
{
    return Abar && Abar->bandaVisivel(QStringLiteral("Navegador"));
}

void FrmMain::acolhe(QWidget* janela)
{
    if (janela)
        abreFilho(janela);
}

bool FrmMain::temJanela(const QString& nome) const
{
    return m_catalogo->tem(nome);
}

QWidget* FrmMain::abreJanela(const QString& nome)
{
    if (!m_catalogo->tem(nome))
        return nullptr;
    // As the window's command opens it; a window without a command opens as a single child,
    // or modal when it is a dialog.
    const Catalogo::Janela* j = m_catalogo->janela(nome);
    Comando c{0, nullptr, j && j->dialogo ? Modo::Modal : Modo::Mostra, nullptr};
    const QByteArray latin = nome.toLatin1();
    for (const Comando& k : comandos())
        if (k.janela && nome == QLatin1String(k.janela)) {
            c = k;
            break;
        }
    c.janela = latin.constData();
    if (c.modo == Modo::Nova) {
        QWidget* w = m_catalogo->cria(nome, this);
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        return w;
    }
    executa(c);
    if (c.modo == Modo::Modal)
        return nullptr;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome)
            return s->widget();
    return nullptr;
}

void FrmMain::defineDataPropria(const QDate& d)
{
    const QSignalBlocker b(TxtData);
    TxtData->setDate(d);
    m_ultimaData = TxtData->date();
}

FrmMain* FrmMain::criaDeReserva(Ganchos ganchos)
{
    auto* m = new FrmMain(std::move(ganchos));
    m->m_deReserva = true;
    m->preparaBase();
    return m;
}

void FrmMain::preparaBase()
{
    // 1-2: the window state, the built-in layout (also kept as "0.tb2").
    m_ultimoEstado = 2;
    Pinta();
    CmbEmpresa->setCurrentIndex(-1);
    Abar->defineDisposicao(disposicaoBase());
    depoisDaBarra();
    Abar->gravaFicheiro(QDir(ModMain::ctx().sAppPath).filePath(QStringLiteral("0.tb2")));
    m_basePronta = true;
}

void FrmMain::preparaAntesDoUtilizador()
{
    if (!m_deReserva || m_preparada)
        return;
    m_preparada = true;
    // The layout and a first drawing at the maximised size, off screen, and the window made
    // in the windowing system (not mapped): the show then only maps it. Nothing of a company:
    // the password has not been accepted yet.
    if (QScreen* ecra = QGuiApplication::primaryScreen())
        setGeometry(ecra->availableGeometry());
    grab();
    winId();
}

void FrmMain::Carrega()
{
    ModMain::Contexto& c = ModMain::ctx();
    m_deReserva = false;
    // The pictures, drawn once for the program (a window made ahead does not wait for them).
    PicLogo = ModFUndo::logoFundo();
    Fundo = ModFUndo::texturaFundo();
    // 1-3: the window state and the built-in layout, unless made ahead; the date type.
    if (!m_basePronta)
        preparaBase();
    m_basePronta = false;
    CmbTipo->setCurrentIndex(0);
    CmbTipo_Click();

    // 4-5: the company list.
    c.bCarregando = true;
    const bool listou = LeEmpresas();
    c.bCarregando = false;

    // 6-8: the state file.
    const QString ficheiro = EstadoPrograma::caminho(c.sAppPath);
    if (!QFileInfo::exists(ficheiro))
        Texto1252::escreveLinhas(ficheiro, EstadoPrograma::linhasIniciais(QDate::currentDate()));
    Abar->mostraBanda(QStringLiteral("Navegador"), false);
    Abar->defineLarguraBanda(QStringLiteral("Navegador"), kLarguraNavegador);
    leEstado();
    // A user barred from every company has none, whatever the state file names.
    if (!listou || CmbEmpresa->currentIndex() < 0) {
        c.iCodEmpresa = 0;
        c.sNomeEmpresa.clear();
    }

    // 9: the company, the user's layout, the background.
    c.bCarregando = false;
    if (listou && CmbEmpresa->currentIndex() >= 0)
        AlteraLocal();
    AlteraMenu();
    FazFundo();
    actualizaRelogio();
    tmrMessage->start();
}

bool FrmMain::leEstado()
{
    ModMain::Contexto& c = ModMain::ctx();
    const auto linhas = Texto1252::leLinhas(EstadoPrograma::caminho(c.sAppPath));
    // Without a "DefEmp" line the company shown in the list is the one opened.
    auto tomaSeleccionada = [&] {
        if (CmbEmpresa->currentIndex() >= 0) {
            c.iCodEmpresa = qint16(CmbEmpresa->currentData().toInt());
            c.sNomeEmpresa = Empresas::nomeDeItem(CmbEmpresa->currentText());
        }
    };
    tomaSeleccionada();
    if (!linhas)
        return false;
    for (const QString& linha : *linhas) {
        // A line without "=" says nothing; it does not stop the reading.
        const auto par = EstadoPrograma::divide(linha);
        if (!par)
            continue;
        const QString& chave = par->first;
        const QString& valor = par->second;
        if (chave == QLatin1String("DefEmp")) {
            const int codigo = ModMain::valorInicial(valor);
            const int i = CmbEmpresa->findData(codigo);
            if (i >= 0) {
                c.bCarregando = true;
                CmbEmpresa->setCurrentIndex(i);
                c.bCarregando = false;
            }
            tomaSeleccionada();
        } else if (chave == QLatin1String("TPData")) {
            CmbTipo->setCurrentIndex(valor.startsWith(QLatin1Char('S')) ? 1 : 0);
            CmbTipo_Click();
        } else if (chave == QLatin1String("ACData")) {
            if (CmbTipo->currentIndex() == 1) {
                // A date that cannot be read keeps the picker's date.
                c.dDataTrabalho = EstadoPrograma::leData(valor).value_or(TxtData->date());
            } else {
                c.dDataTrabalho = QDate::currentDate();
                TxtData->setEnabled(false);
            }
            defineDataPropria(c.dDataTrabalho);
            c.iAnoTrabalho = qint16(TxtData->date().year());
        } else if (chave == QLatin1String("Navegador")) {
            bool ok = false;
            const double largura = valor.trimmed().toDouble(&ok);
            if (ok && largura > 0) {
                Abar->defineLarguraBanda(QStringLiteral("Navegador"), int(largura));
                Abar->mostraBanda(QStringLiteral("Navegador"), true);
            } else {
                Abar->mostraBanda(QStringLiteral("Navegador"), false);
            }
        }
    }
    return true;
}

void FrmMain::gravaEstado()
{
    const ModMain::Contexto& c = ModMain::ctx();
    std::optional<int> empresa;
    if (CmbEmpresa->currentIndex() >= 0)
        empresa = CmbEmpresa->currentData().toInt();
    const bool nav = Abar->bandaVisivel(QStringLiteral("Navegador"));
    const QStringList linhas = EstadoPrograma::linhasFecho(
        CmbTipo->currentIndex() == 1, empresa, TxtData->date(), nav ? Abar->larguraBanda(QStringLiteral("Navegador")) : 0);
    if (!Texto1252::escreveLinhas(EstadoPrograma::caminho(c.sAppPath), linhas))
        Prompt::erro(QString::fromUtf8("Não foi possível gravar o ficheiro ") + EstadoPrograma::caminho(c.sAppPath)
                     + QLatin1Char('.'));
}

bool FrmMain::LeEmpresas()
{
    CmbEmpresa->clear();
    const std::optional<QList<Empresas::Item>> itens = leItensEmpresas();
    if (!itens)
        return false;
    for (const Empresas::Item& i : *itens)
        CmbEmpresa->addItem(i.texto, int(i.codigo));
    if (CmbEmpresa->count() > 0)
        CmbEmpresa->setCurrentIndex(0);
    return true;
}

void FrmMain::releEmpresas()
{
    const std::optional<QList<Empresas::Item>> itens = leItensEmpresas();
    if (!itens)
        return;   // the list stays as it was
    bool iguais = itens->size() == CmbEmpresa->count();
    for (int i = 0; iguais && i < CmbEmpresa->count(); ++i)
        iguais = CmbEmpresa->itemText(i) == itens->at(i).texto && CmbEmpresa->itemData(i).toInt() == itens->at(i).codigo;
    if (iguais)
        return;
    // Refilled without a choice of the user's: nothing opens, the company chosen stays chosen
    // (none when it was removed).
    const QVariant escolhida = CmbEmpresa->currentData();
    const QSignalBlocker bloqueio(CmbEmpresa);
    CmbEmpresa->clear();
    for (const Empresas::Item& i : *itens)
        CmbEmpresa->addItem(i.texto, int(i.codigo));
    CmbEmpresa->setCurrentIndex(escolhida.isValid() ? CmbEmpresa->findData(escolhida) : -1);
}

bool FrmMain::fechaJanelas()
{
    auto fica = [](const QWidget* w) {
        const QString n = w->objectName().toUpper();
        return n == QLatin1String("FRMMAIN") || n == QLatin1String("FRMNAV") || n == QLatin1String("FRMMAN");
    };
    // The windows that close: those of their own first, then the record windows of the work
    // area, then the rest (lists and reports), so that a record window whose edit the user keeps
    // stops the change before the lists around it are gone.
    QList<QPointer<QWidget>> janelas;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || qobject_cast<QMenu*>(w) || fica(w))
            continue;
        if (!(w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            continue;
        janelas << w;
    }
    QList<QPointer<QWidget>> listas;
    for (QMdiSubWindow* s : mdiArea->subWindowList()) {
        if (s->widget() && fica(s->widget()))
            continue;
        (dynamic_cast<Janelas::ComandosRegisto*>(s->widget()) ? janelas : listas) << s;
    }
    janelas << listas;
    // Every window that follows its edits is asked before any closes: "Não" to one keeps them
    // all open, and the change that asked does not happen.
    for (const QPointer<QWidget>& w : std::as_const(janelas)) {
        QWidget* janela = w;
        if (auto* s = qobject_cast<QMdiSubWindow*>(janela))
            janela = s->widget();
        if (janela && !Janelas::podeDescartar(janela))
            return false;
    }
    // Each window closes as when it is closed by itself, asking about its unsaved work; one the
    // user keeps open stops here.
    for (const QPointer<QWidget>& w : std::as_const(janelas)) {
        if (!w || !w->isVisible())
            continue;
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->close())
            return false;
    }
    return true;
}

bool FrmMain::fechaTodas()
{
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (!s->close())
            return false;
    QList<QPointer<QWidget>> janelas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w != m_fica && w->isVisible() && !qobject_cast<QMenu*>(w)
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            janelas << w;
    for (const QPointer<QWidget>& w : std::as_const(janelas))
        if (w && w->isVisible() && !w->close())
            return false;
    return true;
}

bool FrmMain::AlteraLocal()
{
    // The company's windows close first; the user's own changes of company or date have asked
    // them already, and one that stays open (a backup or restore under way) keeps to itself.
    fechaJanelas();
    const bool aberta = abreEmpresa();
    // The windows a company opening leaves open show the company open now.
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (auto* r = dynamic_cast<Janelas::RegistoDocumentos*>(s->widget()))
            r->recarregaEmpresa();
    mostraEmpresaAberta();
    return aberta;
}

void FrmMain::mostraEmpresaAberta()
{
    const bool aberta = ModBD::empresaAberta();
    // With no company open the panel keeps nothing of the one that was: a click there would act
    // on no company, or on another. The panel emptied is filled again when a company opens.
    if (Nav) {
        if (!aberta)
            Nav->esvaziaEmpresa();
        else if (Nav->semEmpresa())
            Nav->recarregaEmpresa();
    }
    setWindowTitle(aberta ? kTitulo : kTitulo + QStringLiteral(" - ") + kSemEmpresa);
    if (!aberta)
        notaEstado(kSemEmpresa);
    else if (m_semEmpresa)
        notaEstado(QString());
    m_semEmpresa = !aberta;
}

bool FrmMain::abreEmpresa()
{
    ModMain::Contexto& c = ModMain::ctx();
    const std::optional<qint16> anterior = ModBD::codigoEmpresaAberta();
    const qint16 pedida = c.iCodEmpresa;
    // Declining to create a missing company database ends the program at once; the state file
    // is written first, as at any end of the program.
    const ModBD::ResultadoAbertura aberta = ModBD::AbreBDEmpresa(m_ganchos.ofereceCriacao, [this] {
        gravaEstado();
        if (m_ganchos.termina)
            m_ganchos.termina();
        else
            std::exit(0);
    });
    if (!aberta)
        Prompt::mostraFalha(aberta, {QString(), QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
    else if (!aberta.avisoMoedas.isEmpty())
        Prompt::mensagem(aberta.avisoMoedas, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         QStringLiteral("Protector do software"));
    if (!aberta) {
        // The company open before stays open when another one failed; the same company that
        // cannot be opened again (its database gone or unreadable) is not kept open: nothing of
        // it is read or saved until it is put right.
        if (anterior && *anterior == pedida && ModBD::codigoEmpresaAberta() == anterior)
            ModBD::fechaBDEmpresa();
        // The company that stays open is the one the list shows.
        const int i = CmbEmpresa->findData(int(c.iCodEmpresa));
        if (i >= 0 && ModBD::empresaAberta()) {
            c.bCarregando = true;
            CmbEmpresa->setCurrentIndex(i);
            c.bCarregando = false;
            c.sNomeEmpresa = Empresas::nomeDeItem(CmbEmpresa->currentText());
        }
        return false;
    }
    // A company that cannot be worked in (its version unread, tables missing) is not kept open:
    // nothing of it is read or saved until it is put right.
    if (!VerificaBD()) {
        ModBD::fechaBDEmpresa();
        return false;
    }

    // The company's settings start empty: nothing of the company opened before stays.
    m_tabelasDinamicas = false;
    Abar->mostraId(208, false);
    c.vDataFecho.reset();
    c.bExpPelmora = false;
    c.sPelmoraDir.clear();
    c.sBaseTesouraria.clear();

    QSqlDatabase empresa = ModBD::bdEmpresa();
    const auto p = Empresas::leParametros(empresa);
    if (!p) {
        Empresas::fechaTesouraria();
        Prompt::mostraFalha(p, {QString::fromUtf8("Não foi possível ler os parâmetros da empresa.\n\n") + p.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    m_tabelasDinamicas = p->tabelasDinamicas;
    Abar->mostraId(208, m_tabelasDinamicas);
    c.vDataFecho = p->fecho;
    if (p->expPelmora)
        c.bExpPelmora = *p->expPelmora;
    if (p->pelmoraDir)
        c.sPelmoraDir = *p->pelmoraDir;
    if (!p->baseTesouraria.isEmpty())
        c.sBaseTesouraria = p->baseTesouraria;
    if (const Resultado t = Empresas::abreTesouraria(p->tipoTesouraria, p->baseTesouraria); !t) {
        Prompt::mostraFalha(t, {QString::fromUtf8("Não foi possível abrir a base de dados da tesouraria.\n\n") + t.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    // Treasury movements that a save left pending (the program stopped between the two
    // databases) are written now; those that cannot be are told.
    const auto pendentes = Movimentos::completaTesourariasPendentes(empresa, Empresas::bdTesouraria());
    if (!pendentes)
        Prompt::mensagem(pendentes.mensagem, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Tesouraria"));
    else if (!pendentes->isEmpty())
        Prompt::mensagem(Movimentos::textoTesourariasPendentes(*pendentes), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         QStringLiteral("Tesouraria"));
    // A restore of the company killed halfway is told, with what it left undone and what to do.
    const auto interrompido = Copias::avisoRestauroInterrompido(Copias::ambienteDe(c), c.iCodEmpresa, empresa);
    if (!interrompido)
        qWarning("empresa: %s", qPrintable(interrompido.mensagem));
    else if (!interrompido->isEmpty())
        Prompt::mensagem(*interrompido, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, Prompt::tituloPrograma());
    return true;
}

bool FrmMain::VerificaBD()
{
    QSqlDatabase empresa = ModBD::bdEmpresa();
    const auto v = Empresas::versao(empresa);
    if (!v) {
        Prompt::mostraFalha(v, {QString::fromUtf8("Não foi possível ler a versão da base de dados da empresa.\n\n") + v.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    if (Empresas::precisaActualizacao(empresa, *v) && m_ganchos.actualizaEsquema)
        m_ganchos.actualizaEsquema(*v);
    return true;
}

QString FrmMain::ficheiroBarrasUtilizador(const QString& utilizador)
{
    const QString nome = utilizador + QStringLiteral(".tb2");
    // The user name becomes a file name in the layouts folder: it must be a bare name.
    if (utilizador.isEmpty() || QFileInfo(nome).fileName() != nome || utilizador.contains(QLatin1Char('\\'))
        || utilizador.startsWith(QLatin1Char('.')))
        return {};
    return nome;
}

QString FrmMain::ficheiroBarrasEmpresa(const QString& utilizador, int empresa)
{
    if (ficheiroBarrasUtilizador(utilizador).isEmpty())
        return {};
    return utilizador + QString::number(empresa) + QStringLiteral(".tb2");
}

void FrmMain::AlteraMenu()
{
    const ModMain::Contexto& c = ModMain::ctx();
    const bool navegador = Abar->bandaVisivel(QStringLiteral("Navegador"));
    const QString util = c.sNomeUtil.trimmed();
    const QDir pasta(c.sErpsDir);
    QStringList candidatos;
    if (const QString f = ficheiroBarrasEmpresa(util, c.iCodEmpresa); !f.isEmpty())
        candidatos << f;
    if (const QString f = ficheiroBarrasUtilizador(util); !f.isEmpty())
        candidatos << f;
    for (const QString& f : std::as_const(candidatos)) {
        const QString caminho = pasta.filePath(f);
        if (!QFileInfo::exists(caminho))
            continue;
        // A refused file leaves the layout in force, and the user is told why.
        QString erro;
        if (Abar->carregaFicheiro(caminho, &erro))
            depoisDaBarra();
        else
            Prompt::aviso(QString::fromUtf8("A barra de ferramentas do ficheiro %1 não foi aplicada: %2.")
                              .arg(QDir::toNativeSeparators(caminho), erro),
                          Prompt::tituloPrograma());
        break;
    }
    Abar->mostraBanda(QStringLiteral("TCom"), false);
    // The navigation panel: made and loaded the first time, refilled for the open company
    // at every later pass, emptied of the company's trees while none is open.
    if (ModBD::empresaAberta()) {
        if (!Nav) {
            Nav = new FrmNav(this, this);
            Abar->defineControlo(QStringLiteral("Navegador"), QStringLiteral("FrmNav"), Nav);
            depoisDaBarra();
            Nav->Carrega();
        } else {
            Nav->recarregaEmpresa();
        }
    } else if (Nav) {
        Nav->esvaziaEmpresa();
    }
    Abar->mostraBanda(QStringLiteral("Navegador"), navegador);
    Abar->recalcula();
}

// Docks the window's own controls into a freshly applied layout and disables the commands
// that cannot run.
void FrmMain::depoisDaBarra()
{
    // A tool whose command has no window in the program yet, or that has no command at all,
    // is shown disabled.
    Disposicao d = Abar->disposicao();
    bool mudou = false;
    for (Banda& b : d.bandas) {
        if (b.tipo == TipoBanda::Estado || b.tipo == TipoBanda::Painel)
            continue;
        for (Ferramenta& f : b.ferramentas) {
            if (f.separador || !f.abre.isEmpty() || !f.nome.isEmpty())
                continue;
            const bool activa = comandoDisponivel(f.id);
            if (f.activa != activa) {
                f.activa = activa;
                mudou = true;
            }
        }
    }
    if (mudou)
        Abar->defineDisposicao(d);
    // The dynamic-tables menu follows the open company, whatever the layout file says.
    Abar->mostraId(208, m_tabelasDinamicas);
    if (QMenu* m = Abar->menu(QStringLiteral("PJan")))
        connect(m, &QMenu::aboutToShow, this, &FrmMain::preencheMenuJanelas, Qt::UniqueConnection);
}

void FrmMain::preencheMenuJanelas()
{
    QMenu* m = Abar->menu(QStringLiteral("PJan"));
    if (!m)
        return;
    for (QAction* a : m->actions())
        if (a->property("ovJanela").toBool()) {
            m->removeAction(a);
            a->deleteLater();
        }
    const auto lista = mdiArea->subWindowList();
    if (lista.isEmpty())
        return;
    QAction* s = m->addSeparator();
    s->setProperty("ovJanela", true);
    int n = 1;
    for (QMdiSubWindow* sub : lista) {
        auto* a = m->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setProperty("ovJanela", true);
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { mdiArea->setActiveSubWindow(sub); });
    }
}

void FrmMain::actualizaListaJanelas()
{
    const QSignalBlocker b(m_listaJanelas);
    while (m_listaJanelas->count() > 0)
        m_listaJanelas->removeTab(0);
    const auto lista = mdiArea->subWindowList();
    for (QMdiSubWindow* s : lista)
        m_listaJanelas->addTab(s->windowTitle());
    m_listaJanelas->setCurrentIndex(lista.indexOf(mdiArea->activeSubWindow()));
}

void FrmMain::actualizaRelogio()
{
    const QDateTime agora = QDateTime::currentDateTime();
    m_paneData->setText(agora.date().toString(QStringLiteral("dd-MM-yyyy")));
    m_paneHora->setText(agora.time().toString(QStringLiteral("HH:mm")));
}

void FrmMain::FazFundo()
{
    ModFUndo::AjustaFundoMDI(mdiArea, PicLogo, false);
}

void FrmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FazFundo();
}

bool FrmMain::eventFilter(QObject* o, QEvent* e)
{
    if (o == mdiArea->viewport() && e->type() == QEvent::Resize)
        FazFundo();
    return QMainWindow::eventFilter(o, e);
}

void FrmMain::verificaEstadoJanela()
{
    int estado = 0;
    if (windowState() & Qt::WindowMinimized)
        estado = 1;
    else if (windowState() & Qt::WindowMaximized)
        estado = 2;
    if (estado != m_ultimoEstado) {
        FazFundo();
        m_ultimoEstado = estado;
    }
}

bool FrmMain::fechaParaRestauro(QWidget* fica)
{
    m_fica = fica;
    m_semOferta = true;
    if (close())
        return true;
    m_fica = nullptr;
    m_semOferta = false;
    return false;
}

void FrmMain::closeEvent(QCloseEvent* e)
{
    // A backup or a restore that runs keeps the program, and the company, as they are.
    if (FrmCopias* copias = FrmCopias::instancia(); copias && copias->emCurso()) {
        e->ignore();
        return;
    }
    // Every other window closes first, each asking about its own unsaved work as when it is
    // closed by itself; one the user keeps open keeps the program running.
    if (!m_aFechar && !fechaTodas()) {
        e->ignore();
        return;
    }
    ModBD::fechaBDEmpresa();
    gravaEstado();
    tmrMessage->stop();
    m_aFechar = true;
    hide();
    e->accept();
    QMainWindow::closeEvent(e);
    // The backup offer keeps the program running until it is left; a restore shows the main
    // window again itself.
    if (m_ganchos.ofereceCopia && !m_semOferta)
        m_ganchos.ofereceCopia(this);
}

// --- Company, date type and date -------------------------------------------------------------

void FrmMain::CmbEmpresa_Click()
{
    ModMain::Contexto& c = ModMain::ctx();
    if (c.bCarregando || CmbEmpresa->currentIndex() < 0)
        return;
    // The company's windows close first, each asking about its unsaved work; one the user keeps
    // open keeps the company open and the list on it, or on none when another program removed it
    // from the list: never on a company other than the one open.
    if (ModBD::empresaAberta() && !fechaJanelas()) {
        c.bCarregando = true;
        CmbEmpresa->setCurrentIndex(CmbEmpresa->findData(int(c.iCodEmpresa)));
        c.bCarregando = false;
        return;
    }
    c.iCodEmpresa = qint16(CmbEmpresa->currentData().toInt());
    c.sNomeEmpresa = Empresas::nomeDeItem(CmbEmpresa->currentText());
    AlteraLocal();
    AlteraMenu();
}

void FrmMain::CmbTipo_Click()
{
    if (CmbTipo->currentIndex() == 0) {
        defineDataPropria(QDate::currentDate());
        TxtData->setEnabled(false);
    } else {
        TxtData->setEnabled(true);
    }
}

void FrmMain::TxtData_Change()
{
    ModMain::Contexto& c = ModMain::ctx();
    if (TxtData->date() == m_ultimaData)
        return;
    if (c.bCarregando) {
        m_ultimaData = TxtData->date();
        return;
    }
    // The company's windows close first, each asking about its unsaved work; one the user keeps
    // open keeps the working date where it was.
    if (ModBD::empresaAberta() && !fechaJanelas()) {
        defineDataPropria(m_ultimaData);
        return;
    }
    m_ultimaData = TxtData->date();
    AlteraLocal();
    c.iAnoTrabalho = qint16(TxtData->date().year());
}

void FrmMain::activaSelectores(bool activos)
{
    CmbEmpresa->setEnabled(activos);
    Abar->activaFerramenta(QStringLiteral("Posicao"), QStringLiteral("Tipo"), activos);
    // The picker is free only while the date type lets the user choose the date.
    TxtData->setEnabled(activos && CmbTipo->currentIndex() == 1);
}

// --- Commands --------------------------------------------------------------------------------

void FrmMain::Abar_ToolClick(int id)
{
    const Comando* c = comando(id);
    if (!c)
        return;
    executa(*c);
}

void FrmMain::executa(const Comando& c)
{
    if (c.modo == Modo::Propria) {
        if (c.accao)
            (this->*c.accao)();
        return;
    }
    const QString nome = QString::fromLatin1(c.janela);
    if (!m_catalogo->tem(nome))
        return;
    switch (c.modo) {
    case Modo::Mostra:
        for (QMdiSubWindow* s : mdiArea->subWindowList())
            if (s->widget() && s->widget()->objectName() == nome) {
                s->showNormal();
                mdiArea->setActiveSubWindow(s);
                return;
            }
        if (QWidget* w = m_catalogo->cria(nome, this))
            abreFilho(w);
        break;
    case Modo::Modal:
        if (std::unique_ptr<QWidget> w{m_catalogo->cria(nome, this)}) {
            if (auto* d = qobject_cast<QDialog*>(w.get()))
                d->exec();
        }
        break;
    case Modo::Nova:
        if (QWidget* w = m_catalogo->cria(nome, this)) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        break;
    case Modo::Propria:
        break;
    }
}

void FrmMain::acaoSair()
{
    close();
}

void FrmMain::acaoCascata()
{
    mdiArea->cascadeSubWindows();
}

void FrmMain::acaoHorizontal()
{
    ladoALado(Qt::Vertical);
}

void FrmMain::acaoVertical()
{
    ladoALado(Qt::Horizontal);
}

// The visible, not minimised windows side by side: one under the other (Vertical) or one
// beside the other (Horizontal), sharing the area equally.
void FrmMain::ladoALado(Qt::Orientation direccao)
{
    QList<QMdiSubWindow*> lista;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (!s->isMinimized() && s->isVisible())
            lista << s;
    if (lista.isEmpty())
        return;
    const QRect r = mdiArea->viewport()->rect();
    const int n = static_cast<int>(lista.size());
    for (int i = 0; i < n; ++i) {
        lista[i]->showNormal();
        if (direccao == Qt::Vertical)
            lista[i]->setGeometry(0, i * (r.height() / n), r.width(), r.height() / n);
        else
            lista[i]->setGeometry(i * (r.width() / n), 0, r.width() / n, r.height());
    }
}

void FrmMain::acaoIcones()
{
    const QRect r = mdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (s->isMinimized()) {
            const QSize t = s->size();
            s->move(x, r.bottom() - t.height() + 1);
            x += t.width();
        }
}

void FrmMain::iniciaTivorn(const QStringList& argumentos)
{
    const QString programa = ModMain::ctx().sMainDir + QLatin1Char('/') + Processos::nomeExecutavel(QStringLiteral("tivorn"));
    QString erro;
    // Its windows open inside this window's work area: it is told where that is on screen.
    QWidget* v = mdiArea->viewport();
    qputenv(Colocacao::kVariavel, Colocacao::textoArea(QRect(v->mapToGlobal(QPoint(0, 0)), v->size())));
    const bool iniciado = Processos::iniciaDesligado(programa, argumentos, &erro);
    qunsetenv(Colocacao::kVariavel);
    if (!iniciado)
        Prompt::erro(QString::fromUtf8("Não foi possível iniciar o programa ") + programa + QStringLiteral(".\n\n") + erro,
                     QStringLiteral("Protector do software"));
}

void FrmMain::acaoTivorn() { iniciaTivorn({}); }
void FrmMain::acaoUtilizadores() { iniciaTivorn({QStringLiteral("/utilizadores")}); }
void FrmMain::acaoEmpresas() { iniciaTivorn({QStringLiteral("/empresas")}); }

void FrmMain::acaoSobre()
{
    FrmAbout sobre(ModFUndo::texturaFundo(), this);
    sobre.exec();
}

void FrmMain::acaoNovo() { comandoRegisto(filhoActivo(), [](Janelas::ComandosRegisto& r) { r.Novo(); }); }
void FrmMain::acaoAbrir() { comandoRegisto(filhoActivo(), [](Janelas::ComandosRegisto& r) { r.Abrir(); }); }
void FrmMain::acaoEliminar() { comandoRegisto(filhoActivo(), [](Janelas::ComandosRegisto& r) { r.Eliminar(); }); }
void FrmMain::acaoGravar() { comandoRegisto(filhoActivo(), [](Janelas::ComandosRegisto& r) { r.Gravar(); }); }
void FrmMain::acaoLimpar() { comandoRegisto(filhoActivo(), [](Janelas::ComandosRegisto& r) { r.Limpar(); }); }

void FrmMain::gravaBarra()
{
    const ModMain::Contexto& c = ModMain::ctx();
    const int r = Prompt::mensagem(
        QString::fromUtf8("Deseja guardar as definições só para esta empresa/(S)im, para todas/(N)ão ou cancelar ?"),
        Prompt::Botoes::SimNaoCancelar, Prompt::Icone::Pergunta, Prompt::tituloPrograma());
    QString nome;
    if (r == Prompt::Sim) {
        if (CmbEmpresa->currentIndex() < 0)
            return;
        nome = ficheiroBarrasEmpresa(c.sNomeUtil, CmbEmpresa->currentData().toInt());
    } else if (r == Prompt::Nao) {
        nome = ficheiroBarrasUtilizador(c.sNomeUtil);
    } else {
        return;
    }
    if (nome.isEmpty()) {
        Prompt::erro(QString::fromUtf8("O nome do utilizador não serve de nome de ficheiro: a barra não foi gravada."));
        return;
    }
    const QString caminho = QDir(c.sErpsDir).filePath(nome);
    if (!Abar->gravaFicheiro(caminho))
        Prompt::erro(QString::fromUtf8("Não foi possível gravar a barra de ferramentas em ") + caminho + QLatin1Char('.'));
}

// --- Record band ------------------------------------------------------------------------------

void FrmMain::actualizaComandos()
{
    if (m_aFechar || !mdiArea || !Abar)
        return;
    // The caption the child window gives itself (a window that closes empties it first; its
    // frame keeps the last caption that was not empty).
    QMdiSubWindow* s = mdiArea->activeSubWindow();
    const QString legenda = s ? (s->widget() ? s->widget()->windowTitle() : s->windowTitle()) : QString();
    const bool comJanela = !legenda.isEmpty();
    activaSelectores(!comJanela);
    Abar->mostraBanda(QStringLiteral("TCom"), comJanela);
}

namespace ModMain {

void ActualizaComandos()
{
    if (FrmMain* m = FrmMain::instancia())
        m->actualizaComandos();
}

} // namespace ModMain
