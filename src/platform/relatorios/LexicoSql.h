// The reading of a layout's own statement before anything runs it: where its quoted texts,
// quoted names and comments begin and end, so that its words, its statements and its named
// parameters are looked for in the statement's own text only.
//
// Databases disagree on those rules (a backslash escapes a quote or does not, "#" starts a
// comment or does not...). The data layer knows which rules its connection follows; a layout
// does not know where it will run, so it must pass under every set of rules.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Relatorios {

struct RegrasSql {
    bool barraEscapa = false;          // a backslash escapes the next character inside quotes
    bool cardinalComenta = false;      // "#" starts a comment to the end of the line
    bool tracoComEspaco = false;       // "--" starts a comment only when a blank follows it
    bool parentesesRectos = false;     // [name] is a quoted name
    bool comentariosAninhados = false; // /* */ comments nest, and "]]" inside [name] stands for "]"
};

// Every combination of the rules above.
QList<RegrasSql> todasAsRegras();

// Accepts only one SELECT (or WITH ... SELECT) statement that writes nothing, read by the
// rules: no second statement, no INTO, no executable comment (/*! */), no word that writes,
// locks or reaches outside the database, no quote or comment left open, and no call of a
// function outside a list of ones that only compute (a quoted name is read as the name it
// quotes). False with the reason.
bool sqlSomenteLeitura(const QString& sql, const RegrasSql& regras, QString* motivo = nullptr);
// The same under every set of rules.
bool sqlSomenteLeitura(const QString& sql, QString* motivo = nullptr);

// The names that qualify another name in the statement ("a" in a.b, a.b.c), read by every
// set of rules, each once: table aliases, and the databases a statement reaches into.
QStringList qualificadoresSql(const QString& sql);

// The names of the :name parameters of a statement read by the rules, in order: each spelling
// once, since an engine may tell :Data from :data although the layout means one parameter.
QStringList parametrosSql(const QString& sql, const RegrasSql& regras);

} // namespace Relatorios
