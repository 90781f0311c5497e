// The change counter of a record that desks load, change and save again (a document header,
// and any other record kept the same way). Every write of the record raises its counter by one
// inside the writing transaction. A desk keeps the counter it loaded the record with; its save
// reads the counter again, locked until the transaction ends, and refuses when it differs: the
// record was changed on another desk since it was loaded, and saving the desk's view over it
// would lose that change. The lock makes two saves of one record take turns on one server; on
// a Galera cluster the raise is a write of the record's row, which the cluster certifies
// against any other desk's write of it.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace ModBD {

// Where a record's counter lives: its table, its key column and its counter column (names of
// the program's own, never typed by a user).
struct RegistoAlteravel {
    const char* tabela;
    const char* chave;
    const char* contador;
};

// Document headers (commercial and stock documents, receipts, settlement documents).
extern const RegistoAlteravel kCabecalhos;

// The refusal of a save whose record was changed on another desk since it was loaded.
extern const QString kTextoAlteradoNoutroPosto;   // "O documento foi alterado noutro posto. Volte a abri-lo."

// The record's counter as it stands (to keep with a loaded record); nothing when no record has
// the key.
ResultadoDe<std::optional<qint64>> leAlteracoes(QSqlDatabase db, const RegistoAlteravel& registo, const QVariant& chave);

// Raises the record's counter by one, inside the caller's transaction.
Resultado sobeAlteracoes(QSqlDatabase db, const RegistoAlteravel& registo, const QVariant& chave);

// The check of a save, inside its transaction, before it writes: the counter read again
// locked, compared with the one loaded (when given; none: not compared) and raised.
struct ConfirmacaoAlteracoes {
    bool bExiste = false;      // a record has the key
    bool bAlterado = false;    // its counter differs from the one loaded, or it is gone: refuse
    qint64 iAlteracoes = 0;    // the counter it has now, raised (when it exists and was not changed)
};
ResultadoDe<ConfirmacaoAlteracoes> confirmaAlteracoes(QSqlDatabase db, const RegistoAlteravel& registo,
                                                      const QVariant& chave, std::optional<qint64> carregado);

} // namespace ModBD
