// What the three price windows share: showing an operation's refusal or failure, and a
// progress bar that follows a run.
#pragma once

#include "data/artigos/OperacoesPrecos.h"

#include <QString>

class QProgressBar;

namespace JanelasPrecos {

// The user of the working context, whose permission the services check.
OperacoesPrecos::Utilizador utilizadorActual();

// Shows why an operation did not run (Prompt::mostraFalha): its refusal, or a database failure
// with its number and source, titled "Erro ".
void mostraFalha(const OperacoesPrecos::Desfecho& d);

// A progress report that moves the bar and lets it repaint now and then (user input waits).
OperacoesPrecos::Progresso progressoEm(QProgressBar* barra);

} // namespace JanelasPrecos
