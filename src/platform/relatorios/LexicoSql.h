// The reading of a layout's own statement before anything runs it: where its quoted texts,
// quoted names and comments begin and end, so that its words, its statements and its named
// parameters are looked for in the statement's own text only.
//
// Databases disagree on those rules (a backslash escapes a quote or does not, "#" starts a
// comment or does not...). The data layer knows which rules its connection follows; a layout
// does not know where it will run, so it must pass under every set of rules, and every set must
// find its comments and quoted texts at the same places.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Relatorios {

struct RegrasSql {
    bool barraEscapa = false;          // a backslash escapes the next character inside quotes
    bool cardinalComenta = false;      // "#" starts a comment to the end of the line
    bool tracoComEspaco = false;       // "--" starts a comment only when an ASCII blank or control
                                       // character follows it (MariaDB: after a Unicode space the
                                       // rest of the line is code)
    bool parentesesRectos = false;     // [name] is a quoted name
    bool comentariosAninhados = false; // /* */ comments nest, and "]]" inside [name] stands for "]"
};

// Every combination of the rules above.
QList<RegrasSql> todasAsRegras();

// Accepts only one SELECT (or WITH ... SELECT) statement that writes nothing, read by the
// rules: no control character (but tabs and line breaks) outside a quoted text or name and no
// NUL anywhere, no second statement, no INTO, no executable comment (/*! */), no word that
// writes, locks or reaches outside the database, no quote or comment left open, and no call of a
// function outside a list of ones that only compute (a quoted name is read as the name it
// quotes; a name is what the server takes for one, any character past ASCII included). False
// with the reason.
bool sqlSomenteLeitura(const QString& sql, const RegrasSql& regras, QString* motivo = nullptr);
// The same under every set of rules, which must also agree, character by character, on what
// is code, what is a comment and what is quoted: where one reads a comment or a quoted text and
// another code, the statement is refused (a name between square brackets that holds only
// letters, digits, "_", "$", spaces and characters past ASCII is read alike as code by the rules
// that take no brackets).
bool sqlSomenteLeitura(const QString& sql, QString* motivo = nullptr);

// The statement as the rules read it: its quoted texts blanked out (a plain word between
// quotes read as that word; with nomesInteiros any other quoted name too, as one word of its own
// characters, each that is no letter, digit, _ or $ read as ¤), its comments removed, its words
// and parentheses where they stand.
QString leituraSql(const QString& sql, const RegrasSql& regras, bool nomesInteiros = false);

// The names that qualify another name in the statement ("a" and "b" in a.b.c), read by every
// set of rules, each once: table aliases, and the databases a statement reaches into. A name is
// read as the server reads it: unquoted, any run of letters, digits, "_", "$" and characters
// past ASCII (one that begins with a digit too, a number alone excepted); quoted (backquotes,
// double quotes, brackets, single quotes), its text with the doubled quote made one.
QStringList qualificadoresSql(const QString& sql);

// The names of the :name parameters of a statement read by the rules, in order: each spelling
// once, since an engine may tell :Data from :data although the layout means one parameter.
QStringList parametrosSql(const QString& sql, const RegrasSql& regras);

} // namespace Relatorios
