// The reader of a restore: the rows of a company backup, read as data and nothing else. A restore
// never hands a byte of an archive to a database engine as statement text: it reads the
// archive's rows here, as values, and the writer (EscritorCopia.h) puts them with bound values
// into tables the program made itself.
//
// What the reader takes is bounded by the program's own schema (CatalogoCopia): a table or a
// column the program does not know refuses the archive where it is met, so that neither the
// work nor the memory of a reading grows with names an archive may repeat or invent; the only
// names beyond the schema are the users' own header columns (an "x" name on vrelcabstk, of a
// type the program gives such a column), which an archive made by the program carries.
//
// Two readers, one per backup format, each giving the rows one at a time with their table and
// column names (the program's spelling of them), in bounded memory whatever the archive's size:
// - LeitorDump reads the dump that mariadb-dump writes of a company's tables. It accepts only
//   what that dump holds: the rows, "INSERT INTO `t` [(`c`, ...)] VALUES (literal, ...), ...;",
//   whose values are NULL, numbers, quoted texts, hexadecimal bytes or _binary texts (a number
//   column takes only NULL and numbers); and around them the comment, SET, LOCK/UNLOCK, DROP
//   TABLE and CREATE TABLE lines of the dump, which are skipped (a CREATE TABLE gives its column
//   names and declared types, the types of the users' columns and the table's counter), and the
//   dump's executable
//   comments that set a session value or turn a table's keys off and on, also skipped. Anything
//   else refuses the whole dump, saying what and where: another statement, an executable
//   comment of another kind or one among the values, a comment inside another or without its
//   end, a value of another form, a row larger than the bound, a table defined twice, a column
//   named twice, a counter past what an auto-numbered column holds.
// - LeitorSqlite reads a SQLite file read-only, with the engine's defensive settings (no trusted
//   schema, no triggers, no views, no extensions): table by table, the columns asked for, by
//   plain table scans, so nothing of the file's own definitions (checks, triggers, views,
//   indexes) ever runs; the columns' declared types; and the counters the file keeps for its
//   auto-numbered tables (one past what such a column holds refused).
//
// Every refusal is in Portuguese, and quotes what it found of the archive through
// textoDoArquivo, never as the bytes stand.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/DialectoDdl.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/regras/OrdemCriacao.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QIODevice;
struct sqlite3;
struct sqlite3_stmt;

namespace Copias {

// The largest row a restore takes (the sum of its values' sizes).
inline constexpr qint64 kMaximoLinhaCopia = 16LL * 1024 * 1024;
// The most user header columns a restore takes: as many as the header table takes.
using Administracao::kMaximoColunasUtilizador;
// The largest counter an archive may state (the next number of an auto-numbered table): the
// largest number the program's auto-numbered columns hold (an INT on the servers).
inline constexpr qint64 kMaximoContador = 2147483647;
// The highest creation order a row of an archive may hold (Regras::kMaximoOrdemCriacao): the
// counter of a table whose only auto-numbered column is that order takes one more, the next
// number after a row at it.
inline constexpr qint64 kMaximoContadorOrdem = Regras::kMaximoOrdemCriacao;

// A text of an archive as a message may quote it: at most maximo characters, each one that
// does not print (a NUL, a line break, a byte that is no UTF-8) shown by its code.
QString textoDoArquivo(const QByteArray& bytes, int maximo = 60);

// A user header column: its name, the type code the program gives it (the codes of
// "Configuração de dados": 2, 3, 5, 7, 202, 203) and its size (texts).
struct ColunaUtilizadorCopia {
    QString nome;
    int tipo = 0;
    qint64 tamanho = 0;
};
// The user column that a declared type stands for, as the program declares one on the kind
// (Dialecto::tipoColunaUtilizador; the servers' own spelling of it, "int(11)", read alike); tipo
// 0 when it is no type the program gives a user column.
ColunaUtilizadorCopia colunaUtilizador(Dialecto::TipoBD tipo, const QString& nome, const QString& declarado);

// The company's tables as a restore knows them: by name in any case, each with its columns (and
// whether a column holds numbers), and whether the table takes the users' own columns.
class CatalogoCopia {
public:
    struct Coluna {
        QString nome;
        bool numerica = false;
        bool chave = false;   // a key column: numbers or GUID texts, by the company's key form
        bool ordem = false;   // a creation order: a whole number, never a real a server would round
    };
    struct Tabela {
        QString nome;
        QHash<QString, Coluna> colunas;   // by the name in lower case
        bool colunasUtilizador = false;
        qint64 maiorContador = kMaximoContador;   // the largest counter its auto-numbered column takes
    };

    explicit CatalogoCopia(const QList<Tabela>& tabelas);
    // The program's company schema: every table and column any of its versions has (a later
    // version only adds), the header table taking the users' columns.
    static CatalogoCopia daEmpresa();

    const Tabela* tabela(const QString& nome) const;
    static const Coluna* coluna(const Tabela& t, const QString& nome);

private:
    QHash<QString, Tabela> m_tabelas;   // by the name in lower case
};

// A table as the archive holds it, in the program's names: its columns (in the order the
// archive first gives them), the users' columns among them with their types, and its counter
// (the next number its auto-numbered column gives; -1 when the archive states none).
struct TabelaArquivo {
    QString nome;
    QStringList colunas;
    QList<ColunaUtilizadorCopia> doUtilizador;
    qint64 contador = -1;
    // The columns as the archive's definition of the table declares them (their types), for the
    // key form the archive's tables state (Esquema::chavesGuid); empty when it gives none.
    QList<Dialecto::ColunaTabela> declaradas;
};
// By the table's name in lower case.
using TabelasArquivo = QHash<QString, TabelaArquivo>;

// Whether a column of a table as the archive holds it takes numbers alone: a column of the
// program's (tabela, null for none) that holds numbers, a key column of a table whose key the
// archive declares a number, or a user column of a number type.
bool colunaNumerica(const CatalogoCopia::Tabela* tabela, const TabelaArquivo& arquivo, const QString& coluna);

// One row of an archive: its table and columns (the program's names), and its values (Null,
// whole numbers, numbers as text, texts, bytes).
struct LinhaCopia {
    QString tabela;
    QStringList colunas;
    QVariantList valores;
};

class LeitorDump {
public:
    LeitorDump(QIODevice* origem, const CatalogoCopia& catalogo, qint64 maximoLinha = kMaximoLinhaCopia);

    // The next row; false at the end of the dump, or when it is refused (erro() then says what
    // was found, and mensagem() the refusal as the user reads it, with the line where it stands).
    bool proxima(LinhaCopia* linha);
    const QString& erro() const { return m_erro; }
    QString mensagem() const;
    // The tables the dump defines or fills, as read so far.
    const TabelasArquivo& tabelas() const { return m_tabelas; }

private:
    int espreita(qsizetype k = 0);
    int le();
    void saltaEspacos();
    bool recusa(const QString& oQue);
    bool desconhecida(const QString& oQue);
    bool comentario();
    bool saltaTexto(int aspa, qint64* lidos, const QString& onde);
    bool saltaAte(const QByteArray& fins, const QString& onde, int* fim, QByteArray* texto, qint64* lidos);
    bool saltaInstrucao(const QByteArray& palavra, QByteArray* texto = nullptr);
    const CatalogoCopia::Tabela* tabelaConhecida(const QString& nome);
    bool criaTabela();
    bool insere();
    bool nome(QString* n);
    bool palavra(QByteArray* p);
    bool valor(QVariant* v, qint64* tamanho, bool* numero);
    bool linhaValores(LinhaCopia* linha);

    QIODevice* m_origem;
    const CatalogoCopia& m_catalogo;
    qint64 m_maximo;
    QByteArray m_bloco;
    qsizetype m_pos = 0;
    bool m_fim = false;
    qint64 m_linha = 1;
    bool m_nosValores = false;
    QString m_tabela;
    QStringList m_colunas;
    QList<bool> m_numericas;
    QList<bool> m_ordens;   // the columns of the current table that hold a creation order
    TabelasArquivo m_tabelas;
    QHash<QString, QSet<QString>> m_colunasVistas;   // by table, the columns its rows name
    QString m_erro;
    bool m_desconhecida = false;
};

class LeitorSqlite {
public:
    LeitorSqlite() = default;
    ~LeitorSqlite();
    LeitorSqlite(const LeitorSqlite&) = delete;
    LeitorSqlite& operator=(const LeitorSqlite&) = delete;

    // Opens the file read-only with the defensive settings; the failure says it is no database.
    Resultado abre(const QString& caminho, qint64 maximoLinha = kMaximoLinhaCopia);
    // The file's tables (not SQLite's own) with their columns and counters; refused, where it is
    // met, for a table or column the catalogue does not know, a user column of another type, a
    // column the engine computes (a generated column) and a virtual table.
    ResultadoDe<TabelasArquivo> tabelas(const CatalogoCopia& catalogo);
    // Reads the columns of a table, row by row.
    Resultado comeca(const QString& tabela, const QStringList& colunas);
    // The next row of the table begun; false at its end or on a failure (erro()).
    bool proxima(LinhaCopia* linha);
    // The same, the row left on the reading's statement, its values in the columns' order, for a
    // writer that binds them as they stand (sqlite3_column_value); null at the end or on a
    // failure. The statement is the reader's, and the row lasts until the next call.
    sqlite3_stmt* proximaNativa();
    // The failure's text, and whether it is a refusal of what the file holds (a row too large).
    const QString& erro() const { return m_erro; }
    bool recusado() const { return m_recusa; }

private:
    bool passo();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    qint64 m_maximo = kMaximoLinhaCopia;
    QString m_tabela;
    QStringList m_colunas;
    int m_numeroColunas = 0;
    QString m_erro;
    bool m_recusa = false;
};

// The refusal of a whole archive for what its database holds (at a line of the dump, when
// linha is above 0), as the user reads it: a form a backup of the program does not write, or a
// table or column (oQue: "a tabela x") the program does not know.
QString mensagemRecusa(const QString& oQue, qint64 linha);
QString mensagemDesconhecida(const QString& oQue, qint64 linha);

} // namespace Copias
