/*
 * Wraps a QProgressDialog and hands out a callback through which the working code moves the bar
 * and learns that the user has cancelled.
 */
#include "platform/relatorios/ProgressoRelatorio.h"

#include <QProgressDialog>

namespace Relatorios {

DialogoProgresso::DialogoProgresso(QWidget* pai, const QString& texto)
    : m_dialogo(std::make_unique<QProgressDialog>(texto, QStringLiteral("Cancelar"), 0, 100, pai))
{
    m_dialogo->setObjectName(QStringLiteral("DialogoProgresso"));
    m_dialogo->setWindowTitle(QStringLiteral("Relatório"));
    m_dialogo->setWindowModality(Qt::ApplicationModal);
    m_dialogo->setMinimumDuration(500);
    // A reset clears the cancelled flag, so reaching the maximum must not trigger one; cancelado()
    // keeps its answer after the last page.
    m_dialogo->setAutoClose(false);
    m_dialogo->setAutoReset(false);
    m_dialogo->setValue(0);
}

DialogoProgresso::~DialogoProgresso() = default;

Exportacao::Progresso DialogoProgresso::progresso()
{
    QProgressDialog* d = m_dialogo.get();
    // Captures the raw pointer, so the callback must not outlive this object.
    return [d](int feitos, int total) {
        // A total of 0 gives a maximum of 1, since Qt shows a 0 to 0 range as a busy bar.
        if (d->maximum() != total)
            d->setMaximum(qMax(1, total));
        d->setValue(qMin(feitos, d->maximum()));   // modal: lets the dialog's events through
        return !d->wasCanceled();
    };
}

bool DialogoProgresso::cancelado() const
{
    return m_dialogo->wasCanceled();
}

} // namespace Relatorios
