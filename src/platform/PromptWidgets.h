// The prompt service on widgets: message boxes, the four-answer question box and the text
// request. Each program installs it at start for its whole run.
#pragma once

#include "base/Prompt.h"

class QWidget;

namespace Prompt {

// The window that asks the questions and shows the messages that follow, while the guard lives (a
// window asking about its own unsaved edits, a window telling the end of its run): the widget
// service opens their boxes over it, whatever window is active for the moment. Guards nest; the
// latest one whose window shows counts.
class Sobre {
public:
    explicit Sobre(QWidget* janela);
    ~Sobre();
    Sobre(const Sobre&) = delete;
    Sobre& operator=(const Sobre&) = delete;
};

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
