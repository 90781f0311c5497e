/*
 * Folds a character by range: ASCII by arithmetic, code points below 0x250 through a table built
 * on the first lookup, the rest by Qt's case fold.
 */
#include "base/Dobra.h"

#include <QChar>
#include <QString>
#include <array>

namespace Dobra {

namespace {

constexpr char16_t kFimTabela = 0x250;

const std::array<char16_t, kFimTabela>& tabela()
{
    static const std::array<char16_t, kFimTabela> t = [] {
        std::array<char16_t, kFimTabela> r{};
        for (char16_t u = 0; u < kFimTabela; ++u) {
            QChar c(u);
            const QString dec = c.decomposition();
            // "Á" decomposes to "A" plus U+0301, so "A" is kept and then folded to "a"; a
            // compatibility form such as "ª" stays itself.
            if (!dec.isEmpty() && c.decompositionTag() == QChar::Canonical)
                c = dec.at(0);
            r[u] = c.toCaseFolded().unicode();
        }
        return r;
    }();
    return t;
}

} // namespace

char32_t letra(char32_t u)
{
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    if (u < kFimTabela)
        return tabela()[u];
    if (u > 0xFFFF)
        return u;
    return QChar(char16_t(u)).toCaseFolded().unicode();
}

} // namespace Dobra
