/*
 * Shows third parties or articles in one grid and returns the chosen row, either in public fields
 * or in the calling window. STab decides which, through nomeLista: a known name means return mode,
 * an empty one caller-code mode. The request is set after construction and before showing, since
 * the first showEvent runs abre, which finds the type, loads the list and then applies the saved
 * columns. Escolhe fills the answer and closes; done saves the columns and empties STab. The grid
 * works on a model owned by m_modelo, replaced at each CarregaLista.
 */
#include "windows/dialogos/FrmLocaliza.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/FicheiroDisposicoes.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/ListaPesquisa.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Both words serve twice: as the request compared with STab and as the name the columns are saved
// under. Changing one would lose the arrangement users already have.
const QString kTerceiros = QStringLiteral("terceiros");
const QString kProdutos = QStringLiteral("produtos");

// The window's size and the margins of its controls, as the window has always had them
// (twips: 9300 by 5835 outside; the grid 1770 less high and 390 less wide than the window, the
// buttons' tops 1170 above its bottom, their left edges 2895 and 1410 from its right edge).
constexpr int kLargura = 9300 / 15;
// At fifteen twips to the pixel the window is 620 by 389 outside. Less the frame and title below,
// the constructor asks for 612 by 359.
constexpr int kAltura = 5835 / 15;
constexpr int kMoldura = 8;      // the frame, both sides together
constexpr int kTitulo = 30;      // the title bar and the frame

} // namespace

FrmLocaliza::FrmLocaliza(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmLocaliza"));
    setWindowTitle(QStringLiteral("Localizar..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_grelha = new Grelhas::Grelha(this);
    m_grelha->setObjectName(QStringLiteral("TDBGrid1"));

    m_label1 = new QLabel(QStringLiteral("Contém:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_ckContem = new QCheckBox(this);
    m_ckContem->setObjectName(QStringLiteral("ckContem"));
    m_label1->setBuddy(m_ckContem);
    m_labDesact = new QLabel(QStringLiteral("Mostra desactivados"), this);
    m_labDesact->setObjectName(QStringLiteral("labDesact"));
    m_ckDesact = new QCheckBox(this);
    m_ckDesact->setObjectName(QStringLiteral("ckDesact"));
    m_labDesact->setBuddy(m_ckDesact);
    // A click on a label ticks its box, as on a box's own caption.
    for (QLabel* l : {m_label1, m_labDesact}) {
        l->installEventFilter(this);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }

    // Stays hidden: it carries the type of third party from abre, or from sTipoter, to the query
    // in CarregaLista.
    m_txtTipo = new QLineEdit(this);
    m_txtTipo->setObjectName(QStringLiteral("txtTipo"));
    m_txtTipo->hide();

    m_cmdEscolher = new QPushButton(QStringLiteral("&Escolhe"), this);
    m_cmdEscolher->setObjectName(QStringLiteral("CmdEscolher"));
    // Enter presses this button when the focused control does not take the key itself.
    m_cmdEscolher->setDefault(true);
    m_cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    m_cmdSair->setObjectName(QStringLiteral("cmdSair"));
    m_cmdSair->setAutoDefault(false);

    connect(m_cmdEscolher, &QPushButton::clicked, this, &FrmLocaliza::Escolhe);
    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grelha, &Grelhas::Grelha::linhaActivada, this, [this](int) { Escolhe(); });
    connect(m_ckContem, &QCheckBox::toggled, this, &FrmLocaliza::aplicaContem);
    connect(m_ckDesact, &QCheckBox::toggled, this, &FrmLocaliza::CarregaLista);
    // The only message of the dialog: a list that cannot be read.
    connect(m_grelha, &Grelhas::Grelha::falhou, this, [](const QString& erro) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    });

    // No list is read yet, because STab, sTipoter and the request are still unset at this point.
    resize(kLargura - kMoldura, kAltura - kTitulo);
}

FrmLocaliza::~FrmLocaliza()
{
    // The grid lets go of the model before the model goes.
    m_grelha->defineModelo(nullptr);
}

QString FrmLocaliza::ficheiroDisposicoes()
{
    return QDir(ModMain::ctx().sAppPath).filePath(QStringLiteral("localiza.dat"));
}

// Case is ignored in STab but the constant is returned, so "Produtos" becomes "produtos" and
// callers can compare with ==. Any other text answers empty, like no request.
QString FrmLocaliza::nomeLista() const
{
    if (STab.compare(kTerceiros, Qt::CaseInsensitive) == 0)
        return kTerceiros;
    if (STab.compare(kProdutos, Qt::CaseInsensitive) == 0)
        return kProdutos;
    return {};
}

void FrmLocaliza::showEvent(QShowEvent* e)
{
    // A window can be shown again, for instance after being hidden, and a second abre would
    // discard the answer and the filters. The flag is not reset, so one object serves one opening;
    // the static methods make a new one per request.
    if (!m_aberta) {
        m_aberta = true;
        abre();
    }
    QDialog::showEvent(e);
}

void FrmLocaliza::abre()
{
    // The type of third party: in caller-code mode, from the window the code names.
    m_txtTipo->clear();
    if (STab.isEmpty())
        m_txtTipo->setText(Janelas::tipoDaChamada(Janelas::DialogoPesquisa::Localiza, m_chamada).toString());
    // The list goes in before the arrangement is applied, as the arrangement belongs to the
    // columns the list brings.
    CarregaLista();
    // Return mode lists keep their arrangement in the layout file; caller-code mode keeps the
    // default columns.
    const QString nome = nomeLista();
    if (!nome.isEmpty())
        Grelhas::FicheiroDisposicoes(ficheiroDisposicoes()).carrega(*m_grelha, nome);
}

void FrmLocaliza::CarregaLista()
{
    const QString nome = nomeLista();
    // Used by the two return-mode lists. In caller-code mode ticking the box just reads the same
    // full list again.
    const auto desactivados = m_ckDesact->isChecked() ? Pesquisa::Desactivados::So : Pesquisa::Desactivados::Activos;
    Pesquisa::Lista lista;
    QList<int> larguras;
    if (nome == kProdutos) {
        // Remembers which columns the model has, so that Escolhe reads the fields of the list
        // really loaded.
        m_lista = Lista::Artigos;
        lista = Pesquisa::artigos(desactivados);
        larguras = {1200, 3000};
        // Emptied at each load, as lCodTer is below, so a value left by the caller cannot pass for
        // a choice. sTipoter is kept, being part of the request.
        sCodArt.clear();
    } else {
        m_lista = Lista::Terceiros;
        if (nome == kTerceiros) {
            m_txtTipo->setText(sTipoter);
            lCodTer = 0;
            lista = Pesquisa::terceiros(m_txtTipo->text(), desactivados);
        } else {
            // Caller-code mode lists the active and the deactivated together.
            lista = Pesquisa::terceiros(m_txtTipo->text(), Pesquisa::Desactivados::Todos);
        }
        larguras = {400, 1000, 2500};
    }
    auto novo = ListaPesquisa::modelo(m_db, lista);
    ListaPesquisa::mostra(*m_grelha, novo.get(), lista, larguras);
    // Frees the previous model, which the grid has already left for the new one.
    m_modelo = std::move(novo);
    aplicaContem();
    ListaPesquisa::primeiraLinhaActual(*m_grelha);
}

void FrmLocaliza::aplicaContem()
{
    // The box can be toggled before the first show, when there is no model; CarregaLista applies
    // its state later.
    if (!m_modelo)
        return;
    const auto modo = m_ckContem->isChecked() ? Grelhas::ModoFiltro::Contem : Grelhas::ModoFiltro::Prefixo;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        if (m_modelo->coluna(c).tipo == Grelhas::TipoColuna::Texto)
            m_grelha->defineModoFiltro(c, modo);
}

// Builds the choice from the columns of the loaded list, but lets it take effect just when there
// is a current row. Without one the earlier answer stands, empty after a fresh load, and the
// dialog closes all the same.
void FrmLocaliza::Escolhe()
{
    const int linha = m_grelha->linhaActual();
    const Grelhas::ModeloConsulta* m = m_modelo.get();
    Janelas::Escolha escolha;
    if (m_lista == Lista::Terceiros) {
        escolha.tipo = ListaPesquisa::valor(m, linha, QStringLiteral("TIPOTER")).toString();
        // A third party's code travels as a number, an article's as text.
        escolha.codigo = ListaPesquisa::valor(m, linha, QStringLiteral("CODTER")).toInt();
        escolha.nome = ListaPesquisa::valor(m, linha, QStringLiteral("NOMETER")).toString();
    } else {
        escolha.codigo = ListaPesquisa::valor(m, linha, QStringLiteral("ART_COD")).toString();
        escolha.nome = ListaPesquisa::valor(m, linha, QStringLiteral("ART_NOME")).toString();
    }
    const QString nome = nomeLista();
    if (linha >= 0) {
        m_escolha = escolha;
        // An article goes back in sCodArt alone; the calling window's fields are written for third
        // parties.
        if (nome == kProdutos) {
            sCodArt = escolha.codigo.toString();
        } else {
            if (nome == kTerceiros) {
                sTipoter = escolha.tipo;
                lCodTer = escolha.codigo.toInt();
            }
            // The calling window's fields (a return-mode request has no code).
            Janelas::escreveEscolha(Janelas::DialogoPesquisa::Localiza, m_chamada, escolha);
        }
    }
    accept();
}

void FrmLocaliza::done(int resultado)
{
    // Read while STab still holds the request: once it is cleared below, nomeLista answers empty
    // and the columns would not be saved. Closing without a choice comes through here too, so the
    // columns are kept then as well.
    const QString nome = nomeLista();
    if (!nome.isEmpty())
        Grelhas::FicheiroDisposicoes(ficheiroDisposicoes()).guarda(*m_grelha, nome);
    STab.clear();
    QDialog::done(resultado);
}

bool FrmLocaliza::eventFilter(QObject* objecto, QEvent* evento)
{
    ListaPesquisa::alternaPeloRotulo(controlos(), objecto, evento);
    return QDialog::eventFilter(objecto, evento);
}

void FrmLocaliza::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
    posiciona();
}

// Runs at each resize, as no layout moves the controls. A client area of 612 by 359 counts as 620
// by 389.
void FrmLocaliza::posiciona()
{
    // The outer size, as the old measures count it.
    ListaPesquisa::posiciona(controlos(), width() + kMoldura, height() + kTitulo);
}

ListaPesquisa::Controlos FrmLocaliza::controlos() const
{
    // The order pairs each label with its box, "Contém" first; a swap would make a label act on
    // the wrong box.
    return {m_grelha, m_label1, m_ckContem, m_labDesact, m_ckDesact, m_cmdEscolher, m_cmdSair};
}

std::optional<Janelas::Escolha> FrmLocaliza::escolheTerceiro(QSqlDatabase db, const QString& tipo, QWidget* pai)
{
    FrmLocaliza f(std::move(db), pai);
    f.STab = kTerceiros;
    f.sTipoter = tipo;
    f.exec();
    // CarregaLista set this to 0 and a chosen row alone changes it, so a row whose code is 0 or
    // less also counts as no choice.
    if (f.lCodTer <= 0)
        return std::nullopt;
    return f.escolha();
}

std::optional<QString> FrmLocaliza::escolheArtigo(QSqlDatabase db, QWidget* pai)
{
    FrmLocaliza f(std::move(db), pai);
    f.STab = kProdutos;
    f.exec();
    // STab is already empty by now, but sCodArt outlives the closing. An empty article code reads
    // as no choice.
    if (f.sCodArt.isEmpty())
        return std::nullopt;
    return f.sCodArt;
}

void FrmLocaliza::pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai)
{
    FrmLocaliza f(std::move(db), pai);
    // STab stays empty, which selects caller-code mode. The request must be in place before exec,
    // as abre takes the type from it.
    f.defineChamada(chamada);
    f.exec();
}
