// The fonts reports print with. Layouts and report definitions name the Windows families
// ("Arial" when they name none); the engine draws them with the metric-compatible free families
// the install step puts on every machine (Liberation Sans, Serif and Mono), loaded from their
// files, so a text measures and breaks alike on every desk whatever fonts the desk has and
// whatever its font configuration substitutes.
#pragma once

#include <QString>

class QPaintDevice;

namespace Relatorios {

// The family a report's font named familia is drawn with: the free family with its metrics when
// one stands in for it and its files are installed; otherwise familia itself ("Arial" for none).
QString familiaRelatorio(const QString& familia);

// The folder the free families are loaded from.
QString pastaFontesRelatorio();

// A paint device of 1440 dots per inch: text laid out on it in the report fonts measures in
// twips, with point sizes in their true size.
QPaintDevice* dispositivoTwips();

} // namespace Relatorios
