// The prompt service on widgets: message boxes, the four-answer question box and the text
// request. Each program installs it at start for its whole run.
#pragma once

#include "base/Prompt.h"

namespace Prompt {

class ServicoWidgets final : public Servico {
public:
    // Follows which of the program's windows the user works in, so that a message opens over
    // the window that asks even when, for a moment, none is active (a progress window just
    // closed).
    ServicoWidgets();

    int mensagem(const Mensagem& m) override;
    int pergunta(const QString& texto) override;
    std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta, const QString& inicial,
                                     bool oculto) override;
    std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro) override;

private:
    class Impl;
};

} // namespace Prompt
