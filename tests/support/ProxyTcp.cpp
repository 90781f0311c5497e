/*
 * Relays bytes between loopback clients and a server in one background thread, and interferes when
 * the mode in force meets its statement. The constructor starts the thread, which runs corre()
 * until the destructor sets m_parar and joins it. The test's thread changes modes and counts
 * through atomics, and the texts, the action and the destination under m_mutex; the loop copies
 * these out before it uses them. A statement is recognised only at the start of what one recv
 * returned.
 */
#include "support/ProxyTcp.h"

#include "data/Dialecto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

// One relayed connection as its two sockets; -1 marks a side closed or handed over, and the pair
// leaves the list when both are -1.
struct Par {
    int cliente = -1;
    int servidor = -1;
    bool mudo = false;   // what the server sends is dropped (Modo::TrocaResposta without an answer)
};

// A MySQL packet of the payload given, with its sequence number.
std::vector<char> pacote(const std::string& corpo, unsigned char sequencia)
{
    std::vector<char> p;
    const size_t n = corpo.size();
    // The length goes in three bytes, low byte first, without the four header bytes: a payload of
    // 9 gives 09 00 00, then the sequence number.
    p.push_back(char(n & 0xff));
    p.push_back(char((n >> 8) & 0xff));
    p.push_back(char((n >> 16) & 0xff));
    p.push_back(char(sequencia));
    p.insert(p.end(), corpo.begin(), corpo.end());
    return p;
}

// A MySQL error packet of the code, SQLSTATE and text given, with its sequence number.
std::vector<char> pacoteErro(int codigo, const std::string& estado, const std::string& texto, unsigned char sequencia)
{
    // 0xff marks an error packet and the code follows low byte first: 1213 (0x04BD) goes as BD 04,
    // then '#', the SQLSTATE and the text.
    std::string corpo("\xff", 1);
    corpo.push_back(char(codigo & 0xff));
    corpo.push_back(char((codigo >> 8) & 0xff));
    corpo.push_back('#');
    corpo += estado;
    corpo += texto;
    return pacote(corpo, sequencia);
}

// A COMMIT held for its server (Modo::AtrasaConfirmacao), to be sent when its time comes.
struct Adiada {
    // Owned by this entry once the pair has given the socket up, so it is closed through here.
    int servidor = -1;
    std::vector<char> dados;
    std::chrono::steady_clock::time_point quando;
};

// Sets the caller's descriptor to -1, so a second call does nothing and cannot close a number the
// system has since given to another socket.
void fecha(int& fd)
{
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        fd = -1;
    }
}

bool escreveTudo(int fd, const char* dados, ssize_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
        // which would end the test process. send may take only part of the data, hence the loop.
        const ssize_t e = ::send(fd, dados, size_t(n), MSG_NOSIGNAL);
        if (e <= 0)
            return false;
        dados += e;
        n -= e;
    }
    return true;
}

// A COM_QUERY packet whose text starts with inicio (any case), at the start of what the client
// sent.
bool eConfirmacao(const char* dados, ssize_t n, const std::string& inicio)
{
    // Four header bytes, the command byte 0x03, then the text: "COMMIT" needs at least 5 + 6 = 11
    // bytes.
    if (n < ssize_t(5 + inicio.size()) || dados[4] != 0x03)
        return false;
    return ::strncasecmp(dados + 5, inicio.c_str(), inicio.size()) == 0;
}

// Waits (at most a few seconds) for the server's answer to what was sent: what it read of it.
std::vector<char> esperaResposta(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // The relay's only thread serves no other connection during this wait. One recv of up to 4096
    // bytes is taken as the answer; a timeout, a close or an error gives an empty vector.
    if (::poll(&p, 1, 5000) > 0) {
        char b[4096];
        const ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n > 0)
            return std::vector<char>(b, b + n);
    }
    return {};
}

} // namespace

ProxyTcp::ProxyTcp(const QString& host, int porta)
    : m_host(host.isEmpty() || host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host)
    , m_portaServidor(porta)
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    a.sin_port = 0;
    ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_escuta, 16);
    socklen_t n = sizeof a;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
    m_porta = ntohs(a.sin_port);
    // Started last, since corre() uses the listening socket at once.
    m_thread = std::thread([this] { corre(); });
}

ProxyTcp::~ProxyTcp()
{
    // An idle loop sees the flag within its 50 ms poll; a wait for an answer or a running action
    // delays the join. The listening socket is closed only after the join, because the thread
    // polls it until then.
    m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    fecha(m_escuta);
}

void ProxyTcp::defineModo(Modo modo, Modo depois)
{
    // m_depois goes first: with m_modo set before it, the relay could meet the COMMIT in between
    // and move on to the earlier m_depois.
    m_depois = depois;
    m_modo = modo;
}

void ProxyTcp::defineAoConfirmar(std::function<void()> accao, bool antesDeEnviar, bool mantem)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_aoConfirmar = std::move(accao);
    m_antesDeEnviar = antesDeEnviar;
    m_mantem = mantem;
}

void ProxyTcp::defineResposta(int codigo, const QString& estado, const QString& texto, bool desfaz)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_codigoResposta = codigo;
    // The client reads five characters of SQLSTATE after the '#', so anything longer is cut.
    m_estadoResposta = estado.left(5).toStdString();
    m_textoResposta = texto.toStdString();
    m_desfaz = desfaz;
}

void ProxyTcp::defineConfirmacao(const QString& inicio)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_inicio = inicio.toStdString();
}

void ProxyTcp::redirecciona(const QString& host, int porta)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_host = host.isEmpty() || host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host;
    m_portaServidor = porta;
}

std::pair<QString, int> ProxyTcp::destino()
{
    // Both values are copied under one lock, so a new connection cannot get the host of one
    // destination with the port of another.
    std::lock_guard<std::mutex> l(m_mutex);
    return {m_host, m_portaServidor};
}

void ProxyTcp::corre()
{
    // These two lists are local to the relay's thread and need no lock.
    std::vector<Par> pares;
    std::vector<Adiada> adiadas;
    char buf[65536];
    while (!m_parar) {
        // Held COMMITs are looked at once per turn, so an idle relay may send one up to about 50
        // ms late. The answer is awaited and thrown away before the close, which gives the server
        // time to carry the COMMIT out.
        for (Adiada& a : adiadas)
            if (std::chrono::steady_clock::now() >= a.quando) {
                if (escreveTudo(a.servidor, a.dados.data(), ssize_t(a.dados.size())))
                    esperaResposta(a.servidor);
                fecha(a.servidor);
            }
        std::erase_if(adiadas, [](const Adiada& a) { return a.servidor < 0; });
        // Drops open connections even when nothing arrives on them; the check after recv covers a
        // mode set during the poll.
        if (m_modo == Modo::Recusa)
            for (Par& p : pares) {
                fecha(p.cliente);
                fecha(p.servidor);
            }
        std::erase_if(pares, [](const Par& p) { return p.cliente < 0 && p.servidor < 0; });

        // Rebuilt each turn: slot 0 is the listening socket, and pair i has its client at 1 + 2i
        // and its server at 2 + 2i, so pair 1 uses slots 3 and 4.
        std::vector<pollfd> fds;
        fds.push_back({m_escuta, POLLIN, 0});
        for (const Par& p : pares) {
            fds.push_back({p.cliente, POLLIN, 0});
            fds.push_back({p.servidor, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int c = ::accept(m_escuta, nullptr, nullptr);
            // Counted before the mode or the server is tried, so refused connections count too.
            if (c >= 0)
                ++m_ligacoes;
            if (c >= 0 && m_modo == Modo::Recusa) {
                fecha(c);
            } else if (c >= 0) {
                int s = ::socket(AF_INET, SOCK_STREAM, 0);
                const auto [host, porta] = destino();
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(quint16(porta));
                ::inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr);
                if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                    fecha(s);
                    fecha(c);
                } else {
                    int um = 1;
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
                    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
                    pares.push_back({c, s});
                }
            }
        }
        // A pair accepted in this turn has no slot in fds yet and waits for the next one: with one
        // older pair fds holds 3 entries, and for i = 1 the test 4 < 3 fails.
        for (size_t i = 0; i < pares.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
            Par& p = pares[i];
            const pollfd& fc = fds[1 + 2 * i];
            const pollfd& fs = fds[2 + 2 * i];
            if (p.cliente >= 0 && (fc.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.cliente, buf, sizeof buf, 0);
                if (n <= 0) {
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
                // Read once, so that a mode set by the test midway cannot make one packet match
                // two branches.
                const Modo modo = m_modo;
                std::string inicio;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    inicio = m_inicio;
                }
                if (modo == Modo::Recusa) {
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
                if (modo == Modo::RecusaInstrucoes && n >= 5 && buf[4] == 0x03) {
                    int codigo = 0;
                    std::string estado, texto;
                    {
                        std::lock_guard<std::mutex> l(m_mutex);
                        codigo = m_codigoResposta;
                        estado = m_estadoResposta;
                        texto = m_textoResposta;
                    }
                    // The answer carries the statement's sequence number plus one, as the protocol
                    // expects: 0 gives 1.
                    const std::vector<char> erro = pacoteErro(codigo, estado, texto, (unsigned char)(buf[3] + 1));
                    ++m_perdidas;
                    if (!escreveTudo(p.cliente, erro.data(), ssize_t(erro.size()))) {
                        fecha(p.cliente);
                        fecha(p.servidor);
                    }
                    continue;
                }
                // A statement (COM_QUERY) at the start of what the client sent.
                if (modo == Modo::CortaNaInstrucao && n >= 5 && buf[4] == 0x03 && ++m_instrucoes >= m_corte) {
                    // The condition counts statements in this mode only: with m_corte 3, two are
                    // relayed and the third ends here.
                    m_modo = m_depois.load();
                    ++m_perdidas;
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
                if (modo == Modo::Chama && eConfirmacao(buf, n, inicio)) {
                    std::function<void()> accao;
                    bool antes = true;
                    bool mantem = false;
                    {
                        std::lock_guard<std::mutex> l(m_mutex);
                        // Copied so the action runs without m_mutex held; it may call redirecciona
                        // or the define functions, which take the same lock.
                        accao = m_aoConfirmar;
                        antes = m_antesDeEnviar;
                        mantem = m_mantem;
                    }
                    if (antes && accao)
                        accao();
                    // An action that runs before, without mantem, is the one case where the server
                    // never gets the COMMIT.
                    if (!antes || mantem)
                        escreveTudo(p.servidor, buf, n);
                    if (!antes && accao)
                        accao();
                    // Counted, and the next mode in force, before the client can see its
                    // connection go: what it does next meets the mode that follows.
                    m_modo = m_depois.load();
                    ++m_perdidas;
                    // The pair stays in the list, so a later turn relays the server's answer if
                    // one comes.
                    if (mantem)
                        continue;
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
                if (modo == Modo::TrocaResposta && eConfirmacao(buf, n, inicio)) {
                    int codigo = 0;
                    bool desfaz = false;
                    std::string estado, texto;
                    {
                        std::lock_guard<std::mutex> l(m_mutex);
                        codigo = m_codigoResposta;
                        desfaz = m_desfaz;
                        estado = m_estadoResposta;
                        texto = m_textoResposta;
                    }
                    // The 9 is the command byte plus the eight letters of ROLLBACK; a new command
                    // starts at sequence 0.
                    const std::vector<char> enviado =
                        desfaz ? pacote(std::string("\x03ROLLBACK", 9), 0) : std::vector<char>(buf, buf + n);
                    std::vector<char> resposta;
                    // The server's own answer is taken off the socket here; left there, it would
                    // reach the client after the error, as if it answered the next statement.
                    if (escreveTudo(p.servidor, enviado.data(), ssize_t(enviado.size())))
                        resposta = esperaResposta(p.servidor);
                    m_modo = m_depois.load();
                    ++m_perdidas;
                    if (codigo == 0) {
                        // Not cleared again: the pair stays silent until it closes, while what the
                        // client sends still goes to the server.
                        p.mudo = true;
                        continue;
                    }
                    // The error takes the sequence number of the answer it replaces (byte 3 of the
                    // header), or 1 when none came in time.
                    const std::vector<char> erro =
                        pacoteErro(codigo, estado, texto, resposta.size() > 3 ? (unsigned char)resposta[3] : 1);
                    if (!escreveTudo(p.cliente, erro.data(), ssize_t(erro.size()))) {
                        fecha(p.cliente);
                        fecha(p.servidor);
                    }
                    continue;
                }
                if (modo == Modo::AtrasaConfirmacao && eConfirmacao(buf, n, inicio)) {
                    adiadas.push_back({p.servidor, std::vector<char>(buf, buf + n),
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(m_atrasoMs.load())});
                    // The held entry has the socket now; with -1 here, closing the pair leaves the
                    // server's side open.
                    p.servidor = -1;
                    m_modo = m_depois.load();
                    ++m_perdidas;
                    fecha(p.cliente);
                    continue;
                }
                if ((modo == Modo::PerdeResposta || modo == Modo::PerdeConfirmacao || modo == Modo::CortaAposResposta)
                    && eConfirmacao(buf, n, inicio)) {
                    // Stays empty for PerdeConfirmacao, which sends nothing. The other two wait
                    // for the answer, so that the server has dealt with the COMMIT before its
                    // connection goes.
                    std::vector<char> resposta;
                    if (modo != Modo::PerdeConfirmacao && escreveTudo(p.servidor, buf, n))
                        resposta = esperaResposta(p.servidor);
                    // Counted, and the next mode in force, before the client can hear the answer
                    // or see its connection go.
                    m_modo = m_depois.load();
                    ++m_perdidas;
                    if (modo == Modo::CortaAposResposta && !resposta.empty())
                        escreveTudo(p.cliente, resposta.data(), ssize_t(resposta.size()));
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
                if (!escreveTudo(p.servidor, buf, n)) {
                    fecha(p.cliente);
                    fecha(p.servidor);
                    continue;
                }
            }
            if (p.servidor >= 0 && (fs.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.servidor, buf, sizeof buf, 0);
                // Only data is swallowed; a close or an error from the server still ends both
                // sides below.
                if (n > 0 && p.mudo)
                    continue;
                if (n <= 0 || !escreveTudo(p.cliente, buf, n)) {
                    fecha(p.cliente);
                    fecha(p.servidor);
                }
            }
        }
    }
    for (Par& p : pares) {
        fecha(p.cliente);
        fecha(p.servidor);
    }
    // A COMMIT whose time has not come is never sent.
    for (Adiada& a : adiadas)
        fecha(a.servidor);
}

bool passaPeloProxy(QSqlDatabase& db, const ProxyTcp& proxy)
{
    // The new port counts from the next open. The host name is left as it was, so it must already
    // lead to this machine's loopback, where the relay listens.
    db.close();
    db.setPort(proxy.porta());
    if (!db.open())
        return false;
    return Dialecto::preparaSessao(db);
}

} // namespace testsupport
