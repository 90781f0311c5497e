/*
 * Stores laid-out pages in a temporary spool file and draws them again on any QPainter. acrescenta
 * encodes a page through Escritor and remembers its offset; pagina decodes it through Leitor and
 * keeps the last page read. Drawing takes each text through textoFinal, which fills in the page
 * counts, then to a cache of glyph runs if one was given, or to QPainter::drawText when there is
 * none or it refuses the text. Commands name fonts and pictures by index into lists held in
 * memory, so a page has meaning only together with its own document.
 */
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/FontesRelatorio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryFile>
#include <QGlyphRun>
#include <QHash>
#include <QTextDocument>
#include <QTextLayout>

namespace Relatorios {

QFont fonteEmTwips(const Fonte& f)
{
    QFont q(familiaRelatorio(f.familia));
    // A point is 20 twips, so 9 points become a pixel size of 180. The floor of 1 is needed
    // because setPixelSize does not accept zero or less.
    q.setPixelSize(qMax(1, qRound(f.tamanho * 20)));
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    q.setUnderline(f.sublinhado);
    // Hinting would fit the glyphs to the pixel grid of this one size; without it the advances
    // scale evenly to whatever resolution the page is drawn at.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// A one-pixel image that declares 1440 dots per inch. A text layout given it as paint device turns
// point sizes inside the HTML into twips: 12 points become 240. The image is static, so the
// pointer stays valid after the call.
QPaintDevice* dispositivoTwips()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(1440 / 0.0254));
        i.setDotsPerMeterY(qRound(1440 / 0.0254));
        return i;
    }();
    return &img;
}

namespace {

// Rich text of a layout or a field loads nothing from outside (no pictures by path or address).
class TextoRico : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// ---- The compact form of a page in the spool ------------------------------------------
// Per page: the number of commands, then each command as a byte of kind and flags, the
// rectangle (four whole twips as short integers, or four doubles), and only the fields that
// differ from their defaults. The page's bytes go to the spool as they are, after their count:
// the spool is a temporary file read back only here, compressing its pages (to a third) took a
// third of the time of laying them out, and even zlib's stream without compression cost a
// tenth of the pages' making in setting its state up again for each page.

enum Marca : quint16 {
    // Bits 0 and 1 hold the command's type, which has four values, so the flags begin at bit 2.
    // All sixteen bits are taken: one more flag, or a fifth type, needs a wider word in both
    // escreve and le.
    kRectInteiro = 1 << 2,
    kTexto = 1 << 3,
    kFonte = 1 << 4,
    kCor = 1 << 5,
    kFundo = 1 << 6,
    kAlinhamento = 1 << 7,
    kQuebra = 1 << 8,
    kBorda = 1 << 9,
    kEspessura = 1 << 10,
    kImagem = 1 << 11,
    kValor = 1 << 12,
    kTardio = 1 << 13,
    kRico = 1 << 14,
    kLigacao = 1 << 15,
};

class Escritor {
public:
    // A page's bytes, written in place into a buffer that grows as it must: no call into Qt or
    // the library for each of its fields.
    explicit Escritor(size_t previstos) : m_b(std::max<size_t>(previstos, 16), '\0') {}
    // Seven bits to a byte, the lowest first, with the top bit set on every byte but the last: 300
    // is written as 0xAC 0x02. A 64-bit value needs ten bytes at most, which is what is reserved
    // before writing.
    void varint(quint64 v)
    {
        garante(10);
        char* p = m_b.data() + m_n;
        while (v >= 0x80) {
            *p++ = char((v & 0x7f) | 0x80);
            v >>= 7;
        }
        *p++ = char(v);
        m_n = size_t(p - m_b.data());
    }
    // Zigzag form keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. Written as
    // plain unsigned, -1 would take ten bytes.
    void inteiro(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void bruto(const void* p, size_t n)
    {
        garante(n);
        memcpy(m_b.data() + m_n, p, n);
        m_n += n;
    }
    void texto(const QString& t)
    {
        // The count is in UTF-16 units, not bytes: a text of three letters is the number 3
        // followed by six bytes.
        varint(quint64(t.size()));
        bruto(t.constData(), size_t(t.size()) * sizeof(QChar));
    }
    const char* dados() const { return m_b.data(); }
    size_t tamanho() const { return m_n; }

private:
    void garante(size_t n)
    {
        // At least doubling keeps many small writes cheap, and a write larger than that gets the
        // room it asks for. Growing may move the buffer, so callers must take their pointer into
        // it after this call.
        if (m_b.size() - m_n < n)
            m_b.resize(std::max(m_b.size() * 2, m_n + n));
    }

    // Its size() is the room available, not the length written, so dados() must be used together
    // with tamanho().
    std::string m_b;
    size_t m_n = 0;   // the bytes written
};

// Reads what Escritor wrote, with every read checked against the end. A read that does not fit
// clears m_ok for good and gives zero, an empty text or an untouched destination, so le can go
// through a whole command and test ok() once at its end.
class Leitor {
public:
    Leitor(const char* p, qsizetype n) : m_p(p), m_fim(p + n) {}
    bool ok() const { return m_ok; }
    quint8 u8()
    {
        if (m_p >= m_fim) {
            m_ok = false;
            return 0;
        }
        return quint8(*m_p++);
    }
    quint64 varint()
    {
        quint64 v = 0;
        // Ten groups at most, for shifts of 0 to 63, so a run of continuation bytes cannot go on
        // without end. For 0xAC 0x02 the result is 0x2C | (2 << 7) = 300. Past the end u8 gives 0,
        // which also ends the loop.
        for (int d = 0; d < 64; d += 7) {
            const quint8 b = u8();
            v |= quint64(b & 0x7f) << d;
            if (!(b & 0x80))
                break;
        }
        return v;
    }
    qint64 inteiro()
    {
        const quint64 v = varint();
        // Undoes the zigzag: 3 gives 1 ^ -1 = -2.
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    bool bruto(void* destino, qsizetype n)
    {
        if (n < 0 || m_fim - m_p < n) {
            m_ok = false;
            return false;
        }
        memcpy(destino, m_p, size_t(n));
        m_p += n;
        return true;
    }
    QString texto()
    {
        const quint64 n = varint();
        // Dividing the bytes left, rather than multiplying n, cannot overflow, and it stops a
        // damaged length before anything is allocated for it.
        if (n > quint64(m_fim - m_p) / sizeof(QChar)) {
            m_ok = false;
            return {};
        }
        QString t(qsizetype(n), Qt::Uninitialized);
        bruto(t.data(), qsizetype(n * sizeof(QChar)));
        return t;
    }

private:
    const char* m_p;
    const char* m_fim;
    bool m_ok = true;
};

bool inteiro32(double v)
{
    // NaN fails the first comparison and infinity the range, so both are stored as doubles.
    return v == std::floor(v) && v >= -2e9 && v <= 2e9;
}

// The order of the fields here is the format itself: le must read them in the same order and under
// the same flags. The booleans have no bytes of their own; their flag is the value.
void escreve(Escritor& e, const Comando& c)
{
    // The defaults are taken from Comando's own initialisers. pagina decodes into newly made
    // commands, so a field left out here comes back with the same value, even after a default is
    // changed in the header.
    const Comando padrao;
    quint16 m = quint16(c.tipo) & 3;
    const bool inteiro = inteiro32(c.rect.x()) && inteiro32(c.rect.y()) && inteiro32(c.rect.width())
        && inteiro32(c.rect.height());
    if (inteiro)
        m |= kRectInteiro;
    if (!c.texto.isEmpty())
        m |= kTexto;
    if (c.fonte != padrao.fonte)
        m |= kFonte;
    if (c.cor != padrao.cor)
        m |= kCor;
    if (c.fundo != padrao.fundo)
        m |= kFundo;
    if (c.alinhamento != padrao.alinhamento)
        m |= kAlinhamento;
    if (c.quebra)
        m |= kQuebra;
    if (c.borda)
        m |= kBorda;
    if (c.espessura != padrao.espessura)
        m |= kEspessura;
    if (c.imagem != padrao.imagem)
        m |= kImagem;
    if (c.valor.isValid())
        m |= kValor;
    if (c.tardio)
        m |= kTardio;
    if (c.rico)
        m |= kRico;
    if (!c.ligacao.isEmpty())
        m |= kLigacao;
    e.varint(m);
    if (inteiro) {
        // A rectangle of 1440, 720, 2880, 240 takes two bytes a number, eight in all, against 32
        // as doubles.
        e.inteiro(qint64(c.rect.x()));
        e.inteiro(qint64(c.rect.y()));
        e.inteiro(qint64(c.rect.width()));
        e.inteiro(qint64(c.rect.height()));
    } else {
        const double r[4] = {c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()};
        e.bruto(r, sizeof r);
    }
    if (m & kTexto)
        e.texto(c.texto);
    if (m & kFonte)
        e.inteiro(c.fonte);
    if (m & kCor)
        e.bruto(&c.cor, sizeof c.cor);
    if (m & kFundo)
        e.bruto(&c.fundo, sizeof c.fundo);
    if (m & kAlinhamento)
        e.inteiro(c.alinhamento);
    if (m & kEspessura)
        e.bruto(&c.espessura, sizeof c.espessura);
    if (m & kImagem)
        e.inteiro(c.imagem);
    if (m & kValor) {
        // A field's value is a number (the spreadsheet writes it as one); its type is kept.
        const int tipo = c.valor.typeId();
        e.varint(quint64(tipo));
        if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
            const double d = c.valor.toDouble();
            e.bruto(&d, sizeof d);
        } else if (tipo == QMetaType::ULongLong || tipo == QMetaType::UInt) {
            e.varint(c.valor.toULongLong());
        } else if (tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
            e.inteiro(c.valor.toLongLong());
        } else {
            // A value of any other type is kept as its text, and le gives it back as a QString,
            // not in its first type.
            e.texto(c.valor.toString());
        }
    }
    if (m & kLigacao)
        e.texto(c.ligacao);
}

// Expects a newly made command: fields such as the font or the colour are left as they stand when
// their flag is missing.
bool le(Leitor& l, Comando& c)
{
    const quint16 m = quint16(l.varint());
    c.tipo = static_cast<Comando::Tipo>(m & 3);
    double r[4];
    if (m & kRectInteiro) {
        for (double& v : r)
            v = double(l.inteiro());
    } else {
        l.bruto(r, sizeof r);
    }
    c.rect = QRectF(r[0], r[1], r[2], r[3]);
    if (m & kTexto)
        c.texto = l.texto();
    if (m & kFonte)
        c.fonte = qint32(l.inteiro());
    if (m & kCor)
        l.bruto(&c.cor, sizeof c.cor);
    if (m & kFundo)
        l.bruto(&c.fundo, sizeof c.fundo);
    if (m & kAlinhamento)
        c.alinhamento = qint32(l.inteiro());
    c.quebra = m & kQuebra;
    c.borda = m & kBorda;
    if (m & kEspessura)
        l.bruto(&c.espessura, sizeof c.espessura);
    if (m & kImagem)
        c.imagem = qint32(l.inteiro());
    if (m & kValor) {
        const int tipo = int(l.varint());
        if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
            double d = 0;
            l.bruto(&d, sizeof d);
            c.valor = tipo == QMetaType::Float ? QVariant(float(d)) : QVariant(d);
        } else if (tipo == QMetaType::ULongLong || tipo == QMetaType::UInt) {
            const quint64 v = l.varint();
            c.valor = tipo == QMetaType::UInt ? QVariant(uint(v)) : QVariant(qulonglong(v));
        } else if (tipo == QMetaType::Int || tipo == QMetaType::LongLong) {
            const qint64 v = l.inteiro();
            c.valor = tipo == QMetaType::Int ? QVariant(int(v)) : QVariant(qlonglong(v));
        } else {
            c.valor = l.texto();
        }
    }
    c.tardio = m & kTardio;
    c.rico = m & kRico;
    if (m & kLigacao)
        c.ligacao = l.texto();
    return l.ok();
}

} // namespace

// The metrics of a font of the document, and the advances of the characters a number is written
// with (Latin-1) and of the space that keeps a figure apart, looked up once.
struct Documento::Medidas {
    explicit Medidas(const QFont& f) : metricas(f) { avancos.fill(-1); }
    QFontMetricsF metricas;
    // A negative entry has not been measured yet. The fields are mutable so that the const
    // measuring methods can fill them in.
    mutable std::array<double, 256> avancos;
    mutable double espaco = -1;
};

Documento::Documento(double largura, double altura, const QString& titulo)
    : m_largura(largura), m_altura(altura), m_titulo(titulo),
      m_spool(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ovintra-paginas-XXXXXX")))
{
    // A failure to open is not reported here: it shows when acrescenta finds the spool closed and
    // returns false.
    m_spool->open();
}

Documento::~Documento() = default;

bool Documento::acrescenta(const Pagina& pagina)
{
    if (!m_spool || !m_spool->isOpen())
        return false;
    // The size is an estimate; a low one costs only a larger buffer along the way.
    Escritor e(pagina.comandos.size() * 48 + 8);
    e.varint(pagina.comandos.size());
    for (const auto& c : pagina.comandos) {
        escreve(e, c);
        m_temRico = m_temRico || c.rico;
    }
    const qint64 pos = m_posicoes.empty() ? 0 : m_fimSpool;
    const quint32 n = quint32(e.tamanho());
    // The seek is needed for each page because pagina moves the file's position when earlier pages
    // are shown while the run goes on. A record is a four-byte length and then the page's bytes.
    if (!m_spool->seek(pos) || m_spool->write(reinterpret_cast<const char*>(&n), sizeof n) != sizeof n
        || m_spool->write(e.dados(), qint64(n)) != qint64(n))
        return false;
    // The end and the offset move only after everything is written, so a page that failed is not
    // counted and the next one overwrites it. With pages of 100 and 50 bytes, the offsets are 0
    // and 104 and the end is 158.
    m_fimSpool = pos + qint64(sizeof n) + qint64(n);
    m_posicoes.push_back(pos);
    return true;
}

// The number returned is the one marcaTotalPaginas(contagem) puts in a text. Counts are only ever
// appended, so it stays valid for the life of the document.
int Documento::novaContagem()
{
    m_contagens.push_back(0);
    return static_cast<int>(m_contagens.size() - 1);
}

void Documento::contaPagina(int contagem)
{
    // A number that novaContagem did not give, such as -1 for no count, is ignored.
    if (contagem >= 0 && contagem < static_cast<int>(m_contagens.size()))
        ++m_contagens[size_t(contagem)];
}

int Documento::paginasContagem(int contagem) const
{
    return contagem >= 0 && contagem < static_cast<int>(m_contagens.size()) ? m_contagens[size_t(contagem)] : 0;
}

// Without a spool, later calls to acrescenta return false and pagina returns empty pages. The
// remembered page must go too, since pagina recognises it by index alone. Fonts, pictures and
// counts are kept.
void Documento::descarta()
{
    m_posicoes.clear();
    m_posicoes.shrink_to_fit();
    m_ultimaLida = -1;
    m_ultima = {};
    m_fimSpool = 0;
    if (m_spool) {
        m_spool->close();
        m_spool->remove();
        m_spool.reset();
    }
}

qint64 Documento::bytesGuardados() const
{
    return m_fimSpool;
}

Pagina Documento::pagina(int indice) const
{
    if (indice < 0 || indice >= paginas() || !m_spool)
        return {};
    // A stored page does not change, so the copy from the last read stays right and spares both
    // the file and the decoding.
    if (indice == m_ultimaLida)
        return m_ultima;
    Pagina p;
    quint32 n = 0;
    if (!m_spool->seek(m_posicoes[indice]) || m_spool->read(reinterpret_cast<char*>(&n), sizeof n) != sizeof n)
        return {};
    const QByteArray bruto = m_spool->read(n);
    if (bruto.size() != qsizetype(n))
        return {};
    Leitor l(bruto.constData(), bruto.size());
    const quint64 total = l.varint();
    // Each command takes at least five bytes, one of flags and four for the rectangle, so a count
    // above the number of bytes means a damaged page. It is tested before resize allocates for it.
    if (total > quint64(bruto.size()))
        return {};
    p.comandos.resize(size_t(total));
    for (auto& c : p.comandos)
        if (!le(l, c))
            return {};
    // Remembered only once the whole page is decoded: a failure above returns an empty page and
    // leaves the earlier copy in place.
    m_ultimaLida = indice;
    m_ultima = p;
    return p;
}

// Equal fonts share one index, which lets the drawing skip repeated font changes and the text
// cache use the index as its key. The list only grows, so indexes already stored in pages stay
// valid.
int Documento::indiceFonte(const Fonte& f)
{
    for (size_t i = 0; i < m_fontes.size(); ++i)
        if (m_fontes[i] == f)
            return static_cast<int>(i);
    m_fontes.push_back(f);
    return static_cast<int>(m_fontes.size() - 1);
}

// The key alone decides whether a picture is already there; the pixels are not compared. Two
// different pictures given the same key would both be drawn as the first. The two lists grow
// together, so one index serves both.
int Documento::indiceImagem(const QImage& img, qint64 chave)
{
    for (size_t i = 0; i < m_chavesImagens.size(); ++i)
        if (m_chavesImagens[i] == chave)
            return static_cast<int>(i);
    m_imagens.push_back(img);
    m_chavesImagens.push_back(chave);
    return static_cast<int>(m_imagens.size() - 1);
}

QString Documento::textoFinal(const Comando& c) const
{
    if (c.rico) {
        TextoRico d;
        d.setHtml(c.texto);
        return d.toPlainText();
    }
    if (!c.tardio)
        return c.texto;
    QString t = c.texto;
    // The plain mark has to be replaced first. The loop below would find it too, read an empty
    // number from it and put "…" in its place even in a complete document.
    t.replace(marcaTotalPaginas(), m_completo ? QString::number(paginas()) : QStringLiteral("…"));
    // A count of its own: "\u0001TP<n>\u0001".
    for (qsizetype i = t.indexOf(QStringLiteral("\u0001TP")); i >= 0; i = t.indexOf(QStringLiteral("\u0001TP"), i)) {
        // For a mark of count 2 at i = 10, the closing character is at 14, the digit at 13, and
        // five characters are replaced. If that count holds 12 pages, the search goes on from 12,
        // after the new text. A mark with no closing character ends the search and stays as it is.
        const qsizetype fim = t.indexOf(QChar(0x0001), i + 3);
        if (fim < 0)
            break;
        bool ok = false;
        const int n = QStringView(t).mid(i + 3, fim - i - 3).toInt(&ok);
        const QString total = ok && m_completo ? QString::number(paginasContagem(n)) : QStringLiteral("…");
        t.replace(i, fim - i + 1, total);
        i += total.size();
    }
    return t;
}

const QFont& Documento::fonteQt(int indice) const
{
    static const QFont padrao = fonteEmTwips(Fonte{});
    if (indice < 0 || indice >= static_cast<int>(m_fontes.size()))
        return padrao;
    // Fonts may be added after some have already been drawn with, so the list is brought up to
    // size here. Each QFont sits behind its own pointer, which keeps references handed out earlier
    // valid when the vector moves.
    if (m_fontesQt.size() < m_fontes.size())
        m_fontesQt.resize(m_fontes.size());
    auto& f = m_fontesQt[size_t(indice)];
    if (!f)
        f = std::make_unique<QFont>(fonteEmTwips(m_fontes[size_t(indice)]));
    return *f;
}

const Documento::Medidas& Documento::medidas(int indice) const
{
    // Every index out of range becomes -1 and shares the default font's metrics; font 3 uses slot
    // 4.
    const int i = indice < 0 || indice >= static_cast<int>(m_fontes.size()) ? -1 : indice;
    const size_t posicao = size_t(i + 1);   // slot 0: the default font
    if (m_medidas.size() <= posicao)
        m_medidas.resize(posicao + 1);
    auto& m = m_medidas[posicao];
    if (!m)
        m = std::make_unique<Medidas>(fonteQt(i));
    return *m;
}

double Documento::larguraTexto(int fonte, const QString& texto) const
{
    return medidas(fonte).metricas.horizontalAdvance(texto);
}

double Documento::larguraEspaco(int fonte) const
{
    const Medidas& m = medidas(fonte);
    if (m.espaco < 0)
        m.espaco = m.metricas.horizontalAdvance(QStringLiteral(" "));
    return m.espaco;
}

bool Documento::cabe(int fonte, const QString& texto, double largura) const
{
    // Fonts exist only in a program with a graphical application (a service run without one, as
    // the services' suites run, lays out its pages without measuring them).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    const Medidas& m = medidas(fonte);
    // The characters' own advances first: a text well inside the width is not laid out.
    double soma = 0;
    for (const QChar c : texto) {
        // The table covers only Latin-1. A negative sum says that the quick answer below cannot be
        // used.
        if (c.unicode() > 0xff) {
            soma = -1;
            break;
        }
        double& a = m.avancos[c.unicode()];
        if (a < 0)
            a = m.metricas.horizontalAdvance(c);
        soma += a;
    }
    // Adding up single advances leaves out kerning and shaping, hence the margin: for a width of
    // 1000, a sum up to 950 is accepted at once and anything above is measured as a whole. The
    // shortcut can only say yes; a no comes from the full measurement.
    if (soma >= 0 && soma <= largura * 0.95)
        return true;
    return m.metricas.horizontalAdvance(texto) <= largura;
}

// Sets up the document as desenhaRico does: same device, font, margin and width. A setting changed
// in only one of them makes the measured height differ from the height drawn.
QSizeF medeTextoRico(const QString& html, const Fonte& f, double largura)
{
    TextoRico d;
    d.documentLayout()->setPaintDevice(dispositivoTwips());
    d.setDefaultFont(fonteEmTwips(f));
    d.setDocumentMargin(0);
    d.setHtml(html);
    d.setTextWidth(largura);
    return d.size();
}

void Documento::desenhaRico(QPainter& p, const Comando& c) const
{
    TextoRico d;
    d.documentLayout()->setPaintDevice(dispositivoTwips());
    d.setDefaultFont(fonteQt(c.fonte));
    d.setDocumentMargin(0);
    d.setHtml(c.texto);
    d.setTextWidth(c.rect.width());
    p.save();
    // The layout draws from its own origin, so the painter is moved to the command's corner and
    // the clip is given in those local coordinates.
    p.translate(c.rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The colour for text to which the HTML gives none of its own.
    ctx.palette.setColor(QPalette::Text, QColor::fromRgba(c.cor));
    ctx.clip = QRectF(0, 0, c.rect.width(), c.rect.height());
    p.setClipRect(ctx.clip);
    d.documentLayout()->draw(&p, ctx);
    p.restore();
}

// ---- Texts laid out once ----------------------------------------------------------------

struct TextosDesenhados::Dados {
    struct Texto {
        QList<QGlyphRun> glifos;   // relative to the line's top-left corner
        qreal largura = 0;         // natural width
        qreal avanco = 0;          // horizontal advance
        qreal altura = 0;          // the line's height
    };
    // By font index, then text. Each font's texts are dropped when they reach the bound.
    std::vector<QHash<QString, Texto>> porFonte;
    static constexpr qsizetype kMaxTextos = 8192;
};

TextosDesenhados::TextosDesenhados() : d(std::make_unique<Dados>()) {}

TextosDesenhados::~TextosDesenhados() = default;

// The painter must already hold the font of this index, because the layout uses the painter's font
// while the cache is searched by index. Glyph runs are laid out for the device of the first
// drawing, so one cache must not be shared between devices.
bool TextosDesenhados::desenha(QPainter& p, int fonte, const QRectF& r, int flags, const QString& texto)
{
    // Wrapped text depends on the rectangle's width, which is not part of the key, and negative
    // indexes do not name a font of the document.
    if (fonte < 0 || (flags & Qt::TextWordWrap) || p.font().underline() || p.font().strikeOut() || p.font().overline())
        return false;
    for (const QChar c : texto)
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar(ushort(0x9c)) || c == QLatin1Char('\t'))
            return false;
    if (d->porFonte.size() <= size_t(fonte))
        d->porFonte.resize(size_t(fonte) + 1);
    // The alignment is not in the key either: it is worked out below for each drawing, so a
    // caption drawn left in one place and centred in another shares one entry.
    auto& textos = d->porFonte[size_t(fonte)];
    auto it = textos.find(texto);
    if (it == textos.end()) {
        if (textos.size() >= Dados::kMaxTextos)
            textos.clear();
        // The layout that drawText makes: the painter's font as resolved for its device, one
        // line without a width, at the top.
        Dados::Texto t;
        QTextLayout layout(texto, p.font(), p.device());
        QTextOption opcao(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
        opcao.setWrapMode(QTextOption::ManualWrap);
        layout.setTextOption(opcao);
        layout.beginLayout();
        QTextLine linha = layout.createLine();
        // Every way out closes the layout. Nothing has been drawn or kept at this point, so the
        // caller can still draw the text itself.
        if (!linha.isValid()) {
            layout.endLayout();
            return false;
        }
        linha.setLineWidth(0x01000000);
        linha.setPosition(QPointF(0, 0));
        if (layout.createLine().isValid()) {   // more than one line after all
            layout.endLayout();
            return false;
        }
        layout.endLayout();
        t.glifos = linha.glyphRuns();
        t.largura = linha.naturalTextWidth();
        t.avanco = linha.horizontalAdvance();
        t.altura = linha.ascent() + linha.descent();   // as drawText places it (height() is rounded up)
        it = textos.insert(texto, std::move(t));
    }
    const Dados::Texto& t = *it;
    // In a rectangle 300 high, a line of 200 starts at 100 when aligned to the bottom, at 50 when
    // centred and at 0 otherwise.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - t.altura;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - t.altura) / 2;
    // The offset is worked out twice: here from the natural width, to see whether the text leaves
    // its rectangle, and again below from the advance, to place it. In a width of 1000,
    // right-aligned text with a natural width of 400 and an advance of 420 is tested at 600 and
    // drawn at 580.
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - t.largura;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - t.largura) / 2;
    // Clipped to its rectangle when it does not fit, as drawText does.
    const bool corta = !(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, t.largura, t.altura));
    if (corta) {
        p.save();
        // Intersecting keeps any clip the caller has already set.
        p.setClipRect(r, Qt::IntersectClip);
    }
    xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - t.avanco;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - t.avanco) / 2;
    const QPointF origem(r.x() + xoff, r.y() + yoff);
    for (const QGlyphRun& g : t.glifos)
        p.drawGlyphRun(origem, g);
    if (corta)
        p.restore();
    return true;
}

void Documento::desenha(QPainter& p, int indice, TextosDesenhados* textos) const
{
    // An index out of range gives an empty page, so nothing is drawn.
    desenha(p, pagina(indice), textos);
}

void Documento::desenha(QPainter& p, const Pagina& pagina, TextosDesenhados* textos) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The font and the text's pen are set only when they change: every change costs a
    // device like the PDF writer a state update.
    int fonteActual = -2;
    // Says whether the painter's pen is still the text's. The colour alone is not enough: after a
    // red text and a black line, corActual is still red, and only this flag makes the next red
    // text set its pen again.
    bool canetaTexto = false;
    QRgb corActual = 0;
    for (const Comando& c : pagina.comandos) {
        switch (c.tipo) {
        case Comando::Texto: {
            // Background, border and text are painted in this order, each over the one before.
            if (qAlpha(c.fundo) != 0)
                p.fillRect(c.rect, QColor::fromRgba(c.fundo));
            if (c.borda) {
                p.setPen(QPen(Qt::black, c.espessura));
                p.setBrush(Qt::NoBrush);
                p.drawRect(c.rect);
                canetaTexto = false;
            }
            if (c.rico) {
                desenhaRico(p, c);
                fonteActual = -2;
                canetaTexto = false;
                break;
            }
            if (c.fonte != fonteActual) {
                p.setFont(fonteQt(c.fonte));
                fonteActual = c.fonte;
            }
            if (!canetaTexto || c.cor != corActual) {
                p.setPen(QColor::fromRgba(c.cor));
                canetaTexto = true;
                corActual = c.cor;
            }
            int flags = c.alinhamento;
            if (c.quebra)
                flags |= Qt::TextWordWrap;
            const QString t = textoFinal(c);
            if (!textos || !textos->desenha(p, c.fonte, c.rect, flags, t))
                p.drawText(c.rect, flags, t);
            break;
        }
        case Comando::Linha:
            canetaTexto = false;
            p.setPen(QPen(QColor::fromRgba(c.cor), c.espessura));
            // The line runs between opposite corners of the rectangle, so a height of zero gives a
            // horizontal line and a width of zero a vertical one.
            p.drawLine(c.rect.topLeft(), c.rect.bottomRight());
            break;
        case Comando::Caixa:
            canetaTexto = false;
            // A QPen of width zero still draws a one-pixel line, so a box without thickness needs
            // NoPen to have no outline.
            p.setPen(c.espessura > 0 ? QPen(QColor::fromRgba(c.cor), c.espessura) : QPen(Qt::NoPen));
            p.setBrush(qAlpha(c.fundo) != 0 ? QBrush(QColor::fromRgba(c.fundo)) : QBrush(Qt::NoBrush));
            p.drawRect(c.rect);
            break;
        case Comando::Imagem:
            // An index without a picture, such as the default -1, draws nothing. The picture is
            // stretched to the rectangle, which must already have the right proportions.
            if (c.imagem >= 0 && c.imagem < static_cast<int>(m_imagens.size()))
                p.drawImage(c.rect, m_imagens[c.imagem]);
            break;
        }
    }
    p.restore();
}

void Documento::desenhaNaResolucao(QPainter& p, int indice, double dpi) const
{
    p.save();
    // An inch is 1440 twips: at 300 dpi the factor is about 0.208, and 1440 twips cover 300
    // pixels. The painter must arrive in device pixels, since this scale is applied on top of its
    // own.
    p.scale(dpi / 1440.0, dpi / 1440.0);
    desenha(p, indice);
    p.restore();
}

} // namespace Relatorios
