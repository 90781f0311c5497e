// The tokens of a C++ source as the compiler reads them, for the checks of the program's sources
// that look for a call: comments, string and character literals (raw strings too) are dropped,
// and a call written over several lines (the object on one line, ".tables(" on the next, or the
// parenthesis after a line break) is the same run of tokens as on one line. Each token keeps
// the line it starts on. Preprocessor lines are read as tokens too; a line continuation is
// blank space.
#pragma once

#include <QList>
#include <QString>

namespace arquitectura {

struct Token {
    QString texto;
    int linha = 0;
};

inline QList<Token> tokens(const QString& fonte)
{
    QList<Token> r;
    const qsizetype n = fonte.size();
    int linha = 1;
    qsizetype i = 0;
    const auto em = [&](qsizetype k) { return k < n ? fonte.at(k) : QChar(); };
    const auto identificador = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // Moves past a quoted literal that opens at i (after any prefix), counting its lines.
    const auto saltaCitado = [&](QChar aspa) {
        ++i;
        while (i < n && fonte.at(i) != aspa) {
            if (fonte.at(i) == QLatin1Char('\\') && i + 1 < n) {
                if (fonte.at(i + 1) == QLatin1Char('\n'))
                    ++linha;
                ++i;
            } else if (fonte.at(i) == QLatin1Char('\n')) {
                ++linha;   // an unterminated literal: the compiler would refuse it anyway
            }
            ++i;
        }
        ++i;
    };
    while (i < n) {
        const QChar c = fonte.at(i);
        if (c == QLatin1Char('\n')) {
            ++linha;
            ++i;
        } else if (c.isSpace() || (c == QLatin1Char('\\') && em(i + 1) == QLatin1Char('\n'))) {
            ++i;
        } else if (c == QLatin1Char('/') && em(i + 1) == QLatin1Char('/')) {
            while (i < n && fonte.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && em(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (i < n && !(fonte.at(i) == QLatin1Char('*') && em(i + 1) == QLatin1Char('/'))) {
                if (fonte.at(i) == QLatin1Char('\n'))
                    ++linha;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int inicio = linha;
            saltaCitado(c);
            r << Token{QString(c), inicio};   // a literal stands for one token, its text left out
        } else if (c.isDigit() || (c == QLatin1Char('.') && em(i + 1).isDigit())) {
            // A number, with its digit separators (1'000) and exponent signs (1e-5).
            const qsizetype inicio = i;
            while (i < n) {
                const QChar d = fonte.at(i);
                const bool expoente = (d == QLatin1Char('+') || d == QLatin1Char('-'))
                                      && QStringLiteral("eEpP").contains(fonte.at(i - 1));
                if (!(identificador(d) || d == QLatin1Char('.') || expoente
                      || (d == QLatin1Char('\'') && identificador(em(i + 1)))))
                    break;
                ++i;
            }
            r << Token{fonte.mid(inicio, i - inicio), linha};
        } else if (identificador(c)) {
            const qsizetype inicio = i;
            while (i < n && identificador(fonte.at(i)))
                ++i;
            const QString palavra = fonte.mid(inicio, i - inicio);
            // A raw string (R"delim( ... )delim", with any encoding prefix): its text may hold
            // anything, quotes and line breaks included.
            if (em(i) == QLatin1Char('"') && palavra.endsWith(QLatin1Char('R'))
                && (palavra == QLatin1String("R") || palavra == QLatin1String("u8R") || palavra == QLatin1String("uR")
                    || palavra == QLatin1String("UR") || palavra == QLatin1String("LR"))) {
                const qsizetype abre = fonte.indexOf(QLatin1Char('('), i);
                const QString fecho = QLatin1Char(')') + fonte.mid(i + 1, abre - i - 1) + QLatin1Char('"');
                const qsizetype fim = abre < 0 ? -1 : fonte.indexOf(fecho, abre + 1);
                const qsizetype depois = fim < 0 ? n : fim + fecho.size();
                const int inicioLinha = linha;
                linha += int(fonte.mid(i, depois - i).count(QLatin1Char('\n')));
                i = depois;
                r << Token{QStringLiteral("\""), inicioLinha};
            } else if ((em(i) == QLatin1Char('"') || em(i) == QLatin1Char('\''))
                       && (palavra == QLatin1String("u8") || palavra == QLatin1String("u") || palavra == QLatin1String("U")
                           || palavra == QLatin1String("L"))) {
                const QChar aspa = fonte.at(i);
                const int inicio = linha;
                saltaCitado(aspa);
                r << Token{QString(aspa), inicio};
            } else {
                r << Token{palavra, linha};
            }
        } else if ((c == QLatin1Char('-') && em(i + 1) == QLatin1Char('>'))
                   || (c == QLatin1Char(':') && em(i + 1) == QLatin1Char(':'))) {
            r << Token{fonte.mid(i, 2), linha};
            i += 2;
        } else {
            r << Token{QString(c), linha};
            ++i;
        }
    }
    return r;
}

} // namespace arquitectura
