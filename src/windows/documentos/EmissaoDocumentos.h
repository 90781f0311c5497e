// Printing and e-mailing documents from the windows (and the command line's print request):
// the data layer's run with the working context's settings, its failure shown to the user.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"

namespace JanelasDocumentos {

using Movimentos::OpcoesEmissao;

// The options with the working context's values filled in: the layouts folder (sErpsDir), the
// copy names (sVias), the document-management flag (bExpPelmora) and what the layouts read
// (the company's details, copy names and remarks); while the company uses the
// export, copy 1 of each document goes to GestaoDocumental::exportaDocs (the export folder
// sPelmoraDir, the user sNomeUtil) unless the caller gives its own hook, and a failed export is
// shown as a warning (unless the caller gives its own).
OpcoesEmissao opcoesDoContexto(OpcoesEmissao opcoes = {});

// "A exportação para a gestão documental falhou:" and the documents with their reasons.
QString textoAvisoGestaoDocumental(const QStringList& avisos);

// Loads the company's details and copy names into the working context (for the layouts), then
// runs EmiteDocumentos with opcoesDoContexto(opcoes). A failure is shown through the prompt
// service (critical icon) and ends the run there: false. The documents before it are done.
// The documents an e-mail run passed over for want of the third party's address are named to
// the user afterwards, and so, in one warning, are those whose export to document management
// failed (they stay printed or sent).
bool EmiteDocumentosComMensagem(qint16 tipoDoc, const QString& primeiro, const QString& ultimo, qint16 copias,
                                QString& layout, const QString& impressora, const OpcoesEmissao& opcoes = {});

// Starts the layout editor of the main folder on a layout of the layouts folder (the bare file
// name of texto: a folder before it is dropped), without waiting for it. Without a layout
// editor in the main folder the layouts folder opens in the desktop's file manager; when
// neither can be started the user is told "Não foi encontrado o editor de documentos!".
void editaLayout(const QString& texto);
// The same for a layout chosen in a list of the folder pasta (a bare file name, ".rpx" added
// when missing); with none chosen, the editor opens on the folder itself.
void editaLayoutDaPasta(const QString& pasta, const QString& escolhido);

} // namespace JanelasDocumentos
