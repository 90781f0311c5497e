// The rights the administrator sets one user at a time, as every service that writes asks about
// them: an operation (create, change, delete) in an area. An area is the Tabela of its row in
// vrelperm (Doc 0) and an operation the flag column of that row (PermC, PermA, PermE).
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace Regras {

enum class AreaPermissao : qint32 {
    TiposDocumento = 1,   // document types
    Terceiros = 2,        // third parties
    Artigos = 3,          // articles, families, groups, prices
    Movimentos = 4,       // documents, receipts, settlements
    ContaCorrente = 5,    // manual current-account entries, bills
};

enum class OperacaoPermissao : qint32 {
    Criar = 0,
    Alterar = 1,
    Eliminar = 2,
};

inline constexpr int kAreasPermissao = 5;
inline constexpr int kOperacoesPermissao = 3;

// The Tabela of an area's row, 1 to 5, in the order of the administrator's list of areas.
constexpr qint32 tabelaDe(AreaPermissao a) { return static_cast<qint32>(a); }
// The place of an operation among the flags of a row, 0 to 2 (the order of the administrator's
// list of operations and of the columns PermC, PermA, PermE).
constexpr int indiceDe(OperacaoPermissao o) { return static_cast<int>(o); }
// The area and the operation at those places (Tabela 1 to 5, flag 0 to 2).
constexpr AreaPermissao areaDaTabela(qint32 tabela) { return static_cast<AreaPermissao>(tabela); }
constexpr OperacaoPermissao operacaoDoIndice(int indice) { return static_cast<OperacaoPermissao>(indice); }
// The flag column of an operation in vrelperm.
QString colunaPermissao(OperacaoPermissao o);

// The right to take documents out of the company (the tax audit file, the document-management
// export). The administrator hides a document type from a user with a vrelperm row of Tabela 0
// naming the type in Doc; the user's register then leaves those documents out. An export may not
// carry what the register hides: one document's export needs its type shown to the user (tipoDoc
// given), and an export of the whole company or of a range (tipoDoc not given) needs every type
// shown. Refused with kTextoSemPermissaoExportar titled "Acesso negado"; a failed read is a
// failure.
Resultado permiteExportar(QSqlDatabase db, qint16 codUtil, std::optional<int> tipoDoc = std::nullopt);
extern const QString kTextoSemPermissaoExportar;   // "Você não tem permissão para exportar documentos!"

} // namespace Regras
