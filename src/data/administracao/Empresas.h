// The companies of the main database as the companion program maintains them: the list
// (mainempresas) and the details (mainempresa), written, renamed and deleted together.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace Tivorn {

struct EmpresaLista {
    int codigo = 0;
    QString nome;
    bool temDetalhes = false;   // a mainempresa row exists
};

// The detail columns the company window fills, in the table's order (EMPCOD excluded).
QStringList colunasEmpresa();
// Whether a detail column holds text (the others are numbers).
bool colunaTexto(const QString& coluna);

// Texts stored by older versions carry "Þ" for each apostrophe: shown as apostrophes.
QString textoGuardadoParaMostrar(const QString& texto);

ResultadoDe<QList<EmpresaLista>> listaEmpresas(QSqlDatabase db);
// The code proposed for a new company: one above the highest of mainempresa (Chaves::nova), or
// 1 when there is none or it cannot be read.
int proximoCodigoEmpresa(QSqlDatabase db);
// The details of a company keyed by column; a failure when it has none or the read failed (the
// text says which).
ResultadoDe<QVariantMap> leEmpresa(QSqlDatabase db, int codigo);

// Writes the company's details and its list row (same code and name) in one transaction (a
// COMMIT in doubt looked up by the rows as written), then, on a server, makes its database or
// completes one made in part (ModBD::garanteBDEmpresaServidor). nova: the code must not be in use
// yet (a refusal otherwise). Code 0 to 999; a name is required, without control characters; no
// text may be longer than its column. Null values (invalid QVariant) store Null.
// gravada: the company's rows are stored, also when its database could not be made: the failure
// then says that the company was saved and why its database was not made, in the program's words,
// and what to do (saving it again completes it). emDuvida: the desk's last save of this new
// company was left to confirm (its COMMIT unanswered, the look-up not done): a company of that
// code whose rows are the ones written now is that save's, stored, never another company's.
struct GravacaoEmpresa : Resultado {
    bool gravada = false;
};
GravacaoEmpresa gravaEmpresa(QSqlDatabase db, int codigo, const QVariantMap& dados, bool nova, bool emDuvida = false);
// Deletes the details and the list row together.
Resultado eliminaEmpresa(QSqlDatabase db, int codigo);
// Deletes a list row that has no details.
Resultado eliminaReferenciaEmpresa(QSqlDatabase db, int codigo);

} // namespace Tivorn
