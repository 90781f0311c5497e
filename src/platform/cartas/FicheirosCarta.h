// The files of a letter run: reading a template and writing each merged letter as a file of
// its own in the run's private folder.
#pragma once

#include "base/Resultado.h"
#include "platform/cartas/ModeloCarta.h"

#include <QString>

namespace Cartas {

// Reads a template: ".rtf" as RTF; ".doc", ".docx" and ".odt" converted to RTF first by
// LibreOffice in headless mode (into pastaTrabalho), when it is installed; anything else as
// text. A failure says why (the file cannot be read, no converter, the conversion failed).
ResultadoDe<ModeloCarta> leModelo(const QString& caminho, const QString& pastaTrabalho);
// Whether a template is of a kind that needs the converter.
bool precisaConversao(const QString& caminho);

// The converter found on the path ("soffice", "libreoffice"); empty when none.
QString conversor();
// Sets the converter's program (empty: the one on the path); for installations that keep it
// elsewhere and for tests.
void defineConversor(const QString& programa, bool nenhum = false);

// Writes a merged letter as a new file of the folder (readable and writable by its owner only),
// named after the template with a unique ending and the letter's own extension; its path.
ResultadoDe<QString> escreveCarta(const QString& pasta, const QString& caminhoModelo, const ModeloCarta& carta);

} // namespace Cartas
