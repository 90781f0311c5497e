// Writes the pages of a report (Documento.h) to files: PDF, HTML, RTF, TIFF (one file per
// page, colour or black and white), plain text and spreadsheet (.xlsx, which replaces the
// old binary .xls format). Each function answers whether the file was written, and why not.
#pragma once

#include <QString>
#include <QStringList>

namespace Relatorios {

class Documento;

namespace Exportacao {

// The six formats, numbered as the export dialog's options.
enum class Formato { Html = 1, Pdf = 2, Rtf = 3, Tiff = 4, Texto = 5, Folha = 6 };

bool pdf(const Documento& doc, const QString& ficheiro, QString* erro = nullptr);
bool html(const Documento& doc, const QString& ficheiro, QString* erro = nullptr);
bool rtf(const Documento& doc, const QString& ficheiro, QString* erro = nullptr);
bool texto(const Documento& doc, const QString& ficheiro, QString* erro = nullptr);
bool folha(const Documento& doc, const QString& ficheiro, QString* erro = nullptr);
// One page (0-based) as a TIFF image: colour (150 dpi, RGB) or black and white (fax-like,
// 200 dpi, one bit per pixel).
bool tiff(const Documento& doc, int pagina, const QString& ficheiro, bool cores, QString* erro = nullptr);

// Any format but TIFF, by number.
bool exporta(const Documento& doc, Formato formato, const QString& ficheiro, QString* erro = nullptr);

// The text lines of a page as the text export writes them, one character for each 1/12 inch
// from the margin given (twips).
QStringList linhasTexto(const Documento& doc, int pagina, double margem = 0);

} // namespace Exportacao
} // namespace Relatorios
