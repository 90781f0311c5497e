// The signs with which a document line moves the stock, named once for the stock routine, the
// stock reports and the editor's stock check. Two settings of the line's document type decide:
// - the movement type DOC_TIPO: "A" the opening count (a stock closing), "E" entries and "C"
//   purchases come in, "S" exits and "V" sales go out, "T" a transfer leaves its line's warehouse
//   and enters the header's second one; every other type ("N" orders, receipts...) moves nothing;
// - the effect letters DOC_QTDSTK (quantity) and DOC_VALSTK (value): "A" the movement counts as
//   its type says, "S" the other way round, anything else ("N", empty) not at all.
// Letters are read trimmed and in upper case; a Null reads as empty.
#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Regras {

enum class SentidoStock {
    Nenhum,          // moves nothing
    Abertura,        // "A": the count of a stock closing, an entry that restarts the balance
    Entrada,         // "E", "C"
    Saida,           // "S", "V"
    Transferencia,   // "T": out of the line's warehouse, into the header's second one
};

// A type letter as the rules read it: trimmed, upper case, Null as empty.
QString letraStock(const QVariant& letra);

// The way a movement type moves the stock.
SentidoStock sentidoStock(const QVariant& docTipo);

// The sign of an effect letter: 1 for "A", -1 for "S", 0 for anything else.
int sinalEfeito(const QVariant& letra);

// Any warehouse: the whole company's stock, where a transfer moves nothing.
inline constexpr qint32 kQualquerArmazem = -1;

// The sign with which a line enters the stock of a warehouse (kQualquerArmazem: of the company):
// the effect's sign for the types that come in, the opposite for those that go out; a transfer
// counts in one warehouse only, as an exit from its origin or an entry into its destination.
int sinalLinhaStock(const QVariant& docTipo, const QVariant& efeito, qint32 armazemOrigem, qint32 armazemDestino,
                    qint32 armazem = kQualquerArmazem);

// The sign with which a line enters the editor's stock check, which looks at the warehouse the
// document leaves from: the effect's sign for entries and purchases, the opposite for exits,
// sales and transfers; "N" 0 for any type; any other type or letter keeps anterior.
int sinalVerificacaoStock(const QVariant& efeito, const QVariant& docTipo, int anterior);

} // namespace Regras
