#include "platform/relatorios/CodigosBarras.h"

#include <zint.h>

#include <QRegularExpression>
#include <memory>

namespace Relatorios {

namespace {

struct ApagaSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int idZint(Simbologia s)
{
    switch (s) {
    case Simbologia::Ean13:
    case Simbologia::Ean8:
        return BARCODE_EANX;
    case Simbologia::Code128:
        return BARCODE_CODE128;
    case Simbologia::Code39:
        return BARCODE_CODE39;
    case Simbologia::UpcA:
        return BARCODE_UPCA;
    case Simbologia::Itf14:
        return BARCODE_ITF14;
    case Simbologia::Nenhuma:
        break;
    }
    return 0;
}

// EAN-13 and EAN-8 share one encoder that tells them apart by length: the length is checked
// here so that a layout asking for one never prints the other.
bool comprimentoEan(Simbologia s, const QString& v)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (!digitos.match(v).hasMatch())
        return false;
    if (s == Simbologia::Ean13)
        return v.size() == 12 || v.size() == 13;
    return v.size() == 7 || v.size() == 8;
}

} // namespace

Simbologia simbologiaDe(const QString& nome)
{
    const QString n = nome.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (n == QLatin1String("ean13"))
        return Simbologia::Ean13;
    if (n == QLatin1String("ean8"))
        return Simbologia::Ean8;
    if (n == QLatin1String("code128"))
        return Simbologia::Code128;
    if (n == QLatin1String("code39"))
        return Simbologia::Code39;
    if (n == QLatin1String("upca"))
        return Simbologia::UpcA;
    if (n == QLatin1String("itf14"))
        return Simbologia::Itf14;
    return Simbologia::Nenhuma;
}

bool desenhaCodigoBarras(Simbologia s, const QString& valor, const QRectF& rect, bool comTexto,
                         DesenhoCodigoBarras& saida, QString* erro)
{
    saida = {};
    auto recusa = [erro](const QString& m) {
        if (erro)
            *erro = m;
        return false;
    };
    const int id = idZint(s);
    if (!id)
        return recusa(QStringLiteral("simbologia desconhecida"));
    if (rect.width() <= 0 || rect.height() <= 0)
        return recusa(QStringLiteral("o código de barras não tem tamanho"));
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return recusa(QStringLiteral("sem valor"));
    if ((s == Simbologia::Ean13 || s == Simbologia::Ean8) && !comprimentoEan(s, v))
        return recusa(QStringLiteral("valor inválido para EAN: ") + v);

    std::unique_ptr<zint_symbol, ApagaSimbolo> simb(ZBarcode_Create());
    if (!simb)
        return recusa(QStringLiteral("sem memória"));
    simb->symbology = id;
    simb->input_mode = UNICODE_MODE;
    simb->show_hrt = comTexto ? 1 : 0;
    simb->warn_level = WARN_FAIL_ALL;
    const QByteArray dados = v.toUtf8();
    int r = ZBarcode_Encode(simb.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()));
    if (r < ZINT_ERROR)
        r = ZBarcode_Buffer_Vector(simb.get(), 0);
    if (r >= ZINT_ERROR || !simb->vector)
        return recusa(QString::fromUtf8(simb->errtxt));

    // The symbol's own units scaled to fill the rectangle; bars keep their proportions
    // across the width, and the height stretches to the rectangle's.
    const zint_vector* vec = simb->vector;
    if (vec->width <= 0 || vec->height <= 0)
        return recusa(QStringLiteral("código de barras vazio"));
    const double ex = rect.width() / vec->width;
    const double ey = rect.height() / vec->height;
    for (const zint_vector_rect* b = vec->rectangles; b; b = b->next) {
        if (b->colour != -1 && b->colour != 7)
            continue;   // only the foreground (bars), never the white
        saida.barras.emplace_back(rect.left() + b->x * ex, rect.top() + b->y * ey, b->width * ex, b->height * ey);
    }
    if (comTexto) {
        // The text scales with the narrower of the two stretches, so that it fits where the
        // symbology puts it however the field is shaped.
        const double escala = qMin(ex, ey);
        double tamanho = 0;
        for (const zint_vector_string* t = vec->strings; t; t = t->next) {
            const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
            const double largura = (t->width > 0 ? t->width : t->fsize * t->length) * ex;
            const double altura = t->fsize * escala * 1.25;
            double x = rect.left() + t->x * ex;
            if (t->halign == 0)
                x -= largura / 2;
            else if (t->halign == 2)
                x -= largura;
            const double base = rect.top() + t->y * ey;
            QRectF r(x, base - t->fsize * escala, largura, altura);
            r = r.intersected(rect);
            saida.textos.push_back({texto, r});
            tamanho = qMax<double>(tamanho, t->fsize * escala);
        }
        // A font size in points (20 twips each) whose line fits the text's band.
        if (tamanho > 0)
            saida.tamanhoTexto = qBound(4.0, tamanho / 20.0, 72.0);
    }
    if (saida.barras.empty())
        return recusa(QStringLiteral("código de barras vazio"));
    return true;
}

} // namespace Relatorios
