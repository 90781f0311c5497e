// Every window of the catalogue at the smallest screen users have (1366×768), the navigation
// panel shown: opened as its command opens it, its frame lies inside the main window's work
// area (a window of its own and a dialog included, title bar and all: none covers the menu bar
// or the toolbar), its buttons are inside that area, its number boxes show their figures whole,
// and a report preview it shows takes at least half the window's height; every money box, the
// document editor's totals among them, shows the largest amount its field holds whole, grouped
// the Portuguese way (a table of windows, measured with the box's font); every list shows its
// dates, numbers and codes whole, on the demo company's data in SQLite and in MariaDB
// (OVINTRA_USES_MARIADB). A question box opens
// centred over the window that asks, inside the area. The suite runs on an X server of that
// size (OVINTRA_USES_XVFB, OVINTRA_ECRA_1366) with a window manager that frames the windows as a
// desktop does (openbox), started by the suite; without one the frames have no title bars, and
// elsewhere (offscreen) the suite runs on a screen of that size all the same.
#include "base/ModMain.h"
#include "shell/EstadoPrograma.h"
#include "platform/Colocacao.h"
#include "platform/PromptWidgets.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "companion/FrmEmpresas.h"
#include "data/ModBD.h"
#include "data/documentos/ConteudoDemo.h"
#include "data/documentos/Manutencao.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/documentos/FrmMan.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Alteracoes.h"
#include "windows/Controlos.h"
#include "windows/Interfaces.h"
#include "windows/Moldura.h"
#include "windows/administracao/FrmCopias.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/recibos/FrmRecibos.h"
#include "windows/recibos/FrmRecibosAltera.h"
#include "windows/terceiros/FrmTerceirosDesc.h"
#include "windows/terceiros/FrmTerceirosDescAlt.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QIntValidator>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QTableView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QRegularExpression>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QImage>
#include <QWindow>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include <csignal>
#include <cstring>
#include <xcb/xcb.h>

namespace tst_janelasnaarea {

namespace {

// The work area of the main window, in screen coordinates.
QRect areaGlobal(FrmMain& m)
{
    QWidget* v = m.mdiArea->viewport();
    return QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
}

// The atom of that name on the X server; XCB_ATOM_NONE when it cannot be had.
xcb_atom_t atomoX(xcb_connection_t* c, const char* nome)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nome)), nome), nullptr);
    if (!r)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

// Where the X server has the window's own rectangle on screen (its top-left corner): not what
// the toolkit last learnt.
QPoint naOrigemX(xcb_connection_t* c, const QWidget* janela)
{
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QPoint p(-1, -1);
    auto pedido = xcb_translate_coordinates(c, static_cast<xcb_window_t>(janela->winId()), raiz, 0, 0);
    if (auto* r = xcb_translate_coordinates_reply(c, pedido, nullptr)) {
        p = QPoint(r->dst_x, r->dst_y);
        std::free(r);
    }
    return p;
}

// A window of the test's own, never shown, moved through the window manager: once the X server
// has it moved, the window manager has dealt with every request sent before it.
class SinalX {
public:
    explicit SinalX(xcb_connection_t* c)
        : m_c(c)
        , m_janela(xcb_generate_id(c))
    {
        const xcb_screen_t* ecra = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_janela, ecra->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          ecra->root_visual, 0, nullptr);
        const uint32_t x = kX;
        xcb_configure_window(c, m_janela, XCB_CONFIG_WINDOW_X, &x);
        xcb_flush(c);
    }
    ~SinalX()
    {
        xcb_destroy_window(m_c, m_janela);
        xcb_flush(m_c);
    }
    bool passou() const
    {
        auto* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_janela), nullptr);
        const bool p = g && g->x == kX;
        std::free(g);
        return p;
    }

private:
    static constexpr uint32_t kX = 123;
    xcb_connection_t* m_c;
    xcb_window_t m_janela;
};

// A window's frame on screen as the window manager tells it now: the widget's own frameGeometry
// keeps the frame the toolkit last read until the window next moves, which may be one the window
// manager told only in passing.
QRect molduraNoEcra(const QWidget* janela)
{
    const QWindow* j = janela->windowHandle();
    return j && j->handle() ? j->frameGeometry() : janela->frameGeometry();
}

// A window's frame where the X server has it, which the user sees (the window's own rectangle
// there, in the frame the toolkit knows): the toolkit may not have been told where the window
// manager took the window. Elsewhere (offscreen), the frame the toolkit knows.
QRect molduraNoServidor(const QWidget* janela)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* j = janela->windowHandle();
    if (!x11 || !x11->connection() || !j || !j->handle())
        return molduraNoEcra(janela);
    return QRect(naOrigemX(x11->connection(), janela), janela->size()).marginsAdded(j->frameMargins());
}

// What is wrong with one window shown (its frame in screen coordinates against the area).
QStringList falhas(FrmMain& m, QWidget* janela)
{
    QStringList f;
    const QRect area = areaGlobal(m);
    QWidget* moldura = janela;
    if (auto* s = qobject_cast<QMdiSubWindow*>(janela->parentWidget()))
        moldura = s;
    const QRect r = moldura->isWindow() ? molduraNoEcra(moldura)
                                        : QRect(moldura->mapToGlobal(QPoint(0, 0)), moldura->size());
    // A window of its own shown maximised (the preview of a document) covers the main window
    // whole, on purpose.
    const bool maximizada = moldura->isWindow() && moldura->isMaximized();
    if (!maximizada && !area.contains(r))
        f << QStringLiteral("frame %1,%2 %3x%4 outside the area %5,%6 %7x%8")
                 .arg(r.x() - area.x()).arg(r.y() - area.y()).arg(r.width()).arg(r.height())
                 .arg(0).arg(0).arg(area.width()).arg(area.height());
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) || !b->isVisible())
            continue;
        // A button scrolled with a list's contents is reached by scrolling it.
        bool rolado = false;
        for (QWidget* p = b->parentWidget(); p && p != janela; p = p->parentWidget())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); a && a->viewport() == p)
                rolado = true;
        if (rolado)
            continue;
        const QRect rb(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!(maximizada ? janela->screen()->availableGeometry() : area).contains(rb))
            f << QStringLiteral("button \"%1\" (%2) at %3,%4 %5x%6")
                     .arg(b->text(), b->objectName())
                     .arg(rb.x() - area.x()).arg(rb.y() - area.y()).arg(rb.width()).arg(rb.height());
    }
    // A number box shows its figure whole (a box narrower than "0,00" cuts its first digit).
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->text().isEmpty() || !(e->alignment() & Qt::AlignRight))
            continue;
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        const QRect texto = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
        const int precisa = e->fontMetrics().horizontalAdvance(e->text()) + 2 * 2;   // the box's own margin, each side
        if (precisa > texto.width())
            f << QStringLiteral("box %1 shows \"%2\" in %3 px of the %4 it needs").arg(e->objectName(), e->text()).arg(texto.width()).arg(precisa);
    }
    // The preview's pages: the largest scrolling part of the viewer.
    for (Relatorios::VisorRelatorio* v : janela->findChildren<Relatorios::VisorRelatorio*>()) {
        if (!v->isVisible())
            continue;
        int paginas = 0;
        for (QAbstractScrollArea* a : v->findChildren<QAbstractScrollArea*>())
            if (a->isVisible())
                paginas = std::max(paginas, a->height());
        if (paginas * 2 < janela->height())
            f << QStringLiteral("preview %1 px tall in a window of %2").arg(paginas).arg(janela->height());
    }
    return f;
}

// Why a money box (a text box or a number box) filled with the largest amount does not show it
// whole; empty when it does.
QString dinheiroNaoCabe(QWidget* caixa)
{
    QLineEdit* e = qobject_cast<QLineEdit*>(caixa);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(caixa))
        e = s->findChild<QLineEdit*>();
    if (!e)
        return QStringLiteral("box %1 is no text or number box").arg(caixa->objectName());
    e->setText(Controlos::textoMaiorValor());
    QStyleOptionFrame o;
    o.initFrom(e);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const QRect texto = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
    const int precisa = e->fontMetrics().horizontalAdvance(e->text()) + 2 * 2;
    if (precisa > texto.width())
        return QStringLiteral("box %1 shows \"%2\" in %3 px of the %4 it needs").arg(caixa->objectName(), e->text()).arg(texto.width()).arg(precisa);
    return {};
}

// The money boxes of a window, each filled with the largest amount, that do not show it whole.
QStringList dinheiroCortado(QWidget* janela, int* caixas)
{
    QStringList f;
    for (QWidget* e : janela->findChildren<QWidget*>()) {
        if (!e->property(Controlos::kPropriedadeDinheiro).toBool())
            continue;
        ++*caixas;
        if (const QString n = dinheiroNaoCabe(e); !n.isEmpty())
            f << n;
    }
    return f;
}

// The largest text a number box takes, as it shows it: the one it declares (Controlos), the one
// its validator allows (a code, a postal code, a day) or its length allows (so many digits), or, of
// a spin box, the longer of its range's ends; empty when it tells none.
QString maiorTextoDe(QWidget* caixa)
{
    const QString declarado = caixa->property(Controlos::kPropriedadeMaiorTexto).toString();
    if (!declarado.isEmpty())
        return declarado;
    QString maior;
    const auto extremos = [&maior](auto* s) {
        const QSignalBlocker bloqueio(s);
        const auto antes = s->value();
        for (const auto v : {s->minimum(), s->maximum()}) {
            s->setValue(v);
            if (s->text().size() > maior.size())
                maior = s->text();
        }
        s->setValue(antes);
    };
    if (auto* d = qobject_cast<QDoubleSpinBox*>(caixa))
        extremos(d);
    else if (auto* i = qobject_cast<QSpinBox*>(caixa))
        extremos(i);
    else if (auto* e = qobject_cast<QLineEdit*>(caixa)) {
        if (const auto* v = qobject_cast<const QIntValidator*>(e->validator())) {
            const QString baixo = QString::number(v->bottom());
            const QString alto = QString::number(v->top());
            maior = baixo.size() > alto.size() ? baixo : alto;
        } else if (e->maxLength() < 32767) {
            // A box of so many digits at most (a counter, a number of copies).
            maior = QString(e->maxLength(), QLatin1Char('9'));
        }
    }
    return maior;
}

// The number boxes of a window a user sees, its pages of tabs brought forward in turn: every
// right-aligned text box and every number box but the dates'.
QList<QWidget*> caixasDeNumeros(QWidget* janela)
{
    QList<QWidget*> r;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (qobject_cast<QDateTimeEdit*>(w))
            continue;
        const auto* e = qobject_cast<QLineEdit*>(w);
        if (!qobject_cast<QAbstractSpinBox*>(w)
            && (!e || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || !(e->alignment() & Qt::AlignRight)))
            continue;
        for (QWidget* p = w; p && p != janela; p = p->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget()))
                pilha->setCurrentWidget(p);
        QCoreApplication::processEvents();
        if (w->isVisibleTo(janela))
            r << w;
    }
    return r;
}

// Why a number box holding its largest value does not show it whole (measured with the box's
// font inside its text area); empty when it does. The box gets its own text back.
QString maiorNaoCabe(QWidget* caixa)
{
    const QString maior = maiorTextoDe(caixa);
    if (maior.isEmpty())
        return QStringLiteral("box %1 tells no largest value").arg(caixa->objectName());
    QLineEdit* e = qobject_cast<QLineEdit*>(caixa);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(caixa))
        e = s->findChild<QLineEdit*>();
    const QSignalBlocker bloqueio(e);
    const QString antes = e->text();
    e->setText(maior);
    QStyleOptionFrame o;
    o.initFrom(e);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const QRect texto = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
    const int precisa = e->fontMetrics().horizontalAdvance(maior) + 2 * 2;
    e->setText(antes);
    if (precisa > texto.width())
        return QStringLiteral("box %1 shows \"%2\" in %3 px of the %4 it needs").arg(caixa->objectName(), maior).arg(texto.width()).arg(precisa);
    return {};
}

// The whole screen saved as a picture in the folder OVINTRA_SHOTS_DIR names, when it names one.
void fotografa(const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
    if (pasta.isEmpty())
        return;
    if (QScreen* e = QGuiApplication::primaryScreen())
        e->grabWindow(0).save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

// A new invoice in the document editor, opened as the register opens it.
FrmStkMov* abreFactura(FrmMain& m)
{
    FrmStkMov::Pedido p;
    p.operacao = FrmStkMov::Pedido::Operacao::Novo;
    p.iTipoDoc = 1;
    p.sTextoTipo = QStringLiteral("(FT ) Factura");
    return FrmStkMov::abre(p, &m);
}

// The editor's lines made one line of 1 × preco (no VAT), its value and the totals computed;
// false when the line is refused.
bool umaLinha(FrmStkMov& editor, double preco)
{
    Movimentos::LinhaMovimento l;
    l.celulas[Movimentos::ColCodigo] = QStringLiteral("A1");
    l.celulas[Movimentos::ColDescricao] = QStringLiteral("Equipamento industrial");
    l.celulas[Movimentos::ColQuantidade] = 1;
    l.celulas[Movimentos::ColPreco] = preco;
    l.celulas[Movimentos::ColIva] = 0.0;
    editor.documento().linhas().defineLinhas({l, Movimentos::LinhaMovimento{}});
    if (!editor.documento().linhas().completaLinha(0))
        return false;
    editor.CalculaValorTotal();
    return true;
}

// The main window at 1366×768 with the navigation panel shown at the width it first has.
void preparaPrincipal(testsupport::PrincipalTeste& m)
{
    m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
    m.AlteraMenu();
    m.Abar->defineLarguraBanda(QStringLiteral("Navegador"), EstadoPrograma::kLarguraNavegador);
    m.Abar->mostraBanda(QStringLiteral("Navegador"), true);
}

// What a user would find wrong with a question box's frame, empty when nothing: the box lies
// inside the work area, and over the window that asks, its centre in the middle of that window
// (the middle half each way), not at the area's corner nor over the whole main window.
QString malColocada(const QRect& caixa, const QRect& area, const QRect& sobre)
{
    const auto texto = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!area.contains(caixa))
        return QStringLiteral("box %1 outside the area %2").arg(texto(caixa), texto(area));
    const QRect meio = sobre.marginsRemoved(QMargins(sobre.width() / 4, sobre.height() / 4, sobre.width() / 4, sobre.height() / 4));
    if (!meio.contains(caixa.center()))
        return QStringLiteral("box %1 centred at %2,%3, not over the middle of the window %4")
            .arg(texto(caixa)).arg(caixa.center().x()).arg(caixa.center().y()).arg(texto(sobre));
    return {};
}

// How long a window's frame is waited for, as the program's placement waits for it: past it the
// toolkit may never learn the frame the window manager drew (it then tells the window's own
// rectangle, where the program placed the frame it foresaw).
constexpr int kEnquadraMs = 5000;

// What a user would find wrong with a window once the program has placed it: a window of its own
// is placed again when the window manager frames it, which on a busy desktop comes late, so the
// look is taken again, a few ms apart, until nothing is wrong or the frame's wait is over.
// The window's frame when it lies off the screen, once the program has placed it (looked at
// again, a few ms apart, within the frame's wait: a busy desktop frames a window late); empty
// when it lies on the screen.
QString foraDoEcra(const QWidget* w)
{
    const auto fora = [w]() -> QString {
        const QWidget* moldura = w->isWindow() ? w : w->window();
        if (auto* s = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            moldura = s;
        const QRect r = moldura->isWindow() ? molduraNoEcra(moldura) : QRect(moldura->mapToGlobal(QPoint(0, 0)), moldura->size());
        if (w->screen()->availableGeometry().contains(r))
            return {};
        return QStringLiteral("frame %1,%2 %3x%4 off the screen").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QString f = fora();
    QElapsedTimer relogio;
    relogio.start();
    while (!f.isEmpty() && relogio.elapsed() < kEnquadraMs) {
        QTest::qWait(50);
        f = fora();
    }
    return f;
}

QStringList falhasQuandoColocada(FrmMain& m, QWidget* janela)
{
    QTest::qWait(50);
    QStringList f = falhas(m, janela);
    QElapsedTimer relogio;
    relogio.start();
    while (!f.isEmpty() && janela && relogio.elapsed() < kEnquadraMs) {
        QTest::qWait(50);
        f = falhas(m, janela);
    }
    return f;
}

// The frame of a window of its own where the X server has it, once placed: with a window manager,
// the window is first taken in and shown by it (exposed, its frame known, as the program's
// placement waits for), then placed again by the program; the frame is looked at until colocada
// holds, within limiteMs, and the frame last looked at is returned whatever it is. A look before
// the window is shown, or a second look, could meet the window on its way into its frame, which
// the window manager makes in the screen's corner (a box not shown yet, never seen there).
QRect molduraQuandoColocada(QWidget* d, bool gestor, const std::function<bool(const QRect&)>& colocada, int limiteMs)
{
    if (gestor) {
        static_cast<void>(QTest::qWaitForWindowExposed(d, kEnquadraMs));
        static_cast<void>(QTest::qWaitFor([d] { return Colocacao::margensConhecidas(d); }, kEnquadraMs));
    }
    QRect r;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            r = molduraNoServidor(d);
            return colocada(r);
        },
        limiteMs));
    return r;
}

// The frame of the question box the call shows, once it is where it stays (molduraQuandoColocada,
// within a bound far above what a loaded machine takes); the box is then left with Esc's answer.
QRect molduraDaPergunta(bool gestor, const std::function<void()>& pergunta, const std::function<bool(const QRect&)>& colocada)
{
    constexpr int kLimiteMs = 30000;
    QRect r;
    QTimer::singleShot(0, [&r, &colocada, gestor] {
        QWidget* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = QApplication::activeModalWidget()) != nullptr, kLimiteMs);
        r = molduraQuandoColocada(d, gestor, colocada, kLimiteMs);
        if (auto* dl = qobject_cast<QDialog*>(d))
            dl->reject();
    });
    pergunta();
    return r;
}

// The navigation panel dragged as wide as the main window lets it (the user's drag of its edge
// all the way across): the width the main window gives a band asked for more than the screen.
int larguraMaximaNavegador(FrmMain& m)
{
    m.Abar->defineLarguraBanda(QStringLiteral("Navegador"), Barras::pixeisParaTwips(10 * m.width()));
    QTest::qWait(100);
    return m.Abar->larguraBanda(QStringLiteral("Navegador"));
}

// What a user could not reach of a window once the program has placed it, however narrow the work
// area: a window of its own lies on the screen with its buttons; a window in the work area lies
// inside it, or the area scrolls to what lies outside it. Looked at again, a few ms apart, within
// the frame's wait, as falhasQuandoColocada does.
QStringList foraDeAlcance(FrmMain& m, QWidget* janela)
{
    const auto olha = [&m, janela]() {
        QStringList f;
        const QRect area = areaGlobal(m);
        const QRect ecra = janela->screen()->availableGeometry();
        const QString texto = QStringLiteral("%1,%2 %3x%4");
        if (auto* s = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) {
            const QRect r(s->mapToGlobal(QPoint(0, 0)), s->size());
            const bool largo = r.left() < area.left() || r.right() > area.right();
            const bool alto = r.top() < area.top() || r.bottom() > area.bottom();
            if ((largo && !m.mdiArea->horizontalScrollBar()->isVisible()) || (alto && !m.mdiArea->verticalScrollBar()->isVisible()))
                f << QStringLiteral("frame %1 outside the area %2, which does not scroll")
                         .arg(texto.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()),
                              texto.arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
            return f;
        }
        QWidget* w = janela->window();
        if (w->isMaximized())
            return f;
        const QRect r = molduraNoEcra(w);
        if (!ecra.contains(r))
            f << QStringLiteral("frame %1 off the screen %2")
                     .arg(texto.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()),
                          texto.arg(ecra.x()).arg(ecra.y()).arg(ecra.width()).arg(ecra.height()));
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            const QRect rb(b->mapToGlobal(QPoint(0, 0)), b->size());
            if (!ecra.contains(rb))
                f << QStringLiteral("button \"%1\" at %2 off the screen").arg(b->text(), texto.arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height()));
        }
        return f;
    };
    QTest::qWait(50);
    QStringList f = olha();
    QElapsedTimer relogio;
    relogio.start();
    while (!f.isEmpty() && relogio.elapsed() < kEnquadraMs) {
        QTest::qWait(50);
        f = olha();
    }
    return f;
}

// Opens the catalogue's window of that name as its command opens it and hands it to olha while
// it is shown; a dialog, modal, is handed over from inside its loop. Then it is closed, whatever
// it asks. False when it did not open.
bool comJanela(FrmMain& m, testsupport::PromptRoteiro& prompt, const QString& nome, const std::function<void(QWidget*)>& olha)
{
    const Catalogo::Janela* j = Catalogo::programa().janela(nome);
    QPointer<QWidget> aberta;
    bool visto = false;
    QTimer olhador;
    if (j && j->dialogo) {
        olhador.setInterval(20);
        QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || visto)
                return;
            visto = true;
            olhador.stop();
            QTest::qWait(50);
            olha(d);
            if (auto* dl = qobject_cast<QDialog*>(d))
                dl->reject();
            else
                d->close();
        });
        olhador.start();
    }
    aberta = m.abreJanela(nome);
    olhador.stop();
    if (!aberta && !visto)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome && w->isVisible())
                aberta = w;
    if (aberta && !visto) {
        visto = true;
        QTest::qWait(50);
        olha(aberta);
    }
    for (int i = 0; i < 5; ++i)
        prompt.responde(Prompt::Sim);
    if (aberta)
        Moldura::fecha(aberta);
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        s->close();
    QTest::qWait(10);
    return visto;
}

// Shows the page of every tab (or stack of pages) that holds the widget, and the widget itself.
void tornaVisivel(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* t = qobject_cast<QStackedWidget*>(p->parentWidget()))
            t->setCurrentWidget(p);
    w->show();
    QCoreApplication::processEvents();
}

// The texts of a window a user reads that are not shown whole: every visible label, check box,
// option button, group box title and push button, measured with its own font against its own
// width (a word-wrapped label against its height), and every caption of a grid's header against
// the width its column has. A label may cut a long text of the user's (a path, a name) only as
// the program elides one on purpose: with "…" and the whole text in its tool tip.
QStringList textosCortados(QWidget* janela)
{
    QStringList f;
    const auto semAtalho = [](QString t) {
        t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        t.remove(QLatin1Char('&'));
        t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        return t;
    };
    // The width and height a text needs in that font, line by line.
    const auto medida = [](const QFontMetrics& fm, const QString& t) {
        int w = 0;
        const QStringList linhas = t.split(QLatin1Char('\n'));
        for (const QString& l : linhas)
            w = std::max(w, fm.horizontalAdvance(l));
        return QSize(w, fm.height() * int(linhas.size()));
    };
    for (QLabel* l : janela->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().trimmed().isEmpty() || l->width() <= 0)
            continue;
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            continue;
        if (l->text().contains(QChar(0x2026)) && !l->toolTip().isEmpty())
            continue;
        const QString t = l->buddy() ? semAtalho(l->text()) : l->text();
        const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm = l->fontMetrics();
        const int recuo = l->indent() > 0 ? l->indent() : 0;
        if (l->wordWrap()) {
            const QRect precisa = fm.boundingRect(QRect(0, 0, r.width() - recuo, 100000), int(l->alignment()) | Qt::TextWordWrap, t);
            if (precisa.height() > r.height() || precisa.width() > r.width() - recuo)
                f << QStringLiteral("label %1 \"%2\" needs %3x%4 px in %5x%6").arg(l->objectName(), t).arg(precisa.width()).arg(precisa.height()).arg(r.width()).arg(r.height());
        } else {
            const QSize precisa = medida(fm, t);
            if (precisa.width() > r.width() - recuo || precisa.height() > r.height() + fm.descent())
                f << QStringLiteral("label %1 \"%2\" needs %3x%4 px in %5x%6").arg(l->objectName(), t).arg(precisa.width()).arg(precisa.height()).arg(r.width()).arg(r.height());
        }
    }
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().trimmed().isEmpty())
            continue;
        const QString t = semAtalho(b->text());
        const QFontMetrics fm = b->fontMetrics();
        int precisa = 0;
        int tem = 0;
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            // The text beside the indicator, where the style draws it.
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.icon = b->icon();
            o.iconSize = b->iconSize();
            const bool caixa = qobject_cast<QCheckBox*>(b) != nullptr;
            tem = b->style()->subElementRect(caixa ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &o, b).width();
            precisa = medida(fm, t).width() + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        } else if (auto* p = qobject_cast<QPushButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(p);
            o.text = p->text();
            o.icon = p->icon();
            o.iconSize = p->iconSize();
            o.features = p->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            if (p->menu())
                o.features |= QStyleOptionButton::HasMenu;
            tem = p->style()->subElementRect(QStyle::SE_PushButtonContents, &o, p).width();
            precisa = medida(fm, t).width() + (p->icon().isNull() ? 0 : p->iconSize().width() + 4);
            if (p->menu())
                precisa += p->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, p);
        } else {
            continue;
        }
        if (precisa > tem)
            f << QStringLiteral("button %1 \"%2\" needs %3 px in %4").arg(b->objectName(), t).arg(precisa).arg(tem);
    }
    for (QGroupBox* g : janela->findChildren<QGroupBox*>()) {
        if (!g->isVisible() || g->title().trimmed().isEmpty())
            continue;
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.lineWidth = 1;
        o.midLineWidth = 0;
        o.textAlignment = Qt::Alignment(g->alignment());
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            o.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            o.features |= QStyleOptionFrame::Flat;
        const QRect titulo = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        const int precisa = g->fontMetrics().horizontalAdvance(semAtalho(g->title()));
        if (titulo.left() < 0 || titulo.left() + precisa > g->width())
            f << QStringLiteral("group %1 \"%2\" needs %3 px from %4 in %5").arg(g->objectName(), g->title()).arg(precisa).arg(titulo.left()).arg(g->width());
    }
    for (Grelhas::Grelha* grelha : janela->findChildren<Grelhas::Grelha*>()) {
        QTableView* t = grelha->tabela();
        if (!grelha->isVisible() || !t || !t->model())
            continue;
        QHeaderView* h = t->horizontalHeader();
        if (!h->isVisible())
            continue;
        QStyleOptionHeader o;
        o.initFrom(h);
        const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, &o, h);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) <= 0)
                continue;
            const QString legenda = t->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (legenda.trimmed().isEmpty())
                continue;
            QFont fonte = h->font();
            const QVariant fv = t->model()->headerData(c, Qt::Horizontal, Qt::FontRole);
            if (fv.canConvert<QFont>())
                fonte = qvariant_cast<QFont>(fv);
            int precisa = medida(QFontMetrics(fonte), legenda).width() + 2 * margem;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
                precisa += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &o, h) + margem;
            if (precisa > h->sectionSize(c))
                f << QStringLiteral("header %1 \"%2\" needs %3 px in %4").arg(grelha->objectName(), legenda).arg(precisa).arg(h->sectionSize(c));
        }
    }
    return f;
}

// Whether a grid's cell shows its text cut, with "…": the room its delegate asks for the text
// (with the view's style) against the room its column gives.
bool celulaCortada(const QTableView* t, const QModelIndex& i)
{
    QStyleOptionViewItem o;
    o.initFrom(t);
    o.font = t->font();
    o.widget = t;
    const int precisa = t->itemDelegateForIndex(i)->sizeHint(o, i).width();
    return precisa > t->columnWidth(i.column()) - (t->showGrid() ? 1 : 0);
}

// A value of one word of a few characters, as codes and document numbers are (the no-break
// space of a grouped number joins its digits).
bool pareceCodigo(const QString& t)
{
    static const QRegularExpression espaco(QStringLiteral("[ \\t\\r\\n]"));
    return t.size() <= 25 && !t.contains(espaco);
}

// The cells of a window's lists that show a date, a number or a code cut: in every visible grid,
// the rows it holds (a few hundred at most) of its date and number columns, of the columns whose
// captions codigos names, and of those whose every value is a code. *linhas counts the rows
// seen; *vistas gets the captions of the columns looked at.
QStringList valoresCortados(QWidget* janela, const QStringList& codigos, int* linhas, QStringList* vistas)
{
    QStringList f;
    for (Grelhas::Grelha* grelha : janela->findChildren<Grelhas::Grelha*>()) {
        const QTableView* t = grelha->tabela();
        if (!grelha->isVisible() || !t || !t->model())
            continue;
        const QAbstractItemModel* m = t->model();
        const QHeaderView* h = t->horizontalHeader();
        const int n = std::min(m->rowCount(), 500);
        *linhas += n;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) <= 0)
                continue;
            const QString legenda = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
            const QVariant tipo = m->headerData(c, Qt::Horizontal, Grelhas::PapelTipo);
            const auto k = tipo.isValid() ? static_cast<Grelhas::TipoColuna>(tipo.toInt()) : Grelhas::TipoColuna::Texto;
            bool olha = k == Grelhas::TipoColuna::Data || k == Grelhas::TipoColuna::Numero || codigos.contains(legenda);
            if (!olha && (k == Grelhas::TipoColuna::Texto || k == Grelhas::TipoColuna::Lista)) {
                bool algum = false;
                bool todos = true;
                for (int r = 0; r < n && todos; ++r) {
                    const QString v = m->index(r, c).data().toString();
                    algum = algum || !v.isEmpty();
                    todos = v.isEmpty() || pareceCodigo(v);
                }
                olha = algum && todos;
            }
            if (!olha)
                continue;
            *vistas << legenda;
            for (int r = 0; r < n; ++r) {
                const QModelIndex i = m->index(r, c);
                if (!i.data().toString().isEmpty() && celulaCortada(t, i)) {
                    f << QStringLiteral("%1 \"%2\" row %3 \"%4\" cut in %5 px").arg(grelha->objectName(), legenda).arg(r)
                             .arg(i.data().toString()).arg(h->sectionSize(c));
                    break;
                }
            }
        }
    }
    return f;
}

// The texts cut in a window, with every page of its tabs and stacks brought forward in turn.
QStringList textosCortadosEmTodasAsPaginas(QWidget* janela)
{
    QStringList f = textosCortados(janela);
    for (QStackedWidget* pilha : janela->findChildren<QStackedWidget*>()) {
        if (!pilha->isVisible())
            continue;
        const int antes = pilha->currentIndex();
        for (int i = 0; i < pilha->count(); ++i) {
            if (i == antes)
                continue;
            tornaVisivel(pilha->widget(i));
            f << textosCortados(pilha->widget(i));
        }
        if (antes >= 0)
            tornaVisivel(pilha->widget(antes));
    }
    f.removeDuplicates();
    return f;
}

} // namespace

class TstJanelasNaArea : public QObject {
    Q_OBJECT
    // The window manager of the suite's X server.
    QProcess m_gestor;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            qWarning("no window manager (openbox): the frames are checked without title bars");
            return;
        }
        m_gestor.setProcessChannelMode(QProcess::ForwardedChannels);
        m_gestor.start(openbox, {QStringLiteral("--sm-disable")});
        QVERIFY(m_gestor.waitForStarted());
        // Managing windows once a window shown gets its frame (one shown before it started
        // may never tell its own).
        bool enquadra = false;
        for (int i = 0; i < 20 && !enquadra; ++i) {
            QWidget sonda;
            sonda.resize(200, 100);
            sonda.show();
            enquadra = QTest::qWaitFor([&sonda] { return sonda.frameGeometry() != sonda.geometry(); }, 500);
        }
        QVERIFY(enquadra);
    }
    void cleanupTestCase()
    {
        if (m_gestor.state() != QProcess::NotRunning) {
            m_gestor.terminate();
            m_gestor.waitForFinished(5000);
        }
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A question asked by a record window of its own, and by a window in the work area, opens
    // centred over it (not at the area's corner, nor over the whole main window), inside the
    // area.
    void perguntaSobreQuemPergunta()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QRect area = areaGlobal(m);
        const bool gestor = m_gestor.state() == QProcess::Running;
        const auto verifica = [&](QWidget* quem, const QRect& sobre) {
            quem->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(quem->window()));
            quem->setFocus();
            const QRect caixa = molduraDaPergunta(
                gestor,
                [] {
                    Prompt::mensagem(QStringLiteral("Deseja continuar?"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                                     QString(), 1);
                },
                [&](const QRect& c) { return malColocada(c, area, sobre).isEmpty(); });
            const QString mal = malColocada(caixa, area, sobre);
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        };

        // The third party record, a window of its own.
        QPointer<QWidget> ficha = m.abreJanela(QStringLiteral("FrmTerceirosFicha"));
        QVERIFY(ficha);
        // Framed and placed by the program, however late a busy desktop frames it; its frame as
        // the window manager tells it now (the widget's own may still be the one the window
        // manager drew while it took the window in).
        static_cast<void>(QTest::qWaitFor(
            [&] { return (!gestor || Colocacao::margensConhecidas(ficha)) && area.contains(molduraNoEcra(ficha)); }, kEnquadraMs));
        verifica(ficha->findChild<QWidget*>(QStringLiteral("TxtNome")), molduraNoEcra(ficha));

        // A message at the end of a run whose progress window has just closed, no window active
        // for the moment (the backup's "BackUp concluído."): over the window the user was in.
        {
            QWidget progresso(ficha, Qt::Window);
            progresso.setGeometry(QRect(area.topLeft() + QPoint(20, 20), QSize(160, 60)));
            progresso.show();
            progresso.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&progresso));
            progresso.hide();
            const QRect sobre = molduraNoEcra(ficha);
            const QRect caixa = molduraDaPergunta(gestor, [] { Prompt::mensagem(QString::fromUtf8("BackUp concluído.")); },
                                                  [&](const QRect& c) { return malColocada(c, area, sobre).isEmpty(); });
            const QString mal = malColocada(caixa, area, sobre);
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        }
        // The same message while the run's modal progress window is still the modal window but
        // out of sight (minimised): over the window the user sees, not over the progress window.
        {
            QDialog progresso(ficha, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
            progresso.setWindowModality(Qt::ApplicationModal);
            progresso.setGeometry(QRect(area.topLeft() + QPoint(20, 20), QSize(160, 60)));
            progresso.show();
            QVERIFY(QTest::qWaitForWindowExposed(&progresso));
            progresso.showMinimized();
            QTRY_VERIFY(progresso.isMinimized());
            QCOMPARE(QApplication::activeModalWidget(), &progresso);
            const QRect sobre = molduraNoEcra(ficha);
            // The box looked at from inside its loop once framed and placed (the progress window,
            // modal before it, is passed over), then left.
            QPointer<QWidget> dono;
            QRect caixa;
            QTimer olhador;
            olhador.setInterval(20);
            QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
                auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!b)
                    return;
                olhador.stop();
                dono = b->parentWidget();
                caixa = molduraQuandoColocada(
                    b, gestor, [&](const QRect& r) { return malColocada(r, area, sobre).isEmpty(); }, kEnquadraMs);
                fotografa(QStringLiteral("mensagem-progresso-minimizado"));
                b->reject();
            });
            olhador.start();
            Prompt::mensagem(QString::fromUtf8("BackUp concluído."));
            QCOMPARE(dono.data(), static_cast<QWidget*>(ficha.data()));
            const QString mal = malColocada(caixa, area, sobre);
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        }
        ficha->close();

        // A receipt, in the work area, moved off its centre.
        QPointer<QWidget> recibo = m.abreJanela(QStringLiteral("FrmRecibos"));
        QVERIFY(recibo);
        auto* s = qobject_cast<QMdiSubWindow*>(recibo->parentWidget());
        QVERIFY(s);
        s->resize(600, 400);
        s->move(0, 0);
        verifica(recibo->findChild<QWidget*>(QStringLiteral("TxtCli")), QRect(s->mapToGlobal(QPoint(0, 0)), s->size()));
        s->close();
        m.close();
    }

    // The backup's "BackUp concluído.", told at the end of a run whose progress window has just
    // closed, opens over the backup window (a window of its own), inside the work area, as the
    // restore's message does: the backup run from the window as the user runs it, with the
    // program's message boxes.
    void copiaConcluidaSobreAJanela()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresas"));
        OVINTRA_EXECUTA(empresa.principal(),
                        QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (%1, 'Loja Um')").arg(empresa.codigo()));
        // Rows enough for the run to last a few seconds: its progress window comes forward, takes
        // the focus and closes before the message.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                                                     "INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) SELECT i, 'Familia ' || i, 0 FROM n"));
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QRect area = areaGlobal(m);
        const bool gestor = m_gestor.state() == QProcess::Running;
        // A window of its own.
        m.abreJanela(QStringLiteral("FrmCopias"));
        QPointer<FrmCopias> copias = FrmCopias::instancia();
        QVERIFY(copias);
        QVERIFY(QTest::qWaitForWindowExposed(copias));
        if (gestor)
            static_cast<void>(QTest::qWaitFor([&copias] { return Colocacao::margensConhecidas(copias); }, kEnquadraMs));
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        copias->mudaPasta(pasta.path());
        copias->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(copias));
        const QRect sobre = molduraNoEcra(copias);
        // The message, once framed and where the program leaves it, looked at from inside its loop
        // and left (the run's progress window, modal too, comes and goes before it).
        QString texto;
        QRect caixa;
        QTimer olhador;
        olhador.setInterval(20);
        QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!b || !texto.isEmpty())
                return;
            olhador.stop();
            texto = b->text();
            caixa = molduraQuandoColocada(
                b, gestor, [&](const QRect& r) { return malColocada(r, area, sobre).isEmpty(); }, kEnquadraMs);
            fotografa(QStringLiteral("133-copia-concluida"));
            b->reject();
        });
        olhador.start();
        QTest::mouseClick(copias->CmdB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!texto.isEmpty(), 30000);
        QVERIFY2(texto.startsWith(QString::fromUtf8("BackUp concluído.")), qPrintable(texto));
        const QString mal = malColocada(caixa, area, sobre);
        QVERIFY2(mal.isEmpty(), qPrintable(mal));
        QTRY_VERIFY_WITH_TIMEOUT(copias && !copias->emCurso(), 30000);
        Moldura::fecha(copias);
    }

    // A window of its own that the program brings into the area as it opens (the SQL console,
    // sized from the main window, wider than the area; a third party's record) lies inside the
    // area with its frame, however the window manager frames it: here it first tells the frame
    // it tells in passing while it takes the window into it (the window in the frame's corner,
    // the borders not yet told), the program having its looks meanwhile, then frames it.
    void molduraDePassagem_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("FrmUtilTSql") << QStringLiteral("FrmUtilTSql");
        QTest::newRow("FrmTerceirosFicha") << QStringLiteral("FrmTerceirosFicha");
    }
    void molduraDePassagem()
    {
        QFETCH(QString, nome);
        if (QGuiApplication::platformName() != QLatin1String("xcb") || m_gestor.state() != QProcess::Running)
            QSKIP("needs the X server and its window manager");
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());
        xcb_connection_t* c = x11->connection();
        const char* nomeAtomo = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* atomo =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nomeAtomo)), nomeAtomo), nullptr);
        QVERIFY(atomo);
        const xcb_atom_t extensoes = atomo->atom;
        std::free(atomo);

        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QVERIFY(QTest::qWaitFor([&m] { return Colocacao::margensConhecidas(&m); }, kEnquadraMs));
        const QRect fm = molduraNoEcra(&m);
        const QMargins borda(m.geometry().left() - fm.left(), m.geometry().top() - fm.top(), fm.right() - m.geometry().right(),
                             fm.bottom() - m.geometry().bottom());
        // The window manager held while the window opens; let go whatever the test meets.
        const qint64 gestor = m_gestor.processId();
        struct Solta {
            qint64 pid;
            ~Solta() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
        } solta{gestor};
        QCOMPARE(::kill(static_cast<pid_t>(gestor), SIGSTOP), 0);
        QPointer<QWidget> janela = m.abreJanela(nome);
        if (!janela)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == nome && w->isVisible())
                    janela = w;
        QVERIFY(janela);
        QVERIFY(janela->isWindow());
        // The frame of the size it will have, the window in its corner (left, right, top, bottom).
        const uint32_t passagem[4] = {0, static_cast<uint32_t>(borda.left() + borda.right()), 0,
                                      static_cast<uint32_t>(borda.top() + borda.bottom())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(janela->winId()), extensoes, XCB_ATOM_CARDINAL, 32, 4,
                            passagem);
        xcb_flush(c);
        QVERIFY(QTest::qWaitFor(
            [&janela, &passagem] {
                return janela && janela->windowHandle()->frameMargins() == QMargins(0, 0, int(passagem[1]), int(passagem[3]));
            },
            kEnquadraMs));
        // The program's looks at the frame have their turn.
        QTest::qWait(200);
        QCOMPARE(::kill(static_cast<pid_t>(gestor), SIGCONT), 0);
        QVERIFY(QTest::qWaitFor([&janela] { return !janela || Colocacao::margensConhecidas(janela); }, kEnquadraMs));
        QVERIFY(janela);
        fotografa(QStringLiteral("moldura-passagem-") + nome);
        const QStringList f = falhasQuandoColocada(m, janela);
        QVERIFY2(f.isEmpty(), qPrintable(f.join(QStringLiteral("; "))));
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        Moldura::fecha(janela);
    }

    // A window the window manager frames late (a busy desktop, after more than a second) is
    // still placed once its frame is known, within the placement's few seconds: a window kept
    // from the window manager, then told it has no frame.
    void enquadradaTarde()
    {
        QWidget janela(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint);
        janela.resize(200, 100);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(!Colocacao::margensConhecidas(&janela));
        bool colocada = false;
        Colocacao::aoEnquadrar(&janela, [&colocada] { colocada = true; });
        QTest::qWait(1500);
        QVERIFY(!colocada);
        // In one step, the placement not looking in between: hidden by the change, shown again.
        janela.setWindowFlag(Qt::FramelessWindowHint);
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(colocada, 30000);
    }

    // A window the program places as it opens ends where the program placed it, whatever order
    // the window manager deals with it in: on a busy desktop the window manager may take the
    // window in at the spot its native window was made at (before the program placed it), past
    // the program's last placement, and never tell the toolkit. A message box and a dialog
    // centred over the window they belong to, and a window of the catalogue brought into the
    // work area: the window manager held while the window opens, its frame told and the program
    // having its looks meanwhile; let go, it takes the window back to that spot. Read from the X
    // server. A move the user makes afterwards stands.
    void ficaOndeColocada_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::newRow("mensagem") << QStringLiteral("mensagem");
        QTest::newRow("dialogo") << QStringLiteral("dialogo");
        QTest::newRow("FrmUtilTSql") << QStringLiteral("FrmUtilTSql");
    }
    void ficaOndeColocada()
    {
        QFETCH(QString, janela);
        if (QGuiApplication::platformName() != QLatin1String("xcb") || m_gestor.state() != QProcess::Running)
            QSKIP("needs the X server and its window manager");
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());
        xcb_connection_t* c = x11->connection();
        const xcb_atom_t extensoes = atomoX(c, "_NET_FRAME_EXTENTS");
        QVERIFY(extensoes != XCB_ATOM_NONE);

        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QVERIFY(QTest::qWaitFor([&m] { return Colocacao::margensConhecidas(&m); }, kEnquadraMs));
        const QRect area = areaGlobal(m);
        const QMargins borda = m.windowHandle()->frameMargins();
        QWidget dono(&m, Qt::Window);
        dono.setGeometry(QRect(area.topLeft() + QPoint(300, 200), QSize(600, 400)));
        dono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dono));
        QVERIFY(QTest::qWaitFor([&dono] { return Colocacao::margensConhecidas(&dono); }, kEnquadraMs));

        // The window manager held while the window opens; let go whatever the test meets.
        const qint64 gestor = m_gestor.processId();
        struct Solta {
            qint64 pid;
            ~Solta() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
        } solta{gestor};
        QCOMPARE(::kill(static_cast<pid_t>(gestor), SIGSTOP), 0);
        QPointer<QWidget> w;
        if (janela == QLatin1String("mensagem")) {
            auto* b = new QMessageBox(QMessageBox::Information, QStringLiteral("Cópias"), QString::fromUtf8("BackUp concluído."),
                                      QMessageBox::Ok, &dono);
            b->setAttribute(Qt::WA_DeleteOnClose);
            b->open();
            w = b;
        } else if (janela == QLatin1String("dialogo")) {
            auto* d = new QDialog(&dono);
            d->setAttribute(Qt::WA_DeleteOnClose);
            auto* l = new QVBoxLayout(d);
            l->addWidget(new QLabel(QStringLiteral("Pasta da cópia"), d));
            l->addWidget(new QLineEdit(d));
            l->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d));
            d->open();
            w = d;
        } else {
            w = m.abreJanela(janela);
            if (!w)
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->objectName() == janela && t->isVisible())
                        w = t;
        }
        QVERIFY(w);
        QVERIFY(w->isWindow());
        // Where its native window was made: the X server holds it there until the window manager
        // applies the program's placement.
        const QPoint criada = naOrigemX(c, w);
        // Its frame told while the window manager is held; the program has its looks at it
        // meanwhile.
        const uint32_t moldura[4] = {static_cast<uint32_t>(borda.left()), static_cast<uint32_t>(borda.right()),
                                     static_cast<uint32_t>(borda.top()), static_cast<uint32_t>(borda.bottom())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), extensoes, XCB_ATOM_CARDINAL, 32, 4,
                            moldura);
        xcb_flush(c);
        QVERIFY(QTest::qWaitFor([&w] { return w && Colocacao::margensConhecidas(w); }, kEnquadraMs));
        QTest::qWait(200);
        QVERIFY(w);
        QVERIFY2(w->geometry().topLeft() != criada, "the program did not move the window from where it was made");
        // The window manager, let go, takes the window where it was made, past the program's
        // placement; a window of the test's own, moved through it after that, tells when it has.
        const uint32_t canto[2] = {static_cast<uint32_t>(criada.x()), static_cast<uint32_t>(criada.y())};
        xcb_configure_window(c, static_cast<xcb_window_t>(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, canto);
        SinalX sinal(c);
        QCOMPARE(::kill(static_cast<pid_t>(gestor), SIGCONT), 0);
        QVERIFY2(QTest::qWaitFor([&sinal] { return sinal.passou(); }, kEnquadraMs), "the window manager did not move the test's window");
        const auto noEcra = [&] { return QRect(naOrigemX(c, w), w->size()).marginsAdded(borda); };
        const auto mal = [&]() -> QString {
            if (!w)
                return QStringLiteral("closed");
            const QRect r = noEcra();
            if (r.topLeft() + QPoint(borda.left(), borda.top()) != w->geometry().topLeft())
                return QStringLiteral("the X server has it at %1,%2, the toolkit at %3,%4")
                    .arg(r.x() + borda.left()).arg(r.y() + borda.top()).arg(w->geometry().x()).arg(w->geometry().y());
            if (qobject_cast<QDialog*>(w.data()) && janela != QLatin1String("FrmUtilTSql"))
                return malColocada(r, area, dono.frameGeometry());
            if (!area.contains(r))
                return QStringLiteral("frame %1,%2 %3x%4 outside the area").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            return {};
        };
        QString f = mal();
        if (!f.isEmpty() && QTest::qWaitFor([&] { return mal().isEmpty(); }, kEnquadraMs))
            f.clear();
        QVERIFY2(f.isEmpty(), qPrintable(f));
        fotografa(QStringLiteral("fica-onde-colocada-") + janela);

        // Moved by the user afterwards: it stays where the user left it.
        const QPoint movida = w->geometry().topLeft() - QPoint(60, 40);
        const uint32_t ali[2] = {static_cast<uint32_t>(movida.x()), static_cast<uint32_t>(movida.y())};
        xcb_configure_window(c, static_cast<xcb_window_t>(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, ali);
        SinalX depois(c);
        QVERIFY(QTest::qWaitFor([&depois] { return depois.passou(); }, kEnquadraMs));
        QTest::qWait(300);
        QVERIFY(w);
        QCOMPARE(naOrigemX(c, w), movida);
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->reject();
        else
            Moldura::fecha(w);
    }

    // The navigation panel dragged as wide as the main window lets it, at 1366x768: every window
    // of the catalogue, its dialogs and the document editor can still be reached whole, a window
    // of its own on the screen with its buttons, a window in the work area inside it or the area
    // scrolling to it. None pushes its frame off the screen.
    void navegadorNaLarguraMaxima()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const int largura = larguraMaximaNavegador(m);
        QVERIFY2(largura > EstadoPrograma::kLarguraNavegador, qPrintable(QString::number(largura)));
        QStringList erros;
        for (const QString& nome : Catalogo::programa().nomes())
            if (!comJanela(m, prompt, nome, [&](QWidget* w) {
                    if (const QStringList f = foraDeAlcance(m, w); !f.isEmpty())
                        erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
                }))
                erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
        QPointer<FrmStkMov> editor = abreFactura(m);
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        if (const QStringList f = foraDeAlcance(m, editor); !f.isEmpty())
            erros << QStringLiteral("FrmStkMov: ") + f.join(QStringLiteral("; "));
        fotografa(QStringLiteral("att-navegador-maximo-editor"));
        editor->documento().bAlterado = false;
        Moldura::fecha(editor);
        // Each on a line of its own: the list is longer than a failure's message holds.
        for (const QString& e : std::as_const(erros))
            qWarning("%s", qPrintable(e));
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("navigation panel %1 twips: %2 windows out of reach (listed above)").arg(largura).arg(erros.size())));
    }

    // The document editor (a window of its own, the widest record) opened beside the navigation
    // panel at the widths a user drags it to, from its first width up to as wide as the main
    // window lets it: its frame, its close button and its buttons stay on the screen.
    void editorComNavegadorLargo_data()
    {
        QTest::addColumn<int>("twips");
        QTest::newRow("primeira") << EstadoPrograma::kLarguraNavegador;
        QTest::newRow("6000") << 6000;
        QTest::newRow("9000") << 9000;
        QTest::newRow("maxima") << -1;
    }
    void editorComNavegadorLargo()
    {
        QFETCH(int, twips);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        if (twips < 0)
            twips = larguraMaximaNavegador(m);
        m.Abar->defineLarguraBanda(QStringLiteral("Navegador"), twips);
        QTest::qWait(100);
        QCOMPARE(m.Abar->larguraBanda(QStringLiteral("Navegador")), twips);
        QPointer<FrmStkMov> editor = abreFactura(m);
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(umaLinha(*editor, 1164686688.79));
        const QStringList f = foraDeAlcance(m, editor);
        fotografa(QStringLiteral("att-editor-navegador-") + QString::fromLatin1(QTest::currentDataTag()));
        editor->documento().bAlterado = false;
        Moldura::fecha(editor);
        QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("navigation panel %1 twips: ").arg(twips) + f.join(QStringLiteral("; "))));
    }

    void cabemNaArea()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // The administrator, who may open every window.
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");

        QStringList erros;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            QStringList f;
            QPointer<QWidget> aberta;
            if (j->dialogo) {
                // A dialog runs modal: looked at, then closed, from inside its loop.
                bool visto = false;
                QTimer olhador;
                olhador.setInterval(20);
                QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
                    QWidget* d = QApplication::activeModalWidget();
                    if (!d || visto)
                        return;
                    visto = true;
                    olhador.stop();
                    f = falhasQuandoColocada(m, d);
                    if (!pasta.isEmpty())
                        d->grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
                    if (auto* dl = qobject_cast<QDialog*>(d))
                        dl->reject();
                    else
                        d->close();
                });
                olhador.start();
                // A dialog its command opens as a window of its own comes back shown.
                aberta = m.abreJanela(nome);
                olhador.stop();
                if (aberta && !visto) {
                    visto = true;
                    f = falhasQuandoColocada(m, aberta);
                }
                if (!visto)
                    f << QStringLiteral("did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
                prompt.limpa();
            } else {
                aberta = m.abreJanela(nome);
                if (!aberta) {
                    // A single window already open is brought forward instead.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == nome)
                            aberta = w;
                }
                if (!aberta) {
                    erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
                    prompt.limpa();
                    continue;
                }
                f = falhasQuandoColocada(m, aberta);
                if (!pasta.isEmpty())
                    (aberta->isWindow() ? aberta->grab() : m.grab()).save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
            }
            if (!f.isEmpty())
                erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
            // Closed again, whatever it asks.
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            if (aberta)
                Moldura::fecha(aberta);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                s->close();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &m && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
                    w->close();
            QTest::qWait(10);
        }
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // Every money box of every window of the catalogue, and of the document editor, filled with
    // the largest amount ("-999 999 999 999,99"), shows it whole, the window inside the area.
    void dinheiroInteiro()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QCOMPARE(Controlos::textoMaiorValor(), QString::fromUtf8("-999\u00a0999\u00a0999\u00a0999,99"));
        QStringList erros;
        QStringList comDinheiro;
        const auto verifica = [&](const QString& nome, QWidget* w) {
            if (!w)
                return;
            QTest::qWait(50);
            int caixas = 0;
            const QStringList f = dinheiroCortado(w, &caixas);
            if (caixas > 0)
                comDinheiro << nome;
            if (!f.isEmpty())
                erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
            // Widened for its amounts, the window still fits the screen.
            if (const QString fora = caixas > 0 ? foraDoEcra(w) : QString(); !fora.isEmpty())
                erros << nome + QStringLiteral(": ") + fora;
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            Moldura::fecha(w);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                s->close();
            QTest::qWait(10);
        };
        // A dialog of the catalogue too, looked at while it runs.
        for (const QString& nome : Catalogo::programa().nomes()) {
            if (!Catalogo::programa().janela(nome)->dialogo) {
                verifica(nome, m.abreJanela(nome));
                continue;
            }
            comJanela(m, prompt, nome, [&](QWidget* d) {
                int caixas = 0;
                const QStringList f = dinheiroCortado(d, &caixas);
                if (caixas > 0)
                    comDinheiro << nome;
                if (!f.isEmpty())
                    erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
            });
        }
        // An invoice of 1 234 500,00 shows its totals whole and grouped.
        QPointer<FrmStkMov> editor = abreFactura(m);
        QVERIFY(editor);
        {
            QVERIFY(umaLinha(*editor, 1234500.0));
            const QString esperado = QString::fromUtf8("1\u00a0234\u00a0500,00");
            QCOMPARE(editor->TxtTotMerc->text(), esperado);
            QCOMPARE(editor->TxtTotal->text(), esperado);
            QTest::qWait(200);
            fotografa(QStringLiteral("123-editor-1234500"));
            editor->documento().bAlterado = false;
        }
        verifica(QStringLiteral("FrmStkMov"), editor);
        for (const char* n : {"FrmStkMov", "FrmRecibos", "FrmManContab"})
            QVERIFY2(comDinheiro.contains(QLatin1String(n)), qPrintable(comDinheiro.join(QLatin1Char(','))));
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // Every window of the catalogue at 1366×768, its dialogs too, and the document editor as the
    // register opens it for each document type, with every number box holding the largest value
    // it takes (an amount or a
    // price -999 999 999 999,99, a quantity or a stock of its column's size, a percentage 100,00,
    // a code or a count the largest its validator or its range allows): each box shows it whole,
    // and the window's frame and buttons lie inside the main window's work area. A number box
    // that tells no largest value is a fault. The editor, with a line of 1 164 686 688,79, shows
    // the line's price and value whole in its grid, grouped as the totals are (pictured).
    void maioresValores()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QStringList erros;
        int caixas = 0;
        const auto olha = [&](const QString& nome, QWidget* w) {
            QTest::qWait(50);
            QStringList f;
            for (QWidget* c : caixasDeNumeros(w)) {
                ++caixas;
                if (const QString n = maiorNaoCabe(c); !n.isEmpty())
                    f << n;
            }
            f << falhasQuandoColocada(m, w);
            f.removeDuplicates();
            if (!f.isEmpty())
                erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
        };
        for (const QString& nome : Catalogo::programa().nomes())
            if (!comJanela(m, prompt, nome, [&](QWidget* w) { olha(nome, w); }))
                erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');

        QPointer<FrmStkMov> editor = abreFactura(m);
        QVERIFY(editor);
        QVERIFY(umaLinha(*editor, 1164686688.79));
        const QString esperado = QString::fromUtf8("1\u00a0164\u00a0686\u00a0688,79");
        QCOMPARE(editor->TxtTotal->text(), esperado);
        QTableView* t = editor->Grid->tabela();
        for (const int c : {int(Movimentos::ColPreco), int(Movimentos::ColValor)}) {
            const QModelIndex i = t->model()->index(0, c);
            QCOMPARE(i.data().toString(), esperado);
            QVERIFY2(!celulaCortada(t, i), qPrintable(QStringLiteral("column %1 cut in %2 px").arg(c).arg(t->columnWidth(c))));
        }
        QTest::qWait(200);
        fotografa(QStringLiteral("133-editor-1164686688,79"));
        olha(QStringLiteral("FrmStkMov"), editor);
        editor->documento().bAlterado = false;
        Moldura::fecha(editor);

        // The editor of every document type of the company, each new, as the register opens it
        // from the type's tab: each type sets the editor up its own way.
        QPointer<FrmMan> registo = qobject_cast<FrmMan*>(m.abreJanela(QStringLiteral("FrmMan")));
        QVERIFY(registo);
        int tipos = 0;
        for (int aba = 1; aba <= 5; ++aba) {
            if (Manutencao::editorDaAba(aba) != Manutencao::Editor::Movimentos)
                continue;
            registo->mostraAba(aba);
            for (int i = 0; i < registo->CmbDoc->count(); ++i) {
                registo->CmbDoc->setCurrentIndex(i);
                QPointer<QWidget> e = registo->AbreDocumento(2);
                if (!e) {
                    erros << registo->CmbDoc->itemText(i) + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|'))
                                 + QLatin1Char(')');
                    continue;
                }
                ++tipos;
                olha(QStringLiteral("FrmStkMov ") + registo->CmbDoc->itemText(i), e);
                for (int r = 0; r < 5; ++r)
                    prompt.responde(Prompt::Sim);
                Moldura::fecha(e);
            }
        }
        QVERIFY(tipos >= 5);
        Moldura::fecha(registo);
        QVERIFY(caixas > 100);
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // Every box that shows or takes an amount of money, in the catalogue's windows and in the
    // windows and dialogs they open, is a money box: marked as one, and filled with the largest
    // amount it shows it whole, its window still inside the screen. The table lists the boxes by
    // their window, so a box that is not made a money box is found.
    void caixasDeDinheiro_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QStringList>("caixas");
        const auto linha = [](const char* janela, const QStringList& caixas) {
            QTest::newRow(janela) << QString::fromLatin1(janela) << caixas;
        };
        linha("FrmProdutosFicha", {QStringLiteral("txtPreco(1)"), QStringLiteral("txtPreco(2)"), QStringLiteral("txtPreco(3)"),
                                   QStringLiteral("txtPrecoCIva(1)"), QStringLiteral("txtPrecoCIva(2)"), QStringLiteral("txtPrecoCIva(3)"),
                                   QStringLiteral("txtPMC"), QStringLiteral("txtUPC"), QStringLiteral("txtPCF"), QStringLiteral("txtExPMC"),
                                   QStringLiteral("txtExUPC"), QStringLiteral("txtExPCF"), QStringLiteral("txtTotalC")});
        linha("FrmTerceirosFicha", {QStringLiteral("TxtPlafond"), QStringLiteral("TxtValAv")});
        linha("FrmRecibos", {QStringLiteral("TxtTot")});
        linha("FrmManContab", {QStringLiteral("TxtTot"), QStringLiteral("TxtTot2")});
        linha("FrmCcoMov", {QStringLiteral("TxtDeb"), QStringLiteral("TxtCre")});
        linha("FrmCheques", {QStringLiteral("TxtValor")});
        linha("FrmAnCV", {QStringLiteral("TxtMin")});
        linha("FrmMapRec", {QStringLiteral("TxtMin")});
        linha("FrmConvE", {QStringLiteral("TxtVal(0)"), QStringLiteral("TxtVal(1)")});
        // Windows the catalogue's windows open.
        linha("FrmStkMov", {QStringLiteral("TxtTotMerc"), QStringLiteral("TxtTotDesc"), QStringLiteral("TxtTotIVA"),
                            QStringLiteral("TxtRetV"), QStringLiteral("TxtTotal")});
        linha("FrmRecibosAltera", {QStringLiteral("TxtVDesc"), QStringLiteral("TxtVReg"), QStringLiteral("txtVRet"), QStringLiteral("TxtVRec")});
        linha("frmCcoMov2", {QStringLiteral("TxtDeb"), QStringLiteral("TxtCre")});
        linha("FrmCcoLetrasMan", {QStringLiteral("TxtValor")});
        linha("FrmTerceirosDesc", {QStringLiteral("TxtPreco")});
        linha("FrmTerceirosDescAlt", {QStringLiteral("TxtPreco")});
    }
    void caixasDeDinheiro()
    {
        QFETCH(QString, janela);
        QFETCH(QStringList, caixas);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QStringList erros;
        const auto olha = [&](QWidget* w) {
            QVERIFY(w);
            for (const QString& nome : std::as_const(caixas)) {
                QWidget* e = nullptr;
                for (QWidget* c : w->findChildren<QWidget*>(nome))
                    if (qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c))
                        e = c;
                if (!e) {
                    erros << nome + QStringLiteral(": not found");
                    continue;
                }
                tornaVisivel(e);
                if (!e->property(Controlos::kPropriedadeDinheiro).toBool())
                    erros << nome + QStringLiteral(": not a money box");
                if (const QString n = dinheiroNaoCabe(e); !n.isEmpty())
                    erros << n;
            }
            QTest::qWait(50);
            if (const QString fora = foraDoEcra(w); !fora.isEmpty())
                erros << fora;
            fotografa(QStringLiteral("123b-dinheiro-") + janela);
        };
        QSqlDatabase bd = ModBD::bdEmpresa();
        // A window of its own, looked at, then closed whatever it asks.
        const auto propria = [&](QWidget* w) {
            QPointer<QWidget> j = w;
            j->show();
            QVERIFY(QTest::qWaitForWindowExposed(j));
            olha(j);
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            if (j)
                Moldura::fecha(j);
            delete j.data();
        };
        if (Catalogo::programa().tem(janela)) {
            QVERIFY(comJanela(m, prompt, janela, olha));
        } else if (janela == QLatin1String("FrmStkMov")) {
            QPointer<FrmStkMov> editor = abreFactura(m);
            QVERIFY(editor);
            olha(editor);
            editor->documento().bAlterado = false;
            Moldura::fecha(editor);
        } else if (janela == QLatin1String("FrmRecibosAltera")) {
            propria(new FrmRecibosAltera(bd, Recibos::LinhaRecibo{}, [](const Recibos::LinhaRecibo&) {}));
        } else if (janela == QLatin1String("frmCcoMov2")) {
            QPointer<FrmCcoMov> lista = qobject_cast<FrmCcoMov*>(m.abreJanela(QStringLiteral("FrmCcoMov")));
            QVERIFY(lista);
            propria(new frmCcoMov2(bd, lista));
            Moldura::fecha(lista);
        } else if (janela == QLatin1String("FrmCcoLetrasMan")) {
            auto* lista = qobject_cast<FrmCcoLetras*>(m.abreJanela(QStringLiteral("FrmCcoLetras")));
            QVERIFY(lista);
            QTest::qWait(50);
            QTest::mouseClick(lista->CmdNovo, Qt::LeftButton);
            QPointer<FrmCcoLetrasMan> letra = lista->janelaLetra();
            QVERIFY(letra);
            olha(letra);
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            Moldura::fecha(letra);
            Moldura::fecha(lista);
        } else if (janela == QLatin1String("FrmTerceirosDesc")) {
            propria(new FrmTerceirosDesc(bd, QStringLiteral("C")));
        } else if (janela == QLatin1String("FrmTerceirosDescAlt")) {
            FrmTerceirosDesc descontos(bd, QStringLiteral("C"));
            propria(new FrmTerceirosDescAlt(bd, &descontos));
        } else {
            QFAIL("no way to open the window");
        }
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // Every window of the catalogue, its dialogs, and the windows a user meets from them (the
    // document editor), at 1366×768 under a window manager: every text a user reads in it is
    // shown whole (textosCortados), on every page of its tabs, and the window stays inside the
    // screen.
    void textosInteiros()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(empresa.bd(), false, QDate::currentDate()));
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QStringList erros;
        const auto olha = [&](const QString& nome, QWidget* w) {
            QTest::qWait(50);
            const QStringList f = textosCortadosEmTodasAsPaginas(w);
            if (!f.isEmpty())
                erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
            if (const QString fora = foraDoEcra(w); !fora.isEmpty())
                erros << nome + QStringLiteral(": ") + fora;
            fotografa(QStringLiteral("123c-") + nome);
        };
        for (const QString& nome : Catalogo::programa().nomes())
            if (!comJanela(m, prompt, nome, [&](QWidget* w) { olha(nome, w); }))
                erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
        QPointer<FrmStkMov> editor = abreFactura(m);
        QVERIFY(editor);
        olha(QStringLiteral("FrmStkMov"), editor);
        editor->documento().bAlterado = false;
        Moldura::fecha(editor);
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // In every window of the catalogue at 1366×768, on the demo company's data, no list shows a
    // date, a number or a code (a document number, a party's or an article's code) cut: each
    // list's column is as wide as its widest such value, whatever width the window gives it.
    // The windows of the table must list rows (the register, the current accounts, a receipt's
    // open items and lines, the third parties, the articles), filled as a user fills them, and
    // show the columns of codes it names; on both kinds of database.
    void valoresInteiros_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("mariadb") << QStringLiteral("mariadb");
    }
    void valoresInteiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(empresa.bd(), false, QDate::currentDate()));
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        struct ComLinhas {
            QString janela;
            QStringList codigos;
            std::function<void(QWidget*)> enche;
        };
        const QList<ComLinhas> tabela{
            {QStringLiteral("FrmMan"), {QStringLiteral("Numero")}, {}},
            {QStringLiteral("FrmCcoMov"), {QStringLiteral("Doc"), QString::fromUtf8("Número")}, {}},
            // A customer's open items, one of them taken into the receipt's lines.
            {QStringLiteral("FrmRecibos"), {QStringLiteral("Doc")}, [](QWidget* w) {
                auto* r = qobject_cast<FrmRecibos*>(w);
                QVERIFY(r);
                r->TxtCli->setText(QStringLiteral("1"));
                r->BuscaNome();
                r->tomaItem(0);
             }},
            // The customers, and the articles of every family, as the navigation panel lists them.
            {QStringLiteral("FrmTerceiros"), {}, [](QWidget* w) {
                auto* l = dynamic_cast<Janelas::ListaPorGrupo*>(w);
                QVERIFY(l);
                l->defineGrupo(QStringLiteral("CLI"));
                l->Carrega();
             }},
            {QStringLiteral("FrmProdutos"), {}, [](QWidget* w) {
                auto* l = dynamic_cast<Janelas::ListaPorGrupo*>(w);
                QVERIFY(l);
                l->defineGrupo(QStringLiteral("0"));
                l->Carrega();
             }},
        };
        QStringList erros;
        QStringList vistas;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const auto t = std::find_if(tabela.begin(), tabela.end(), [&](const ComLinhas& l) { return l.janela == nome; });
            const bool aberta = comJanela(m, prompt, nome, [&](QWidget* w) {
                if (t != tabela.end() && t->enche)
                    t->enche(w);
                QTest::qWait(50);
                int linhas = 0;
                QStringList colunas;
                const QStringList f = valoresCortados(w, t != tabela.end() ? t->codigos : QStringList(), &linhas, &colunas);
                if (!f.isEmpty())
                    erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
                if (t == tabela.end())
                    return;
                vistas << nome;
                if (linhas == 0)
                    erros << nome + QStringLiteral(": its lists hold no row");
                for (const QString& c : t->codigos)
                    if (!colunas.contains(c))
                        erros << nome + QStringLiteral(": no column \"%1\" of codes among %2").arg(c, colunas.join(QLatin1Char(',')));
                fotografa(QStringLiteral("123d-") + nome + (tipo == QLatin1String("sqlite") ? QString() : QLatin1Char('-') + tipo));
            });
            if (!aberta)
                erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
        }
        for (const ComLinhas& l : tabela)
            if (!vistas.contains(l.janela))
                erros << l.janela + QStringLiteral(": not seen");
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // A message box with a short text is as wide as its title needs in a title bar: the title in
    // bold beside the bar's icon and its three buttons (some 128 px at the least), inside the
    // screen.
    void tituloDaCaixaInteiro_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::newRow("protector da base") << QStringLiteral("Protector da base de dados");
        QTest::newRow("protector do software") << QStringLiteral("Protector do software");
        QTest::newRow("erro") << QStringLiteral("Erro");
    }
    void tituloDaCaixaInteiro()
    {
        QFETCH(QString, titulo);
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        QWidget janela;
        janela.setGeometry(300, 200, 600, 400);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QRect moldura;
        int largura = 0;
        QTimer::singleShot(0, [&] {
            QWidget* d = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((d = QApplication::activeModalWidget()) != nullptr, 30000);
            // Framed and placed by the program, however late a busy desktop frames it.
            QTest::qWait(200);
            static_cast<void>(QTest::qWaitFor(
                [d, &janela] {
                    return Colocacao::margensConhecidas(d) && janela.screen()->availableGeometry().contains(molduraNoEcra(d));
                },
                kEnquadraMs));
            largura = d->width();
            moldura = molduraNoEcra(d);
            fotografa(QStringLiteral("123c-caixa-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
            if (auto* dl = qobject_cast<QDialog*>(d))
                dl->reject();
        });
        Prompt::mensagem(QStringLiteral("Gravado."), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, titulo);
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        const int precisa = QFontMetrics(negrito).horizontalAdvance(titulo) + 128;
        QVERIFY2(largura >= precisa, qPrintable(QStringLiteral("%1 px of the %2 its title needs").arg(largura).arg(precisa)));
        QVERIFY(janela.screen()->availableGeometry().contains(moldura));
    }

    // A record window of its own (the third party's record, the document editor) stays above the
    // main window when the user clicks the main window: what the screen shows where the record
    // lies is the record.
    void registoAcimaDaPrincipal()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QList<std::pair<QString, std::function<QWidget*()>>> janelas{
            {QStringLiteral("FrmTerceirosFicha"), [&m] { return m.abreJanela(QStringLiteral("FrmTerceirosFicha")); }},
            {QStringLiteral("FrmStkMov"), [&m] { return static_cast<QWidget*>(abreFactura(m)); }}};
        for (const auto& [nome, abre] : janelas) {
            QPointer<QWidget> registo = abre();
            QVERIFY2(registo && registo->isWindow(), qPrintable(nome));
            QVERIFY(QTest::qWaitForWindowExposed(registo));
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                m.raise();
                m.activateWindow();
                QTest::qWait(500);
                const QRect r(registo->mapToGlobal(QPoint(0, 0)), registo->size());
                const QImage ecra =
                    registo->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
                const QImage propria = registo->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(ecra.size());
                int iguais = 0;
                int vistos = 0;
                for (int y = 0; y < ecra.height(); y += 4)
                    for (int x = 0; x < ecra.width(); x += 4, ++vistos)
                        if (ecra.pixel(x, y) == propria.pixel(x, y))
                            ++iguais;
                fotografa(QStringLiteral("123-acima-") + nome);
                QVERIFY2(iguais * 10 >= vistos * 8,
                         qPrintable(nome + QStringLiteral(": %1 of %2 points the record's").arg(iguais).arg(vistos)));
            }
            for (int i = 0; i < 3; ++i)
                prompt.responde(Prompt::Sim);
            Moldura::fecha(registo);
        }
    }

    // The question about an unsaved edit, as the user meets it: the companion's companies
    // window edited, then "Novo"; a third party's date chosen in its calendar, then the window
    // closed. Each time the question opens over the window that asks (over its middle, each window
    // moved to the side, away from the main window's middle), inside the screen, and "Não" keeps
    // the window open.
    void perguntaSobreEdicao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        // The question shown, looked at over its window, pictured, then answered "Não".
        const auto pergunta = [](QWidget* sobre, const QString& foto, const std::function<void()>& accao) {
            QString texto;
            QRect caixa;
            QTimer::singleShot(0, [&] {
                QWidget* d = nullptr;
                QTRY_VERIFY((d = QApplication::activeModalWidget()) != nullptr);
                // Framed and placed by the program over its window, however late a busy
                // desktop frames it.
                QTest::qWait(50);
                static_cast<void>(QTest::qWaitFor(
                    [d, sobre] {
                        return Colocacao::margensConhecidas(d)
                            && malColocada(molduraNoEcra(d), sobre->screen()->availableGeometry(), molduraNoEcra(sobre)).isEmpty();
                    },
                    kEnquadraMs));
                caixa = molduraNoEcra(d);
                for (QLabel* l : d->findChildren<QLabel*>())
                    texto += l->text();
                fotografa(foto);
                for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                    if (b->text().remove(QLatin1Char('&')) == QString::fromUtf8("Não")) {
                        b->click();
                        return;
                    }
                if (auto* dl = qobject_cast<QDialog*>(d))
                    dl->reject();
            });
            accao();
            QVERIFY2(texto.contains(QStringLiteral("Existem alterações que não foram guardadas")), qPrintable(texto));
            const QString mal = malColocada(caixa, sobre->screen()->availableGeometry(), molduraNoEcra(sobre));
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        };

        // The companion's companies window, on the main database.
        {
            OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresas"));
            OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresa"));
            OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (1, 'Mercearia Central, Lda')"));
            OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (1, 'Mercearia Central, Lda')"));
            FrmEmpresas j(empresa.principal());
            j.show();
            QVERIFY(QTest::qWaitForWindowExposed(&j));
            // Away from the middle of the main window, so that a box over the main window is not
            // taken for one over this window.
            j.move(j.screen()->availableGeometry().right() - molduraNoEcra(&j).width(), j.y());
            j.Abrir(1);
            auto* nome = j.findChild<QLineEdit*>(QStringLiteral("EMPNOME"));
            j.activateWindow();
            nome->setFocus();
            nome->selectAll();
            QTest::keyClicks(nome, QStringLiteral("Mercearia Central e Filhos, Lda"));
            pergunta(&j, QStringLiteral("123-empresas-pergunta"),
                     [&j] { QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton); });
            QCOMPARE(nome->text(), QStringLiteral("Mercearia Central e Filhos, Lda"));
            QVERIFY(j.isVisible());
            Janelas::alteracoesDe(&j)->limpa();
            j.close();
        }

        // A third party's date chosen in its calendar pop-up, then the record closed.
        QPointer<QWidget> ficha = m.abreJanela(QStringLiteral("FrmTerceirosFicha"));
        QVERIFY(ficha);
        QVERIFY(QTest::qWaitForWindowExposed(ficha));
        ficha->move(areaGlobal(m).right() - molduraNoEcra(ficha).width(), ficha->y());
        // The fee's first extra date: its option ticked first, as the user does.
        QDateEdit* data = nullptr;
        for (QDateEdit* d : ficha->findChildren<QDateEdit*>())
            if (d->calendarPopup() && !data)
                data = d;
        QVERIFY(data);
        for (QWidget* p = data; p && !p->isWindow(); p = p->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                t->setCurrentWidget(p);
        for (QCheckBox* c : data->parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
            if (!data->isEnabled() && c->isEnabled()) {
                c->click();
                if (!data->isEnabled())
                    c->click();
            }
        QVERIFY(data->isEnabled());
        Janelas::alteracoesDe(ficha)->limpa();
        // The calendar in the program's language, as the program's start sets it.
        data->calendarWidget()->setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
        ficha->activateWindow();
        {
            QStyleOptionComboBox o;
            o.initFrom(data);
            o.editable = true;
            o.subControls = QStyle::SC_All;
            QTest::mouseClick(data, Qt::LeftButton, {},
                              data->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, data).center());
        }
        auto* vista = data->calendarWidget()->findChild<QTableView*>();
        QVERIFY(vista);
        QTest::qWait(200);
        fotografa(QStringLiteral("123-calendario"));
        QTest::keyClick(vista, Qt::Key_Right);
        QTest::keyClick(vista, Qt::Key_Return);
        pergunta(ficha, QStringLiteral("123-calendario-pergunta"), [&ficha] { ficha->close(); });
        QVERIFY(ficha && ficha->isVisible());
        Janelas::alteracoesDe(ficha)->limpa();
        Moldura::fecha(ficha);
    }

    // The register left open while the user chooses another company lists that company's
    // documents, in its place in the work area.
    void registoAposMudarEmpresa()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        const QDate hoje = QDate::currentDate();
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(empresa.bd(), false, hoje));
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresas"));
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (1, 'Alfa Comercial'), (2, 'Beta Distribuidora')"));
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(2, false));
        ModMain::ctx().iCodEmpresa = 2;
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(ModBD::bdEmpresa(), false, hoje));
        OVINTRA_EXECUTA(ModBD::bdEmpresa(), QStringLiteral("UPDATE vrelcabstk SET NOME_CLIENTE_S = 'Drogaria Beta, Lda'"));
        ModMain::ctx().iCodEmpresa = 1;
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
        ModMain::ctx().dDataTrabalho = hoje;

        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.LeEmpresas());
        m.CmbEmpresa->setCurrentIndex(m.CmbEmpresa->findData(1));
        QVERIFY(m.mostra());
        QPointer<FrmMan> registo = qobject_cast<FrmMan*>(m.abreJanela(QStringLiteral("FrmMan")));
        QVERIFY(registo);
        registo->mostraAba(1);
        registo->TxtData0->setDate(hoje.addDays(-400));
        registo->TxtData1->setDate(hoje.addDays(400));
        QVERIFY(registo->modelo() && registo->modelo()->rowCount() > 0);
        const auto nomes = [&registo] {
            QStringList n;
            for (int r = 0; registo->modelo() && r < registo->modelo()->rowCount(); ++r)
                for (int c = 0; c < registo->modelo()->columnCount(); ++c)
                    if (registo->modelo()->coluna(c).nome.compare(QLatin1String("NOME_CLIENTE_S"), Qt::CaseInsensitive) == 0)
                        n << registo->modelo()->valor(r, c).toString();
            return n;
        };
        QVERIFY(!nomes().contains(QStringLiteral("Drogaria Beta, Lda")));
        const int beta = m.CmbEmpresa->findData(2);
        m.CmbEmpresa->setCurrentIndex(beta);
        emit m.CmbEmpresa->activated(beta);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        QVERIFY(registo);
        QCOMPARE(registo->empresa(), std::optional<qint16>(2));
        QVERIFY(!nomes().isEmpty());
        QCOMPARE(nomes().filter(QStringLiteral("Drogaria Beta, Lda")).size(), nomes().size());
        QTest::qWait(300);
        fotografa(QStringLiteral("123-registo-empresa2"));
        QCOMPARE(falhas(m, registo), QStringList());
        Moldura::fecha(registo);
    }

    // "Letras Manutenção" is no window of the catalogue: it opens from the list of bills'
    // "Novo", taken into the work area beside the list.
    void letraNaArea()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        auto* lista = qobject_cast<FrmCcoLetras*>(m.abreJanela(QStringLiteral("FrmCcoLetras")));
        QVERIFY(lista);
        QTest::qWait(50);
        QTest::mouseClick(lista->CmdNovo, Qt::LeftButton);
        QPointer<FrmCcoLetrasMan> letra = lista->janelaLetra();
        QVERIFY(letra);
        QVERIFY(qobject_cast<QMdiSubWindow*>(letra->parentWidget()));
        QTest::qWait(50);
        const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        if (!pasta.isEmpty())
            m.grab().save(QDir(pasta).filePath(QStringLiteral("FrmCcoLetrasMan.png")));
        const QStringList f = falhas(m, letra);
        QVERIFY2(f.isEmpty(), qPrintable(f.join(QStringLiteral("; "))));
        // Its two grids lie whole inside the area.
        for (QWidget* g : {static_cast<QWidget*>(letra->Grid), static_cast<QWidget*>(letra->GridP)})
            QVERIFY(areaGlobal(m).contains(QRect(g->mapToGlobal(QPoint(0, 0)), g->size())));
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        Moldura::fecha(letra);
        Moldura::fecha(lista);
    }

    // The inventory's filters, the right-hand group included, are seen whole beside its buttons:
    // the strip that holds them does not scroll.
    void inventarioSemRolar()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QPointer<QWidget> inv = m.abreJanela(QStringLiteral("FrmInv"));
        QVERIFY(inv);
        QTest::qWait(50);
        QCOMPARE(falhas(m, inv), QStringList());
        for (QScrollArea* a : inv->findChildren<QScrollArea*>())
            if (a->isVisible())
                QVERIFY2(!a->horizontalScrollBar()->isVisible(), qPrintable(a->objectName()));
        auto* cambios = inv->findChild<QWidget*>(QStringLiteral("CmbCamb"));
        QVERIFY(cambios);
        QVERIFY(areaGlobal(m).contains(QRect(cambios->mapToGlobal(QPoint(0, 0)), cambios->size())));
        Moldura::fecha(inv);
    }
};

OVINTRA_SUITE(TstJanelasNaArea)

} // namespace tst_janelasnaarea
#include "tst_janelasnaarea.moc"
