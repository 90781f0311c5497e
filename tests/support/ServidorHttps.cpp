#include "support/ServidorHttps.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace testsupport {

namespace {

// Self-signed, for 127.0.0.1 and localhost, valid from 2000 to 2100; for these tests only.
const char* const kCertificado =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBZzCCAQ2gAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w\n"
    "LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM\n"
    "CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABHADdnqShQUS39YB\n"
    "KMliVUZg2jeIuS2uXV7u5sUyla9XsNJyZksbT73Yd1cnaiF/fEDCKdSnlRLVmFQ3\n"
    "cia5eYyjTjBMMBoGA1UdEQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAPBgNVHRMBAf8E\n"
    "BTADAQH/MB0GA1UdDgQWBBTOs8q1FX4kELFH+cdV2v496oKVXTAKBggqhkjOPQQD\n"
    "AgNIADBFAiEA73/jt+IDDtxhVXSelEyTipnDDBrZXSMQThGL6cZY2w8CIGwQmYye\n"
    "Lm9shPR5ymiIY0Q+Vw+n/8E3oJqildTHoBKP\n"
    "-----END CERTIFICATE-----\n";
const char* const kChave =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg1eE+TkoQhUvMCCpo\n"
    "49PrfTSA6FJN0kf7iIPInsoHfP2hRANCAARwA3Z6koUFEt/WASjJYlVGYNo3iLkt\n"
    "rl1e7ubFMpWvV7DScmZLG0+92HdXJ2ohf3xAwinUp5US1ZhUN3ImuXmM\n"
    "-----END PRIVATE KEY-----\n";

} // namespace

ServidorHttps::ServidorHttps() : m_anterior(QSslConfiguration::defaultConfiguration())
{
    const QSslCertificate certificado(QByteArray(kCertificado), QSsl::Pem);
    QSslConfiguration servidor = QSslConfiguration::defaultConfiguration();
    servidor.setLocalCertificate(certificado);
    servidor.setPrivateKey(QSslKey(QByteArray(kChave), QSsl::Ec, QSsl::Pem));
    servidor.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_servidor.setSslConfiguration(servidor);
    // The clients of the process trust this certificate while the server lives.
    QSslConfiguration clientes = m_anterior;
    clientes.addCaCertificate(certificado);
    QSslConfiguration::setDefaultConfiguration(clientes);

    m_servidor.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_servidor, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* s = qobject_cast<QSslSocket*>(m_servidor.nextPendingConnection())) {
            s->setParent(this);
            QObject::connect(s, &QSslSocket::readyRead, s, [this, s] { responde(s); });
            QObject::connect(s, &QSslSocket::bytesWritten, s, [this, s] { continua(s); });
            QObject::connect(s, &QSslSocket::encryptedBytesWritten, s, [this, s] { continua(s); });
        }
    });
}

ServidorHttps::~ServidorHttps()
{
    QSslConfiguration::setDefaultConfiguration(m_anterior);
}

QString ServidorHttps::url(const QString& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_servidor.serverPort()).arg(caminho);
}

void ServidorHttps::responde(QSslSocket* s)
{
    QByteArray& pedido = m_pendente[s];
    pedido += s->readAll();
    if (!pedido.contains("\r\n\r\n") || s->property("caminho").isValid())
        return;
    const QString caminho = QString::fromLatin1(pedido.split(' ').value(1));
    pedidos << caminho;
    s->setProperty("caminho", caminho);
    if (semFim.contains(caminho)) {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        continua(s);
        return;
    }
    QByteArray resposta;
    if (ficheiros.contains(caminho)) {
        const QByteArray& corpo = ficheiros.value(caminho);
        resposta = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
    } else {
        resposta = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    s->write(resposta);
    s->disconnectFromHost();
}

void ServidorHttps::continua(QSslSocket* s)
{
    // An endless body: a little more each time the last block has gone out.
    if (!semFim.contains(s->property("caminho").toString()) || s->encryptedBytesToWrite() > 256 * 1024
        || s->bytesToWrite() > 256 * 1024)
        return;
    const QByteArray bloco(64 * 1024, 'x');
    s->write(bloco);
    enviadosSemFim += bloco.size();
}

} // namespace testsupport
