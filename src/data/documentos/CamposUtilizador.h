// The user-defined header fields of documents: every column of vrelcabstk whose name begins
// with "x" (either case), added by the company through the administration's document-columns
// window. The editor's dialog "Avançadas" shows one input per column, loads the values stored
// in the document's header and collects typed values, which the document keeps until its next
// save writes them, bound, into its own header row.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace Movimentos {

// The kind of input a column gets, by the codes the administration's window uses for the
// column types.
enum class TipoCampoUtilizador : int {
    Outro = 0,          // a type the dialog does not edit: its caption alone, no value
    Pequeno = 2,        // small integer: 0 to 9999
    Inteiro = 3,        // integer: 0 to 999999999
    Decimal = 5,        // double or decimal: 0 to 999999999999, two decimals shown
    Data = 7,           // date
    DataHora = 135,     // date and time (the dialog picks the date)
    Texto = 202,        // one line, at most the column's size
    TextoLongo = 203    // several lines, no limit
};

struct CampoUtilizador {
    QString sColuna;                 // the column's name as the table has it
    TipoCampoUtilizador tipo = TipoCampoUtilizador::Outro;
    int iTamanho = 0;                // Texto: the column's size (0: none known)

    // The caption: the name without its first letter.
    QString legenda() const { return sColuna.mid(1); }
};

// The user-defined columns of the header table, in the table's order, their kinds read from
// the database's description of the columns (Dialecto::colunasTabela) on every kind.
ResultadoDe<QList<CampoUtilizador>> leCamposUtilizador(QSqlDatabase db);

// The starting value of a field's input: 0, today's date (the computer's) or the empty text;
// an invalid value for a field of another kind.
QVariant valorInicial(const CampoUtilizador& campo, const QDate& hoje);
// A stored value as the field's input takes it: Null gives the starting value; a date field
// gets a QDate (QDateTime for DataHora), a number field a number, a text field its text.
QVariant valorDeCampo(const CampoUtilizador& campo, const QVariant& guardado, const QDate& hoje);

// The values stored in the header of a key for the fields given (their inputs' values, in the
// order of campos; an invalid value for a field of another kind). Nothing when no header has
// the key (a document not yet stored).
ResultadoDe<std::optional<QVariantList>> leValoresUtilizador(QSqlDatabase db, const QVariant& vChave,
                                                             const QList<CampoUtilizador>& campos,
                                                             const QDate& hoje);

// The values collected for one document, each with its column.
struct ValorUtilizador {
    QString sColuna;
    QVariant valor;      // typed: a whole number, a double, a QDate, a QDateTime or a text
    bool operator==(const ValorUtilizador&) const = default;
};
using ValoresUtilizador = QList<ValorUtilizador>;

// Writes the values into the header row of the key, with one update whose values are bound.
// Every column must be a user-defined column the table has now (name compared without case);
// any other name fails the write and nothing is changed. No values, nothing written. A save
// calls it inside its transaction, once the header row exists.
Resultado gravaValoresUtilizador(QSqlDatabase db, const QVariant& vChave, const ValoresUtilizador& valores);

} // namespace Movimentos
