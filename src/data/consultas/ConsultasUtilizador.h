// The queries users define over the company database, each kept as a view of it: the list of
// them, reading one back, the field catalogue's tables and columns that the wizard offers, the
// statement the wizard builds, saving and dropping a view, and reading a view's rows (all of
// them, narrowed by typed bounds per column) a chunk at a time. Only the administrator may do
// any of it: every service checks the profile first.
//
// Safety: a view's name is an identifier (Dialecto::identificadorValido), always quoted by the
// driver, and taken by no table or other view in any letter case. A statement is saved only
// when it is exactly one SELECT that the read-only runner (ModBD::ConsultaLayout) accepts and
// can prepare; it is never run as typed. Reading a view goes through that runner too, by the
// view's quoted name, with every bound a bound value of the column's type.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/DialectoDdl.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace ModBD {
class ConsultaLayout;
}

namespace ConsultasUtilizador {

// ---- Reading a definition back ---------------------------------------------------------------

// A view's statement as the windows use it: every line break a blank, trimmed, and only the
// text before the first ";" (all of it when there is none).
QString normalizaDefinicao(const QString& definicao);

// The table a statement reads: the text after its first FROM up to its WHERE (or GROUP, ORDER,
// HAVING, LIMIT, or the end), both words in any letter case, without identifier quotes. A table
// part with a blank or a comma reads from more than one table: the refusal "Consulta com mais
// de 1 tabela".
ResultadoDe<QString> parteTabela(const QString& definicao);

// ---- Views -------------------------------------------------------------------------------

// The views made by other parts of the program for their reports: listed like user queries,
// never dropped or changed here (letter case ignored).
bool vistaDoPrograma(const QString& nome);

// The names of the views, without the one named exactly "dtproperties".
ResultadoDe<QStringList> lista(const QSqlDatabase& db, const QString& perfil);

// A view's statement, normalised.
ResultadoDe<QString> definicao(const QSqlDatabase& db, const QString& perfil, const QString& vista);

// A view's columns, in their order.
ResultadoDe<QList<Dialecto::ColunaTabela>> colunas(const QSqlDatabase& db, const QString& perfil,
                                                   const QString& vista);

// Whether the statement may be saved: no longer than ModBD::kMaximoTextoConsulta characters and
// exactly one SELECT, which the read-only runner prepares as "SELECT * FROM (s) q WHERE 1=0"
// (nothing of it runs). The refusal or the database's error.
Resultado verificaInstrucao(const QSqlDatabase& db, const QString& sql);

// Saving a query: a new one (nomeAnterior empty) or the one named nomeAnterior, under nome.
struct Gravacao {
    QString nomeAnterior;
    QString nome;   // trimmed here
    QString sql;
};
// The statement is checked first (verificaInstrucao), then the name (empty, not an identifier,
// taken by a table or another view); a new query is refused to a company that has
// ModBD::kMaximoConsultas queries already (counted so that two desks saving at once never both
// pass: inside the save's transaction, or on MySQL again once the view stands, which is then
// undone), and a query the database keeps longer than
// ModBD::kMaximoTextoConsulta characters (the server's own writing of it on MySQL) is refused
// once made, and undone; so is one that, as the database keeps it, reads queries through
// queries past the bounds a restore holds (ModBD::excesso), or makes a query that reads it pass
// them (one past them already may stay so). The old view is never lost: SQLite and SQL Server drop and create in
// one transaction; MySQL replaces a view of the same name in one statement (the old statement
// made again when the new one is refused), and under a new name creates the new view before
// dropping the old. A failed CREATE is the database's error, with the old view as it was.
Resultado grava(const QSqlDatabase& db, const QString& perfil, const Gravacao& g);

// Drops the view; a view of the program is refused.
Resultado apaga(const QSqlDatabase& db, const QString& perfil, const QString& vista);

// ---- The field catalogue -----------------------------------------------------------------

// The catalogue's names of tables (rows with a name), in row order.
QStringList tabelas(const ColunasLista::CatalogoConsultas& c);
// The physical table of a catalogue name: the last row of that name (exact comparison).
std::optional<QString> tabelaFisica(const ColunasLista::CatalogoConsultas& c, const QString& nome);
// The catalogue name of a physical table: the first row of that table (exact comparison).
std::optional<QString> nomeCatalogo(const ColunasLista::CatalogoConsultas& c, const QString& tabela);

struct ColunaDescrita {
    QString campo;                     // the column's name
    std::optional<QString> descricao;  // the catalogue's description (Null: none)
};
// The described columns of a table among the names given, in the catalogue's row order; a
// column of the catalogue that is not among them, or differs in letter case, is not described.
QList<ColunaDescrita> descritas(const ColunasLista::CatalogoConsultas& c, const QString& tabela,
                                const QStringList& colunasReais);

// The captions of a saved query's columns as the wizard shows them: for each column name, the
// catalogue's description of that column of the table the view's statement reads (letter case
// ignored, a database's name before the table dropped); the column's own name where the
// catalogue describes none or the statement reads no single table.
QStringList legendas(const ColunasLista::CatalogoConsultas& c, const QString& definicao, const QStringList& colunas);

// The names of the real columns of a company table (never from the catalogue's text).
ResultadoDe<QStringList> colunasReais(const QSqlDatabase& db, const QString& perfil, const QString& tabela);

// The wizard's statement: "SELECT " + the columns joined by "," + " FROM " + the table. Every
// column must be a real column of the table and the table a real one: a name that is not is a
// failure (the catalogue may not name what the database lacks).
ResultadoDe<QString> geraSql(const QStringList& colunas, const QString& tabela, const QStringList& colunasDaTabela);

// ---- Reading a view's rows ---------------------------------------------------------------

// The bounds typed for one column (empty text: no bound).
struct Limites {
    QString de;
    QString ate;
};

struct Instrucao {
    QString sql;
    QVariantMap parametros;
};

// The statement that reads the view's columns by their quoted names, with a condition per
// bound: column >= :value, column <= :value, each value of the column's type (whole and
// decimal numbers, "dd-mm-aaaa" dates, texts). limites holds one entry per column, by position;
// a bound on a column that cannot be compared, or a value not of its type, is a refusal that
// names the column.
ResultadoDe<Instrucao> instrucaoFiltrada(Dialecto::TipoBD tipo, const QString& vista,
                                         const QList<Dialecto::ColunaTabela>& colunas,
                                         const QList<Limites>& limites = {});

// The rows of a statement of instrucaoFiltrada through the read-only runner, a chunk at a time
// (LIMIT/OFFSET on each chunk), for a grid model. The grid's own filters and order are not
// offered here: the result window shows the rows as the view gives them. The columns are
// headed by legendas where given (one per column, by position), by their names otherwise.
class FonteVista : public Grelhas::FonteLinhas {
public:
    FonteVista(QSqlDatabase db, Instrucao instrucao, const QList<Dialecto::ColunaTabela>& colunas,
               const QStringList& legendas = {});
    ~FonteVista() override;

    QList<Grelhas::Coluna> colunas() const override { return m_colunas; }
    Grelhas::Bloco bloco(qint64 inicio, int quantidade, const Grelhas::Filtros& filtros,
                         const Grelhas::Ordem& ordem) override;

private:
    QSqlDatabase m_db;
    Instrucao m_instrucao;
    QList<Grelhas::Coluna> m_colunas;
    std::unique_ptr<ModBD::ConsultaLayout> m_consulta;
};

// The value picker's statement: every column of the view by its quoted name, for the grid
// source of lists (ModBD::FonteConsulta), whose filter row and order are bound conditions.
ResultadoDe<QString> instrucaoValores(const QSqlDatabase& db, const QString& perfil, const QString& vista,
                                      QList<Dialecto::ColunaTabela>* colunas = nullptr);

// The grid column of a view's column (name, caption, kind).
Grelhas::Coluna colunaGrelha(const Dialecto::ColunaTabela& c);

} // namespace ConsultasUtilizador
