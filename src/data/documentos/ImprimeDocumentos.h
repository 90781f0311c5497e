// Printing and e-mailing stored documents through their document type's layout: a range of
// documents of one type, N copies each, on a named printer, or (printer "@") as PDF files sent
// in one e-mail per document to the third party's address.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QPrinter;

namespace Relatorios {
class Documento;
}

namespace ModBD {

// The printer argument that asks for PDF files and e-mail instead of paper.
inline constexpr const char* kImpressoraEmail = "@";

// Hands the first copy of a document to the document-management export; false and the reason
// when the export failed.
using ExportaGestaoDocumental =
    std::function<bool(const Relatorios::Documento& copia, qint16 tipoDoc, const QString& numero, QString* erro)>;

struct OpcoesEmissao {
    // Compare and order the numbers of the range as numbers (their leading digits) instead of
    // as text.
    bool ordemNumerica = false;
    // Makes the printer of a print job (empty name: the default printer); null and the reason
    // when there is none. Unset: the system's printers.
    std::function<std::unique_ptr<QPrinter>(const QString& impressora, QString* erro)> criaImpressora;
    // Called for copy 1 of every document when the company uses document management
    // (ModMain::ctx().bExpPelmora); unset: nothing to hand over.
    ExportaGestaoDocumental exportaGestaoDocumental;
};

// Prints copies 1..copias of every document of the type whose number lies between primeiro and
// ultimo (an empty bound: no bound), in the order of the numbers, through the layout (empty: the
// type's DOC_DRIVER; written back with the name used). Printer "@": each copy becomes a PDF file
// in a private folder of this run, and each document with an e-mail address gets one mail with
// its copies. Every failure (missing layout, database, print, PDF, mail) is shown through the
// prompt service and ends the run there: false. The documents before it are done.
bool EmiteDocumentos(qint16 tipoDoc, const QString& primeiro, const QString& ultimo, qint16 copias,
                     QString& layout, const QString& impressora, const OpcoesEmissao& opcoes = {});

// Produces copy ModMain::ctx().iVia of one document (header key as stored: a GUID text or a
// number) through the layout, on the printer named, or as the PDF file ficheiroPdf when the
// printer is "@". Hands copy 1 to the document-management hook when the company uses it.
// False and the reason on any failure; shows nothing.
bool ImprimeDocumento(const QVariant& chave, const QString& layout, const QString& impressora, qint16 tipoDoc,
                      const QString& numero, const QString& nomeTipo, const QString& ficheiroPdf = {},
                      const OpcoesEmissao& opcoes = {}, QString* erro = nullptr);

// Hands one message with its attachments (full paths, in order) to the mail layer. False and
// the reason when it could not. The attachments stay where they are: the mail client reads
// them after the hand-over.
bool EnviaEmail(const QString& destinatario, const QStringList& anexos, const QString& assunto,
                const QString& corpo, QString* erro = nullptr);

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

} // namespace ModBD
