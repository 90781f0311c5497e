/*
 * Turns a finished report into a file: PDF, HTML, RTF, plain text, a spreadsheet or TIFF images.
 * The text and spreadsheet exports pull the texts out of each page, group them into lines and work
 * out columns from their positions, which takes a first pass over the whole report before anything
 * is written; HTML, RTF and PDF place things where the page has them. Output is built under a
 * temporary name and takes the requested name only at the end, so a failed or cancelled export
 * leaves an earlier file in place. Functions return false both on failure, with a message, and on
 * cancellation, with an empty one. Page measures are in twips, 1440 to the inch.
 */
#include "platform/relatorios/Exportacao.h"

#include "base/Dinheiro.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/EscritaPdf.h"
#include "platform/relatorios/Formato.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <xlsxwriter.h>

namespace Relatorios::Exportacao {

namespace {

// Returns false whatever happens, so that a caller can write "return falha(...)" or "ok ||
// falha(...)" and report the reason in the same expression. A null erro drops the message.
bool falha(QString* erro, const QString& m)
{
    if (erro)
        *erro = m;
    return false;
}

// A text of a page with its place, for the exports that write text rather than drawings.
struct ItemTexto {
    QRectF rect;
    QString texto;
    // An invalid or null value marks plain text. A valid one makes the exports treat the text as a
    // number: plain form in the text file, a number cell in the sheet.
    QVariant valor;
    int alinhamento = 0;
    bool negrito = false;
};

// Keeps the drawing order of the page. Pictures, lines and boxes are left out, and so are texts
// that are blank after trimming, since a blank field would otherwise open a line or a column of
// its own.
std::vector<ItemTexto> itensTexto(const Documento& doc, const Pagina& pag)
{
    std::vector<ItemTexto> r;
    for (const Comando& c : pag.comandos) {
        if (c.tipo != Comando::Texto)
            continue;
        const QString t = doc.textoFinal(c);
        if (t.trimmed().isEmpty())
            continue;
        ItemTexto i;
        i.rect = c.rect;
        i.texto = t;
        i.valor = c.valor;
        i.alinhamento = c.alinhamento;
        // A negative index means that the text has no font, so the document must not be asked for
        // one; such a text counts as not bold.
        i.negrito = c.fonte >= 0 && doc.fonte(c.fonte).negrito;
        r.push_back(std::move(i));
    }
    return r;
}

// Groups the texts of a page into lines by their vertical place, each line left to right.
std::vector<std::vector<ItemTexto>> agrupaLinhas(std::vector<ItemTexto> itens)
{
    // The grouping below compares each text only with the current line, so the texts must come
    // from top to bottom. The stable sort keeps the drawing order among texts at the same height.
    std::stable_sort(itens.begin(), itens.end(), [](const ItemTexto& a, const ItemTexto& b) {
        return a.rect.top() < b.rect.top();
    });
    std::vector<std::vector<ItemTexto>> linhas;
    double topo = -1e9, meia = 0;
    for (auto& i : itens) {
        // The distance is measured from the first text of the line, not from the previous one, so
        // a slow drift downwards cannot chain many rows into one.
        if (linhas.empty() || i.rect.top() > topo + meia) {
            linhas.emplace_back();
            topo = i.rect.top();
            // Half the height of the first text, but at least 60 twips. With a top of 1000 and a
            // height of 240 the limit is 1000 + 120: a text at 1100 joins the line and one at 1121
            // starts the next.
            meia = qMax(60.0, i.rect.height() / 2);
        }
        linhas.back().push_back(std::move(i));
    }
    for (auto& l : linhas)
        std::stable_sort(l.begin(), l.end(), [](const ItemTexto& a, const ItemTexto& b) {
            return a.rect.left() < b.rect.left();
        });
    return linhas;
}

constexpr double kTwipsPorCaracter = 120;   // 12 characters per inch

QString escapaHtml(const QString& s)
{
    return s.toHtmlEscaped();
}

// Twenty twips make a point: 11906 twips give "595.3pt". One decimal is kept, so places are
// rounded to a tenth of a point.
QString pt(double twips)
{
    return QString::number(twips / 20.0, 'f', 1) + QStringLiteral("pt");
}

// Gives "#rrggbb" and drops the alpha, so a caller must test the alpha first where a transparent
// colour means that nothing is painted.
QString corCss(QRgb c)
{
    return QColor::fromRgba(c).name();
}

// The result is pure ASCII, which is why the RTF export can write it with toLatin1 and lose
// nothing. Characters outside the basic plane come out as two escapes, one for each surrogate.
QString escapaRtf(const QString& s)
{
    QString r;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            r += QLatin1Char('\\') + QString(ch);
        else if (ch == QLatin1Char('\n'))
            r += QLatin1String("\\line ");
        else if (u < 128)
            r += ch;
        else
            r += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
    return r;
}

// TIFF writing: little-endian baseline TIFF, one strip, PackBits compression.
QByteArray packBits(const uchar* dados, int n)
{
    QByteArray out;
    int i = 0;
    while (i < n) {
        int rep = 1;
        while (i + rep < n && rep < 128 && dados[i + rep] == dados[i])
            ++rep;
        if (rep >= 2) {
            out.append(static_cast<char>(1 - rep));
            out.append(static_cast<char>(dados[i]));
            i += rep;
            continue;
        }
        int lit = 1;
        // The literal stretch ends just before two equal bytes, so that they open a run on the
        // next turn of the outer loop. The test of i + lit + 1 keeps the comparison inside the row
        // at its last byte.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && dados[i + lit] == dados[i + lit + 1]))
            ++lit;
        out.append(static_cast<char>(lit - 1));
        out.append(reinterpret_cast<const char*>(dados + i), lit);
        i += lit;
    }
    return out;
}

// The pixel data is compressed first because the header has to state its length; the header, the
// directory and the values that do not fit in it follow, and the data comes last.
bool escreveTiff(const QImage& img, bool cores, int dpi, const QString& ficheiro, QString* erro)
{
    const int w = img.width(), h = img.height();
    QByteArray faixa;
    if (cores) {
        const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
        // Each row is packed on its own, since TIFF does not let a PackBits run cross a row. Only
        // w * 3 bytes are taken: a QImage row may end in padding that is not part of the picture.
        for (int y = 0; y < h; ++y)
            faixa += packBits(rgb.constScanLine(y), w * 3);
    } else {
        const QImage cinza = img.convertToFormat(QImage::Format_Grayscale8);
        // Eight pixels to a byte, rounded up: 1654 pixels take 207 bytes. The bits left over at
        // the end stay zero, which is white.
        const int bytesLinha = (w + 7) / 8;
        QByteArray linha(bytesLinha, 0);
        for (int y = 0; y < h; ++y) {
            linha.fill(0);
            const uchar* s = cinza.constScanLine(y);
            for (int x = 0; x < w; ++x)
                if (s[x] < 128)   // black is 1 (white is zero)
                    linha[x / 8] = static_cast<char>(linha[x / 8] | (0x80 >> (x % 8)));
            faixa += packBits(reinterpret_cast<const uchar*>(linha.constData()), bytesLinha);
        }
    }

    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // Must equal the number of entrada calls below, because the offsets that follow are computed
    // from it.
    const quint16 nEntradas = 12;
    const quint32 inicioIfd = 8;
    // The directory is a 2-byte count, 12 bytes for each entry and a 4-byte link: 8 + 2 + 144 + 4
    // = 158. The bit depths then start at 158, the resolutions at 166 and 174, and the pixels at
    // 182.
    const quint32 fimIfd = inicioIfd + 2 + nEntradas * 12 + 4;
    const quint32 posBits = fimIfd;             // 3 shorts (RGB)
    const quint32 posResX = posBits + 8;        // rational
    const quint32 posResY = posResX + 8;
    const quint32 posDados = posResY + 8;
    s.writeRawData("II", 2);
    s << quint16(42) << inicioIfd;
    s << nEntradas;
    // Writes one 12-byte directory entry. A single short sits in the first half of the 4-byte
    // value field and is padded; other entries hold a long or the offset of data too big for the
    // field. TIFF requires the entries in ascending order of tag, so a new one goes in its place,
    // not at the end.
    auto entrada = [&](quint16 tag, quint16 tipo, quint32 n, quint32 valor) {
        s << tag << tipo << n;
        if (tipo == 3 && n == 1)
            s << quint16(valor) << quint16(0);
        else
            s << valor;
    };
    entrada(256, 4, 1, quint32(w));
    entrada(257, 4, 1, quint32(h));
    if (cores)
        entrada(258, 3, 3, posBits);
    else
        entrada(258, 3, 1, 1);
    entrada(259, 3, 1, 32773);                 // PackBits
    entrada(262, 3, 1, cores ? 2 : 0);         // RGB or WhiteIsZero
    entrada(273, 4, 1, posDados);
    entrada(277, 3, 1, cores ? 3 : 1);
    entrada(278, 4, 1, quint32(h));
    entrada(279, 4, 1, quint32(faixa.size()));
    entrada(282, 5, 1, posResX);
    entrada(283, 5, 1, posResY);
    entrada(296, 3, 1, 2);                     // inches
    // No further directory: the file holds one image.
    s << quint32(0);
    // Written for black and white too, where no entry refers to it, so that the later offsets are
    // the same in both forms. The fourth short fills the block up to the 8 bytes reserved.
    s << quint16(8) << quint16(8) << quint16(8) << quint16(0);
    s << quint32(dpi) << quint32(1) << quint32(dpi) << quint32(1);
    b.append(faixa);

    QSaveFile f(ficheiro);
    if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size() || !f.commit())
        return falha(erro, f.errorString());
    return true;
}

// A step of an export done: false when the progress asks to stop.
bool continua(const Progresso& progresso, int feitos, int total)
{
    return !progresso || progresso(feitos, total);
}

// A cancelled export: false with an empty reason.
bool cancelada(QString* erro)
{
    if (erro)
        erro->clear();
    return false;
}

// The sense is the reverse of the other helpers: true means stop. The exports test it before they
// touch any file, so an unfinished report creates nothing.
bool incompleto(const Documento& doc, QString* erro)
{
    if (doc.completo())
        return false;
    falha(erro, QStringLiteral("O relatório ainda não terminou."));
    return true;
}

// A text file written page by page under a temporary name, which takes its name on fecha().
class SaidaTexto {
public:
    explicit SaidaTexto(const QString& ficheiro) : m_f(ficheiro) {}
    bool abre(QString* erro) { return m_f.open(QIODevice::WriteOnly) || falha(erro, m_f.errorString()); }
    void escreve(const QByteArray& b)
    {
        if (m_f.write(b) != b.size())
            m_falhou = true;
    }
    bool fecha(QString* erro)
    {
        if (m_falhou) {
            // Read before cancelWriting, so that the message is that of the failed write.
            const QString m = m_f.errorString();
            m_f.cancelWriting();
            return falha(erro, m);
        }
        return m_f.commit() || falha(erro, m_f.errorString());
    }
    bool cancela(QString* erro)
    {
        m_f.cancelWriting();
        return cancelada(erro);
    }

private:
    QSaveFile m_f;
    bool m_falhou = false;
};

} // namespace

// Tries the direct writer first and falls back on pdfPintado only when the answer is Outro. In
// that case the progress may be called from the first page again.
bool pdf(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    {
        QSaveFile direita(ficheiro);
        if (!direita.open(QIODevice::WriteOnly))
            return falha(erro, direita.errorString());
        switch (escrevePdf(doc, direita, progresso, erro)) {
        case ResultadoPdf::Escrito:
            return direita.commit() || falha(erro, direita.errorString());
        case ResultadoPdf::Cancelado:
            direita.cancelWriting();
            return cancelada(erro);
        // The message was left to escrevePdf, which received erro; setting one here would hide its
        // reason.
        case ResultadoPdf::Falhou:
            direita.cancelWriting();
            return false;
        case ResultadoPdf::Outro:   // rich text or a font only Qt's writer embeds
            direita.cancelWriting();
            break;
        }
    }
    return pdfPintado(doc, ficheiro, erro, progresso);
}

// Draws the pages through Qt's own PDF writer, with the same painting code as the other drawn
// outputs, Documento::desenha. Slower paths such as rich text are left to Qt.
bool pdfPintado(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    QSaveFile saida(ficheiro);
    if (!saida.open(QIODevice::WriteOnly))
        return falha(erro, saida.errorString());
    const int n = doc.paginas();
    {
        QPdfWriter w(&saida);
        w.setPageSize(QPageSize(QSizeF(doc.largura() / 20.0, doc.altura() / 20.0), QPageSize::Point));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 1440 dots per inch one unit of the painter is one twip, so the page can be drawn in
        // its own measures without scaling.
        w.setResolution(1440);
        w.setTitle(doc.titulo());
        w.setCreator(QStringLiteral("Ovintra"));
        QPainter p;
        if (!p.begin(&w)) {
            saida.cancelWriting();
            return falha(erro, QStringLiteral("Não foi possível escrever ") + ficheiro);
        }
        TextosDesenhados textos;
        for (int i = 0; i < n; ++i) {
            // The writer starts with a page already open, so a new one is asked for only from the
            // second on; asking for the first too would leave a blank sheet in front.
            if (i > 0)
                w.newPage();
            doc.desenha(p, i, &textos);
            if (!continua(progresso, i + 1, n)) {
                // The painter is ended before the return because it must not outlive the device it
                // paints on.
                p.end();
                saida.cancelWriting();
                return cancelada(erro);
            }
        }
        if (!p.end()) {
            saida.cancelWriting();
            return falha(erro, QStringLiteral("Não foi possível escrever ") + ficheiro);
        }
    }
    if (!saida.commit())
        return falha(erro, saida.errorString());
    return true;
}

// Draws one page, counted from zero, into an image held in memory and hands it to escreveTiff.
// Black and white gets the finer resolution, 200 against 150, as it has no intermediate shades to
// smooth its edges.
bool tiff(const Documento& doc, int pagina, const QString& ficheiro, bool cores, QString* erro)
{
    const int dpi = cores ? 150 : 200;
    // Rounded up so that the last fraction of a pixel is not cut off: 11906 twips at 200 dpi are
    // 1653.6 pixels, so 1654.
    const int w = qCeil(doc.largura() * dpi / 1440.0);
    const int h = qCeil(doc.altura() * dpi / 1440.0);
    QImage img(w, h, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    {
        QPainter p(&img);
        doc.desenhaNaResolucao(p, pagina, dpi);
    }
    return escreveTiff(img, cores, dpi, ficheiro, erro);
}

namespace {

// A text on one line: its line breaks, tabs and runs of blanks made one blank, trimmed; the
// no-break space that groups a number's digits kept as it is.
QString numaLinha(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    bool branco = false;
    for (const QChar c : texto) {
        // QChar counts the no-break space as a space, so without this exception a grouped number
        // would have its separators turned into ordinary blanks.
        if (c.isSpace() && c != QChar(Dinheiro::kSeparadorMilhares)) {
            branco = true;
            continue;
        }
        if (branco && !r.isEmpty())
            r += QLatin1Char(' ');
        branco = false;
        r += c;
    }
    return r;
}

} // namespace

namespace {

// The lines of a page as text; with simples, every number in the plain form programs read
// (formaSimples), as the text export writes it.
QStringList linhasDaPagina(const Documento& doc, int pagina, double margem, bool simples)
{
    QStringList r;
    for (const auto& linha : agrupaLinhas(itensTexto(doc, doc.pagina(pagina)))) {
        QString s;
        for (const auto& i : linha) {
            const bool numero = simples && i.valor.isValid() && !i.valor.isNull();
            const QString t = numaLinha(numero ? formaSimples(i.texto) : i.texto);
            // With a margin of 1000, a text whose left is 2200 starts at column 10. One aligned
            // right that ends at 4600 has its end at column 30, so eight characters start at 22.
            int col = qRound((i.rect.left() - margem) / kTwipsPorCaracter);
            if (i.alinhamento & Qt::AlignRight)
                col = qRound((i.rect.right() - margem) / kTwipsPorCaracter) - t.size();
            else if (i.alinhamento & Qt::AlignHCenter)
                col = qRound((i.rect.center().x() - margem) / kTwipsPorCaracter) - t.size() / 2;
            // Keeps at least one blank after the previous text and never goes back over it. A text
            // too long for its space pushes the next one to the right instead of being cut, and a
            // negative column becomes 0 at the start of a line.
            col = qMax(col, s.isEmpty() ? 0 : s.size() + 1);
            s = s.leftJustified(col, QLatin1Char(' ')) + t;
        }
        r << s;
    }
    return r;
}

} // namespace

// Keeps the numbers as the report writes them, grouping included, unlike the text file.
QStringList linhasTexto(const Documento& doc, int pagina, double margem)
{
    return linhasDaPagina(doc, pagina, margem, false);
}

// The text file is for programs and for the people who open it in any editor: UTF-8 with its
// byte-order mark (so that an editor that would take it for the ANSI code page reads the
// accents right), and every amount in the plain form a program reads back as the same number
// (no grouping, a decimal point: "-1234567.89"), the places as the report shows them.
bool texto(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    // Each page counts twice in the progress, once for finding the margin and once for writing.
    // With 10 pages the first pass reports 1 to 10 of 20 and the second 11 to 20.
    const int n = doc.paginas();
    // The text starts at the leftmost text of the report, not at the paper's edge.
    double margem = doc.largura();
    for (int p = 0; p < n; ++p) {
        for (const auto& i : itensTexto(doc, doc.pagina(p)))
            margem = qMin(margem, i.rect.left());
        if (!continua(progresso, p + 1, 2 * n))
            return cancelada(erro);
    }
    // No text was found inside the width of the page, so the columns are counted from the paper's
    // edge.
    if (margem >= doc.largura())
        margem = 0;
    SaidaTexto saida(ficheiro);
    if (!saida.abre(erro))
        return false;
    saida.escreve(QByteArrayLiteral("\xEF\xBB\xBF"));
    for (int p = 0; p < n; ++p) {
        QByteArray out;
        // The form feed goes between pages, not after the last, so a report of one page has none.
        if (p > 0)
            out += '\f';
        for (const QString& l : linhasDaPagina(doc, p, margem, true))
            out += l.toUtf8() + '\n';
        saida.escreve(out);
        if (!continua(progresso, n + p + 1, 2 * n))
            return saida.cancela(erro);
    }
    return saida.fecha(erro);
}

// Each page is a box of fixed size in which everything is placed absolutely, in points. The string
// h gathers the head and one page, is written and cleared, so memory holds one page's markup
// rather than the whole document.
bool html(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    SaidaTexto saida(ficheiro);
    if (!saida.abre(erro))
        return false;
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + escapaHtml(doc.titulo()) + QStringLiteral("</title>\n<style>\n")
        + QStringLiteral("body{background:#808080;margin:0}\n.pagina{position:relative;background:#fff;margin:12pt auto;width:%1;height:%2;overflow:hidden}\n")
              .arg(pt(doc.largura()), pt(doc.altura()))
        + QStringLiteral(".pagina div,.pagina img{position:absolute;box-sizing:border-box}\n.t{white-space:pre;overflow:visible}\n.q{white-space:pre-wrap}\n</style>\n</head>\n<body>\n");
    for (int p = 0; p < doc.paginas(); ++p) {
        const Pagina pag = doc.pagina(p);
        h += QStringLiteral("<div class=\"pagina\" id=\"pagina%1\">\n").arg(p + 1);
        for (const Comando& c : pag.comandos) {
            const QString pos = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(pt(c.rect.left()), pt(c.rect.top()), pt(c.rect.width()), pt(c.rect.height()));
            switch (c.tipo) {
            case Comando::Texto: {
                const Fonte f = c.fonte >= 0 ? doc.fonte(c.fonte) : Fonte{};
                // The single quotes of the family name stand inside a style attribute in double
                // quotes, so the name has to be escaped for HTML like any other text.
                QString estilo = pos + QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                                           .arg(f.familia.toHtmlEscaped()).arg(f.tamanho).arg(corCss(c.cor));
                if (f.negrito)
                    estilo += QStringLiteral("font-weight:bold;");
                if (f.italico)
                    estilo += QStringLiteral("font-style:italic;");
                if (f.sublinhado)
                    estilo += QStringLiteral("text-decoration:underline;");
                if (c.alinhamento & Qt::AlignRight)
                    estilo += QStringLiteral("text-align:right;");
                else if (c.alinhamento & Qt::AlignHCenter)
                    estilo += QStringLiteral("text-align:center;");
                // A background with alpha zero means none. Without the test it would come out as a
                // solid colour, because corCss ignores the alpha.
                if (qAlpha(c.fundo))
                    estilo += QStringLiteral("background:%1;").arg(corCss(c.fundo));
                if (c.borda)
                    estilo += QStringLiteral("border:1px solid #000;");
                QString t = escapaHtml(doc.textoFinal(c));
                if (!c.ligacao.isEmpty())
                    t = QStringLiteral("<a href=\"%1\">%2</a>").arg(escapaHtml(c.ligacao), t);
                // The three values go in through one call to arg, which replaces them together.
                // With chained calls a "%2" inside the report's text would be taken for a place to
                // fill.
                h += QStringLiteral("<div class=\"%1\" style=\"%2\">%3</div>\n")
                         .arg(c.quebra ? QStringLiteral("q") : QStringLiteral("t"), estilo, t);
                break;
            }
            case Comando::Linha: {
                // A line may be stored from right to left or from bottom to top, with a negative
                // width or height, which CSS does not accept; normalizing makes both positive.
                const QRectF r = c.rect.normalized();
                // At least 10 twips, half a point, so that a line of thickness zero still shows.
                const QString borda = QStringLiteral("%1 solid %2").arg(pt(qMax(c.espessura, 10.0)), corCss(c.cor));
                if (r.height() <= r.width())
                    h += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:0;border-top:%4\"></div>\n")
                             .arg(pt(r.left()), pt(r.top()), pt(r.width()), borda);
                else
                    h += QStringLiteral("<div style=\"left:%1;top:%2;width:0;height:%3;border-left:%4\"></div>\n")
                             .arg(pt(r.left()), pt(r.top()), pt(r.height()), borda);
                break;
            }
            case Comando::Caixa: {
                QString estilo = pos;
                if (c.espessura > 0)
                    estilo += QStringLiteral("border:%1 solid %2;").arg(pt(c.espessura), corCss(c.cor));
                if (qAlpha(c.fundo))
                    estilo += QStringLiteral("background:%1;").arg(corCss(c.fundo));
                h += QStringLiteral("<div style=\"%1\"></div>\n").arg(estilo);
                break;
            }
            case Comando::Imagem: {
                // The picture goes into the page itself as a base64 PNG, so the HTML remains a
                // single file; a picture used on several pages is encoded again each time.
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                doc.imagem(c.imagem).save(&buf, "PNG");
                h += QStringLiteral("<img style=\"%1\" alt=\"\" src=\"data:image/png;base64,%2\">\n")
                         .arg(pos, QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        h += QStringLiteral("</div>\n");
        saida.escreve(h.toUtf8());
        h.clear();
        if (!continua(progresso, p + 1, doc.paginas()))
            return saida.cancela(erro);
    }
    h += QStringLiteral("</body>\n</html>\n");
    saida.escreve(h.toUtf8());
    return saida.fecha(erro);
}

// Only the texts are exported; lines, boxes and pictures are skipped. RTF measures in twips as the
// report does, so places and sizes need only rounding.
bool rtf(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    SaidaTexto saida(ficheiro);
    if (!saida.abre(erro))
        return false;
    // Fonts of the document in order; each text stands in a frame at its place on the page.
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl");
    // The font table needs at least one entry, since \deff0 and the texts without a font refer to
    // font 0. The table follows the document's order, so an index in the document is also its
    // number in the file.
    const int nFontes = qMax(1, doc.totalFontes());
    for (int i = 0; i < nFontes; ++i) {
        const QString fam = i < doc.totalFontes() ? doc.fonte(i).familia : QStringLiteral("Arial");
        r += QStringLiteral("{\\f%1\\fswiss %2;}").arg(i).arg(escapaRtf(fam));
    }
    r += QStringLiteral("}\n{\\colortbl;\\red0\\green0\\blue0;}\n");
    r += QStringLiteral("{\\info{\\title %1}}\n").arg(escapaRtf(doc.titulo()));
    r += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0\n")
             .arg(qRound(doc.largura()))
             .arg(qRound(doc.altura()));
    if (doc.largura() > doc.altura())
        r += QStringLiteral("\\landscape\n");
    for (int p = 0; p < doc.paginas(); ++p) {
        if (p > 0)
            r += QStringLiteral("\\page\n");
        const Pagina pag = doc.pagina(p);
        for (const Comando& c : pag.comandos) {
            if (c.tipo != Comando::Texto)
                continue;
            const QString t = doc.textoFinal(c);
            if (t.isEmpty())
                continue;
            const Fonte f = c.fonte >= 0 ? doc.fonte(c.fonte) : Fonte{};
            const QString al = (c.alinhamento & Qt::AlignRight)     ? QStringLiteral("\\qr")
                : (c.alinhamento & Qt::AlignHCenter)                ? QStringLiteral("\\qc")
                                                                    : QStringLiteral("\\ql");
            // The frame is anchored to the page on both axes (\pvpg, \phpg), so the places count
            // from the corner of the paper. The text is the last argument of the chain: put in
            // earlier, a "%" and digit in it could be replaced by a later one.
            r += QStringLiteral("{\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh%4%5\\f%6\\fs%7%8%9%10 %11\\par}\n")
                     .arg(qRound(c.rect.left()))
                     .arg(qRound(c.rect.top()))
                     .arg(qMax(1, qRound(c.rect.width())))
                     .arg(qMax(1, qRound(c.rect.height())))
                     .arg(al)
                     .arg(qMax(0, c.fonte))
                     // In whole half points, never larger than the page draws it (a number drawn
                     // smaller to fit its field would not fit the frame again).
                     .arg(qMax(1, int(std::floor(f.tamanho * 2 + 1e-9))))
                     .arg(f.negrito ? QStringLiteral("\\b") : QString())
                     .arg(f.italico ? QStringLiteral("\\i") : QString())
                     .arg(f.sublinhado ? QStringLiteral("\\ul") : QString())
                     .arg(escapaRtf(t));
        }
        saida.escreve(r.toLatin1());
        r.clear();
        if (!continua(progresso, p + 1, doc.paginas()))
            return saida.cancela(erro);
    }
    r += QStringLiteral("}\n");
    saida.escreve(r.toLatin1());
    return saida.fecha(erro);
}

// Works in two passes: the first collects the edges of all the texts and turns them into columns,
// the second writes one row for each line of text. Both must group the lines and compute the edges
// in the same way, or the lookup of a column would not find its edge.
bool folha(const Documento& doc, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    const int n = doc.paginas();
    // Columns: the edges of the texts over the whole report.
    // A text stands in the column of the edge it is aligned to; a number centred in its field
    // (a percentage between two amounts) by its centre, so that it never takes the column of
    // the amount beside it.
    const auto borda = [](const ItemTexto& i) {
        if (i.alinhamento & Qt::AlignRight)
            return i.rect.right() - 1;
        if ((i.alinhamento & Qt::AlignHCenter) && i.valor.isValid() && !i.valor.isNull())
            return i.rect.center().x();
        return i.rect.left();
    };
    // Close edges (within 240 twips) share a column, unless one line has texts at both: two
    // fields side by side each keep a column of their own, and the rest of their line stays in
    // the columns of the lines above and below.
    std::map<double, std::vector<int>> linhasDaBorda;
    int numeroLinha = 0;
    for (int p = 0; p < n; ++p) {
        for (const auto& l : agrupaLinhas(itensTexto(doc, doc.pagina(p)))) {
            for (const auto& i : l) {
                std::vector<int>& linhas = linhasDaBorda[borda(i)];
                if (linhas.empty() || linhas.back() != numeroLinha)
                    linhas.push_back(numeroLinha);
            }
            ++numeroLinha;
        }
        if (!continua(progresso, p + 1, 2 * n))
            return cancelada(erro);
    }
    std::vector<double> colunas;
    std::map<double, int> colunaDaBorda;
    {
        std::vector<int> linhasDaColuna;   // sorted: the lines with a text in the current column
        for (const auto& [b, linhas] : linhasDaBorda) {
            bool partilhada = false;
            // The distance counts from the first edge of the column, so columns do not grow by
            // chaining: edges 1000 and 1200 may share one, but 1300 is 300 away from 1000 and
            // starts another.
            if (!colunas.empty() && b - colunas.back() <= 240) {
                std::vector<int> comuns;
                std::set_intersection(linhasDaColuna.begin(), linhasDaColuna.end(), linhas.begin(), linhas.end(),
                                      std::back_inserter(comuns));
                partilhada = comuns.empty();
            }
            if (partilhada) {
                // The lines of the joined edge now count for the column too, so a third edge is
                // compared with all the texts already in it.
                std::vector<int> juntas;
                std::set_union(linhasDaColuna.begin(), linhasDaColuna.end(), linhas.begin(), linhas.end(),
                               std::back_inserter(juntas));
                linhasDaColuna = std::move(juntas);
            } else {
                colunas.push_back(b);
                linhasDaColuna = linhas;
            }
            colunaDaBorda[b] = int(colunas.size()) - 1;
        }
    }
    auto coluna = [&](const ItemTexto& i) {
        const auto it = colunaDaBorda.find(borda(i));
        return it == colunaDaBorda.end() ? 0 : it->second;
    };

    // Written under a temporary name beside the file, which takes its name once complete.
    QString temporario;
    {
        // Only the unique name is kept: the temporary file is removed when the block ends and the
        // spreadsheet library creates its own at that path. It stands in the target's folder so
        // that the final rename stays on one volume.
        QTemporaryFile t(ficheiro + QStringLiteral(".XXXXXX"));
        if (!t.open())
            return falha(erro, t.errorString());
        temporario = t.fileName();
    }
    const QByteArray caminho = QFile::encodeName(temporario);
    lxw_workbook_options opcoes{};
    // The library then holds one row in memory at a time, so cells must be written in ascending
    // order of row; linha only grows for that reason.
    opcoes.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(caminho.constData(), &opcoes);
    if (!wb)
        return falha(erro, QStringLiteral("Não foi possível criar ") + ficheiro);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatorio");
    lxw_format* negrito = workbook_add_format(wb);
    format_set_bold(negrito);
    lxw_format* inteiro = workbook_add_format(wb);
    format_set_num_format(inteiro, "0");
    // A number cell takes the format its text was written with: its places, and the grouping
    // when the report groups it.
    std::map<std::pair<QByteArray, bool>, lxw_format*> formatos;
    // The number the text shows, as read back from it (none when the text is no number of
    // the report's forms).
    std::optional<double> mostrado;
    int casasMostradas = 0;   // the places of the cell's format
    // Besides returning the format it sets mostrado and casasMostradas for the same cell, so it
    // has to be called before they are read.
    auto formatoDe = [&](const ItemTexto& i, double v) -> lxw_format* {
        // The number the text starts with ("2 776 000,00 EUR": the amount before its currency).
        const QString t = i.texto.trimmed();
        qsizetype fim = 0;
        while (fim < t.size()
               && (t.at(fim).isDigit() || t.at(fim) == QChar(Dinheiro::kSeparadorMilhares)
                   || t.at(fim) == QLatin1Char(',') || (fim == 0 && t.at(fim) == QLatin1Char('-'))))
            ++fim;
        QString padrao;
        mostrado = leNumeroEscrito(t.left(fim), &padrao);
        // No number could be read from the text: a whole value is shown without places, any other
        // with two.
        if (!mostrado)
            padrao = v == std::floor(v) ? QStringLiteral("0") : QStringLiteral("#,##0.00");
        const qsizetype ponto = padrao.indexOf(QLatin1Char('.'));
        // The places are what follows the point: "#,##0.00" has 8 characters with the point at
        // index 5, so 8 - 5 - 1 = 2.
        casasMostradas = ponto < 0 ? 0 : int(padrao.size() - ponto - 1);
        if (padrao == QLatin1String("0") && !i.negrito)
            return inteiro;
        // Formats are shared by pattern and weight, so the workbook gets one for each kind of
        // number rather than one for each cell.
        const auto chave = std::make_pair(padrao.toLatin1(), i.negrito);
        auto it = formatos.find(chave);
        if (it != formatos.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format(f, chave.first.constData());
        if (i.negrito)
            format_set_bold(f);
        formatos.emplace(chave, f);
        return f;
    };
    for (size_t c = 0; c < colunas.size(); ++c) {
        // The width is the distance to the next column in characters: 1200 twips give 10. The last
        // column has no neighbour and takes 14; the limits 4 and 60 keep narrow ones readable and
        // wide gaps bounded.
        const double largura = c + 1 < colunas.size() ? (colunas[c + 1] - colunas[c]) / kTwipsPorCaracter : 14;
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), qBound(4.0, largura, 60.0), nullptr);
    }
    lxw_row_t linha = 0;
    for (int p = 0; p < n; ++p) {
        if (!continua(progresso, n + p, 2 * n)) {
            // Closing is also what frees the workbook, so it is done even when the result is
            // thrown away; the file can be removed only after that.
            workbook_close(wb);
            QFile::remove(temporario);
            return cancelada(erro);
        }
        for (const auto& l : agrupaLinhas(itensTexto(doc, doc.pagina(p)))) {
            // Holds pointers into l, which lives until the row is written. The map also gives the
            // cells in ascending order of column.
            std::map<int, const ItemTexto*> celulas;
            for (const auto& i : l) {
                int c = coluna(i);
                // Two texts of one line can fall in the same column, for instance when drawn at
                // the same place; the later one moves right to the next free cell instead of
                // replacing the first.
                while (celulas.count(c))
                    ++c;
                celulas[c] = &i;
            }
            for (const auto& [c, i] : celulas) {
                const QByteArray t = i->texto.trimmed().toUtf8();
                if (i->valor.isValid() && !i->valor.isNull()) {
                    // The number as the report shows it: rounded to the places it is printed
                    // with, so that a sum in the sheet is the sum of what the page shows.
                    const double v = i->valor.toDouble();
                    lxw_format* f = formatoDe(*i, v);
                    // The text shows the value only when it is the value rounded to its places,
                    // of the same sign: a credit printed without its sign ("0,20 C"), or a text
                    // that shows the value otherwise, keeps the value. One the format shows as
                    // nothing is nothing (the zero section a dash, the binary noise of a sum).
                    const double meia = 0.5 / std::pow(10.0, casasMostradas);
                    // A value of 1234.567 printed as "1 234,57" differs by 0.003, within the half
                    // unit 0.005, so 1234.57 is written. For -0.2 printed as "0,20 C" the signs
                    // differ and -0.2 is kept. The small additions allow for binary error at an
                    // exact half and in large values.
                    const bool eOValor = mostrado && (*mostrado == 0 || (*mostrado < 0) == (v < 0))
                        && std::fabs(*mostrado - v) <= meia * (1 + 1e-9) + std::fabs(v) * 1e-15;
                    double escrito = eOValor ? *mostrado : v;
                    if (!eOValor && Dinheiro::ArredondaValor(v, casasMostradas) == 0)
                        escrito = 0;
                    // Adding 0.0 turns a negative zero into a plain zero, which would otherwise
                    // reach the sheet with its sign.
                    worksheet_write_number(ws, linha, static_cast<lxw_col_t>(c), escrito + 0.0, f);
                } else {
                    worksheet_write_string(ws, linha, static_cast<lxw_col_t>(c), t.constData(), i->negrito ? negrito : nullptr);
                }
            }
            ++linha;
        }
    }
    // The workbook is finished and written here, so many errors of the export show only now. The
    // pointers wb and ws must not be used after it.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(temporario);
        return falha(erro, QString::fromUtf8(lxw_strerror(e)));
    }
    // The last chance to cancel: the sheet is complete but still under its temporary name, so the
    // target has not been touched.
    if (!continua(progresso, 2 * n, 2 * n)) {
        QFile::remove(temporario);
        return cancelada(erro);
    }
    if (std::rename(caminho.constData(), QFile::encodeName(ficheiro).constData()) != 0) {
        QFile::remove(temporario);
        return falha(erro, QStringLiteral("Não foi possível escrever ") + ficheiro);
    }
    return true;
}

// Writes one file for each page, with the names in page order; names beyond the last page are
// ignored. Too few names are refused before the first page is drawn.
bool tiffs(const Documento& doc, const QStringList& ficheiros, bool cores, QString* erro, const Progresso& progresso)
{
    if (incompleto(doc, erro))
        return false;
    const int n = doc.paginas();
    if (ficheiros.size() < n)
        return falha(erro, QStringLiteral("Faltam nomes para as páginas do relatório."));
    // Removes the pages written by this call, so that a failure or a cancellation does not leave
    // part of a report. The argument is how many files to remove, from the first.
    auto apaga = [&](int ate) {
        for (int p = 0; p < ate; ++p)
            QFile::remove(ficheiros.at(p));
    };
    for (int p = 0; p < n; ++p) {
        if (!tiff(doc, p, ficheiros.at(p), cores, erro)) {
            // The page that failed is not included, as escreveTiff puts no file in place unless
            // its commit succeeds; after a cancellation the page just written is included, hence p
            // + 1 there.
            apaga(p);
            return false;
        }
        if (!continua(progresso, p + 1, n)) {
            apaga(p + 1);
            return cancelada(erro);
        }
    }
    return true;
}

bool exporta(const Documento& doc, Formato formato, const QString& ficheiro, QString* erro, const Progresso& progresso)
{
    switch (formato) {
    case Formato::Html:
        return html(doc, ficheiro, erro, progresso);
    case Formato::Pdf:
        return pdf(doc, ficheiro, erro, progresso);
    case Formato::Rtf:
        return rtf(doc, ficheiro, erro, progresso);
    case Formato::Texto:
        return texto(doc, ficheiro, erro, progresso);
    case Formato::Folha:
        return folha(doc, ficheiro, erro, progresso);
    // An image file holds one page, so this takes the first, in colour, and does not call the
    // progress; tiffs is the one that exports all the pages.
    case Formato::Tiff:
        return tiff(doc, 0, ficheiro, true, erro);
    }
    return false;
}

} // namespace Relatorios::Exportacao
