/*
 * Edits one article: its data, prices, discounts, picture and composition, with its stock figures
 * and serial numbers to consult. Existe loads the code in the box through Limpar and mostraFicha,
 * and Gravar gathers the controls into one record for the service to write. m_codigoCarregado says
 * which code the controls belong to, and saving or deleting is refused when the box shows another.
 * m_carregando and m_emCalculo silence the handlers while code fills the controls, and
 * m_alteracoes tracks unsaved edits. Carrega must fill the lists before Limpar or mostraFicha can
 * select entries in them.
 */
#include "windows/artigos/FrmProdutosFicha.h"

#include "base/Dinheiro.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/ConsultaGrelha.h"
#include "data/ModBD.h"
#include "data/artigos/PosicaoStock.h"
#include "data/empresa/DadosEmpresa.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Formato.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"
#include "windows/Alteracoes.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "data/regras/Permissao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Artigos::Componente;

namespace {

const QString kTituloProtectorArtigo = QStringLiteral("Protector da base de dados");
const QString kSepararLinha = QStringLiteral("\r");
// The window's first size, in twips.
constexpr int kLarguraFichaArtigo = 9840;
// A twip is 1/1440 of an inch, so 9840 by 6000 is about 6.8 by 4.2 inches; px() turns the figures
// into pixels.
constexpr int kAlturaFichaArtigo = 6000;

// The ids start at 1 and link the tools built in constroiBarra to the cases in ferramenta.
enum FerramentaFicha { FichaGuardar = 1, FichaNovo, FichaEliminar, FichaExtracto };
// Columns of the composition grid.
enum { CompostoCodigo, CompostoNome, CompostoQuant, CompostoCusto, CompostoValor };

using Barras::px;

// A maximum of 0 leaves the length at QLineEdit's own limit.
QLineEdit* caixaTexto(QWidget* pai, const QString& nome, int maximo = 0)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

QLineEdit* caixaNumerica(QWidget* pai, const QString& nome, bool soLeitura = false)
{
    QLineEdit* e = caixaTexto(pai, nome);
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(soLeitura);
    return e;
}

// Sized by a minimum number of characters and not by the longest entry, so a long family or
// supplier name does not stretch the form.
QComboBox* listaCodigos(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

using Controlos::rotulo;

using Controlos::codigoDe;

// Selects the first entry, then the first entry of the code.
void escolheCodigoOuPrimeira(QComboBox* c, qint64 codigo)
{
    // Signals are blocked because this selection comes from code. With an empty list the index is
    // -1; with a code that the list does not have, the first entry stays selected.
    const QSignalBlocker b(c);
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    const int i = c->findData(codigo);
    if (i >= 0)
        c->setCurrentIndex(i);
}

// The texts are plain C strings, and colunasDe looks at the first character of the caption, so a
// caption may be empty but not null.
struct DefColuna {
    const char* legenda;
    Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto;
    const char* formato = "";
};

// Columns of a grid; a column without a caption shows a blank one.
QList<Grelhas::Coluna> colunasDe(std::initializer_list<DefColuna> l, bool editavel = false)
{
    QList<Grelhas::Coluna> r;
    int n = 0;
    for (const DefColuna& d : l) {
        Grelhas::Coluna c;
        // Names are made from the position, c0, c1 and so on, which keeps them distinct even where
        // several captions are blank.
        c.nome = QStringLiteral("c%1").arg(n++);
        c.legenda = *d.legenda ? QString::fromUtf8(d.legenda) : QStringLiteral(" ");
        c.tipo = d.tipo;
        c.formato = QString::fromLatin1(d.formato);
        c.editavel = editavel;
        r << c;
    }
    return r;
}

// The formats of the stock tab's figures.
const char* const kQuantidade = "###,###,###,##0.000";
const char* const kValor = "###,###,###,##0.00";
const char* const kPreco = "###,###,###,##0.0000";

} // namespace

// ---- Construction ------------------------------------------------------------------------------

FrmProdutosFicha::FrmProdutosFicha(Janelas::Principal* principal, QSqlDatabase db)
    : QMainWindow(nullptr)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
    , m_principal(principal)
{
    setObjectName(QStringLiteral("FrmProdutosFicha"));
    setWindowTitle(QStringLiteral("Produtos"));
    constroi();
    constroiBarra();
    resize(px(kLarguraFichaArtigo), px(kAlturaFichaArtigo));

    // Keys reach the window before the control with the focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &FrmProdutosFicha::Gravar);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { Moldura::esc(this, QApplication::focusWidget()); });
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    ctrlR->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlR, &QShortcut::activated, this, [this] { focusNextChild(); });

    // The order matters: Limpar selects the first entry of lists that Carrega has just filled.
    // Both run before m_alteracoes exists, which is why they and the methods they share test it
    // for null.
    Carrega();
    Limpar();
    // The code box names the record: typing there loads another, it is no edit of this one; nor
    // are the serial numbers tab's boxes, which choose what its list shows.
    m_alteracoes = new Janelas::Alteracoes(this);
    // Done after the tracker is created, since it undoes connections that the tracker has made to
    // the controls found in this window.
    disconnect(TxtCodigo, &QLineEdit::textEdited, m_alteracoes, nullptr);
    for (QObject* c : {static_cast<QObject*>(TxtArt), static_cast<QObject*>(CmbTipo), static_cast<QObject*>(TxtTer),
                       static_cast<QObject*>(TxtNSerie)})
        disconnect(c, nullptr, m_alteracoes, nullptr);
    if (m_principal && !m_principal->navegadorVisivel())
        m_principal->acolhe(this);
}

FrmProdutosFicha::~FrmProdutosFicha()
{
    // A price box left with the focus ends its editing here, while the card is whole: its
    // rewrite to the box's form and the other price it gives run on this card, never from the
    // hiding of a window already taken apart.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // The serial numbers model is a member and is destroyed before the child widgets, so the grids
    // drop their models first.
    for (Grelhas::Grelha* g : {Grid, Grid2, Grid3, GridNS, GridC})
        if (g)
            g->defineModelo(nullptr);
}

void FrmProdutosFicha::constroi()
{
    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("centro"));
    setCentralWidget(centro);
    auto* geral = new QVBoxLayout(centro);
    geral->setContentsMargins(0, 0, 0, 4);
    TabStrip1 = new QTabWidget(centro);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // The order of the tabs is fixed by the handler below, which knows them by index: 2 is the
    // stock tab and 3 the serial numbers.
    TabStrip1->addTab(paginaPrincipal(), QStringLiteral("Principal"));
    TabStrip1->addTab(paginaOutros(), QStringLiteral("Outros dados"));
    TabStrip1->addTab(paginaValores(), QStringLiteral("Consulta valores"));
    TabStrip1->addTab(paginaSeries(), QStringLiteral("Consulta nºs série"));
    TabStrip1->addTab(paginaComposicao(), QStringLiteral("Composição"));
    auto* margens = new QVBoxLayout;
    margens->setContentsMargins(8, 4, 8, 4);
    margens->addWidget(TabStrip1);
    geral->addLayout(margens, 1);
    // Opening the stock tab calculates the figures again, and opening the serial numbers tab
    // proposes the code of the record as the filter, replacing what TxtArt held.
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 2)
            LoadMatrix();
        else if (i == 3)
            TxtArt->setText(TxtCodigo->text());
    });
}

QWidget* FrmProdutosFicha::paginaPrincipal()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Frame1(1)"));
    auto* g = new QGridLayout(p);
    int l = 0;
    TxtCodigo = caixaTexto(p, QStringLiteral("TxtCodigo"), 15);
    picProcuraArt = Controlos::botaoProcura(QStringLiteral("picProcuraArt"), p);
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(TxtCodigo);
    linhaCodigo->addWidget(picProcuraArt);
    linhaCodigo->addStretch();
    g->addWidget(rotulo(QStringLiteral("Código:"), p), l, 0);
    g->addLayout(linhaCodigo, l, 1, 1, 3);
    Image2 = new QLabel(p);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFrameShape(QFrame::StyledPanel);
    Image2->setFixedSize(140, 110);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setToolTip(QStringLiteral("Imagem do artigo"));
    // A label has no click signal, so its mouse presses are caught in eventFilter.
    Image2->installEventFilter(this);
    g->addWidget(Image2, l, 4, 4, 2, Qt::AlignTop | Qt::AlignRight);
    ++l;
    TxtDescricao = caixaTexto(p, QStringLiteral("TxtDescricao"), 255);
    g->addWidget(rotulo(QStringLiteral("Descrição:"), p), l, 0);
    g->addWidget(TxtDescricao, l, 1, 1, 3);
    ++l;
    TxtAbrev = caixaTexto(p, QStringLiteral("TxtAbrev"), 20);
    g->addWidget(rotulo(QStringLiteral("Abreviatura:"), p), l, 0);
    g->addWidget(TxtAbrev, l, 1);
    ++l;
    CmbFamilia = listaCodigos(p, QStringLiteral("CmbFamilia"));
    CmbTipoA = listaCodigos(p, QStringLiteral("CmbTipoA"));
    CmbTipoA->addItems({QStringLiteral("Produto"), QStringLiteral("Serviço"), QStringLiteral("Outros"), QStringLiteral("Imposto")});
    CmbTipoA->setCurrentIndex(-1);
    g->addWidget(rotulo(QStringLiteral("Família:"), p), l, 0);
    g->addWidget(CmbFamilia, l, 1);
    g->addWidget(rotulo(QStringLiteral("Tipo:"), p), l, 2);
    g->addWidget(CmbTipoA, l, 3);
    ++l;
    txtIva = listaCodigos(p, QStringLiteral("txtIva"));
    txtIva->setEditable(true);
    txtIva->setMinimumContentsLength(5);
    Teclas::virgulaDecimal(txtIva);
    CmbIsis = listaCodigos(p, QStringLiteral("CmbIsis"));
    g->addWidget(rotulo(QStringLiteral("Taxa I.V.A."), p), l, 0);
    g->addWidget(txtIva, l, 1);
    g->addWidget(rotulo(QStringLiteral("Isenção de I.V.A.:"), p), l, 2);
    g->addWidget(CmbIsis, l, 3, 1, 3);
    CmbIva = listaCodigos(p, QStringLiteral("CmbIva"));
    CmbIva->addItems({QStringLiteral("Incluído"), QStringLiteral("A calcular!")});
    CmbIva->hide();
    ++l;

    auto* precos = new QGroupBox(p);
    precos->setObjectName(QStringLiteral("fraPrecos"));
    auto* gp = new QGridLayout(precos);
    gp->addWidget(rotulo(QStringLiteral("Preços s/ Iva"), precos), 0, 1);
    gp->addWidget(rotulo(QStringLiteral("Preços c/ Iva"), precos), 0, 2);
    // The arrays count from 0 and the captions and object names from 1: txtPreco[0] is named
    // "txtPreco(1)" and stands beside "P.V.P. 1:".
    for (int i = 0; i < 3; ++i) {
        gp->addWidget(rotulo(QStringLiteral("P.V.P. %1:").arg(i + 1), precos), i + 1, 0);
        txtPreco[size_t(i)] = caixaNumerica(precos, QStringLiteral("txtPreco(%1)").arg(i + 1));
        txtPrecoCIva[size_t(i)] = caixaNumerica(precos, QStringLiteral("txtPrecoCIva(%1)").arg(i + 1));
        Controlos::fazCaixaDinheiro(txtPreco[size_t(i)], 4);
        Controlos::fazCaixaDinheiro(txtPrecoCIva[size_t(i)], 4);
        gp->addWidget(txtPreco[size_t(i)], i + 1, 1);
        gp->addWidget(txtPrecoCIva[size_t(i)], i + 1, 2);
        for (bool comIva : {false, true}) {
            QLineEdit* e = comIva ? txtPrecoCIva[size_t(i)] : txtPreco[size_t(i)];
            Teclas::virgulaDecimal(e);
            // textChanged also fires when code sets the text, so writing the other price comes
            // back here; m_emCalculo in precoMudou breaks that circle. The row and the side are
            // captured by value, as both loop variables are gone when the signal arrives.
            connect(e, &QLineEdit::textChanged, this, [this, i, comIva] { precoMudou(i, comIva); });
        }
    }
    // The row counter is 5 here, so the prices fill rows 5 to 8 and the stretch set further down
    // goes to row 9, below them.
    g->addWidget(precos, l, 0, 4, 4);
    auto* lado = new QGridLayout;
    TxtDesc1 = caixaNumerica(p, QStringLiteral("TxtDesc1"));
    TxtDesc2 = caixaNumerica(p, QStringLiteral("TxtDesc2"));
    // Each discount, 0 to 99 with two decimals, shown whole.
    for (QLineEdit* e : {TxtDesc1, TxtDesc2}) {
        Teclas::virgulaDecimal(e);
        Controlos::fazCaixaNumero(e, Controlos::formatoPercentagem(Artigos::kMaiorDesconto));
    }
    auto* descontos = new QHBoxLayout;
    descontos->addWidget(TxtDesc1);
    descontos->addWidget(rotulo(QStringLiteral("+"), p));
    descontos->addWidget(TxtDesc2);
    lado->addWidget(rotulo(QStringLiteral("Descontos:"), p), 0, 0);
    lado->addLayout(descontos, 0, 1);
    ckAltera = new QCheckBox(QStringLiteral("Permite alterar descrição?"), p);
    ckAltera->setObjectName(QStringLiteral("ckAltera"));
    lado->addWidget(ckAltera, 1, 0, 1, 2);
    CKDes = new QCheckBox(QStringLiteral("Desactivado"), p);
    CKDes->setObjectName(QStringLiteral("CKDes"));
    lado->addWidget(CKDes, 2, 0, 1, 2);
    ckConf = new QCheckBox(QStringLiteral("Conferido em:"), p);
    ckConf->setObjectName(QStringLiteral("ckConf"));
    TxtDtConf = new QDateEdit(p);
    TxtDtConf->setObjectName(QStringLiteral("TxtDtConf"));
    TxtDtConf->setCalendarPopup(true);
    TxtDtConf->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtDtConf->hide();
    lado->addWidget(ckConf, 3, 0);
    lado->addWidget(TxtDtConf, 3, 1);
    g->addLayout(lado, l, 4, 4, 2);
    g->setRowStretch(l + 4, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    connect(TxtCodigo, &QLineEdit::textChanged, this, &FrmProdutosFicha::actualizaTitulo);
    connect(TxtDescricao, &QLineEdit::textChanged, this, &FrmProdutosFicha::actualizaTitulo);
    // Enter loads the code (again, when it was not edited since) and goes on to the description;
    // leaving the box loads a code typed since the last load. Loading resets the box's edit mark,
    // so one confirmation loads once.
    connect(TxtCodigo, &QLineEdit::returnPressed, this, [this] {
        // On Enter, returnPressed comes before editingFinished. An edited code is left to the
        // handler of the second, so this one loads just the unedited code that the other would
        // skip.
        if (!TxtCodigo->isModified() && !TxtCodigo->text().isEmpty())
            Existe();
        // Moving the focus is put off until the key has been handled, so that editingFinished has
        // run and the article is loaded before the box is left.
        QTimer::singleShot(0, TxtDescricao, qOverload<>(&QWidget::setFocus));
    });
    connect(TxtCodigo, &QLineEdit::editingFinished, this, [this] {
        if (TxtCodigo->isModified() && !TxtCodigo->text().isEmpty())
            Existe();
    });
    connect(picProcuraArt, &QToolButton::clicked, this, &FrmProdutosFicha::procuraArtigo);
    // A tick by the user proposes the working date, or today's when none is valid. While a record
    // is being loaded the date is not proposed, because mostraFicha sets the stored one. The date
    // box is visible just while the tick is on.
    connect(ckConf, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado && !m_carregando)
            TxtDtConf->setDate(ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate());
        TxtDtConf->setVisible(marcado);
    });
    return p;
}

QWidget* FrmProdutosFicha::paginaOutros()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Frame1(2)"));
    auto* g = new QGridLayout(p);
    CmbUnidade = listaCodigos(p, QStringLiteral("CmbUnidade"));
    TxtBarras = caixaTexto(p, QStringLiteral("TxtBarras"), 15);
    TxtEquiv = caixaTexto(p, QStringLiteral("TxtEquiv"), 15);
    TxtCodArt = caixaTexto(p, QStringLiteral("TxtCodArt"), 15);
    TxtLocal = caixaTexto(p, QStringLiteral("TxtLocal"), 10);
    CmbFor = listaCodigos(p, QStringLiteral("CmbFor"));
    TxtComissao = caixaNumerica(p, QStringLiteral("TxtComissao"));
    TxtStockMin = caixaNumerica(p, QStringLiteral("TxtStockMin"));
    TxtStockRes = caixaNumerica(p, QStringLiteral("TxtStockRes"));
    txtVidragem = caixaNumerica(p, QStringLiteral("txtVidragem"));
    txtUniEmbala = caixaNumerica(p, QStringLiteral("txtUniEmbala"));
    txtLarg = caixaNumerica(p, QStringLiteral("txtLarg"));
    txtCompr = caixaNumerica(p, QStringLiteral("txtCompr"));
    for (QLineEdit* e : {TxtComissao, TxtStockMin, TxtStockRes})
        Teclas::virgulaDecimal(e);
    // A commission is a percentage; the stocks, the glazing, the units per package and the
    // measures are figures of the article's number columns, shown with two decimals.
    Controlos::fazCaixaNumero(TxtComissao, Controlos::formatoPercentagem());
    for (QLineEdit* e : {TxtStockMin, TxtStockRes, txtVidragem, txtUniEmbala, txtLarg, txtCompr})
        Controlos::fazCaixaNumero(e, Controlos::formatoValor());
    const struct { const char* legenda; QWidget* w; } linhas[] = {
        {"Unidade / Composição:", CmbUnidade}, {"Código barras:", TxtBarras}, {"Equivalente:", TxtEquiv},
        {"Cod. Produto:", TxtCodArt},          {"Localização:", TxtLocal},    {"Fornecedor:", CmbFor},
    };
    int l = 0;
    // The counter gives the row, so adding an entry to the table is enough to place it.
    for (const auto& x : linhas) {
        g->addWidget(rotulo(QString::fromUtf8(x.legenda), p), l, 0);
        g->addWidget(x.w, l++, 1);
    }
    const struct { const char* legenda; QWidget* w; } direita[] = {
        {"Comissão:", TxtComissao},           {"Stock mínimo:", TxtStockMin}, {"Stock repos.:", TxtStockRes},
        {"Vidragem:", txtVidragem},           {"NºUnidades por embalagem:", txtUniEmbala},
    };
    // The right-hand pairs start again at row 0. The table has five entries, so the measures,
    // which share one cell, go to row 5.
    l = 0;
    for (const auto& x : direita) {
        g->addWidget(rotulo(QString::fromUtf8(x.legenda), p), l, 2);
        g->addWidget(x.w, l++, 3);
    }
    auto* medidas = new QHBoxLayout;
    medidas->addWidget(rotulo(QStringLiteral("Largura:"), p));
    medidas->addWidget(txtLarg);
    medidas->addWidget(rotulo(QStringLiteral("Comprimento:"), p));
    medidas->addWidget(txtCompr);
    g->addWidget(rotulo(QStringLiteral("Medidas:"), p), l, 2);
    g->addLayout(medidas, l, 3);
    g->setRowStretch(7, 1);
    g->setColumnStretch(1, 1);
    return p;
}

QWidget* FrmProdutosFicha::paginaValores()
{
    using T = Grelhas::TipoColuna;
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Frame1(3)"));
    auto* v = new QVBoxLayout(p);
    auto* quadro = new QGroupBox(QStringLiteral("Valores"), p);
    auto* g = new QGridLayout(quadro);
    cmbArm = listaCodigos(quadro, QStringLiteral("cmbArm"));
    g->addWidget(rotulo(QStringLiteral("Armazem"), quadro), 0, 0);
    g->addWidget(cmbArm, 0, 1, 1, 2);
    // The stock depends on the warehouse, so a choice by the user calculates it again; changes
    // made while loading are ignored.
    connect(cmbArm, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando)
            LoadMatrix();
    });
    Grid = new Grelhas::Grelha(quadro);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The order of these columns is the order of the values LoadMatrix puts in a row, with the
    // blank-headed first column taking the row's label. The same holds for m_custos and m_series
    // below, so a column is added in both places.
    m_valores = new Grelhas::ModeloMemoria(colunasDe({{""}, {"Quant.Total", T::Numero, kQuantidade}, {"Valor total", T::Numero, kValor},
                                                     {"Ult. Quant.", T::Numero, kQuantidade}, {"Ult. Preço", T::Numero, kPreco},
                                                     {"Ult. Data", T::Data}}),
                                           this);
    Grid->defineModelo(m_valores);
    Grid2 = new Grelhas::Grelha(quadro);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    m_custos = new Grelhas::ModeloMemoria(colunasDe({{""}, {"Cod.Forn.", T::Numero, "0"}, {"Quantidade", T::Numero, kQuantidade},
                                                    {"Preço", T::Numero, kPreco}, {"Data", T::Data}}),
                                          this);
    Grid2->defineModelo(m_custos);
    Grid3 = new Grelhas::Grelha(quadro);
    Grid3->setObjectName(QStringLiteral("Grid3"));
    m_series = new Grelhas::ModeloMemoria(colunasDe({{"Série/Loc."}, {"Quant.", T::Numero, kQuantidade}}), this);
    Grid3->defineModelo(m_series);
    for (Grelhas::Grelha* x : {Grid, Grid2, Grid3})
        x->linhaFiltros()->hide();
    g->addWidget(Grid, 1, 0, 1, 6);
    g->addWidget(Grid2, 2, 0, 1, 4);
    g->addWidget(Grid3, 2, 4, 1, 2);
    txtEXIST = caixaNumerica(quadro, QStringLiteral("txtEXIST"), true);
    txtPMC = caixaNumerica(quadro, QStringLiteral("txtPMC"), true);
    txtUPC = caixaNumerica(quadro, QStringLiteral("txtUPC"), true);
    // The one box of this tab that can be typed in: the fixed cost is part of the record and is
    // written by Gravar, while the other figures are calculated.
    txtPCF = caixaNumerica(quadro, QStringLiteral("txtPCF"));
    Teclas::virgulaDecimal(txtPCF);
    txtExPMC = caixaNumerica(quadro, QStringLiteral("txtExPMC"), true);
    txtExUPC = caixaNumerica(quadro, QStringLiteral("txtExUPC"), true);
    txtExPCF = caixaNumerica(quadro, QStringLiteral("txtExPCF"), true);
    // Makes money boxes with four decimals of the costs and of the stock values beside them; the
    // quantity in stock has three.
    for (QLineEdit* e : {txtPMC, txtUPC, txtPCF, txtExPMC, txtExUPC, txtExPCF})
        Controlos::fazCaixaDinheiro(e, 4);
    Controlos::fazCaixaNumero(txtEXIST, Controlos::formatoValor(3));
    g->addWidget(rotulo(QStringLiteral("EXISTÊNCIA (qtd)"), quadro), 3, 0);
    g->addWidget(txtEXIST, 3, 1);
    const struct { const char* legenda; QLineEdit* custo; QLineEdit* valor; } custos[] = {
        {"PMC", txtPMC, txtExPMC}, {"UPC", txtUPC, txtExUPC}, {"PCF", txtPCF, txtExPCF}};
    int c = 2;
    for (const auto& x : custos) {
        auto* h = new QHBoxLayout;
        h->addWidget(rotulo(QString::fromLatin1(x.legenda), quadro));
        h->addWidget(x.custo);
        h->addWidget(rotulo(QStringLiteral("="), quadro));
        h->addWidget(x.valor);
        // Places two groups to a line, two columns wide: c = 2 gives row 3, column 2; c = 3 gives
        // row 3, column 4; c = 4 starts the next line at row 4, column 2.
        g->addLayout(h, 3 + (c - 2) / 2, 2 + ((c - 2) % 2) * 2, 1, 2);
        ++c;
    }
    g->setRowStretch(1, 3);
    g->setRowStretch(2, 2);
    v->addWidget(quadro);
    // The value of the stock at fixed cost follows the typing. A change in the quantity does not
    // pass through here, so LoadMatrix calls the same method itself.
    connect(txtPCF, &QLineEdit::textChanged, this, &FrmProdutosFicha::actualizaValorFixo);
    return p;
}

QWidget* FrmProdutosFicha::paginaSeries()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Frame1(4)"));
    auto* v = new QVBoxLayout(p);
    auto* quadro = new QGroupBox(QStringLiteral("Nºs Série"), p);
    auto* g = new QGridLayout(quadro);
    TxtArt = caixaTexto(quadro, QStringLiteral("TxtArt"), 15);
    CmbTipo = listaCodigos(quadro, QStringLiteral("CmbTipo"));
    CmbTipo->setMinimumContentsLength(5);
    TxtTer = caixaNumerica(quadro, QStringLiteral("TxtTer"));
    Controlos::fazCaixaNumero(TxtTer, Controlos::textoMaiorCodigo());
    TxtLocTer = Controlos::botaoProcura(QStringLiteral("TxtLocTer"), quadro);
    TxtNSerie = caixaTexto(quadro, QStringLiteral("TxtNSerie"));
    imgRefresh = new QToolButton(quadro);
    imgRefresh->setObjectName(QStringLiteral("imgRefresh"));
    imgRefresh->setText(QStringLiteral("Pesquisar"));
    imgPrint = new QToolButton(quadro);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setText(QStringLiteral("Imprimir"));
    g->addWidget(rotulo(QStringLiteral("Artigo:"), quadro), 0, 0);
    g->addWidget(TxtArt, 0, 1);
    g->addWidget(rotulo(QStringLiteral("Terceiro:"), quadro), 0, 2);
    auto* ter = new QHBoxLayout;
    ter->addWidget(CmbTipo);
    ter->addWidget(TxtTer);
    ter->addWidget(TxtLocTer);
    g->addLayout(ter, 0, 3);
    g->addWidget(rotulo(QStringLiteral("N.º Série:"), quadro), 1, 0);
    g->addWidget(TxtNSerie, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(imgRefresh);
    botoes->addWidget(imgPrint);
    g->addLayout(botoes, 1, 3);
    // The grid has no model until consultaSeries runs, a state that imprimeSeries tests for.
    GridNS = new Grelhas::Grelha(quadro);
    GridNS->setObjectName(QStringLiteral("GridNS"));
    g->addWidget(GridNS, 2, 0, 1, 4);
    g->setRowStretch(2, 1);
    v->addWidget(quadro);
    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    registaCampo(QStringLiteral("TxtTer"), TxtTer);
    connect(imgRefresh, &QToolButton::clicked, this, &FrmProdutosFicha::consultaSeries);
    connect(imgPrint, &QToolButton::clicked, this, &FrmProdutosFicha::imprimeSeries);
    connect(TxtLocTer, &QToolButton::clicked, this, [this] {
        ModMain::ctx().iChamador = 34;
        FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, 34}, this);
    });
    return p;
}

QWidget* FrmProdutosFicha::paginaComposicao()
{
    using T = Grelhas::TipoColuna;
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Frame1(5)"));
    auto* v = new QVBoxLayout(p);
    GridC = new Grelhas::Grelha(p);
    GridC->setObjectName(QStringLiteral("GridC"));
    // The columns are created editable and two are then closed: the description comes from the
    // article's code and the value from quantity and cost, both filled in by componenteEditado.
    QList<Grelhas::Coluna> c = colunasDe({{"Código"}, {"Descrição"}, {"Quant.", T::Numero}, {"Custo  ", T::Numero},
                                        {"Valor  ", T::Numero}},
                                       true);
    c[CompostoNome].editavel = false;
    c[CompostoValor].editavel = false;
    c[CompostoValor].formato = QStringLiteral("#,##0.00");
    m_composicao = new Grelhas::ModeloMemoria(c, this);
    GridC->defineModelo(m_composicao);
    GridC->linhaFiltros()->hide();
    v->addWidget(GridC, 1);
    auto* pe = new QHBoxLayout;
    cmdProcuraComp = Controlos::botaoProcura(QStringLiteral("cmdProcuraComp"), p);
    cmdProcuraComp->setToolTip(QStringLiteral("Procurar artigo"));
    txtTotalC = caixaNumerica(p, QStringLiteral("txtTotalC"), true);
    Controlos::fazCaixaDinheiro(txtTotalC, 4);
    pe->addWidget(cmdProcuraComp);
    pe->addStretch();
    pe->addWidget(rotulo(QStringLiteral("Custo total:"), p));
    pe->addWidget(txtTotalC);
    v->addLayout(pe);
    // Reports cells the user has confirmed. Values written by code are followed up with a direct
    // call, as procuraComponente does.
    connect(GridC, &Grelhas::Grelha::edicaoConfirmada, this,
            [this](int linha, int coluna, const QVariant&) { componenteEditado(linha, coluna); });
    connect(GridC, &Grelhas::Grelha::linhaEliminada, this, [this] {
        // The grid needs a row to type in, so deleting the last one brings back a blank one.
        if (m_composicao->rowCount() == 0)
            m_composicao->acrescentaLinha();
        calculaTotalComposicao();
    });
    connect(cmdProcuraComp, &QToolButton::clicked, this, &FrmProdutosFicha::procuraComponente);
    return p;
}

void FrmProdutosFicha::constroiBarra()
{
    using namespace Barras;
    Disposicao d;
    Banda barra;
    barra.nome = QStringLiteral("ToolBar");
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = QStringLiteral("ToolBar");
    // The captions are plain ASCII names, while the hints have accents and are read as UTF-8.
    auto f = [](int id, const char* nome, const char* ajuda) {
        Barras::Ferramenta x;
        x.id = id;
        x.nome = QString::fromLatin1(nome);
        x.legenda = x.nome;
        x.dica = QString::fromUtf8(ajuda);
        return x;
    };
    barra.ferramentas << f(FichaGuardar, "Guardar", "Guarda alterações") << f(FichaNovo, "Novo", "Insere novo registo")
                      << f(FichaEliminar, "Eliminar", "Eliminar registo") << f(FichaExtracto, "Extracto", "");
    d.bandas << barra;
    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // The article statement window is not in the program yet.
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Extracto"), false);
    connect(Abar, &Barra::ferramentaClicada, this, &FrmProdutosFicha::ferramenta);
}

void FrmProdutosFicha::ferramenta(int id, const QString&)
{
    // "Extracto" has no case and falls to the default, like an id that is not known.
    switch (id) {
    case FichaGuardar: Gravar(); break;
    case FichaNovo: Novo(); break;
    case FichaEliminar: Eliminar(); break;
    default: break;
    }
}

// ---- Lists -------------------------------------------------------------------------------------

void FrmProdutosFicha::Carrega()
{
    // Runs on opening and again when the window becomes active after another one was. The flag
    // keeps the handlers from reacting to the refilled lists, and has to be lowered on both ways
    // out, or later choices by the user would be ignored.
    m_carregando = true;
    ckAltera->setChecked(false);
    CmbIva->setCurrentIndex(0);
    const ResultadoDe<Artigos::Listas> l = Artigos::leListas(m_db);
    if (!l) {
        m_carregando = false;
        // Without the lists a save could not give valid codes, so this makes Gravar refuse until a
        // later reading succeeds.
        m_dadosSuficientes = false;
        Prompt::mostraFalha(l);
        return;
    }
    Controlos::refazLista(CmbUnidade, l->unidades);
    Controlos::refazLista(CmbFamilia, l->familias);
    m_tipoFornecedor = l->sTipoFornecedor;
    Controlos::refazLista(CmbFor, l->fornecedores);
    Controlos::refazLista(CmbIsis, l->isencoes);
    {
        // The warehouse list keeps its choice; "Todos" when nothing was chosen.
        const qint64 anterior = cmbArm->currentIndex() < 0 ? PosicaoStock::kTodosArmazens : codigoDe(cmbArm);
        // The former choice is looked up by its code, because its position may have changed. If
        // the warehouse has gone, the first entry is taken. Blocked signals avoid a stock
        // calculation for each step of the refill.
        const QSignalBlocker b(cmbArm);
        cmbArm->clear();
        for (const Artigos::EntradaLista& e : l->armazens)
            cmbArm->addItem(e.texto, e.codigo);
        const int i = cmbArm->findData(anterior);
        cmbArm->setCurrentIndex(i >= 0 ? i : 0);
    }
    {
        // Filling an empty combo box selects its first entry, which would replace the rate in the
        // box, so the rate is saved before and put back last. Text that gives no rate becomes 0.
        const int anterior = Artigos::taxaIvaDeTexto(txtIva->currentText()).value_or(0);
        const QSignalBlocker b(txtIva);
        txtIva->clear();
        txtIva->addItems(l->taxasIva);
        txtIva->setCurrentText(QString::number(anterior));
    }
    {
        const QString anterior = CmbTipo->currentText();
        const QSignalBlocker b(CmbTipo);
        CmbTipo->clear();
        // The blank first entry lets the serial number search go without a kind of third party; it
        // is also the choice when the former one is no longer in the list.
        CmbTipo->addItem(QString());
        CmbTipo->addItems(l->tiposTerceiro);
        const int i = CmbTipo->findText(anterior);
        CmbTipo->setCurrentIndex(i >= 0 ? i : 0);
    }
    // An article needs an exemption, a unit, a supplier and a family, and Gravar takes a code from
    // each of the four. One list without a selected entry is enough to block saving.
    m_dadosSuficientes = CmbIsis->currentIndex() >= 0 && CmbUnidade->currentIndex() >= 0 && CmbFor->currentIndex() >= 0
                      && CmbFamilia->currentIndex() >= 0;
    m_carregando = false;
    // Shown after the loading flag is lowered, so the window is back in its normal state while the
    // message is open.
    if (!m_dadosSuficientes)
        Prompt::mensagem(QStringLiteral("Não existem dados suficientes para que possa proceder à criação e/ou alteração de um "
                                        "artigo.")
                             + kSepararLinha
                             + QStringLiteral("Por favor verifique se criou famílias de artigos, fornecedores, unidades e "
                                              "isenções de I.V.A."),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloProtectorArtigo);
}

// ---- Clearing, new, loading ------------------------------------------------------------------------

void FrmProdutosFicha::Limpar()
{
    // Empties the controls and the state behind them, but leaves m_codigoCarregado to its callers:
    // Novo and Existe set it afterwards.
    m_carregando = true;
    for (QLineEdit* e : {TxtCodigo, TxtAbrev, TxtDescricao, TxtLocal, TxtCodArt, TxtEquiv, TxtBarras})
        e->clear();
    ckAltera->setChecked(false);
    CKDes->setChecked(false);
    CKDes->setText(QStringLiteral("Desactivado"));
    ckConf->setChecked(false);
    TxtDtConf->hide();
    // Goes back to the first entry, or to none when a list is empty, without raising signals.
    for (QComboBox* c : {CmbUnidade, CmbFamilia, CmbFor, CmbIsis}) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    }
    CmbIva->setCurrentIndex(1);
    txtIva->setCurrentText(QStringLiteral("0"));
    // Otherwise a zero written in one price column would set off the calculation of the other.
    m_emCalculo = true;
    for (int i = 0; i < 3; ++i) {
        txtPreco[size_t(i)]->setText(Controlos::textoNumero(0, 4));
        txtPrecoCIva[size_t(i)]->setText(Controlos::textoNumero(0, 4));
    }
    m_emCalculo = false;
    for (QLineEdit* e : {TxtComissao, TxtDesc1, TxtDesc2, TxtStockMin, TxtStockRes, txtVidragem, txtUniEmbala, txtLarg, txtCompr})
        e->setText(Controlos::textoNumero(0, 2));
    {
        // Blocked so that clearing the fixed cost does not set off actualizaValorFixo.
        const QSignalBlocker b(txtPCF);
        txtPCF->setText(Controlos::textoNumero(0, 4));
    }
    m_existencia = 0;
    txtEXIST->setText(Controlos::textoNumero(0, 3));
    for (QLineEdit* e : {txtPMC, txtExPMC, txtUPC, txtExUPC})
        e->setText(Controlos::textoNumero(0, 4));
    m_imagem.clear();
    // Forgets the exact values of the former article. Without this, a stock of 0.004 shown as zero
    // with two decimals would still match the cleared box, and valorDe would give 0.004 to the
    // next article.
    m_valoresLidos.clear();
    Image2->clear();
    // An empty composition still leaves one blank row to type in.
    mostraComposicao({});
    m_carregando = false;
    // Comes last, so that edit marks raised by the clearing above are dropped too.
    if (m_alteracoes)
        m_alteracoes->limpa();
}

void FrmProdutosFicha::Novo()
{
    // The user may keep the unsaved edits, and then nothing in the window changes.
    if (!m_alteracoes->podeDescartar())
        return;
    TabStrip1->setCurrentIndex(0);
    Limpar();
    // The loaded code becomes the empty text of the cleared box. A code typed next differs from
    // it, so Gravar refuses until Existe has looked that code up.
    m_codigoCarregado = TxtCodigo->text();
    TxtCodigo->setFocus();
}

void FrmProdutosFicha::Abrir() { Limpar(); }

void FrmProdutosFicha::Existe()
{
    // Loads the article of the code box, in upper case. Afterwards m_codigoCarregado holds the
    // code when the record may be saved, whether it was found complete or does not exist yet. It
    // is without a value after a failed or incomplete reading, and Gravar and Eliminar then
    // refuse.
    const QString codigo = TxtCodigo->text().toUpper();
    // Another article asked for while this one has unsaved edits: kept unless the user drops them.
    if (m_alteracoes && m_alteracoes->existem() && m_codigoCarregado && codigo != m_codigoCarregado->toUpper()
        && !m_alteracoes->podeDescartar()) {
        // Puts back the code that the edits belong to. The signals are blocked, so the title is
        // refreshed by hand, and clearing the edit mark keeps the box from asking the same
        // question again when it is left.
        const QSignalBlocker b(TxtCodigo);
        TxtCodigo->setText(*m_codigoCarregado);
        TxtCodigo->setModified(false);
        actualizaTitulo();
        return;
    }
    if (m_alteracoes)
        m_alteracoes->limpa();
    {
        // Limpar empties the code box as well, so the code is written again after it. Setting the
        // text also clears the box's edit mark, which is what makes one confirmation load once.
        const QSignalBlocker b(TxtCodigo);
        Limpar();
        TxtCodigo->setText(codigo);
    }
    actualizaTitulo();
    const ResultadoDe<Artigos::Ficha> f = Artigos::le(m_db, codigo);
    if (!f) {
        // The cleared controls do not represent the article that failed to load, so saving them
        // under its code must not be possible.
        m_codigoCarregado.reset();
        Prompt::mostraFalha(f);
        return;
    }
    // A code not yet in use is no error: the cleared controls are the start of a new article, the
    // code counts as loaded so that Gravar can create it, and the bar code that came with the
    // answer is proposed.
    if (!f->existe) {
        m_codigoCarregado = codigo;
        TxtBarras->setText(f->codBarras);
        return;
    }
    mostraFicha(*f);
    if (f->completo) {
        // The stock is calculated at once and not just when its tab is opened.
        m_codigoCarregado = codigo;
        LoadMatrix();
    } else {
        // A row without a description or a VAT rate is shown, but a save could only write the
        // record's cleared values over the rest of it.
        m_codigoCarregado.reset();
        Prompt::mensagem(QStringLiteral("O artigo não foi carregado por completo (falta a descrição ou a taxa de I.V.A.).")
                             + kSepararLinha + QStringLiteral("As alterações desta ficha não podem ser gravadas."),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloProtectorArtigo);
    }
}

// Shows a value rounded to the box's decimals and remembers the exact one beside the text shown,
// so that valorDe can tell whether the box was changed.
void FrmProdutosFicha::mostraValor(QLineEdit* caixa, double valor, int casas)
{
    const QString texto = Controlos::textoNumero(valor, casas);
    caixa->setText(texto);
    m_valoresLidos.insert(caixa, {texto, valor});
}

double FrmProdutosFicha::valorDe(const QLineEdit* caixa) const
{
    // A box whose text is still what mostraValor wrote gives back the exact value. A price of
    // 1.23456, shown with four decimals as 1.2346, is therefore saved as 1.23456 when nobody
    // touched it. Changed text is read as a number, and text that is not one counts as 0.
    const auto it = m_valoresLidos.constFind(caixa);
    if (it != m_valoresLidos.constEnd() && it->first == caixa->text())
        return it->second;
    return Controlos::numeroDe(caixa).value_or(0);
}

void FrmProdutosFicha::mostraFicha(const Artigos::Ficha& f)
{
    // Expects controls that Limpar has just cleared: the deactivation, for one, is set when there
    // is a date but not removed when there is none. The flag keeps the confirmation date from
    // being proposed over the stored one.
    m_carregando = true;
    m_valoresLidos.clear();
    const Artigos::Artigo& a = f.artigo;
    if (a.desactivado) {
        CKDes->setChecked(true);
        CKDes->setText(QStringLiteral("Desactivado (") + QLocale().toString(*a.desactivado, QLocale::ShortFormat)
                       + QStringLiteral(")"));
    }
    TxtAbrev->setText(a.abrev);
    m_imagem = a.pic;
    mostraImagem();
    TxtDescricao->setText(a.nome);
    // Selects by code in lists filled by Carrega; a code missing from its list shows the first
    // entry.
    escolheCodigoOuPrimeira(CmbFor, a.fornecedor);
    escolheCodigoOuPrimeira(CmbFamilia, a.familia);
    // The kind is stored as the position in the list, and Gravar writes the position back, so the
    // order of the entries in paginaPrincipal must not change.
    CmbTipoA->setCurrentIndex(a.tipo);
    TxtCodArt->setText(a.codFornecedor);
    escolheCodigoOuPrimeira(CmbUnidade, a.unidade);
    mostraValor(TxtStockMin, a.stockMinimo, 2);
    mostraValor(TxtStockRes, a.stockReposicao, 2);
    TxtLocal->setText(a.local);
    TxtEquiv->setText(a.equivalente);
    // The exemption code is kept as text in the record and as a number in the list. Text that is
    // not a number is looked up as 0.
    escolheCodigoOuPrimeira(CmbIsis, Dinheiro::numeroTecleado(a.isencao).value_or(0));
    ckAltera->setChecked(a.alteraDescricao);
    const double taxa = a.taxaIva();
    // Up to twelve significant digits and a decimal comma: 17.5 is shown as "17,5", and 23 as "23"
    // without decimals.
    txtIva->setCurrentText(QString::number(taxa, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(',')));
    CmbIva->setCurrentIndex(a.precosComIva() ? 0 : 1);
    // Both columns are filled from the stored prices, which may include VAT or not. If precoMudou
    // answered these writes, it would calculate one column from the rounded text of the other, and
    // the text would no longer be the one mostraValor remembers.
    m_emCalculo = true;
    for (size_t i = 0; i < 3; ++i) {
        // The column that matches the way the price is stored takes it unchanged; the other one is
        // derived with the article's rate.
        const double p = a.precosComIva() ? Artigos::precoSemIva(a.precos[i], taxa) : a.precos[i];
        const double c = a.precosComIva() ? a.precos[i] : Artigos::precoComIva(a.precos[i], taxa);
        mostraValor(txtPreco[i], p, 4);
        mostraValor(txtPrecoCIva[i], c, 4);
    }
    m_emCalculo = false;
    mostraValor(TxtComissao, a.comissao, 2);
    mostraValor(TxtDesc1, a.desconto1, 2);
    mostraValor(TxtDesc2, a.desconto2, 2);
    // This write sets off actualizaValorFixo, which uses the zero stock left by Limpar; the real
    // product comes when LoadMatrix has the quantity.
    mostraValor(txtPCF, a.custoFixo, 4);
    ckConf->setChecked(a.conferido.has_value());
    if (a.conferido)
        TxtDtConf->setDate(*a.conferido);
    // Set here as well as in the tick's handler, because a tick that does not change raises no
    // signal.
    TxtDtConf->setVisible(a.conferido.has_value());
    mostraValor(txtVidragem, a.vidragem, 2);
    mostraValor(txtUniEmbala, a.unidadesEmbalagem, 2);
    mostraValor(txtLarg, a.largura, 2);
    mostraValor(txtCompr, a.comprimento, 2);
    mostraComposicao(f.composicao);
    TxtBarras->setText(f.codBarras);
    m_carregando = false;
}

// ---- Saving and deleting ---------------------------------------------------------------------

void FrmProdutosFicha::Gravar()
{
    // The checks go from the boxes to the record, and each ends the save before the service is
    // called. The first stops when a numeric box is not ready to be read.
    if (!Controlos::numerosProntos(this))
        return;
    const QString codigo = TxtCodigo->text();
    if (const Resultado r = Artigos::verificaCodigo(codigo); !r) {
        Prompt::mostraFalha(r);
        return;
    }
    if (!m_dadosSuficientes) {
        Prompt::mensagem(QStringLiteral("É impossível criar e/ou alterar artigos."), Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, kTituloProtectorArtigo);
        return;
    }
    // F5 can be pressed with the focus still in the code box, before the new code is loaded. With
    // "A1" loaded and "A2" typed, saving would write the data of A1 under A2. The comparison is
    // exact, and it works because Existe leaves the same upper-case text in the box and in the
    // variable.
    if (!m_codigoCarregado || *m_codigoCarregado != codigo) {
        Prompt::mensagem(QStringLiteral("O código de artigo foi alterado mas o artigo não foi carregado.") + kSepararLinha
                             + QStringLiteral("Gravação abortada."),
                         Prompt::Botoes::Ok, Prompt::Icone::Informacao, kTituloProtectorArtigo);
        return;
    }
    // The rate box can be typed in freely, so its text has to be turned into a whole rate here,
    // and text that gives none ends the save.
    const std::optional<int> iva = Artigos::taxaIvaDeTexto(txtIva->currentText());
    if (!iva) {
        Prompt::mensagem(QStringLiteral("A taxa de I.V.A. indicada não é um número."), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, kTituloProtectorArtigo);
        return;
    }
    Artigos::Gravacao g;
    Artigos::Artigo& a = g.artigo;
    a.codigo = codigo;
    a.pic = m_imagem;
    a.abrev = TxtAbrev->text();
    a.nome = TxtDescricao->text();
    a.familia = codigoDe(CmbFamilia);
    a.fornecedor = codigoDe(CmbFor);
    a.codFornecedor = TxtCodArt->text();
    a.unidade = codigoDe(CmbUnidade);
    // Figures go through valorDe, so those the user did not change are written with their full
    // precision and not as rounded on the screen.
    a.stockMinimo = valorDe(TxtStockMin);
    a.stockReposicao = valorDe(TxtStockRes);
    a.local = TxtLocal->text();
    a.equivalente = TxtEquiv->text();
    a.isencao = QString::number(codigoDe(CmbIsis));
    a.alteraDescricao = ckAltera->isChecked();
    // The prices written are those without VAT, even when the record was read with prices that
    // included it.
    for (size_t i = 0; i < 3; ++i)
        a.precos[i] = valorDe(txtPreco[i]);
    a.comissao = valorDe(TxtComissao);
    a.desconto1 = valorDe(TxtDesc1);
    a.desconto2 = valorDe(TxtDesc2);
    a.iva = *iva;
    a.custoFixo = valorDe(txtPCF);
    // The position in the list is the stored kind, as mostraFicha reads it.
    a.tipo = CmbTipoA->currentIndex();
    if (CKDes->isChecked())
        a.desactivado = QDate::currentDate();
    if (ckConf->isChecked())
        a.conferido = TxtDtConf->date();
    a.vidragem = valorDe(txtVidragem);
    a.unidadesEmbalagem = valorDe(txtUniEmbala);
    a.largura = valorDe(txtLarg);
    a.comprimento = valorDe(txtCompr);
    g.codBarras = TxtBarras->text();
    // Rows without an article code, such as the blank one at the foot, are left out.
    g.composicao = linhasComposicao();
    g.codUtil = ModMain::ctx().iCodUtil;

    const ResultadoDe<Artigos::Gravado> r = Artigos::grava(m_db, g);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // Reached just after a successful write; a refused save keeps the edits marked, so the user is
    // still asked before losing them. The loaded code stays as it is, and the record can be
    // changed and saved again.
    m_alteracoes->limpa();
    switch (*r) {
    case Artigos::Gravado::Criado:
        Prompt::mensagem(QStringLiteral("Ficha de artigo criada com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Informação"));
        break;
    case Artigos::Gravado::Alterado:
        Prompt::mensagem(QStringLiteral("Ficha de artigo alterada com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Informação"));
        break;
    }
}

void FrmProdutosFicha::Eliminar()
{
    const QString codigo = TxtCodigo->text();
    const qint16 utilizador = ModMain::ctx().iCodUtil;
    const auto semPermissao = [] {
        Prompt::mensagem(QStringLiteral("Você não tem permissão para eliminar artigos!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, QStringLiteral("Acesso negado"));
    };
    // The permission is checked before the state of the record, so a user without it learns that
    // first.
    if (!Empresas::TemPermissao(m_db, utilizador, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Artigos)) {
        semPermissao();
        return;
    }
    // Same rule as in Gravar: a code typed but not loaded must not delete an article whose data
    // the user has not seen.
    if (!m_codigoCarregado || *m_codigoCarregado != codigo) {
        Prompt::mensagem(QStringLiteral("O código de artigo foi alterado mas o artigo não foi carregado.") + kSepararLinha
                             + QStringLiteral("Eliminação abortada."),
                         Prompt::Botoes::Ok, Prompt::Icone::Informacao, kTituloProtectorArtigo);
        return;
    }
    // The question is handed over as a callback, which leaves it to the service to decide at what
    // point of the deletion to ask it.
    const Resultado r = Artigos::elimina(m_db, codigo, utilizador, [] {
        return Prompt::mensagem(QStringLiteral("Deseja realmente eliminar este artigo?"), Prompt::Botoes::SimNao,
                                Prompt::Icone::Pergunta, kTituloProtectorArtigo)
            == Prompt::Sim;
    });
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // Also empties the code box, so the window no longer shows the deleted code as its record.
    Limpar();
    Prompt::mensagem(QStringLiteral("Artigo eliminado com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QStringLiteral("Informação"));
}

// ---- Stock ---------------------------------------------------------------------------------------

void FrmProdutosFicha::LoadMatrix()
{
    // Runs from the stock tab, from a change of warehouse and after a complete load. Without a
    // code there is nothing to calculate, and the figures on the screen stay as they are.
    const QString codigo = TxtCodigo->text();
    if (codigo.isEmpty())
        return;
    PosicaoStock::Pedido p;
    // The position is calculated for the working date of the program, or for today when that is
    // not valid.
    p.data = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    p.armazem = cmbArm->currentIndex() < 0 ? PosicaoStock::kTodosArmazens : qint32(codigoDe(cmbArm));
    const ResultadoDe<PosicaoStock::Posicao> r = PosicaoStock::calcula(m_db, codigo, p);
    if (!r) {
        Prompt::mostraFalha(r, {QStringLiteral("Erro a carregar valores de stock!\nDescrição: ") + r.mensagem, QString(),
                                Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    const PosicaoStock::Posicao& x = *r;
    auto arr = [](double v, int c) { return ModMain::ArredondaValor(v, c); };
    // An invalid date becomes an empty value, so the cell shows blank for a class or cost without
    // movement.
    auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    std::vector<QVariantList> valores;
    for (int k = 0; k < PosicaoStock::kClasses; ++k) {
        const PosicaoStock::TotaisClasse& c = x.classes[size_t(k)];
        // The values follow the columns defined in paginaValores one by one: label, total
        // quantity, total value, last quantity, last price and last date.
        valores.push_back({PosicaoStock::legendaClasse(k), arr(c.quantidade, 2), arr(c.valor, 2), arr(c.ultimaQuantidade, 2),
                           arr(c.ultimoPreco, 2), data(c.ultimaData)});
    }
    m_valores->defineLinhas(std::move(valores));
    std::vector<QVariantList> custos;
    // The pointers lead into the result held by r, which lives until the method ends, after the
    // rows have been copied out of it.
    const struct { const char* legenda; const PosicaoStock::CustoEntrada* c; } linhas[] = {
        {"Ultimo Custo ", &x.ultimaEntrada}, {"Preço Custo +", &x.maiorCusto}, {"Preço Custo -", &x.menorCusto}};
    for (const auto& l : linhas)
        custos.push_back({QString::fromUtf8(l.legenda), l.c->terceiro, l.c->quantidade, l.c->preco, data(l.c->data)});
    m_custos->defineLinhas(std::move(custos));
    std::vector<QVariantList> series;
    for (const PosicaoStock::SaldoSerie& s : x.series)
        series.push_back({s.serie, s.quantidade});
    m_series->defineLinhas(std::move(series));

    // Kept as a number beside its rounded text, because actualizaValorFixo multiplies by it. It
    // has to be set before the call at the end of this method.
    m_existencia = x.existencia;
    txtEXIST->setText(Controlos::textoNumero(x.existencia, 3));
    txtPMC->setText(Controlos::textoNumero(x.custoMedio, 4));
    txtExPMC->setText(Controlos::textoNumero(x.valorCustoMedio(), 4));
    txtUPC->setText(Controlos::textoNumero(x.ultimoCusto, 4));
    txtExUPC->setText(Controlos::textoNumero(x.valorUltimoCusto(), 4));
    // The fixed cost box does not change here, so its own signal would not bring the product up to
    // date.
    actualizaValorFixo();
}

void FrmProdutosFicha::actualizaValorFixo()
{
    // While the text is not yet a number the last product stays. The result is rounded to three
    // decimals and shown with four: a cost of 1.2341 for 3 units gives 3.7023, shown as 3.702 and
    // a final zero.
    if (const std::optional<double> pcf = Controlos::numeroDe(txtPCF))
        txtExPCF->setText(Controlos::textoNumero(ModMain::ArredondaValor(*pcf * m_existencia, 3), 4));
}

// ---- Serial numbers ------------------------------------------------------------------------------

void FrmProdutosFicha::consultaSeries()
{
    // The filter comes from the boxes of this tab and not from the loaded record, so another
    // article can be consulted without leaving this one. An empty third party box gives 0.
    Artigos::FiltroSeries f;
    f.artigo = TxtArt->text().trimmed();
    f.serie = TxtNSerie->text();
    f.terceiro = qint32(Controlos::numeroDe(TxtTer).value_or(0));
    f.tipoTerceiro = CmbTipo->currentText();
    const Artigos::Instrucao i = Artigos::consultaSeries(f);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, i.sql, i.valores);
    // Tested before the model is built; on an error the grid keeps the former result.
    if (!fonte->erro().isEmpty()) {
        Prompt::erro(fonte->erro());
        return;
    }
    fonte->defineChave(i.chave);
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    const QStringList legendas = {QStringLiteral("N.º Série"), QStringLiteral("Artigo"),        QStringLiteral("Tip. Ter."),
                                  QStringLiteral("Cod. Ter."), QStringLiteral("Nome Terceiro"), QStringLiteral("Data"),
                                  QStringLiteral("Doc"),       QStringLiteral("Número")};
    // Bounded by the captions and by the columns received. The rest of each column's description
    // is kept as the source gave it, except for the date at position 5, whose type is set here.
    for (int c = 0; c < legendas.size() && c < modelo->columnCount(); ++c) {
        Grelhas::Coluna col = modelo->coluna(c);
        col.legenda = legendas[c];
        if (c == 5)
            col.tipo = Grelhas::TipoColuna::Data;
        modelo->defineColuna(c, col);
    }
    // The grid changes to the new model before the assignment below destroys the former one, to
    // which it would otherwise still point.
    GridNS->defineModelo(modelo.get());
    // The captions cover columns 0 to 7; column 8 comes with the result but is not meant for the
    // user.
    GridNS->ocultaColuna(8);
    m_modeloSeries = std::move(modelo);
}

void FrmProdutosFicha::imprimeSeries()
{
    // Nothing has been searched yet, so there is nothing to print.
    if (!GridNS->modelo())
        return;
    QPrinter impressora;
    QPrintDialog dialogo(&impressora, this);
    // Cancelling the printer dialog ends here without a message.
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QString erro;
    if (!GridNS->imprime(impressora, QStringLiteral("Números Série"), 1, &erro))
        Prompt::erro(erro);
}

// ---- Composition --------------------------------------------------------------------------------

void FrmProdutosFicha::mostraComposicao(const QList<Componente>& linhas)
{
    // Replaces the whole grid. The order of the values is that of the Composto columns, and the
    // value is calculated from the component instead of being stored with it.
    std::vector<QVariantList> l;
    for (const Componente& c : linhas)
        l.push_back({c.codigo, c.nome, c.quantidade, c.preco, c.valor()});
    // The blank row at the foot is where a new component is typed; componenteEditado adds the next
    // one when this is used.
    l.push_back({});
    m_composicao->defineLinhas(std::move(l));
    calculaTotalComposicao();
}

QList<Componente> FrmProdutosFicha::linhasComposicao() const
{
    // The one reading of the grid, used both for the save and for the total, so the two agree on
    // which rows count.
    QList<Componente> r;
    for (int i = 0; i < m_composicao->rowCount(); ++i) {
        const QString codigo = m_composicao->valor(i, CompostoCodigo).toString().trimmed();
        if (codigo.isEmpty())
            continue;
        // Cells may hold typed text, so quantity and cost are read as typed numbers, and what is
        // not a number counts as 0. The value column is not read, as it can be derived from these
        // two.
        r << Componente{codigo, m_composicao->valor(i, CompostoNome).toString(),
                        Dinheiro::numeroTecleado(m_composicao->valor(i, CompostoQuant)).value_or(0),
                        Dinheiro::numeroTecleado(m_composicao->valor(i, CompostoCusto)).value_or(0)};
    }
    return r;
}

void FrmProdutosFicha::calculaTotalComposicao()
{
    // A row without a code adds nothing to the total, even when it has a quantity and a cost.
    txtTotalC->setText(Controlos::textoNumero(Artigos::custoComposicao(linhasComposicao()), 4));
}

void FrmProdutosFicha::componenteEditado(int linha, int coluna)
{
    // The grid's edits are marked here by hand, but not while a record is being loaded.
    if (!m_carregando && m_alteracoes)
        m_alteracoes->marca();
    if (coluna == CompostoCodigo) {
        // The code is looked up trimmed and in upper case, and that is also the form put back in
        // the cell when the article exists.
        const QString codigo = m_composicao->valor(linha, CompostoCodigo).toString().trimmed().toUpper();
        // Emptying the code removes the name but keeps quantity and cost in the row. Without a
        // code the row no longer counts for the total or for the save.
        if (codigo.isEmpty()) {
            m_composicao->defineValor(linha, CompostoNome, QVariant());
        } else {
            const ResultadoDe<std::optional<QString>> nome = Artigos::nomeArtigo(m_db, codigo);
            // A failed reading says nothing about whether the article exists, so the typed code is
            // left in its cell.
            if (!nome) {
                Prompt::mostraFalha(nome);
                return;
            }
            // The outer result tells whether the reading worked, and the inner optional whether
            // the article was found. An unknown code is removed, so that it cannot reach the save.
            if (!*nome) {
                Prompt::mensagem(QStringLiteral("Código de produto não existe!"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
                m_composicao->defineValor(linha, CompostoCodigo, QVariant());
                m_composicao->defineValor(linha, CompostoNome, QVariant());
            } else {
                // The new row is added just when the last one receives a valid code, so correcting
                // a row further up does not leave blank rows behind.
                m_composicao->defineValor(linha, CompostoCodigo, codigo);
                m_composicao->defineValor(linha, CompostoNome, **nome);
                // A new line at the grid's foot.
                if (linha == m_composicao->rowCount() - 1)
                    m_composicao->acrescentaLinha();
            }
        }
    }
    if (coluna == CompostoQuant || coluna == CompostoCusto || coluna == CompostoCodigo) {
        // The value is calculated when both figures can be read as numbers; until then its cell is
        // left alone. A new code goes through here as well, for a row whose figures were typed
        // first.
        const auto q = Dinheiro::numeroTecleado(m_composicao->valor(linha, CompostoQuant));
        const auto c = Dinheiro::numeroTecleado(m_composicao->valor(linha, CompostoCusto));
        if (q && c)
            m_composicao->defineValor(linha, CompostoValor, Componente{{}, {}, *q, *c}.valor());
    }
    calculaTotalComposicao();
}

void FrmProdutosFicha::procuraComponente()
{
    const std::optional<QString> codigo = FrmLocaliza::escolheArtigo(m_db, this);
    if (!codigo)
        return;
    // With no current row the component goes to the last one. There is one to use, because both
    // filling the grid and deleting its last row leave a blank row.
    int linha = GridC->linhaActual();
    if (linha < 0)
        linha = m_composicao->rowCount() - 1;
    m_composicao->defineValor(linha, CompostoCodigo, *codigo);
    // Called as if the user had typed the code, so the name, the value, the new row at the foot
    // and the total follow the same path.
    componenteEditado(linha, CompostoCodigo);
}

void FrmProdutosFicha::procuraArtigo()
{
    const std::optional<QString> codigo = FrmLocaliza::escolheArtigo(m_db, this);
    if (!codigo)
        return;
    // Setting the text leaves the box without an edit mark, so leaving it would load nothing and
    // Existe is called directly. It may still put the former code back if the user keeps unsaved
    // edits.
    TxtCodigo->setText(*codigo);
    Existe();
}

// ---- Prices, picture, caption -------------------------------------------------------------------

double FrmProdutosFicha::taxaIvaActual() const { return Dinheiro::numeroTecleado(txtIva->currentText()).value_or(0); }

// Keeps the two prices of a row in step: a change on one side rewrites the other with the current
// rate. Which side was changed comes from the connection made in paginaPrincipal.
void FrmProdutosFicha::precoMudou(int i, bool comIva)
{
    // Set while this method writes the other box, and also while Limpar and mostraFicha fill both
    // columns themselves.
    if (m_emCalculo)
        return;
    // A price being typed and not a price yet ("-", "1.234.") leaves the other as it is.
    const std::optional<double> preco = Controlos::numeroDe(comIva ? txtPrecoCIva[size_t(i)] : txtPreco[size_t(i)]);
    if (!preco)
        return;
    m_emCalculo = true;
    // Text in the rate box that is not a number counts as a rate of 0.
    const double taxa = taxaIvaActual();
    if (comIva)
        txtPreco[size_t(i)]->setText(Controlos::textoNumero(Artigos::precoSemIva(*preco, taxa), 4));
    else
        txtPrecoCIva[size_t(i)]->setText(Controlos::textoNumero(Artigos::precoComIva(*preco, taxa), 4));
    m_emCalculo = false;
}

void FrmProdutosFicha::mostraImagem()
{
    // The record holds a name, which is combined with the pictures folder. A name without a path,
    // or a file that cannot be loaded, leaves the frame empty without a message. The picture keeps
    // its proportions: in the frame of 140 by 110, one of 1400 by 550 is shown as 140 by 55.
    const QString caminho = Artigos::caminhoImagem(Artigos::pastaImagens(ModMain::ctx().sAppPath), m_imagem);
    QPixmap p;
    if (!caminho.isEmpty() && p.load(caminho))
        Image2->setPixmap(p.scaled(Image2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        Image2->clear();
}

bool FrmProdutosFicha::escolheImagem(const QString& ficheiro)
{
    // The chosen file goes through the import, and what the record keeps is the name it answers,
    // not the path the user picked. On a failure the former picture stays.
    const ResultadoDe<QString> r = Artigos::importaImagem(Artigos::pastaImagens(ModMain::ctx().sAppPath), ficheiro);
    if (!r) {
        Prompt::mostraFalha(r);
        return false;
    }
    // This changes the window's copy of the name; the article itself gets it when Gravar runs.
    m_imagem = *r;
    if (m_alteracoes)
        m_alteracoes->marca();
    mostraImagem();
    return true;
}

void FrmProdutosFicha::removeImagem()
{
    // Removing a picture that was not there is no edit. Just the name is cleared here, and the
    // file is not touched.
    if (!m_imagem.isEmpty() && m_alteracoes)
        m_alteracoes->marca();
    m_imagem.clear();
    Image2->clear();
}

void FrmProdutosFicha::actualizaTitulo()
{
    setWindowTitle(TxtCodigo->text() + QStringLiteral(" ") + TxtDescricao->text());
}

// ---- Events ---------------------------------------------------------------------------------------

bool FrmProdutosFicha::eventFilter(QObject* objecto, QEvent* evento)
{
    // The right button offers to remove the picture and the other buttons choose one. The press is
    // consumed in either case, also when the user cancels, so the label does not handle it again.
    if (objecto == Image2 && evento->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() == Qt::RightButton) {
            if (Prompt::mensagem(QStringLiteral("Deseja remover a imagem?"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                                 kTituloProtectorArtigo)
                == Prompt::Sim)
                removeImagem();
        } else {
            const QString f = QFileDialog::getOpenFileName(this, QString(), Artigos::pastaImagens(ModMain::ctx().sAppPath),
                                                           QStringLiteral("Ficheiro de imagem (*.bmp *.jpg *.ico)"));
            if (!f.isEmpty())
                escolheImagem(f);
        }
        return true;
    }
    return QMainWindow::eventFilter(objecto, evento);
}

void FrmProdutosFicha::changeEvent(QEvent* evento)
{
    // Families, units or suppliers may have been created in another window meanwhile, so losing
    // the focus of the window notes that the lists are to be read again, and its return does it
    // once. The mark is lowered before Carrega runs.
    if (evento->type() == QEvent::ActivationChange) {
        if (!isActiveWindow())
            m_recarregar = true;
        else if (m_recarregar) {
            m_recarregar = false;
            Carrega();
        }
    }
    QMainWindow::changeEvent(evento);
}

void FrmProdutosFicha::resizeEvent(QResizeEvent* evento)
{
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
    QMainWindow::resizeEvent(evento);
}
