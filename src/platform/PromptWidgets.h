// The prompt service on widgets: message boxes, the four-answer question box and the text
// request. Each program installs it at start for its whole run.
#pragma once

#include "base/Prompt.h"

namespace Prompt {

class ServicoWidgets final : public Servico {
public:
    int mensagem(const Mensagem& m) override;
    int pergunta(const QString& texto) override;
    std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta, const QString& inicial,
                                     bool oculto) override;
    std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro) override;

private:
    class Impl;
};

} // namespace Prompt
