// The company's auxiliary lookup tables as the auxiliary-tables window keeps them: nineteen
// tables (warehouses, banks, postal codes ... zones) and the one-row currency settings
// (vrelmda), each with its columns, captions and value lists. Rows are read in chunks in the
// order of an orderable column, and written one at a time (insert, change by the table's key,
// delete) with every value bound; the database's own keys and types are the only limits, and
// a refused row comes back with the database's message.
//
// A row is a list of values in the order of its table's columns, followed by the values of the
// table's key as stored (empty for a row not written yet).
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace TabelasAuxiliares {

// How a column shows its values.
enum class Mostra { Texto, Numero, Montante, Data, Lista };

// The value lists of the list columns.
enum class Lista {
    Nenhuma,
    MapaRecibos,     // "N" Não, "S" Sim
    TipoEscalao,     // "P" Percentagem, "V" Valor
    TipoContacto,    // "C" Cliente, "F" Fornecedor, "O" Outros
    TipoIva,         // "IVA", "IS"
    Regiao,          // "PT", "PT-AC", "PT-MA"
    CodigoIva,       // "RED" Reduzida ... "OUT" Outras
    Paises,          // the 248 country codes
    Grupos,          // 0 and the family groups, read each time
    Familias,        // 0 and the families, read each time
    Moedas           // 0 and the currencies, read each time
};

struct Coluna {
    QString campo;
    QString legenda;
    int maximo = 0;      // characters that can be typed (0: the field's own size)
    Mostra mostra = Mostra::Texto;
    Lista lista = Lista::Nenhuma;
};

struct Tabela {
    QString separador;   // the tab's caption
    QString titulo;      // the print title
    QString nome;        // the table
    QList<Coluna> colunas;
    QStringList ordens;  // per column index, the ORDER BY field ("" : no order)
    bool ordemMinusculas = false;   // "order by" written in lower case
    QStringList chave;   // the key columns (the row number for the tables without a key)
};

// An entry of a value list: the value stored and the text shown.
struct Entrada {
    QVariant valor;
    QString texto;
    bool operator==(const Entrada&) const = default;
};

inline constexpr int kSeparadores = 19;
inline constexpr int kSeparadorMoedas = 12;
// The index of the currency settings (vrelmda) among tabela(): after the nineteen tabs.
inline constexpr int kDefinicoesMoedas = 19;

// The nineteen tabs in order, then the currency settings.
const Tabela& tabela(int indice);

// The statement that lists a tab in the order of a column ("SELECT * FROM vrelarm ORDER BY
// ARZ_COD"); empty when the column has no order.
QString instrucao(int indice, int coluna);
// Whether a column of a tab has an order.
bool ordenavel(int indice, int coluna);

// The entries of a list (the database is read for groups, families and currencies).
ResultadoDe<QList<Entrada>> entradas(QSqlDatabase db, Lista lista);
// The fixed lists and the country codes, without the database.
QList<Entrada> entradasFixas(Lista lista);

// Up to quantidade rows from row inicio of a tab, in the order of a column that has one.
ResultadoDe<std::vector<QVariantList>> le(QSqlDatabase db, int indice, int colunaOrdem, qint64 inicio, int quantidade);

// A new row from the values in column order: answers the stored key. A key that another row
// holds is refused in the user's words, naming the key's columns and values (so is a change
// to such a key in altera).
ResultadoDe<QVariantList> insere(QSqlDatabase db, int indice, const QVariantList& valores);
// The row of a stored key changed to the values (its key too): answers the new key.
// A currency's row (vrelmoe) saved by either with a rate and a date also keeps that rate as the
// currency's rate of that date (vrelcamb, Esquema::kCambioDaData), in the same transaction.
ResultadoDe<QVariantList> altera(QSqlDatabase db, int indice, const QVariantList& chave, const QVariantList& valores);
// Deletes the rows of the keys given, in one transaction.
Resultado elimina(QSqlDatabase db, int indice, const QList<QVariantList>& chaves);

} // namespace TabelasAuxiliares
