// The export to the document-management product: the files it reads from the company's export
// folder (the parameter "GestaoDocumentalDir"). Per document its PDF and its classification XML
// ("<type>_<number>.pdf" and ".xml"), per range of third parties of one type an
// "Entidades_<type><first>_<last>.xml", and the document types in "TiposDoc.xml". The XML files
// are ISO-8859-1, one element per line, every line ended by CR LF. Each file is written whole
// under a temporary name and then takes its own, so a failure leaves the previous file as it
// was. Nothing is written to the database; nothing is shown.
#pragma once

#include "base/Resultado.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace Relatorios {
class Documento;
}

namespace GestaoDocumental {

// Every export is the user's (codUtil): one document's needs its type shown to the user and the
// types' every type shown (Regras::permiteExportar); the third parties' needs the right to change
// third parties (kTextoSemPermissaoTerceiros). A user refused gets "Acesso negado" and no file
// is written.
extern const QString kTextoSemPermissaoTerceiros;   // "Você não tem permissão para exportar terceiros!"

// The highest document type code the users create: the types export up to it.
inline constexpr qint32 kUltimoTipoUtilizador = 999;

// One document: every page of the rendered copy as "<type>_<number>.pdf" and its
// classification as "<type>_<number>.xml" (the type code and the number as given; a document
// that does not exist gives empty values and a total of 0). autor is the logged-in user's name.
Resultado exportaDocs(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& autor, const Relatorios::Documento& copia,
                      qint16 tipoDoc, const QString& numero);
// Only the classification file of exportaDocs.
Resultado exportaClassificacao(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& autor, qint16 tipoDoc,
                               const QString& numero);

// The third parties of the type with codes from de to ate (both included), in code order, as
// "Entidades_<type><de>_<ate>.xml".
Resultado exportaTerceiros(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& tipo, qint32 de, qint32 ate);

// The document types with codes from de to ate (both included; ate capped at the last user
// type), in code order, as "TiposDoc.xml".
Resultado exportaTiposDoc(QSqlDatabase db, qint16 codUtil, const QString& pasta, qint32 de, qint32 ate);

// ---- Parts of the routines above, for their tests ------------------------------------------

// The full path of a file of the export folder: the name made safe (no folder separators, no
// leading dot), inside the folder; a failure when the folder is not set or does not exist.
ResultadoDe<QString> caminho(const QString& pasta, const QString& nome);
// A value as it goes between tags or in an attribute: the characters XML forbids dropped, "&",
// "<", ">", the double quote and the apostrophe escaped; not trimmed.
QString escapa(QStringView valor);
// The bytes of a line in ISO-8859-1: a character outside it as a decimal character reference.
void acrescentaLatin1(QByteArray& destino, QStringView texto);
// A decimal number as the file writes it, whatever the machine's locale: decimal comma, no
// thousands separator, no trailing zeros ("1234,5"); null is empty.
QString numero(const QVariant& v);
// A date as the file writes it: dd-MM-yyyy; null or invalid is empty.
QString data(const QVariant& v);

} // namespace GestaoDocumental
