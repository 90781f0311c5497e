// Start-up of the main program: where it lives, the configuration file, and the road taken
// from the command line.
#pragma once

#include "base/Rotinas.h"   // valorInicial, which reads the command line's numbers
#include "data/Instalacao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ModMain {

// A print request from the command line: "/printdoc <company> <type> <first> <last>".
struct PedidoImpressao {
    qint16 empresa = 0;
    qint32 tipoDocumento = 0;
    QString primeiro;
    QString ultimo;
};

// What the start-up calls; each step is supplied by the module that owns it.
struct PassosArranque {
    // Executable version check; true when an update was started and the program must end.
    std::function<bool()> verificaVersaoServidor;
    // The program's layouts brought into the installation's layouts folder (ActualizaFormatos),
    // before anything prints: on the normal road after the version check, so that a program
    // about to be replaced leaves the folder as it is.
    std::function<void()> actualizaFormatos;
    // Shows the login window for the normal road; true when the program goes on running.
    std::function<bool()> mostraLogin;
    // Logs a user in before a print request (modal); true on success.
    std::function<bool()> loginModal;
    // Opens the databases and shows the print dialog for the request (modal).
    std::function<void(const PedidoImpressao&)> imprime;
};

// The command line's words: the arguments joined by single blanks and split at every blank.
QStringList palavrasLinhaComando(const QStringList& argumentos);

// The print request of a command line whose first word is "/printdoc" (in any case); nothing
// for any other command line. A request short of words carries what it has.
std::optional<PedidoImpressao> lePedidoImpressao(const QStringList& palavras);

enum class ResultadoArranque { Terminar, Continuar };

// Records the program's folder, makes sure the configuration file exists, reads it and takes
// the road of the command line. Continuar: the event loop must run (a window is open).
ResultadoArranque Main(const QString& pastaPrograma, const QStringList& argumentos, const PassosArranque& passos);

// The start-up's update of the installation's layouts folder (ModMain.sErpsDir): each shipped
// layout the user has not edited becomes the program's version; one the user edited stays, with
// the new version beside it (Instalacao::actualizaFormatos). The user is told, through the
// prompt service, of a new version written beside an edited layout (once: the note stays in
// the folder for the administrator) and of a layout that could not be written; the start-up
// goes on either way. Nothing without a layouts folder in the configuration.
void ActualizaFormatos();
// What the update of the layouts folder pasta tells the user: the new versions written beside
// edited layouts, the layouts that could not be read or written and, once for the same layouts
// waiting (the desk keeps what it was told, Registo), a folder the program cannot write, with
// what the administrator must do.
void AvisaFormatos(const QString& pasta, const Instalacao::ActualizacaoFormatos& a);

// The start-up's version check against the central copy. When the copies differ it offers to
// bring the older one up to date; on Yes it starts the companion program ("/Sinc1 /O" or
// "/Sinc2 /O") and answers true: the main program must end. Any failure is shown and the
// start-up goes on (false); the program never ends without having started the companion.
bool VerificaVersaoServidor();

} // namespace ModMain
