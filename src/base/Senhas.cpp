#include "base/Senhas.h"

#include <sodium.h>

#include <stdexcept>

namespace Senhas {

namespace {
void iniciaSodium()
{
    static const bool pronto = sodium_init() >= 0;
    if (!pronto)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString cria(const QString& senha)
{
    iniciaSodium();
    const QByteArray s = senha.trimmed().toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, s.constData(), static_cast<unsigned long long>(s.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool eHash(const QString& guardada)
{
    return guardada.startsWith(QLatin1String("$argon2"));
}

Verificacao verifica(const QString& guardada, const QString& tentativa)
{
    if (eHash(guardada)) {
        iniciaSodium();
        const QByteArray h = guardada.toLatin1();
        const QByteArray t = tentativa.trimmed().toUtf8();
        return crypto_pwhash_str_verify(h.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0
            ? Verificacao::Certa
            : Verificacao::Errada;
    }
    verificaSemGuardada(tentativa);
    return guardada.trimmed() == tentativa.trimmed() ? Verificacao::CertaEmClaro : Verificacao::Errada;
}

Verificacao verificaSemGuardada(const QString& tentativa)
{
    iniciaSodium();
    // A hash made once per run, with the same costs as every stored one, of random bytes that no
    // password typed can match.
    static const QByteArray ficticio = [] {
        unsigned char aleatorio[32];
        randombytes_buf(aleatorio, sizeof aleatorio);
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, reinterpret_cast<const char*>(aleatorio), sizeof aleatorio,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            throw std::runtime_error("out of memory while hashing a password");
        return QByteArray(hash);
    }();
    const QByteArray t = tentativa.trimmed().toUtf8();
    // Only the time the check takes counts: its answer is always no.
    [[maybe_unused]] const int igual =
        crypto_pwhash_str_verify(ficticio.constData(), t.constData(), static_cast<unsigned long long>(t.size()));
    return Verificacao::Errada;
}

} // namespace Senhas
