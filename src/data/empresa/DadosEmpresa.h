// Shared routines of the working context over the databases: the company's details and the
// copy names for printing, the permission test, a file search and a registry value.
#pragma once

#include "platform/Registo.h"
#include "base/Resultado.h"
#include "data/regras/Permissao.h"
#include "data/regras/Permissao.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Empresas {

// Loads the details of the current company (ctx().iCodEmpresa) from mainempresa into the
// working context. Never fails towards the caller: with no row, or on any failure, the values
// keep what they held (the company opening resets them).
void LeDadosEmpresa();

// Loads the five copy names and three occasional remarks from vrelprmfac (empty when the
// table has no row). A failure when the query failed; the caller abandons its printing run.
Resultado LeViasObservacoes();

// Whether the user may do the operation in an area of the company's database. No row allows; a
// non-zero flag refuses; an area or operation outside the lists is always refused. A failed
// query refuses, and falha (when given) gets the failure.
bool TemPermissao(QSqlDatabase db, qint16 codUtil, Regras::OperacaoPermissao operacao, Regras::AreaPermissao area,
                  Resultado* falha = nullptr);
// The same from a row of vrelperm read elsewhere (with the columns PermC, PermA, PermE): the
// flag of the operation, or nothing when the user has no row for the area.
bool PermissaoConcedida(const std::optional<QVariant>& flag);

// The full path of the first file of that name (compared without case) in the folder tree
// under the root; empty text when there is none, or when the name is not a bare file name.
QString ProcuraFicheiro(const QString& nomeFicheiro, const QString& raiz);

// A string value of the registry settings; nothing when the key or value is missing.
std::optional<QString> LeValorRegisto(Registo::Raiz raiz, const QString& chave, const QString& valor);

} // namespace Empresas
