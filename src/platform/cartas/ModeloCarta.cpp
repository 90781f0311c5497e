/*
 * Keeps a letter as a list of pieces, each with the raw text to write and the one visible
 * character it shows, null for markup. The builders cut plain text or RTF into such pieces,
 * searches run over the visible characters alone, and bytes() joins the raw texts again. A
 * placeholder is therefore found even when RTF formatting cuts through it, and the markup survives
 * the replacement. m_visivel and m_indice are derived from the pieces: substitui and junta call
 * invalida() after a change, and actualiza() rebuilds both before a search or a replacement uses
 * them.
 */
#include "platform/cartas/ModeloCarta.h"

#include "base/Texto1252.h"

#include <QSet>
#include <QStringDecoder>

namespace Cartas {

namespace {

// Whatever break the source had (CR, LF or both), this is what is written back for plain text.
const QString kQuebraTexto = QStringLiteral("\r\n");

// Control words that open a destination whose text is not part of the letter's main text.
bool destinoOculto(const QString& palavra)
{
    // Compared by exact case, as RTF control words are case-sensitive ("mmathPr").
    static const QSet<QString> destinos = {
        QStringLiteral("fonttbl"),     QStringLiteral("colortbl"),   QStringLiteral("stylesheet"),
        QStringLiteral("info"),        QStringLiteral("pict"),       QStringLiteral("object"),
        QStringLiteral("header"),      QStringLiteral("headerl"),    QStringLiteral("headerr"),
        QStringLiteral("headerf"),     QStringLiteral("footer"),     QStringLiteral("footerl"),
        QStringLiteral("footerr"),     QStringLiteral("footerf"),    QStringLiteral("fldinst"),
        QStringLiteral("listtable"),   QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"),
        QStringLiteral("generator"),   QStringLiteral("xmlnstbl"),   QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),      QStringLiteral("pgdsctbl"),   QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
        QStringLiteral("footnote"),    QStringLiteral("annotation"), QStringLiteral("comment"),
        QStringLiteral("bkmkstart"),   QStringLiteral("bkmkend"),    QStringLiteral("title"),
        QStringLiteral("author"),      QStringLiteral("operator"),   QStringLiteral("keywords"),
        QStringLiteral("subject"),     QStringLiteral("doccomm"),    QStringLiteral("nonshppict"),
        QStringLiteral("shpinst"),     QStringLiteral("mmathPr"),    QStringLiteral("userprops")};
    return destinos.contains(palavra);
}

// Gives exactly one character for a byte, as a piece can show only one; a byte that decodes to
// nothing shows as "?".
QChar caracter1252(char c)
{
    const QString s = Texto1252::descodifica(QByteArray(1, c));
    return s.isEmpty() ? QChar(u'?') : s.at(0);
}

// RTF control words are made of ASCII letters only. QChar::isLetter would also accept an "é" that
// follows "\par" and make it part of the word.
bool ehLetraAscii(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool ehDigitoAscii(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Makes one piece per UTF-16 unit and one per line break: "a\r\nb" gives three pieces, the middle
// one showing a single '\n'. The utf8 flag is kept for bytes().
ModeloCarta ModeloCarta::deTexto(const QString& texto, bool utf8)
{
    ModeloCarta m;
    m.m_formato = Formato::Texto;
    m.m_utf8 = utf8;
    m.m_pecas.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            m.m_pecas.push_back({kQuebraTexto, QChar(u'\n')});
        } else {
            m.m_pecas.push_back({QString(c), c});
        }
    }
    return m;
}

// Tries the byte order mark, then strict UTF-8, then Windows-1252. "ção" stored as E7 E3 6F is not
// valid UTF-8 and so is read as 1252. Plain ASCII passes as UTF-8, so accents merged into such a
// template are written as UTF-8.
ModeloCarta ModeloCarta::deBytesTexto(const QByteArray& bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        return deTexto(QString::fromUtf8(b.mid(3)), true);
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(b);
    if (!utf8.hasError())
        return deTexto(texto, true);
    return deTexto(Texto1252::descodifica(b), false);
}

// Walks the RTF once and turns each token into a piece, without dropping any. Only what a reader
// would show in the main text gets a visible character.
ModeloCarta ModeloCarta::deRtf(const QByteArray& bytes)
{
    ModeloCarta m;
    m.m_formato = Formato::Rtf;
    // Latin-1 maps each byte to one character and back, so bytes this parser does not interpret
    // come out of bytes() unchanged.
    const QString s = QString::fromLatin1(bytes);
    const qsizetype n = s.size();
    struct Estado {
        bool oculto = false;
        int uc = 1;   // characters that stand for a \u character in readers without Unicode
    };
    std::vector<Estado> pilha{Estado{}};
    auto& pecas = m.m_pecas;
    auto marca = [&](const QString& bruto) { pecas.push_back({bruto, QChar()}); };
    // In a hidden destination the text is kept as markup, so a placeholder in a header or a field
    // instruction is neither found nor replaced.
    auto mostra = [&](const QString& bruto, QChar c) {
        pecas.push_back({bruto, pilha.back().oculto ? QChar() : c});
    };

    // Reads one control sequence starting at s[i] == '\\': its text (a control word always
    // ends with its blank), the word, its parameter and where the next token starts.
    struct Controlo {
        QString bruto;
        QString palavra;   // empty for a control symbol
        QChar simbolo;
        bool temParametro = false;
        int parametro = 0;
        qsizetype fim = 0;
    };
    auto leControlo = [&](qsizetype i) {
        Controlo c;
        qsizetype j = i + 1;
        if (j >= n) {
            c.bruto = QStringLiteral("\\");
            c.fim = j;
            return c;
        }
        if (!ehLetraAscii(s.at(j))) {
            c.simbolo = s.at(j);
            if (c.simbolo == u'\'' && j + 2 < n + 0) {
                c.bruto = s.mid(i, 4);
                c.fim = std::min<qsizetype>(i + 4, n);
            } else {
                c.bruto = s.mid(i, 2);
                c.fim = j + 1;
            }
            return c;
        }
        while (j < n && ehLetraAscii(s.at(j)))
            c.palavra += s.at(j++);
        QString param;
        // The digits, with an optional minus, belong to the word: "\li-720" gives palavra "li" and
        // parametro -720.
        if (j < n && (s.at(j) == u'-' || ehDigitoAscii(s.at(j)))) {
            param += s.at(j++);
            while (j < n && ehDigitoAscii(s.at(j)))
                param += s.at(j++);
            bool ok = false;
            // A number too large for int leaves temParametro false, but its digits still go into
            // bruto and are written back.
            c.parametro = param.toInt(&ok);
            c.temParametro = ok;
        }
        if (j < n && s.at(j) == u' ')
            ++j;
        // The blank that ends a control word is always written, so that whatever comes to
        // stand after it (a replacement, the next line) cannot run into the word.
        c.bruto = QLatin1Char('\\') + c.palavra + param + QLatin1Char(' ');
        c.fim = j;
        return c;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar ch = s.at(i);
        if (ch == u'{') {
            pilha.push_back(pilha.back());
            marca(QStringLiteral("{"));
            ++i;
        } else if (ch == u'}') {
            // The outermost state stays even when there are more closing braces than opening ones,
            // because pilha.back() needs an element.
            if (pilha.size() > 1)
                pilha.pop_back();
            marca(QStringLiteral("}"));
            ++i;
        } else if (ch == u'\r' || ch == u'\n') {
            // Line ends in the RTF source are layout of the file, not of the letter; visible
            // breaks come from control sequences such as \par.
            marca(QString(ch));
            ++i;
        } else if (ch == u'\\') {
            const Controlo c = leControlo(i);
            i = c.fim;
            if (c.palavra.isEmpty()) {
                const QChar sb = c.simbolo;
                if (sb == u'\'') {
                    bool ok = false;
                    // For "\'e7" the two digits give 0xE7, shown as "ç", while the piece keeps the
                    // four raw characters.
                    const int v = c.bruto.mid(2, 2).toInt(&ok, 16);
                    mostra(c.bruto, ok ? caracter1252(static_cast<char>(v)) : QChar(u'?'));
                } else if (sb == u'\\' || sb == u'{' || sb == u'}') {
                    mostra(c.bruto, sb);
                } else if (sb == u'~') {
                    mostra(c.bruto, QChar(0x00A0));
                } else if (sb == u'_') {
                    mostra(c.bruto, QChar(u'-'));
                } else if (sb == u'\n' || sb == u'\r') {
                    // A backslash before a line end means the same as \par.
                    mostra(c.bruto, QChar(u'\n'));
                } else {
                    // "\*" opens a destination that a reader may skip, so the rest of the group is
                    // hidden, with the groups inside it.
                    if (sb == u'*')
                        pilha.back().oculto = true;
                    marca(c.bruto);
                }
                continue;
            }
            const QString& w = c.palavra;
            if (w == QLatin1String("par") || w == QLatin1String("line")) {
                mostra(c.bruto, QChar(u'\n'));
            } else if (w == QLatin1String("tab")) {
                mostra(c.bruto, QChar(u'\t'));
            } else if (w == QLatin1String("emdash")) {
                mostra(c.bruto, QChar(0x2014));
            } else if (w == QLatin1String("endash")) {
                mostra(c.bruto, QChar(0x2013));
            } else if (w == QLatin1String("bullet")) {
                mostra(c.bruto, QChar(0x2022));
            } else if (w == QLatin1String("lquote")) {
                mostra(c.bruto, QChar(0x2018));
            } else if (w == QLatin1String("rquote")) {
                mostra(c.bruto, QChar(0x2019));
            } else if (w == QLatin1String("ldblquote")) {
                mostra(c.bruto, QChar(0x201C));
            } else if (w == QLatin1String("rdblquote")) {
                mostra(c.bruto, QChar(0x201D));
            } else if (w == QLatin1String("uc") && c.temParametro) {
                pilha.back().uc = std::max(0, c.parametro);
                marca(c.bruto);
            } else if (w == QLatin1String("u") && c.temParametro) {
                // The character, then the characters that stand for it in older readers.
                QString bruto = c.bruto;
                for (int k = 0; k < pilha.back().uc && i < n; ++k) {
                    const QChar x = s.at(i);
                    // Substitutes do not reach past their group, and taking in a brace would upset
                    // the stack of states.
                    if (x == u'{' || x == u'}')
                        break;
                    // A whole control sequence such as "\'96" counts as one substitute.
                    if (x == u'\\') {
                        const Controlo sub = leControlo(i);
                        bruto += sub.bruto;
                        i = sub.fim;
                    } else {
                        bruto += x;
                        ++i;
                    }
                }
                // RTF writes the code as a signed 16-bit number, so -3913 stands for 61623.
                mostra(bruto, QChar(static_cast<char16_t>(c.parametro < 0 ? c.parametro + 65536 : c.parametro)));
            } else if (w == QLatin1String("bin") && c.temParametro) {
                // The bytes after \bin are raw and may hold braces or backslashes, so they are
                // passed over unread, at most to the end of the text.
                const qsizetype fim = std::min<qsizetype>(n, i + std::max(0, c.parametro));
                marca(c.bruto + s.mid(i, fim - i));
                i = fim;
            } else {
                // Hides what follows in this group; the word itself is markup either way.
                if (destinoOculto(w))
                    pilha.back().oculto = true;
                marca(c.bruto);
            }
        } else {
            mostra(QString(ch), ch);
            ++i;
        }
    }
    return m;
}

// Rebuilds both caches from the pieces when something has changed. m_indice gives the piece behind
// each visible position: the pieces "{", "\b ", "A", "B" give "AB" and the indices 2 and 3.
void ModeloCarta::actualiza() const
{
    if (!m_sujo)
        return;
    m_visivel.clear();
    m_indice.clear();
    for (size_t k = 0; k < m_pecas.size(); ++k) {
        if (!m_pecas[k].visivel.isNull()) {
            m_visivel += m_pecas[k].visivel;
            m_indice.push_back(static_cast<int>(k));
        }
    }
    m_sujo = false;
}

const QString& ModeloCarta::visivel() const
{
    actualiza();
    return m_visivel;
}

QByteArray ModeloCarta::bytes() const
{
    QString texto;
    for (const Peca& p : m_pecas)
        texto += p.bruto;
    // Latin-1 is enough for RTF: the pieces read hold one byte per character, and escapaRtf puts
    // in ASCII only.
    if (m_formato == Formato::Rtf)
        return texto.toLatin1();
    return m_utf8 ? texto.toUtf8() : Texto1252::codifica(texto);
}

// The result is a position in the visible text, not a piece number, and -1 when the marker is not
// there.
int ModeloCarta::procura(const QString& marca, int desde, Qt::CaseSensitivity cs) const
{
    return static_cast<int>(visivel().indexOf(marca, desde, cs));
}

QString ModeloCarta::escapaRtf(const QString& texto)
{
    QString r;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Unescaped, a brace or a backslash in a party's name would be read as markup.
        if (c == u'\\' || c == u'{' || c == u'}') {
            r += QLatin1Char('\\');
            r += c;
        } else if (c == u'\n') {
            r += QStringLiteral("\\line ");
        } else if (c == u'\t') {
            r += QStringLiteral("\\tab ");
        } else if (c == u'\r') {
            // Dropped so that "\r\n" gives one \line, from its '\n'.
            continue;
        } else if (u < 0x80) {
            r += c;
        } else {
            r += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
        }
    }
    return r;
}

// Cuts the new text into pieces of the letter's own format, so that it can be searched and split
// into lines like the rest.
void ModeloCarta::acrescentaVisivel(const QString& texto, std::vector<Peca>& destino) const
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (m_formato == Formato::Rtf) {
            destino.push_back({escapaRtf(QString(c)), c});
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            destino.push_back({kQuebraTexto, QChar(u'\n')});
        } else {
            destino.push_back({QString(c), c});
        }
    }
}

void ModeloCarta::substitui(int inicio, int comprimento, const QString& texto)
{
    actualiza();
    // A range outside the visible text changes nothing.
    if (inicio < 0 || comprimento <= 0 || inicio + comprimento > static_cast<int>(m_indice.size()))
        return;
    // The first character's place takes the new text; the others go, and the markup among them
    // stays (a group opened inside the placeholder still closes).
    std::vector<int> apagar(m_indice.begin() + inicio + 1, m_indice.begin() + inicio + comprimento);
    // With "#NUM#" cut by a "\b " after "#NU", the characters are pieces 0, 1, 2, 4 and 5. The new
    // text takes place 0, pieces 1, 2, 4 and 5 go, and piece 3, the markup, stays behind the new
    // text.
    const int primeiro = m_indice[inicio];
    std::vector<Peca> novo;
    acrescentaVisivel(texto, novo);
    // From the back, so that the numbers still to be erased keep pointing at the right pieces. All
    // of them lie after primeiro, which therefore holds too.
    for (auto it = apagar.rbegin(); it != apagar.rend(); ++it)
        m_pecas.erase(m_pecas.begin() + *it);
    m_pecas.erase(m_pecas.begin() + primeiro);
    m_pecas.insert(m_pecas.begin() + primeiro, novo.begin(), novo.end());
    invalida();
}

// False tells the caller that no marker is left, which ends the item loops of the whole-text
// merge.
bool ModeloCarta::substituiPrimeiro(const QString& marca, const QString& texto)
{
    const int p = procura(marca);
    if (p < 0)
        return false;
    substitui(p, static_cast<int>(marca.size()), texto);
    return true;
}

int ModeloCarta::substituiTodos(const QString& marca, const QString& texto)
{
    // An empty marker would be found at every position while substitui changes nothing, and the
    // loop below might never end.
    if (marca.isEmpty())
        return 0;
    int vezes = 0;
    int p = procura(marca);
    while (p >= 0) {
        substitui(p, static_cast<int>(marca.size()), texto);
        ++vezes;
        // The text put in is not looked at again.
        p = procura(marca, p + static_cast<int>(texto.size()));
    }
    return vezes;
}

// Splits after each visible break, which stays with its line, so joining the lines in order gives
// back the same pieces. An RTF group may open in one line and close in another, so a single line
// need not be valid RTF.
QList<ModeloCarta> ModeloCarta::linhas() const
{
    QList<ModeloCarta> r;
    ModeloCarta actual;
    actual.m_formato = m_formato;
    actual.m_utf8 = m_utf8;
    for (const Peca& p : m_pecas) {
        actual.m_pecas.push_back(p);
        if (p.visivel == u'\n') {
            r << actual;
            actual.m_pecas.clear();
            actual.invalida();
        }
    }
    // The rest after the last break counts as a line even when it is only markup, such as the
    // closing braces of an RTF text.
    if (!actual.m_pecas.empty())
        r << actual;
    return r;
}

// A start for junta, with the same format and encoding, so that bytes() writes the joined lines as
// it would the source.
ModeloCarta ModeloCarta::vazio() const
{
    ModeloCarta m;
    m.m_formato = m_formato;
    m.m_utf8 = m_utf8;
    return m;
}

// Adds the raw pieces as they are, without converting them, so both letters must be of the same
// format.
void ModeloCarta::junta(const ModeloCarta& outro)
{
    m_pecas.insert(m_pecas.end(), outro.m_pecas.begin(), outro.m_pecas.end());
    invalida();
}

} // namespace Cartas
