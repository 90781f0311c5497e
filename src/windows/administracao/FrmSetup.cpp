/*
 * Builds the setup dialog in code, fills it from the company's parameter rows, the working context
 * and the registry, and writes the result back. The constructor runs constroi, then carrega;
 * m_lidos keeps the values as read, and valoresDosControlos lays the controls over a copy of it,
 * so what no control shows comes back unchanged. For the treasury page TestaTesouraria has to come
 * before CarregaCategorias, which reads through the link it opened and hands the chosen category
 * to escolheCategoria. GravaParametros stores the rows first, then puts them into force, then
 * writes the printer and the backgrounds to the registry. A failure in the later steps is told but
 * does not undo the rows.
 */
#include "windows/administracao/FrmSetup.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/relatorios/Impressao.h"
#include "windows/Alteracoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFundoMenu = QStringLiteral("FundoMenu");
const QString kFundoWin = QStringLiteral("FundoWin");
// The highest position of each background bar: index 0 goes with kFundoMenu, index 1 with
// kFundoWin. The registry holds 100 plus the position, so the accepted values run from 100 to 166
// and from 100 to 165.
constexpr int kMaxFundo[2] = {66, 65};

// Starts without a choice, so that a stored value no entry stands for can stay visibly unchosen.
// The callers treat an entry's position as its value, so the order of the texts passed here must
// not change.
QComboBox* listaFixa(QWidget* pai, const char* nome, const QStringList& itens)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

// A multi-line box that takes at most 255 characters.
QPlainTextEdit* caixaObservacao(QWidget* pai, const char* nome)
{
    auto* t = new QPlainTextEdit(pai);
    t->setObjectName(QString::fromLatin1(nome));
    QObject::connect(t, &QPlainTextEdit::textChanged, t, [t] {
        const QString s = t->toPlainText();
        if (s.size() > 255) {
            // setPlainText emits textChanged again; the nested pass finds exactly 255 characters
            // and stops. It also sends the cursor back to the start, hence the move to the end.
            t->setPlainText(s.left(255));
            t->moveCursor(QTextCursor::End);
        }
    });
    return t;
}

// Turns the stored text into a bar position: "112" gives 12 and "100" gives 0. A missing value,
// one that is not a number, or one beyond the maximum, such as "166" where the maximum is 65, also
// gives 0, which shows no picture.
int numeroFundo(const std::optional<QString>& valor, int maximo)
{
    if (!valor)
        return 0;
    bool ok = false;
    const int n = valor->trimmed().toInt(&ok);
    return ok && n >= 100 && n <= 100 + maximo ? n - 100 : 0;
}

} // namespace

// A printer list passed in is used as it is, even when empty; the installed printers are asked for
// just when none is passed. The name of the treasury link is fixed and Qt connection names are
// shared by the whole process, so two of these windows would use the same link.
FrmSetup::FrmSetup(QSqlDatabase db, QWidget* pai, std::optional<QStringList> impressoras)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_impressoras(impressoras ? *impressoras : QPrinterInfo::availablePrinterNames())
    , m_ligacaoTeste(QStringLiteral("cnTesteSetup"))
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setModal(true);
    dialogoFicheiro = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Indique a base de dados Dorsa"), ModMain::ctx().sDataDir,
                                            QStringLiteral("Base de dados (*.mdb *.db *.sqlite)"));
    };
    // The folder box is read when the dialog opens, not here: constroi has not created it yet.
    dialogoPasta = [this] {
        return QFileDialog::getExistingDirectory(this, QString::fromUtf8("Indique a pasta a usar para exportação."),
                                                 txtPelmoraDir->text());
    };
    constroi();
    // The user's changes from here on: the controls followed by themselves, the backgrounds'
    // bars and the choosers' names by the window.
    m_alteracoes = new Janelas::Alteracoes(this);
    // actionTriggered follows the user's moves of the bar and not setValue, so carrega can place
    // the bars without marking a change.
    for (QScrollBar* v : VS)
        connect(v, &QAbstractSlider::actionTriggered, m_alteracoes, [this] { m_alteracoes->marca(); });
    carrega();
    // Has to come after carrega, so that filling the controls does not count as the user's
    // changes.
    m_alteracoes->limpa();
}

FrmSetup::~FrmSetup()
{
    // The window's own link goes with it.
    Empresas::fechaLigacao(m_ligacaoTeste);
}

// Creates the controls and their connections but reads no stored value; carrega relies on every
// control and signal being in place.
void FrmSetup::constroi()
{
    ABar = new QToolBar(this);
    ABar->setObjectName(QStringLiteral("ABar"));
    ABar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Guardar = ABar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Guardar"));
    Guardar->setObjectName(QStringLiteral("Guardar"));
    connect(Guardar, &QAction::triggered, this, [this] { GravaParametros(); });

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const char* t : {"Geral", "Vias", "Tabelas dinâmicas", "Dorsa", "Outros", "Observações"})
        TabStrip1->addTab(QString::fromUtf8(t));
    paginas = new QStackedWidget(this);
    for (int i = 0; i < 7; ++i) {
        folha[i] = new QWidget(paginas);
        folha[i]->setObjectName(QStringLiteral("folha%1").arg(i));
        paginas->addWidget(folha[i]);
    }
    // The tab's position is the page's index, so the titles above and folha must keep the same
    // order. The stack shows the first page by itself, so the signal sent when the first tab was
    // added is not missed.
    connect(TabStrip1, &QTabBar::currentChanged, paginas, &QStackedWidget::setCurrentIndex);

    // "Geral"
    {
        QWidget* p = folha[0];
        CmbFor2 = new QComboBox(p);
        CmbFor2->setObjectName(QStringLiteral("CmbFor2"));
        // The hidden list holds the abbreviations in the order CmbFor2 holds the names, and
        // follows its position. Choosing the third name thus selects the third abbreviation, which
        // is the text that gets stored.
        CmbFor = new QComboBox(p);
        CmbFor->setObjectName(QStringLiteral("CmbFor"));
        CmbFor->hide();
        connect(CmbFor2, &QComboBox::currentIndexChanged, CmbFor, &QComboBox::setCurrentIndex);
        cmbPrinter = new QComboBox(p);
        cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
        // A save stores the position itself (0, 1 or 2) for stock and due dates, so a new order of
        // these texts would change the meaning of what is stored.
        const QStringList controlo{QString::fromUtf8("Não controla"), QString::fromUtf8("Avisa só"),
                                   QString::fromUtf8("Avisa e não permite")};
        cmbStk = listaFixa(p, "cmbStk", controlo);
        cmbA2 = listaFixa(p, "cmbA2", {QStringLiteral("Avisa"), QString::fromUtf8("Não Avisa")});
        CmbVnc = listaFixa(p, "CmbVnc", controlo);
        cmbProd = new QComboBox(p);
        cmbProd->setObjectName(QStringLiteral("cmbProd"));
        auto* f = new QFormLayout(p);
        f->addRow(QStringLiteral("Tipo de fornecedor"), CmbFor2);
        f->addRow(QStringLiteral("Imp.documentos"), cmbPrinter);
        f->addRow(QStringLiteral("Stock negativo"), cmbStk);
        f->addRow(QStringLiteral("Artigos repetidos"), cmbA2);
        f->addRow(QStringLiteral("Vencimentos"), CmbVnc);
        f->addRow(QString::fromUtf8("Tipo de produção"), cmbProd);
    }
    // "Vias"
    {
        auto* quadro = new QGroupBox(QString::fromUtf8("Descrição de vias:"), folha[1]);
        auto* f = new QFormLayout(quadro);
        for (int i = 0; i < 5; ++i) {
            TxtVia[i] = new QLineEdit(quadro);
            TxtVia[i]->setObjectName(QStringLiteral("TxtVia%1").arg(i));
            TxtVia[i]->setMaxLength(15);
            f->addRow(QString::fromUtf8("%1ª via:").arg(i + 1), TxtVia[i]);
        }
        auto* l = new QVBoxLayout(folha[1]);
        l->addWidget(quadro);
        l->addStretch();
    }
    // "Tabelas dinâmicas"
    {
        CKDyna = new QCheckBox(QStringLiteral("Activar"), folha[2]);
        CKDyna->setObjectName(QStringLiteral("CKDyna"));
        TxtCodBase = new QSpinBox(folha[2]);
        TxtCodBase->setObjectName(QStringLiteral("TxtCodBase"));
        // The spin box pulls a stored size outside this range to the nearest end: 300 shows as
        // 255, and the next save writes 255.
        TxtCodBase->setRange(0, 255);
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(QString::fromUtf8("Código Base:"), folha[2]));
        linha->addWidget(TxtCodBase);
        linha->addWidget(new QLabel(QStringLiteral("caracteres"), folha[2]));
        linha->addStretch();
        auto* l = new QVBoxLayout(folha[2]);
        l->addWidget(CKDyna);
        l->addLayout(linha);
        l->addStretch();
    }
    // "Dorsa"
    {
        QWidget* p = folha[3];
        // The position is the stored database kind, 0 to 2, and is also what TestaTesouraria
        // passes on to open the link.
        CmbTipo = listaFixa(p, "CmbTipo", {QStringLiteral("Access"), QStringLiteral("MS SQL Server"), QStringLiteral("MySQL")});
        TxtBase = new QLineEdit(p);
        TxtBase->setObjectName(QStringLiteral("TxtBase"));
        TxtBase->setMaxLength(255);
        CmdBox = new QPushButton(QStringLiteral("..."), p);
        CmdBox->setObjectName(QStringLiteral("CmdBox"));
        CmdBox->setFixedWidth(CmdBox->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        CmbCateg = new QComboBox(p);
        CmbCateg->setObjectName(QStringLiteral("CmbCateg"));
        CmbSCateg = new QComboBox(p);
        CmbSCateg->setObjectName(QStringLiteral("CmbSCateg"));
        CmdRef = new QPushButton(QStringLiteral("&Refresca"), p);
        CmdRef->setObjectName(QStringLiteral("CmdRef"));
        auto* base = new QHBoxLayout;
        base->addWidget(TxtBase, 1);
        base->addWidget(CmdBox);
        auto* f = new QFormLayout(p);
        f->addRow(QStringLiteral("Tipo:"), CmbTipo);
        f->addRow(QStringLiteral("Base de dados Dorsa"), base);
        f->addRow(QStringLiteral("Categoria:"), CmbCateg);
        f->addRow(QStringLiteral("Sub-Categoria:"), CmbSCateg);
        auto* r = new QHBoxLayout;
        r->addStretch();
        r->addWidget(CmdRef);
        f->addRow(r);
        connect(CmdBox, &QPushButton::clicked, this, &FrmSetup::CmdBox_Click);
        // The link is opened again from the kind and name now on the page before the list is read.
        // The category selected afterwards is the one last read or saved, not a choice made since.
        connect(CmdRef, &QPushButton::clicked, this, [this] {
            TestaTesouraria();
            CarregaCategorias();
        });
        // activated comes from the user's choice alone. Clearing and filling the list in
        // CarregaCategorias therefore starts no reading of sub-categories; that method calls
        // escolheCategoria itself.
        connect(CmbCateg, &QComboBox::activated, this, &FrmSetup::escolheCategoria);
    }
    // "Outros"
    {
        QWidget* p = folha[4];
        ckExpPelmora = new QCheckBox(QString::fromUtf8("Exporta para gestão documental ?"), p);
        ckExpPelmora->setObjectName(QStringLiteral("ckExpPelmora"));
        txtPelmoraDir = new QLineEdit(p);
        txtPelmoraDir->setObjectName(QStringLiteral("txtPelmoraDir"));
        picProcura = new QToolButton(p);
        picProcura->setObjectName(QStringLiteral("picProcura"));
        picProcura->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        connect(picProcura, &QToolButton::clicked, this, &FrmSetup::picProcura_Click);
        auto* pasta = new QHBoxLayout;
        pasta->addWidget(txtPelmoraDir, 1);
        pasta->addWidget(picProcura);
        auto* l = new QVBoxLayout(p);
        l->addWidget(ckExpPelmora);
        l->addWidget(new QLabel(QString::fromUtf8("Pasta gestão documental"), p));
        l->addLayout(pasta);
        l->addStretch();
    }
    // "Observações"
    {
        QWidget* p = folha[5];
        txtObs1 = caixaObservacao(p, "txtObs1");
        txtObs2 = caixaObservacao(p, "txtObs2");
        txtObs3 = caixaObservacao(p, "txtObs3");
        auto* g = new QGridLayout(p);
        g->addWidget(new QLabel(QString::fromUtf8("Observações:"), p), 0, 0, 1, 2);
        int linha = 1;
        for (QPlainTextEdit* t : {txtObs1, txtObs2, txtObs3}) {
            g->addWidget(new QLabel(QStringLiteral("%1.").arg(linha), p), linha, 0, Qt::AlignTop);
            g->addWidget(t, linha, 1);
            ++linha;
        }
    }
    // The background pickers, reached by no tab.
    {
        QWidget* p = folha[6];
        auto* g = new QGridLayout(p);
        g->setHorizontalSpacing(2);
        const char* titulos[2] = {"Fundo dos menus:", "Fundo das janelas:"};
        for (int i = 0; i < 2; ++i) {
            Pic[i] = new QLabel(p);
            Pic[i]->setObjectName(QStringLiteral("Pic%1").arg(i));
            Pic[i]->setFixedSize(96, 96);
            Pic[i]->setFrameShape(QFrame::Box);
            VS[i] = new QScrollBar(Qt::Vertical, p);
            VS[i]->setObjectName(QStringLiteral("VS%1").arg(i));
            VS[i]->setRange(0, kMaxFundo[i]);
            VS[i]->setSingleStep(1);
            labF[i] = new QLabel(QStringLiteral("100"), p);
            labF[i]->setObjectName(QStringLiteral("labF%1").arg(i));
            // Each background takes three grid columns: picture, bar and a gap. The first uses
            // columns 0 and 1, the second 3 and 4; column 2 is the space between them and column 5
            // takes the spare width.
            g->addWidget(new QLabel(QString::fromLatin1(titulos[i]), p), 0, i * 3, 1, 2);
            g->addWidget(Pic[i], 1, i * 3);
            g->addWidget(VS[i], 1, i * 3 + 1);
            g->addWidget(labF[i], 2, i * 3, 1, 2);
            connect(VS[i], &QScrollBar::valueChanged, this, [this, i](int v) { mostraFundo(i, v); });
        }
        g->setColumnMinimumWidth(2, 40);
        g->setColumnStretch(5, 1);
        g->setRowStretch(3, 1);
    }

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ABar);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->setSpacing(0);
    corpo->addWidget(TabStrip1);
    auto* moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto* ml = new QVBoxLayout(moldura);
    ml->addWidget(paginas);
    corpo->addWidget(moldura, 1);
    l->addLayout(corpo, 1);
    resize(560, 380);
}

// Shows the stored form of the number, 100 plus the position, and cuts the matching piece out of
// the background texture. Position 0 means no background and clears the picture.
void FrmSetup::mostraFundo(int i, int posicao)
{
    labF[i]->setText(QString::number(100 + posicao));
    if (posicao == 0) {
        Pic[i]->clear();
        return;
    }
    // The texture tile of the picture's number.
    const QPixmap textura = ModFUndo::texturaFundo();
    // Without a texture the picture stays as it was, although the number beside it has already
    // changed.
    if (textura.isNull())
        return;
    // Spreads the positions over the width of the texture. With a texture 756 wide and a picture
    // of 96 the step for the menus is 660 / 66 = 10, so position 12 starts at 120. The step is at
    // least 1 and the remainder keeps the start inside the texture; one narrower than the picture
    // starts at 0.
    const int passo = std::max(1, (textura.width() - Pic[i]->width()) / kMaxFundo[i]);
    Pic[i]->setPixmap(textura.copy((posicao * passo) % std::max(1, textura.width() - Pic[i]->width()), 0,
                                   Pic[i]->width(), Pic[i]->height()));
}

// Fills every control from the rows, the lists, the context and the registry. When the rows cannot
// be read m_lidos keeps its defaults; the controls still show them, but Guardar ends up disabled.
void FrmSetup::carrega()
{
    ModMain::Contexto& c = ModMain::ctx();
    const auto lidos = ParametrosGerais::le(m_db);
    if (lidos)
        m_lidos = *lidos;
    const ParametrosGerais::Valores& v = m_lidos;

    CKDyna->setChecked(v.dynaon);
    TxtCodBase->setValue(v.dynasize);
    // A kind outside 0 to 2 shows no choice, and valoresDosControlos then hands the stored kind
    // back.
    CmbTipo->setCurrentIndex(v.dstipo >= 0 && v.dstipo <= 2 ? v.dstipo : -1);
    TxtBase->setText(v.dsbase);
    // Both have to be set before CarregaCategorias, which looks them up in the lists it reads.
    m_dblCategoria = v.dscat;
    m_dblSubCategoria = v.dsscat;
    if (!TxtBase->text().isEmpty()) {
        TestaTesouraria();
        CarregaCategorias();
    }

    for (int i = 0; i < 5; ++i)
        TxtVia[i]->setText(v.vias[i].left(15));
    cmbStk->setCurrentIndex(ParametrosGerais::posicaoControlo(v.temLinhaFac, v.existencia));
    CmbVnc->setCurrentIndex(ParametrosGerais::posicaoControlo(v.temLinhaFac, v.vencimento));
    cmbA2->setCurrentIndex(v.a2 == 0 || v.a2 == 1 ? v.a2 : -1);
    txtObs1->setPlainText(v.observacoes[0]);
    txtObs2->setPlainText(v.observacoes[1]);
    txtObs3->setPlainText(v.observacoes[2]);

    cmbPrinter->clear();
    // The blank entry is a choice like the others: saving with it writes an empty printer name.
    cmbPrinter->addItem(QString());
    cmbPrinter->addItems(m_impressoras);
    // A PDF file, beside the printers.
    cmbPrinter->addItem(Relatorios::Impressao::nomeImpressoraPdf());

    const auto listas = ParametrosGerais::leListas(m_db);
    cmbProd->clear();
    // Lists that could not be read leave both choices empty; a save then keeps the stored
    // production type and supplier type.
    if (listas) {
        for (const ModBD::EntradaLista& e : listas->producao)
            cmbProd->addItem(e.texto, e.codigo);
        for (const ParametrosGerais::TipoTerceiro& t : listas->tiposTerceiro) {
            // Both lists grow in the same step, which keeps abbreviation and name at the same
            // position.
            CmbFor->addItem(t.abreviatura);
            CmbFor2->addItem(t.nome);
        }
    }
    // Stored values that no entry shows (a document type gone, an abbreviation of another letter
    // case, a printer not installed here) leave the list without a choice and are written back.
    cmbProd->setCurrentIndex(cmbProd->findData(QVariant::fromValue<qint64>(v.tipoprod)));
    CmbFor2->setCurrentIndex(CmbFor->findText(v.codFor, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Set outright, because CmbFor2 sends no signal when it already stands at that position.
    CmbFor->setCurrentIndex(CmbFor2->currentIndex());

    // These two come from the working context and not from the rows just read, yet a save puts
    // them among the values of the rows.
    ckExpPelmora->setChecked(c.bExpPelmora);
    txtPelmoraDir->setText(c.sPelmoraDir);

    // The name is kept apart from the list, so GravaParametros can write it back when that printer
    // is not offered here.
    m_impressoraLida = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, c.sChaveImpressora).value_or(QString());
    cmbPrinter->setCurrentIndex(cmbPrinter->findText(m_impressoraLida, Qt::MatchExactly | Qt::MatchCaseSensitive));

    VS[0]->setValue(numeroFundo(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, kFundoMenu), kMaxFundo[0]));
    VS[1]->setValue(numeroFundo(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, kFundoWin), kMaxFundo[1]));
    // A bar already at 0 sends no valueChanged when set to 0, so both pictures are brought up to
    // date by hand.
    mostraFundo(0, VS[0]->value());
    mostraFundo(1, VS[1]->value());

    // Values that could not be read are not written over by the defaults.
    Guardar->setEnabled(bool(lidos));
    // One message at most: a failure of the lists is told just when the parameters themselves were
    // read.
    if (!lidos)
        Prompt::mostraFalha(lidos, {QString::fromUtf8("Não foi possível ler os parâmetros da empresa.\n\n") + lidos.mensagem,
                                    QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
    else if (!listas)
        Prompt::mostraFalha(listas);
}

void FrmSetup::TestaTesouraria()
{
    // The earlier link goes first, so the name cannot go on standing for the database used before.
    // With an empty box the window is left without a link.
    Empresas::fechaLigacao(m_ligacaoTeste);
    if (TxtBase->text().isEmpty())
        return;
    // A link that does not open leaves the lists as they are; nothing is told.
    Empresas::abreLigacaoTesouraria(CmbTipo->currentIndex(), TxtBase->text(), m_ligacaoTeste);
}

// Reads the categories through the window's link and selects the one last read or saved. With an
// empty database name it returns before touching the list or m_categoriasLidas.
void FrmSetup::CarregaCategorias()
{
    if (TxtBase->text().isEmpty())
        return;
    CmbCateg->clear();
    // Lowered before anything can fail, so each early return below makes a save keep the stored
    // categories.
    m_categoriasLidas = false;
    if (!QSqlDatabase::contains(m_ligacaoTeste))
        return;
    // The false stops Qt from trying to open the connection at this point.
    const auto categorias = ParametrosGerais::leCategorias(QSqlDatabase::database(m_ligacaoTeste, false));
    if (!categorias)
        return;
    // A list that was read but is empty counts as read too: a save then stores 0 as the category.
    m_categoriasLidas = true;
    for (const ModBD::EntradaLista& e : *categorias)
        CmbCateg->addItem(e.texto, e.codigo);
    const int i = ParametrosGerais::indiceCategoria(*categorias, m_dblCategoria);
    if (i >= 0) {
        CmbCateg->setCurrentIndex(i);
        escolheCategoria(i);
    }
}

// Fills the sub-categories of the category at this position, for the user's choice and for
// CarregaCategorias alike. The list is cleared before the checks, so a failure cannot leave
// another category's entries behind.
void FrmSetup::escolheCategoria(int indice)
{
    CmbSCateg->clear();
    if (indice < 0 || !QSqlDatabase::contains(m_ligacaoTeste))
        return;
    const auto sub = ParametrosGerais::leSubCategorias(QSqlDatabase::database(m_ligacaoTeste, false),
                                                       CmbCateg->itemData(indice).toLongLong());
    if (!sub)
        return;
    for (const ModBD::EntradaLista& e : *sub)
        CmbSCateg->addItem(e.texto, e.codigo);
    // Replaces the first entry, which Qt makes current by itself while an empty list is filled. A
    // negative position leaves no choice, which is saved as 0.
    CmbSCateg->setCurrentIndex(ParametrosGerais::indiceCategoria(*sub, m_dblSubCategoria));
}

void FrmSetup::CmdBox_Click()
{
    // Calling an empty std::function would throw, so a dialog that is not set counts as cancelled.
    const QString escolhido = dialogoFicheiro ? dialogoFicheiro() : QString();
    if (!escolhido.isEmpty()) {
        TxtBase->setText(escolhido);
        m_alteracoes->marca();
    }
    // Also runs after a cancelled choice: the lists are then read anew for the name already in the
    // box.
    TestaTesouraria();
    CarregaCategorias();
}

QString FrmSetup::pastaDe(const QString& devolvido)
{
    QString r = devolvido;
    r.remove(QStringLiteral("\\*.*"));
    r.remove(QStringLiteral("/*.*"));
    return r;
}

void FrmSetup::picProcura_Click()
{
    const QString escolhido = dialogoPasta ? dialogoPasta() : QString();
    // A cancelled choice changes nothing and marks nothing as changed.
    if (escolhido.isEmpty())
        return;
    txtPelmoraDir->setText(pastaDe(escolhido));
    m_alteracoes->marca();
}

// Starts from the values as read and replaces what the controls show. Several lists without a
// choice fall back to the stored value: a stored kind of 7 shows nothing on the page and is
// written back as 7.
ParametrosGerais::Valores FrmSetup::valoresDosControlos() const
{
    ParametrosGerais::Valores v = m_lidos;
    v.codFor = CmbFor->currentIndex() >= 0 ? CmbFor->currentText() : m_lidos.codFor;
    v.dynaon = CKDyna->isChecked();
    v.dynasize = TxtCodBase->value();
    v.dstipo = CmbTipo->currentIndex() >= 0 ? CmbTipo->currentIndex() : m_lidos.dstipo;
    v.dsbase = TxtBase->text();
    // The list holds whole-number codes and the parameters hold doubles, which are exact for whole
    // numbers up to 2 to the 53rd. No choice is stored as 0.
    v.dscat = CmbCateg->currentIndex() >= 0 ? double(CmbCateg->currentData().toLongLong()) : 0;
    v.dsscat = CmbSCateg->currentIndex() >= 0 ? double(CmbSCateg->currentData().toLongLong()) : 0;
    // Categories that could not be listed keep the stored ones.
    if (!m_categoriasLidas) {
        v.dscat = m_lidos.dscat;
        v.dsscat = m_lidos.dsscat;
    }
    v.tipoprod = cmbProd->currentIndex() >= 0 ? cmbProd->currentData().toLongLong() : m_lidos.tipoprod;
    for (int i = 0; i < 5; ++i)
        v.vias[i] = TxtVia[i]->text();
    v.observacoes = {txtObs1->toPlainText(), txtObs2->toPlainText(), txtObs3->toPlainText()};
    v.existencia = cmbStk->currentIndex();
    v.vencimento = CmbVnc->currentIndex();
    v.a2 = cmbA2->currentIndex() >= 0 ? cmbA2->currentIndex() : m_lidos.a2;
    v.expPelmora = ckExpPelmora->isChecked();
    v.pelmoraDir = txtPelmoraDir->text();
    return v;
}

bool FrmSetup::GravaParametros()
{
    // The method can be called without the button, so the block that carrega sets after a failed
    // read is checked here too.
    if (!Guardar->isEnabled())
        return false;
    const ParametrosGerais::Valores v = valoresDosControlos();
    // Set before the write, so a refresh after a failed save still selects what the user had
    // picked.
    m_dblCategoria = v.dscat;
    m_dblSubCategoria = v.dsscat;
    if (const Resultado r = ParametrosGerais::grava(m_db, v); !r) {
        Prompt::mostraFalha(r, {QString::fromUtf8("Não foi possível gravar os parâmetros.\n\n") + r.mensagem,
                                QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    // The stored values become the new starting point; the next save falls back to these and not
    // to those read when the window opened.
    m_lidos = v;
    m_lidos.temLinhaStk = m_lidos.temLinhaFac = true;
    // The rows are stored: what follows is told, and closing drops nothing.
    m_alteracoes->limpa();
    if (const Resultado r = ParametrosGerais::poeEmVigor(v); !r)
        Prompt::mostraFalha(r, {QString::fromUtf8("Os parâmetros foram gravados, mas não foi possível abrir a base de "
                                                  "dados da tesouraria; continua em uso a ligação anterior.\n\n")
                                    + r.mensagem,
                                QStringLiteral("Tesouraria"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});

    const QString impressora = cmbPrinter->currentIndex() >= 0 ? cmbPrinter->currentText() : m_impressoraLida;
    const ModMain::Contexto& c = ModMain::ctx();
    // The writes stop at the first that fails: without the printer neither background is written.
    // Position 12 is written as "112", which numeroFundo turns back into 12.
    const bool registo = Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, c.sChaveImpressora, impressora)
        && Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kFundoMenu, QString::number(100 + VS[0]->value()))
        && Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kFundoWin, QString::number(100 + VS[1]->value()));
    if (!registo) {
        Prompt::mensagem(QString::fromUtf8("Os parâmetros foram gravados, mas não foi possível guardar a impressora "
                                           "e os fundos nas definições do programa."),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Setup"));
        return true;
    }
    // Reached after all three writes; after a failure the earlier name stays the one to fall back
    // on.
    m_impressoraLida = impressora;
    return true;
}
