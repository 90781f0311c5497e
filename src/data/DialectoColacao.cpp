/*
 * Compares and searches text letter by letter with case and accents ignored, and gives SQLite the
 * same rules as a collation and as two filter functions. Utf16 and Utf8 decode one code point at a
 * time; combining marks are dropped and the rest folded, so names sorted in memory by comparaNomes
 * follow the order SQLite gives them. The filter functions keep their folded filter with the
 * running statement. registaColacao needs an open SQLite connection and registers the filter
 * functions too.
 */
#include "data/DialectoColacao.h"

#include "base/Dobra.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <vector>

#include <sqlite3.h>

namespace Dialecto {

QString colacao(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("PORTUGUES");
    case TipoBD::MySQL: return QStringLiteral("utf8mb4_unicode_ci");
    case TipoBD::SQLServer: return QStringLiteral("Latin1_General_CI_AI");
    }
    return {};
}

namespace {

using Dobra::marcaCombinante;

inline char32_t dobra(char32_t u)
{
    return Dobra::letra(u);
}

// Reads one code point of UTF-16 text.
struct Utf16 {
    const char16_t* p;
    const char16_t* fim;
    bool acabou() const { return p >= fim; }
    char32_t proximo()
    {
        // Reads without testing the end, so the caller checks acabou() first. A surrogate without
        // its pair is returned as it is.
        const char16_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < fim && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(c, *p++);
        return c;
    }
};

// Reads one code point of UTF-8 text (SQLite's storage); a malformed byte stands for itself.
struct Utf8 {
    const unsigned char* p;
    const unsigned char* fim;
    bool acabou() const { return p >= fim; }
    char32_t proximo()
    {
        const unsigned char c = *p++;
        if (c < 0x80)
            return c;
        // The lead byte tells how many bytes follow. For the bytes C3 A3, extra is 1 and u starts
        // as 03; the loop makes (03 << 6) | 23 = E3, the letter ã.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t u = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
        if (extra == 0)
            return c;
        // Stops at the end of the text or at a byte that is no continuation, so a cut sequence
        // neither reads past fim nor swallows the character after it.
        while (extra-- > 0 && p < fim && (*p & 0xC0) == 0x80)
            u = (u << 6) | (*p++ & 0x3F);
        return u;
    }
};

// Compares letter by letter, each letter case-folded and without its accent; combining accents
// are skipped.
template <typename L>
int comparaTexto(L a, L b)
{
    for (;;) {
        char32_t x = 0, y = 0;
        bool temX = false, temY = false;
        while (!a.acabou()) {
            x = a.proximo();
            if (!marcaCombinante(x)) {
                temX = true;
                break;
            }
        }
        while (!b.acabou()) {
            y = b.proximo();
            if (!marcaCombinante(y)) {
                temY = true;
                break;
            }
        }
        // The text that ends first sorts first. Marks left at the end of one text do not count:
        // the loops above have already passed over them.
        if (!temX || !temY)
            return temX == temY ? 0 : (temX ? 1 : -1);
        // ASCII letters fold without the table.
        x = x < 0x80 ? (x >= 'A' && x <= 'Z' ? x + 32 : x) : dobra(x);
        y = y < 0x80 ? (y >= 'A' && y <= 'Z' ? y + 32 : y) : dobra(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

int colacaoSqlite(void*, int n1, const void* p1, int n2, const void* p2)
{
    // SQLite gives lengths in bytes and the text need not end in a zero, so the end comes from n1
    // and n2.
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    return comparaTexto(Utf8{a, a + n1}, Utf8{b, b + n2});
}

} // namespace

int comparaNomes(const QString& a, const QString& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* pb = reinterpret_cast<const char16_t*>(b.utf16());
    return comparaTexto(Utf16{pa, pa + a.size()}, Utf16{pb, pb + b.size()});
}

bool registaColacao(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite || !db.isOpen())
        return tipoDe(db) != TipoBD::SQLite;
    const QVariant h = db.driver()->handle();
    // The driver hands its handle over inside a QVariant; the type name is compared before the
    // cast, since reading another type as sqlite3* would be undefined.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return false;
    // A larger page cache keeps the indexes of the big tables in memory while writing.
    sqlite3_exec(handle, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr);
    if (!registaFuncoesTexto(db))
        return false;
    // The name comes from colacao(), the same source tipoColuna uses for COLLATE, so the two
    // cannot drift apart. SQLITE_UTF8 makes SQLite pass UTF-8, which colacaoSqlite decodes.
    const QByteArray nome = colacao(TipoBD::SQLite).toLatin1();
    return sqlite3_create_collation_v2(handle, nome.constData(), SQLITE_UTF8, nullptr, &colacaoSqlite, nullptr)
        == SQLITE_OK;
}

// ---- The text functions of a list's filters ---------------------------------------------------

namespace {

// The filter of a condition, folded once per statement run (SQLite keeps it with the bound
// value), so that rows are tested without any allocation.
struct FiltroDobrado {
    std::vector<char32_t> letras;
};

inline char32_t dobraLetra(char32_t u)
{
    return u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + 32 : u) : dobra(u);
}

FiltroDobrado* filtroDe(sqlite3_context* ctx, sqlite3_value* valor)
{
    // Slot 1 is the filter argument. SQLite keeps the data while that argument stays constant in
    // the statement; otherwise the filter is folded again for the row.
    if (auto* f = static_cast<FiltroDobrado*>(sqlite3_get_auxdata(ctx, 1)))
        return f;
    auto* f = new FiltroDobrado;
    const auto* p = sqlite3_value_text(valor);
    const int n = sqlite3_value_bytes(valor);
    Utf8 leitor{p, p + n};
    while (!leitor.acabou()) {
        const char32_t u = leitor.proximo();
        if (!marcaCombinante(u))
            f->letras.push_back(dobraLetra(u));
    }
    // From here SQLite owns f and may delete it at once when memory runs out. Reading it back
    // gives null in that case, which funcaoFiltro reports, instead of a dangling pointer.
    sqlite3_set_auxdata(ctx, 1, f, [](void* x) { delete static_cast<FiltroDobrado*>(x); });
    return static_cast<FiltroDobrado*>(sqlite3_get_auxdata(ctx, 1));
}

// The next letter of UTF-8 text, folded, combining accents skipped; false at the end.
// ASCII bytes take the short way.
inline bool proximaLetra(const unsigned char*& p, const unsigned char* fim, char32_t& letra)
{
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            letra = c >= 'A' && c <= 'Z' ? c + 32u : c;
            return true;
        }
        Utf8 leitor{p, fim};
        const char32_t u = leitor.proximo();
        p = leitor.p;
        if (!marcaCombinante(u)) {
            letra = dobra(u);
            return true;
        }
    }
    return false;
}

bool contemDobrado(const unsigned char* p, const unsigned char* fim, const std::vector<char32_t>& filtro,
                   bool prefixo)
{
    // An empty filter, or one made of combining marks alone, matches any text that is not Null.
    if (filtro.empty())
        return true;
    const char32_t primeira = filtro.front();
    const size_t n = filtro.size();
    char32_t letra = 0;
    while (proximaLetra(p, fim, letra)) {
        if (letra == primeira) {
            // The attempt runs on a copy of the position, so a failed one resumes just after its
            // first letter: looking for "aab" in "aaab" fails at the first a and succeeds at the
            // second.
            const unsigned char* q = p;
            size_t i = 1;
            char32_t outra = 0;
            while (i < n && proximaLetra(q, fim, outra) && outra == filtro[i])
                ++i;
            if (i == n)
                return true;
        }
        // For a prefix, the first letter of the text is the one place where a match may start.
        if (prefixo)
            return false;
    }
    return false;
}

template <bool Prefixo>
void funcaoFiltro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const FiltroDobrado* filtro = filtroDe(ctx, argv[1]);
    if (!filtro) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // The text is asked for before its length: the first call may convert the value to UTF-8, and
    // the byte count must be that of the converted text.
    const auto* texto = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(ctx, contemDobrado(texto, texto + n, filtro->letras, Prefixo) ? 1 : 0);
}

} // namespace

bool registaFuncoesTexto(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite)
        return true;
    if (!db.isOpen())
        return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return false;
    int opcoes = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    opcoes |= SQLITE_INNOCUOUS;
#endif
    return sqlite3_create_function_v2(handle, "ovintra_contem", 2, opcoes, nullptr, &funcaoFiltro<false>, nullptr,
                                      nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(handle, "ovintra_comeca", 2, opcoes, nullptr, &funcaoFiltro<true>, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

} // namespace Dialecto
