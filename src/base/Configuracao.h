// The shared configuration file "tivorn.ini": its default content and its reader.
#pragma once

#include <QString>
#include <QStringList>

namespace ModMain {

// Host written on the default file's server line.
inline const QString kServidorDefeito = QStringLiteral("localhost");

// The fourteen lines of a new configuration file for a program living in the given folder.
QStringList linhasIniDefeito(const QString& pastaPrograma);

// Makes sure the configuration file can be read; when it cannot, writes the default file (a new
// file readable and writable by its owner only: it will hold the servers' passwords).
// False only when it can be neither read nor written.
bool garanteIni(const QString& caminho, const QString& pastaPrograma);

// Reads ctx().sIniFicheiro into the working context by the file's rules.
void LeIni();

// The database kind a configuration file gives, as the installation tool tells it: the kind in
// use ("ConnectG" when the file has one, which wins, else "Connect") and, when the two lines
// name different kinds, that ConnectG overrides Connect and how to use the server instead.
struct TipoBaseDados {
    QString connect;    // the last "Connect=" value (empty when missing)
    QString connectG;   // the last "ConnectG=" value (empty when missing)
    QString usado() const { return connectG.isEmpty() ? connect : connectG; }
};
TipoBaseDados leTipoBaseDados(const QString& ficheiroIni);
QString notaTipoBaseDados(const TipoBaseDados& t, const QString& ficheiroIni);

// The online update's settings of the configuration file: the address of the published
// version file, the publisher's public key that every update archive must be signed with, and
// the bounds of a download and of what an archive may unpack. A key missing from the file
// leaves the default; a bound that is not a positive number too.
struct DefinicoesActualizacao {
    QString endereco;                            // UPDATEURL; empty: the maker's site
    QByteArray chavePublica;                     // UPDATEKEY, Base64; empty: no update is accepted
    qint64 maxDescarga = 256LL * 1024 * 1024;    // UPDATEMAXDOWNLOAD, in MB: the archive's size
    qint64 maxDescompactado = 512LL * 1024 * 1024; // UPDATEMAXSIZE, in MB: the bytes it unpacks
    int maxEntradas = 10000;                     // UPDATEMAXFILES: the entries it holds
};
DefinicoesActualizacao leDefinicoesActualizacao(const QString& ficheiroIni);

} // namespace ModMain
