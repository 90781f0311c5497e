// Detached Ed25519 signatures (libsodium) of update archives: the publisher signs an archive
// with its private key (tools/ovintra-assinar), and an installation accepts the archive only
// when the signature checks against the publisher's public key of its configuration
// (UPDATEKEY in tivorn.ini). Keys and signatures are written as Base64 text on one line.
#pragma once

#include <QByteArray>
#include <QString>

namespace Assinatura {

inline constexpr int kBytesChavePublica = 32;
inline constexpr int kBytesChavePrivada = 64;
inline constexpr int kBytesAssinatura = 64;

struct ParChaves {
    QByteArray publica;   // kBytesChavePublica bytes
    QByteArray privada;   // kBytesChavePrivada bytes
};

// The detached signature file of a file: beside it, ".sig" added.
QString ficheiroAssinatura(const QString& ficheiro);

// A new key pair.
ParChaves geraChaves();

// The raw bytes of a key or signature written as Base64 text (blanks around it ignored);
// empty when the text is not Base64 of exactly that many bytes.
QByteArray leBase64(const QByteArray& texto, int bytes);
QByteArray emBase64(const QByteArray& bytes);

// The detached signature of a file's bytes; empty, with the reason, when the file cannot be
// read or the key is not a private key.
QByteArray assinaFicheiro(const QString& ficheiro, const QByteArray& privada, QString* erro);

// Whether the signature of the file's bytes checks against the public key; false with the
// reason ("a assinatura não corresponde...") otherwise.
bool verificaFicheiro(const QString& ficheiro, const QByteArray& assinatura, const QByteArray& publica, QString* erro);
// The same for bytes in memory (a small file already read, such as the published version file).
bool verificaBytes(const QByteArray& bytes, const QByteArray& assinatura, const QByteArray& publica, QString* erro);

} // namespace Assinatura
