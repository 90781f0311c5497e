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

// Writes the company's details and its list row (same code and name) in one transaction.
// nova: the code must not be in use yet. Code 0 to 999; a name is required, without control
// characters; no text may be longer than its column. Null values (invalid QVariant) store Null.
Resultado gravaEmpresa(QSqlDatabase db, int codigo, const QVariantMap& dados, bool nova);
// Deletes the details and the list row together.
Resultado eliminaEmpresa(QSqlDatabase db, int codigo);
// Deletes a list row that has no details.
Resultado eliminaReferenciaEmpresa(QSqlDatabase db, int codigo);

} // namespace Tivorn
