// The unsaved edits of a window and the question before they are dropped: the platform's
// (platform/AlteracoesJanela.h), which the companion program's windows share.
#pragma once

#include "platform/AlteracoesJanela.h"
