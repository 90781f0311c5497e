// The runner of a layout's own statement (Relatorios::ExecutorConsulta) over a connection of
// the program. A layout is a file that anyone with access to the layouts folder can change,
// so its statement is not trusted to be what its text seems: it runs where writing is
// impossible.
//
//   SQLite    on the connection itself, under an authorizer that allows reading only, set for
//             each call into the statement (preparing, running, fetching) and removed after.
//   MySQL     on a connection of its own (never inside a transaction of the caller): behind the
//             wall (ModBD::abreLigacaoMurada: the layouts' account with the company's reading
//             role, which reaches no other database) for a statement a user or a file brought,
//             under the program's own account for the program's own listings
//             (ExecutorConsulta::instrucaoDoPrograma); in a
//             read-only transaction that is rolled back at the end, through the server's
//             prepared statements, which take one statement only; the server first prepares
//             the statement inside EXISTS (never run), where it refuses SELECT ... INTO, so
//             that no file or variable is written. The rows come through a read-only cursor
//             of the server, a batch at a time: the program never holds the whole result.
//   SQL Server on a connection of its own, in a transaction that is always rolled back.
//
// Before any of that the text must be a single SELECT under every rule of quotes and comments
// (Relatorios::sqlSomenteLeitura): no second statement, no INTO, no executable comment, no
// function but harmless ones, and every reading of it must agree on its comments and quotes;
// on MySQL it may not name another database of the server (recusaDoTexto). Past that check the
// wall still holds: what the connection can reach is the company's database alone.
//
// A statement has a time limit (the server's max_statement_time on MySQL, a progress handler
// on SQLite, which also stops it when the run is cancelled) and each value it gives has a
// most size: a layout that runs on or grows a huge value ends with a message.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlError;
class QSqlQuery;

namespace Dialecto {
class LeituraNativa;
}

namespace ModBD {

struct ProgressoSqlite;

class ConsultaLayout final : public Relatorios::ExecutorConsulta {
public:
    explicit ConsultaLayout(QSqlDatabase bd);
    ~ConsultaLayout() override;
    ConsultaLayout(const ConsultaLayout&) = delete;
    ConsultaLayout& operator=(const ConsultaLayout&) = delete;

    bool abre(const QString& sql, const QVariantMap& parametros, QString* erro) override;
    QStringList colunas() const override { return m_colunas; }
    bool proxima(QVariantList& valores, QString* erro) override;
    void fecha() override;
    bool limiteAtingido() const override { return m_limiteAtingido; }

    // The limits of one statement: its running time in milliseconds (0: none) and the bytes
    // one value may hold. By default kLimiteTempoMs and kMaxValor.
    static constexpr int kLimiteTempoMs = 30000;
    static constexpr int kMaxValor = 32 * 1024 * 1024;
    // The rows a round trip of the server's cursor brings (MySQL).
    static constexpr int kLinhasPorIda = 500;
    void defineLimites(int tempoMs, int maxValor)
    {
        m_limiteTempoMs = tempoMs;
        m_maxValor = maxValor;
    }

    // ---- Part of abre, for its tests ----------------------------------------------------
    // The database's own guard alone, without the check of the text: what a statement that got
    // past the text check could do.
    bool abreSemVerificarTexto(const QString& sql, const QVariantMap& parametros, QString* erro);

private:
    QString motivoFalha(const QSqlError& e);

    QSqlDatabase m_bd;
    QString m_ligacao;                  // name of the connection of its own (servers)
    std::unique_ptr<QSqlQuery> m_q;                      // SQLite, SQL Server
    std::unique_ptr<Dialecto::LeituraNativa> m_cursor;   // MySQL
    QStringList m_colunas;
    bool m_transaccao = false;
    int m_limiteTempoMs = kLimiteTempoMs;
    int m_maxValor = kMaxValor;
    bool m_limiteAtingido = false;
    std::unique_ptr<ProgressoSqlite> m_progresso;
};

// The check of a statement's text alone, before anything runs it (what abre checks first): one
// SELECT under every rule of quotes and comments, read alike by all of them
// (Relatorios::sqlSomenteLeitura), and on MySQL no name qualified by another database of the
// server (the connection's own aside). The refusal ("Instrução do formato recusada: " and why),
// empty when the text passes.
QString recusaDoTexto(const QSqlDatabase& bd, const QString& sql);

// The bounds of the users' queries, the same in the query window and in a restore: a company
// keeps at most kMaximoConsultas queries, and a query's SELECT (trimmed) has at most
// kMaximoTextoConsulta characters.
inline constexpr int kMaximoConsultas = 200;
inline constexpr qsizetype kMaximoTextoConsulta = 64 * 1024;
// Whether a query's SELECT is longer than a query may be.
bool consultaLonga(const QString& sql);

// Whether a statement may be kept as a user query (a view): no longer than a query may be
// (consultaLonga), and exactly one SELECT under every rule of quotes and comments
// (Relatorios::sqlSomenteLeitura), which this runner prepares as "SELECT * FROM (s) q WHERE 1=0"
// on the connection given (nothing of it runs). The refusal, or the database's error. The query
// window and a restore's queries pass the same check.
Resultado verificaConsulta(const QSqlDatabase& db, const QString& sql);

} // namespace ModBD
