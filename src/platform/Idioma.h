// The program speaks European Portuguese: dates and numbers by the pt-PT locale, and Qt's own
// texts (standard buttons, calendars, dialogs) from Qt's Portuguese translations.
#pragma once

class QCoreApplication;

namespace Idioma {

// Sets the pt-PT locale as the default and installs Qt's Portuguese translations on the
// application (European Portuguese where Qt has it, Brazilian Portuguese for the rest). False
// when no translation file could be loaded; the program then goes on with Qt's English texts.
bool instalaPortugues(QCoreApplication& aplicacao);

} // namespace Idioma
