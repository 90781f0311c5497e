// The demo company's working data, so that a newcomer can make and print a sale at once: a few
// customers and suppliers, a dozen articles with prices and an opening stock, and some stored
// documents, all made through the program's document save.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>

namespace Movimentos {

// Fills an empty company database (no third parties yet); a company that has third parties is
// left as it is. Documents are dated around hoje. chavesGuid: the company's key form.
Resultado preencheEmpresaDemo(QSqlDatabase db, bool chavesGuid, const QDate& hoje);

} // namespace Movimentos
