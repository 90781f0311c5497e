// An installation's data and files: the main database with the administrator and one demo
// company with its own company database, made through the same path as any new database; and
// the layouts the program ships, brought into an installation's layouts folder.
#pragma once

#include "base/Resultado.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Instalacao {

// User name of the administrator (code 1), which the login window proposes.
inline const QString kUtilizadorAdmin = QStringLiteral("Zelbor");
// Code of the demo company.
inline constexpr int kEmpresaDemo = 1;

// With the working context read from the installation's configuration file: creates the main
// database when missing, writes the administrator (code 1, profile "ADMIN") with the password's
// hash, the demo company in mainempresas and mainempresa, and the demo company's database when
// missing, with its dynamic tables on. Running it again replaces the administrator's password and
// the company's details and keeps everything else. An empty password is refused, and so is a
// server database of the demo company's name that no earlier run registered (another's data). chavesGuid: the key form of the demo
// company's database (the configuration's). The failure tells why.
Resultado criaDemo(const QString& senhaAdmin, bool chavesGuid);

// ---- The layouts the program ships -----------------------------------------------------------
// The program carries its layouts and the checksums of every version of them it has shipped.
// An update (the installation tool run again, the program's start) brings them into an
// installation's layouts folder: a layout missing there is written; one that is a version the
// program shipped (the user has not edited it) is replaced by the current one; one the user
// edited is kept as it is, and the current version is written beside it (versaoNovaFormato),
// unless the file of that name is there and was edited too. Layouts of other names (the users'
// own) are never touched. Each file is written whole under a temporary name and then renamed,
// so a failure leaves the layout that was there. Only regular files of the folder itself are
// read or written: a layout (or its new version, or the note file) that is a symbolic link, or
// anything but a file, is left as it is and said. A folder the program cannot write leaves every
// layout as it was, and is said once, with what to do (notaPastaSemEscrita).

// The names of the layouts the program ships ("factura.rpx"...), in order.
QStringList formatosDoPrograma();
// The current version of one of them; empty for a name the program does not ship.
QByteArray formatoDoPrograma(const QString& nome);
// Whether a layout's text is one of the versions of that name the program shipped, whatever its
// line ends (a copy moved through Windows may end its lines with CR LF).
bool versaoEnviada(const QString& nome, const QByteArray& conteudo);
// The name the current version of a layout the user edited takes beside it:
// "pedidoliquidacao.rpx" gives "pedidoliquidacao-novo.rpx".
QString versaoNovaFormato(const QString& nome);

struct FormatoMantido {
    QString nome;             // the layout the user edited, kept
    QString versaoNova;       // the file beside it
    bool versaoNovaEscrita;   // false: that file was there, edited by the user, and stays
};

struct ActualizacaoFormatos {
    QStringList escritos;            // missing, now written
    QStringList substituidos;        // an earlier version, now the current one
    QList<FormatoMantido> mantidos;  // edited by the user
    QStringList erros;               // what could not be read or written, one message each
    // The folder does not take new files: the layouts it should have taken (missing, or to be
    // replaced, or a new version beside an edited one) stay as they were, named here and not in
    // erros; marcaPendentes tells this situation from another (the folder, the names and the
    // versions waiting), so that it is said once.
    bool pastaSemEscrita = false;
    QStringList pendentes;
    QString marcaPendentes;
};

// Brings the shipped layouts into the folder (created when missing). The note of each new
// version written beside an edited layout is also added, dated, to the folder's note file
// (kNotaFormatos).
ActualizacaoFormatos actualizaFormatos(const QString& pasta);
// The note to the administrator on the layouts kept, one paragraph (line) each, in Portuguese;
// empty when none was kept. soNovas: only those whose new version this update wrote beside them.
QString notaFormatosMantidos(const ActualizacaoFormatos& a, bool soNovas = false);
// The note to the administrator on a layouts folder the program cannot write, in Portuguese:
// which layouts stay as they were and what to do; empty when the folder took every layout.
QString notaPastaSemEscrita(const ActualizacaoFormatos& a, const QString& pasta);
// The text file in the layouts folder that keeps those notes.
inline const QString kNotaFormatos = QStringLiteral("LEIA-ME formatos.txt");

} // namespace Instalacao
