/*
 * Keeps the main window's record band in step with the record windows, and opens the article
 * movements for one third party. A follower object, child of the watched window, waits until that
 * window lies in a work-area frame and then listens to the area. Each activation of the frame goes
 * through actualizaComandos to the Principal found at the top of the parent chain; with no
 * Principal there, nothing happens.
 */
#include "windows/Interfaces.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The destructors live here so that each interface has one type identity in the core
// library, shared by every window that implements it.
namespace Janelas {

ComandosRegisto::~ComandosRegisto() = default;
RegistoDocumentos::~RegistoDocumentos() = default;
ListaPorGrupo::~ListaPorGrupo() = default;
ContagemLista::~ContagemLista() = default;
Principal::~Principal() = default;
OrigemDocumentos::~OrigemDocumentos() = default;
EmissaoDocumentos::~EmissaoDocumentos() = default;
MovimentosTerceiro::~MovimentosTerceiro() = default;

namespace {

// Hooks the band to the window's frame the first time the window shows inside the work area.
class SeguidorComandos : public QObject {
public:
    explicit SeguidorComandos(QWidget* janela) : QObject(janela), m_janela(janela) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_janela && (e->type() == QEvent::Show || e->type() == QEvent::ParentChange))
            liga();
        return false;
    }

private:
    void liga()
    {
        auto* moldura = qobject_cast<QMdiSubWindow*>(m_janela->parentWidget());
        // Show comes again each time the window is shown; the frame already held is skipped, so it
        // is not connected twice.
        if (!moldura || moldura == m_moldura || !moldura->mdiArea())
            return;
        m_moldura = moldura;
        QObject::connect(moldura->mdiArea(), &QMdiArea::subWindowActivated, this,
                         [this, moldura = QPointer<QMdiSubWindow>(moldura)](QMdiSubWindow* activa) {
                             // The null test is needed because subWindowActivated sends null when
                             // no child is active, and the pointer to a destroyed frame is null
                             // too.
                             if (activa && activa == moldura && m_janela)
                                 actualizaComandos(m_janela);
                         });
    }

    QPointer<QWidget> m_janela;
    QPointer<QMdiSubWindow> m_moldura;
};

} // namespace

void seguirBandaComandos(QWidget* janela)
{
    if (janela)
        janela->installEventFilter(new SeguidorComandos(janela));
}

void actualizaComandos(QWidget* janela)
{
    if (!janela)
        return;
    if (auto* p = dynamic_cast<Principal*>(janela->window()))
        p->actualizaComandos();
}

bool abreMovimentosTerceiro(Principal* principal, const QString& tipo, qint64 codigo)
{
    if (!principal)
        return false;
    // A null answer and a window of another kind both leave the cast as null.
    auto* m = dynamic_cast<MovimentosTerceiro*>(principal->abreJanela(QString::fromLatin1(kJanelaMovimentosArtigos)));
    if (!m)
        return false;
    m->movimentosDe(tipo, codigo);
    return true;
}

} // namespace Janelas
