// The progress of an export or a print of a report's pages: a modal dialog with a bar and
// "Cancelar", shown only when the work lasts (after half a second). The whole program is
// blocked while it shows, so that no window closes under the work; the events it lets through
// are repaints and the dialog's own.
#pragma once

#include "platform/relatorios/Exportacao.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace Relatorios {

class DialogoProgresso {
public:
    DialogoProgresso(QWidget* pai, const QString& texto);
    ~DialogoProgresso();
    DialogoProgresso(const DialogoProgresso&) = delete;
    DialogoProgresso& operator=(const DialogoProgresso&) = delete;

    // The callback for Exportacao and Impressao: moves the bar, and answers false once the
    // user has clicked "Cancelar".
    Exportacao::Progresso progresso();
    bool cancelado() const;

private:
    std::unique_ptr<QProgressDialog> m_dialogo;
};

} // namespace Relatorios
