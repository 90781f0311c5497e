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

QString hashFicticio()
{
    iniciaSodium();
    // The hash of 32 random bytes (thrown away), made with the costs every new hash gets and kept
    // here: the first refusal of a run checks against it at once, as a later one does, instead
    // of making a hash first (which took a second hash's time and so told that the name was
    // unknown). A library whose costs differ from these gets a hash of its own costs, made once.
    static const QByteArray ficticio = [] {
        static const char kGuardado[] =
            "$argon2id$v=19$m=65536,t=2,p=1$Gr4q6Mz9hAB8sYT/VnUp6Q$2cpp4gAal8YhrfrRhZUpM1SlklVZ1esZM70jjW4HiQg";
        if (crypto_pwhash_str_needs_rehash(kGuardado, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
            return QByteArray(kGuardado);
        unsigned char aleatorio[32];
        randombytes_buf(aleatorio, sizeof aleatorio);
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, reinterpret_cast<const char*>(aleatorio), sizeof aleatorio,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            throw std::runtime_error("out of memory while hashing a password");
        return QByteArray(hash);
    }();
    return QString::fromLatin1(ficticio);
}

Verificacao verificaSemGuardada(const QString& tentativa)
{
    const QByteArray ficticio = hashFicticio().toLatin1();
    const QByteArray t = tentativa.trimmed().toUtf8();
    // Only the time the check takes counts: its answer is always no.
    [[maybe_unused]] const int igual =
        crypto_pwhash_str_verify(ficticio.constData(), t.constData(), static_cast<unsigned long long>(t.size()));
    return Verificacao::Errada;
}

} // namespace Senhas
