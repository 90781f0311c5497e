// The PDF of a report written directly from its pages: text as glyphs of the report fonts
// (embedded as subsets, with their Unicode map so that the text can be selected and searched),
// lines, boxes and pictures, placed exactly where the painter places them, and each page's
// content compressed at zlib's fastest level. A text is laid out once per document, and a
// text that fits in its rectangle is drawn without a clip or a saved state around it.
//
// Rich text, and a font that is not TrueType, are left to Qt's PDF writer (the caller's): then
// the answer is Outro and nothing usable was written.
#pragma once

#include <QString>
#include <functional>

class QIODevice;

namespace Relatorios {

class Documento;

enum class ResultadoPdf { Escrito, Cancelado, Falhou, Outro };

ResultadoPdf escrevePdf(const Documento& doc, QIODevice& saida, const std::function<bool(int feitas, int total)>& progresso,
                        QString* erro);

} // namespace Relatorios
