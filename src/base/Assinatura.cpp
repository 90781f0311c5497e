/*
 * Signs files and checks signatures through libsodium's detached Ed25519 calls, keeping no state
 * besides the library's one-time start. Signing and checking a file follow one path: start
 * libsodium, refuse a key or signature of the wrong length, map the file, hand the mapped bytes
 * over. The lengths come first because libsodium takes bare pointers and reads a fixed number of
 * bytes from each. Failures come back as false or an empty array, with the reason in Portuguese; a
 * libsodium that does not start throws instead.
 */
#include "base/Assinatura.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <stdexcept>

namespace Assinatura {

namespace {

void iniciaSodium()
{
    // sodium_init gives 0 on the first start, 1 when already started and -1 on failure, hence the
    // test for >= 0. The static keeps the result, so a failed start throws again on later calls
    // without another try.
    static const bool pronto = sodium_init() >= 0;
    if (!pronto)
        throw std::runtime_error("libsodium could not be initialised");
}

bool falha(QString* erro, const QString& motivo)
{
    // A caller that does not want the reason passes null; the fixed false lets callers fail in one
    // return statement.
    if (erro)
        *erro = motivo;
    return false;
}

// The file's bytes mapped into memory for the life of this object: an archive of hundreds of
// megabytes is signed and checked without being copied.
class Mapa {
public:
    explicit Mapa(const QString& ficheiro) : m_f(ficheiro) {}
    bool abre(QString* erro)
    {
        if (!m_f.open(QIODevice::ReadOnly))
            return falha(erro, QString::fromUtf8("Não foi possível ler %1: %2")
                                   .arg(QDir::toNativeSeparators(m_f.fileName()), m_f.errorString()));
        m_tamanho = m_f.size();
        // A mapping of zero bytes fails, so an empty file counts as opened with no mapping and is
        // signed as a message of length 0.
        if (m_tamanho == 0)
            return true;
        m_dados = m_f.map(0, m_tamanho);
        if (!m_dados)
            return falha(erro, QString::fromUtf8("Não foi possível ler %1: %2")
                                   .arg(QDir::toNativeSeparators(m_f.fileName()), m_f.errorString()));
        return true;
    }
    const unsigned char* dados() const
    {
        // Gives libsodium a valid address for an empty file; the byte is not read, since tamanho()
        // is then 0.
        static const unsigned char vazio = 0;
        return m_dados ? m_dados : &vazio;
    }
    unsigned long long tamanho() const { return static_cast<unsigned long long>(m_tamanho); }

private:
    // Owns the mapping: destroying the QFile unmaps it, so a pointer from dados() must not outlive
    // this object.
    QFile m_f;
    uchar* m_dados = nullptr;
    qint64 m_tamanho = 0;
};

} // namespace

QString ficheiroAssinatura(const QString& ficheiro)
{
    return ficheiro + QStringLiteral(".sig");
}

ParChaves geraChaves()
{
    iniciaSodium();
    ParChaves p;
    // crypto_sign_keypair writes fixed amounts without knowing the arrays' sizes, so both must
    // have their full length beforehand.
    p.publica.resize(crypto_sign_PUBLICKEYBYTES);
    p.privada.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(p.publica.data()),
                        reinterpret_cast<unsigned char*>(p.privada.data()));
    return p;
}

QByteArray leBase64(const QByteArray& texto, int bytes)
{
    // Without the abort option Qt skips foreign characters, and a damaged key could decode to
    // other bytes. The trim lets a final line break through.
    const auto r = QByteArray::fromBase64Encoding(texto.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != bytes)
        return {};
    return r.decoded;
}

QByteArray emBase64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

QByteArray assinaFicheiro(const QString& ficheiro, const QByteArray& privada, QString* erro)
{
    iniciaSodium();
    // The header repeats these sizes as its own constants; the build stops if they ever differ
    // from libsodium's.
    static_assert(crypto_sign_SECRETKEYBYTES == kBytesChavePrivada && crypto_sign_BYTES == kBytesAssinatura
                  && crypto_sign_PUBLICKEYBYTES == kBytesChavePublica);
    if (privada.size() != kBytesChavePrivada) {
        falha(erro, QString::fromUtf8("A chave privada não é válida."));
        return {};
    }
    Mapa m(ficheiro);
    if (!m.abre(erro))
        return {};
    QByteArray assinatura(kBytesAssinatura, Qt::Uninitialized);
    // The null is the place for the signature's length, not needed because it is fixed at
    // kBytesAssinatura.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(assinatura.data()), nullptr, m.dados(), m.tamanho(),
                         reinterpret_cast<const unsigned char*>(privada.constData()));
    return assinatura;
}

bool verificaFicheiro(const QString& ficheiro, const QByteArray& assinatura, const QByteArray& publica, QString* erro)
{
    iniciaSodium();
    if (publica.size() != kBytesChavePublica)
        return falha(erro, QString::fromUtf8("A chave pública não é válida."));
    if (assinatura.size() != kBytesAssinatura)
        return falha(erro, QString::fromUtf8("A assinatura não é válida."));
    Mapa m(ficheiro);
    if (!m.abre(erro))
        return false;
    // The result is 0 for a match and -1 otherwise, with no hint of whether the file, the
    // signature or the key is the wrong one; the message therefore names both file and key.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(assinatura.constData()), m.dados(),
                                    m.tamanho(), reinterpret_cast<const unsigned char*>(publica.constData()))
        != 0)
        return falha(erro, QString::fromUtf8("a assinatura não corresponde ao ficheiro nem à chave pública"));
    return true;
}

bool verificaBytes(const QByteArray& bytes, const QByteArray& assinatura, const QByteArray& publica, QString* erro)
{
    iniciaSodium();
    if (publica.size() != kBytesChavePublica)
        return falha(erro, QString::fromUtf8("A chave pública não é válida."));
    if (assinatura.size() != kBytesAssinatura)
        return falha(erro, QString::fromUtf8("A assinatura não é válida."));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(assinatura.constData()),
                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<unsigned long long>(bytes.size()),
                                    reinterpret_cast<const unsigned char*>(publica.constData()))
        != 0)
        return falha(erro, QString::fromUtf8("a assinatura não corresponde ao ficheiro nem à chave pública"));
    return true;
}

} // namespace Assinatura
