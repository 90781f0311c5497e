// The word processor that opens, starts and prints the letter templates and the merged
// letters: a per-user setting (the program and the arguments that make it print a file), in
// place of a configuration file beside the program. It always starts with an argument list,
// never through a shell, and the program does not wait for it. With no word processor set or
// found, a file opens in the desktop's own application for its kind (Processos::abreNoAmbiente),
// where the user prints it.
#pragma once

#include <QString>
#include <QStringList>

namespace Cartas {

struct Editor {
    QString programa;                // the program's path (or a name found on the path)
    QString argumentosImpressao;     // e.g. "-p %f": "%f" stands for the file; without it the file goes first
};

// The user's editor. When none is set, the first of the usual word processors found on the
// path (LibreOffice Writer, AbiWord) is taken and kept as the user's setting; an empty
// program when none is found.
Editor editorDoUtilizador();
bool gravaEditor(const Editor& e);
// The usual word processors looked up on the path (no disk search); empty when none is there.
Editor procuraEditorPadrao();

// The program to start: the path itself, or the name found on the path.
QString caminhoPrograma(const Editor& e);
// The arguments that print a file ("%f" replaced by the file, as one argument).
QStringList argumentosImpressao(const Editor& e, const QString& ficheiro);

// The editor a user chooses by its program: the usual word processors print with "-p %f";
// any other program gets the file as its one argument.
Editor editorDePrograma(const QString& programa);

// Opens a file in the editor, or the editor alone when ficheiro is empty; false with the
// reason when it could not be started. Without an editor the file opens in the desktop's
// application (an editor alone cannot be started then).
bool abre(const Editor& e, const QString& ficheiro, QString* erro = nullptr);
// Starts the editor printing a file; without an editor the file opens in the desktop's
// application.
bool imprime(const Editor& e, const QString& ficheiro, QString* erro = nullptr);

} // namespace Cartas
