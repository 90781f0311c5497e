/*
 * Converts the stored amounts to euros in up to three steps: the articles' prices with the special
 * prices and value discount scales, the current account movements, and the currency of the third
 * parties. The settings and currency rates are read first, then the record of earlier steps
 * decides what still has to run. The movements must come before the third parties, because a
 * movement's rate is found through its third party's currency and the last step overwrites that
 * currency. Amounts and step records are confirmed in one transaction, which is run again from the
 * start after a lock conflict.
 */
#include "data/artigos/ConversaoEuro.h"

#include "data/RepeticaoConflitos.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"

#include <QSqlQuery>
#include <optional>
#include <vector>

namespace ConversaoEuro {

namespace {

using OperacoesPrecos::falha;

const QString kAbortada = QStringLiteral("conversão abortada");
const QString kProtector = QStringLiteral("Protector da base de dados");
const QString kCorrijaMoedas = QStringLiteral("Por favor faça-o em Ficheiros/Tabelas/Moedas.");

// Movements are read a block at a time, by key, so that a large current account is never held
// whole in memory and no row is read while the same statement's table is being written.
constexpr int kBlocoMovimentos = 5000;

// Carries an outcome of the shared price operations over to this namespace's own outcome type, so
// that their refusals and failures can be returned from here.
Desfecho de(const OperacoesPrecos::Desfecho& base)
{
    return OperacoesPrecos::como<Desfecho>(base);
}

Desfecho recusa(const QString& texto, const QString& titulo = kAbortada)
{
    return de(OperacoesPrecos::recusa(texto, titulo));
}

Desfecho falhaBD(const QSqlQuery& q, const QSqlDatabase& db)
{
    return de(falha(q, db));
}

// An amount or a rate as stored; nothing when the row holds no finite number, which the run
// reports (a price assumed 0, a rate missing) instead of converting by it.
std::optional<double> numero(const QVariant& v)
{
    return Dinheiro::numeroGuardado(v);
}

// A code that is Null or no number becomes 0, which the run treats as a currency that was not
// chosen.
int codigo(const QVariant& v)
{
    return int(Dinheiro::inteiroGuardado(v).value_or(0));
}

// The rate and the decimals stay optional so that a missing value can be told from a stored 0: no
// rate and a rate of 0 give different messages, and 0 decimals is a valid setting.
struct LinhaMoeda {
    std::optional<double> cambio;
    std::optional<int> casas;
    QString nome;
};

// The currency of that code; nothing when there is none.
bool leMoeda(int cod, std::optional<LinhaMoeda>& destino, QSqlQuery& q)
{
    // Cleared first because the caller uses one variable for three currencies in turn; without
    // this a missing currency would keep the values of the one before. The return value tells only
    // whether the statement ran: a currency that does not exist answers true with nothing in
    // destino.
    destino.reset();
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_CAMB, MOEDAS_ARRD, MOEDAS_TER FROM vrelmoe WHERE MOEDAS_COD = ?"), {cod}))
        return false;
    if (q.next()) {
        LinhaMoeda m;
        m.cambio = numero(q.value(0));
        if (!q.value(1).isNull())
            m.casas = q.value(1).toInt();
        m.nome = q.value(2).toString().trimmed();
        destino = m;
    }
    return true;
}

// The condition on vrelter that selects the third parties of "Da moeda:" (empty for every
// one), its values appended.
QString condicaoTerceiros(TipoBD tipo, int moeda, QVariantList& valores)
{
    // The values are appended in the order of the question marks, so a caller must add this
    // condition and its values at the same place in its statement. A third party whose currency is
    // Null counts as having none, the same as a stored 0.
    if (moeda == kTodas)
        return {};
    if (moeda == kNenhuma)
        return Dialecto::seNulo(tipo, QStringLiteral("vrelter.CODMOEDATER"), QStringLiteral("0")) + QStringLiteral(" = 0");
    valores << moeda;
    return QStringLiteral("vrelter.CODMOEDATER = ?");
}

QString textoPreco(int n, const QString& artigo)
{
    return QStringLiteral("O preço %1 do artigo ").arg(n) + artigo + QStringLiteral(" não é válido. '0' foi assumido.");
}

// Counts the rows of a statement ("SELECT COUNT(*) ...").
bool contaLinhas(QSqlQuery& q, const QString& sql, const QVariantList& valores, qint64& total)
{
    if (!ModBD::corre(q, sql, valores))
        return false;
    // Adds to the total instead of setting it, so that several counts can be chained; the caller
    // starts it at 0.
    total += q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

// Each step of the conversion, once run, is recorded in the company's parameters, so that no
// second run divides its amounts again: the articles' step as done, the movements' and the
// third parties' steps by the selections of "Da moeda:" they were run for (kTodas covers all).
const QString kPassoArtigos = QStringLiteral("ConversaoEuroArtigos");
const QString kPassoMovimentos = QStringLiteral("ConversaoEuroMovimentos");
const QString kPassoTerceiros = QStringLiteral("ConversaoEuroTerceiros");

bool lePasso(QSqlQuery& q, const QString& chave, QString& dados)
{
    if (!ModBD::corre(q, QStringLiteral("SELECT dados FROM param WHERE chave = ?"), {chave}))
        return false;
    // A missing row, a Null and a blank text give the same empty answer, which means that the step
    // has not been run.
    dados = q.next() && !q.value(0).isNull() ? q.value(0).toString().trimmed() : QString();
    q.finish();
    return true;
}

bool gravaPasso(QSqlQuery& q, TipoBD tipo, const QString& chave, const QString& dados)
{
    // Runs on the caller's statement, inside its transaction, so the record of a step is kept or
    // lost together with the amounts it speaks for.
    return ModBD::corre(q,
                        Dialecto::upsert(tipo, QStringLiteral("param"), {QStringLiteral("chave"), QStringLiteral("dados")},
                                         {QStringLiteral("chave")}),
                        {chave, dados});
}

// The selections a step was run for, from its recorded text ("2;-1").
QList<int> seleccoes(const QString& dados)
{
    // Parts that are no number are skipped and repeated ones are taken once: "2; 5;x;2" gives 2
    // and 5. textoSeleccoes writes the list back in the same form.
    QList<int> r;
    for (const QString& parte : dados.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = parte.trimmed().toInt(&ok);
        if (ok && !r.contains(v))
            r << v;
    }
    return r;
}

QString textoSeleccoes(const QList<int>& s)
{
    QStringList r;
    for (int v : s)
        r << QString::number(v);
    return r.join(QLatin1Char(';'));
}

bool coberta(const QList<int>& feitas, int moeda)
{
    // Choosing kTodas after runs for single currencies is not covered: with 2 and 5 recorded, 2 is
    // covered, while 3 and kTodas are not. Such a run still goes ahead, and condicaoFeitas keeps
    // the rows of 2 and 5 out of it.
    return feitas.contains(kTodas) || feitas.contains(moeda);
}

// The condition on vrelter (possibly a missing row of an outer join) that holds for the third
// parties of the selections already run and for those whose currency is the euro (their
// amounts are in euros), never Null.
QString condicaoFeitas(TipoBD tipo, const QList<int>& feitas, int euro, QVariantList& valores)
{
    // The callers put NOT before this condition, and NOT of a Null would drop the row without
    // notice; taking a Null currency as 0 prevents that. With the euro as 3 and 2 already run, the
    // condition holds for currencies 3 and 2, and the values appended are 3, 2.
    const QString moeda = Dialecto::seNulo(tipo, QStringLiteral("vrelter.CODMOEDATER"), QStringLiteral("0"));
    QStringList partes{moeda + QStringLiteral(" = ?")};
    valores << euro;
    for (int v : feitas) {
        // A movement without a third party also shows currency 0 through the outer join. The test
        // on TIPOTER keeps it apart from a third party without a currency, so that it is not taken
        // as converted by a run for kNenhuma.
        if (v == kNenhuma) {
            partes << QStringLiteral("(vrelter.TIPOTER IS NOT NULL AND ") + moeda + QStringLiteral(" = 0)");
        } else if (v != kTodas) {
            // kTodas adds no condition, because coberta has already stopped the step in that case.
            partes << moeda + QStringLiteral(" = ?");
            valores << v;
        }
    }
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Counts the rows done and reports them with the total. It holds a reference to the progress
// function, which must outlive it, and accepts an empty one.
class Contador {
public:
    explicit Contador(const OperacoesPrecos::Progresso& p) : m_progresso(p) {}
    // Advancing by 0 reports the starting position before the first row is written.
    void defineTotal(qint64 total) { m_total = total; avanca(0); }
    void avanca(qint64 n = 1)
    {
        m_feitas += n;
        // The total is counted before the work starts, so the figure is capped: an eleventh row of
        // a total of 10 is reported as 10 of 10.
        if (m_progresso)
            m_progresso(qMin(m_feitas, m_total), m_total);
    }

private:
    const OperacoesPrecos::Progresso& m_progresso;
    qint64 m_feitas = 0;
    qint64 m_total = 0;
};

} // namespace

ResultadoDe<QList<Moeda>> moedas(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER FROM vrelmoe"), {}))
        return ModBD::falhaDe(q, db);
    QList<Moeda> r;
    while (q.next())
        r << Moeda{codigo(q.value(0)), q.value(1).toString()};
    return r;
}

double converte(double valor, double cambio, int casas)
{
    // The run tests its rates before it comes here: the active currency, the escudo and the
    // movement's own currency are refused or left aside when missing or not above 0.
    return *Dinheiro::converte(valor, cambio, Dinheiro::SemCambio::ContaUm, casas);
}

// One run of the conversion in a transaction of its own.
Desfecho converteUmaVez(QSqlDatabase db, const Opcoes& o, const OperacoesPrecos::Progresso& progresso);

Desfecho converte(QSqlDatabase db, const Opcoes& o, const OperacoesPrecos::Utilizador& utilizador,
                  const OperacoesPrecos::Progresso& progresso)
{
    {
        // Asked once, before the first transaction, and not again when the conversion is repeated
        // after a conflict.
        const OperacoesPrecos::Desfecho p = OperacoesPrecos::verificaPermissao(db, utilizador);
        if (!p)
            return de(p);
    }
    if (o.casas < 2 || o.casas > 4)
        return recusa(QStringLiteral("O número de casas decimais tem de estar entre 2 e 4!"));

    // One transaction, run again from the start when it loses a lock conflict with a desk
    // saving meanwhile ("database is locked", a deadlock, a cluster's certification).
    ModBD::EsperaConflitos espera;
    for (;;) {
        // The outcome is built anew on each attempt, so counts, warnings and report lines of an
        // attempt that lost its conflict are not added to the next one. The progress starts again
        // from 0 as well.
        Desfecho r = converteUmaVez(db, o, progresso);
        if (r || !r.conflito())
            return r;
        // Once no further wait is granted, the conflict is returned as a failure with a message
        // for the user.
        if (!espera.aguarda()) {
            r.mensagem = ModBD::textoFalhaBD(r, db);
            return r;
        }
    }
}

// Reads and checks the settings, works out which steps are left, counts their rows and then runs
// them in order. A return before the confirmation at the end gives up the whole attempt, including
// steps that had finished, so a refusal halfway through the movements also undoes the articles.
Desfecho converteUmaVez(QSqlDatabase db, const Opcoes& o, const OperacoesPrecos::Progresso& progresso)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    Dialecto::Transacao t(db);
    if (!t.activa())
        return de(OperacoesPrecos::falhaTransacao(t, db));
    QSqlQuery q(db);
    // Rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);

    // The settings, locked against a second desk converting at the same time.
    if (!ModBD::corre(q, QStringLiteral("SELECT EURO_ACT, EURO_MDA, EURO_ESC FROM vrelmda") + Dialecto::paraActualizar(tipo), {}))
        return falhaBD(q, db);
    if (!q.next())
        return recusa(QStringLiteral("As moedas ainda não estão configuradas!\nConfigure as moedas em Ficheiros/Tabelas/Moedas."));
    const int activa = codigo(q.value(0));
    const int euro = codigo(q.value(1));
    const int escudo = codigo(q.value(2));
    if (euro == 0)
        return recusa(QStringLiteral("Ainda não definiu a moeda 'Euro'!\n") + kCorrijaMoedas);
    if (activa == 0)
        return recusa(QStringLiteral("Ainda não definiu a moeda 'Actual'!\n") + kCorrijaMoedas);

    std::optional<LinhaMoeda> m;
    if (!leMoeda(activa, m, q))
        return falhaBD(q, db);
    if (!m)
        return recusa(QStringLiteral("A moeda actual já não existe!\nSe está em rede, verifique se algum outro "
                                     "utilizador apagou a moeda actual."));
    // The missing rate is tested before its value is read. This rate converts the prices and
    // scales, so without it the run stops, even when the articles were not chosen.
    if (!m->cambio)
        return recusa(QStringLiteral("Não existe câmbio definido para a moeda actual!"));
    if (*m->cambio <= 0)
        return recusa(QStringLiteral("O câmbio da moeda actual tem de ser maior que 0!\n") + kCorrijaMoedas);
    const double cambioActivo = *m->cambio;

    Desfecho r;
    // A missing or unusable escudo gives a warning here and not a refusal: its rate is needed just
    // for movements that have no rate of their own, and the refusal waits until one of them turns
    // up.
    std::optional<double> cambioEscudo;
    if (!leMoeda(escudo, m, q))
        return falhaBD(q, db);
    if (!m)
        r.avisos << QStringLiteral("A moeda 'Escudo' já não existe!\nSe está em rede, verifique se algum outro "
                                   "utilizador apagou a moeda 'Escudo'.");
    else if (!m->cambio)
        r.avisos << QStringLiteral("Não existe câmbio definido para a moeda 'Escudo'!");
    else if (*m->cambio <= 0)
        r.avisos << QStringLiteral("O câmbio da moeda 'Escudo' tem de ser maior que 0!");
    else
        cambioEscudo = m->cambio;

    // The euro's decimals round the movements; a euro without them keeps its cents.
    int casasEuro = 2;
    if (!leMoeda(euro, m, q))
        return falhaBD(q, db);
    // A missing currency, missing decimals and negative decimals fall back to 2. A stored 0 is
    // accepted and rounds the movements to whole units.
    if (!m)
        r.avisos << QStringLiteral("A moeda 'Euro' já não existe!\nOs movimentos serão arredondados a 2 casas decimais.");
    else if (!m->casas || *m->casas < 0)
        r.avisos << QStringLiteral("Não existem casas decimais definidas para a moeda 'Euro'!\n"
                                   "Os movimentos serão arredondados a 2 casas decimais.");
    else
        casasEuro = *m->casas;

    // The steps already run: none runs twice. A company whose active currency is the euro has
    // had its articles converted, whether or not the run that did it was recorded.
    QString dados;
    if (!lePasso(q, kPassoArtigos, dados))
        return falhaBD(q, db);
    // The text of the record does not matter here, as long as it is not empty.
    const bool artigosFeitos = activa == euro || !dados.isEmpty();
    if (!lePasso(q, kPassoMovimentos, dados))
        return falhaBD(q, db);
    QList<int> movimentosFeitos = seleccoes(dados);
    if (!lePasso(q, kPassoTerceiros, dados))
        return falhaBD(q, db);
    QList<int> terceirosFeitos = seleccoes(dados);
    // A step runs when it was asked for and is not covered by its record. One that was asked for
    // but is already done leaves a line in the report and does not stop the others.
    const bool artigos = o.artigos && !artigosFeitos;
    const bool contasCorrentes = o.contasCorrentes && !coberta(movimentosFeitos, o.moeda);
    const bool terceiros = o.terceiros && !coberta(terceirosFeitos, o.moeda);
    if (o.artigos && !artigos)
        r.linhas << (activa == euro
                         ? QStringLiteral("->A moeda 'Actual' é igual à moeda 'Euro'. Os artigos e descontos não serão convertidos.")
                         : QStringLiteral("->Os artigos e descontos já foram convertidos. Não serão convertidos de novo."));
    if (o.contasCorrentes && !contasCorrentes)
        r.linhas << QStringLiteral("->Os movimentos das contas correntes destes terceiros já foram convertidos. "
                                   "Não serão convertidos de novo.");
    if (o.terceiros && !terceiros)
        r.linhas << QStringLiteral("->As fichas destes terceiros já foram convertidas. Não serão convertidas de novo.");

    // What the run will go through, for the progress bar.
    Contador contador(progresso);
    qint64 total = 0;
    QVariantList valoresTer;
    const QString condTer = condicaoTerceiros(tipo, o.moeda, valoresTer);
    // Outer joins keep the movements whose third party or currency no longer exists; they come
    // with a Null rate and are converted at the escudo's rate.
    const QString deMovimentos = QStringLiteral(
        " FROM (vrelmov LEFT OUTER JOIN vrelter ON vrelmov.MV_TIPO = vrelter.TIPOTER AND vrelmov.MV_COD = vrelter.CODTER)"
        " LEFT OUTER JOIN vrelmoe ON vrelter.CODMOEDATER = vrelmoe.MOEDAS_COD");
    // The movements of the selection, but those of the third parties already converted or in euros.
    QStringList partesMov;
    QVariantList valoresMov;
    if (!condTer.isEmpty()) {
        // Keeps movements without a third party out of a run for one selection, since a missing
        // currency would otherwise pass for kNenhuma. They are taken in the run for kTodas, where
        // condTer is empty.
        partesMov << QStringLiteral("vrelter.TIPOTER IS NOT NULL AND ") + condTer;
        valoresMov << valoresTer;
    }
    // The values follow the conditions: those of the selection first, then the euro and the
    // selections already run. For currency 2 with the euro as 3 and 5 recorded, the values are 2,
    // 3, 5.
    partesMov << QStringLiteral("NOT ") + condicaoFeitas(tipo, movimentosFeitos, euro, valoresMov);
    const QString condMov = partesMov.join(QStringLiteral(" AND "));
    if (artigos) {
        // The three counts use the same conditions as the reads of the articles' step below; a
        // change to one has to be made in the other.
        if (!contaLinhas(q, QStringLiteral("SELECT COUNT(*) FROM vrelart"), {}, total)
            || !contaLinhas(q, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_PRECO IS NOT NULL"), {}, total)
            || !contaLinhas(q, QStringLiteral("SELECT COUNT(*) FROM vrelesc WHERE ESC_TIPO = ? AND ESC_PERC IS NOT NULL"),
                            {QStringLiteral("V")}, total))
            return falhaBD(q, db);
    }
    if (contasCorrentes
        && !contaLinhas(q, QStringLiteral("SELECT COUNT(*)") + deMovimentos + (condMov.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condMov),
                        valoresMov, total))
        return falhaBD(q, db);
    contador.defineTotal(total);

    // The writes have a statement of their own, apart from q, which does the reading.
    QSqlQuery u(db);
    if (artigos) {
        // Articles, by code.
        struct Artigo {
            QString codigo;
            std::optional<double> precos[3];
        };
        // The articles are read whole into memory before the first update, so that the table is
        // not written while it is being read.
        std::vector<Artigo> artigos;
        if (!ModBD::corre(q, QStringLiteral("SELECT ART_COD, ART_PRC1, ART_PRC2, ART_PRC3 FROM vrelart ORDER BY ART_COD"), {}))
            return falhaBD(q, db);
        while (q.next())
            artigos.push_back({q.value(0).toString(), {numero(q.value(1)), numero(q.value(2)), numero(q.value(3))}});
        for (const Artigo& a : artigos) {
            QVariantList v;
            for (int i = 0; i < 3; ++i) {
                // A price that is no finite number is stored as 0 and named in the report, and the
                // article's other prices are converted as usual.
                if (!a.precos[i]) {
                    r.linhas << textoPreco(i + 1, a.codigo);
                    v << 0.0;
                } else {
                    v << converte(*a.precos[i], cambioActivo, o.casas);
                }
            }
            // The code comes last, after the three prices, to match the order of the question
            // marks.
            v << a.codigo;
            if (!ModBD::corre(u, QStringLiteral("UPDATE vrelart SET ART_PRC1 = ?, ART_PRC2 = ?, ART_PRC3 = ? WHERE ART_COD = ?"), v))
                return falhaBD(u, db);
            ++r.artigos;
            contador.avanca();
        }

        // Special prices: a Null one stays Null.
        struct Especial {
            // The four key columns are kept as read and bound back unchanged, so that the update
            // finds the same row.
            QVariant tipo, cod, fam, art;
            double preco;
        };
        std::vector<Especial> especiais;
        if (!ModBD::corre(q, QStringLiteral("SELECT DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO FROM vreldte "
                                            "WHERE DTE_PRECO IS NOT NULL"), {}))
            return falhaBD(q, db);
        while (q.next())
            especiais.push_back({q.value(0), q.value(1), q.value(2), q.value(3), Dinheiro::valorGuardado(q.value(4))});
        for (const Especial& e : especiais) {
            if (!ModBD::corre(u, QStringLiteral("UPDATE vreldte SET DTE_PRECO = ? WHERE DTE_TIPO = ? AND DTE_COD = ? "
                                                "AND DTE_FAM = ? AND DTE_ART = ?"),
                              {converte(e.preco, cambioActivo, o.casas), e.tipo, e.cod, e.fam, e.art}))
                return falhaBD(u, db);
            ++r.precosEspeciais;
            contador.avanca();
        }

        // Value discount scales; percentage scales keep their values.
        std::vector<std::pair<QString, double>> escaloes;
        if (!ModBD::corre(q, QStringLiteral("SELECT ESC_COD, ESC_PERC FROM vrelesc WHERE ESC_TIPO = ? AND ESC_PERC IS NOT NULL"),
                          {QStringLiteral("V")}))
            return falhaBD(q, db);
        while (q.next())
            escaloes.emplace_back(q.value(0).toString(), Dinheiro::valorGuardado(q.value(1)));
        for (const auto& [cod, valor] : escaloes) {
            if (!ModBD::corre(u, QStringLiteral("UPDATE vrelesc SET ESC_PERC = ? WHERE ESC_COD = ?"),
                              {converte(valor, cambioActivo, o.casas), cod}))
                return falhaBD(u, db);
            ++r.escaloes;
            contador.avanca();
        }

        // The euro becomes the active currency.
        if (!ModBD::corre(u, QStringLiteral("UPDATE vrelmda SET EURO_ACT = ?"), {euro}))
            return falhaBD(u, db);
        if (!gravaPasso(u, tipo, kPassoArtigos, QStringLiteral("1")))
            return falhaBD(u, db);
        r.moedaActivaMudou = true;
    }

    if (contasCorrentes) {
        // Movements, a block at a time by key, each by the rate of its third party's currency.
        struct Movimento {
            QVariant chave;
            QString documento;
            std::optional<double> valor, valorAberto, cambio;
            QString moeda;
        };
        const QString selecao = QStringLiteral("SELECT vrelmov.MV_NR, vrelmov.MV_DO, vrelmov.MV_VAL, vrelmov.MV_VALI_AB, "
                                               "vrelmoe.MOEDAS_CAMB, vrelmoe.MOEDAS_TER")
                              + deMovimentos;
        // Not valid until the first block has been read, so the first block has no lower limit.
        // Later ones continue after the last key, and this holds because neither the key nor the
        // columns of the selection change during this step.
        QVariant ultima;
        std::vector<Movimento> bloco;
        bloco.reserve(kBlocoMovimentos);
        for (;;) {
            QStringList cond;
            QVariantList valores;
            if (!condMov.isEmpty()) {
                cond << condMov;
                valores << valoresMov;
            }
            if (ultima.isValid()) {
                cond << QStringLiteral("vrelmov.MV_NR > ?");
                valores << ultima;
            }
            // The order by key is what makes the limit work: without it a block could leave out
            // lower keys, and the next one would pass over them.
            const QString sql = Dialecto::primeiras(
                tipo,
                selecao + (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND ")))
                    + QStringLiteral(" ORDER BY vrelmov.MV_NR"),
                kBlocoMovimentos);
            if (!ModBD::corre(q, sql, valores))
                return falhaBD(q, db);
            bloco.clear();
            while (q.next())
                bloco.push_back({q.value(0), q.value(1).toString(), numero(q.value(2)), numero(q.value(3)),
                                 numero(q.value(4)), q.value(5).toString().trimmed()});
            q.finish();
            // Reached when there are no movements left after a full block: 10000 movements give
            // two full blocks and an empty third. With 12000, the third block holds 2000 and the
            // test at the end of the loop stops the reading.
            if (bloco.empty())
                break;
            ultima = bloco.back().chave;
            for (const Movimento& mv : bloco) {
                double cambio = 0;
                if (!mv.cambio) {
                    // Refusing here gives up the movements already updated in this attempt, so the
                    // accounts are not left partly in euros.
                    if (!cambioEscudo)
                        return recusa(QStringLiteral("Não existe cliente, moeda ou câmbio para o movimento ") + mv.documento
                                      + QStringLiteral(", e a moeda 'Escudo' não tem câmbio válido.\n") + kCorrijaMoedas);
                    cambio = *cambioEscudo;
                    r.linhas << QStringLiteral("->Não existe cliente, moeda ou câmbio para o movimento ") + mv.documento
                                    + QStringLiteral(". A moeda 'Escudo' foi assumida.");
                } else if (*mv.cambio <= 0) {
                    // A rate that exists but is 0 or less is refused and not replaced by the
                    // escudo's, because the currency is known and its rate has to be corrected.
                    return recusa(QStringLiteral("O câmbio da moeda '") + mv.moeda
                                  + QStringLiteral("' tem de ser maior que 0!\n") + kCorrijaMoedas);
                } else {
                    cambio = *mv.cambio;
                }
                double valor = 0;
                if (!mv.valor)
                    r.linhas << QStringLiteral("->O movimento ") + mv.documento
                                    + QStringLiteral(" não possui um valor pago válido. '0' foi assumido.");
                else
                    valor = converte(*mv.valor, cambio, casasEuro);
                // An open amount that is no number becomes 0 as well, but without a line in the
                // report.
                const double aberto = mv.valorAberto ? converte(*mv.valorAberto, cambio, casasEuro) : 0.0;
                if (!ModBD::corre(u, QStringLiteral("UPDATE vrelmov SET MV_VAL = ?, MV_VALI_AB = ? WHERE MV_NR = ?"),
                                  {valor, aberto, mv.chave}))
                    return falhaBD(u, db);
                ++r.movimentos;
                contador.avanca();
            }
            if (static_cast<int>(bloco.size()) < kBlocoMovimentos)
                break;
        }
        // kTodas replaces the earlier selections, as it covers them. Another selection is added to
        // the list and cannot be there already, because a covered one does not reach this step.
        if (o.moeda == kTodas)
            movimentosFeitos = {kTodas};
        else
            movimentosFeitos << o.moeda;
        if (!gravaPasso(u, tipo, kPassoMovimentos, textoSeleccoes(movimentosFeitos)))
            return falhaBD(u, db);
    }

    if (terceiros) {
        // The euro as the currency of the chosen third parties, but only where their movements
        // are in euros now: with the movements left as they were, a third party that has any
        // keeps its currency, which is what tells the amounts of those movements.
        const QString comMovimentos = QStringLiteral("EXISTS (SELECT 1 FROM vrelmov WHERE vrelmov.MV_TIPO = vrelter.TIPOTER "
                                                     "AND vrelmov.MV_COD = vrelter.CODTER)");
        QStringList cond;
        QVariantList valores = valoresTer;
        if (!condTer.isEmpty())
            cond << condTer;
        bool todos = true;
        // This list includes the selection just converted above, so when both steps run together
        // no third party is held back. It stays uncovered when the movements were not asked for.
        if (!coberta(movimentosFeitos, o.moeda)) {
            QStringList comMov = cond;
            comMov << comMovimentos;
            // A separate copy of the selection's values, because the selection appears twice in
            // the final condition: once by itself and once inside the part that is excluded.
            QVariantList valoresComMov = valoresTer;
            QString mantidos = comMov.join(QStringLiteral(" AND "));
            // Third parties whose movements were converted by an earlier run, or are in euros
            // already, are not held back.
            mantidos += QStringLiteral(" AND NOT ") + condicaoFeitas(tipo, movimentosFeitos, euro, valoresComMov);
            if (!ModBD::corre(q, QStringLiteral("SELECT TIPOTER, CODTER FROM vrelter WHERE ") + mantidos
                                     + QStringLiteral(" ORDER BY TIPOTER, CODTER"),
                              valoresComMov))
                return falhaBD(q, db);
            while (q.next()) {
                todos = false;
                r.linhas << QStringLiteral("->O terceiro ") + q.value(0).toString().trimmed() + QLatin1Char(' ')
                                + q.value(1).toString()
                                + QStringLiteral(" tem movimentos que não foram convertidos. A sua moeda não foi alterada.");
            }
            q.finish();
            // Excludes exactly the third parties just reported. For currency 2, the euro as 3 and
            // no earlier run, the values become 2 for the selection and 2, 3 for the exclusion.
            cond << QStringLiteral("NOT (") + mantidos + QLatin1Char(')');
            valores << valoresComMov;
        }
        const QString onde = cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
        // Counted before the update, because the new currency would take the changed rows out of a
        // condition on the old one.
        qint64 n = 0;
        if (!contaLinhas(q, QStringLiteral("SELECT COUNT(*) FROM vrelter") + onde, valores, n))
            return falhaBD(q, db);
        // The new currency is the first question mark of the update, ahead of those of the
        // condition: the example above binds 3, 2, 2, 3.
        QVariantList comEuro{euro};
        comEuro << valores;
        if (!ModBD::corre(u, QStringLiteral("UPDATE vrelter SET CODMOEDATER = ?") + onde, comEuro))
            return falhaBD(u, db);
        r.terceiros = static_cast<int>(n);
        // Done for the selection once no third party of it kept its currency.
        if (todos) {
            if (o.moeda == kTodas)
                terceirosFeitos = {kTodas};
            else
                terceirosFeitos << o.moeda;
            if (!gravaPasso(u, tipo, kPassoTerceiros, textoSeleccoes(terceirosFeitos)))
                return falhaBD(u, db);
        }
    }

    // Both statements are released before the transaction is confirmed, so that no open read
    // remains at that point.
    q.finish();
    u.finish();
    // The counts and report lines in r are returned once the transaction is confirmed. A failure
    // here is returned in their place, and the caller repeats the run if it was a conflict.
    if (!t.confirma())
        return de(OperacoesPrecos::falhaTransacao(t, db));
    return r;
}

} // namespace ConversaoEuro
