// The data model of the main database and of a company database, as data: every table with its
// columns, storage classes, key and indexes. The DDL of each dialect is generated from it, new
// databases are created from it (with the rows a new company needs to work at once), and the
// schema upgrade rebuilds older schemas from it.
#pragma once

#include "data/Dialecto.h"
#include "data/DialectoDdl.h"
#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace Esquema {

// Schema version of a new company database (table versao).
inline constexpr int kVersaoActual = 2010016;
// Version of the main database's own schema (table setup).
inline constexpr int kVersaoPrincipal = 3;

// The row number of this program's own that keys the tables older databases have without a key
// (vrelcpl, vrelmda, vrelprmstk, vrelprmfac, versao, gave): a Galera cluster replicates the
// updates and deletes only of tables with a primary key. The database numbers it, so that the
// statements that insert into these tables name only their own columns.
inline constexpr const char* kColunaRegisto = "ID_REGISTO";
// The row number of the one row of a parameter table (vrelprmstk, vrelprmfac) that a writer adds
// to a company without it: every writer adds it under this number, so that two desks adding it at
// once meet on its key and the company never holds two.
inline constexpr int kLinhaParametros = 1;

// The change counters of this program's own: of a document header (vrelcabstk) and of a
// current-account movement (vrelmov). Older databases get them from the upgrade, after its steps
// (ModBD::colunasPrograma), holding 0.
inline constexpr const char* kContadorCabecalho = "ALTERACOES_S";
inline constexpr const char* kContadorMovimento = "MV_ALTERACOES";
// The billing counter of a recurring fee (vrelave), raised by every fee document billed for it,
// so that two runs billing the same fee always write one common row.
inline constexpr const char* kContadorAvenca = "Ave_Alteracoes";

// The mark of the save that last wrote a document header (vrelcabstk): a GUID the program makes
// for each save and writes with the header in the same transaction, so that after a connection
// lost at COMMIT the program can tell whether that save was stored. Older databases get it (and
// its index) from the upgrade, after its steps.
inline constexpr const char* kMarcaGravacao = "GRAVACAO_S";
// The marks of the saves that wrote the header before the last one, the latest first, one after
// the other (each 38 characters), the last kMarcasGuardadas kept: so that a save whose COMMIT was
// in doubt is found stored, and told so, after another desk saved the document again. Every write
// of a new mark moves the one it replaces here (Regras::sqlMarcaGravacao). Older databases get it
// from the upgrade, after its steps.
inline constexpr const char* kMarcasAnteriores = "GRAVACOES_S";
inline constexpr int kMarcasGuardadas = 8;

// The creation order of this program's own: of a document header (vrelcabstk) and of a
// current-account movement (vrelmov). Every new row takes a number above every row's before it
// (Campo::ordemCriacao), whatever key form the company has, so that "the latest" and "in the
// order entered" never depend on how keys sort. Older databases get it from the upgrade, their
// rows numbered in the order they were most likely entered (ModBD::ordemInicial).
inline constexpr const char* kOrdemCabecalho = "ORDEM_S";
inline constexpr const char* kOrdemMovimento = "MV_ORDEM";

// The rate of a currency on a date (vrelcamb, by CAMBIO_COD and CAMBIO_DATA): the rate the
// currency table (vrelmoe) was saved with for that date, its "Data". Older databases get the
// column from the upgrade, after its steps; until a rate is saved there, a company has none by
// date.
inline constexpr const char* kCambioDaData = "CAMBIO_VALOR";

// The mark of a document header that an import brought (MARCA_DESPEJOS_S): 1 on every header
// the data exchange's import writes, whatever the file gives; 0 (or Null, in older data) on every
// header the company's own saves write, which keep it as they change a document. A header made
// from others without the user's typing (a transformation's, an integration's), which copies
// their rate, takes it from them: 1 when one of them has it. A restore gives it back as it was
// saved. A bound the company's records set (the rates its documents were saved at) is judged by
// the headers without it alone.
inline constexpr const char* kMarcaImportado = "MARCA_DESPEJOS_S";
// Whether a header's mark (kMarcaImportado, as stored) is an import's.
inline bool importado(const QVariant& marca) { return !marca.isNull() && marca.toLongLong() != 0; }

// The VAT exemption reason a document line was issued with (vrellinstk): the text of its row of
// "Isenções de Iva" (vrelisiva.ISIVA_TER) as its writer found it for a line at 0 %
// (Regras::motivosDasLinhas), so that the tax audit file of a past period names the reason the
// line had then, whatever the cards say now. Null on a line at another rate, on one that takes no
// reason, and on the lines of older databases, which get the column from the upgrade, after its
// steps: the first tax audit file written from such a line stores there the reason it gave it.
inline constexpr const char* kMotivoIsencaoLinha = "ISENCAO_LS";

// The counter of the closing date's row (vrelprmstk) that, on a Galera cluster, every write
// dated in the open period raises with a move of the closing date or a stock closing: the row
// they all write, so that the cluster orders each such pair (Regras::leDataFecho).
inline constexpr const char* kContadorPeriodo = "PERIODO_ALTERACOES";

// Where a table or column comes from, for the schema upgrade: the base schema of the oldest
// company databases, a step of the upgrade, or this program (columns older databases never had).
enum class Origem { Base, Actualizacao, Programa };

struct Campo {
    QString nome;
    Dialecto::TipoCampo tipo = Dialecto::TipoCampo::Texto;
    int tamanho = 0;          // texts: characters
    bool nomeColuna = false;  // a name: sorted and compared by the Portuguese collation
    bool naoNulo = false;     // declared NOT NULL (key columns are NOT NULL anyway)
    QString defeito;          // DEFAULT expression, when declared
    Origem origem = Origem::Base;
    // A creation order (a Longo column): the highest so far plus one for every row stored,
    // given by the servers themselves (Dialecto::sufixoOrdemCriacao) and on SQLite by the
    // insert (Regras::sqlInsereOrdenado); the table has an index led by it.
    bool ordemCriacao = false;
};

struct Indice {
    QString nome;             // indice1, indice2, ... as the optimisation names them
    QStringList colunas;
    // Base: every older database has it (or gets it with its table or column); Programa: older
    // databases get it from the upgrade run after its steps (ModBD::indicesPrograma).
    Origem origem = Origem::Base;
};

struct Tabela {
    QString nome;
    QList<Campo> campos;
    QStringList chave;        // primary key columns; empty: no key
    QString nomeChave;        // name of the key constraint, when it has one
    QList<Indice> indices;
    Origem origem = Origem::Base;

    const Campo* campo(const QString& nomeCampo) const;   // case-insensitive
    QStringList nomesCampos() const;
};

// The tables of the main database (tivorn) and of a company database (vrel<code>).
const QList<Tabela>& tabelasPrincipal();
const QList<Tabela>& tabelasEmpresa();
// A table of either database by name (case-insensitive); nullptr when unknown.
const Tabela* tabela(const QString& nome);
// The creation-order column of a table (Campo::ordemCriacao); empty for a table without one.
QString colunaOrdemCriacao(const QString& tabela);

// The columns of an index as a kind makes it (every kind alike: plain columns, no expression
// that every write of the table would pay for).
QStringList colunasIndice(Dialecto::TipoBD tipo, const Indice& i);

// DDL of one table: CREATE TABLE and then its CREATE INDEX statements (MySQL declares the
// indexes inside CREATE TABLE). guid chooses the GUID form of the key columns of headers, lines
// and movements.
QStringList ddlTabela(Dialecto::TipoBD tipo, const Tabela& t, bool guid = false);
// DDL of a whole database, table after table.
QStringList ddlPrincipal(Dialecto::TipoBD tipo);
QStringList ddlEmpresa(Dialecto::TipoBD tipo, bool guid = false);

// A row of a new database's content.
struct LinhaModelo {
    QString tabela;
    QStringList colunas;
    QVariantList valores;
};
// The rows of a new main database (the schema version; users and companies come from the
// installation) and of a new company database: currencies, VAT rates, document types with
// their numbering and layouts, current-account types, a payment term, a warehouse, the
// customers' and suppliers' types, a country, a unit, a family, the one-row parameter tables
// and the schema version.
QList<LinhaModelo> linhasModeloPrincipal();
QList<LinhaModelo> linhasModeloEmpresa();

// Creates every table (with indexes) and the content rows on an empty database, in one
// transaction where the kind allows DDL in one (SQLite, SQL Server); the failure is told in the
// program's words (the engine's and the statement to the log), its kind and code kept. guid: the
// key form of the company's headers, lines and movements.
Resultado criaEsquemaPrincipal(QSqlDatabase db);
Resultado criaEsquemaEmpresa(QSqlDatabase db, bool guid);

// Inserts rows with bound values, the rows of one table and column list in one statement; the
// failure of the first that fails (in the program's words, the engine's to the log).
Resultado insereLinhas(QSqlDatabase db, const QList<LinhaModelo>& linhas);

// The starting rows of a company whose making was cut short before they were stored (or that an
// older version upgraded without them): when the company has no document type, which it needs to
// take any document, each table of linhasModeloEmpresa() that holds no row gets its rows, in one
// transaction. A company with a document type is left as it is, whatever its other tables hold.
Resultado completaLinhasModelo(QSqlDatabase db);

// The key form of a company, as its tables state it: GUID texts (true) when the key column of its
// document headers (vrelcabstk.CHAVE_CABECALHO) holds texts, numbers (false) when it holds
// numbers; nothing when the columns given lack it, or it holds neither. colunas: the header
// table's columns as the database describes them (Dialecto::colunasTabela) or as a backup's
// definition of the table declares them (Dialecto::colunaDeclarada).
std::optional<bool> chavesGuid(const QList<Dialecto::ColunaTabela>& cabecalhos);
// The same, for any table of the company with a key column (headers, lines, movements): the
// form its key column states; nothing for a table without one.
std::optional<bool> chavesGuid(const QString& tabela, const QList<Dialecto::ColunaTabela>& colunas);

} // namespace Esquema

using Esquema::criaEsquemaEmpresa;
using Esquema::criaEsquemaPrincipal;
using Esquema::tabelasEmpresa;
using Esquema::tabelasPrincipal;
