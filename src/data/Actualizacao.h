// The schema upgrade of older company databases: the 27 ordered steps that raise a company
// database from any older schema version to the current one, their statements for each
// database kind, the schema such a database had before the first step, and the driver
// ActualizaBD that opens the administrator connection and runs the steps due.
//
// Every step's tables and columns are described once, by the data model (Esquema): a step
// names what it creates, adds or retypes, and the statements are generated from the model's
// description in the dialect of the connection, so that an upgraded database ends with the
// same tables, columns, keys and indexes as a database created fresh.
#pragma once

#include "data/Dialecto.h"
#include "data/Esquema.h"
#include "base/Resultado.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ModBD {

// One statement of a step, with its bound values.
struct Instrucao {
    QString sql;
    QVariantList valores;
    bool ddl = true;   // creates or changes an object (an existing one counts as done)
};

// What a step does to one object of the data model.
struct Mudanca {
    enum class Tipo {
        CriaTabela,     // creates the table with its key and indexes
        AdicionaColuna, // adds the column, then the table's indexes that need it
        AlteraColuna,   // gives the column the model's type
        EfeitoStock     // fills doc_stkqtd and doc_stkval of the document types
    } tipo;
    QString tabela;
    QString coluna;
};

struct Passo {
    int versao = 0;
    QList<Mudanca> mudancas;
};

// The 27 steps in ascending order of version (4 ... 21, 2007 ... 2010016).
const QList<Passo>& passosActualizacao();
// The versions of the steps that run for a stored version: every step above it.
QList<int> passosDevidos(double versaoGuardada);

// The statements of a step for a kind, without the version statement. guid chooses the GUID
// form of key columns, as for new databases.
QList<Instrucao> instrucoesPasso(Dialecto::TipoBD tipo, const Passo& p, bool guid = false);
// The statement that records a completed step.
Instrucao instrucaoVersao(int versao);

// The company schema as it stood before the first step: the data model without the tables and
// columns that the steps add, nor the columns of this program's own (and without the indexes
// that need them, and with the keys without them), with the columns that a step retypes in
// their older type.
QList<Esquema::Tabela> tabelasAnteriores();
QStringList ddlAnterior(Dialecto::TipoBD tipo, bool guid = false);

// Reads the stored version of a company database: the first row's numero, its leading number
// when it is text, 0 for a Null. A table without a row gets one with 0. A failure when the
// table cannot be read.
ResultadoDe<double> leVersaoEmpresa(QSqlDatabase empresa);

// The type of third party of the special discounts (vreldte.DTE_TIPO) and of the recurring
// fees (vrelave.Ave_Tipoter). Older company databases name the third party of these rows by
// its code alone, so that the rows of a customer and of a supplier with the same code clash;
// this program keys them by type and code. These are no numbered step: the driver brings every
// database it upgrades to them after the steps.
struct TipoTerceiro {
    QString tabela;
    QString coluna;   // the type of third party, part of the key
    QString codigo;   // the code of the third party (vrelter.CODTER)
};
const QList<TipoTerceiro>& tabelasTipoTerceiro();
// The type that rows get when the code is not that of exactly one third party: the customers'.
QString tipoTerceiroPorDefeito();
// The statements that bring one of these tables to the model: the column added, every row
// without a type given that of the one third party with its code (else the customers'), the
// column made NOT NULL and the key rebuilt with it. SQLite cannot change a key, so there the
// table is made again (new table, rows copied, old one dropped, new one renamed, indexes made).
// temChave: the table has a key to drop (SQL Server looks for it itself). colunas: the columns
// the table has (SQLite copies those of the model, and keeps any other one, untyped, as it is);
// empty: those of the model.
QList<Instrucao> instrucoesTipoTerceiro(Dialecto::TipoBD tipo, const TipoTerceiro& t, bool temChave = true,
                                        const QStringList& colunas = {}, bool guid = false);
// Whether a company database lacks one of these columns, or a key with it.
bool faltaTipoTerceiro(QSqlDatabase db);

// The statements that give a table of the company model its model's key (its columns NOT
// NULL, as the model declares them): the servers drop the key it has (temChave) and add the
// model's; SQLite cannot change a key, so there the table is made again as for the type of
// third party above (colunas: the columns the table has; empty: those of the model). Nothing
// for a table the model keeps without a key.
QList<Instrucao> instrucoesChaveModelo(Dialecto::TipoBD tipo, const QString& tabela, bool temChave,
                                       const QStringList& colunas = {}, bool guid = false);

// The tables that older company databases have without a primary key, which the model keys by
// a row number of this program's own (Esquema::kColunaRegisto). These are no numbered step
// either: the driver gives every table that lacks it its key after the steps.
QStringList tabelasChaveRegisto();
// The statements that give one of these tables its key: the column added as a key numbered by
// the database (MySQL and SQL Server in one statement, every row numbered); SQLite cannot add a
// key, so there the table is made again (new table, rows copied and numbered, old one dropped,
// new one renamed, indexes made). colunas: the columns the table has (SQLite copies them all;
// empty: those of the model).
QList<Instrucao> instrucoesChaveRegisto(Dialecto::TipoBD tipo, const QString& tabela, const QStringList& colunas = {});
// Whether a company database has one of these tables without a primary key.
bool faltaChaveRegisto(QSqlDatabase db);

// The indexes of this program's own (Esquema::Indice of origin Programa) that older company
// databases lack, such as the open items' covering index on vrelmov. These are no numbered step
// either: the driver makes each one a database lacks after the steps, under the same rule (one
// that exists already counts as done).
struct IndicePrograma {
    QString tabela;
    Esquema::Indice indice;
};
QList<IndicePrograma> indicesPrograma();
// The statement that makes one of them.
Instrucao instrucaoIndicePrograma(Dialecto::TipoBD tipo, const IndicePrograma& i);
// The indexes of the program's own that it no longer makes: the driver drops each one a
// database still has, after the steps, under the same rule.
QList<IndicePrograma> indicesRetirados();
// The statement that drops one of them.
Instrucao instrucaoRemoveIndiceRetirado(Dialecto::TipoBD tipo, const IndicePrograma& i);
// Whether a company database lacks one of them (a table it does not have needs none), or still
// has a retired one.
ResultadoDe<bool> faltaIndicePrograma(QSqlDatabase db);

// The triggers that numbered the creation order of headers and movements on SQLite in older
// versions (Dialecto::existeGatilhoOrdemCriacao): each made every insert of such a row a
// statement of several writes, with a statement journal. The insert now takes the order itself
// (Regras::sqlInsereOrdenado), and the driver drops each one a database still has, after the
// steps. Whether a company database still has one.
ResultadoDe<bool> temGatilhoRetirado(QSqlDatabase db);

// The columns of this program's own outside any key (Esquema::Campo of origin Programa), such as
// the change counters of document headers and current-account movements, which older company
// databases lack. These are no numbered step either: the driver adds each one a table lacks
// after the steps, NOT NULL with the model's default (every row it finds gets it), under the
// same rule (one that exists already counts as done).
struct ColunaPrograma {
    QString tabela;
    Esquema::Campo campo;
};
QList<ColunaPrograma> colunasPrograma();
// The statement that adds one of them.
Instrucao instrucaoColunaPrograma(Dialecto::TipoBD tipo, const ColunaPrograma& c);
// Whether a company database lacks one of them (a table it does not have needs none).
bool faltaColunaPrograma(QSqlDatabase db);
// A creation-order column (Esquema::Campo::ordemCriacao) is added with the rows its table holds
// numbered in the order they were most likely stored (the ORDER BY list of ordemInicial), and
// numbered as rows are stored from then on (Dialecto::sqlAdicionaOrdemCriacao). With number keys
// that is the key's order, as each new key was the highest plus one; with GUID keys, whose order
// says nothing, the date, then the creation time that some writers store (to the finest grain
// the kind keeps: the millisecond on SQLite, the second on the servers; a stock closing without
// one after the other rows of its date, as it counted what was saved before it ran), then
// (headers) the type and number, (movements) a document's own row before the rows that settle
// one, then the key for a stable order, or the column desempate when given. This is the one
// rule by which rows stored without a creation order take theirs: the upgrade's, a restore's of
// an older archive (which comes back as that company upgraded in place), and an older file's
// (ordenaGuardadas).
QString ordemInicial(const QString& tabela, bool guid, const QString& desempate = {});
// With indexada, the column's index is there already (made by an earlier upgrade that found the
// column half-added) and is not made again.
QList<Instrucao> instrucoesColunaPrograma(Dialecto::TipoBD tipo, const ColunaPrograma& c, bool guid, bool indexada = false);
// The company's tables as this version makes them (Esquema::ddlEmpresa), less the columns of
// colunasPrograma() for which falta answers true and the indexes that need them: the tables of a
// company of this version from before the program gave them those columns, which the upgrade
// then adds as it adds them to any older company (a restore makes an archive's tables so).
QStringList ddlEmpresaSem(Dialecto::TipoBD tipo, bool guid, const std::function<bool(const ColunaPrograma&)>& falta);

// Creation orders that place no row after another (one below 1, one SQLite holds as a real or
// a text or none, one that two rows share): the program never writes one, but a statement typed in the
// SQL console can, and a backup would carry it into an archive that no restore takes. The rows
// of each table that holds one are numbered again from 1 in the order their orders give (a real
// between the whole numbers about it, a row without one after them all), rows of one order in
// the rule's order (ordemInicial), in
// one transaction; on the servers the table's counter is then set after them. Nothing is
// written when every order places its row. The upgrade runs it, and a backup before it copies.
Resultado reparaOrdensCriacao(QSqlDatabase db);
// The same on a connection of its own to the company's database.
Resultado reparaOrdensCriacao(int codEmpresa);

// The highest creation order of a creation-order table (0 when none), read without a lock: in
// a transaction on the servers, as that transaction's view of the table holds it.
ResultadoDe<qint64> ultimaOrdem(QSqlDatabase db, const QString& tabela);
// Gives the rows of a creation-order table whose creation order is above acima, as the calling
// transaction sees them (its own rows, stored after it read acima with ultimaOrdem), the order
// ordemInicial gives rows of GUID keys, among the numbers they hold, ties kept in the order they
// were stored: how the documents and movements of an older exchange file of GUID keys, which
// lists them in the keys' order, take the order they were entered in, as the upgrade gives it
// to an older company's. Written a bounded batch of rows per statement. criacao, when given,
// holds headers' creation times by their key (as text) finer than the kind keeps them (an
// older SQLite company's file, to the millisecond, read into a server, which keeps the
// second): the rule orders by them in place of the stored column.
Resultado ordenaGuardadas(QSqlDatabase db, const QString& tabela, qint64 acima, const QHash<QString, QDateTime>& criacao = {});
// The same rows given the order of the places posicao answers for each row's values of the
// columns given (the table's own names, from the program), read in the order the rows were
// stored: rows of one place keep that order among them. How an exchange file's rows, which the
// import may write out of the file's order (a bill's rows held to the end), take the file's.
Resultado ordenaGuardadas(QSqlDatabase db, const QString& tabela, qint64 acima, const QStringList& colunas,
                          const std::function<qint64(const QVariantList&)>& posicao);

// The tables of this program's own (Esquema::Tabela of origin Programa), such as the treasury
// writes waiting after a save, which older company databases lack. These are no numbered step
// either: the driver makes each one a database lacks, last, under the same rule.
QStringList tabelasPrograma();
// Whether a company database lacks one of them.
bool faltaTabelaPrograma(QSqlDatabase db);

// Whether a company database lacks its starting rows (Esquema::completaLinhasModelo): it has no
// document type. A making cut short by an older version left such companies, which its upgrade
// then gave their tables and version but not their rows. The driver gives them last. A failed read
// asks for the upgrade, which reads it again and says why.
bool faltaLinhasModelo(QSqlDatabase db);

// The upgrade driver. It opens the administrator connection (ModMain::kCnVersao) to the
// database of the company it is given, as the program's own connections are made but with the
// login given through its setters (the server kinds; the file kind has none), and runs every
// step above the stored version, in ascending order.
//
// Each step runs in one transaction where the kind allows transactional DDL (SQLite, SQL
// Server); on MySQL the DDL commits statement by statement and the step's updates and version
// go in one transaction. A statement that fails because its table, column or index already
// exists counts as done; any other failure stops the run with the database's message, and the
// stored version stays that of the last completed step, so that the next run resumes there.
// After the steps, every run gives the tables of tabelasTipoTerceiro() that lack it their type
// of third party and its key, the tables of tabelasChaveRegisto() that have no key their key,
// the tables the columns of colunasPrograma() and the indexes of indicesPrograma() they lack,
// and drops the retired triggers (temGatilhoRetirado) a SQLite company still has, under the same
// rule (one transaction per table, column, trigger or index where the kind allows it).
class ActualizaBD {
public:
    ActualizaBD() = default;
    ~ActualizaBD();
    ActualizaBD(const ActualizaBD&) = delete;
    ActualizaBD& operator=(const ActualizaBD&) = delete;

    void setUtilizador(const QString& utilizador) { m_utilizador = utilizador; }
    void setPassword(const QString& password) { m_password = password; }
    QString utilizador() const { return m_utilizador; }

    // Opens the administrator connection to the company's database; the failure tells why.
    Resultado abreBDAdministrador(qint16 codEmpresa);
    void fechaBDAdministrador();
    bool aberta() const;
    QSqlDatabase ligacao() const;

    // Runs the steps above versaoGuardada on the open administrator connection, then gives the
    // tables that lack it their type of third party; guid is the company's key form, which the
    // tables a step creates take. A failure when a step or table failed (its text tells which
    // and why); passosExecutados() lists the steps completed and tabelasTipoTerceiroFeitas()
    // the tables given their type of third party.
    Resultado executa(double versaoGuardada, bool guid);
    // Told before each step and each of the passes after them: how many are done, of how many,
    // and what comes now, so that the user sees the run go on while each long statement runs on
    // the administrator connection (which waits ModBD::kEsperaAdministracaoSegundos for each).
    using Avanco = std::function<void(int feitos, int total, const QString& texto)>;
    void defineAvanco(Avanco avanco) { m_avanco = std::move(avanco); }
    // The same on a connection of the caller's, to any company database of the kind (a
    // restore's staging database).
    Resultado executaEm(QSqlDatabase db, double versaoGuardada, bool guid);

    const QList<int>& passosExecutados() const { return m_executados; }
    const QStringList& tabelasTipoTerceiroFeitas() const { return m_tabelasFeitas; }
    const QStringList& tabelasChaveRegistoFeitas() const { return m_chavesFeitas; }
    // The indexes made ("table.index").
    const QStringList& indicesProgramaFeitos() const { return m_indicesFeitos; }
    // The retired indexes dropped ("table.index").
    const QStringList& indicesRetiradosFeitos() const { return m_indicesRetirados; }
    // The retired triggers dropped ("table.column" of the order each numbered).
    const QStringList& gatilhosRetiradosFeitos() const { return m_gatilhosRetirados; }
    // The columns added ("table.column").
    const QStringList& colunasProgramaFeitas() const { return m_colunasFeitas; }
    // The tables of the program's own made.
    const QStringList& tabelasProgramaFeitas() const { return m_tabelasProgramaFeitas; }
    // The planner's statistics that could not be refreshed at the end of the run (empty when
    // they were): the run still succeeds.
    const QString& avisoEstatisticas() const { return m_avisoEstatisticas; }

private:
    Resultado executaPasso(QSqlDatabase db, const Passo& p, bool guid);
    Resultado executaTipoTerceiro(QSqlDatabase db, bool guid);
    Resultado executaChavesRegisto(QSqlDatabase db);
    Resultado executaIndicesPrograma(QSqlDatabase db);
    Resultado executaColunasPrograma(QSqlDatabase db);
    Resultado executaGatilhosRetirados(QSqlDatabase db);
    Resultado executaTabelasPrograma(QSqlDatabase db, bool guid);
    // Runs a list of statements under the rule above; a version, when given, is recorded last.
    Resultado executaInstrucoes(QSqlDatabase db, const QList<Instrucao>& instrucoes, const QString& titulo,
                                std::optional<int> versao);

    QString m_utilizador;
    QString m_password;
    QList<int> m_executados;
    QStringList m_tabelasFeitas;
    QStringList m_chavesFeitas;
    QStringList m_indicesFeitos;
    QStringList m_indicesRetirados;
    QStringList m_gatilhosRetirados;
    QStringList m_colunasFeitas;
    QStringList m_tabelasProgramaFeitas;
    QString m_avisoEstatisticas;
    bool m_ligacaoCriada = false;
    Avanco m_avanco;
};

} // namespace ModBD
