/*
 * Builds the label window, keeps a sample sheet in step with its controls and turns those controls
 * into a printed report. The constructor fills the lists, connects the signals and then applies
 * the saved settings, so restoring a value drives the same handlers as a user's change. Changes in
 * label size, margins or gaps run through the Forma methods down to FormaZ, which places the
 * sample from config() and m_etiqueta. The text's family and size are held in m_familiaTexto and
 * m_tamanhoTexto, read by both the sample and filtro(). Printing takes a new filtro(), prepares
 * the report, runs it and prints the resulting document, stopping at the first failure.
 */
#include "windows/listagens/FrmEtiq.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/ModFUndo.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Moldura.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// An inch is 1440 twips, so 1440 / 96 gives 15 twips to a pixel.
constexpr double kTwipsPorPixelEtiq = 15;   // the window at 96 dots an inch
constexpr double kOrigemXEtiq = 120, kOrigemYEtiq = 2820;   // where the sample sheet starts

// Builds the name of one element of an indexed pair or group: "TxtCod" with 1 gives "TxtCod(1)".
QString nomeIndiceEtiq(const char* nome, int i)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(nome)).arg(i);
}

// The range is set before the value because a spin box clamps to its current range: with Qt's
// default of 0 to 99, a value of 99999999 would end up as 99.
QSpinBox* caixaNumeroEtiq(QWidget* pai, const QString& nome, int minimo, int maximo, int valor)
{
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(minimo, maximo);
    s->setValue(valor);
    return s;
}

// Fills the "from" and "to" boxes of one range with the same entries, each carrying its code as
// item data. A failed read counts as an empty list, so both boxes end up cleared.
void enchePar(std::array<QComboBox*, 2> par, const ResultadoDe<ModBD::Lista>& r)
{
    // Both lists of a range are sorted; the range runs from the first name to the last.
    QList<ModBD::EntradaLista> l = r ? *r : ModBD::Lista{};
    // The sort compares the texts alone; the stable form keeps entries of equal text in the order
    // they were read.
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.texto < b.texto; });
    for (QComboBox* c : par) {
        c->clear();
        for (const ModBD::EntradaLista& e : l)
            c->addItem(e.texto, e.codigo);
    }
    // With nothing in the list there is no index to select: the boxes stay without a choice and
    // their currentText() is empty.
    if (!l.isEmpty()) {
        par[0]->setCurrentIndex(0);
        par[1]->setCurrentIndex(int(l.size()) - 1);
    }
}

} // namespace

FrmEtiq::FrmEtiq(QSqlDatabase db, const QString& ficheiroConfig, QWidget* pai)
    : QWidget(pai, Qt::Window), m_db(db),
      m_ficheiro(ficheiroConfig.isEmpty() ? Listagens::caminhoConfigEtiquetas() : ficheiroConfig)
{
    setObjectName(QStringLiteral("FrmEtiq"));
    setWindowTitle(QStringLiteral("Etiquetas"));
    // Closing deletes the object, so a caller must not use its pointer after the window has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* raiz = new QVBoxLayout(this);
    auto* cima = new QHBoxLayout;
    raiz->addLayout(cima);

    // The listing, the type and the range.
    auto* filtros = new QGridLayout;
    cima->addLayout(filtros);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo Listagem:"), this), 0, 0);
    CmbList = new QComboBox(this);
    CmbList->setObjectName(QStringLiteral("CmbList"));
    const char* listas[] = {"Código", "Nome", "País", "Vendedor", "Zona"};
    // The item data runs from 1 to 5 and is what CmbList_Click() tests and filtro() casts to
    // ListaEtiquetas, so a new or moved entry must keep its number in line with both.
    for (int i = 0; i < 5; ++i)
        CmbList->addItem(QString::fromUtf8(listas[i]), i + 1);
    filtros->addWidget(CmbList, 0, 1, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 1, 0);
    CmbTipo = new QComboBox(this);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    filtros->addWidget(CmbTipo, 1, 1, 1, 2);
    for (int i = 0; i < 2; ++i) {
        Label4[i] = new QLabel(this);
        Label4[i]->setObjectName(nomeIndiceEtiq("Label4", i));
        filtros->addWidget(Label4[i], 2 + i, 0);
        auto* lugar = new QHBoxLayout;
        // The starting bounds, 0 and 99999999, are the limits of the box itself, so an untouched
        // code range is as wide as the control allows.
        TxtCod[i] = caixaNumeroEtiq(this, nomeIndiceEtiq("TxtCod", i), 0, 99999999, i == 0 ? 0 : 99999999);
        TxtNome[i] = new QLineEdit(this);
        TxtNome[i]->setObjectName(nomeIndiceEtiq("TxtNome", i));
        TxtNome[i]->setText(i == 0 ? QString() : QStringLiteral("zzzzzzzzzzzzzz"));
        CmdNome[i] = new QPushButton(QStringLiteral("..."), this);
        CmdNome[i]->setObjectName(nomeIndiceEtiq("CmdNome", i));
        CmdNome[i]->setFixedWidth(28);
        CmbPais[i] = new QComboBox(this);
        CmbPais[i]->setObjectName(nomeIndiceEtiq("CmbPais", i));
        CmbVend[i] = new QComboBox(this);
        CmbVend[i]->setObjectName(nomeIndiceEtiq("CmbVend", i));
        CmbZona[i] = new QComboBox(this);
        CmbZona[i]->setObjectName(nomeIndiceEtiq("CmbZona", i));
        // All the kinds of bound share one row and CmbList_Click() shows those of the chosen
        // listing. The "..." button gets stretch 0 so that the field beside it takes the free
        // width.
        for (QWidget* w : {static_cast<QWidget*>(TxtCod[i]), static_cast<QWidget*>(TxtNome[i]),
                           static_cast<QWidget*>(CmdNome[i]), static_cast<QWidget*>(CmbPais[i]),
                           static_cast<QWidget*>(CmbVend[i]), static_cast<QWidget*>(CmbZona[i])})
            lugar->addWidget(w, w == CmdNome[i] ? 0 : 1);
        filtros->addLayout(lugar, 2 + i, 1, 1, 2);
        // The number sent with the search tells the two ends apart: 19 for the "from" name, 20 for
        // the "to" name.
        connect(CmdNome[i], &QPushButton::clicked, this,
                [this, i] { FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, qint16(19 + i)}, this); });
        // The field is registered as "txtNome(i)", with a small t, while the widget's object name
        // is "TxtNome(i)"; the two strings are separate and must not be taken for one another.
        registaCampo(nomeIndiceEtiq("txtNome", i), TxtNome[i]);
    }
    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    filtros->addWidget(new QLabel(QString::fromUtf8("Cópias:"), this), 4, 0);
    TxtCop = caixaNumeroEtiq(this, QStringLiteral("TxtCop"), 1, 99, 1);
    filtros->addWidget(TxtCop, 4, 1);
    filtros->setRowStretch(5, 1);

    // The geometry of the sheet.
    auto* Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    // Without the background texture the geometry frame takes the button face colour.
    if (!ModMain::ctx().bFundo) {
        Picture1->setAutoFillBackground(true);
        QPalette p = Picture1->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        Picture1->setPalette(p);
    }
    auto* grelha = new QGridLayout(Picture1);
    grelha->addWidget(new QLabel(QStringLiteral("Horiz.:"), Picture1), 0, 1);
    grelha->addWidget(new QLabel(QStringLiteral("Vert.:"), Picture1), 0, 2);
    const char* linhas[] = {"Margens:", "Etiqueta:", "Translação:", "Página:"};
    for (int l = 0; l < 4; ++l)
        grelha->addWidget(new QLabel(QString::fromUtf8(linhas[l]), Picture1), l + 1, 0);
    for (int i = 0; i < 2; ++i) {
        TxtMar[i] = caixaNumeroEtiq(Picture1, nomeIndiceEtiq("TxtMar", i), 0, 99, 0);
        TxtEti[i] = caixaNumeroEtiq(Picture1, nomeIndiceEtiq("TxtEti", i), 1, 99, i == 0 ? 42 : 9);
        TxtTra[i] = caixaNumeroEtiq(Picture1, nomeIndiceEtiq("TxtTra", i), 0, 99, 0);
        grelha->addWidget(TxtMar[i], 1, 1 + i);
        grelha->addWidget(TxtEti[i], 2, 1 + i);
        grelha->addWidget(TxtTra[i], 3, 1 + i);
    }
    TxtPag = caixaNumeroEtiq(Picture1, QStringLiteral("TxtPag(0)"), 1, 4, 1);
    grelha->addWidget(TxtPag, 4, 1);
    cima->addWidget(Picture1);
    cima->addStretch(1);

    // The sample sheet and, beside it, the font, its size and the sample text.
    auto* baixo = new QHBoxLayout;
    raiz->addLayout(baixo, 1);
    Amostra = new QFrame(this);
    Amostra->setObjectName(QStringLiteral("Amostra"));
    Amostra->setMinimumSize(620, 380);
    baixo->addWidget(Amostra, 1);
    // The shadows first, so that the white labels stand over them.
    for (int i : {1, 3, 5, 0, 2, 4}) {
        LDemo[i] = new QLabel(Amostra);
        LDemo[i]->setObjectName(nomeIndiceEtiq("LDemo", i));
        LDemo[i]->setAutoFillBackground(true);
        QPalette p = LDemo[i]->palette();
        p.setColor(QPalette::Window, i % 2 == 0 ? Qt::white : Qt::gray);
        LDemo[i]->setPalette(p);
        if (i % 2 == 0)
            LDemo[i]->setFrameShape(QFrame::Box);
    }
    // Created after the six labels so that it is stacked above them. It belongs to no layout, so
    // redesenhaTexto() sizes it and FormaZ() moves it.
    LTex = new QLabel(QStringLiteral("Texto de exemplo"), Amostra);
    LTex->setObjectName(QStringLiteral("LTex"));
    LTex->setAttribute(Qt::WA_TranslucentBackground);
    LTex->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* lado = new QVBoxLayout;
    baixo->addLayout(lado);
    lado->addWidget(new QLabel(QStringLiteral("Fonte:"), this));
    CmbFonte = new QComboBox(this);
    CmbFonte->setObjectName(QStringLiteral("CmbFonte"));
    CmbFonte->setEnabled(false);
    lado->addWidget(CmbFonte);
    lado->addWidget(new QLabel(QStringLiteral("Tamanho:"), this));
    CmbTam = caixaNumeroEtiq(this, QStringLiteral("CmbTam"), 1, 99, 1);
    lado->addWidget(CmbTam);
    LCOnta = new QLabel(this);
    LCOnta->setObjectName(QStringLiteral("LCOnta"));
    lado->addWidget(LCOnta);
    lado->addWidget(new QLabel(QStringLiteral("Teste aqui o texto:"), this));
    TxtTeste = new QPlainTextEdit(QStringLiteral("Texto de exemplo\n"), this);
    TxtTeste->setObjectName(QStringLiteral("TxtTeste"));
    TxtTeste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lado->addWidget(TxtTeste, 1);
    auto* botoes = new QHBoxLayout;
    CmdOK = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    for (QPushButton* b : {CmdOK, CmdCancel}) {
        b->setCursor(Qt::PointingHandCursor);
        botoes->addWidget(b);
    }
    lado->addLayout(botoes);

    // The lists. One that cannot be read is said once and stays empty.
    QStringList falhas;
    // Reads one list and collects its error text instead of showing it, leaving out a message
    // already collected. Four lists failing for the same reason thus give one line, shown at the
    // end of the constructor.
    auto le = [&](Listagens::ListaFiltro qual) {
        ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, qual);
        if (!r && !falhas.contains(r.mensagem))
            falhas << r.mensagem;
        return r;
    };
    enchePar(CmbVend, le(Listagens::ListaFiltro::Vendedores));
    enchePar(CmbZona, le(Listagens::ListaFiltro::Zonas));
    enchePar(CmbPais, le(Listagens::ListaFiltro::Paises));
    // The types are added as plain text without a code, since filtro() passes the type on by its
    // text.
    if (const auto tipos = le(Listagens::ListaFiltro::TiposTerceiro)) {
        QStringList t;
        for (const ModBD::EntradaLista& e : *tipos)
            t << e.texto;
        t.sort();
        CmbTipo->addItems(t);
    }
    const QStringList fontes = QFontDatabase::families();
    QStringList ordenadas;
    for (int i = 0; i < fontes.size(); ++i) {
        ordenadas << fontes[i];
        LCOnta->setText(QString::number(i) + QString::fromUtf8(" fontes disponíveis."));
    }
    ordenadas.sort(Qt::CaseInsensitive);
    CmbFonte->addItems(ordenadas);
    // Adding items to an empty box selects the first one. Going back to -1 keeps "no font chosen"
    // apart from a real choice, and config() then gives an empty font name.
    CmbFonte->setCurrentIndex(-1);
    CmbFonte->setEnabled(true);
    if (CmbTipo->count() > 0)
        CmbTipo->setCurrentIndex(0);
    LCOnta->setText(QString::number(fontes.size()) + QString::fromUtf8(" fontes disponíveis."));
    // Until a font is chosen or restored, the sample and the print use the application's own
    // family.
    m_familiaTexto = QApplication::font().family();

    // The signals are connected after the lists are filled, so that filling them does not run the
    // handlers on a half-built window.
    connect(CmbList, &QComboBox::currentIndexChanged, this, [this] { CmbList_Click(); });
    // textActivated comes from the user's choice and not from setCurrentIndex(), which is why
    // aplicaConfig() calls CmbFonte_Click() itself.
    connect(CmbFonte, &QComboBox::textActivated, this, [this] { CmbFonte_Click(); });
    // Until this box changes value, m_tamanhoTexto keeps its initial 8.25, a fraction that a
    // whole-number box cannot show.
    connect(CmbTam, &QSpinBox::valueChanged, this, [this](int v) {
        m_tamanhoTexto = v;
        redesenhaTexto();
    });
    connect(TxtTeste, &QPlainTextEdit::textChanged, this, [this] { redesenhaTexto(); });
    for (int i = 0; i < 2; ++i) {
        connect(TxtEti[i], &QSpinBox::valueChanged, this, [this] { FormaE(); });
        connect(TxtMar[i], &QSpinBox::valueChanged, this, [this] { FormaM(); });
        connect(TxtTra[i], &QSpinBox::valueChanged, this, [this] { FormaTZ(); });
    }
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });

    // The box is already at index 0 after being filled, so this emits no signal; the direct call
    // below is what hides the bounds of the other listings.
    CmbList->setCurrentIndex(0);
    CmbList_Click();
    aplicaConfig(Listagens::leConfigEtiquetas(m_ficheiro, ordenadas));
    // A spin box whose saved value equals its present one emits nothing, so the sample is
    // refreshed here explicitly. FormaE() goes first because it computes m_etiqueta, which the
    // placing needs.
    FormaE();
    FormaM();
    redesenhaTexto();
    if (!falhas.isEmpty())
        Prompt::erro(falhas.join(QLatin1Char('\n')));
}

// The background is painted again at each resize, after the base class has handled the event, so
// that it follows the new size.
void FrmEtiq::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}

// Puts the saved settings into the controls. A font that is not among the installed ones is
// skipped, which leaves the box without a choice and the application's family in use.
void FrmEtiq::aplicaConfig(const Listagens::ConfigEtiquetas& c)
{
    if (!c.fonte.isEmpty() && CmbFonte->findText(c.fonte) >= 0) {
        CmbFonte->setCurrentIndex(CmbFonte->findText(c.fonte));
        CmbFonte_Click();
    }
    // setValue() clamps to each box's range, so an out-of-range setting is pulled in rather than
    // refused: a label size of 0 becomes 1, and 7 in TxtPag becomes 4.
    CmbTam->setValue(c.tamanho);
    for (int i = 0; i < 2; ++i) {
        TxtMar[i]->setValue(c.margem[i]);
        TxtEti[i]->setValue(c.etiqueta[i]);
        TxtTra[i]->setValue(c.translacao[i]);
    }
    TxtPag->setValue(c.porLinha);
}

// Reads the controls afresh at each call, for the sample, the print filter and the saved settings
// alike, so the three cannot differ in geometry.
Listagens::ConfigEtiquetas FrmEtiq::config() const
{
    Listagens::ConfigEtiquetas c;
    c.fonte = CmbFonte->currentIndex() >= 0 ? CmbFonte->currentText() : QString();
    c.tamanho = CmbTam->value();
    for (int i = 0; i < 2; ++i) {
        c.margem[i] = TxtMar[i]->value();
        c.etiqueta[i] = TxtEti[i]->value();
        c.translacao[i] = TxtTra[i]->value();
    }
    c.porLinha = TxtPag->value();
    return c;
}

// The code bounds and the type are filled for every listing, while de and ate are filled for the
// listings by text; f.por says which range applies.
Listagens::FiltroEtiquetas FrmEtiq::filtro() const
{
    Listagens::FiltroEtiquetas f;
    f.por = static_cast<Listagens::ListaEtiquetas>(CmbList->currentData().toInt());
    f.tipo = CmbTipo->currentText();
    f.codigoDe = TxtCod[0]->value();
    f.codigoAte = TxtCod[1]->value();
    // Points at the pair of boxes of the chosen listing. With "Zona" it is CmbZona, and de and ate
    // become the texts of its two boxes; for codes and names it stays null.
    const std::array<QComboBox*, 2>* par = nullptr;
    switch (f.por) {
    case Listagens::ListaEtiquetas::Nome:
        f.de = TxtNome[0]->text();
        f.ate = TxtNome[1]->text();
        break;
    case Listagens::ListaEtiquetas::Pais: par = &CmbPais; break;
    case Listagens::ListaEtiquetas::Vendedor: par = &CmbVend; break;
    case Listagens::ListaEtiquetas::Zona: par = &CmbZona; break;
    default: break;
    }
    if (par) {
        f.de = (*par)[0]->currentText();
        f.ate = (*par)[1]->currentText();
    }
    f.copias = TxtCop->value();
    f.folha = config();
    f.etiqueta = m_etiqueta;
    f.fonte = m_familiaTexto;
    f.tamanhoFonte = m_tamanhoTexto;
    return f;
}

// Shows the bounds of the chosen listing and hides the rest. The labels are indexed by the item
// data less one: "Vendedor" is 4 and takes row 3, "Do vendedor:" and "Ao vendedor:".
void FrmEtiq::CmbList_Click()
{
    const int qual = CmbList->currentData().toInt();
    static const char* const rotulos[][2] = {
        {"Do código:", "Ao código:"}, {"Do nome:", "Ao nome:"},         {"Do país:", "Ao país:"},
        {"Do vendedor:", "Ao vendedor:"}, {"Da zona:", "À zona:"}};
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(qual == 1);
        TxtNome[i]->setVisible(qual == 2);
        CmdNome[i]->setVisible(qual == 2);
        CmbPais[i]->setVisible(qual == 3);
        CmbVend[i]->setVisible(qual == 4);
        CmbZona[i]->setVisible(qual == 5);
        // Without a current entry the data converts to 0; this test then keeps the table index
        // from becoming -1.
        if (qual >= 1 && qual <= 5)
            Label4[i]->setText(QString::fromUtf8(rotulos[qual - 1][i]));
    }
}

void FrmEtiq::CmbFonte_Click()
{
    m_familiaTexto = CmbFonte->currentText();
    redesenhaTexto();
}

// Applies the family, the size and the typed text to the sample. Qt needs a point size above zero,
// which the lower limit of 1 in CmbTam guarantees.
void FrmEtiq::redesenhaTexto()
{
    QFont f(m_familiaTexto);
    f.setPointSizeF(m_tamanhoTexto);
    LTex->setFont(f);
    LTex->setText(TxtTeste->toPlainText());
    LTex->adjustSize();
}

// Converts a rectangle in twips to pixels inside the sample sheet, with a 6-pixel border. A left
// edge of 720 gives (720 - 120) / 15 + 6 = 46. Sizes are held to at least one pixel, so that a
// very thin strip stays visible.
void FrmEtiq::posiciona(QWidget* w, const QRectF& r)
{
    const double t = kTwipsPorPixelEtiq;
    w->setGeometry(qRound((r.left() - kOrigemXEtiq) / t) + 6, qRound((r.top() - kOrigemYEtiq) / t) + 6,
                   qMax(1, qRound(r.width() / t)), qMax(1, qRound(r.height() / t)));
}

// The label size must be renewed before the chain goes on, because FormaZ() takes it from
// m_etiqueta.
void FrmEtiq::FormaE()
{
    m_etiqueta = Listagens::tamanhoEtiqueta(TxtEti[0]->value(), TxtEti[1]->value());
    FormaTZ();
}

// Nothing is stored for the margins: FormaZ() reads them through config().
void FrmEtiq::FormaM()
{
    FormaTZ();
}

void FrmEtiq::FormaTZ()
{
    FormaZ();
}

void FrmEtiq::FormaZ()
{
    // The whole sheet follows from the geometry at once: the label and its shadow at the
    // margins, the neighbours' edges at the gaps, as tall or as wide as the label.
    const Listagens::AmostraEtiquetas a = Listagens::amostraEtiquetas(config(), m_etiqueta);
    m_demo = a.demo;
    for (int i = 0; i < 6; ++i)
        posiciona(LDemo[i], a.demo[i]);
    const double t = kTwipsPorPixelEtiq;
    // The same conversion as in posiciona(), for the position alone: the text keeps the size that
    // adjustSize() gave it.
    LTex->move(qRound((a.texto.x() - kOrigemXEtiq) / t) + 6, qRound((a.texto.y() - kOrigemYEtiq) / t) + 6);
    LTex->raise();
}

// Prints the labels as the controls stand, using the printer's present page layout, so paper and
// orientation must be set beforehand. Returns true when the document was printed.
bool FrmEtiq::imprimeEm(QPrinter& impressora)
{
    Listagens::FiltroEtiquetas f = filtro();
    // The report lays the labels out from the corner of the area the printer can print on.
    const QPageLayout pagina = impressora.pageLayout();
    const QRectF papel = pagina.fullRect(QPageLayout::Point);
    const QRectF util = pagina.paintRect(QPageLayout::Point);
    // A point is 20 twips. An A4 sheet of 595 by 842 points becomes 11900 by 16840, and an
    // unprintable strip of 12 points becomes a margin of 240.
    f.papel = papel.size() * 20;
    f.margensPapel = QMarginsF(util.left() - papel.left(), util.top() - papel.top(), papel.right() - util.right(),
                               papel.bottom() - util.bottom())
                   * 20;
    ResultadoDe<Relatorios::PreparacaoRelatorio> prep = Listagens::relatorioEtiquetas(m_db, f);
    if (!prep) {
        Prompt::mostraFalha(prep);
        return false;
    }
    // The preparation is moved into the run, so prep must not be read after this line.
    Relatorios::CorridaRelatorio corrida(std::move(*prep));
    ResultadoDe<std::shared_ptr<Relatorios::Documento>> doc = corrida.executaAteAoFim();
    if (!doc) {
        Prompt::mostraFalha(doc);
        return false;
    }
    QString erro;
    // A print that fails with no error text returns false without a message.
    if (!Relatorios::Impressao::imprime(**doc, impressora, 1, &erro)) {
        if (!erro.isEmpty())
            Prompt::erro(erro);
        return false;
    }
    return true;
}

void FrmEtiq::CmdOK_Click()
{
    // Declared before the dialog, which keeps a pointer to it and writes the user's choices into
    // it; the printer must outlive the dialog.
    QPrinter impressora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impressora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The result can be dropped here because imprimeEm() has already shown the failures that carry
    // a message.
    imprimeEm(impressora);
}

// This is the one place in the class that writes the settings file.
void FrmEtiq::CmdCancel_Click()
{
    // A settings file that cannot be written is said, and the window closes all the same.
    if (const Resultado r = Listagens::gravaConfigEtiquetas(m_ficheiro, config()); !r)
        Prompt::mostraFalha(r);
    // Kept as the last statement because closing leads to the window's deletion.
    Moldura::fecha(this);
}
