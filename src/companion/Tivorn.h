// The companion program: its start, the job chosen by the first command-line word, and the
// jobs that need no database (the copy of the main program's executable between the central
// and the main folder, and the installation of an update archive).
#pragma once

#include <QObject>

#include <QString>
#include <QStringList>
#include <functional>

namespace Tivorn {

enum class Trabalho { Nenhum, Sinc1, Sinc2, Downl, Utilizadores, Empresas, Desconhecido };

struct Pedido {
    Trabalho trabalho = Trabalho::Nenhum;
    QString produto;   // the product switch, trimmed and lower-cased ("/o")
    QString arquivo;   // "/Downl": the update archive's path
};

// The job of a command line: the first word compared lower-cased.
Pedido lePedido(const QStringList& argumentos);

// How to start the program, with the command line that was not understood (empty: none).
QString textoUtilizacao(const QStringList& argumentos = {});
// Exit code of a command line that was not understood.
inline constexpr int kSaidaUtilizacao = 2;

// The program's run: reads "tivorn.ini" in its own folder, completes an update of the program
// folder that was cut off (Arquivo::retomaInstalacao), does the job and returns the exit
// code. atrasoActualizacaoMs is the pause with the update window shown before unpacking.
// Without a word it does nothing more; a word it does not know, or a copy or update job
// without the product switch "/O", is answered with how to start it (kSaidaUtilizacao).
int Main(const QString& pastaPrograma, const QStringList& argumentos, int atrasoActualizacaoMs = 3000);

// The companion's windows open inside the main program's work area when the main program, which
// starts it, names that area (Colocacao::areaDoAmbiente): each window of its own, the first time
// it is shown, is kept inside it, a dialog centred over the window it belongs to (the first,
// the administrator's password, over the area). Installed on the application; nullptr when no
// area is named.
QObject* instalaColocacao();

// The failure message of the copy and update jobs.
void mostraErroActualizacao(const QString& descricao);

// Copies the executable file over the destination, whole or not at all, keeping its
// permissions. False with the reason.
bool copiaExecutavel(const QString& origem, const QString& destino, QString* erro);

// "/Sinc1" (central copy over the local one) or "/Sinc2" (local over central), reading the
// folders from the working context; a failure is shown. Then starts the local main program.
void Sincroniza(bool doCentral);

// Installs an update archive into the folder that holds it, all or nothing, and deletes it
// with its signature file ("<archive>.sig", the publisher's Ed25519 signature of the archive's
// bytes in Base64: Assinatura.h). The archive must be signed by the publisher's key of the
// configuration (UPDATEKEY), bring a main program whose version is newer than the installed
// one's (the companion's own where the installed program says none), and stay within the
// configuration's bounds (its size, what it unpacks and its entries); it is unpacked into a staging folder beside the program folder,
// checked, and swapped in by renames, so that any failure leaves the program folder exactly as
// it was (Arquivo::instala). progresso gets the fraction done. False with the reason.
bool InstalaActualizacao(const QString& arquivo, QString* erro, const std::function<void(double)>& progresso = {});

} // namespace Tivorn
