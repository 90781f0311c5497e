/*
 * Turns the pages of a laid-out report into a PDF 1.4 file, written to the device as it goes.
 * escrevePdf turns documents with rich text away at once; otherwise one EscritorPdf writes a
 * content stream per page and only afterwards the fonts, resources, catalogue and cross-reference
 * table, since those depend on what the pages used. Texts pass through a cache per document font,
 * filled by Qt's text layout or, once a font has been measured, by adding up its advances.
 * m_estado follows the graphics state of the page being built, so colours, widths, alpha and fonts
 * are written only when they change. A font without the TrueType tables needed ends the work with
 * ResultadoPdf::Outro.
 */
#include "platform/relatorios/EscritaPdf.h"

#include "platform/relatorios/Compressao.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/FontesRelatorio.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <array>
#include <charconv>
#include <functional>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace Relatorios {

namespace {

// ---- Numbers and bytes --------------------------------------------------------------------

// A number as PDF writes it: at most two decimals, no trailing zeros, a blank after it.
void numeroPdf(QByteArray& o, double v)
{
    // The test is written as a negation so that NaN, which fails every comparison, also ends up
    // here together with infinities and values too large to be multiplied by 100 and held in a
    // long long.
    if (!(std::fabs(v) < 1e13)) {
        o.append("0 ");
        return;
    }
    // Works on whole hundredths, building the digits from the right. For -12.5, c is -1250 and a
    // is 1250; d is 50, so the last zero is skipped and ".5" is written, then "12" and the sign,
    // giving "-12.5 ". A value such as -0.001 rounds to c = 0 and comes out as "0 ", with no minus
    // sign.
    const long long c = std::llround(v * 100);
    const unsigned long long a = c < 0 ? 0ull - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    char b[32];
    char* p = b + sizeof b;
    *--p = ' ';
    const unsigned d = unsigned(a % 100);
    if (d) {
        if (d % 10)
            *--p = char('0' + d % 10);
        *--p = char('0' + d / 10);
        *--p = '.';
    }
    unsigned long long i = a / 100;
    // A do loop, so that a whole part of zero still gives one digit: 0.25 is written "0.25 ".
    do {
        *--p = char('0' + i % 10);
        i /= 10;
    } while (i);
    if (c < 0)
        *--p = '-';
    o.append(p, b + sizeof b - p);
}

// Unlike numeroPdf it leaves no blank after the number, so callers add their own separator
// wherever the next token would run into it.
void inteiroPdf(QByteArray& o, qint64 v)
{
    char b[24];
    const auto fim = std::to_chars(b, b + sizeof b, v).ptr;
    o.append(b, fim - b);
}

// Writes the low 16 bits as four hexadecimal digits, so glyph 36 becomes 0024. The same form
// serves for the two-byte glyph codes of the page texts and for UTF-16 units.
void hex4(QByteArray& o, quint32 v)
{
    static const char d[] = "0123456789ABCDEF";
    const char b[4] = {d[(v >> 12) & 15], d[(v >> 8) & 15], d[(v >> 4) & 15], d[v & 15]};
    o.append(b, 4);
}

// Reads high byte first, as TrueType tables are stored: the bytes 01 02 give 258. A read past the
// end gives 0 instead of failing, so a truncated table yields zeros and the callers check sizes
// only where a zero would mislead them. The offset must not be negative.
quint16 le16(const QByteArray& b, qsizetype o)
{
    return o + 2 <= b.size() ? quint16((uchar(b[o]) << 8) | uchar(b[o + 1])) : 0;
}

quint32 le32(const QByteArray& b, qsizetype o)
{
    return (quint32(le16(b, o)) << 16) | le16(b, o + 2);
}

// Appends high byte first, the counterpart of le16; poe32 builds on it, so both widths share the
// byte order of the font file.
void poe16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void poe32(QByteArray& b, quint32 v)
{
    poe16(b, quint16(v >> 16));
    poe16(b, quint16(v & 0xffff));
}

// A text string of the document information, as UTF-16 with its byte-order mark.
QByteArray textoPdf(const QString& s)
{
    // A hexadecimal string needs no escaping of brackets or backslashes in the title. "é" becomes
    // <FEFF00E9>, and a character outside the basic plane goes out as its two surrogates.
    QByteArray o("<FEFF");
    for (const QChar c : s)
        hex4(o, c.unicode());
    o.append('>');
    return o;
}

// ---- Fonts --------------------------------------------------------------------------------

// One font file of the document, embedded with only the glyphs its pages use (their numbers
// kept), and the characters each glyph stands for.
struct FontePdf {
    // Kept at the size of the first text that asked for it. Other sizes share this entry, because
    // the glyph outlines and the widths in thousandths do not depend on the size.
    QRawFont fonte;
    QByteArray nome;              // /F0, /F1...
    QByteArray nomeBase;          // XXXXXX+PostScriptName
    int objecto = 0;              // the Type0 font
    // Both vectors have one entry per glyph of the font file and are indexed by glyph number.
    std::vector<int> larguras;    // advance of each glyph in thousandths of the em
    std::vector<char> usado;
    // Glyph to character, for the ToUnicode map. It may hold glyphs no page uses, since mede adds
    // its whole alphabet; escreveFontes leaves those out.
    std::map<quint32, QString> unicode;
    QHash<char32_t, quint32> glifoDe;   // the font's character map, as it is read
};

// The font file with only the glyphs used (the others left empty, their numbers kept), in the
// tables a PDF reader needs to draw them. Empty when the font is not TrueType.
QByteArray subconjuntoTtf(const QRawFont& f, std::vector<char> usado)
{
    // The head table is a changeable copy, because its offset format and checksum fields are
    // rewritten below. The size test guards those writes: head[51] must exist.
    QByteArray head = f.fontTable("head");
    const QByteArray maxp = f.fontTable("maxp");
    const QByteArray loca = f.fontTable("loca");
    const QByteArray glyf = f.fontTable("glyf");
    if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty() || loca.isEmpty())
        return {};
    const int nGlifos = le16(maxp, 4);
    // The loca table gives where each glyph starts in glyf, either as 32-bit offsets or as 16-bit
    // halves of them. A stored short value of 300 therefore means byte 600.
    const bool locaLonga = le16(head, 50) == 1;
    auto inicio = [&](int g) -> quint32 { return locaLonga ? le32(loca, 4 * g) : 2u * le16(loca, 2 * g); };
    // The list came by value, so the glyph 0 and the composite parts added here go into the font
    // file without showing up in the widths or the character map, which are made from the caller's
    // own list.
    usado.resize(size_t(nGlifos), 0);
    if (nGlifos > 0)
        usado[0] = 1;   // .notdef
    // The parts of composite glyphs are kept with them.
    std::vector<int> pendentes;
    for (int g = 0; g < nGlifos; ++g)
        if (usado[size_t(g)])
            pendentes.push_back(g);
    // Follows composite glyphs to their parts, and the parts to theirs. A glyph is marked before
    // it is pushed, so each enters the list at most once and the loop ends even if parts refer to
    // each other.
    while (!pendentes.empty()) {
        const int g = pendentes.back();
        pendentes.pop_back();
        const quint32 a = inicio(g), b = inicio(g + 1);
        // A negative contour count marks a composite glyph. Empty glyphs, those with nothing after
        // the 10-byte header, those reaching outside glyf and simple ones have no parts to follow.
        if (b <= a + 10 || b > quint32(glyf.size()) || qint16(le16(glyf, a)) >= 0)
            continue;
        qsizetype p = a + 10;
        for (;;) {
            const quint16 marcas = le16(glyf, p);
            const quint16 parte = le16(glyf, p + 2);
            if (parte < nGlifos && !usado[parte]) {
                usado[parte] = 1;
                pendentes.push_back(parte);
            }
            // Each part is its flags, its glyph number, two arguments (of one or two bytes each)
            // and an optional scale of 2, 4 or 8 bytes; flag 0x20 says another part follows. With
            // flags 0x21 the step is 4 + 4 = 8 bytes and the loop goes on.
            p += 4 + ((marcas & 1) ? 4 : 2);
            if (marcas & 8)
                p += 2;
            else if (marcas & 0x40)
                p += 4;
            else if (marcas & 0x80)
                p += 8;
            if (!(marcas & 0x20) || p >= b)
                break;
        }
    }
    QByteArray novoGlyf;
    std::vector<quint32> inicios;
    inicios.reserve(size_t(nGlifos) + 1);
    for (int g = 0; g < nGlifos; ++g) {
        // A glyph left out adds no bytes, so its start equals the next one's, which is how loca
        // says that a glyph is empty. That keeps the numbering, and the pages can use the font's
        // own glyph numbers as codes.
        inicios.push_back(quint32(novoGlyf.size()));
        const quint32 a = inicio(g), b = inicio(g + 1);
        if (usado[size_t(g)] && b > a && b <= quint32(glyf.size())) {
            const qint16 contornos = qint16(le16(glyf, a));
            // The end points of the contours, two bytes each, follow the 10-byte header, and after
            // them comes the length of the instructions. With 2 contours that length is at a + 14
            // and the instructions start at a + 16. Composite glyphs, with a negative count, are
            // copied whole further down.
            const qsizetype fimContornos = qsizetype(a) + 10 + 2 * qMax<qint16>(contornos, 0);
            const quint16 instrucoes = le16(glyf, fimContornos);
            if (contornos > 0 && fimContornos + 2 + instrucoes <= qsizetype(b)) {
                // A simple glyph without its hinting instructions, as the PDF is drawn at any size.
                novoGlyf.append(glyf.constData() + a, fimContornos - a);
                // A zero instruction length takes the place of the old one; the flags and
                // coordinates that follow it are copied unchanged.
                poe16(novoGlyf, 0);
                novoGlyf.append(glyf.constData() + fimContornos + 2 + instrucoes, qsizetype(b) - (fimContornos + 2 + instrucoes));
            } else {
                novoGlyf.append(glyf.constData() + a, b - a);
            }
            // Padding keeps every start a multiple of 4, hence even, which the short form of loca
            // needs because it stores half of each offset.
            while (novoGlyf.size() % 4)
                novoGlyf.append('\0');
        }
    }
    // One entry more than there are glyphs: the end of the last glyph is read as the start of the
    // next.
    inicios.push_back(quint32(novoGlyf.size()));
    // Short offsets when the glyphs left fit them.
    const bool curta = novoGlyf.size() < 0x20000;
    QByteArray novaLoca;
    for (const quint32 i : inicios)
        curta ? poe16(novaLoca, quint16(i / 2)) : poe32(novaLoca, i);
    head[8] = head[9] = head[10] = head[11] = '\0';   // checkSumAdjustment
    head[50] = '\0';
    head[51] = curta ? '\0' : '\1';
    // The metrics of the glyphs left out are zero (the PDF gives the widths of those used).
    QByteArray hmtx = f.fontTable("hmtx");
    const int nMetricas = le16(f.fontTable("hhea"), 34);
    for (int g = 0; g < nGlifos; ++g) {
        if (usado[size_t(g)])
            continue;
        // The first nMetricas glyphs have four bytes each (advance and side bearing), the rest
        // only a two-byte bearing. With 100 metrics, glyph 103 is at 400 + 2 * 3 = 406.
        const qsizetype o = g < nMetricas ? 4 * g : 4 * nMetricas + 2 * (g - nMetricas);
        const qsizetype n = g < nMetricas ? 4 : 2;
        if (o + n <= hmtx.size())
            memset(hmtx.data() + o, 0, size_t(n));
    }

    // The table directory must be in order of tag, and this array already is; a table added here
    // has to keep that order. Tables the font does not have come back empty and are left out of
    // the count and of the directory.
    const std::pair<const char*, QByteArray> tabelas[] = {
        {"cvt ", f.fontTable("cvt ")}, {"fpgm", f.fontTable("fpgm")}, {"glyf", novoGlyf},
        {"head", head},                {"hhea", f.fontTable("hhea")}, {"hmtx", hmtx},
        {"loca", novaLoca},            {"maxp", maxp},                {"prep", f.fontTable("prep")},
    };
    int n = 0;
    for (const auto& t : tabelas)
        n += t.second.isEmpty() ? 0 : 1;
    // The directory header carries search values derived from the largest power of two not above
    // n. With 9 tables that is 8, giving 128, 3 and 144 - 128 = 16.
    int potencia = 1, expoente = 0;
    while (potencia * 2 <= n) {
        potencia *= 2;
        ++expoente;
    }
    QByteArray r;
    poe32(r, 0x00010000);
    poe16(r, quint16(n));
    poe16(r, quint16(potencia * 16));
    poe16(r, quint16(expoente));
    poe16(r, quint16(n * 16 - potencia * 16));
    // Table data start after the 12-byte header and 16 bytes per directory entry, so at byte 156
    // for 9 tables. Offsets in the directory count from the start of the file.
    quint32 pos = quint32(12 + 16 * n);
    QByteArray dados;
    for (const auto& [tag, t] : tabelas) {
        if (t.isEmpty())
            continue;
        QByteArray alinhada = t;
        while (alinhada.size() % 4)
            alinhada.append('\0');
        // The checksum adds the padded table as 32-bit words and wraps on overflow, as the format
        // defines it. The length written in the directory is the one without padding.
        quint32 soma = 0;
        for (qsizetype i = 0; i < alinhada.size(); i += 4)
            soma += le32(alinhada, i);
        r.append(tag, 4);
        poe32(r, soma);
        poe32(r, pos + quint32(dados.size()));
        poe32(r, quint32(t.size()));
        dados += alinhada;
    }
    return r + dados;
}

// ---- Texts laid out once ----------------------------------------------------------------

// A run of glyphs of one font on one baseline: where its first glyph stands (in the layout)
// and its operators from there.
struct TrechoPdf {
    // An index into m_fontes, which stays good when that vector grows.
    int fonte = 0;
    double tamanho = 0;
    QPointF inicio;
    // A complete TJ array with its operator, free of absolute positions, so the same bytes serve
    // wherever the text is placed.
    QByteArray corpo;
};

// Coordinates are relative to the layout's own corner. texto adds the rectangle and the alignment,
// which lets one cached layout serve many commands. x, largura and base serve for the underline,
// avanco for the alignment.
struct LinhaTextoPdf {
    double avanco = 0;     // horizontal advance (for alignment)
    double x = 0;
    double largura = 0;    // natural width
    double base = 0;       // baseline
    std::vector<TrechoPdf> trechos;
};

struct TextoPdf {
    std::vector<LinhaTextoPdf> linhas;
    double largura = 0;
    double altura = 0;
};

// ---- The writer ---------------------------------------------------------------------------

class EscritorPdf {
public:
    EscritorPdf(const Documento& doc, QIODevice& saida) : m_doc(doc), m_saida(saida) {}

    ResultadoPdf escreve(const std::function<bool(int, int)>& progresso, QString* erro);

private:
    // What the reader's graphics state holds at this point of the page. The defaults are those a
    // PDF page starts with (black, width 1, opaque), and font -1 matches no real index, so the
    // first text of a page always selects its font.
    struct Estado {
        QRgb preenchimento = 0xff000000;
        QRgb traco = 0xff000000;
        double espessura = 1;
        int alfa = 255;
        int fonte = -1;
        double tamanho = 0;
    };

    // Only reserves a number, which is the index into m_posicoes. Objects can thus refer to one
    // another before they are written, as pages do to their parent; the offset is filled in when
    // abreObjecto runs.
    int novoObjecto()
    {
        m_posicoes.push_back(-1);
        return int(m_posicoes.size()) - 1;
    }
    void abreObjecto(int n)
    {
        // The offset in the file is what has already left plus what waits in the buffer, so this
        // must run just before the object's first byte is appended.
        m_posicoes[size_t(n)] = m_escritos + m_buffer.size();
        inteiroPdf(m_buffer, n);
        m_buffer.append(" 0 obj\n");
    }
    void escreveObjecto(int n, const QByteArray& corpo)
    {
        abreObjecto(n);
        m_buffer.append(corpo);
        m_buffer.append("\nendobj\n");
        despeja();
    }
    // A stream as FlateDecode reads it: zlib at its fastest level for the pages, at its best
    // for what a document writes once (the fonts).
    void escreveFluxo(int n, const QByteArray& dicionario, const QByteArray& dados, bool comprime = true, bool melhor = false)
    {
        // qCompress puts four bytes with the original length before the zlib data; they are cut
        // off because FlateDecode expects the bare zlib stream. The data are compressed before the
        // object is opened, so that the length is known for the dictionary.
        const QByteArray d = !comprime ? dados : melhor ? qCompress(dados, 9).mid(4) : m_compressor.comprime(dados);
        abreObjecto(n);
        m_buffer.append("<<");
        m_buffer.append(dicionario);
        if (comprime)
            m_buffer.append("/Filter/FlateDecode");
        m_buffer.append("/Length ");
        inteiroPdf(m_buffer, d.size());
        m_buffer.append(">>\nstream\n");
        m_buffer.append(d);
        m_buffer.append("\nendstream\nendobj\n");
        despeja();
    }
    void despeja(bool tudo = false)
    {
        // Gathers at least 1 MiB before writing to the device, unless asked to send everything.
        if (m_buffer.size() < (1 << 20) && !tudo)
            return;
        if (m_saida.write(m_buffer) != m_buffer.size())
            m_falhou = true;
        // Counted even when the write fell short: the offsets no longer matter then, as m_falhou
        // makes escreve end in failure.
        m_escritos += m_buffer.size();
        m_buffer.clear();
    }

    bool pagina(const Pagina& p, QByteArray& o);
    bool texto(const Comando& c, QByteArray& o);
    const TextoPdf* disposicao(const Comando& c, const QString& t, int flags);
    int fontePdf(const QRawFont& f);
    void registaCaracteres(FontePdf& f, const QString& texto, const QList<quint32>& glifos);
    void cor(QByteArray& o, QRgb cor, bool traco);
    void corPreenchimento(QByteArray& o, QRgb c) { cor(o, c, false); }
    void corTraco(QByteArray& o, QRgb c) { cor(o, c, true); }
    void alfa(QByteArray& o, int a);
    void espessura(QByteArray& o, double e);
    QByteArray imagem(int indice);
    void escreveFontes();

    const Documento& m_doc;
    QIODevice& m_saida;
    Compressor m_compressor;
    QByteArray m_buffer;
    qint64 m_escritos = 0;
    bool m_falhou = false;
    // Set when the document has something this class does not draw; escreve then answers Outro,
    // not Falhou.
    bool m_outro = false;
    // Entry 0 stands for object 0, the head of the free list in the cross-reference table, so real
    // objects are numbered from 1.
    std::vector<qint64> m_posicoes{0};
    Estado m_estado;
    // Copies of m_estado saved around each q and Q written by texto.
    std::vector<Estado> m_pilha;
    std::vector<FontePdf> m_fontes;
    QHash<QString, int> m_fontesPorNome;
    // The pointers disposicao returns point into these hashes, so one is good only until the next
    // text is inserted or a hash is cleared.
    std::vector<QHash<QString, TextoPdf>> m_textos;   // by the document's font index (plus one)
    // What a font's single-line texts are made of, measured once on one long layout, so that a
    // text that appears once (a number, an amount, a date) is placed without a layout of its own.
    struct Medida {
        int faltas = 0;          // texts laid out so far
        bool feita = false;
        bool valida = false;
        int fonte = -1;          // the PDF font
        double tamanho = 0;
        double ascendente = 0;
        double altura = 0;       // ascent and descent
        QHash<char16_t, std::pair<quint32, double>> glifos;   // character: glyph, advance
        QHash<quint32, double> pares;   // pairs the font kerns: the first one's step
    };
    std::vector<Medida> m_medidas;   // by the document's font index (plus one)
    void mede(const Comando& c, Medida& m);
    const TextoPdf* rapido(const Comando& c, const QString& t, Medida& m, QHash<QString, TextoPdf>& textos);
    std::map<int, std::pair<QByteArray, int>> m_imagens;   // document picture: name, object
    std::map<int, QByteArray> m_alfas;                     // alpha: graphics state name
};

// The colour of fills (text) or of strokes, written only when it changes.
void EscritorPdf::cor(QByteArray& o, QRgb cor, bool traco)
{
    // Transparency is not part of a PDF colour but of the graphics state, so it goes first and the
    // comparison below ignores it. After 0xFFFF0000, the colour 0x80FF0000 writes only "/A128 gs".
    alfa(o, qAlpha(cor));
    QRgb& actual = traco ? m_estado.traco : m_estado.preenchimento;
    if ((cor | 0xff000000) == (actual | 0xff000000))
        return;
    actual = cor;
    numeroPdf(o, qRed(cor) / 255.0);
    numeroPdf(o, qGreen(cor) / 255.0);
    numeroPdf(o, qBlue(cor) / 255.0);
    o.append(traco ? "RG\n" : "rg\n");
}

void EscritorPdf::alfa(QByteArray& o, int a)
{
    if (a == m_estado.alfa)
        return;
    m_estado.alfa = a;
    // Each alpha used gets a name here; escreve defines them all in the resources once the pages
    // are done. The defined state sets fills and strokes together, which is why m_estado keeps a
    // single alpha.
    auto it = m_alfas.find(a);
    if (it == m_alfas.end())
        it = m_alfas.emplace(a, "/A" + QByteArray::number(a)).first;
    o.append(it->second);
    o.append(" gs\n");
}

void EscritorPdf::espessura(QByteArray& o, double e)
{
    if (e == m_estado.espessura)
        return;
    m_estado.espessura = e;
    numeroPdf(o, e);
    o.append("w\n");
}

int EscritorPdf::fontePdf(const QRawFont& f)
{
    // The size is left out of the key on purpose, so that one embedded font serves all sizes of
    // the same face.
    const QString chave = f.familyName() + QLatin1Char('|') + f.styleName() + QLatin1Char('|')
        + QString::number(f.weight()) + QLatin1Char('|') + QString::number(int(f.style()));
    const auto it = m_fontesPorNome.constFind(chave);
    if (it != m_fontesPorNome.cend())
        return *it;
    const QByteArray head = f.fontTable("head");
    const QByteArray hhea = f.fontTable("hhea");
    const QByteArray hmtx = f.fontTable("hmtx");
    const QByteArray maxp = f.fontTable("maxp");
    if (f.fontTable("glyf").isEmpty() || head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) {
        m_outro = true;   // not TrueType: Qt's writer embeds it
        return -1;
    }
    FontePdf p;
    p.fonte = f;
    const int indice = int(m_fontes.size());
    p.nome = "/F" + QByteArray::number(indice);
    // A subset's name starts with six capitals and a plus sign. The last two count the fonts, so
    // index 27 gives OVAABB and two subsets of like-named fonts stay apart.
    QByteArray etiqueta("OVAAAA");
    etiqueta[4] = char('A' + indice / 26 % 26);
    etiqueta[5] = char('A' + indice % 26);
    QByteArray ps;
    for (const QChar c : f.familyName() + QLatin1Char('-') + f.styleName())
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArray("()<>[]{}/%#").contains(char(c.unicode())))
            ps.append(char(c.unicode()));
    p.nomeBase = etiqueta + '+' + ps;
    // Reserved now and written by escreveFontes, when the glyphs used by all the pages are known.
    p.objecto = novoObjecto();
    const int unidades = qMax(1, int(le16(head, 18)));
    const int nGlifos = le16(maxp, 4);
    const int nMetricas = qMax(1, int(le16(hhea, 34)));
    p.larguras.resize(size_t(nGlifos));
    for (int g = 0; g < nGlifos; ++g) {
        // Glyphs beyond the last full metric share its advance. An advance of 1229 in a font of
        // 2048 units per em becomes 600 thousandths; what the rounding loses is made up by the
        // adjustments between glyphs.
        const int m = qMin(g, nMetricas - 1);
        p.larguras[size_t(g)] = qRound(le16(hmtx, 4 * m) * 1000.0 / unidades);
    }
    p.usado.assign(size_t(nGlifos), 0);
    // This can move the vector's contents, so a FontePdf reference taken before a call to fontePdf
    // must not be used after it. The callers take theirs from the returned index.
    m_fontes.push_back(std::move(p));
    m_fontesPorNome.insert(chave, indice);
    return indice;
}

void EscritorPdf::registaCaracteres(FontePdf& f, const QString& texto, const QList<quint32>& glifos)
{
    // The text is a whole line but the glyphs are those of one run, so a character is mapped only
    // if its glyph is among them. The first character found for a glyph is kept, and glyph 0 is
    // never mapped.
    for (const quint32 g : glifos)
        if (g < f.usado.size())
            f.usado[g] = 1;
    // Each glyph stands for the character the font's map gives it (ligatures are not mapped).
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t u = texto.at(i).unicode();
        QString um(texto.at(i));
        if (texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1));
            um += texto.at(++i);
        }
        // The font's answer is remembered per character, a missing one as 0, so the font is asked
        // only once for each.
        auto it = f.glifoDe.constFind(u);
        if (it == f.glifoDe.cend()) {
            const QList<quint32> g = f.fonte.glyphIndexesForString(um);
            it = f.glifoDe.insert(u, g.isEmpty() ? 0u : g.first());
        }
        if (*it != 0 && glifos.contains(*it) && !f.unicode.count(*it))
            f.unicode[*it] = um;
    }
}

// The text laid out as QPainter::drawText(rect, flags, text) lays it out.
const TextoPdf* EscritorPdf::disposicao(const Comando& c, const QString& t, int flags)
{
    const bool quebra = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    // Slot 0 is for commands with a negative font index, and document font n uses slot n + 1.
    const int fonte = qMax(-1, c.fonte) + 1;
    if (m_textos.size() <= size_t(fonte))
        m_textos.resize(size_t(fonte) + 1);
    auto& textos = m_textos[size_t(fonte)];
    // A text of several lines depends on its rectangle too (lines below it are left out).
    const bool linhas = quebra || t.contains(QLatin1Char('\n')) || t.contains(QChar::LineSeparator);
    // For a single line the text alone is the key: left, centre and right alignment are applied
    // later by texto. The null characters keep the text apart from the two measures.
    const QString chave = linhas ? t + QChar(0) + QString::number(c.rect.width()) + QChar(0) + QString::number(c.rect.height()) : t;
    auto it = textos.constFind(chave);
    if (it != textos.cend())
        return &*it;
    // Bounds the memory of long reports by emptying this font's whole cache. It happens before the
    // insertion, so the entry returned is not lost.
    if (textos.size() >= 8192)
        textos.clear();
    if (m_medidas.size() <= size_t(fonte))
        m_medidas.resize(size_t(fonte) + 1);
    Medida& medida = m_medidas[size_t(fonte)];
    if (!linhas && !(flags & Qt::AlignJustify)) {
        // Measuring lays out thousands of characters, so it waits for the 32nd single-line text
        // not found in the cache. feita keeps a font that could not be measured from being tried
        // again.
        if (!medida.feita && ++medida.faltas >= 32)
            mede(c, medida);
        // When rapido cannot place the text it returns null, and the full layout below takes over.
        if (medida.valida)
            if (const TextoPdf* r = rapido(c, t, medida, textos))
                return r;
    }

    const QFont& qf = m_doc.fonteQt(c.fonte);
    QString texto = t;
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(texto, qf, dispositivoTwips());
    QTextOption opcao;
    opcao.setAlignment((flags & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
    opcao.setWrapMode((flags & Qt::TextWordWrap)       ? QTextOption::WordWrap
                          : (flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                                                           : QTextOption::ManualWrap);
    layout.setTextOption(opcao);
    const QFontMetricsF fm(qf, dispositivoTwips());
    const double entrelinha = fm.leading();
    // Without wrapping the line is made so wide that only the line separators break it.
    const double larguraLinha = quebra ? qMax<qreal>(0, c.rect.width()) : 0x01000000;
    const bool corta = !(flags & Qt::TextDontClip);
    TextoPdf r;
    double altura = -entrelinha;
    layout.beginLayout();
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(larguraLinha);
        altura += entrelinha;
        altura = std::ceil(altura);
        l.setPosition(QPointF(0, altura));
        altura += l.ascent() + l.descent();
        r.largura = qMax(r.largura, l.naturalTextWidth());
        // The line that reaches the bottom is still kept, to be cut by the clip in texto; the ones
        // after it are not laid out.
        if (corta && altura >= c.rect.height())
            break;
    }
    layout.endLayout();
    r.altura = altura;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine l = layout.lineAt(i);
        LinhaTextoPdf linha;
        linha.avanco = l.horizontalAdvance();
        linha.x = l.x();
        linha.largura = l.naturalTextWidth();
        linha.base = l.y() + l.ascent();
        for (const QGlyphRun& g : l.glyphRuns()) {
            const QList<quint32> glifos = g.glyphIndexes();
            const QList<QPointF> pos = g.positions();
            if (glifos.isEmpty())
                continue;
            const int indice = fontePdf(g.rawFont());
            // The only null result, and fontePdf has set m_outro by then. Nothing was put in the
            // cache.
            if (indice < 0)
                return nullptr;
            FontePdf& f = m_fontes[size_t(indice)];
            registaCaracteres(f, texto.mid(l.textStart(), l.textLength()), glifos);
            const double tamanho = g.rawFont().pixelSize();
            TrechoPdf trecho;
            // Closes the open TJ array and starts a new, empty run; an empty corpo is what tells
            // the loop to begin the next one. A change of baseline forces this, since TJ moves
            // only along the line.
            auto fecha = [&] {
                if (trecho.corpo.isEmpty())
                    return;
                trecho.corpo.append(">]TJ\n");
                linha.trechos.push_back(std::move(trecho));
                trecho = TrechoPdf{};
            };
            for (qsizetype k = 0; k < glifos.size(); ++k) {
                const quint32 gl = glifos[k];
                if (!trecho.corpo.isEmpty() && pos[k].y() != trecho.inicio.y())
                    fecha();
                if (trecho.corpo.isEmpty()) {
                    trecho.fonte = indice;
                    trecho.tamanho = tamanho;
                    trecho.inicio = pos[k];
                    trecho.corpo = "[<";
                } else {
                    // The glyph stands where the layout put it, whatever the font's advance.
                    const quint32 ant = glifos[k - 1];
                    const double largura = ant < f.larguras.size() ? f.larguras[ant] : 0;
                    // TJ subtracts its numbers, in thousandths of the size, from the advance. With
                    // a width of 600, size 200 and a step of 118, the step is 590 thousandths and
                    // the adjustment 10, which moves the next glyph back by 2 units.
                    const double ajuste = largura - (pos[k].x() - pos[k - 1].x()) * 1000.0 / tamanho;
                    if (std::fabs(ajuste) >= 0.05) {
                        trecho.corpo.append("> ");
                        numeroPdf(trecho.corpo, ajuste);
                        trecho.corpo.append('<');
                    }
                }
                hex4(trecho.corpo, gl);
            }
            fecha();
        }
        r.linhas.push_back(std::move(linha));
    }
    return &*textos.insert(chave, std::move(r));
}

void EscritorPdf::mede(const Comando& c, Medida& m)
{
    // Set before anything can fail. Each early return below leaves valida false, and this font's
    // texts then keep to the full layout.
    m.feita = true;
    // Every pair of the characters measured, each once (a de Bruijn sequence of order 2).
    static const QString alfabeto = [] {
        QString a;
        for (char16_t u = 32; u < 127; ++u)
            a += QChar(u);
        return a + QString::fromUtf8("áàâãçéêíóôõúÁÀÂÃÇÉÊÍÓÔÕÚºª€");
    }();
    const int k = int(alfabeto.size());
    QString sequencia;
    {
        std::vector<int> a(3, 0);
        // Joins, in order, the Lyndon words whose length divides 2. For an alphabet of A and B
        // that gives A, AB, B, so AABB; repeating the first letter gives AABBA, which holds the
        // pairs AA, AB, BB and BA. The 122 characters here make 14885.
        std::function<void(int, int)> db = [&](int t, int p) {
            if (t > 2) {
                if (2 % p == 0)
                    for (int j = 1; j <= p; ++j)
                        sequencia += alfabeto.at(a[size_t(j)]);
                return;
            }
            a[size_t(t)] = a[size_t(t - p)];
            db(t + 1, p);
            for (int j = a[size_t(t - p)] + 1; j < k; ++j) {
                a[size_t(t)] = j;
                db(t + 1, t);
            }
        };
        db(1, 1);
        sequencia += sequencia.at(0);
    }
    QTextLayout layout(sequencia, m_doc.fonteQt(c.fonte), dispositivoTwips());
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    if (!l.isValid())
        return;
    l.setLineWidth(0x01000000);
    l.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = l.glyphRuns();
    QList<quint32> glifos;
    QList<QPointF> pos;
    for (const QGlyphRun& g : runs) {
        // Adding up advances works only when each character gives one glyph of one font, the one
        // its character map names, all on one baseline. This check and the ones below reject any
        // font whose layout does otherwise.
        if (g.rawFont() != runs.first().rawFont())
            return;   // some character from another font
        glifos += g.glyphIndexes();
        pos += g.positions();
    }
    if (glifos.size() != sequencia.size() || runs.isEmpty())
        return;   // glyphs joined or split
    const int indice = fontePdf(runs.first().rawFont());
    if (indice < 0)
        return;
    const QRawFont& raw = runs.first().rawFont();
    // Each character's advance is the step it makes most often; a pair that steps otherwise
    // is kerned, and keeps its own step (the font kerns pair by pair).
    std::vector<std::map<double, int>> passos(static_cast<size_t>(k));
    std::vector<quint32> glifo(static_cast<size_t>(k), 0);
    auto lugar = [&](QChar ch) { return int(alfabeto.indexOf(ch)); };
    for (qsizetype i = 0; i + 1 < sequencia.size(); ++i) {
        const int a = lugar(sequencia.at(i));
        if (pos[i].y() != pos[0].y())
            return;
        const QList<quint32> proprio = raw.glyphIndexesForString(QString(sequencia.at(i)));
        if (proprio.size() != 1 || proprio.first() != glifos[i])
            return;   // the layout substituted a glyph
        glifo[size_t(a)] = glifos[i];
        // Each character is followed once by every character of the alphabet, so its plain advance
        // shows up as the most frequent step. If A steps 120 before most letters and 111 before V,
        // then 120 becomes its advance and 111 is stored for the pair AV. In a tie the smallest
        // step wins.
        ++passos[size_t(a)][pos[i + 1].x() - pos[i].x()];
    }
    std::vector<double> avanco(static_cast<size_t>(k), 0);
    for (int a = 0; a < k; ++a) {
        int melhor = 0;
        for (const auto& [passo, vezes] : passos[size_t(a)])
            if (vezes > melhor) {
                melhor = vezes;
                avanco[size_t(a)] = passo;
            }
        if (melhor == 0)
            return;
    }
    for (qsizetype i = 0; i + 1 < sequencia.size(); ++i) {
        const int a = lugar(sequencia.at(i));
        if (pos[i + 1].x() - pos[i].x() != avanco[size_t(a)])
            m.pares.insert((quint32(sequencia.at(i).unicode()) << 16) | sequencia.at(i + 1).unicode(),
                           pos[i + 1].x() - pos[i].x());
    }
    FontePdf& f = m_fontes[size_t(indice)];
    for (int a = 0; a < k; ++a) {
        m.glifos.insert(alfabeto.at(a).unicode(), {glifo[size_t(a)], avanco[size_t(a)]});
        // rapido does not call registaCaracteres, so the characters of the whole alphabet are
        // mapped here, in advance.
        if (!f.unicode.count(glifo[size_t(a)]))
            f.unicode[glifo[size_t(a)]] = QString(alfabeto.at(a));
    }
    m.fonte = indice;
    m.tamanho = raw.pixelSize();
    m.ascendente = l.ascent();
    m.altura = l.ascent() + l.descent();
    // Checked because rapido divides by the size.
    m.valida = m.tamanho > 0;
}

const TextoPdf* EscritorPdf::rapido(const Comando& c, const QString& t, Medida& m, QHash<QString, TextoPdf>& textos)
{
    // The sum of advances is used here both as advance and as natural width. Blanks at either end,
    // where a layout may tell the two apart, are left to the full layout.
    if (t.isEmpty() || t.front() == QLatin1Char(' ') || t.back() == QLatin1Char(' '))
        return nullptr;
    FontePdf& f = m_fontes[size_t(m.fonte)];
    TrechoPdf trecho;
    trecho.fonte = m.fonte;
    trecho.tamanho = m.tamanho;
    trecho.inicio = QPointF(0, m.ascendente);
    trecho.corpo.reserve(t.size() * 5 + 8);
    trecho.corpo = "[<";
    double x = 0;
    quint32 anterior = 0;
    double avancoAnterior = 0;
    char16_t chAnterior = 0;
    // The first 64 glyphs are marked as used only once the whole text has been accepted. Later
    // ones are marked straight away; if the text is then given up, the worst outcome is an
    // unneeded glyph in the font.
    std::array<quint32, 64> vistos{};
    qsizetype nVistos = 0;
    for (const QChar ch : t) {
        const auto it = m.glifos.constFind(ch.unicode());
        if (it == m.glifos.cend())
            return nullptr;
        if (chAnterior) {
            const auto par = m.pares.constFind((quint32(chAnterior) << 16) | ch.unicode());
            if (par != m.pares.cend()) {
                // The previous character was already added with its plain advance, so only the
                // difference is applied. For AV with 120 and 111, x goes from 120 to 111 before V
                // is added, and the TJ adjustment uses 111 as well.
                x += *par - avancoAnterior;
                avancoAnterior = *par;
            }
            const double largura = anterior < f.larguras.size() ? f.larguras[anterior] : 0;
            const double ajuste = largura - avancoAnterior * 1000.0 / m.tamanho;
            if (std::fabs(ajuste) >= 0.05) {
                trecho.corpo.append("> ");
                numeroPdf(trecho.corpo, ajuste);
                trecho.corpo.append('<');
            }
        }
        hex4(trecho.corpo, it->first);
        if (nVistos < qsizetype(vistos.size()))
            vistos[size_t(nVistos++)] = it->first;
        else if (it->first < f.usado.size())
            f.usado[it->first] = 1;
        anterior = it->first;
        avancoAnterior = it->second;
        chAnterior = ch.unicode();
        x += it->second;
    }
    for (qsizetype i = 0; i < nVistos; ++i)
        if (vistos[size_t(i)] < f.usado.size())
            f.usado[vistos[size_t(i)]] = 1;
    trecho.corpo.append(">]TJ\n");
    TextoPdf r;
    LinhaTextoPdf linha;
    linha.avanco = x;
    linha.largura = x;
    linha.base = m.ascendente;
    linha.trechos.push_back(std::move(trecho));
    r.linhas.push_back(std::move(linha));
    r.largura = x;
    r.altura = m.altura;
    Q_UNUSED(c);
    // Single-line texts have the bare text as their key in disposicao, so the next lookup there
    // finds this entry.
    return &*textos.insert(t, std::move(r));
}

bool EscritorPdf::texto(const Comando& c, QByteArray& o)
{
    int flags = c.alinhamento;
    if (c.quebra)
        flags |= Qt::TextWordWrap;
    const QString t = m_doc.textoFinal(c);
    if (t.isEmpty())
        return true;
    const TextoPdf* d = disposicao(c, t, flags);
    if (!d)
        return false;
    const QRectF& r = c.rect;
    // This horizontal offset is for the block as a whole and serves only the clip test. Each line
    // works out its own from its advance further down, while yoff holds for all of them.
    double yoff = 0, xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - d->altura;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - d->altura) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - d->largura;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - d->largura) / 2;
    // Clipped to its rectangle only when it does not fit, as drawText does.
    const bool corta = !(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, d->largura, d->altura));
    if (corta) {
        o.append("q ");
        // Q brings back the colour, alpha and font that were set before q, so the copy has to go
        // back in step with it. Otherwise later commands would skip operators that the reader
        // still needs.
        m_pilha.push_back(m_estado);
        numeroPdf(o, r.x());
        numeroPdf(o, r.y());
        numeroPdf(o, r.width());
        numeroPdf(o, r.height());
        o.append("re W n\n");
    }
    corPreenchimento(o, c.cor);
    o.append("BT\n");
    for (const LinhaTextoPdf& l : d->linhas) {
        xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - l.avanco;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - l.avanco) / 2;
        for (const TrechoPdf& t : l.trechos) {
            if (t.fonte != m_estado.fonte || t.tamanho != m_estado.tamanho) {
                m_estado.fonte = t.fonte;
                m_estado.tamanho = t.tamanho;
                o.append(m_fontes[size_t(t.fonte)].nome);
                o.append(' ');
                numeroPdf(o, t.tamanho);
                o.append("Tf\n");
            }
            // The page matrix points y downwards, so glyphs are flipped once more to stand
            // upright. Tm sets an absolute position, so each run is placed independently of the
            // one before it.
            o.append("1 0 0 -1 ");
            numeroPdf(o, r.x() + xoff + t.inicio.x());
            numeroPdf(o, r.y() + yoff + t.inicio.y());
            o.append("Tm");
            o.append(t.corpo);
        }
    }
    o.append("ET\n");
    const Fonte fonte = c.fonte >= 0 && c.fonte < m_doc.totalFontes() ? m_doc.fonte(c.fonte) : Fonte{};
    if (fonte.sublinhado) {
        const QFontMetricsF fm(m_doc.fonteQt(c.fonte), dispositivoTwips());
        // Never thinner than one twip. The underline is drawn as a filled rectangle in the text
        // colour, centred on the font's underline position and as wide as the line's natural
        // width.
        const double e = qMax<qreal>(fm.lineWidth(), 1);
        for (const LinhaTextoPdf& l : d->linhas) {
            xoff = 0;
            if (flags & Qt::AlignRight)
                xoff = r.width() - l.avanco;
            else if (flags & Qt::AlignHCenter)
                xoff = (r.width() - l.avanco) / 2;
            numeroPdf(o, r.x() + xoff + l.x);
            numeroPdf(o, r.y() + yoff + l.base + fm.underlinePos() - e / 2);
            numeroPdf(o, l.largura);
            numeroPdf(o, e);
            o.append("re f\n");
        }
    }
    if (corta) {
        o.append("Q\n");
        m_estado = m_pilha.back();
        m_pilha.pop_back();
    }
    return true;
}

QByteArray EscritorPdf::imagem(int indice)
{
    // A picture is written the first time a page shows it and shared from then on. Its objects can
    // go out in the middle of a page because the page's own operators are gathered in a separate
    // buffer.
    auto it = m_imagens.find(indice);
    if (it != m_imagens.end())
        return it->second.first;
    const QImage& img = m_doc.imagem(indice);
    const QByteArray nome = "/I" + QByteArray::number(indice);
    const int n = novoObjecto();
    QByteArray dic = "/Type/XObject/Subtype/Image/Width " + QByteArray::number(img.width()) + "/Height "
        + QByteArray::number(img.height()) + "/ColorSpace/DeviceRGB/BitsPerComponent 8";
    if (img.hasAlphaChannel()) {
        const QImage a = img.convertToFormat(QImage::Format_Alpha8);
        QByteArray alfa;
        // Copied row by row because QImage pads its rows to multiples of four bytes and PDF
        // expects none. Five RGB pixels take 15 bytes of a 16-byte row.
        for (int y = 0; y < a.height(); ++y)
            alfa.append(reinterpret_cast<const char*>(a.constScanLine(y)), a.width());
        const int m = novoObjecto();
        escreveFluxo(m, "/Type/XObject/Subtype/Image/Width " + QByteArray::number(img.width()) + "/Height "
                            + QByteArray::number(img.height()) + "/ColorSpace/DeviceGray/BitsPerComponent 8",
                     alfa);
        // The mask is an object of its own, holding one grey byte of opacity per pixel.
        dic += "/SMask " + QByteArray::number(m) + " 0 R";
    }
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray dados;
    for (int y = 0; y < rgb.height(); ++y)
        dados.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    escreveFluxo(n, dic, dados);
    m_imagens.emplace(indice, std::make_pair(nome, n));
    return nome;
}

bool EscritorPdf::pagina(const Pagina& pagina, QByteArray& o)
{
    // Commands are drawn in their order, later ones over earlier ones. False stops the document,
    // and each path that returns it here has set m_outro first.
    for (const Comando& c : pagina.comandos) {
        switch (c.tipo) {
        case Comando::Texto:
            if (c.rico) {
                m_outro = true;
                return false;
            }
            // Background first, then border, then text, so that neither covers the letters.
            if (qAlpha(c.fundo) != 0) {
                corPreenchimento(o, c.fundo);
                numeroPdf(o, c.rect.x());
                numeroPdf(o, c.rect.y());
                numeroPdf(o, c.rect.width());
                numeroPdf(o, c.rect.height());
                o.append("re f\n");
            }
            if (c.borda) {
                corTraco(o, 0xff000000);
                espessura(o, c.espessura);
                numeroPdf(o, c.rect.x());
                numeroPdf(o, c.rect.y());
                numeroPdf(o, c.rect.width());
                numeroPdf(o, c.rect.height());
                o.append("re S\n");
            }
            if (!texto(c, o))
                return false;
            break;
        case Comando::Linha:
            corTraco(o, c.cor);
            espessura(o, c.espessura);
            numeroPdf(o, c.rect.left());
            numeroPdf(o, c.rect.top());
            o.append("m ");
            numeroPdf(o, c.rect.right());
            numeroPdf(o, c.rect.bottom());
            o.append("l S\n");
            break;
        case Comando::Caixa: {
            const bool traco = c.espessura > 0;
            const bool fundo = qAlpha(c.fundo) != 0;
            // A width of zero means no outline. It has to be tested because PDF draws a zero width
            // as the thinnest line the device can make, not as nothing.
            if (!traco && !fundo)
                break;
            if (traco) {
                corTraco(o, c.cor);
                espessura(o, c.espessura);
            }
            if (fundo)
                corPreenchimento(o, c.fundo);
            numeroPdf(o, c.rect.x());
            numeroPdf(o, c.rect.y());
            numeroPdf(o, c.rect.width());
            numeroPdf(o, c.rect.height());
            o.append(traco && fundo ? "re B\n" : traco ? "re S\n" : "re f\n");
            break;
        }
        case Comando::Imagem:
            // A command whose index matches no picture draws nothing, and the page goes on.
            if (c.imagem >= 0 && c.imagem < m_doc.totalImagens()) {
                const QByteArray nome = imagem(c.imagem);
                o.append("q ");
                numeroPdf(o, c.rect.width());
                o.append("0 0 ");
                // A picture fills a unit square with y upwards, so the height is negative and the
                // origin is the bottom edge. A rectangle at 100, 200 of 400 by 300 gives "400 0 0
                // -300 100 500 cm". Only the matrix changes between q and Q, so m_estado needs no
                // copy.
                numeroPdf(o, -c.rect.height());
                numeroPdf(o, c.rect.x());
                numeroPdf(o, c.rect.y() + c.rect.height());
                o.append("cm ");
                o.append(nome);
                o.append(" Do Q\n");
            }
            break;
        }
    }
    return true;
}

void EscritorPdf::escreveFontes()
{
    // Runs after the last page, since the glyphs used grow until then. Each font becomes five
    // objects: the Type0 font under its reserved number, its descendant, the descriptor, the font
    // file and the character map.
    for (FontePdf& f : m_fontes) {
        const int descendente = novoObjecto(), descritor = novoObjecto(), ficheiro = novoObjecto(),
                  mapa = novoObjecto();
        const QByteArray ttf = subconjuntoTtf(f.fonte, f.usado);
        escreveFluxo(ficheiro, "/Length1 " + QByteArray::number(ttf.size()), ttf, true, true);

        QByteArray cmap = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                          "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        std::vector<std::pair<quint32, QString>> mapeados;
        for (const auto& [g, u] : f.unicode)
            if (g < f.usado.size() && f.usado[g])
                mapeados.emplace_back(g, u);
        // A bfchar block may hold at most 100 entries, so 250 glyphs go out as blocks of 100, 100
        // and 50.
        for (size_t i = 0; i < mapeados.size(); i += 100) {
            const size_t fim = qMin(mapeados.size(), i + 100);
            cmap += QByteArray::number(qsizetype(fim - i)) + " beginbfchar\n";
            for (size_t k = i; k < fim; ++k) {
                cmap.append('<');
                hex4(cmap, mapeados[k].first);
                cmap.append("><");
                for (const QChar c : mapeados[k].second)
                    hex4(cmap, c.unicode());
                cmap.append(">\n");
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        escreveFluxo(mapa, QByteArray(), cmap);

        const QByteArray head = f.fonte.fontTable("head");
        const int unidades = qMax(1, int(le16(head, 18)));
        auto mil = [&](qint16 v) { return QByteArray::number(qRound(v * 1000.0 / unidades)); };
        const QRawFont& rf = f.fonte;
        // QRawFont gives its measures at its own pixel size, so they are brought to thousandths:
        // an ascent of 181 at size 200 becomes 905. The bounding box comes from the font file and
        // is scaled by its units per em instead.
        const double px = qMax<qreal>(1, rf.pixelSize());
        const bool italico = rf.style() != QFont::StyleNormal;
        escreveObjecto(descritor,
                       "<</Type/FontDescriptor/FontName/" + f.nomeBase + "/Flags " + QByteArray(italico ? "96" : "32")
                           + "/FontBBox[" + mil(qint16(le16(head, 36))) + ' ' + mil(qint16(le16(head, 38))) + ' '
                           + mil(qint16(le16(head, 40))) + ' ' + mil(qint16(le16(head, 42))) + "]/ItalicAngle "
                           + QByteArray(italico ? "-12" : "0") + "/Ascent " + QByteArray::number(qRound(rf.ascent() * 1000 / px))
                           + "/Descent " + QByteArray::number(-qRound(rf.descent() * 1000 / px)) + "/CapHeight "
                           + QByteArray::number(qRound(rf.capHeight() * 1000 / px)) + "/StemV 80/FontFile2 "
                           + QByteArray::number(ficheiro) + " 0 R>>");
        QByteArray larguras = "[";
        // Each glyph used gets its own entry, such as 36[667]; any other falls to the default
        // width of 0. These must be the same rounded widths that the TJ adjustments were worked
        // out from.
        for (size_t g = 0; g < f.usado.size(); ++g)
            if (f.usado[g]) {
                inteiroPdf(larguras, qint64(g));
                larguras.append('[');
                inteiroPdf(larguras, f.larguras[g]);
                larguras.append("]");
            }
        larguras.append(']');
        escreveObjecto(descendente, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + f.nomeBase
                                        + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                                          "/FontDescriptor "
                                        + QByteArray::number(descritor) + " 0 R/CIDToGIDMap/Identity/DW 0/W " + larguras
                                        + ">>");
        escreveObjecto(f.objecto, "<</Type/Font/Subtype/Type0/BaseFont/" + f.nomeBase
                                      + "/Encoding/Identity-H/DescendantFonts[" + QByteArray::number(descendente)
                                      + " 0 R]/ToUnicode " + QByteArray::number(mapa) + " 0 R>>");
    }
}

ResultadoPdf EscritorPdf::escreve(const std::function<bool(int, int)>& progresso, QString* erro)
{
    // Numbered before any page, because pages name their parent and the parent names the
    // resources, and both are written at the end.
    const int catalogo = novoObjecto(), paginas = novoObjecto(), recursos = novoObjecto(), info = novoObjecto();
    // The comment line with bytes above 127 tells programs that move the file that it is binary.
    m_buffer.append("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    const int n = m_doc.paginas();
    std::vector<int> objectos;
    objectos.reserve(size_t(n));
    // Twips to points, with the blank numeroPdf leaves after it: 16838 gives "841.9 ". The same
    // text goes into each page's matrix and into the page box.
    const QByteArray altura = [&] {
        QByteArray a;
        numeroPdf(a, m_doc.altura() / 20.0);
        return a;
    }();
    QByteArray conteudo;
    for (int i = 0; i < n; ++i) {
        conteudo.clear();
        // Twips from the top-left corner; lines end square and join bevelled, as the painter's pen.
        conteudo.append("0.05 0 0 -0.05 0 ");
        conteudo.append(altura);
        conteudo.append("cm 2 J 2 j\n");
        // Each content stream starts with the reader's default state, so nothing carries over from
        // the page before, not even the font.
        m_estado = Estado{};
        m_estado.espessura = 1;
        conteudo.append("1 w\n");
        // By now the device may already have received part of the file, as it may on cancelling.
        // The erro text is left untouched in these cases.
        if (!pagina(m_doc.pagina(i), conteudo))
            return m_outro ? ResultadoPdf::Outro : ResultadoPdf::Falhou;
        const int c = novoObjecto(), p = novoObjecto();
        escreveFluxo(c, QByteArray(), conteudo);
        escreveObjecto(p, "<</Type/Page/Parent " + QByteArray::number(paginas) + " 0 R/Contents " + QByteArray::number(c)
                              + " 0 R>>");
        objectos.push_back(p);
        // Stops drawing pages once the device has failed; the steps after the loop still run, and
        // the failure is reported at the end.
        if (m_falhou)
            break;
        if (progresso && !progresso(i + 1, n))
            return ResultadoPdf::Cancelado;
    }
    escreveFontes();
    QByteArray filhos;
    for (const int p : objectos) {
        inteiroPdf(filhos, p);
        filhos.append(" 0 R ");
    }
    QByteArray caixa = "[0 0 ";
    numeroPdf(caixa, m_doc.largura() / 20.0);
    caixa.append(altura);
    caixa.append(']');
    escreveObjecto(paginas, "<</Type/Pages/Kids[" + filhos + "]/Count " + QByteArray::number(n) + "/MediaBox" + caixa
                                + "/Resources " + QByteArray::number(recursos) + " 0 R>>");
    // One resource dictionary for the whole document, inherited by every page from the page tree.
    // It is written after the pages because they are what fills the fonts, pictures and alphas.
    QByteArray r = "<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<";
    for (const FontePdf& f : m_fontes)
        r += f.nome + ' ' + QByteArray::number(f.objecto) + " 0 R";
    r += ">>/XObject<<";
    for (const auto& [i, im] : m_imagens)
        r += im.first + ' ' + QByteArray::number(im.second) + " 0 R";
    r += ">>/ExtGState<<";
    for (const auto& [a, nome] : m_alfas) {
        QByteArray v;
        // An alpha of 128 comes out as 0.5, set for both fills (ca) and strokes (CA).
        numeroPdf(v, a / 255.0);
        r += nome + "<</ca " + v + "/CA " + v + ">>";
    }
    r += ">>>>";
    escreveObjecto(recursos, r);
    escreveObjecto(catalogo, "<</Type/Catalog/Pages " + QByteArray::number(paginas) + " 0 R>>");
    escreveObjecto(info, "<</Title" + textoPdf(m_doc.titulo()) + "/Creator" + textoPdf(QStringLiteral("Ovintra"))
                             + "/Producer" + textoPdf(QStringLiteral("Ovintra"))
                             + "/CreationDate(D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                             + "Z)>>");
    // Taken before the table is appended, since startxref must point at the word xref itself.
    const qint64 xref = m_escritos + m_buffer.size();
    m_buffer.append("xref\n0 " + QByteArray::number(qsizetype(m_posicoes.size())) + "\n0000000000 65535 f \n");
    for (size_t i = 1; i < m_posicoes.size(); ++i) {
        char linha[32];
        // Readers find an entry by its number, so each one must be exactly 20 bytes: ten digits,
        // five digits, the letter, the blanks and the line end.
        std::snprintf(linha, sizeof linha, "%010lld 00000 n \n", static_cast<long long>(qMax<qint64>(0, m_posicoes[i])));
        m_buffer.append(linha, 20);
        despeja();
    }
    m_buffer.append("trailer\n<</Size " + QByteArray::number(qsizetype(m_posicoes.size())) + "/Root "
                    + QByteArray::number(catalogo) + " 0 R/Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n"
                    + QByteArray::number(xref) + "\n%%EOF\n");
    // Sends what is still below the 1 MiB threshold. Only after this does m_falhou cover every
    // write.
    despeja(true);
    if (m_falhou) {
        if (erro)
            *erro = m_saida.errorString();
        return ResultadoPdf::Falhou;
    }
    return ResultadoPdf::Escrito;
}

} // namespace

ResultadoPdf escrevePdf(const Documento& doc, QIODevice& saida, const std::function<bool(int, int)>& progresso, QString* erro)
{
    // Asked before the writer exists, so the device has received nothing when the caller turns to
    // another way of writing.
    if (doc.temTextoRico())
        return ResultadoPdf::Outro;
    EscritorPdf e(doc, saida);
    return e.escreve(progresso, erro);
}

} // namespace Relatorios
