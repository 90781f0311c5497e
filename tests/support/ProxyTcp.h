// A relay on loopback between the test's connection and a MariaDB server, that loses what goes
// through it at the moment a test chooses, as a network or a failing proxy would: it meets the
// COMMIT a client sends and then either forwards it and drops the answer (the commit is made,
// the client never hears it), drops it and the connection (nothing is committed), or forwards it
// and its answer and drops the connection right after (the commit is made and told, and the
// client's next statement finds the connection gone). It can also refuse every connection for a
// while, as a server out of reach. Text protocol only (the program sends its statements as text,
// and its COMMIT as a plain query).
//
//   testsupport::ProxyTcp proxy(db.hostName(), db.port());
//   testsupport::passaPeloProxy(db, proxy);   // the connection opened again through it
//   proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

class ProxyTcp {
public:
    enum class Modo {
        Passa,            // relays everything
        PerdeResposta,    // the next COMMIT goes to the server, its answer is dropped with the connection
        PerdeConfirmacao, // the next COMMIT is dropped with the connection: the server rolls back
        CortaAposResposta, // the next COMMIT goes to the server and its answer to the client, then
                           // the connection is dropped
        AtrasaConfirmacao, // at the next COMMIT the client's side is dropped at once, while the
                           // server's side stays open and gets the COMMIT only after the delay of
                           // defineAtraso (as a network that holds what it was sent), then goes
        Recusa,           // every new connection is closed at once, and every open one dropped
        TrocaResposta,    // the next COMMIT goes to the server (or, with defineResposta's desfaz, a
                          // ROLLBACK in its place) and its answer is replaced by the error chosen
                          // with defineResposta, the connection kept; error 0: no answer at all
                          // (whatever the server says on that connection is dropped, until the
                          // client gives up)
        Chama,            // at the next COMMIT the action of defineAoConfirmar runs (before the COMMIT
                          // goes to the server, or right after it went, without waiting for its
                          // answer), then the connection is dropped
        CortaNaInstrucao, // the statements clients send from now on (on any connection) are counted,
                          // and the one of the number given by defineCorte is dropped with its
                          // connection, never reaching the server (a COMMIT counts as a statement)
        RecusaInstrucoes  // every statement is answered with the error of defineResposta, never
                          // reaching the server, the connection kept (as a server that takes no
                          // statement yet answers them); each counts as lost
    };

    ProxyTcp(const QString& host, int porta);
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    int porta() const { return m_porta; }
    // The mode for what comes next. After a COMMIT was lost, the mode becomes depois (by
    // default Passa: the client can connect again at once).
    void defineModo(Modo modo, Modo depois = Modo::Passa);
    // How many COMMITs were lost so far.
    int perdidas() const { return m_perdidas.load(); }
    // The action of Modo::Chama (run in the relay's own thread, such as killing the server), and
    // whether it runs before the COMMIT goes to the server or right after.
    // mantem: the COMMIT goes to the server after the action too, and the connection is kept (as a
    // node that froze keeps it) and goes on relaying.
    void defineAoConfirmar(std::function<void()> accao, bool antesDeEnviar, bool mantem = false);
    // The server new connections go to from now on (the open ones keep theirs).
    void redirecciona(const QString& host, int porta);
    // The statement taken for the COMMIT the modes meet: one whose text starts so (any case;
    // by default "COMMIT"), such as a write the server commits on its own (autocommit).
    void defineConfirmacao(const QString& inicio);
    // The answer of Modo::TrocaResposta: a MySQL error packet of the code given (0: none), with
    // SQLSTATE estado and the text texto; desfaz: the server gets a ROLLBACK instead of the
    // COMMIT (as an engine that rolled the transaction back and said so).
    void defineResposta(int codigo, const QString& estado, const QString& texto, bool desfaz);
    // How long Modo::AtrasaConfirmacao holds the COMMIT.
    void defineAtraso(int ms) { m_atrasoMs = ms; }
    // The statement Modo::CortaNaInstrucao drops (1: the first one after the mode is set); the
    // count starts again.
    void defineCorte(int instrucao)
    {
        m_instrucoes = 0;
        m_corte = instrucao;
    }
    // The statements counted so far in Modo::CortaNaInstrucao (the one dropped included).
    int instrucoes() const { return m_instrucoes.load(); }
    // How many connections the relay has taken so far.
    int ligacoes() const { return m_ligacoes.load(); }

private:
    void corre();

    // The server of a new connection.
    std::pair<QString, int> destino();

    QString m_host;
    int m_portaServidor = 0;
    std::mutex m_mutex;
    std::function<void()> m_aoConfirmar;
    std::string m_inicio = "COMMIT";
    int m_codigoResposta = 0;
    std::string m_estadoResposta = "HY000";
    std::string m_textoResposta;
    bool m_desfaz = false;
    bool m_antesDeEnviar = true;
    bool m_mantem = false;
    int m_porta = 0;
    int m_escuta = -1;
    std::atomic<Modo> m_modo{Modo::Passa};
    std::atomic<Modo> m_depois{Modo::Passa};
    std::atomic<int> m_perdidas{0};
    std::atomic<int> m_atrasoMs{1000};
    std::atomic<int> m_corte{0};
    std::atomic<int> m_instrucoes{0};
    std::atomic<int> m_ligacoes{0};
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

// The connection opened again through the relay, its session prepared as the program prepares
// its own.
bool passaPeloProxy(QSqlDatabase& db, const ProxyTcp& proxy);

} // namespace testsupport
