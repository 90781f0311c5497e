// The lists of the search dialogs: third parties of a type, articles, and the documents of a
// type in a date range. Each answers the statement of its list (bound values only) with the
// columns it shows, in order, for the grid layer's FonteConsulta: only the columns shown are
// read, a chunk at a time, and the grid's filters and order become bound conditions.
#pragma once

#include "data/Dialecto.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <optional>

namespace Pesquisa {

// Which rows of third parties or articles a list holds by their deactivation.
enum class Desactivados {
    Activos,   // only the active ones (no deactivation date)
    So,        // only the deactivated ones
    Todos      // both
};

struct Lista {
    Dialecto::Comando comando;          // the statement and its bound values
    QList<Grelhas::Coluna> colunas;     // the columns of the statement, in order (name, caption, kind)
    QList<int> chave;                   // the columns that tell rows apart
    int colunaOrdem = -1;               // the column the list is first sorted by
    QHash<int, QList<int>> desempates;  // for a sort column, the columns that follow it
};

// The third parties of a type: type (TIPOTER), code (CODTER) and name (NOMETER) first, the
// columns a choice reads, then contact, locality, telephones and taxpayer number. Sorted by
// name. An empty type lists nothing.
Lista terceiros(const QString& tipo, Desactivados desactivados);
// The articles: code (ART_COD) and name (ART_NOME) first, then the short name, the supplier's
// code, the location and the first price. Sorted by name.
Lista artigos(Desactivados desactivados);

// The documents of a type dated from de to ate (both included), cancelled and closed ones too,
// for picking a number: date, number, third party's type, code and name, the two warehouses,
// the mark and the key. Sorted by date, number, third party. A type barred to the user (a
// vrelperm row of codUtil with Tabela 0 and that Doc) lists nothing, as in the register; no
// type lists nothing.
Lista documentos(std::optional<int> tipoDoc, const QDate& de, const QDate& ate, qint16 codUtil);

// The condition that leaves out the document types barred to a user, on the column that holds
// a document type code (plus a constant: 1000 for a current-account type); appends its bound
// value.
QString condicaoTiposPermitidos(const QString& colunaTipo, qint16 codUtil, QVariantList& valores, int soma = 0);

} // namespace Pesquisa
