#include "support/ServidorDiscoPequeno.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Runs a program to its end; empty when it ended well, else what it said.
QString corre(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000))
        return programa + QStringLiteral(": ") + p.errorString();
    if (!entrada.isEmpty()) {
        p.write(entrada);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return programa + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return {};
}

int portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return porta;
}

const QStringList& opcoes()
{
    static const QStringList o{QStringLiteral("--innodb-buffer-pool-size=32M"), QStringLiteral("--innodb-log-file-size=8M"),
                               QStringLiteral("--innodb-file-per-table=1"), QStringLiteral("--innodb-doublewrite=0"),
                               QStringLiteral("--character-set-server=utf8mb4"), QStringLiteral("--collation-server=utf8mb4_unicode_ci")};
    return o;
}

} // namespace

ServidorDiscoPequeno::ServidorDiscoPequeno(int megabytes)
{
    if (::geteuid() != 0) {
        m_erro = QStringLiteral("a filesystem of its own is mounted by root only");
        return;
    }
    if (!m_dir.isValid()) {
        m_erro = QStringLiteral("no temporary folder");
        return;
    }
    m_montagem = m_dir.filePath(QStringLiteral("disco"));
    QDir().mkpath(m_montagem);
    if (const QString e = corre(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                           QStringLiteral("size=%1m").arg(megabytes), QStringLiteral("tmpfs"), m_montagem});
        !e.isEmpty()) {
        m_erro = e;
        return;
    }
    m_montado = true;
    const QString dados = m_montagem + QStringLiteral("/db");
    const QString socket = m_dir.filePath(QStringLiteral("sock"));
    if (const QString e = corre(QStringLiteral("mariadb-install-db"),
                                QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--skip-name-resolve"), QStringLiteral("--force"),
                                            QStringLiteral("--datadir=") + dados, QStringLiteral("--user=root"),
                                            QStringLiteral("--auth-root-authentication-method=socket")}
                                    + opcoes());
        !e.isEmpty()) {
        m_erro = e;
        return;
    }
    m_dados = dados;
    m_socket = socket;
    m_porta = portaLivre();
    if (!inicia())
        return;
    const QString utilizador = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER"));
    const QString senha = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD"));
    const QByteArray sql = QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2';\n"
                                          "GRANT ALL PRIVILEGES ON *.* TO '%1'@'127.0.0.1' WITH GRANT OPTION;\n")
                               .arg(utilizador, senha)
                               .toUtf8();
    m_erro = corre(QStringLiteral("mariadb"),
                   {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-u"), QStringLiteral("root")}, sql);
}

bool ServidorDiscoPequeno::inicia()
{
    m_servidor = std::make_unique<QProcess>();
    m_servidor->setProcessChannelMode(QProcess::MergedChannels);
    m_servidor->setStandardOutputFile(m_dir.filePath(QStringLiteral("erro.log")), QIODevice::Append);
    m_servidor->start(QStringLiteral("mariadbd"),
                      QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dados, QStringLiteral("--user=root"),
                                  QStringLiteral("--socket=") + m_socket, QStringLiteral("--port=%1").arg(m_porta),
                                  QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
                                  QStringLiteral("--tmpdir=") + m_dir.path()}
                          + opcoes());
    if (!m_servidor->waitForStarted(10000)) {
        m_erro = QStringLiteral("mariadbd: ") + m_servidor->errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (!corre(QStringLiteral("mariadb-admin"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_socket,
                                                    QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("ping")})
                .isEmpty()) {
        if (t.elapsed() > 60000 || m_servidor->state() == QProcess::NotRunning) {
            QFile f(m_dir.filePath(QStringLiteral("erro.log")));
            m_erro = QStringLiteral("the server did not start: ") + (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString());
            return false;
        }
        QThread::msleep(200);
    }
    return true;
}

void ServidorDiscoPequeno::para()
{
    if (m_servidor && m_servidor->state() != QProcess::NotRunning) {
        m_servidor->terminate();
        if (!m_servidor->waitForFinished(60000)) {
            m_servidor->kill();
            m_servidor->waitForFinished(10000);
        }
    }
}

bool ServidorDiscoPequeno::reinicia()
{
    para();
    // The server counts its start in whole seconds: started again in a later one.
    QThread::msleep(1100);
    return inicia();
}

ServidorDiscoPequeno::~ServidorDiscoPequeno()
{
    esvazia();
    para();
    if (m_montado)
        corre(QStringLiteral("umount"), {m_montagem});
}

bool ServidorDiscoPequeno::enche(qint64 livre)
{
    QStorageInfo disco(m_montagem);
    disco.refresh();
    const qint64 aEncher = disco.bytesAvailable() - livre;
    if (aEncher <= 0)
        return true;
    QFile f(m_montagem + QStringLiteral("/enchimento"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bloco(64 * 1024, '\0');
    for (qint64 escritos = 0; escritos < aEncher;) {
        const qint64 n = std::min<qint64>(bloco.size(), aEncher - escritos);
        if (f.write(bloco.constData(), n) != n)
            return false;
        escritos += n;
    }
    return f.flush();
}

void ServidorDiscoPequeno::esvazia()
{
    if (m_montado)
        QFile::remove(m_montagem + QStringLiteral("/enchimento"));
}

} // namespace testsupport
