/*
 * Edits the document types: a tree lists them by group, and three pages of controls show the one
 * whose code is in TxtCod. Choosing a node, or leaving the code box, clears the window, reads the
 * type's record with Carrega and then its counters for the year in TxtAno; Gravar collects the
 * controls into one record for TiposDocumento::grava. Three pieces of state tie this together:
 * m_aCarregar silences handlers while code fills the controls, m_alteracoes knows whether the user
 * has unsaved edits, and m_codigoMostrado remembers which type those edits belong to. Each counter
 * also has a base value, the last one loaded or saved, against which Gravar detects a change.
 */
#include "windows/documentos/FrmDocumentos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/Numeracao.h"
#include "data/documentos/TiposDocumento.h"
#include "platform/ModFUndo.h"
#include "windows/Alteracoes.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Indexed like TxtMes and the monthly counters, with 0 for January. The accented names are the
// reason constroi() converts them with fromUtf8.
const char* const kMeses[12] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// The order is that of TxtConta, and so also the order in which Gravar appends the accounts and
// Carrega reads them back. Moving a label here without moving the data would put an account under
// the wrong name.
const char* const kContas[9] = {"Conta Caixa:",     "Conta Cliente:", "Conta I.V.A.:",   "Conta Mercadoria:", "Conta Descontos:",
                                "Conta Portes:",    "Conta Taras:",   "Conta Vendedor:", "Conta Comissões:"};

const QString kDicaPreco = QStringLiteral("Preço a colocar, por defeito, nas linhas dos documentos.");
const QString kProtector = QStringLiteral("Protector da base de dados");

// A text box that takes a whole number of at most the digits given.
QLineEdit* caixaDigitos(QWidget* pai, const QString& nome, int digitos)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // The lower bound of 0 lets the box be emptied while typing; with 3 digits the pattern is
    // [0-9]{0,3}. The validator checks what the user types, not what setText puts in.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digitos)), e));
    e->setMaxLength(digitos);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit* caixaLimitada(QWidget* pai, const QString& nome, int maximo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(maximo);
    return e;
}

// Entries keep the order of the list they come from. Gravar sends the position chosen and
// escolheOpcao selects by position, so the texts must not be sorted or filtered here.
QComboBox* listaTextos(QWidget* pai, const QString& nome, const QStringList& textos)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->addItems(textos);
    return c;
}

QStringList textosDe(const QList<TiposDocumento::Opcao>& l)
{
    QStringList r;
    for (const TiposDocumento::Opcao& o : l)
        r << o.texto;
    return r;
}

// Every number box of the window is read through this conversion, so codigo(), the change tests in
// Gravar and contabilidadeAlterada() agree on what a text is worth.
qint64 numeroDaCaixa(const QLineEdit* e)
{
    return ModBD::valorNumerico(e->text());
}

// Selects the entry of a stored code; a code the list does not have leaves it as it is.
void escolheOpcao(QComboBox* c, const QList<TiposDocumento::Opcao>& l, const QString& codigo)
{
    const int p = TiposDocumento::posicao(l, codigo);
    if (p >= 0)
        c->setCurrentIndex(p);
}

// Selects an entry by position when the list has it.
void escolhePosicao(QComboBox* c, int p)
{
    if (p >= 0 && p < c->count())
        c->setCurrentIndex(p);
}

} // namespace

// The order of the steps matters: constroi() makes the controls, the change tracker comes next,
// and only then is the window cleared and the tree read. A failed read of the types shows an error
// but leaves the window open with the group nodes alone.
FrmDocumentos::FrmDocumentos(QWidget* pai)
    : QDialog(pai)
    , m_db(ModBD::bdEmpresa())
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmDocumentos"));
    setWindowTitle(QStringLiteral("Documentos"));
    setModal(true);
    constroi();
    // The user's edits of the type shown. The code box and the year choose what is shown: no
    // edit.
    m_alteracoes = new Janelas::Alteracoes(this);
    // Cuts whatever links run from these two boxes to the tracker. The link from TxtAno that
    // reloads the counters has the window as its receiver and stays.
    for (QLineEdit* c : {TxtCod, TxtAno})
        disconnect(c, nullptr, m_alteracoes, nullptr);

    // Opening: at the top left of the main window, the layouts listed, the window cleared and
    // the tree built.
    if (pai)
        move(pai->geometry().topLeft());
    else
        move(0, 0);
    preencheLayouts();
    Limpar();
    QString erro;
    if (!CarregaL(&erro))
        Prompt::erro(QStringLiteral("Erro a ler os tipos de documento\n") + erro);

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

FrmDocumentos::~FrmDocumentos()
{
    // No key or focus event of a control that goes with the window reaches it half destroyed.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

// Makes the controls and their connections but loads no types, counters or layouts. The handlers
// that use m_alteracoes are connected here, before it exists, so nothing in this method may set
// them off.
void FrmDocumentos::constroi()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 6, 6);

    Abar = new QToolBar(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Abar->setIconSize(QSize(24, 24));
    const auto ferramenta = [this](const QString& nome, const QString& dica, QStyle::StandardPixmap icone) {
        QAction* a = Abar->addAction(style()->standardIcon(icone), nome);
        a->setObjectName(nome);
        a->setToolTip(dica);
        return a;
    };
    m_novo = ferramenta(QStringLiteral("Novo"), QStringLiteral("Insere novo registo"), QStyle::SP_FileIcon);
    m_eliminar = ferramenta(QStringLiteral("Eliminar"), QStringLiteral("Eliminar registo"), QStyle::SP_TrashIcon);
    m_guardar = ferramenta(QStringLiteral("Guardar"), QStringLiteral("Guarda alterações"), QStyle::SP_DialogSaveButton);
    connect(m_novo, &QAction::triggered, this, &FrmDocumentos::Novo);
    connect(m_eliminar, &QAction::triggered, this, &FrmDocumentos::Eliminar);
    connect(m_guardar, &QAction::triggered, this, &FrmDocumentos::Gravar);
    raiz->addWidget(Abar);

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(6, 0, 0, 0);
    raiz->addLayout(corpo, 1);

    tvDocs = new QTreeWidget(this);
    tvDocs->setObjectName(QStringLiteral("tvDocs"));
    tvDocs->setHeaderHidden(true);
    tvDocs->setFixedWidth(270);
    // Mouse clicks and activation lead to the same handler. Selecting a node from code raises
    // neither signal, which lets escolheNo move the selection without calling itself.
    connect(tvDocs, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { escolheNo(i); });
    connect(tvDocs, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* i) { escolheNo(i); });
    corpo->addWidget(tvDocs);

    TabStripS = new QTabWidget(this);
    TabStripS->setObjectName(QStringLiteral("TabStripS"));
    corpo->addWidget(TabStripS, 1);

    // Page "Configuração".
    auto* f0 = new QWidget;
    f0->setObjectName(QStringLiteral("Folha(0)"));
    auto* g0 = new QGridLayout(f0);
    const auto rotulo = [](QWidget* pai, const QString& t) { return new QLabel(t, pai); };

    TxtCod = caixaDigitos(f0, QStringLiteral("TxtCod"), 3);
    TxtCod->setMaximumWidth(60);
    CKCco = new QCheckBox(QStringLiteral("Cco"), f0);
    CKCco->setObjectName(QStringLiteral("CKCco"));
    TxtNome = caixaLimitada(f0, QStringLiteral("TxtNome"), 250);
    TxtNome->setToolTip(QStringLiteral("Abreviatura"));
    TxtAbrev = caixaLimitada(f0, QStringLiteral("TxtAbrev"), 3);
    TxtAbrev->setToolTip(QStringLiteral("Abreviatura"));
    TxtAbrev->setMaximumWidth(60);
    TxtExt = caixaLimitada(f0, QStringLiteral("TxtExt"), 2);
    TxtExt->setMaximumWidth(60);
    TxtVias = caixaDigitos(f0, QStringLiteral("TxtVias"), 2);
    // Replaces the digits-only validator set by caixaDigitos: 1 to 99 without a leading zero, or
    // empty. "7" and "12" can be typed, "0" and "05" cannot.
    TxtVias->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]?|")), TxtVias));
    TxtVias->setMaximumWidth(60);
    cmbTMov = listaTextos(f0, QStringLiteral("cmbTMov"), textosDe(TiposDocumento::movimentos()));
    CmbTipo = listaTextos(f0, QStringLiteral("CmbTipo"), textosDe(TiposDocumento::especies()));

    auto* linha0 = new QHBoxLayout;
    linha0->addWidget(TxtCod);
    linha0->addSpacing(12);
    linha0->addWidget(CKCco);
    linha0->addStretch();
    linha0->addWidget(rotulo(f0, QStringLiteral("Abrev.:")));
    linha0->addWidget(TxtAbrev);
    linha0->addWidget(rotulo(f0, QStringLiteral("Ext.:")));
    linha0->addWidget(TxtExt);
    linha0->addWidget(rotulo(f0, QStringLiteral("Vias:")));
    linha0->addWidget(TxtVias);
    g0->addWidget(rotulo(f0, QStringLiteral("Nr.º:")), 0, 0);
    g0->addLayout(linha0, 0, 1, 1, 3);
    g0->addWidget(rotulo(f0, QStringLiteral("Nome/Descrição:")), 1, 0);
    g0->addWidget(TxtNome, 1, 1, 1, 3);
    g0->addWidget(rotulo(f0, QStringLiteral("Tipo de movimento:")), 2, 0);
    g0->addWidget(cmbTMov, 2, 1);
    g0->addWidget(rotulo(f0, QStringLiteral("Tipo de documento:")), 2, 2);
    g0->addWidget(CmbTipo, 2, 3);

    // Stock effects on the left, the layout on the right.
    CmbValAc = listaTextos(f0, QStringLiteral("CmbValAc"), textosDe(TiposDocumento::efeitosStock()));
    CmbQuaAc = listaTextos(f0, QStringLiteral("CmbQuaAc"), textosDe(TiposDocumento::efeitosStock()));
    CmbPrM = listaTextos(f0, QStringLiteral("CmbPrM"), textosDe(TiposDocumento::precosMedios()));
    g0->addWidget(rotulo(f0, QStringLiteral("Valor acumulado:")), 3, 0);
    g0->addWidget(CmbValAc, 3, 1);
    g0->addWidget(rotulo(f0, QStringLiteral("Qnt. acumulada:")), 4, 0);
    g0->addWidget(CmbQuaAc, 4, 1);
    g0->addWidget(rotulo(f0, QStringLiteral("Preço médio:")), 5, 0);
    g0->addWidget(CmbPrM, 5, 1);

    Lista = new QListWidget(f0);
    Lista->setObjectName(QStringLiteral("Lista"));
    TxtDriver = new QLineEdit(f0);
    TxtDriver->setObjectName(QStringLiteral("TxtDriver"));
    cmdEdit = new QPushButton(QStringLiteral("..."), f0);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then open the
    // layout editor.
    cmdEdit->setAutoDefault(false);
    cmdEdit->setFixedWidth(32);
    auto* layout = new QVBoxLayout;
    layout->addWidget(rotulo(f0, QStringLiteral("Formato do documento:")));
    layout->addWidget(Lista, 1);
    auto* linhaDriver = new QHBoxLayout;
    linhaDriver->addWidget(TxtDriver, 1);
    linhaDriver->addWidget(cmdEdit);
    layout->addLayout(linhaDriver);
    g0->addLayout(layout, 3, 2, 4, 2);

    // Numbering.
    CmbNum = listaTextos(f0, QStringLiteral("CmbNum"), textosDe(TiposDocumento::numeracoes()));
    TxtContP = caixaDigitos(f0, QStringLiteral("TxtContP"), 9);
    TxtAno = caixaDigitos(f0, QStringLiteral("TxtAno"), 4);
    TxtAno->setMaximumWidth(60);
    TxtAnual = caixaDigitos(f0, QStringLiteral("TxtAnual"), 10);
    g0->addWidget(rotulo(f0, QStringLiteral("--- Numeração -----")), 7, 0);
    g0->addWidget(CmbNum, 7, 1);
    g0->addWidget(rotulo(f0, QStringLiteral("Contador Perpétuo:")), 8, 0);
    g0->addWidget(TxtContP, 8, 1);
    g0->addWidget(rotulo(f0, QStringLiteral("Ano:")), 7, 2);
    g0->addWidget(TxtAno, 7, 3);
    g0->addWidget(rotulo(f0, QStringLiteral("Contador Anual:")), 8, 2);
    g0->addWidget(TxtAnual, 8, 3);
    g0->addWidget(rotulo(f0, QStringLiteral("Contador Mensal:")), 9, 0, 1, 4);
    auto* meses = new QGridLayout;
    for (int m = 0; m < 12; ++m) {
        TxtMes[m] = caixaDigitos(f0, QStringLiteral("TxtMes(%1)").arg(m), 10);
        TxtMes[m]->setFixedWidth(130);
        // Six months go in each half, and each half takes a label column and a box column, with
        // column 2 as the gap between them. August (m = 7) gets column 3 and row 1, so its box is
        // in column 4.
        const int coluna = (m / 6) * 3;
        meses->addWidget(rotulo(f0, QString::fromUtf8(kMeses[m])), m % 6, coluna);
        meses->addWidget(TxtMes[m], m % 6, coluna + 1);
    }
    meses->setColumnMinimumWidth(2, 40);
    meses->setColumnStretch(5, 1);
    g0->addLayout(meses, 10, 0, 1, 4);
    g0->setRowStretch(11, 1);
    g0->setColumnStretch(1, 1);
    g0->setColumnStretch(3, 1);
    TabStripS->addTab(f0, QStringLiteral("Configuração"));

    // Page "Contabilidade".
    auto* f1 = new QWidget;
    f1->setObjectName(QStringLiteral("Folha(1)"));
    auto* l1 = new QFormLayout(f1);
    TxtContab = caixaDigitos(f1, QStringLiteral("TxtContab"), 2);
    TxtContab->setMaximumWidth(60);
    l1->addRow(QStringLiteral("Actualiza contabilidade:"), TxtContab);
    for (int i = 0; i < 9; ++i) {
        TxtConta[i] = caixaLimitada(f1, QStringLiteral("TxtConta(%1)").arg(i), 50);
        l1->addRow(QString::fromUtf8(kContas[i]), TxtConta[i]);
    }
    TabStripS->addTab(f1, QStringLiteral("Contabilidade"));

    // Page "Configurações adicionais".
    auto* f2 = new QWidget;
    f2->setObjectName(QStringLiteral("Folha(2)"));
    auto* l2 = new QFormLayout(f2);
    l2->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    cmbStkVal = listaTextos(f2, QStringLiteral("cmbStkVal"), TiposDocumento::textosEfeitos());
    cmbStkQtd = listaTextos(f2, QStringLiteral("cmbStkQtd"), TiposDocumento::textosEfeitos());
    CmbIva = listaTextos(f2, QStringLiteral("CmbIva"), TiposDocumento::textosIva());
    cmbPreco = listaTextos(f2, QStringLiteral("cmbPreco"), TiposDocumento::textosPreco());
    cmbPreco->setToolTip(kDicaPreco);
    cmbDocProd = new QComboBox(f2);
    cmbDocProd->setObjectName(QStringLiteral("cmbDocProd"));
    cmbDocProd->setToolTip(kDicaPreco);
    cmbDocProd->setMinimumWidth(300);
    for (QComboBox* c : {cmbStkVal, cmbStkQtd, CmbIva, cmbPreco})
        c->setMinimumWidth(160);
    l2->addRow(QStringLiteral("Valor:"), cmbStkVal);
    l2->addRow(QStringLiteral("Quantidade:"), cmbStkQtd);
    l2->addRow(QStringLiteral("Iva incluido:"), CmbIva);
    l2->addRow(QStringLiteral("Tipo preço:"), cmbPreco);
    l2->addRow(QStringLiteral("Doc.Produção:"), cmbDocProd);
    TabStripS->addTab(f2, QStringLiteral("Configurações adicionais"));

    // Events of the controls.
    connect(TxtAno, &QLineEdit::textChanged, this, [this] {
        if (!m_aCarregar)
            carregaContadores();
    });
    // Not held back by m_aCarregar, because it only changes how the account boxes look and behave
    // and reads nothing from the database.
    connect(TxtContab, &QLineEdit::textChanged, this, &FrmDocumentos::contabilidadeAlterada);
    // Follows moves made with the keyboard as well as the mouse. The flag keeps a refill of the
    // list, or the row selected by Carrega, from overwriting TxtDriver and counting as a user
    // edit.
    connect(Lista, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* i) {
        if (!m_aCarregar && i) {
            TxtDriver->setText(i->text());
            m_alteracoes->marca();
        }
    });
    // A click on the row that is already current raises no currentItemChanged. With this second
    // link the click still puts the file name back after TxtDriver was typed over.
    connect(Lista, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
        if (i) {
            TxtDriver->setText(i->text());
            m_alteracoes->marca();
        }
    });
    connect(cmdEdit, &QPushButton::clicked, this, &FrmDocumentos::editaLayout);

    resize(900, 600);
}

// Lists the layout files again, so files added to the folder since the last clearing appear. The
// flag is put back to its earlier value, not to false, so a call made during a load would not end
// that load early.
void FrmDocumentos::preencheLayouts()
{
    const bool antes = m_aCarregar;
    m_aCarregar = true;
    Lista->clear();
    const QString pasta = ModMain::ctx().sErpsDir;
    // An empty path would make QDir use the program's working directory, so without a configured
    // folder the list is left empty. The entries keep their .rpx extension, which Carrega counts
    // on when it looks for a type's layout.
    if (!pasta.isEmpty())
        Lista->addItems(QDir(pasta).entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    Lista->setCurrentRow(-1);
    m_aCarregar = antes;
}

int FrmDocumentos::codigo() const
{
    return int(numeroDaCaixa(TxtCod));
}

int FrmDocumentos::ano() const
{
    return int(numeroDaCaixa(TxtAno));
}

// --- Record commands -------------------------------------------------------------------------

void FrmDocumentos::Limpar()
{
    // From here until the flag drops, the year and layout handlers ignore the changes. The code in
    // TxtCod is not touched, and saiDoCodigo relies on that: it clears first and then loads the
    // type whose code is still in the box.
    m_aCarregar = true;
    TxtNome->clear();
    TxtExt->clear();
    TxtAbrev->clear();
    TxtVias->setText(QStringLiteral("1"));
    cmbTMov->setCurrentIndex(0);
    CmbTipo->setCurrentIndex(0);
    TxtDriver->clear();
    CmbValAc->setCurrentIndex(0);
    CmbQuaAc->setCurrentIndex(0);
    CmbPrM->setCurrentIndex(0);
    CmbNum->setCurrentIndex(0);
    TxtContP->setText(QStringLiteral("0"));
    TxtAno->setText(QString::number(QDate::currentDate().year()));
    // The empty braces give twelve zeros. The boxes and their base values become 0 together, so a
    // cleared window reports no counter as changed.
    mostraContadores(0, {}, false);
    // Must match the "0" put in TxtContP above; otherwise Gravar would see a perpetual counter the
    // user never changed.
    m_basePerpetuo = 0;
    TxtContab->setText(QStringLiteral("0"));
    for (QLineEdit* c : TxtConta)
        c->clear();
    cmbStkVal->setCurrentIndex(-1);
    cmbStkQtd->setCurrentIndex(-1);
    CmbIva->setCurrentIndex(0);
    cmbPreco->setCurrentIndex(0);
    cmbDocProd->setCurrentIndex(-1);
    m_aCarregar = false;
    preencheLayouts();
    // Called directly because setting "0" over an existing "0" raises no textChanged, and the
    // account boxes must end up locked either way.
    contabilidadeAlterada();
}

// Asks about unsaved edits before anything is cleared, and resets the tracker after Limpar so that
// filling in the starting values cannot count as an edit. The code offered is only a proposal:
// nothing is stored until Gravar.
void FrmDocumentos::Novo()
{
    if (!m_alteracoes->podeDescartar())
        return;
    Limpar();
    m_alteracoes->limpa();
    const ResultadoDe<int> proximo = TiposDocumento::proximoCodigo(m_db);
    if (!proximo) {
        Prompt::mostraFalha(proximo, {QStringLiteral("Erro a ler os tipos de documento\n") + proximo.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // Codes have at most three digits: TxtCod takes no more, and the tree keys give the code
    // exactly three places. A proposal of 1000 therefore means that no code can be offered.
    if (*proximo > 999) {
        Prompt::mensagem(QStringLiteral("Todos os números de documento de 1 a 999 estão ocupados!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, kProtector);
        return;
    }
    TxtCod->setText(QString::number(*proximo));
    m_codigoMostrado = *proximo;
}

// F9 in the code box comes here and does the same as the "Novo" button.
void FrmDocumentos::Abrir()
{
    Novo();
}

// The lists are sent as positions, not as stored codes, while the production type is sent as its
// code. The type is saved under the code now in TxtCod, which may differ from the one that was
// loaded.
void FrmDocumentos::Gravar()
{
    TiposDocumento::Ecra e;
    e.codigo = codigo();
    e.nome = TxtNome->text();
    e.abreviatura = TxtAbrev->text();
    e.extensao = TxtExt->text();
    e.vias = numeroDaCaixa(TxtVias);
    e.contaCorrente = CKCco->isChecked();
    e.movimento = cmbTMov->currentIndex();
    e.especie = CmbTipo->currentIndex();
    e.numeracao = CmbNum->currentIndex();
    e.valorAcumulado = CmbValAc->currentIndex();
    e.quantidadeAcumulada = CmbQuaAc->currentIndex();
    e.precoMedio = CmbPrM->currentIndex();
    e.layout = TxtDriver->text();
    // Each counter goes with a flag telling whether it differs from its base. Loaded as 120 and
    // left alone it is sent as {120, false}; changed to 125 it is sent as {125, true}. The annual
    // and monthly counters below follow the same pattern, for the year in TxtAno.
    e.perpetuo = {numeroDaCaixa(TxtContP), numeroDaCaixa(TxtContP) != m_basePerpetuo};
    e.ano = ano();
    e.anual = {numeroDaCaixa(TxtAnual), numeroDaCaixa(TxtAnual) != m_baseAnual};
    for (int m = 0; m < 12; ++m)
        e.mensais[m] = {numeroDaCaixa(TxtMes[m]), numeroDaCaixa(TxtMes[m]) != m_baseMensais[m]};
    e.contabilidade = int(numeroDaCaixa(TxtContab));
    // All nine accounts are sent in index order, including when the boxes are locked because
    // TxtContab is 0.
    for (QLineEdit* c : TxtConta)
        e.contas << c->text();
    e.stkVal = cmbStkVal->currentIndex();
    e.stkQtd = cmbStkQtd->currentIndex();
    e.iva = CmbIva->currentIndex();
    e.preco = cmbPreco->currentIndex();
    // The blank entry carries the value 0, so choosing it and choosing nothing both mean no
    // production type.
    e.producao = cmbDocProd->currentIndex() >= 0 ? cmbDocProd->currentData().toInt() : 0;

    const TiposDocumento::ResultadoTipo r =
        TiposDocumento::grava(m_db, ModMain::ctx().iCodUtil, e, [](const QString& pergunta) {
            return Prompt::mensagem(pergunta, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, kProtector, 1) == Prompt::Sim;
        });
    // After a failure the controls, the edit mark and the base values stay as they were, so the
    // user can correct the data and save again with the same counters still flagged as changed.
    if (!r) {
        Prompt::mostraFalha(r, {QStringLiteral("Erro a gravar documento! Ocorreu o seguinte erro: \n") + r.mensagem
                                    + QStringLiteral("\n\nPor favor verifique os dados e corrija."),
                                QString(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    // What was saved is what the window now holds.
    m_alteracoes->limpa();
    m_codigoMostrado = e.codigo;
    // The bases move up to the saved values. Without this a second save would flag the same
    // counters as changed again, even if nobody had touched them since.
    m_basePerpetuo = e.perpetuo.valor;
    m_baseAnual = e.anual.valor;
    for (int m = 0; m < 12; ++m)
        m_baseMensais[m] = e.mensais[m].valor;
    QString erro;
    // The record is already stored at this point. Only the new reading of the tree can fail here,
    // and its result decides which of the two messages appears.
    if (!CarregaL(&erro))
        Prompt::mensagem(QStringLiteral("Foram detectados erros na criação deste documento!\n"
                                        "Confirme se foi criado correctamente!\nDescrição do erro: ")
                         + erro);
    else
        Prompt::mensagem(QStringLiteral("Documento criado/alterado com sucesso."), Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, QStringLiteral("Informação"));
}

// Acts on the code in TxtCod, whatever node is selected in the tree. The question to the user
// comes from elimina through the callback, and as in Gravar only yes goes ahead.
void FrmDocumentos::Eliminar()
{
    const TiposDocumento::ResultadoTipo r =
        TiposDocumento::elimina(m_db, ModMain::ctx().iCodUtil, codigo(), [](const QString& pergunta) {
            return Prompt::mensagem(pergunta, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, kProtector, 1) == Prompt::Sim;
        });
    Prompt::mostraFalha(r, {QStringLiteral("Erro a eliminar documento! Ocorreu o seguinte erro: \n") + r.mensagem, QString(),
                            Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
    // Without the permission the list stays as it is.
    if (r.recusado() && r.mensagem == TiposDocumento::kSemPermissaoEliminar)
        return;
    // Only a successful deletion clears the fields. After other failures the fields keep their
    // content, yet the tree is still read again below.
    if (r) {
        Limpar();
        m_alteracoes->limpa();
    }
    QString erro;
    if (!CarregaL(&erro))
        Prompt::erro(QStringLiteral("Erro a ler os tipos de documento\n") + erro);
}

// --- Loading ---------------------------------------------------------------------------------

bool FrmDocumentos::CarregaL(QString* erro)
{
    // The production entry chosen stays chosen when the list is filled again.
    const int producao = cmbDocProd->currentIndex() >= 0 ? cmbDocProd->currentData().toInt() : -1;
    // Saved and put back at the end, so that a call made inside another load leaves that load's
    // flag set.
    const bool antes = m_aCarregar;
    m_aCarregar = true;
    cmbDocProd->clear();
    // The blank entry gives the user a way to have no production type; its value 0 is what Gravar
    // sends for that case.
    cmbDocProd->addItem(QString(), 0);

    tvDocs->clear();
    const QIcon pasta = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon folha = style()->standardIcon(QStyle::SP_FileIcon);
    // chave is the group name that TiposDocumento::grupoArvore answers with, and texto is only
    // what the user reads. A label can change freely, a key only together with grupoArvore.
    const struct {
        const char* chave;
        const char* texto;
    } grupos[] = {{"Vendas", "Vendas"},
                  {"Compras", "Compras"},
                  {"Outros", "Documentos internos"},
                  {"Recibos", "Recebimentos e pagamentos"}};
    QHash<QString, QTreeWidgetItem*> nos;
    for (const auto& g : grupos) {
        auto* no = new QTreeWidgetItem(tvDocs, {QString::fromLatin1(g.texto)});
        // Stored in the same role as the keys of the types but without the "DOC=" prefix, which is
        // how escolheNo tells a group from a type.
        no->setData(0, Qt::UserRole, QString::fromLatin1(g.chave));
        no->setIcon(0, pasta);
        no->setExpanded(true);
        nos.insert(QString::fromLatin1(g.chave), no);
    }

    QString falha;
    const auto linhas = TiposDocumento::doNavegador(m_db, &falha);
    if (linhas) {
        for (const TiposDocumento::Linha& l : *linhas) {
            // Types without a group or a name are left out of the tree. A group name must be one
            // of the four keys above: for another, nos.value() gives null and the new node would
            // belong to no tree.
            const QString grupo = TiposDocumento::grupoArvore(l.tipo, l.tipo2);
            if (grupo.isEmpty() || l.nome.isEmpty())
                continue;
            auto* no = new QTreeWidgetItem(nos.value(grupo), {l.nome});
            // Code 7 with driver "fatura" gives "DOC=007;DRV=fatura". The zero padding keeps the
            // code in the same three places, where escolheNo cuts it out, and the closing
            // semicolon lets it search by prefix. The driver is inserted last, so a % in it is not
            // taken for a placeholder.
            no->setData(0, Qt::UserRole, QStringLiteral("DOC=%1;DRV=%2").arg(l.codigo, 3, 10, QLatin1Char('0')).arg(l.driver));
            no->setIcon(0, folha);
            // Internal documents are the only types offered for production. The abbreviation is
            // padded on the left to three characters, so "GT" appears as "( GT)".
            if (grupo == QLatin1String("Outros"))
                cmbDocProd->addItem(QStringLiteral("%1 (%2)").arg(l.nome, QStringLiteral("%1").arg(l.abreviatura, 3)), l.codigo);
        }
    }
    // -1 means nothing was selected before, while 0 selects the blank entry again. If the type
    // chosen earlier is gone from the list, findData gives -1 and the selection is dropped.
    cmbDocProd->setCurrentIndex(producao >= 0 ? cmbDocProd->findData(producao) : -1);
    m_aCarregar = antes;
    if (!linhas && erro)
        *erro = falha;
    return bool(linhas);
}

// Reads the type whose code is in TxtCod and fills the pages from it. It expects Limpar to have
// run first: an optional value that is absent, or a stored code the lists do not know, leaves its
// control untouched, and it would otherwise show data of the previous type.
void FrmDocumentos::Carrega()
{
    const ResultadoDe<std::optional<TiposDocumento::Ficha>> lido = TiposDocumento::leFicha(m_db, codigo());
    if (!lido) {
        Prompt::mostraFalha(lido, {QStringLiteral("Erro a ler o tipo de documento\n") + lido.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // A code with no record is not an error. The fields stay at their cleared values, ready for a
    // new type to be entered under that code.
    if (!lido->has_value())
        return;
    const TiposDocumento::Ficha& f = **lido;
    m_aCarregar = true;
    TxtNome->setText(f.nome);
    TxtAbrev->setText(f.abreviatura);
    TxtExt->setText(f.extensao);
    // The record holds codes and the lists work by position, so each code is looked up in the same
    // TiposDocumento list that filled its box.
    escolheOpcao(cmbTMov, TiposDocumento::movimentos(), f.tipo);
    escolheOpcao(CmbTipo, TiposDocumento::especies(), f.tipo2);
    escolheOpcao(CmbNum, TiposDocumento::numeracoes(), f.autonum);
    escolheOpcao(CmbValAc, TiposDocumento::efeitosStock(), f.valStk);
    escolheOpcao(CmbQuaAc, TiposDocumento::efeitosStock(), f.qtdStk);
    escolheOpcao(CmbPrM, TiposDocumento::precosMedios(), f.prmStk);
    TxtContP->setText(QString::number(f.ultimoNumero));
    // Set together with the box above, so that a type that was only loaded and then saved reports
    // this counter as unchanged.
    m_basePerpetuo = f.ultimoNumero;
    CKCco->setChecked(f.movCco != 0);

    // The record keeps the layout name without its extension, while the folder list has it.
    // "fatura" becomes "fatura.rpx" and also matches a file called "Fatura.RPX".
    const QString ficheiro = f.driver + QStringLiteral(".rpx");
    Lista->setCurrentRow(-1);
    for (int i = 0; i < Lista->count(); ++i)
        if (!f.driver.isEmpty() && Lista->item(i)->text().compare(ficheiro, Qt::CaseInsensitive) == 0) {
            Lista->setCurrentRow(i);
            break;
        }
    // Filled from the record, not from the selected row, so the name shows even when the folder
    // has no such file. The row selected above did not write here, because m_aCarregar is set.
    TxtDriver->setText(f.driver.isEmpty() ? QString() : ficheiro);
    TxtVias->setText(QString::number(f.vias));

    // A type without accounting data keeps the "0" and the blank accounts left by Limpar. With a
    // stored 0 the accounts are not shown either; value(i) gives empty text when fewer than nine
    // are stored.
    if (f.temContabilidade) {
        TxtContab->setText(QString::number(f.contabilidade));
        if (f.contabilidade != 0)
            for (int i = 0; i < 9; ++i)
                TxtConta[i]->setText(f.contas.value(i));
    }
    // Only 0 and 1 are accepted as positions; an absent value or another number falls back to the
    // first entry.
    CmbIva->setCurrentIndex(f.iva && (*f.iva == 0 || *f.iva == 1) ? *f.iva : 0);
    if (f.preco)
        escolhePosicao(cmbPreco, *f.preco);
    // The stored effect is one less than its position in the list: -1 selects entry 0, 0 selects
    // entry 1 and 1 selects entry 2. escolhePosicao ignores a result outside the list, and the
    // value effect below is handled the same way.
    if (f.stkQtd)
        escolhePosicao(cmbStkQtd, *f.stkQtd + 1);
    if (f.stkVal)
        escolhePosicao(cmbStkVal, *f.stkVal + 1);
    if (f.producao)
        escolhePosicao(cmbDocProd, cmbDocProd->findData(*f.producao));
    m_aCarregar = false;
    contabilidadeAlterada();
}

// Writes each counter into its box and its base in one place, which keeps the rule that they are
// equal until the user types. With soMensais the annual box and its base are both left alone and
// the value passed for it is ignored.
void FrmDocumentos::mostraContadores(qint64 anual, const std::array<qint64, 12>& mensais, bool soMensais)
{
    if (!soMensais) {
        TxtAnual->setText(QString::number(anual));
        m_baseAnual = anual;
    }
    for (int m = 0; m < 12; ++m) {
        TxtMes[m]->setText(QString::number(mensais[m]));
        m_baseMensais[m] = mensais[m];
    }
}

// Reads the counters of the code and the year now in their boxes, so both must be set before the
// call. The new bases belong to that year: counters typed for another year and not saved are
// replaced.
void FrmDocumentos::carregaContadores()
{
    const ResultadoDe<TiposDocumento::Contadores> c = TiposDocumento::leContadores(m_db, codigo(), ano());
    if (!c) {
        // The boxes keep what they held.
        Prompt::mostraFalha(c, {QStringLiteral("Erro a ler os contadores do documento\n") + c.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    mostraContadores(c->anual, c->mensais, false);
}

// Takes the year as a parameter instead of from TxtAno and refreshes the monthly boxes alone; the
// 0 passed as the annual counter is not used.
void FrmDocumentos::Numers(int ano)
{
    const ResultadoDe<TiposDocumento::Contadores> c = TiposDocumento::leContadores(m_db, codigo(), ano);
    if (!c) {
        Prompt::mostraFalha(c, {QStringLiteral("Erro a ler os contadores do documento\n") + c.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    mostraContadores(0, c->mensais, true);
}

void FrmDocumentos::escolheNo(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The type being edited stays, its node chosen again, unless the user lets its edits go.
    if (!m_alteracoes->podeDescartar()) {
        // Rebuilds the start of the key that CarregaL gave the node, with the same padding: type 7
        // is looked up as "DOC=007;".
        const QString chave = QStringLiteral("DOC=%1;").arg(m_codigoMostrado, 3, 10, QLatin1Char('0'));
        // Cleared first, so that no node is left selected when the type being edited is not in the
        // tree, as with a new one not saved yet.
        tvDocs->setCurrentItem(nullptr);
        for (QTreeWidgetItemIterator i(tvDocs); *i; ++i)
            if ((*i)->data(0, Qt::UserRole).toString().startsWith(chave))
                tvDocs->setCurrentItem(*i);
        return;
    }
    const QString chave = item->data(0, Qt::UserRole).toString();
    // Clearing comes first, then the code, since Carrega and carregaContadores both take the type
    // from TxtCod. By then Limpar has set TxtAno to the current year, so the counters shown are
    // that year's.
    Limpar();
    // The three digits after "DOC="; 0 for a group node.
    TxtCod->setText(QString::number(chave.startsWith(QLatin1String("DOC=")) ? ModBD::valorNumerico(chave.mid(4, 3)) : 0));
    Carrega();
    carregaContadores();
    m_codigoMostrado = codigo();
    // Last, so that nothing filled in by the steps above remains marked as an edit.
    m_alteracoes->limpa();
}

// Called by eventFilter when the focus leaves TxtCod for another control. Without unsaved edits
// the type is read again even if the code has not changed, which brings in the values now stored.
void FrmDocumentos::saiDoCodigo()
{
    // An empty or zero code names no type, so the window keeps what it shows.
    if (codigo() <= 0)
        return;
    if (m_alteracoes->existem()) {
        // The code of the type being edited, left as it was: its edits stay. Another code loads
        // its type only when the user lets the edits go; otherwise the code goes back.
        if (codigo() == m_codigoMostrado)
            return;
        if (!m_alteracoes->podeDescartar()) {
            // The earlier code has to return, because Gravar saves under whatever TxtCod holds and
            // the edits belong to that type. If no type was shown, the box goes back to empty.
            TxtCod->setText(m_codigoMostrado > 0 ? QString::number(m_codigoMostrado) : QString());
            return;
        }
    }
    Limpar();
    Carrega();
    carregaContadores();
    m_codigoMostrado = codigo();
    m_alteracoes->limpa();
}

void FrmDocumentos::esc()
{
    // Esc clears the window instead of closing it, once the user lets the edits go.
    if (!m_alteracoes->podeDescartar())
        return;
    Limpar();
    m_alteracoes->limpa();
    TxtCod->setFocus();
}

// The account boxes accept typing only while TxtContab is not 0. They are made read-only instead
// of disabled, so their text can still be selected, and the button colour as background shows that
// they are locked. Their contents are not cleared.
void FrmDocumentos::contabilidadeAlterada()
{
    const bool activas = numeroDaCaixa(TxtContab) != 0;
    for (QLineEdit* c : TxtConta) {
        c->setReadOnly(!activas);
        QPalette p = c->palette();
        p.setColor(QPalette::Base, activas ? QApplication::palette().color(QPalette::Base)
                                           : QApplication::palette().color(QPalette::Button));
        c->setPalette(p);
    }
}

void FrmDocumentos::editaLayout()
{
    JanelasDocumentos::editaLayout(TxtDriver->text());
}

// --- Keys and painting -----------------------------------------------------------------------

bool FrmDocumentos::eventFilter(QObject* objecto, QEvent* evento)
{
    // With a drop-down list open, Enter and Esc belong to it: they choose or close there and must
    // not move the focus or clear the window.
    if (evento->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter works like Tab. Returning true stops the key here, so it cannot reach a
            // default button of the dialog.
            focusNextChild();
            return true;
        }
        // Taken before the control or QDialog sees it, since QDialog closes on Esc.
        if (k->key() == Qt::Key_Escape) {
            esc();
            return true;
        }
        if (k->key() == Qt::Key_F9 && objecto == TxtCod) {
            Abrir();
            return true;
        }
    }
    if (evento->type() == QEvent::FocusOut && objecto == TxtCod) {
        // Leaving the field for another control, not for another window or a pop-up.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Without this test a message box opening over the window, or a context menu on the field,
        // would reload the type. The event itself is not consumed: it goes on to the base class
        // below and the box handles its loss of focus as usual.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            saiDoCodigo();
    }
    return QDialog::eventFilter(objecto, evento);
}

// The filter watches the child controls only. When the dialog itself has the focus, Esc arrives
// here and gets the same treatment instead of closing the window.
void FrmDocumentos::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape) {
        esc();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void FrmDocumentos::resizeEvent(QResizeEvent* evento)
{
    QDialog::resizeEvent(evento);
    // Called at every resize, after the base class has dealt with the event, with the texture that
    // the constructor loaded once into m_fundo.
    ModFUndo::PintaFundo(this, m_fundo);
}
