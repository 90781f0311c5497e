// The advanced search over the raw rows of document headers, document lines and
// current-account movements: one condition on one field, chosen from lists.
//
// The table comes from a fixed list, the field from the table's field catalogue (its columns as
// the database holds them, user-defined header columns too), the condition from a fixed list,
// and the value is bound. The statement the window shows is composed for reading only; the one
// that runs is built here from the same choices, never from text. Rows of the document types
// barred to the user are left out, as the document register leaves them out.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace ModBD {
class FonteConsulta;
}

namespace ProcuraAvancada {

enum class Tabela {
    Cabecalhos,   // vrelcabstk, "Documentos (Cabeçalhos)"
    Linhas,       // vrellinstk, "Documentos (Linhas)"
    Movimentos    // vrelmov, "Documentos cco"
};
QString nomeTabela(Tabela tabela);

enum class Condicao {
    Igual,          // =
    MaiorOuIgual,   // >=
    MenorOuIgual,   // <=
    Contenha        // holds the value's text anywhere, literally, case and accents ignored
};
// The operator shown for a condition (" = ", " >= ", " <= ", " LIKE ").
QString operador(Condicao condicao);

// The kind of a field, which decides the value input and how the value is bound.
enum class TipoCampo { Numero, Data, DataHora, Texto };

struct Campo {
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    int decimais = 0;   // numbers: the decimals the value input offers
};

// The field catalogue of a table: its columns in the table's order, as the connection's
// database holds them (so that user-defined columns are there too), each with its kind from
// the data model or, for a column the model does not know, from the database. Columns whose
// names are not plain identifiers are left out.
ResultadoDe<QList<Campo>> catalogo(QSqlDatabase db, Tabela tabela);

// One search: a field of the catalogue, a condition and a value (a number, a QDate or a text).
struct Pedido {
    Tabela tabela = Tabela::Cabecalhos;
    QString campo;
    Condicao condicao = Condicao::Igual;
    QVariant valor;
};

// The statement as the window shows it: "SELECT * FROM <table> WHERE <field><operator><value>",
// the value as a literal (a number with a decimal point, a date by literalData, a text between
// quotes with "%" around it for Contenha, its quotes doubled). For reading only.
QString instrucaoLegivel(const Pedido& pedido, const QList<Campo>& catalogo,
                         const std::function<QString(const QDate&)>& literalData);

// The statement that runs for a kind: the field quoted, the value bound, the types barred to
// the user left out. A failure for a field the catalogue does not hold or a value that is not
// of the field's kind.
ResultadoDe<Dialecto::Comando> instrucao(TipoBD tipo, const Pedido& pedido, const QList<Campo>& catalogo,
                                         qint16 codUtil);

// The rows found, for the grid layer: every column of the table, read a chunk at a time in the
// order of the table's key. The statement is run once first, so that a failure comes back here
// with the database's message, source and code.
ResultadoDe<std::unique_ptr<ModBD::FonteConsulta>> procura(QSqlDatabase db, const Pedido& pedido,
                                                           const QList<Campo>& catalogo, qint16 codUtil);

// The columns of a result row that name the document it belongs to (type code and number), by
// table: TIPO_DOC_S and NRDOC_S, TIPO_DOC_LS and NRDOC_LS; none for the movements.
struct ColunasDocumento {
    QString tipo;
    QString numero;
};
std::optional<ColunasDocumento> colunasDocumento(Tabela tabela);

} // namespace ProcuraAvancada
