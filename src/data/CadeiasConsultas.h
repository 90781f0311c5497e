// How far the users' queries read one another, as an engine plans them: a query that reads
// another is planned with that one's SELECT in it, each time it names it, and so on down the
// chain; every level plans again what the levels below it give. The query window and a restore
// hold the same bounds on it, judged from the SELECTs' texts alone, before any engine sees
// them: a query past them is never planned, so that no check costs more than the bounds allow,
// whatever the queries below it, and no query the company keeps stops the engine that reads it.
#pragma once

#include "data/ConsultaLayout.h"
#include "data/Dialecto.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace ModBD {

// The most levels of queries reading queries: a query that reads only tables is one level, one
// that reads it two, and so on.
inline constexpr int kMaximaProfundidadeConsultas = 16;
// The most a check plans: the text of the SELECTs it plans (a query's own and, each time it
// reads one, what that one plans) times the levels it plans them through. Three times the
// longest SELECT: a long query read through another of its length is past it, a long one read
// by short ones at a few levels is not, and a chain of short ones only at its depth.
inline constexpr qint64 kMaximaCargaConsultas = 3 * kMaximoTextoConsulta;

// What one query of a list reads.
struct LeituraConsulta {
    int profundidade = 1;   // 1 + the deepest of the queries it reads
    qint64 texto = 0;       // its SELECT's length (its WITH queries' as often as planned) plus, for every time it names one, what that one plans
    QList<qsizetype> le;    // the queries of the list it names, each once, in the order named
    qint64 carga() const;   // texto times profundidade (saturated: never overflows)
};

// Why a query is past the bounds.
enum class ExcessoCadeia { Nenhum, Profunda, Pesada };
ExcessoCadeia excesso(const LeituraConsulta& l);

// The chains of a list of queries (name, SELECT): for each, what it reads, and an order of the
// list that puts each after the queries of the list it names, depth first, each once. A SELECT
// is read as the engine of the kind tipo reads it (its comments and quoted texts left out, a
// plain word between quotes read as that word). The names a query reads are the words of its
// SELECT (in any letter case) that are names of the list's other queries, but where a word only
// qualifies a column ("q.a", as MariaDB writes every column of a view it keeps): a name it reads
// is always among them, each time it is read (in its FROM or JOIN, or in a subquery's), and a
// word that only looks like one (a column of the same name) counts as read, which only errs on
// the safe side. A query its WITH defines is planned again each time it is named, in the SELECT
// or in another such query, as a query of the list is: its SELECT's text counts as often, and so
// do the names it reads (a WITH of a query doubling at each of a few levels weighs as much as the
// engine's plan of it). Each of fora (names in any letter case) is a query outside the list,
// counted as one level with no text of its own. A loop of names, which no query could be made
// over, is cut where it closes. Linear in the lengths of the SELECTs.
struct CadeiasConsultas {
    QList<qsizetype> ordem;
    QList<LeituraConsulta> leituras;   // by the list's index
};
CadeiasConsultas cadeiasConsultas(const QList<std::pair<QString, QString>>& consultas, Dialecto::TipoBD tipo,
                                  const QSet<QString>& fora = {});

// Why a query past the bounds is left out, as the end of a sentence ("lê consultas que lêem
// outras consultas em mais de 16 níveis").
QString textoExcesso(ExcessoCadeia e);

} // namespace ModBD
