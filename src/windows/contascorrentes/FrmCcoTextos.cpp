/*
 * Builds the window for letter templates and, on demand, runs the merge that makes and prints the
 * letters. The folder controls all end in mostraPasta(), which sets m_pasta and refills File1;
 * caminhoModelo() joins the two into the path that opening and printing use. The filter controls
 * hold no state beyond themselves: pedido() reads them afresh at each print and turns them into
 * one request. CmdPrint_Click() makes the letters' folder on first use, reads the template, then
 * hands request, template and two callbacks to Listagens::correCartas, which reaches m_editor
 * through the first and the progress bar through the second.
 */
#include "windows/contascorrentes/FrmCcoTextos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/CartasTerceiros.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/cartas/FicheirosCarta.h"
#include "windows/Controlos.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Moldura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kTituloAviso = QStringLiteral("Protector do software");
const QString kNaoAbreEditor = QString::fromUtf8("Impossível abrir o editor indicado!");
const QString kNaoAbreModelo = QString::fromUtf8("Não foi possivel abrir o ficheiro seleccionado.");
const QString kEditorAmbiente = QString::fromUtf8("(aplicação do ambiente de trabalho)");

// Rows of the help list, filled into lstAjuda by the constructor and read nowhere else. They are
// text for the user only: adding or renaming a row here changes what is displayed, not what the
// merge replaces. The names are padded with spaces to a common width, so the descriptions line up
// only in a fixed-pitch font.
const char* const kAjuda[] = {
    "COMANDOS A USAR:",
    " ",
    "#NOME#      - Nome do cliente",
    "#ENDERECO1# - 1ª linha do endereço do cliente",
    "#ENDERECO2# - 2ª linha do endereço do cliente",
    "#ENDERECO3# - 3ª linha do endereço do cliente",
    "#LIN#       - Carrega próximo pendente",
    "#EXT#       - Carrega próximo movimento",
    "#DAT#       - Data do documento.",
    "#DOC#       - Documento",
    "#NUM#       - Numero do documento",
    "#DPG#       - Documento pago",
    "#VALI#      - Valor inicial do documento",
    "#VALP#      - Valor pendente",
    "#DTV#       - Data de vencimento",
    "#DVC#       - Dias vencidos",
    "#DEB#       - Valor débito",
    "#CRE#       - Valor crédito",
    "#TDEB#      - Total débito",
    "#TCRE#      - Total crédito",
    "#SALDO#     - Total do extracto",
    "#DATAIMP#   - Data de impressão",
};

// The name filters of File1. A file of another kind never enters the list, so escolheModelo()
// cannot select it either.
const QStringList kPadroes = {QStringLiteral("*.doc"), QStringLiteral("*.docx"), QStringLiteral("*.odt"),
                              QStringLiteral("*.rtf"), QStringLiteral("*.txt")};

QComboBox* listaTextos(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

// The icon comes from the style of pai, so pai must not be null here, unlike for a plain widget
// constructor.
QPushButton* botaoImagem(const QString& nome, QStyle::StandardPixmap imagem, QWidget* pai)
{
    auto* b = new QPushButton(pai);
    b->setObjectName(nome);
    b->setIcon(pai->style()->standardIcon(imagem));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 36);
    return b;
}

} // namespace

FrmCcoTextos::FrmCcoTextos(QSqlDatabase db, QWidget* pai) : QWidget(pai), m_db(db)
{
    setObjectName(QStringLiteral("frmCcoTextos"));
    setWindowTitle(QString::fromUtf8("Manutenção de textos"));
    setFixedSize(640, 500);

    auto* raiz = new QVBoxLayout(this);

    // The word processor and the user's editor.
    auto* linhaEditor = new QHBoxLayout;
    CmbDoc = listaTextos(QStringLiteral("CmbDoc"), this);
    // The position matters, not the text: index 1 makes pedido() ask for the merge by lines and
    // changes the message of cmdNovo_Click(). The program that gets started is m_editor, whatever
    // is chosen here.
    CmbDoc->addItems({QStringLiteral("MS Word"), QStringLiteral("WordPad")});
    LPath = new QLabel(this);
    LPath->setObjectName(QStringLiteral("LPath"));
    LPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CmdEditor = new QPushButton(QStringLiteral("..."), this);
    CmdEditor->setObjectName(QStringLiteral("CmdEditor"));
    CmdEditor->setToolTip(QStringLiteral("Escolher o editor de textos"));
    CmdEditor->setFixedWidth(28);
    linhaEditor->addWidget(new QLabel(QStringLiteral("Editor:"), this));
    linhaEditor->addWidget(CmbDoc);
    linhaEditor->addWidget(LPath, 1);
    linhaEditor->addWidget(CmdEditor);
    raiz->addLayout(linhaEditor);

    // The template chooser, with the help list over it, and its buttons on the right.
    auto* linhaModelo = new QHBoxLayout;
    auto* escolha = new QWidget(this);
    auto* grelhaEscolha = new QGridLayout(escolha);
    grelhaEscolha->setContentsMargins(0, 0, 0, 0);
    Drive1 = listaTextos(QStringLiteral("Drive1"), escolha);
    // Each drive carries two forms of its path: native separators for display, and Qt's forward
    // slashes as item data, which is what mostraPasta() receives.
    for (const QFileInfo& d : QDir::drives())
        Drive1->addItem(QDir::toNativeSeparators(d.absoluteFilePath()), d.absoluteFilePath());
    m_pastas = new QFileSystemModel(this);
    // The tree holds folders only; the files of the chosen folder are listed apart, in File1, by
    // mostraPasta().
    m_pastas->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_pastas->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(escolha);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_pastas);
    // Column 0 is the name. The model's other columns, such as size and date, are hidden.
    for (int c = 1; c < m_pastas->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    File1 = new QListWidget(escolha);
    File1->setObjectName(QStringLiteral("File1"));
    grelhaEscolha->addWidget(new QLabel(QString::fromUtf8("Localização:"), escolha), 0, 0);
    grelhaEscolha->addWidget(Drive1, 0, 1);
    grelhaEscolha->addWidget(Dir1, 1, 0, 1, 2);
    grelhaEscolha->addWidget(File1, 1, 2);
    grelhaEscolha->setColumnStretch(1, 1);
    grelhaEscolha->setColumnStretch(2, 1);
    lstAjuda = new QListWidget(escolha);
    lstAjuda->setObjectName(QStringLiteral("lstAjuda"));
    lstAjuda->setFont(QFont(QStringLiteral("Courier New"), 9));
    for (const char* l : kAjuda)
        lstAjuda->addItem(QString::fromUtf8(l));
    // Spans the same cells as the chooser (rows 0 and 1, columns 0 to 2), so when shown it covers
    // the drive, the tree and the file list without moving them. cmdAjuda_Click() toggles it.
    grelhaEscolha->addWidget(lstAjuda, 0, 0, 2, 3);
    lstAjuda->hide();
    linhaModelo->addWidget(escolha, 1);
    auto* botoes = new QVBoxLayout;
    cmdNovo = botaoImagem(QStringLiteral("cmdNovo"), QStyle::SP_FileIcon, this);
    cmbAbrir = botaoImagem(QStringLiteral("cmbAbrir"), QStyle::SP_DialogOpenButton, this);
    cmdAjuda = botaoImagem(QStringLiteral("cmdAjuda"), QStyle::SP_MessageBoxQuestion, this);
    botoes->addWidget(cmdNovo);
    botoes->addWidget(cmbAbrir);
    botoes->addWidget(cmdAjuda);
    botoes->addStretch();
    linhaModelo->addLayout(botoes);
    raiz->addLayout(linhaModelo, 1);

    // Two rows of filters.
    auto* filtros = new QGridLayout;
    TxtData[0] = new QDateEdit(this);
    TxtData[1] = new QDateEdit(this);
    for (int i = 0; i < 2; ++i) {
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    CmbTipo = listaTextos(QStringLiteral("CmbTipo"), this);
    CmbList = listaTextos(QStringLiteral("CmbList"), this);
    // The order of these entries is a contract: CmbList_Click() picks labels and fields by index,
    // and pedido() casts the same index to Listagens::ChaveContas. A new or moved entry needs both
    // changed, and the enum's values in step.
    CmbList->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("País"),
                       QStringLiteral("Zona"), QStringLiteral("Vendedor")});
    CmbCamb = listaTextos(QStringLiteral("CmbCamb"), this);
    cmbLista = listaTextos(QStringLiteral("cmbLista"), this);
    // Index 1 is what pedido() tests for soComSaldo.
    cmbLista->addItems({QStringLiteral("Todos"), QString::fromUtf8("Só com saldo")});

    const char* const rotulos[14] = {nullptr,       nullptr,       nullptr,        nullptr,        "Do código:",
                                     "Ao código:",  "Do nome:",    "Ao nome:",     "Do país:",     "Ao país:",
                                     "Do vendedor:", "Ao vendedor:", "Da zona:",   "À zona:"};
    // Label1[0] to Label1[3] are never created and stay null, which is why this loop and the one
    // in AllFalse() start at 4.
    for (int i = 4; i < 14; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(rotulos[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    // One validator serves both code fields and belongs to the window. Its top, 999999999, is
    // below 2147483647, the largest value toInt() can return in pedido().
    auto* valida = new QIntValidator(0, 999999999, this);
    std::array<QWidget*, 2> intervalo{};
    for (int i = 0; i < 2; ++i) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        TxtCod[i] = new QLineEdit(w);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setValidator(valida);
        Controlos::fazCaixaNumero(TxtCod[i], Controlos::textoMaiorCodigo());
        TxtCod[i]->setText(QStringLiteral("0"));
        CmdCod[i] = new QPushButton(QStringLiteral("..."), w);
        CmdCod[i]->setObjectName(QStringLiteral("CmdCod(%1)").arg(i));
        CmdCod[i]->setFixedWidth(28);
        TxtNome[i] = listaTextos(QStringLiteral("TxtNome(%1)").arg(i), w);
        TxtNome[i]->setEditable(true);
        CmbPais[i] = listaTextos(QStringLiteral("CmbPais(%1)").arg(i), w);
        CmbZona[i] = listaTextos(QStringLiteral("CmbZona(%1)").arg(i), w);
        CmbVendedor[i] = listaTextos(QStringLiteral("CmbVendedor(%1)").arg(i), w);
        // All the alternative fields of one end of the range share a single row. A box layout
        // gives hidden widgets no room, so the ones CmbList_Click() shows take the whole width;
        // the search button keeps its fixed size through stretch 0.
        for (QWidget* c : std::initializer_list<QWidget*>{TxtCod[i], CmdCod[i], TxtNome[i], CmbPais[i], CmbZona[i],
                                                          CmbVendedor[i]})
            h->addWidget(c, c == CmdCod[i] ? 0 : 1);
        intervalo[i] = w;
        auto* rot = new QWidget(this);
        auto* hr = new QHBoxLayout(rot);
        hr->setContentsMargins(0, 0, 0, 0);
        // Even labels are the "from" ends and odd ones the "to" ends: i = 0 takes 4, 6, 8, 10, 12
        // and i = 1 takes 5, 7, 9, 11, 13.
        for (int k = 4 + i; k < 14; k += 2)
            hr->addWidget(Label1[k]);
        filtros->addWidget(rot, i, 4);
        filtros->addWidget(intervalo[i], i, 5);
    }
    filtros->addWidget(new QLabel(QStringLiteral("Da data:"), this), 0, 0);
    filtros->addWidget(TxtData[0], 0, 1);
    filtros->addWidget(new QLabel(QString::fromUtf8("À data:"), this), 1, 0);
    filtros->addWidget(TxtData[1], 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 0, 2);
    filtros->addWidget(CmbTipo, 0, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Listar por:"), this), 1, 2);
    filtros->addWidget(CmbList, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Moeda:"), this), 0, 6);
    filtros->addWidget(CmbCamb, 0, 7);
    filtros->addWidget(new QLabel(QStringLiteral("Lista:"), this), 1, 6);
    filtros->addWidget(cmbLista, 1, 7);
    filtros->setColumnStretch(5, 1);
    raiz->addLayout(filtros);

    // Print, progress, close.
    auto* fundo = new QHBoxLayout;
    CmdPrint = botaoImagem(QStringLiteral("CmdPrint"), QStyle::SP_DialogSaveButton, this);
    CmdFechar = botaoImagem(QStringLiteral("CmdFechar"), QStyle::SP_DialogCloseButton, this);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setFormat(QStringLiteral("Progresso"));
    PBar->setValue(0);
    fundo->addWidget(CmdPrint);
    fundo->addWidget(PBar, 1);
    fundo->addWidget(CmdFechar);
    raiz->addLayout(fundo);

    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    registaCampo(QStringLiteral("TxtCod(0)"), TxtCod[0]);
    registaCampo(QStringLiteral("TxtCod(1)"), TxtCod[1]);

    // Connected only after Drive1 is filled, because adding the first item to an empty combo box
    // selects it and would already have signalled a change.
    connect(Drive1, &QComboBox::currentIndexChanged, this,
            [this] { mostraPasta(Drive1->currentData().toString()); });
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& i) { mostraPasta(m_pastas->filePath(i)); });
    connect(CmbList, &QComboBox::currentIndexChanged, this, &FrmCcoTextos::CmbList_Click);
    // Any change of the first code overwrites the second, so typing 15 asks for 15 to 15. For a
    // wider range the second field has to be filled last.
    connect(TxtCod[0], &QLineEdit::textChanged, this, [this](const QString& t) { TxtCod[1]->setText(t); });
    for (int i = 0; i < 2; ++i)
        connect(CmdCod[i], &QPushButton::clicked, this, [this, i] { CmdCod_Click(i); });
    connect(cmbAbrir, &QPushButton::clicked, this, &FrmCcoTextos::cmbAbrir_Click);
    connect(cmdNovo, &QPushButton::clicked, this, &FrmCcoTextos::cmdNovo_Click);
    connect(CmdPrint, &QPushButton::clicked, this, &FrmCcoTextos::CmdPrint_Click);
    connect(cmdAjuda, &QPushButton::clicked, this, &FrmCcoTextos::cmdAjuda_Click);
    connect(CmdFechar, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    connect(CmdEditor, &QPushButton::clicked, this, &FrmCcoTextos::CmdEditor_Click);

    // Loading: the editor, the lists, the defaults.
    m_editor = Cartas::editorDoUtilizador();
    mostraEditor();
    const ModMain::Contexto& c = ModMain::ctx();
    if (const auto moedas = Listagens::leMoedas(m_db)) {
        CmbCamb->addItem(QStringLiteral("Nenhum"), 0);
        for (const ModBD::EntradaLista& e : moedas.valor) {
            CmbCamb->addItem(e.texto, e.codigo);
            if (e.codigo == c.byMoedaActiva)
                CmbCamb->setCurrentIndex(CmbCamb->count() - 1);
        }
        // Adding "Nenhum" to the empty box made it current, at index 0. If no currency matched the
        // active one, the index is still 0 here and the box is left blank instead.
        if (CmbCamb->currentIndex() == 0)
            CmbCamb->setCurrentIndex(-1);
    }
    // Both boxes of a pair get the same entries, and the table refers to the member arrays
    // themselves, so filling l.combos fills the window's controls. A list that fails to load is
    // reported and its pair stays empty, while the others still load.
    const struct {
        Listagens::ListaFiltro lista;
        std::array<QComboBox*, 2>& combos;
    } listas[] = {{Listagens::ListaFiltro::Paises, CmbPais},
                  {Listagens::ListaFiltro::Vendedores, CmbVendedor},
                  {Listagens::ListaFiltro::Zonas, CmbZona}};
    for (const auto& l : listas) {
        const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, l.lista);
        if (!r) {
            Prompt::mostraFalha(r);
            continue;
        }
        for (QComboBox* cb : l.combos) {
            for (const ModBD::EntradaLista& e : r.valor)
                cb->addItem(e.texto, e.codigo);
            // Undoes the automatic selection of the first entry. With index -1 currentText() is
            // empty, so pedido() passes empty limits until the user picks something.
            cb->setCurrentIndex(-1);
        }
    }
    if (const auto tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro)) {
        for (const ModBD::EntradaLista& e : tipos.valor)
            CmbTipo->addItem(e.texto);
    } else {
        Prompt::mostraFalha(tipos);
    }
    CmbTipo->setCurrentIndex(CmbTipo->count() ? 0 : -1);
    CmbList->setCurrentIndex(0);
    // Called by hand because index 0 was already current: setCurrentIndex(0) then emits nothing,
    // and every label and field of all five keys would stay visible.
    CmbList_Click();
    // The period: from the first day of the working date's month to the working date.
    const QDate hoje = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
    // Without a valid working date the computer's date stands in. For 15-03 the fields read 01-03
    // and 15-03 of that year.
    TxtData[1]->setDate(hoje);
    TxtData[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
    // Has to come after m_pastas, Dir1 and File1 exist. It gives m_pasta its first value, so
    // caminhoModelo() has a folder before the user touches the tree.
    mostraPasta(QDir::currentPath());
}

// Defined here and not in the header, where QTemporaryDir is only declared: the unique_ptr needs
// the complete type to delete it.
FrmCcoTextos::~FrmCcoTextos() = default;

// A program name of blanks alone counts as none and shows the text for the desktop's application.
void FrmCcoTextos::mostraEditor()
{
    LPath->setText(m_editor.programa.trimmed().isEmpty() ? kEditorAmbiente : QDir::toNativeSeparators(m_editor.programa));
}

// m_editor changes before the save is tried, so when saving fails the user is warned but this
// window still works with the new program. Paths are kept with forward slashes and turned native
// only for display.
void FrmCcoTextos::defineEditor(const QString& programa)
{
    m_editor = Cartas::editorDePrograma(QDir::fromNativeSeparators(programa));
    if (!Cartas::gravaEditor(m_editor))
        Prompt::aviso(QString::fromUtf8("Não foi possível guardar o editor escolhido."), kTituloAviso);
    mostraEditor();
}

void FrmCcoTextos::CmdEditor_Click()
{
    const QString atual = Cartas::caminhoPrograma(m_editor);
    const QString escolhido = QFileDialog::getOpenFileName(this, QStringLiteral("Escolher o editor de textos"), atual);
    // A cancelled dialog returns an empty string and keeps the present editor. Clearing the editor
    // is therefore possible only by calling defineEditor() directly.
    if (!escolhido.isEmpty())
        defineEditor(escolhido);
}

// The single place that changes m_pasta, shared by the drive box, the tree, escolheModelo() and
// the constructor. A path that is empty or not a folder is ignored and the previous folder stays.
// Moving the tree's current index does not emit clicked, so the call cannot loop back into itself.
void FrmCcoTextos::mostraPasta(const QString& pasta)
{
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return;
    m_pasta = QDir(pasta).absolutePath();
    const QModelIndex i = m_pastas->index(m_pasta);
    if (i.isValid()) {
        Dir1->setCurrentIndex(i);
        Dir1->scrollTo(i);
    }
    File1->clear();
    File1->addItems(QDir(m_pasta).entryList(kPadroes, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

// The folder must be listed first, since the name is searched among the rows of File1. A name
// outside kPadroes or absent from the folder is not found, and no file gets selected.
void FrmCcoTextos::escolheModelo(const QString& caminho)
{
    const QFileInfo fi(caminho);
    mostraPasta(fi.absolutePath());
    const auto achados = File1->findItems(fi.fileName(), Qt::MatchExactly);
    if (!achados.isEmpty())
        File1->setCurrentItem(achados.first());
}

QString FrmCcoTextos::caminhoModelo() const
{
    const QListWidgetItem* i = File1->currentItem();
    // For folder /a/b with carta.odt selected the result is /a/b/carta.odt. With no selection
    // filePath() is given an empty name and returns /a/b, to which the separator is added.
    return QDir(m_pasta).filePath(i ? i->text() : QString()) + (i ? QString() : QStringLiteral("/"));
}

// Empty until CmdPrint_Click() has made the folder.
QString FrmCcoTextos::pastaCartas() const { return m_cartas ? m_cartas->path() : QString(); }

QString FrmCcoTextos::pastaBaseCartas()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("ovintra/cartas"));
}

// Looks at the immediate subfolders only; loose files in base are left alone. The comparison is
// strict, so a folder changed exactly at antesDe stays. With kDiasCartas at 7, a first print on
// the 10th at 15:00 removes folders last changed before the 3rd at 15:00.
void FrmCcoTextos::limpaCartasAntigas(const QString& base, const QDateTime& antesDe)
{
    for (const QFileInfo& i : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (i.lastModified() < antesDe)
            QDir(i.absoluteFilePath()).removeRecursively();
}

void FrmCcoTextos::AllFalse()
{
    for (int i = 4; i < 14; ++i)
        Label1[i]->hide();
    for (int i = 0; i < 2; ++i)
        for (QWidget* c : std::initializer_list<QWidget*>{TxtCod[i], CmdCod[i], TxtNome[i], CmbPais[i], CmbZona[i],
                                                          CmbVendedor[i]})
            c->hide();
}

// Hides everything and then shows the pair of labels and fields of the chosen key. Because the
// hiding comes before the index check, a box with no selection leaves no range field on screen.
// Hidden fields keep their contents.
void FrmCcoTextos::CmbList_Click()
{
    AllFalse();
    const int k = CmbList->currentIndex();
    if (k < 0 || k > 4)
        return;
    // The labels of each key: code 4/5, name 6/7, country 8/9, zone 12/13, salesperson 10/11.
    const int rotulo[] = {4, 6, 8, 12, 10};
    // For zone k is 3, rotulo[3] is 12, and labels 12 and 13 appear beside the two CmbZona boxes.
    Label1[rotulo[k]]->show();
    Label1[rotulo[k] + 1]->show();
    for (int i = 0; i < 2; ++i) {
        QWidget* c = k == 0 ? static_cast<QWidget*>(TxtCod[i])
                     : k == 1 ? static_cast<QWidget*>(TxtNome[i])
                     : k == 2 ? static_cast<QWidget*>(CmbPais[i])
                     : k == 3 ? static_cast<QWidget*>(CmbZona[i])
                              : static_cast<QWidget*>(CmbVendedor[i]);
        c->show();
        // Only codes have a search button, one beside each field.
        if (k == 0)
            CmdCod[i]->show();
    }
}

void FrmCcoTextos::CmdCod_Click(int i)
{
    // The number passed tells the two callers apart: 27 for the "from" button, 28 for the "to"
    // button.
    FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, static_cast<qint16>(27 + i)}, this);
}

void FrmCcoTextos::cmdAjuda_Click()
{
    // isHidden() reflects the explicit hide() alone, so the toggle works even while the window
    // itself is not on screen.
    if (lstAjuda->isHidden()) {
        lstAjuda->show();
        lstAjuda->raise();
    } else {
        lstAjuda->hide();
    }
}

void FrmCcoTextos::cmbAbrir_Click()
{
    QString erro;
    if (!Cartas::abre(m_editor, QDir::toNativeSeparators(caminhoModelo()), &erro))
        Prompt::aviso(erro + QLatin1Char('\r') + kNaoAbreEditor, kTituloAviso);
}

void FrmCcoTextos::cmdNovo_Click()
{
    QString erro;
    // An empty path starts the editor without a document.
    if (Cartas::abre(m_editor, {}, &erro))
        return;
    if (CmbDoc->currentIndex() == 1)
        Prompt::aviso(QString::fromUtf8("Impossível abrir o WordPad!"), kTituloAviso);
    else
        Prompt::aviso(erro + QLatin1Char('\r') + kNaoAbreEditor, kTituloAviso);
}

// Both codes are read whatever the key, and unreadable text gives 0. The name limits are filled
// only for the four text keys, from that key's own pair of boxes; by code they stay as
// constructed.
Listagens::PedidoCartas FrmCcoTextos::pedido() const
{
    using Listagens::ChaveContas;
    Listagens::PedidoCartas p;
    Listagens::FiltroContas& f = p.terceiros;
    f.tipo = CmbTipo->currentText();
    // The clamp turns the -1 of an empty selection into 0, the first key, so the cast starts from
    // a value between 0 and 4.
    f.chave = static_cast<ChaveContas>(std::clamp(CmbList->currentIndex(), 0, 4));
    f.doCodigo = TxtCod[0]->text().toInt();
    f.aoCodigo = TxtCod[1]->text().toInt();
    switch (f.chave) {
    case ChaveContas::Nome:
        f.doNome = TxtNome[0]->currentText();
        f.aoNome = TxtNome[1]->currentText();
        break;
    case ChaveContas::Pais:
        f.doNome = CmbPais[0]->currentText();
        f.aoNome = CmbPais[1]->currentText();
        break;
    case ChaveContas::Zona:
        f.doNome = CmbZona[0]->currentText();
        f.aoNome = CmbZona[1]->currentText();
        break;
    case ChaveContas::Vendedor:
        f.doNome = CmbVendedor[0]->currentText();
        f.aoNome = CmbVendedor[1]->currentText();
        break;
    default: break;
    }
    p.de = TxtData[0]->date();
    p.ate = TxtData[1]->date();
    p.fusao = CmbDoc->currentIndex() == 1 ? Cartas::Fusao::Linhas : Cartas::Fusao::Documento;
    p.soComSaldo = cmbLista->currentIndex() == 1;
    // The computer's date, not the working date that the period fields start from.
    p.hoje = QDate::currentDate();
    return p;
}

// Prepares the folder once per window and reads template and filters at each click. Any failure
// before the run shows a message and returns with nothing printed.
void FrmCcoTextos::CmdPrint_Click()
{
    // Later prints of the same window reuse the folder. The clean-up of old runs hangs on this
    // too, so a window that never prints removes nothing.
    if (!m_cartas) {
        // The letters go to the word processor or the desktop, which may still have them open
        // when this window closes: they live in a folder of the user's, and the folders of
        // earlier runs are removed once they are old enough for no editor to hold them still.
        const QString base = pastaBaseCartas();
        QDir().mkpath(base);
        limpaCartasAntigas(base, QDateTime::currentDateTime().addDays(-kDiasCartas));
        // QTemporaryDir replaces the six X with random characters, giving each window its own
        // folder under base.
        m_cartas = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("XXXXXX")));
        // By default the folder would be deleted together with the object, that is, when the
        // window is destroyed.
        m_cartas->setAutoRemove(false);
        if (!m_cartas->isValid()) {
            Prompt::aviso(m_cartas->errorString(), Prompt::tituloPrograma());
            // Back to null so that the next click tries again instead of using an invalid folder.
            m_cartas.reset();
            return;
        }
    }
    const QString caminho = caminhoModelo();
    const ResultadoDe<Cartas::ModeloCarta> modelo = Cartas::leModelo(caminho, m_cartas->path());
    if (!modelo) {
        Prompt::aviso(modelo.mensagem + QLatin1Char('\r') + kNaoAbreModelo, Prompt::tituloPrograma());
        return;
    }
    const Listagens::PedidoCartas p = pedido();
    // Clears what the previous run left on the bar.
    PBar->setValue(0);
    // The first callback receives each letter's file and starts the editor on it, returning a
    // failure with its reason if that does not work. The second receives the progress. Both use
    // this window directly, so it must outlive the call.
    const auto r = Listagens::correCartas(
        m_db, p, modelo.valor, caminho, m_cartas->path(),
        [this](const QString& ficheiro) {
            QString erro;
            if (!Cartas::imprime(m_editor, ficheiro, &erro))
                return Resultado::falha(erro + QLatin1Char('\r') + kNaoAbreEditor);
            return Resultado{};
        },
        [this](qint64 feitos, qint64 total) {
            // The maximum is set first because the bar ignores a value beyond its range. A total
            // of 0 becomes 1, since a range of 0 to 0 would turn the bar into an endless busy
            // indicator.
            PBar->setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
            PBar->setValue(static_cast<int>(feitos));
        });
    if (!r)
        Prompt::aviso(r.mensagem, kTituloAviso);
}
