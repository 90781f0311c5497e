// The one writer of a new document header row (vrelcabstk): every save, production, receipt,
// transformation, fee and integration that creates a document stores its header through it.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace Regras {

// Inserts one header row with the columns given and their values (bound, in the same order),
// inside the caller's transaction. The columns must be as many as the values, each a plain
// column name given once, the key column CHAVE_CABECALHO among them and the creation order
// (Esquema::kOrdemCabecalho) not, which the insert takes itself (sqlInsereOrdenado); otherwise
// nothing is run and the answer is a failure saying so; so is a row whose creation order would
// pass its bound (Regras::insereOrdenado). A failed insert is reported as
// ModBD::falhaDe makes it (a key clash, a lock conflict or a lost connection told apart, for the
// caller's save unit to run again or word for the user). Inside a run of ModBD::emTransacao the
// row takes the run's mark (Esquema::kMarcaGravacao, ModBD::marcaExecucao) when the columns give
// no save mark, so that a run whose COMMIT is lost is looked up by it.
Resultado insereCabecalho(QSqlDatabase db, const QStringList& colunas, const QVariantList& valores);

// The SET of a header's UPDATE that writes a save's mark (Esquema::kMarcaGravacao), its value
// bound after what comes before it: the mark the header had goes first among its earlier marks
// (Esquema::kMarcasAnteriores), set before the new one (MySQL assigns in order).
QString sqlMarcaGravacao(Dialecto::TipoBD tipo);

// A new header row under a key the program takes (a new GUID, or the highest key plus one, from
// primeira on when given), retried on a key clash as every new key is: insere stores the row
// with the key it is given, through insereCabecalho. chave, when given, receives the key used.
Resultado insereCabecalhoComNovaChave(QSqlDatabase db, bool guid, const std::function<Resultado(const QVariant& chave)>& insere,
                                      QVariant* chave = nullptr, const QVariant& primeira = {});

} // namespace Regras
