/*
 * Fills a grid with articles and writes the chosen one into the window that asked. CarregaLista
 * builds a query model and shows it in the grid; the Escolher button and an activated row both end
 * in Passa, which sends code and name to the window recorded in m_chamada. The grid works on a
 * model that m_modelo owns, so it is pointed elsewhere before a model goes. The request must be
 * set with defineChamada before a choice is made, as pesquisa does in its modal and its lasting
 * form.
 */
#include "windows/dialogos/FrmLocArt.h"

#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/ListaPesquisa.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// 9360 by 6015 twips outside, the controls placed as in the general dialog.
constexpr int kLarguraLocArt = 9360 / 15;
// Fifteen twips to the pixel: 9360 gives 624 wide and 6015 gives 401 high.
constexpr int kAlturaLocArt = 6015 / 15;
constexpr int kMolduraLocArt = 8;
constexpr int kTituloLocArt = 30;

} // namespace

FrmLocArt::FrmLocArt(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmLocArt"));
    setWindowTitle(QStringLiteral("Localiza artigos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_grelha = new Grelhas::Grelha(this);
    m_grelha->setObjectName(QStringLiteral("TDBGrid1"));
    m_label2 = new QLabel(QStringLiteral("Contém:"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_ckContem = new QCheckBox(this);
    m_ckContem->setObjectName(QStringLiteral("ckContem"));
    m_label2->setBuddy(m_ckContem);
    m_label1 = new QLabel(QStringLiteral("Mostra desactivados"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_ckDesact = new QCheckBox(this);
    m_ckDesact->setObjectName(QStringLiteral("ckDesact"));
    m_label1->setBuddy(m_ckDesact);
    for (QLabel* l : {m_label2, m_label1}) {
        l->installEventFilter(this);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }

    m_cmdEscolher = new QPushButton(QStringLiteral("&Escolher"), this);
    m_cmdEscolher->setObjectName(QStringLiteral("CmdEscolher"));
    m_cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    m_cmdSair->setObjectName(QStringLiteral("cmdSair"));
    for (QPushButton* b : {m_cmdEscolher, m_cmdSair}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter outside the
        // grid would then press it.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    connect(m_cmdEscolher, &QPushButton::clicked, this, &FrmLocArt::Passa);
    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grelha, &Grelhas::Grelha::linhaActivada, this, [this](int) { Passa(); });
    connect(m_ckContem, &QCheckBox::toggled, this, &FrmLocArt::aplicaContem);
    connect(m_ckDesact, &QCheckBox::toggled, this, &FrmLocArt::CarregaLista);
    // Connected before the first CarregaLista below, so a failure reported while that list loads
    // is shown too.
    connect(m_grelha, &Grelhas::Grelha::falhou, this, [](const QString& erro) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    });

    resize(kLarguraLocArt - kMolduraLocArt, kAlturaLocArt - kTituloLocArt);
    CarregaLista();
}

FrmLocArt::~FrmLocArt()
{
    // Members go before the base class deletes the child widgets, so m_modelo would die while the
    // grid still pointed at it.
    m_grelha->defineModelo(nullptr);
}

void FrmLocArt::CarregaLista()
{
    const Pesquisa::Lista lista =
        Pesquisa::artigos(m_ckDesact->isChecked() ? Pesquisa::Desactivados::So : Pesquisa::Desactivados::Activos);
    auto novo = ListaPesquisa::modelo(m_db, lista);
    ListaPesquisa::mostra(*m_grelha, novo.get(), lista, {1500, 4500});
    // The old model is destroyed by this move, which is why the grid is given the new one first.
    m_modelo = std::move(novo);
    aplicaContem();
    ListaPesquisa::primeiraLinhaActual(*m_grelha);
}

void FrmLocArt::aplicaContem()
{
    if (!m_modelo)
        return;
    const auto modo = m_ckContem->isChecked() ? Grelhas::ModoFiltro::Contem : Grelhas::ModoFiltro::Prefixo;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        if (m_modelo->coluna(c).tipo == Grelhas::TipoColuna::Texto)
            m_grelha->defineModoFiltro(c, modo);
}

// Without a current row nothing is written, but the dialog still closes as accepted.
void FrmLocArt::Passa()
{
    const int linha = m_grelha->linhaActual();
    if (linha >= 0) {
        Janelas::Escolha e;
        e.codigo = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("ART_COD")).toString();
        e.nome = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("ART_NOME")).toString();
        Janelas::escreveEscolha(Janelas::DialogoPesquisa::LocArt, m_chamada, e);
    }
    accept();
}

void FrmLocArt::keyPressEvent(QKeyEvent* e)
{
    // No cancel button: Esc leaves the dialog open.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        // Returning before QDialog::keyPressEvent is what keeps the dialog open, since that method
        // rejects on Esc.
        return;
    }
    QDialog::keyPressEvent(e);
}

bool FrmLocArt::eventFilter(QObject* objecto, QEvent* evento)
{
    ListaPesquisa::alternaPeloRotulo(controlos(), objecto, evento);
    return QDialog::eventFilter(objecto, evento);
}

void FrmLocArt::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
    posiciona();
}

// No layout holds the controls, so they are placed again at each resize. The frame goes back on
// first: 616 + 8 = 624 and 371 + 30 = 401.
void FrmLocArt::posiciona()
{
    // The outer size, as the old measures count it.
    ListaPesquisa::posiciona(controlos(), width() + kMolduraLocArt, height() + kTituloLocArt);
}

ListaPesquisa::Controlos FrmLocArt::controlos() const
{
    // The order counts: the "Contém" pair, then the deactivated pair. Here Label2 comes before
    // Label1, the reverse of what the names suggest.
    return {m_grelha, m_label2, m_ckContem, m_label1, m_ckDesact, m_cmdEscolher, m_cmdSair};
}

FrmLocArt* FrmLocArt::pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai, FrmLocArt* aberto)
{
    const Janelas::LinhaChamador* linha = Janelas::linhaChamador(Janelas::DialogoPesquisa::LocArt, chamada.codigo);
    // A code without a row in the table is served modally, like a row marked modal.
    if (linha && !linha->modal) {
        // The dialog left open beside the price list: the one it still has, or a new one.
        if (!aberto) {
            aberto = new FrmLocArt(std::move(db), pai);
            // Closing, by choice or not, deletes this dialog, so aberto must be null or a dialog
            // that still exists.
            aberto->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Just the request changes: a dialog kept open still has its list, its filters and its own
        // connection.
        aberto->defineChamada(chamada);
        aberto->show();
        aberto->raise();
        aberto->activateWindow();
        return aberto;
    }
    FrmLocArt f(std::move(db), pai);
    f.defineChamada(chamada);
    f.exec();
    return nullptr;
}
