// Barcodes of the report engine: a value is encoded by libzint and laid out as filled bars
// (vectors in twips), so that the viewer, the printer and every export draw sharp bars at any
// resolution. The readable digits go beneath the bars as one text.
#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace Relatorios {

// The symbologies a layout may name (simbologia="ean13|ean8|code128|code39|upca|itf14").
enum class Simbologia { Nenhuma, Ean13, Ean8, Code128, Code39, UpcA, Itf14 };

// The symbology of a layout name, compared without case; Nenhuma for an unknown name.
Simbologia simbologiaDe(const QString& nome);

struct TextoCodigoBarras {
    QString texto;
    QRectF rect;                  // twips; the text is centred in it
};

struct DesenhoCodigoBarras {
    std::vector<QRectF> barras;   // twips, within the rectangle asked for
    // The readable text as the symbology prints it, in its parts where it has several (EAN
    // and UPC print their digit groups between the guard bars).
    std::vector<TextoCodigoBarras> textos;
    double tamanhoTexto = 8;      // points

    QString texto() const
    {
        QString t;
        for (const auto& p : textos)
            t += p.texto;
        return t;
    }
};

// Lays a value out as a barcode filling the rectangle (twips); false, with the reason in erro,
// when the symbology refuses the value (wrong length, characters or check digit) or the
// rectangle is empty. EAN-13 takes 12 digits (the check digit is added) or 13 with the right
// check digit; EAN-8 takes 7 or 8 likewise.
bool desenhaCodigoBarras(Simbologia s, const QString& valor, const QRectF& rect, bool comTexto,
                         DesenhoCodigoBarras& saida, QString* erro = nullptr);

} // namespace Relatorios
