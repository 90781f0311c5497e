// Shared routines of the working context over the databases: the company's details and the
// copy names for printing, the permission test, a file search and a registry value.
#pragma once

#include "platform/Registo.h"
#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace ModMain {

// Loads the details of the current company (ctx().iCodEmpresa) from mainempresa into the
// working context. Never fails towards the caller: with no row, or on any failure, the values
// keep what they held (the company opening resets them).
void LeDadosEmpresa();

// Loads the five copy names and three occasional remarks from vrelprmfac (empty when the
// table has no row). A failure when the query failed; the caller abandons its printing run.
Resultado LeViasObservacoes();

// Whether the user may create (0), change (1) or delete (2) in an area of the company's
// database: 1 document types, 2 third parties, 3 articles, 4 documents, 5 manual
// current-account entries. No row allows; a non-zero flag refuses; area 0 is always refused. A
// failed query refuses, and falha (when given) gets the failure.
bool TemPermissao(QSqlDatabase db, qint16 codUtil, qint32 operacao, qint32 area, Resultado* falha = nullptr);
// The same from a row of vrelperm read elsewhere (with the columns PermC, PermA, PermE): the
// flag of the operation, or nothing when the user has no row for the area.
bool PermissaoConcedida(const std::optional<QVariant>& flag);
// The operations and the areas of TemPermissao that the services ask about.
inline constexpr qint32 kOperacaoCriar = 0;
inline constexpr qint32 kOperacaoAlterar = 1;
inline constexpr qint32 kOperacaoEliminar = 2;
inline constexpr qint32 kAreaTerceiros = 2;
inline constexpr qint32 kAreaMovimentos = 4;
inline constexpr qint32 kAreaContaCorrente = 5;

// The full path of the first file of that name (compared without case) in the folder tree
// under the root; empty text when there is none, or when the name is not a bare file name.
QString ProcuraFicheiro(const QString& nomeFicheiro, const QString& raiz);

// A string value of the registry settings; nothing when the key or value is missing.
std::optional<QString> LeValorRegisto(Registo::Raiz raiz, const QString& chave, const QString& valor);

} // namespace ModMain
