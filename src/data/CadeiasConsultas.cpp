#include "data/CadeiasConsultas.h"

#include "base/Dinheiro.h"
#include "data/DialectoLayouts.h"
#include "platform/relatorios/LexicoSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace ModBD {

namespace {

// Far past every bound, and far from overflowing when added to itself.
constexpr qint64 kSaturado = qint64(1) << 52;

qint64 soma(qint64 a, qint64 b) { return std::min(kSaturado, a + b); }

// Whether the word of the text that ends at fim names a table only to qualify a column of it
// ("t.a", "`t`.`a`", "[t] . a", as a server writes every column of a view it keeps): it reads
// nothing there, and the name it reads stands in a FROM or a JOIN as well.
bool qualificaColuna(const QString& texto, qsizetype fim)
{
    if (fim < texto.size() && (texto.at(fim) == QLatin1Char('`') || texto.at(fim) == QLatin1Char('"') || texto.at(fim) == QLatin1Char(']')))
        ++fim;
    while (fim < texto.size() && texto.at(fim).isSpace())
        ++fim;
    return fim < texto.size() && texto.at(fim) == QLatin1Char('.');
}

qint64 produto(qint64 a, qint64 b)
{
    if (a <= 0 || b <= 0)
        return 0;
    return a >= kSaturado / b ? kSaturado : std::min(kSaturado, a * b);
}

// Whether a character stands in a word of a statement's reading: both engines take any
// character past ASCII in a name as a letter, and a name may begin with a digit.
bool daPalavra(QChar c)
{
    return c.unicode() >= 0x80 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// A name folded as neither engine tells apart: each character in its small letter, case folded
// (SQLite folds only the letters of ASCII, MariaDB every letter it knows, the Kelvin sign to k
// and the dotted capital I to i), and each that a reading of a quoted name gives as ¤ (a space,
// a hyphen) as ¤. Two names either engine takes for one fold alike.
QString dobraNome(QStringView nome)
{
    QString r;
    r.reserve(nome.size());
    for (const QChar c : nome)
        r += daPalavra(c) ? c.toLower().toCaseFolded() : QChar(0x00a4);
    return r;
}

// The most steps the weighing of a statement's WITH queries takes (its parts times its parts and
// the names between them): one past it is past every bound.
constexpr qint64 kMaximosPassosWith = 10'000'000;

// A word of a statement's reading and where it stands.
struct Palavra {
    qsizetype inicio = 0, fim = 0;
    QString dobrada;   // folded as a name (dobraNome)
};

// A query a SELECT defines in its WITH: its name, and where its own SELECT stands between its
// parentheses.
struct ConsultaWith {
    QString dobrada;
    qsizetype inicio = 0, fim = 0;
    qsizetype palavraNome = 0;   // the word that names it
};

// What a SELECT plans: the queries of the list it names (each once, in the order first named,
// with how many times it plans them), whether it names one outside the list, and the text it
// plans of its own.
struct Planeada {
    QList<std::pair<qsizetype, qint64>> nomeadas;
    bool leFora = false;
    qint64 propria = 0;
};

// A SELECT (of the list's query proprio) as the engine reads it (regras): its words, and the
// queries its WITH clauses define, each of which the engine plans again every time it is named
// (in the SELECT, or in another of them, which multiplies it in turn). The text it plans of its
// own is its length plus each one's SELECT as many times as it is planned; a query of the list
// is planned as many times as its names are, through them. A word read where it could name one
// of them counts as naming it (a column of the same name, a name of other letters that an engine
// folds to it, a quoted name with spaces or accents), and the times each is planned are counted
// over every way through the names no longer than there are of them: never fewer than the
// engine plans, whatever names only look like one another.
Planeada planeada(const QString& sql, const Relatorios::RegrasSql& regras, const QHash<QString, qsizetype>& indice,
                  const QSet<QString>& fora, qsizetype proprio)
{
    const QString texto = Relatorios::leituraSql(sql, regras, true);
    const qsizetype tamanho = texto.size();
    // Its words and parentheses, in order: a word is -1 - its place among the words, an opening
    // parenthesis 1, a closing one 2, a comma 3.
    QList<Palavra> palavras;
    QList<qsizetype> simbolos, posicoes;
    for (qsizetype k = 0; k < tamanho;) {
        const QChar c = texto.at(k);
        if (daPalavra(c)) {
            qsizetype f = k + 1;
            while (f < tamanho && daPalavra(texto.at(f)))
                ++f;
            simbolos << -1 - palavras.size();
            posicoes << k;
            palavras.append({k, f, dobraNome(QStringView(texto).mid(k, f - k))});
            k = f;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            simbolos << (c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? 2 : 3);
            posicoes << k;
        }
        ++k;
    }
    // Each opening parenthesis's closing one.
    QList<qsizetype> fecho(simbolos.size(), -1);
    {
        QList<qsizetype> abertos;
        for (qsizetype k = 0; k < simbolos.size(); ++k)
            if (simbolos.at(k) == 1)
                abertos << k;
            else if (simbolos.at(k) == 2 && !abertos.isEmpty())
                fecho[abertos.takeLast()] = k;
    }
    const auto palavra = [&](qsizetype k, const char* p) {
        return k < simbolos.size() && simbolos.at(k) < 0 && palavras.at(-1 - simbolos.at(k)).dobrada == QLatin1String(p);
    };
    // WITH [RECURSIVE] name [(columns)] AS [NOT] [MATERIALIZED] (SELECT) [, name ...], wherever
    // it stands (a subquery's too).
    QList<ConsultaWith> withs;
    for (qsizetype k = 0; k < simbolos.size(); ++k) {
        if (!palavra(k, "with"))
            continue;
        qsizetype j = k + 1;
        if (palavra(j, "recursive"))
            ++j;
        while (j < simbolos.size() && simbolos.at(j) < 0) {
            const qsizetype nome = -1 - simbolos.at(j);
            ++j;
            if (j < simbolos.size() && simbolos.at(j) == 1 && fecho.at(j) > j)
                j = fecho.at(j) + 1;
            if (!palavra(j, "as"))
                break;
            ++j;
            if (palavra(j, "not"))
                ++j;
            if (palavra(j, "materialized"))
                ++j;
            if (j >= simbolos.size() || simbolos.at(j) != 1 || fecho.at(j) < 0)
                break;
            withs.append({palavras.at(nome).dobrada, posicoes.at(j) + 1, posicoes.at(fecho.at(j)), nome});
            j = fecho.at(j) + 1;
            if (j >= simbolos.size() || simbolos.at(j) != 3)
                break;
            ++j;
        }
    }
    std::sort(withs.begin(), withs.end(), [](const ConsultaWith& a, const ConsultaWith& b) { return a.inicio < b.inicio; });
    QHash<QString, QList<qsizetype>> withPorNome;
    QSet<qsizetype> nomesWith;
    for (qsizetype w = 0; w < withs.size(); ++w) {
        withPorNome[withs.at(w).dobrada] << w;
        nomesWith.insert(withs.at(w).palavraNome);
    }
    // Each word in the innermost of them that holds it (part 0: none, the SELECT itself; part
    // w + 1: the w-th): the names of them each part reads, and the queries of the list.
    const qsizetype partes = withs.size() + 1;
    QList<QHash<qsizetype, qint64>> nomeiaWith(partes), nomeiaLista(partes);
    QList<qsizetype> ordemLista;
    QSet<qsizetype> listadas;
    Planeada r;
    QList<qsizetype> abertas;
    qsizetype proxima = 0;
    for (qsizetype k = 0; k < palavras.size(); ++k) {
        const Palavra& p = palavras.at(k);
        while (proxima < withs.size() && withs.at(proxima).inicio <= p.inicio) {
            while (!abertas.isEmpty() && withs.at(abertas.last()).fim <= withs.at(proxima).inicio)
                abertas.removeLast();
            abertas << proxima++;
        }
        while (!abertas.isEmpty() && withs.at(abertas.last()).fim <= p.inicio)
            abertas.removeLast();
        if (nomesWith.contains(k) || qualificaColuna(texto, p.fim))
            continue;
        const qsizetype parte = abertas.isEmpty() ? 0 : abertas.last() + 1;
        if (const auto w = withPorNome.constFind(p.dobrada); w != withPorNome.cend())
            for (const qsizetype x : *w)
                if (x + 1 != parte)
                    ++nomeiaWith[parte][x + 1];
        const auto d = indice.constFind(p.dobrada);
        if (d == indice.cend()) {
            if (!r.leFora && fora.contains(p.dobrada))
                r.leFora = true;
            continue;
        }
        if (*d == proprio)
            continue;
        if (!listadas.contains(*d)) {
            listadas.insert(*d);
            ordemLista << *d;
        }
        ++nomeiaLista[parte][*d];
    }
    qint64 passos = 0;
    for (qsizetype x = 0; x < partes; ++x)
        passos += nomeiaWith.at(x).size();
    r.propria = sql.size();
    // How many times each part is planned: the SELECT once, and each of them as often as the
    // parts that name it are, each time they name it, over every way through the names of at
    // most as many steps as there are of them.
    QList<qint64> vezes(partes, 0);
    if ((passos + partes) * partes > kMaximosPassosWith) {
        r.propria = kSaturado;
        vezes.fill(kSaturado);
    } else {
        vezes[0] = 1;
        QList<qint64> passo = vezes;
        for (qsizetype t = 1; t < partes; ++t) {
            QList<qint64> seguinte(partes, 0);
            bool algum = false;
            for (qsizetype x = 0; x < partes; ++x) {
                if (passo.at(x) == 0)
                    continue;
                for (auto it = nomeiaWith.at(x).cbegin(); it != nomeiaWith.at(x).cend(); ++it) {
                    seguinte[it.key()] = soma(seguinte.at(it.key()), produto(passo.at(x), it.value()));
                    algum = true;
                }
            }
            if (!algum)
                break;
            for (qsizetype x = 0; x < partes; ++x)
                vezes[x] = soma(vezes.at(x), seguinte.at(x));
            passo = std::move(seguinte);
        }
    }
    for (qsizetype w = 0; w < withs.size(); ++w)
        r.propria = soma(r.propria, produto(vezes.at(w + 1), withs.at(w).fim - withs.at(w).inicio));
    for (const qsizetype d : std::as_const(ordemLista)) {
        qint64 t = 0;
        for (qsizetype x = 0; x < partes; ++x)
            if (const auto it = nomeiaLista.at(x).constFind(d); it != nomeiaLista.at(x).cend())
                t = soma(t, produto(vezes.at(x), *it));
        if (t > 0)
            r.nomeadas.append({d, t});
    }
    return r;
}

} // namespace

qint64 LeituraConsulta::carga() const
{
    return texto >= kSaturado / std::max(1, profundidade) ? kSaturado : texto * profundidade;
}

ExcessoCadeia excesso(const LeituraConsulta& l)
{
    if (l.profundidade > kMaximaProfundidadeConsultas)
        return ExcessoCadeia::Profunda;
    if (l.carga() > kMaximaCargaConsultas)
        return ExcessoCadeia::Pesada;
    return ExcessoCadeia::Nenhum;
}

CadeiasConsultas cadeiasConsultas(const QList<std::pair<QString, QString>>& consultas, Dialecto::TipoBD tipo, const QSet<QString>& fora)
{
    const qsizetype n = consultas.size();
    QHash<QString, qsizetype> indice;
    for (qsizetype i = 0; i < n; ++i)
        indice.insert(dobraNome(consultas.at(i).first), i);
    QSet<QString> foraDobrados;
    for (const QString& f : fora)
        foraDobrados.insert(dobraNome(f));
    const Relatorios::RegrasSql regras = Dialecto::regrasLexicas(tipo);
    // By query: the queries of the list it names, each once, with how many times it plans them;
    // whether it names one outside the list; the text it plans of its own.
    QList<QList<std::pair<qsizetype, qint64>>> nomeia(n);
    QList<bool> leFora(n, false);
    QList<qint64> propria(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const Planeada p = planeada(consultas.at(i).second, regras, indice, foraDobrados, i);
        nomeia[i] = p.nomeadas;
        leFora[i] = p.leFora;
        propria[i] = p.propria;
    }
    CadeiasConsultas r;
    r.leituras.resize(n);
    r.ordem.reserve(n);
    enum Estado : quint8 { Novo, Aberto, Feito };
    QList<Estado> estado(n, Novo);
    // Depth first without recursion: a chain of queries may be as long as the list.
    for (qsizetype raiz = 0; raiz < n; ++raiz) {
        if (estado.at(raiz) != Novo)
            continue;
        QList<std::pair<qsizetype, qsizetype>> pilha{{raiz, 0}};
        estado[raiz] = Aberto;
        while (!pilha.isEmpty()) {
            auto& [i, proxima] = pilha.last();
            if (proxima < nomeia.at(i).size()) {
                const qsizetype d = nomeia.at(i).at(proxima++).first;
                if (estado.at(d) == Novo) {
                    estado[d] = Aberto;
                    pilha.append({d, 0});
                }
                continue;
            }
            // Every query it names is done, but one that closes a loop through it (still open),
            // which it does not read.
            LeituraConsulta& l = r.leituras[i];
            l.texto = propria.at(i);
            l.profundidade = leFora.at(i) ? 2 : 1;
            for (const auto& [d, vezes] : nomeia.at(i)) {
                if (estado.at(d) != Feito)
                    continue;
                const LeituraConsulta& ld = r.leituras.at(d);
                l.le << d;
                l.profundidade = std::max(l.profundidade, std::min(ld.profundidade, std::numeric_limits<int>::max() - 1) + 1);
                l.texto = soma(l.texto, produto(ld.texto, vezes));
            }
            estado[i] = Feito;
            r.ordem << i;
            pilha.removeLast();
        }
    }
    return r;
}

QString textoExcesso(ExcessoCadeia e)
{
    switch (e) {
    case ExcessoCadeia::Profunda:
        return QString::fromUtf8("lê consultas que lêem outras consultas em mais de %1 níveis").arg(kMaximaProfundidadeConsultas);
    case ExcessoCadeia::Pesada:
        return QString::fromUtf8("lê outras consultas que, umas através das outras, fariam a base de dados analisar mais de %1 "
                                 "caracteres de instruções")
            .arg(Dinheiro::textoGeral(double(kMaximaCargaConsultas)));
    case ExcessoCadeia::Nenhum:
        break;
    }
    return {};
}

} // namespace ModBD
