/*
 * Draws one page of a document at a time and turns toolbar, keyboard and mouse input into page,
 * zoom and print actions. VisorRelatorio holds the state: the document, the 0-based page, the zoom
 * and the tools switched off. FolhaVisor keeps no copy of it and asks the viewer whenever it
 * measures, paints or looks for a link. A change to that state is followed by actualiza(), which
 * brings the page box, the tools and the sheet into line, and a page change is announced with
 * paginaMudou after that.
 */
#include "platform/relatorios/VisorRelatorio.h"

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/ProgressoRelatorio.h"
#include "base/Prompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace Relatorios {

// The page as drawn on screen.
class FolhaVisor : public QWidget {
public:
    explicit FolhaVisor(VisorRelatorio* visor) : QWidget(visor), m_visor(visor)
    {
        // Without tracking, Qt sends move events only while a button is held, and the cursor would
        // not change over a link.
        setMouseTracking(true);
        setBackgroundRole(QPalette::Base);
    }

    // Pixels per twip: at 96 dpi and zoom 1.0 it is 96 / 1440, so a page 11906 twips wide measures
    // 793.7 pixels and ajusta() rounds it up to 794.
    double escala() const { return m_visor->zoom() * logicalDpiX() / 1440.0; }

    void ajusta()
    {
        const auto doc = m_visor->documento();
        if (!doc) {
            resize(0, 0);
            return;
        }
        resize(qCeil(doc->largura() * escala()), qCeil(doc->altura() * escala()));
        // A resize to the same size repaints nothing, so turning to another page of equal size
        // depends on this call.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The local shared_ptr keeps the document alive until the drawing is done.
        const auto doc = m_visor->documento();
        if (!doc)
            return;
        p.scale(escala(), escala());
        doc->desenha(p, m_visor->paginaActual());
    }

    QString ligacaoEm(const QPointF& pos) const
    {
        const auto doc = m_visor->documento();
        if (!doc)
            return {};
        // Goes from pixels back to twips, the reverse of the scale set in paintEvent, so that the
        // point can be tested against the commands' rectangles. Where linked rectangles overlap,
        // the first in the list wins.
        const QPointF t = pos / escala();
        for (const Comando& c : doc->pagina(m_visor->paginaActual()).comandos)
            if (!c.ligacao.isEmpty() && c.rect.contains(t))
                return c.ligacao;
        return {};
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        setCursor(ligacaoEm(e->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A copy of the target, which stays valid even if a slot of ligacaoClicada replaces the
        // document.
        const QString l = ligacaoEm(e->position());
        if (!l.isEmpty())
            emit m_visor->ligacaoClicada(l);
    }

private:
    VisorRelatorio* m_visor;
};

VisorRelatorio::VisorRelatorio(QWidget* pai) : QWidget(pai)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("BarraVisor"));
    layout->addWidget(m_barra);

    // Creates a button and records it in m_ferramentas under its object name, the key that
    // ferramenta(), desligaFerramenta() and actualiza() use. Renaming one means changing those
    // names too.
    auto acao = [&](const QString& nome, QStyle::StandardPixmap icone, const QString& dica, auto fn) {
        QAction* a = m_barra->addAction(style()->standardIcon(icone), dica);
        a->setObjectName(nome);
        a->setToolTip(dica);
        connect(a, &QAction::triggered, this, fn);
        m_ferramentas << a;
        return a;
    };
    acao(QStringLiteral("Imprimir"), QStyle::SP_FileIcon, QStringLiteral("Imprimir"), [this] {
        QString erro;
        if (!imprime({}, 1, false, &erro) && !erro.isEmpty())
            Prompt::aviso(erro, QStringLiteral("Protector do software"));
    });
    m_barra->addSeparator();
    acao(QStringLiteral("Primeira"), QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"),
         [this] { irParaPagina(0); });
    acao(QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward, QStringLiteral("Página anterior"),
         [this] { irParaPagina(m_pagina - 1); });
    m_spinPagina = new QSpinBox(this);
    m_spinPagina->setObjectName(QStringLiteral("SpinPagina"));
    m_spinPagina->setMinimum(1);
    QAction* aPagina = m_barra->addWidget(m_spinPagina);
    aPagina->setObjectName(QStringLiteral("Pagina"));
    m_ferramentas << aPagina;
    // The box counts from 1 and the viewer from 0.
    connect(m_spinPagina, &QSpinBox::valueChanged, this, [this](int v) { irParaPagina(v - 1); });
    acao(QStringLiteral("Seguinte"), QStyle::SP_MediaSeekForward, QStringLiteral("Página seguinte"),
         [this] { irParaPagina(m_pagina + 1); });
    acao(QStringLiteral("Ultima"), QStyle::SP_MediaSkipForward, QStringLiteral("Última página"), [this] {
        if (m_doc)
            irParaPagina(m_doc->paginas() - 1);
    });
    m_barra->addSeparator();
    acao(QStringLiteral("ZoomMenos"), QStyle::SP_ArrowDown, QStringLiteral("Reduzir"), [this] { defineZoom(m_zoom / 1.25); });
    m_cmbZoom = new QComboBox(this);
    m_cmbZoom->setObjectName(QStringLiteral("CmbZoom"));
    for (int z : {25, 50, 75, 100, 125, 150, 200, 300})
        m_cmbZoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 3 is the 100% entry, matching the initial m_zoom of 1.0.
    m_cmbZoom->setCurrentIndex(3);
    QAction* aZoom = m_barra->addWidget(m_cmbZoom);
    aZoom->setObjectName(QStringLiteral("Zoom"));
    m_ferramentas << aZoom;
    // activated fires on the user's choice, not when code sets the index.
    connect(m_cmbZoom, &QComboBox::activated, this, [this](int i) { defineZoom(m_cmbZoom->itemData(i).toDouble()); });
    acao(QStringLiteral("ZoomMais"), QStyle::SP_ArrowUp, QStringLiteral("Ampliar"), [this] { defineZoom(m_zoom * 1.25); });

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("AreaPaginas"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_folha = new FolhaVisor(this);
    m_area->setWidget(m_folha);
    layout->addWidget(m_area, 1);
    // Must stay last: it dereferences the page box, the sheet and the tools it looks up by name,
    // so all of them have to exist by now.
    actualiza();
}

VisorRelatorio::~VisorRelatorio() = default;

QAction* VisorRelatorio::ferramenta(const QString& nome) const
{
    for (QAction* a : m_ferramentas)
        if (a->objectName() == nome)
            return a;
    return nullptr;
}

void VisorRelatorio::keyPressEvent(QKeyEvent* e)
{
    if (!m_doc) {
        // Keys not used here go to the base class, which lets them travel on to the parent widget.
        // That includes Home and End without Ctrl.
        QWidget::keyPressEvent(e);
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->key() == Qt::Key_PageDown)
        irParaPagina(m_pagina + 1);
    else if (e->key() == Qt::Key_PageUp)
        irParaPagina(m_pagina - 1);
    else if (e->key() == Qt::Key_Home && ctrl)
        irParaPagina(0);
    else if (e->key() == Qt::Key_End && ctrl)
        irParaPagina(m_doc->paginas() - 1);
    else
        QWidget::keyPressEvent(e);
}

void VisorRelatorio::desligaFerramenta(const QString& nome, bool desligada)
{
    if (desligada)
        m_desligadas.insert(nome);
    else
        m_desligadas.remove(nome);
    actualiza();
}

void VisorRelatorio::defineDocumento(std::shared_ptr<Documento> doc)
{
    m_doc = std::move(doc);
    // Back to the first page before the refresh, as the old index may lie beyond the new document.
    // The signal below goes out even if the page was already 0, because its content is another. A
    // null document empties the sheet and disables navigation and printing.
    m_pagina = 0;
    actualiza();
    emit paginaMudou(m_pagina);
}

void VisorRelatorio::actualizaPaginas()
{
    actualiza();
}

void VisorRelatorio::irParaPagina(int pagina)
{
    if (!m_doc)
        return;
    // The inner qMax keeps the upper bound at 0 for a document that has no pages yet. Callers may
    // pass m_pagina - 1 or + 1 unchecked: at either end the result equals the current page and
    // nothing is emitted.
    pagina = qBound(0, pagina, qMax(0, m_doc->paginas() - 1));
    if (pagina == m_pagina)
        return;
    m_pagina = pagina;
    actualiza();
    emit paginaMudou(m_pagina);
}

void VisorRelatorio::defineZoom(double z)
{
    // Keeps the zoom between 10% and 500%, however often the 1.25 steps are repeated.
    m_zoom = qBound(0.1, z, 5.0);
    actualiza();
}

void VisorRelatorio::actualiza()
{
    const int total = m_doc ? m_doc->paginas() : 0;
    {
        // Without the blocker the box would call irParaPagina in the middle of the refresh. With
        // the box at 20 and a new document of 3 pages, the lower maximum would clamp it to 3 and
        // the viewer would jump to the last page instead of the first.
        const QSignalBlocker b(m_spinPagina);
        // The maximum goes first, or setValue would be clamped to the old one.
        m_spinPagina->setMaximum(qMax(1, total));
        m_spinPagina->setValue(m_pagina + 1);
        // While the report runs, the count so far and "…".
        m_spinPagina->setSuffix(QStringLiteral(" / %1%2").arg(total).arg(m_doc && !m_doc->completo() ? QStringLiteral("…") : QString()));
    }
    const bool tem = total > 0;
    auto activa = [&](const QString& nome, bool sim) {
        // A tool switched off by the window stays off whatever the page state says. The name must
        // be one registered in the constructor, as the result of ferramenta() is used unchecked.
        ferramenta(nome)->setEnabled(sim && !m_desligadas.contains(nome));
    };
    activa(QStringLiteral("Primeira"), tem && m_pagina > 0);
    activa(QStringLiteral("Anterior"), tem && m_pagina > 0);
    activa(QStringLiteral("Seguinte"), tem && m_pagina < total - 1);
    activa(QStringLiteral("Ultima"), tem && m_pagina < total - 1);
    // tem is true only with a document present, so m_doc is not null when completo() is called.
    activa(QStringLiteral("Imprimir"), tem && m_doc->completo());
    for (const QString& nome : {QStringLiteral("Pagina"), QStringLiteral("ZoomMenos"), QStringLiteral("ZoomMais"),
                                QStringLiteral("Zoom")})
        activa(nome, true);
    m_folha->ajusta();
}

bool VisorRelatorio::imprime(const QString& impressora, int copias, bool semDialogo, QString* erro)
{
    if (!m_doc || !m_doc->completo()) {
        if (erro)
            *erro = m_doc ? QStringLiteral("O relatório ainda não terminou.") : QStringLiteral("Não há relatório para imprimir.");
        return false;
    }
    // The callback points into this dialog, so it has to live until the printing returns.
    DialogoProgresso dialogo(this, QStringLiteral("A imprimir o relatório…"));
    return Impressao::imprime(*m_doc, impressora, copias, semDialogo, this, erro, dialogo.progresso());
}

} // namespace Relatorios
