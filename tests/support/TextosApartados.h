// Whether the texts a report prints stand apart: in its pages as the engine lays them out (each
// one-line text where its alignment puts it in its box, as wide as its font draws it), and in its
// PDF as pdftotext -layout reads it back (a figure with a blank or a line's end either side).
#pragma once

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/EscritaPdf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace testsupport {

struct TextoNaPagina {
    QString texto;
    double esquerda = 0, direita = 0, topo = 0, fundo = 0;
};

// The one-line texts of a page where they are drawn: where its alignment puts it in its box, cut
// at the box when wider.
inline std::vector<TextoNaPagina> textosNaPagina(const Relatorios::Documento& doc, int pagina)
{
    std::vector<TextoNaPagina> r;
    for (const Relatorios::Comando& k : doc.pagina(pagina).comandos) {
        if (k.tipo != Relatorios::Comando::Texto || k.rico || k.tardio || k.texto.trimmed().isEmpty()
            || k.texto.contains(QLatin1Char('\n')))
            continue;
        const double w = doc.larguraTexto(k.fonte, k.texto);
        if (k.quebra && w > k.rect.width())
            continue;   // wrapped over lines
        const double h = doc.fonte(k.fonte).tamanho * 20 * 1.15;
        const QRectF b = k.rect.normalized();
        TextoNaPagina t;
        t.texto = k.texto;
        const int a = k.alinhamento;
        if (a & Qt::AlignRight) {
            t.direita = b.right();
            t.esquerda = t.direita - w;
        } else if (a & Qt::AlignHCenter) {
            t.esquerda = b.center().x() - w / 2;
            t.direita = t.esquerda + w;
        } else {
            t.esquerda = b.left();
            t.direita = t.esquerda + w;
        }
        if (a & Qt::AlignTop)
            t.topo = b.top();
        else if (a & Qt::AlignBottom)
            t.topo = b.bottom() - h;
        else
            t.topo = b.center().y() - h / 2;
        t.fundo = t.topo + h;
        // A text wider than its box is cut at the box (a number never is: the engine shrinks it).
        t.esquerda = std::max(t.esquerda, b.left());
        t.direita = std::min(t.direita, b.right());
        r.push_back(t);
    }
    return r;
}

// Whether a text is a figure as reports print them ("-1 234,50", "23", "12,5%", "EUR 12,00").
inline bool eFigura(const QString& texto)
{
    static const QRegularExpression f(QStringLiteral("[0-9]"));
    return f.match(texto).hasMatch() && texto.size() < 40;
}

// Every two texts of a page on one line (their lines overlapping by half the smaller's height),
// one of them a figure, whose drawn extents come closer than folga twips, or overlap:
// "page n: "a" | "b" (gap g)".
inline QStringList textosQueSeTocam(const Relatorios::Documento& doc, double folga = 20)
{
    QStringList r;
    for (int p = 0; p < doc.paginas(); ++p) {
        const std::vector<TextoNaPagina> ts = textosNaPagina(doc, p);
        for (size_t i = 0; i < ts.size(); ++i)
            for (size_t j = i + 1; j < ts.size(); ++j) {
                const TextoNaPagina& a = ts[i].esquerda <= ts[j].esquerda ? ts[i] : ts[j];
                const TextoNaPagina& b = &a == &ts[i] ? ts[j] : ts[i];
                if (!eFigura(a.texto) && !eFigura(b.texto))
                    continue;
                const double comum = std::min(a.fundo, b.fundo) - std::max(a.topo, b.topo);
                if (comum < std::min(a.fundo - a.topo, b.fundo - b.topo) / 2)
                    continue;
                const double intervalo = b.esquerda - a.direita;
                if (intervalo < folga)
                    r << QStringLiteral("page %1: \"%2\" | \"%3\" (gap %4 twips)").arg(p + 1).arg(a.texto, b.texto).arg(intervalo);
            }
    }
    return r;
}

// The document written as a PDF to ficheiro and read back with pdftotext -layout, its no-break
// spaces as blanks; empty when either fails.
inline QString textoDoPdf(const Relatorios::Documento& doc, const QString& ficheiro)
{
    {
        QFile f(ficheiro);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QString erro;
        if (Relatorios::escrevePdf(doc, f, {}, &erro) != Relatorios::ResultadoPdf::Escrito)
            return {};
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ficheiro, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
}

// The texts that the PDF's text does not hold as words of their own (a blank, or a line's start
// or end, either side): a figure run into its neighbour.
inline QStringList juntosNoPdf(const QString& textoPdf, const QStringList& textos)
{
    QStringList r;
    for (QString t : textos) {
        t.replace(QChar(0x00a0), QLatin1Char(' '));
        const QRegularExpression so(QStringLiteral("(^|\\s)") + QRegularExpression::escape(t) + QStringLiteral("(\\s|$)"),
                                    QRegularExpression::MultilineOption);
        if (!so.match(textoPdf).hasMatch())
            r << t;
    }
    r.removeDuplicates();
    return r;
}

} // namespace testsupport
