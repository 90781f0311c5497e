/*
 * Builds the statements that create, change and drop databases, tables, columns, keys and indexes
 * in each database kind, and reads back which tables, indexes and columns a database has. The
 * builders that take a TipoBD return text and run nothing; an empty statement means there is
 * nothing to run for that kind, so callers must allow for it. Column types come from tipoColuna,
 * and the reading half turns a declared type or a driver's field back into a ColunaTabela.
 * Functions that take a connection find its kind with tipoDe.
 */
#include "data/DialectoDdl.h"
#include "data/DialectoVistas.h"

#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoMySql.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Dialecto {

// ---- Column types -------------------------------------------------------------------------

QString tipoColuna(TipoBD tipo, TipoCampo campo, int tamanho, bool nome, bool guid)
{
    // A size of zero or less becomes 255. Only Texto on the two servers uses it; the SQLite
    // declaration carries no size.
    const int n = tamanho > 0 ? tamanho : 255;
    switch (campo) {
    case TipoCampo::Pequeno:
        return QStringLiteral("SMALLINT");
    case TipoCampo::Inteiro:
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("INT");
    case TipoCampo::Longo:
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case TipoCampo::Numero:
        // SQLite stores binary doubles whatever the declaration; the servers keep 7 decimals.
        return tipo == TipoBD::SQLite ? QStringLiteral("REAL") : QStringLiteral("DECIMAL(19,7)");
    case TipoCampo::Duplo:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("REAL");
        case TipoBD::MySQL: return QStringLiteral("DOUBLE");
        case TipoBD::SQLServer: return QStringLiteral("FLOAT");
        }
        break;
    case TipoCampo::Texto:
        switch (tipo) {
        case TipoBD::SQLite:
            // With nome the column compares and sorts through the collation that registaColacao
            // sets up, so the connection must have it registered. MySQL ignores nome: there the
            // whole table gets the collation from sufixoTabela.
            return nome ? QStringLiteral("TEXT COLLATE %1").arg(colacao(tipo)) : QStringLiteral("TEXT");
        case TipoBD::MySQL:
            return QStringLiteral("VARCHAR(%1)").arg(n);
        case TipoBD::SQLServer:
            return nome ? QStringLiteral("NVARCHAR(%1) COLLATE %2").arg(n).arg(colacao(tipo))
                        : QStringLiteral("NVARCHAR(%1)").arg(n);
        }
        break;
    case TipoCampo::Memo:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("TEXT");
        case TipoBD::MySQL: return QStringLiteral("TEXT");
        // This type has a size, so colunaOdbc reads such a column back as Texto of that size, not
        // as Memo. The long user texts of tipoColunaUtilizador use NVARCHAR(MAX) instead.
        case TipoBD::SQLServer: return QStringLiteral("NVARCHAR(4000)");
        }
        break;
    case TipoCampo::Data:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("DATE");
        case TipoBD::MySQL: return QStringLiteral("DATE");
        // SQL Server stores a Data column with a time part, so a field the driver reports as a
        // timestamp comes back from colunaOdbc as DataHora.
        case TipoBD::SQLServer: return QStringLiteral("DATETIME");
        }
        break;
    case TipoCampo::DataHora:
        return QStringLiteral("DATETIME");
    case TipoCampo::Chave:
        if (guid)
            return tipo == TipoBD::SQLite ? QStringLiteral("TEXT")
                 : tipo == TipoBD::MySQL ? QStringLiteral("VARCHAR(38)")
                                         : QStringLiteral("NVARCHAR(38)");
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case TipoCampo::AutoNumero:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("INTEGER");   // INTEGER PRIMARY KEY numbers itself
        case TipoBD::MySQL: return QStringLiteral("INT AUTO_INCREMENT");
        case TipoBD::SQLServer: return QStringLiteral("INT IDENTITY(1,1)");
        }
        break;
    }
    return QStringLiteral("TEXT");
}

// ---- Tables, keys and indexes ---------------------------------------------------------------

QString sqlAdicionaColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql)
{
    // SQL Server takes ADD without the word COLUMN. Names and type go into the text as they come,
    // so the caller checks and quotes them first, as sqlAdicionaColunaUtilizador does with the
    // column.
    if (tipo == TipoBD::SQLServer)
        return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(tabela, coluna, tipoSql);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, tipoSql);
}

QString sqlRemoveColuna(TipoBD, const QString& tabela, const QString& coluna)
{
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(tabela, coluna);
}

QString sqlAlteraColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql)
{
    switch (tipo) {
    // SQLite has no statement that changes a column's type; the table has to be rebuilt instead.
    case TipoBD::SQLite: return {};
    // MODIFY COLUMN replaces the whole definition: tipoSql must repeat attributes such as NOT NULL
    // or AUTO_INCREMENT, or the column loses them.
    case TipoBD::MySQL: return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(tabela, coluna, tipoSql);
    case TipoBD::SQLServer: return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(tabela, coluna, tipoSql);
    }
    return {};
}

QString sufixoTabela(TipoBD tipo)
{
    // Sets the collation for the whole table, which is why tipoColuna writes none in the MySQL
    // text columns.
    if (tipo == TipoBD::MySQL)
        return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=%1").arg(colacao(tipo));
    return {};
}

QString nomeIndice(TipoBD tipo, const QString& tabela, const QString& indice)
{
    // SQLite index names share one space across the database, while on the servers they belong to
    // a table. An index Nome of the table Clientes is therefore called Clientes_Nome there.
    // Creating, dropping and looking up an index all take the name from here and must go on doing
    // so.
    if (tipo == TipoBD::SQLite)
        return tabela + QLatin1Char('_') + indice;
    return indice;
}

QString sqlCriaBase(TipoBD tipo, const QString& nome)
{
    switch (tipo) {
    // A SQLite database is a file, so no statement creates it; sqlApagaBase gives nothing for the
    // same reason.
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL:
        return QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE %2")
            .arg(citaIdentificador(tipo, nome), colacao(tipo));
    case TipoBD::SQLServer:
        return QStringLiteral("CREATE DATABASE %1 COLLATE %2").arg(citaIdentificador(tipo, nome), colacao(tipo));
    }
    return {};
}

QString sqlApagaBase(TipoBD tipo, const QString& nome)
{
    if (tipo == TipoBD::SQLite)
        return {};
    return QStringLiteral("DROP DATABASE IF EXISTS %1").arg(citaIdentificador(tipo, nome));
}

Comando sqlBasesDoServidor(TipoBD tipo, const QString& nome, const QString& prefixo)
{
    // The prefix's own "!", "%" and "_" taken as they are.
    QString p = prefixo;
    // The "!" must be doubled first: done later, it would also double the marks just put before
    // "%" and "_". The prefix "ab_1" becomes "ab!_1" and the pattern "ab!_1%", which matches
    // "ab_12" but not "abx12".
    p.replace(QLatin1Char('!'), QLatin1String("!!")).replace(QLatin1Char('%'), QLatin1String("!%")).replace(QLatin1Char('_'), QLatin1String("!_"));
    switch (tipo) {
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL:
        return {QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ? OR SCHEMA_NAME LIKE ? ESCAPE '!'"),
                {nome, p + QLatin1Char('%')}};
    case TipoBD::SQLServer:
        return {QStringLiteral("SELECT name FROM sys.databases WHERE name = ? OR name LIKE ? ESCAPE '!'"), {nome, p + QLatin1Char('%')}};
    }
    return {};
}

QString sqlMoveTabelas(TipoBD tipo, const QString& origem, const QString& destino, const QStringList& tabelas)
{
    // With no tables the text would be a bare RENAME TABLE, which the server refuses.
    if (tipo != TipoBD::MySQL || tabelas.isEmpty())
        return {};
    QStringList passos;
    // Moves from a to b of the tables t and u give a.t TO b.t, a.u TO b.u, with each name quoted.
    // All moves go in one statement, so the server puts the earlier ones back when a later one
    // fails. The three names are filled in by one arg call, so a percent sign inside a name is not
    // taken for a placeholder.
    for (const QString& t : tabelas)
        passos << QStringLiteral("%1.%2 TO %3.%2")
                      .arg(citaIdentificador(tipo, origem), citaIdentificador(tipo, t), citaIdentificador(tipo, destino));
    return QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", "));
}

QString tipoColunaUtilizador(TipoBD tipo, int tipoDados, int tamanho)
{
    // A code outside this list gives an empty text, which sqlAdicionaColunaUtilizador turns into
    // the message of an invalid field type. The size matters for code 202 alone.
    switch (tipoDados) {
    case 2: return tipoColuna(tipo, TipoCampo::Pequeno);
    case 3: return tipoColuna(tipo, TipoCampo::Inteiro);
    case 5: return tipoColuna(tipo, TipoCampo::Numero);
    case 7:
    case 135: return tipoColuna(tipo, TipoCampo::DataHora);
    case 202:
        if (tamanho < 1 || tamanho > 4000)
            return {};
        // SQLite does not enforce the size, but keeps the declaration: VARCHAR(40) is read back by
        // colunaDeclarada as Texto of 40, whereas the plain TEXT of tipoColuna would come back as
        // Memo and lose the size.
        return tipo == TipoBD::SQLite ? QStringLiteral("VARCHAR(%1)").arg(tamanho) : tipoColuna(tipo, TipoCampo::Texto, tamanho);
    // NVARCHAR(MAX) reports no size, so colunaOdbc reads it back as Memo; the NVARCHAR(4000) of
    // tipoColuna would return as Texto.
    case 203: return tipo == TipoBD::SQLServer ? QStringLiteral("NVARCHAR(MAX)") : tipoColuna(tipo, TipoCampo::Memo);
    default: return {};
    }
}

bool nomeColunaUtilizadorValido(const QString& nome)
{
    // The name is an x in either case and up to 62 letters, digits or underscores, 63 characters
    // at most. The pattern is anchored at both ends, so "xCor" passes while "Cor", "x cor" and a
    // name with a line break after it fail.
    static const QRegularExpression padrao(QRegularExpression::anchoredPattern(QStringLiteral("[xX][A-Za-z0-9_]{0,62}")));
    return padrao.match(nome).hasMatch();
}

namespace {

// The common gate of the two statements on user columns: names cannot be bound as values, so both
// are checked before they enter the text. It returns the quoted column; the table is checked but
// stays unquoted. The failure carries the message for the user.
ResultadoDe<QString> colunaUtilizadorCitada(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    if (!identificadorValido(tabela))
        return Resultado::falha(QStringLiteral("Nome de tabela inválido: %1").arg(tabela));
    if (!nomeColunaUtilizadorValido(coluna))
        return Resultado::falha(QString::fromUtf8("Nome de campo inválido: %1").arg(coluna));
    const QString citada = citaIdentificador(db, coluna);
    if (citada.isEmpty())
        return Resultado::falha(QString::fromUtf8("Nome de campo inválido: %1").arg(coluna));
    return citada;
}

} // namespace

ResultadoDe<QString> sqlAdicionaColunaUtilizador(const QSqlDatabase& db, const QString& tabela, const QString& coluna,
                                                 int tipoDados, int tamanho)
{
    const ResultadoDe<QString> citada = colunaUtilizadorCitada(db, tabela, coluna);
    if (!citada)
        return citada;
    const TipoBD tipo = tipoDe(db);
    // The kind is taken from the connection itself, not from the configuration, so the type always
    // suits the database that will run the statement.
    const QString tipoSql = tipoColunaUtilizador(tipo, tipoDados, tamanho);
    if (tipoSql.isEmpty())
        return Resultado::falha(QString::fromUtf8("Tipo de campo inválido: %1 (%2)").arg(tipoDados).arg(tamanho));
    return sqlAdicionaColuna(tipo, tabela, *citada, tipoSql);
}

ResultadoDe<QString> sqlRemoveColunaUtilizador(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    const ResultadoDe<QString> citada = colunaUtilizadorCitada(db, tabela, coluna);
    if (!citada)
        return citada;
    return sqlRemoveColuna(tipoDe(db), tabela, *citada);
}

QString clausulaChave(TipoBD tipo, const QString& nomeChave, const QStringList& colunas)
{
    QString k;
    // MySQL calls each primary key PRIMARY whatever name is given, so the name is left out there.
    if (!nomeChave.isEmpty() && tipo != TipoBD::MySQL)
        k = QStringLiteral("CONSTRAINT ") + nomeChave + QLatin1Char(' ');
    return k + QStringLiteral("PRIMARY KEY (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString chaveAutoNumeroNaColuna(TipoBD tipo)
{
    // SQLite accepts AUTOINCREMENT only beside the column: with the INTEGER of tipoColuna this
    // makes INTEGER PRIMARY KEY AUTOINCREMENT. A table declared so must not get a clausulaChave as
    // well, since SQLite refuses a second primary key.
    return tipo == TipoBD::SQLite ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QString();
}

bool indicesNaTabela(TipoBD tipo)
{
    // Where this is true, clausulaIndice goes inside the CREATE TABLE; elsewhere sqlCriaIndice
    // makes the index afterwards. On MySQL an AUTO_INCREMENT column needs its index from the
    // moment the table is created.
    return tipo == TipoBD::MySQL;
}

QString clausulaIndice(const QString& indice, const QStringList& colunas)
{
    return QStringLiteral("INDEX %1 (%2)").arg(indice, colunas.join(QStringLiteral(", ")));
}

QString sqlCriaIndice(TipoBD tipo, const QString& tabela, const QString& indice, const QStringList& colunas)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(nomeIndice(tipo, tabela, indice), tabela, colunas.join(QStringLiteral(", ")));
}

QString sufixoOrdemCriacao(TipoBD tipo)
{
    switch (tipo) {
    // SQLite numbers one column by itself, the integer key, so the creation order gets no
    // attribute here and its value comes from valorOrdemCriacao in the insert.
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL: return QStringLiteral(" NOT NULL AUTO_INCREMENT");
    case TipoBD::SQLServer: return QStringLiteral(" IDENTITY(1,1)");
    }
    return {};
}

QString valorOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna, qint64 maximo)
{
    // An empty text means that the server fills the column. On SQLite the expression gives the
    // next number: 1 for an empty table, 42 when the highest is 41 and maximo is 1000, and an
    // error once the highest is 1000, so maximo itself is the last number given.
    if (tipo != TipoBD::SQLite)
        return {};
    // The bare MAX in a subquery of its own, which SQLite reads from the end of the column's
    // index. SQLite has no way to raise an error from an expression outside a trigger: past the
    // bound the value is the absolute value of the smallest 64-bit integer, which stops the
    // statement with an error before it writes anything (the branch is evaluated only when
    // taken). A highest that is not an integer below the bound (a real, a text) stops it too.
    return QStringLiteral("(SELECT CASE WHEN m IS NULL THEN 1 WHEN m < %3 THEN m + 1 ELSE abs(-9223372036854775807 - 1) END "
                          "FROM (SELECT MAX(%2) AS m FROM %1))")
        .arg(tabela, coluna)
        .arg(maximo);
}

namespace {

QString nomeGatilhoOrdemCriacao(const QString& tabela, const QString& coluna)
{
    // The look-up and the drop of the trigger both take its name from here, so they cannot
    // disagree: table T and column C give T_C.
    return tabela + QLatin1Char('_') + coluna;
}

} // namespace

ResultadoDe<bool> existeGatilhoOrdemCriacao(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    if (tipoDe(db) != TipoBD::SQLite)
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // SQLite ignores letter case in names of triggers, but a comparison with "=" does not, hence
    // LOWER on both sides.
    if (!ModBD::corre(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND LOWER(name) = LOWER(?)"),
               {nomeGatilhoOrdemCriacao(tabela, coluna)}))
        return ModBD::falhaDe(q, db);
    return q.next();
}

QString sqlRemoveGatilhoOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna)
{
    if (tipo != TipoBD::SQLite)
        return {};
    // IF EXISTS lets this run on a database that never had the trigger, without asking
    // existeGatilhoOrdemCriacao first.
    return QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(nomeGatilhoOrdemCriacao(tabela, coluna));
}

QList<Comando> sqlAdicionaOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& chave,
                                        const QString& ordem, const QString& indice)
{
    // Adds the creation order to a table that already has rows. On SQLite and MySQL the rows are
    // numbered 1, 2, 3 and on in the sequence that ordem (the text of an ORDER BY) gives. The
    // commands must run in the order of the list, since each one relies on the one before.
    switch (tipo) {
    case TipoBD::SQLite:
        // Rows are matched by rowid, so chave is not needed here, but the table must have a rowid:
        // one declared WITHOUT ROWID would fail. The index is not made here either; indice is left
        // unused.
        return {{sqlAdicionaColuna(tipo, tabela, coluna, tipoColuna(tipo, TipoCampo::Longo)), {}},
                {QStringLiteral("UPDATE %1 SET %2 = ov.ov_n FROM (SELECT rowid AS ov_r, ROW_NUMBER() OVER "
                                "(ORDER BY %3) AS ov_n FROM %1) AS ov WHERE ov.ov_r = %1.rowid")
                     .arg(tabela, coluna, ordem),
                 {}}};
    case TipoBD::MySQL:
        // The column starts out allowing NULL and without AUTO_INCREMENT, because otherwise the
        // server would number the existing rows itself and not by ordem. The last command then
        // makes it NOT NULL AUTO_INCREMENT and adds the index in the same ALTER, since the server
        // refuses such a column without one. An empty indice therefore suits only a column that is
        // already indexed.
        return {{sqlAdicionaColuna(tipo, tabela, coluna, tipoColuna(tipo, TipoCampo::Longo) + QStringLiteral(" NULL")), {}},
                {QStringLiteral("UPDATE %1 JOIN (SELECT %3 AS ov_k, ROW_NUMBER() OVER (ORDER BY %4) AS ov_n FROM %1) ov "
                                "ON ov.ov_k = %1.%3 SET %1.%2 = ov.ov_n")
                     .arg(tabela, coluna, chave, ordem),
                 {}},
                {QStringLiteral("ALTER TABLE %1 MODIFY %2 %3%4%5")
                     .arg(tabela, coluna, tipoColuna(tipo, TipoCampo::Longo), sufixoOrdemCriacao(tipo),
                          indice.isEmpty() ? QString() : QStringLiteral(", ADD ") + clausulaIndice(indice, {coluna})),
                 {}}};
    case TipoBD::SQLServer:
        // IDENTITY numbers the existing rows as the column is added, in a sequence the server
        // chooses; ordem, chave and indice play no part.
        return {{sqlAdicionaColuna(tipo, tabela, coluna, tipoColuna(tipo, TipoCampo::Longo) + sufixoOrdemCriacao(tipo)), {}}};
    }
    return {};
}

ResultadoDe<bool> ordemCriacaoPorTerminar(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    // Finds a column left between the steps of sqlAdicionaOrdemCriacao. MySQL commits each ALTER
    // by itself, so a run that stops halfway leaves the column there without its final form, and a
    // rollback does not remove it.
    if (tipoDe(db) != TipoBD::MySQL)
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
               QStringLiteral("SELECT EXTRA, IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
               {tabela, coluna}))
        return ModBD::falhaDe(q, db);
    // A column that does not exist also answers false, so false alone does not mean that the
    // creation order is in place.
    if (!q.next())
        return false;
    // The last step sets both attributes at once; the lack of either one means that it has not
    // run.
    return !q.value(0).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)
        || q.value(1).toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}

bool alteraColunaSoltaChaveEIndices(TipoBD tipo)
{
    // SQL Server refuses to alter the type of a column that a key or an index uses. sqlMudaChave
    // removes and restores the key itself, but the indexes on the column are left to the caller.
    return tipo == TipoBD::SQLServer;
}

bool refazTabelaParaMudarChave(TipoBD tipo)
{
    // SQLite cannot add or drop the primary key of an existing table. This goes with the empty
    // results of sqlRemoveChave and sqlMudaChave for that kind.
    return tipo == TipoBD::SQLite;
}

Comando sqlRemoveChave(TipoBD tipo, const QString& tabela)
{
    switch (tipo) {
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL: return {QStringLiteral("ALTER TABLE %1 DROP PRIMARY KEY").arg(tabela), {}};
    case TipoBD::SQLServer:
        // The key may carry a name the server made up, so it is read from the catalogue and the
        // ALTER is run as built text, because a constraint's name cannot be a variable there. A
        // table without a key is left alone. The table name is bound for OBJECT_ID and also
        // written inside a quoted literal, so it must hold no apostrophe.
        return {QStringLiteral("DECLARE @pk sysname; "
                               "SELECT @pk = name FROM sys.key_constraints "
                               "WHERE type = 'PK' AND parent_object_id = OBJECT_ID(?); "
                               "IF @pk IS NOT NULL EXEC(N'ALTER TABLE %1 DROP CONSTRAINT ' + QUOTENAME(@pk))")
                    .arg(tabela),
                {tabela}};
    }
    return {};
}

Comando sqlRemoveIndiceSeExiste(TipoBD tipo, const QString& tabela, const QString& indice)
{
    // The name must be built as sqlCriaIndice builds it; with the bare name SQLite would find
    // nothing to drop and report no error.
    const QString nome = nomeIndice(tipo, tabela, indice);
    switch (tipo) {
    case TipoBD::SQLite: return {QStringLiteral("DROP INDEX IF EXISTS %1").arg(nome), {}};
    case TipoBD::MySQL: return {QStringLiteral("DROP INDEX IF EXISTS %1 ON %2").arg(nome, tabela), {}};
    case TipoBD::SQLServer:
        return {QStringLiteral("IF EXISTS (SELECT 1 FROM sys.indexes WHERE name = ? AND object_id = "
                               "OBJECT_ID(?)) DROP INDEX %1 ON %2")
                    .arg(nome, tabela),
                {nome, tabela}};
    }
    return {};
}

QString sqlAdicionaChave(TipoBD tipo, const QString& tabela, const QString& nomeChave, const QStringList& colunas)
{
    // Without a name the server picks one, which sqlRemoveChave can still find on SQL Server
    // through the catalogue.
    if (tipo == TipoBD::MySQL || nomeChave.isEmpty())
        return QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(tabela, colunas.join(QStringLiteral(", ")));
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
        .arg(tabela, nomeChave, colunas.join(QStringLiteral(", ")));
}

Comando sqlSeTemColunas(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QString& entao,
                        const QString& senao)
{
    if (tipo != TipoBD::SQLServer)
        return {};
    // COL_LENGTH gives NULL for a column the table lacks, so the first branch runs when all the
    // columns exist. For columns A and B the text has two tests joined by AND, and the values are
    // tabela, A, tabela, B, in the order of the placeholders. The list must not be empty, or the
    // IF has no condition; each branch must be one statement or a BEGIN ... END block.
    QStringList condicoes;
    QVariantList valores;
    for (const QString& c : colunas) {
        condicoes << QStringLiteral("COL_LENGTH(?, ?) IS NOT NULL");
        valores << tabela << c;
    }
    return {QStringLiteral("IF %1 %2 ELSE %3").arg(condicoes.join(QStringLiteral(" AND ")), entao, senao), valores};
}

QList<Comando> sqlMudaChave(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql,
                            bool temChave, const QString& nomeChave, const QStringList& chave)
{
    switch (tipo) {
    case TipoBD::SQLite:
        return {};
    case TipoBD::MySQL:
        // One ALTER does it all, so the table is at no moment without its key. The DROP is written
        // only when temChave says there is a key, because the server refuses to drop one that does
        // not exist. tipoSql is the column's full definition, as for sqlAlteraColuna.
        return {{QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3%4, ADD PRIMARY KEY (%5)")
                     .arg(tabela, coluna, tipoSql, temChave ? QStringLiteral(", DROP PRIMARY KEY") : QString(),
                          chave.join(QStringLiteral(", "))),
                 {}}};
    // Three commands that must keep this order: the type cannot change while the key holds the
    // column, and the new key needs the new type. A key column has to be NOT NULL on this server,
    // so tipoSql must say so for a column in chave.
    case TipoBD::SQLServer:
        // The server looks for the key itself: temChave does not matter here.
        return {sqlRemoveChave(tipo, tabela), {sqlAlteraColuna(tipo, tabela, coluna, tipoSql), {}},
                {sqlAdicionaChave(tipo, tabela, nomeChave, chave), {}}};
    }
    return {};
}

QString sqlRenomeiaTabela(TipoBD tipo, const QString& tabela, const QString& novoNome)
{
    // sp_rename takes the new name literally: brackets around novoNome would become part of the
    // table's name. Both names stand between apostrophes, so they must contain none.
    if (tipo == TipoBD::SQLServer)
        return QStringLiteral("EXEC sp_rename '%1', '%2'").arg(tabela, novoNome);
    return QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tabela, novoNome);
}

QString citaNomeLido(TipoBD tipo, const QString& nome)
{
    // Quotes a name whatever characters it has, by doubling the closing mark inside it: on SQL
    // Server a]b becomes [a]]b], and the opening bracket needs no doubling. It must get the bare
    // name, since one already quoted would be quoted twice.
    QString n = nome;
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    case TipoBD::MySQL: return QLatin1Char('`') + n.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
    case TipoBD::SQLServer: return QLatin1Char('[') + n.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
    }
    return n;
}

// ---- A table's columns ----------------------------------------------------------------------

namespace {
// Whether the names read hold the one given (letter case ignored).
bool temNome(const QStringList& nomes, const QString& nome)
{
    for (const QString& n : nomes)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

ResultadoVerificado<bool> existeTabela(const QSqlDatabase& db, const QString& tabela)
{
    // Reads the whole list of tables at each call, so code that tests many names does better to
    // read the list once, as actualizaEstatisticas does.
    return ModBD::tabelas(db).comValor([&](const QStringList& t) { return temNome(t, tabela); });
}

bool actualizaEstatisticas(const QSqlDatabase& db, const QStringList& tabelas)
{
    QStringList existentes;
    const Resultado lidas = ModBD::tabelas(db).comValor([&](const QStringList& daBase) {
        // Tables the database does not have are passed over without an error.
        for (const QString& t : tabelas)
            for (const QString& b : daBase)
                if (t.compare(b, Qt::CaseInsensitive) == 0) {
                    // Takes the name as the database spells it, not as the caller does, since
                    // table names may be case-sensitive on a server, and quotes it for the
                    // statements below.
                    existentes << db.driver()->escapeIdentifier(b, QSqlDriver::TableName);
                    break;
                }
    });
    if (!lidas)
        return false;
    QSqlQuery q(db);
    switch (tipoDe(db)) {
    case TipoBD::SQLite: {
        // PRAGMA optimize leaves a table never analysed alone; the first statistics come from an
        // ANALYZE that reads a bounded sample of each index, so that it stays quick on a large file.
        bool semEstatisticas = true;
        // SQLite creates sqlite_stat1 at the first ANALYZE, so the table must be found before it
        // is read. Statistics count as missing when it is absent or empty; if the second query
        // itself fails, they count as present and the ANALYZE of each table is skipped.
        if (ModBD::corre(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'"), {})
            && q.next()) {
            q.finish();
            semEstatisticas = ModBD::corre(q, QStringLiteral("SELECT 1 FROM sqlite_stat1 LIMIT 1"), {}) && !q.next();
        }
        // Ends the last reading, so that no open SELECT stands on the connection while the
        // statistics are written.
        q.finish();
        // Every ANALYZE here, PRAGMA optimize's too, reads a bounded sample of each index.
        if (!ModBD::corre(q, QStringLiteral("PRAGMA analysis_limit = 1000"), {}))
            return false;
        if (semEstatisticas) {
            for (const QString& t : existentes)
                if (!ModBD::corre(q, QStringLiteral("ANALYZE ") + t, {}))
                    return false;
        }
        return ModBD::corre(q, QStringLiteral("PRAGMA optimize = 0x10002"), {});
    }
    case TipoBD::MySQL:
        // ANALYZE TABLE without a name is a syntax error, and there is nothing to do, so this
        // counts as done.
        if (existentes.isEmpty())
            return true;
        if (!ModBD::corre(q, QStringLiteral("ANALYZE TABLE ") + existentes.join(QStringLiteral(", ")), {}))
            return false;
        // The server answers ANALYZE TABLE with rows; they are read to the end so that the
        // connection is free for the next statement.
        while (q.next()) {
        }
        return true;
    case TipoBD::SQLServer:
        // One statement for each table; the first failure stops the rest, and tables already
        // updated stay so.
        for (const QString& t : existentes)
            if (!ModBD::corre(q, QStringLiteral("UPDATE STATISTICS ") + t, {}))
                return false;
        return true;
    }
    return false;
}

ResultadoDe<bool> existeIndice(const QSqlDatabase& db, const QString& tabela, const QString& indice)
{
    const TipoBD tipo = tipoDe(db);
    const QString nome = nomeIndice(tipo, tabela, indice);
    QString sql;
    // The three texts keep their placeholders in the same order, table and then index, because one
    // call below binds both values for all of them.
    switch (tipo) {
    case TipoBD::SQLite:
        sql = QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND LOWER(tbl_name) = LOWER(?) "
                             "AND LOWER(name) = LOWER(?)");
        break;
    case TipoBD::MySQL:
        // DATABASE() keeps the search to the connection's own database; a table of the same name
        // in another one on the server would otherwise count.
        sql = QStringLiteral("SELECT 1 FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND LOWER(TABLE_NAME) = LOWER(?) AND LOWER(INDEX_NAME) = LOWER(?)");
        break;
    case TipoBD::SQLServer:
        sql = QStringLiteral("SELECT 1 FROM sys.indexes WHERE object_id = OBJECT_ID(?) AND name = ?");
        break;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, {tabela, nome}))
        return ModBD::falhaDe(q, db);
    return q.next();
}

ColunaTabela colunaDeclarada(const QString& nome, const QString& declarado)
{
    ColunaTabela c;
    c.nome = nome;
    // The first group takes as few letters as it can, then come an optional size and a rest that
    // is ignored. "VARCHAR(40)" gives VARCHAR and 40, "DECIMAL(19,7)" gives DECIMAL and 19, and
    // "INTEGER NOT NULL" gives INTEGER. The size is used for texts alone.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?(?:\\s.*)?$"));
    const QRegularExpressionMatch m = re.match(declarado);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : declarado.trimmed().toUpper();
    const int tamanho = m.hasMatch() ? m.captured(2).toInt() : 0;
    // The answer follows the declaration, not the type the column was made from: on SQLite
    // tipoColuna writes Numero as REAL and Longo as INTEGER, which come back as Duplo and Inteiro.
    // A type not listed keeps the default that ColunaTabela starts with.
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("TINYINT"))
        c.tipo = TipoCampo::Pequeno;
    else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("MEDIUMINT"))
        c.tipo = TipoCampo::Inteiro;
    else if (base == QLatin1String("BIGINT"))
        c.tipo = TipoCampo::Longo;
    else if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
        c.tipo = TipoCampo::Numero;
    else if (base == QLatin1String("REAL") || base == QLatin1String("DOUBLE") || base == QLatin1String("FLOAT")
             || base == QLatin1String("DOUBLE PRECISION"))
        c.tipo = TipoCampo::Duplo;
    else if (base == QLatin1String("DATE"))
        c.tipo = TipoCampo::Data;
    else if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP"))
        c.tipo = TipoCampo::DataHora;
    else if (base.endsWith(QLatin1String("CHAR")) || base == QLatin1String("TEXT")) {
        // A size makes a one-line text; a declaration without one is a long text.
        c.tipo = tamanho > 0 ? TipoCampo::Texto : TipoCampo::Memo;
        c.tamanho = tamanho;
    }
    return c;
}

namespace {

// A field of the ODBC driver (SQL Server): its ODBC SQL type and its size in characters.
ColunaTabela colunaOdbc(const QSqlField& f)
{
    ColunaTabela c;
    c.nome = f.name();
    // The driver puts the ODBC type code in typeID(). A code not listed leaves the type that
    // ColunaTabela starts with.
    switch (f.typeID()) {
    case 5:    // SQL_SMALLINT
    case -6:   // SQL_TINYINT
        c.tipo = TipoCampo::Pequeno;
        break;
    case 4: c.tipo = TipoCampo::Inteiro; break;        // SQL_INTEGER
    case -5: c.tipo = TipoCampo::Longo; break;         // SQL_BIGINT
    case 2:    // SQL_NUMERIC
    case 3:    // SQL_DECIMAL
        c.tipo = TipoCampo::Numero;
        break;
    case 6:    // SQL_FLOAT
    case 7:    // SQL_REAL
    case 8:    // SQL_DOUBLE
        c.tipo = TipoCampo::Duplo;
        break;
    case 91: c.tipo = TipoCampo::Data; break;          // SQL_TYPE_DATE
    case 11:   // SQL_TIMESTAMP
    case 93:   // SQL_TYPE_TIMESTAMP
        c.tipo = TipoCampo::DataHora;
        break;
    case 1:    // SQL_CHAR
    case 12:   // SQL_VARCHAR
    case -8:   // SQL_WCHAR
    case -9:   // SQL_WVARCHAR
        // NVARCHAR(MAX) reports no size.
        c.tipo = f.length() > 0 ? TipoCampo::Texto : TipoCampo::Memo;
        c.tamanho = f.length() > 0 ? int(f.length()) : 0;
        break;
    case -1:   // SQL_LONGVARCHAR
    case -10:  // SQL_WLONGVARCHAR
        c.tipo = TipoCampo::Memo;
        break;
    default: break;
    }
    return c;
}

} // namespace

namespace {

// Whether the database has a view of the name (letter case ignored).
ResultadoVerificado<bool> existeVistaDdl(const QSqlDatabase& db, const QString& nome)
{
    return ModBD::tabelas(db, QSql::Views).comValor([&](const QStringList& v) { return temNome(v, nome); });
}

// Whether the database has the table, or (vistas) a view, of the name.
ResultadoVerificado<bool> existeTabelaOuVista(const QSqlDatabase& db, const QString& nome, bool vistas)
{
    return existeTabela(db, nome).comValor([&](bool tabela) -> ResultadoVerificado<bool> {
        // The views are listed only when no table has the name and the caller accepts views, which
        // saves a second reading of the catalogue.
        if (tabela || !vistas)
            return tabela;
        return existeVistaDdl(db, nome);
    });
}

// The columns of the table (or view) as the server's driver describes its fields, each made a
// column by coluna; none for a name the database has neither as a table nor (vistas) as a view.
template <typename Coluna>
ResultadoDe<QList<ColunaTabela>> colunasDoRegisto(const QSqlDatabase& db, const QString& tabela, bool vistas, Coluna coluna)
{
    return existeTabelaOuVista(db, tabela, vistas).comValor([&](bool existe) -> ResultadoDe<QList<ColunaTabela>> {
        // The name is looked up first so that an unknown table gives an empty list and not an
        // error.
        if (!existe)
            return QList<ColunaTabela>();
        return ModBD::registo(db, tabela).comValor([&](const QSqlRecord& r) -> ResultadoDe<QList<ColunaTabela>> {
            // An empty record may also mean that the reading failed. The connection's error tells
            // the two apart, so that a failure is not taken for a table without columns.
            if (r.isEmpty() && db.lastError().isValid())
                return ModBD::falhaDe(db.lastError(), db);
            QList<ColunaTabela> colunas;
            for (int i = 0; i < r.count(); ++i)
                colunas << coluna(r.field(i));
            return colunas;
        });
    });
}

// Declared ahead because the two public functions below call it before its definition.
ResultadoDe<QList<ColunaTabela>> colunasDe(const QSqlDatabase& db, const QString& tabela, bool vistas);

} // namespace

ResultadoDe<QList<ColunaTabela>> colunasTabela(const QSqlDatabase& db, const QString& tabela)
{
    return colunasDe(db, tabela, false);
}

ResultadoDe<QList<ColunaTabela>> colunasTabelaOuVista(const QSqlDatabase& db, const QString& nome)
{
    return colunasDe(db, nome, true);
}

namespace {

ResultadoDe<QList<ColunaTabela>> colunasDe(const QSqlDatabase& db, const QString& tabela, bool vistas)
{
    if (!identificadorValido(tabela))
        return Resultado::falha(QStringLiteral("Nome de tabela inválido: %1").arg(tabela));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados não está aberta."));
    QList<ColunaTabela> colunas;
    switch (tipoDe(db)) {
    // vistas is not looked at here: table_info describes views as well as tables. For a name that
    // does not exist it gives no rows, so the list is empty, as on the servers.
    case TipoBD::SQLite: {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("PRAGMA table_info(%1)").arg(citaIdentificador(TipoBD::SQLite, tabela)), {}))
            return ModBD::falhaDe(q, db);
        // In the rows of table_info, value 1 is the column's name and value 2 its declared type,
        // which may be empty.
        while (q.next())
            colunas << colunaDeclarada(q.value(1).toString(), q.value(2).toString());
        return colunas;
    }
    case TipoBD::MySQL: {
        // Asked of the driver once and captured by value, so that each field is converted with the
        // same figure.
        const int bytes = bytesPorCaracterMySQL(db.driver());
        return colunasDoRegisto(db, tabela, vistas, [bytes](const QSqlField& f) { return colunaMySQL(f, bytes); });
    }
    case TipoBD::SQLServer:
        return colunasDoRegisto(db, tabela, vistas, [](const QSqlField& f) { return colunaOdbc(f); });
    }
    return colunas;
}

} // namespace

} // namespace Dialecto
