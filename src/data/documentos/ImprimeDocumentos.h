// Printing and e-mailing stored documents through their document type's layout: a range of
// documents of one type, N copies each, on a named printer, or (printer "@") as PDF files sent
// in one e-mail per document to the third party's address, or rendered for the screen (the
// issuing window's preview, OpcoesEmissao::mostraCopia).
#pragma once

#include "base/Resultado.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/ValoresLayout.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace Relatorios {
class Documento;
}

namespace Movimentos {

// The printer argument that asks for PDF files and e-mail instead of paper.
inline constexpr const char* kImpressoraEmail = "@";

// Hands the first copy of a document to the document-management export; the failure tells
// why the export failed.
using ExportaGestaoDocumental =
    std::function<Resultado(const Relatorios::Documento& copia, qint16 tipoDoc, const QString& numero)>;

// Receives one rendered copy for the screen: the document's number and the copy number; the
// failure tells why it could not be shown.
using MostraCopia =
    std::function<Resultado(std::shared_ptr<Relatorios::Documento> copia, qint16 via, const QString& numero)>;

struct OpcoesEmissao {
    // The folder of the layouts (the installation's Erps folder), where the pictures they show
    // are found too.
    QString pastaLayouts;
    // The copy names by copy number (1 to 5), for the print jobs' and PDF files' names.
    std::array<QString, 6> vias;
    // Whether the company uses document management: copy 1 of every document is handed to
    // exportaGestaoDocumental (when set).
    bool gestaoDocumental = false;
    // Compare and order the numbers of the range as numbers (their leading digits) instead of
    // as text.
    bool ordemNumerica = false;
    // Makes the printer of a print job (empty name: the default printer); the failure when
    // there is none. Unset: the system's printers.
    std::function<ResultadoDe<std::unique_ptr<QPrinter>>(const QString& impressora)> criaImpressora;
    ExportaGestaoDocumental exportaGestaoDocumental;
    // Told why the export of a document failed; the copy stands and the run goes on.
    std::function<void(const QString& aviso)> avisaGestaoDocumental;
    // The preview: when set, every copy is rendered and handed here, document after document
    // and copy after copy, instead of going to a printer or a PDF file (the printer argument
    // is not used, and nothing goes to document management).
    MostraCopia mostraCopia;
    // The type's name with every blank as "_" in the PDF files' names, the mails' subject and
    // body and the print jobs' names (the issuing window's form).
    bool tipoSemEspacos = false;
    // The type's own layout file must exist even when the caller names another layout (the
    // issuing window's alternative layout): without it nothing is issued.
    bool exigeLayoutDoTipo = false;
    // What the layouts read through their script object: the company's details, the copy
    // names and remarks; the run sets the copy number and the amount in words in its own copy
    // of them for each copy printed.
    ValoresLayout valores;
};

// Prints copies 1..copias of every document of the type whose number lies between primeiro and
// ultimo, compared as text (an empty bound is the empty text: "" to "" prints nothing), in the
// order of the numbers, through the layout (empty: the
// type's DOC_DRIVER; written back with the name used). Printer "@": each copy becomes a PDF file
// in a private folder of this run, and each document with an e-mail address gets one mail with
// its copies. Every failure (missing layout, database, print, PDF, mail) ends the run there and
// comes back with the text to show; the documents before it are done. The layouts read the
// company's details, copy names and remarks from opcoes.valores (the layout script object);
// the run sets the copy number and the amount in words there for each copy. A document whose third
// party has no e-mail address is passed over by the e-mail run and named in semEndereco (its
// type and number, "Factura nº 9"), for the caller to tell.
Resultado EmiteDocumentos(qint16 tipoDoc, const QString& primeiro, const QString& ultimo, qint16 copias, QString& layout,
                          const QString& impressora, const OpcoesEmissao& opcoes, QStringList* semEndereco = nullptr);

// Produces copy via of one document (header key as stored: a GUID text or a number) through the
// layout, on the printer named, or as the PDF file ficheiroPdf when the printer is "@". Hands
// copy 1 to the document-management hook when the company uses it. The layout reads the amount
// in words the caller put in opcoes.valores. The failure tells why; shows nothing.
Resultado ImprimeDocumento(const QVariant& chave, qint16 via, const QString& layout, const QString& impressora,
                           qint16 tipoDoc, const QString& numero, const QString& nomeTipo, const QString& ficheiroPdf,
                           const OpcoesEmissao& opcoes);

// Hands one message with its attachments (full paths, in order) to the mail layer; the failure
// tells why it could not. The attachments stay where they are: the mail client reads them
// after the hand-over.
Resultado EnviaEmail(const QString& destinatario, const QStringList& anexos, const QString& assunto,
                     const QString& corpo);

// The document types that have a layout (DOC_DRIVER not blank), reserved types included, in
// code order, with the text of the type lists.
ResultadoDe<QList<Manutencao::TipoDocumento>> tiposComLayout(QSqlDatabase db);

// The copies a type issues by default: DOC_VIAS when above 0, else 1 (empty, 0 or negative);
// nothing when the type does not exist.
ResultadoDe<std::optional<qint16>> copiasDoTipo(QSqlDatabase db, int tipoDoc);

// "Atenção, formato do documento especificado não existe em disco!"
QString textoLayoutInexistente();

// ---- Parts of the routines above, for their tests ------------------------------------------

// The statement of one document: its header, lines and the joined tables, the key bound as
// :chave.
QString sqlDocumento();
// A file name from free text: letters, digits, blanks, '-', '_' and '.' kept, anything else
// (folder separators included) turned into '_'; never starts with a dot, never empty.
QString nomeFicheiroSeguro(const QString& texto);
// The file of a layout name in the layouts folder: the bare file name only, ".rpx" added, the
// file found without regard to case; empty when there is no such file.
QString ficheiroLayout(const QString& pasta, const QString& layout);

} // namespace Movimentos
