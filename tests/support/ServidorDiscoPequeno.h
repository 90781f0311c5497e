// A MariaDB server of the test's own whose data lies on a small filesystem: a tmpfs of the size
// given, mounted for it (the test runs as root, as the test command does in CI), the server
// started on a free port on loopback with the tests' login (OVINTRA_TEST_MYSQL_USER and
// _PASSWORD) and its tables each in a file of its own, so that a table made on a full disk is
// refused. The filesystem can be filled up to the room a test leaves. The server is stopped and
// the filesystem unmounted when it goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class ServidorDiscoPequeno {
public:
    explicit ServidorDiscoPequeno(int megabytes);
    ~ServidorDiscoPequeno();
    ServidorDiscoPequeno(const ServidorDiscoPequeno&) = delete;
    ServidorDiscoPequeno& operator=(const ServidorDiscoPequeno&) = delete;

    // Empty when the server runs; else why it does not (not root, a program missing, ...).
    const QString& erro() const { return m_erro; }
    int porta() const { return m_porta; }
    // The server's socket (root logs in there by the socket's own authentication).
    const QString& socket() const { return m_socket; }
    // Stops the server and starts it again on the same data, port and socket: its sessions are
    // numbered anew.
    bool reinicia();

    // Fills the filesystem (with a file of its own) until only about livre bytes are left.
    bool enche(qint64 livre);
    // Removes what enche wrote.
    void esvazia();

private:
    bool inicia();
    void para();

    QTemporaryDir m_dir;
    QString m_montagem;
    bool m_montado = false;
    std::unique_ptr<QProcess> m_servidor;
    int m_porta = 0;
    QString m_dados;
    QString m_socket;
    QString m_erro;
};

} // namespace testsupport
