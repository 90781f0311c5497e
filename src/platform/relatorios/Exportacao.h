// Writes the pages of a report (Documento.h) to files: PDF, HTML, RTF, TIFF (one file per
// page, colour or black and white), plain text and spreadsheet (.xlsx, which replaces the
// old binary .xls format). Each function answers whether the file was written, and why not.
//
// The pages are read and written one at a time, so that memory stays flat whatever the page
// count. Each function tells its progress after every page and stops when the progress
// answers false: then no file is left (nor the one that was there before changed) and the
// function answers false with an empty reason. A file is written under a temporary name
// beside it and takes its name only once complete. Only a complete document is exported.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Relatorios {

class Documento;

namespace Exportacao {

// The six formats, numbered as the export dialog's options.
enum class Formato { Html = 1, Pdf = 2, Rtf = 3, Tiff = 4, Texto = 5, Folha = 6 };

// Told after each step of an export or a print: steps done and steps in all (a page each, or
// two for the formats that read the report twice). False cancels.
using Progresso = std::function<bool(int feitos, int total)>;

bool pdf(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
// The same PDF drawn through Qt's PDF writer, which pdf() leaves rich text to (each page
// painted as on screen; slower, and its content compressed at zlib's default level).
bool pdfPintado(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
bool html(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
bool rtf(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
bool texto(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
bool folha(const Documento& doc, const QString& ficheiro, QString* erro = nullptr, const Progresso& progresso = {});
// One page (0-based) as a TIFF image: colour (150 dpi, RGB) or black and white (fax-like,
// 200 dpi, one bit per pixel).
bool tiff(const Documento& doc, int pagina, const QString& ficheiro, bool cores, QString* erro = nullptr);
// Every page as a TIFF, page n (1-based) to the file ficheiros[n - 1]; a cancel removes the
// pages already written.
bool tiffs(const Documento& doc, const QStringList& ficheiros, bool cores, QString* erro = nullptr,
           const Progresso& progresso = {});

// Any format but TIFF, by number.
bool exporta(const Documento& doc, Formato formato, const QString& ficheiro, QString* erro = nullptr,
             const Progresso& progresso = {});

// The text lines of a page as the text export writes them, one character for each 1/12 inch
// from the margin given (twips).
QStringList linhasTexto(const Documento& doc, int pagina, double margem = 0);

} // namespace Exportacao
} // namespace Relatorios
