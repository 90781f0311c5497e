// The address lines in the rows a print is made from (a document, a receipt, a fee document, a
// bill, a label, a letter, a listing), as every print shows them: trimmed (LinhaPostal::impressa),
// the postal line without the blanks of the fixed columns the third party's record keeps it in.
// The readers of those rows trim them here, by the columns that hold an address line; what is
// stored is left as it is.
#pragma once

#include "platform/relatorios/MotorRelatorio.h"

#include <QString>
#include <QVariantMap>

namespace Regras {

// Whether a column holds an address line: the third party's (MORADA1TER, MORADA2TER,
// MORADA3TER) or a document's copy of them (MORADA_CLIENTE_S, ENDERECO1_CLIENTE_S,
// ENDERECO2_CLIENTE_S), named in any case.
bool colunaDeMorada(const QString& coluna);

// The row's address lines as they print; the other values, and a Null, as they are.
void aparaMoradas(QVariantMap& linha);
void aparaMoradas(Relatorios::Linha& linha);
// The same as the hook of a print's statement (Relatorios::FonteSql::aoBuscar).
void aparaMoradasAoBuscar(Relatorios::Execucao& execucao, Relatorios::Linha& linha);

} // namespace Regras
