/*
 * Forms the common frame of the listing windows: scrolling filters and a column of buttons above,
 * the report below. A derived window puts its controls in painel() and passes its preparer to
 * defineVer(); the report widget then handles the run. Each resize places the two areas again
 * through posiciona(). On its first show inside an MDI area, the window fits its frame to that
 * area and goes on following it until the user moves or resizes the frame. The free functions
 * build and fill filter controls that the windows share.
 */
#include "windows/listagens/JanelaListagem.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/relatorios/VisorRelatorio.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Janelas {

using Barras::px;

JanelaListagem::JanelaListagem(const QString& titulo, QSize principal, int margemLargura, int margemAltura,
                               QWidget* pai)
    : QWidget(pai)
    , m_fundo(ModFUndo::texturaFundo())
    , m_margemLargura(margemLargura)
    , m_margemAltura(margemAltura)
{
    setWindowTitle(titulo);

    m_topo = new QWidget(this);
    auto* linha = new QHBoxLayout(m_topo);
    linha->setContentsMargins(0, 0, 0, 0);
    // The filters scroll when the window is narrower or lower than they need; the buttons stay
    // beside them, inside the window.
    m_rolo = new QScrollArea(m_topo);
    m_rolo->setObjectName(QStringLiteral("RoloFiltros"));
    m_rolo->setFrameShape(QFrame::NoFrame);
    m_rolo->setWidgetResizable(true);
    m_rolo->viewport()->setAutoFillBackground(false);
    m_painel = new QWidget;
    m_painel->setObjectName(QStringLiteral("Painel"));
    m_rolo->setWidget(m_painel);
    // This has to follow setWidget(), which turns background filling on for the widget it
    // receives. With filling off here and on the viewport, the window's texture shows behind the
    // filters.
    m_painel->setAutoFillBackground(false);
    linha->addWidget(m_rolo, 1);
    auto* botoes = new QVBoxLayout;
    const auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, m_topo);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    m_ver = botao("CmdVer", QStringLiteral("&Ver"));
    m_exportar = botao("CmdEmail", QStringLiteral("Exportar"));
    m_sair = botao("CmdSair", QStringLiteral("&Sair"));
    botoes->addStretch(1);
    linha->addLayout(botoes);
    m_ver->setCursor(Qt::PointingHandCursor);
    m_sair->setCursor(Qt::PointingHandCursor);

    m_relatorio = new JanelaRelatorio(this);
    m_relatorio->defineExportar(m_exportar);
    connect(m_sair, &QPushButton::clicked, this, &JanelaListagem::sai);

    // The window opens somewhat smaller than the main window, but never below a minimum size: a
    // main window narrower than px(6500) or so still gives a width of px(6000).
    if (principal.isValid())
        m_tamanho = QSize(std::max(px(6000), principal.width() - px(500)),
                          std::max(px(4500), principal.height() - px(2500)));
    else
        m_tamanho = QSize(px(15000), px(10500));
    resize(m_tamanho);
}

JanelaListagem::~JanelaListagem() = default;

QDateEdit* caixaData(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return d;
}

QCheckBox* marca(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    return c;
}

QComboBox* caixaFiltro(const QString& nome, QWidget* pai, bool editavel)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    // NoInsert keeps Enter from adding the typed text to the list as a new entry.
    if (editavel)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(200);
    return c;
}

// The two pointers are output parameters and receive the new boxes, which belong to pai. Index 1
// is the upper end and gets high presets; index 0 starts at 0 with an empty name.
void criaFimIntervalo(QWidget* pai, int i, QSpinBox*& codigo, QComboBox*& nome)
{
    codigo = new QSpinBox(pai);
    codigo->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
    // The range comes before the value because a spin box stops at 99 by default and would cut the
    // preset of the upper end.
    codigo->setRange(0, 999999999);
    nome = caixaFiltro(QStringLiteral("txtNome(%1)").arg(i), pai, true);
    if (i == 1) {
        codigo->setValue(99999999);
        nome->setEditText(QStringLiteral("zzzzzzzz"));
    }
}

void ligaListarPor(QComboBox* por, QSpinBox* const (&codigos)[2], QComboBox* const (&nomes)[2])
{
    QSpinBox* fim = codigos[1];
    // Changing the first code copies it to the second, so entering 120 gives the range 120 to 120,
    // which the user can then widen. Changing the second leaves the first alone.
    QObject::connect(codigos[0], &QSpinBox::valueChanged, fim, [fim](int v) { fim->setValue(v); });
    // The boxes are captured by value because the function runs on later choices, after the array
    // references of this call are gone.
    const auto mostra = [por, c0 = codigos[0], c1 = codigos[1], n0 = nomes[0], n1 = nomes[1]] {
        const bool nome = por->currentIndex() == 1;
        c0->setVisible(!nome);
        c1->setVisible(!nome);
        n0->setVisible(nome);
        n1->setVisible(nome);
    };
    QObject::connect(por, &QComboBox::currentIndexChanged, por, mostra);
    por->setCurrentIndex(0);
    // Called directly because selecting row 0 emits no signal when it is already current.
    mostra();
}

Relatorios::VisorRelatorio* JanelaListagem::visor() const
{
    return m_relatorio->visor();
}

void JanelaListagem::defineVer(JanelaRelatorio::Preparador preparar)
{
    m_relatorio->defineVer(m_ver, std::move(preparar));
}

void JanelaListagem::sai()
{
    // Inside an MDI area the frame is what must close. It asks this widget to close first, and
    // stays open if the widget refuses.
    if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget()))
        s->close();
    else
        close();
}

void JanelaListagem::posiciona()
{
    const int largura = std::max(10, width() - px(240));
    // The design's height, or what the filters need at this width when that is more, up to
    // half the window; beyond that they scroll.
    int altura = px(m_margemAltura) - px(210);
    // The difference between the two widths is the room taken by the buttons, which the filters
    // cannot use. With 800 and 700 now and a new width of 900, the filters get 800.
    const int larguraFiltros = std::max(1, largura - (m_topo->width() - m_rolo->width()));
    // A layout whose height depends on its width, such as one with wrapped text, must be asked for
    // its height at this exact width; otherwise the size hint is enough.
    int precisa = m_painel->layout() && m_painel->layout()->hasHeightForWidth()
                      ? m_painel->layout()->totalHeightForWidth(larguraFiltros)
                      : m_painel->sizeHint().height();
    // Filters that cannot shrink to this width bring up the horizontal scroll bar, which would
    // cover their last row without this extra height.
    if (m_painel->minimumSizeHint().width() > larguraFiltros)
        precisa += m_rolo->horizontalScrollBar()->sizeHint().height();
    // In a window 400 high with a design height of 110, filters needing 260 get 200 and filters
    // needing 90 keep 110.
    altura = std::max(altura, std::min(precisa, height() / 2));
    altura = std::max(10, altura);
    m_topo->setGeometry(px(120), px(60), largura, altura);
    const int topo = px(60) + altura + px(30);
    // The report takes what is left below the filters, but at least 100 by 100, so in a very small
    // window it runs past the edge instead of vanishing.
    m_relatorio->setGeometry(px(120), topo, std::max(100, width() - px(m_margemLargura)),
                             std::max(100, height() - px(120) - topo));
}

void JanelaListagem::ajustaAArea()
{
    if (!m_moldura || !m_moldura->mdiArea())
        return;
    // Setting the geometry of a maximized or minimized frame would disturb that state, so such a
    // frame is left alone.
    if (m_moldura->isMaximized() || m_moldura->isMinimized())
        return;
    const QRect area = m_moldura->mdiArea()->viewport()->rect();
    if (area.isEmpty())
        return;
    // Follows the area only while the user has left it where it was fitted.
    if (m_areaAjustada.isValid() && m_moldura->geometry() != m_areaAjustada)
        return;
    m_moldura->setGeometry(area);
    // The fitted rectangle is remembered so that the next call can tell whether the frame has been
    // moved since. It starts out invalid, which lets the first fit through.
    m_areaAjustada = area;
}

bool JanelaListagem::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Resize && m_moldura && m_moldura->mdiArea() && o == m_moldura->mdiArea()->viewport())
        ajustaAArea();
    return QWidget::eventFilter(o, e);
}

void JanelaListagem::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
    posiciona();
}

void JanelaListagem::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows stop here, so hiding and showing the window neither fits it again nor connects
    // activada() twice.
    if (m_mostrada)
        return;
    m_mostrada = true;
    // Inside the main window: the whole work area it opens in, from its top-left corner; every
    // activation of the MDI frame is the window's activation.
    if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The frame must be stored before ajustaAArea() is called, since that function returns at
        // once without it.
        m_moldura = s;
        if (QMdiArea* area = s->mdiArea()) {
            ajustaAArea();
            area->viewport()->installEventFilter(this);
        }
        connect(s, &QMdiSubWindow::aboutToActivate, this, [this] { activada(); });
    }
}

bool JanelaListagem::event(QEvent* e)
{
    // This covers only a window standing on its own. With an MDI frame the connection made in
    // showEvent() reports the activation, and the check on m_moldura avoids a second report.
    if (e->type() == QEvent::WindowActivate && !m_moldura && isWindow())
        activada();
    return QWidget::event(e);
}

void ofereceNomes(QComboBox* lista, const ResultadoDe<QStringList>& nomes)
{
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    // When no name matches, the list and the typed text stay as they were, so the user can correct
    // the text.
    if (nomes->isEmpty())
        return;
    QStringList l = *nomes;
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Portugal));
    std::sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    lista->clear();
    lista->addItems(l);
    // Filling the list makes its first name current, so both the selection and the text are
    // cleared to leave the choice to the user.
    lista->setCurrentIndex(-1);
    lista->setEditText(QString());
}

// The list is not cleared here, so it must arrive empty: the last check counts on "Nenhum" being
// in row 0.
void encheMoedasComNenhum(QComboBox* lista, QSqlDatabase db)
{
    lista->addItem(QStringLiteral("Nenhum"), 0);
    const ResultadoDe<ModBD::Lista> moedas = Listagens::leMoedas(db);
    if (moedas)
        for (const ModBD::EntradaLista& e : *moedas)
            lista->addItem(e.texto, e.codigo);
    else
        Prompt::mostraFalha(moedas);
    lista->setCurrentIndex(lista->findData(qint64(ModMain::ctx().byMoedaActiva)));
    // An active currency of 0 matches "Nenhum", and the selection is then removed. A currency that
    // is not listed has already given -1, so both cases end with nothing selected.
    if (lista->currentIndex() == 0)
        lista->setCurrentIndex(-1);
}

void encheArmazensComTodos(QComboBox* lista, QSqlDatabase db, qint32 todos)
{
    lista->addItem(QStringLiteral("Todos"), todos);
    const ResultadoDe<ModBD::Lista> armazens = Listagens::leLista(db, Listagens::ListaFiltro::Armazens);
    if (armazens)
        for (const ModBD::EntradaLista& e : *armazens)
            lista->addItem(e.texto, e.codigo);
    else
        Prompt::mostraFalha(armazens);
    lista->setCurrentIndex(0);
}

} // namespace Janelas
