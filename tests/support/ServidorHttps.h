// A small HTTPS server on loopback for the tests of downloads: it serves files from a table
// by path, with a certificate for 127.0.0.1 made for the tests alone, which it adds to the
// certificates the process trusts while it lives. A path may also be served as an endless
// body, without a length, to show that a client stops on its own.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QStringList>

class QSslSocket;

namespace testsupport {

class ServidorHttps : public QObject {
public:
    ServidorHttps();
    ~ServidorHttps() override;

    QHash<QString, QByteArray> ficheiros;   // path -> body
    QSet<QString> semFim;                   // paths answered with bytes that never end
    QStringList pedidos;                    // paths asked for, in order
    qint64 enviadosSemFim = 0;              // bytes written to endless bodies

    // "https://127.0.0.1:<port>" followed by the path.
    QString url(const QString& caminho) const;

private:
    void responde(QSslSocket* s);
    void continua(QSslSocket* s);

    QSslServer m_servidor;
    QHash<QSslSocket*, QByteArray> m_pendente;
    QSslConfiguration m_anterior;
};

} // namespace testsupport
