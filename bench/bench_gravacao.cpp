// The time of a document save (numbering, header, current-account posting and, with "1",
// immediate settlement, each document in its own transaction) against the same statements sent
// as plain SQL text on the same kind of connection in the same run: on SQLite (write-ahead log,
// full sync, as the program opens its files) always, and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server. The runs alternate in rounds, and the report
// gives the median time per document of each and their ratio.
//
//   bench_gravacao [documentos por ronda] [rondas]
#include "BasesBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ResultadoBD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTipo = 1;   // the model's invoice: yearly numbering, posts to the current account
// GravaDocumento is never given this value; the plain statements write it as MV_CDL. The two sides
// post the same movement only while it equals the code the save uses for documents of type kTipo.
constexpr int kCdl = 1001;
constexpr int kCdlLiquidacao = 1;
// The plain statements spell this date out as literals ('2024-03-05', DOC_ANO 2024, MV_MES 3,
// numbers from 2024000001), so a change here has to be repeated in Simples::grava.
const QDate kData(2024, 3, 5);

// Passed to GravaDocumento as the callback that writes the header under the key and number handed
// to it. Customer, currency, exchange rate and total must stay equal to those in the header insert
// of Simples::grava, or the two sides would store different documents.
Resultado escreveCabecalho(QSqlDatabase db, const QVariant& chave, const QString& numero)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, "
                                     "NRCLI_S, MOEDA_S, CAMBIO_S, LIQU_TD, MARCA_S) VALUES (?, ?, ?, ?, 'CLI', 1, 1, 1, 123.45, 0)"),
                      {chave, kData, kTipo, numero}))
        return ModBD::falhaDe(q, db);
    return {};
}

bool preparaEmpresa(QSqlDatabase db, QString& erro)
{
    // The functions that open the connections in main do not check the outcome of open(), so a
    // failed connection is noticed here, while lastError() still holds the reason.
    if (!db.isOpen()) {
        erro = db.lastError().text();
        return false;
    }
    Dialecto::preparaSessao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    QSqlQuery q(db);
    // Customer CLI/1 is the third party of each header written by both sides, and the join on
    // vrelter in the plain statements finds its currency through this row.
    return q.exec(QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODMOEDATER) VALUES ('CLI', 1, 'Cliente', 1)"));
}

// One document through the program's save.
bool gravaServico(QSqlDatabase db, bool liquida, QString& erro)
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = kTipo;
    d.dData = kData;
    if (liquida)
        d.iCdlLiquidacao = kCdlLiquidacao;
    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreveCabecalho);
    if (!g)
        erro = g.texto();
    return bool(g);
}

// The same statements as plain SQL text, with the values the save would find written in: the
// harness keeps the next number and keys itself, and reads every row the save reads.
class Simples {
public:
    // m_tipo is read from m_db because the db argument has already been moved from. This relies on
    // m_db being declared before m_tipo, since members are initialised in declaration order.
    explicit Simples(QSqlDatabase db) : m_db(std::move(db)), m_tipo(Dialecto::tipoDe(m_db)) {}

    bool grava(bool liquida, QString& erro)
    {
        const bool sqlite = m_tipo == TipoBD::SQLite;
        // Text that the dialect supplies for locking the rows read. It is appended to the reads
        // that a later write depends on, including the two MAX subqueries.
        const QString bloqueio = Dialecto::paraActualizar(m_tipo);
        // The count of documents done stands in for the counter read from the database: with
        // m_feitos at 0 the number is 2024000001, and the next document gets 2024000002.
        const qint64 numero = 2024000001 + m_feitos;
        const QString n = QStringLiteral("'%1'").arg(numero);
        const qint64 chave = m_feitos + 1;
        // Movements are counted apart from documents because a settled document takes two keys.
        // With settlement, the third document starts with m_movimentos at 4 and writes movements 5
        // and 6.
        const qint64 mov = m_movimentos + 1;
        QStringList l;
        // IMMEDIATE takes SQLite's write lock at the start, before the reads; a plain BEGIN there
        // would wait until the first write to ask for it. MariaDB does not accept the keyword.
        l << (sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        // The type's row with its counter and the highest keys, in one locked read.
        l << QStringLiteral("SELECT d.DOC_NUM, d.DOC_AUTONUM, d.DOC_EXT, d.DOC_MOVCCO, d.DOC_TIPO, d.DOC_TIPO2, n.DOC_CODSTK, "
                            "n.DOC_ULTNUM, (SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk%2), CASE WHEN d.DOC_MOVCCO > 1000 THEN (SELECT "
                            "MAX(MV_NR) FROM vrelmov%2) END FROM vreldocstk d LEFT JOIN vreldocnum n ON n.DOC_CODSTK = d.DOC_COD AND "
                            "n.DOC_ANO = 2024 AND n.DOC_MES = (CASE WHEN UPPER(TRIM(d.DOC_AUTONUM)) = 'M' THEN 3 ELSE 0 END) "
                            "AND UPPER(TRIM(d.DOC_AUTONUM)) IN ('A', 'M') WHERE d.DOC_COD = %1")
                     .arg(kTipo)
                     .arg(bloqueio)
                 + bloqueio;
        l << QStringLiteral("SELECT 1 FROM vrelcabstk WHERE TIPO_DOC_S = %1 AND NRDOC_S = %2").arg(kTipo).arg(n);
        // A fresh database has no counter row for this type and year, so the first document
        // inserts it and the later ones update it. In the UPDATE the markers appear in reverse
        // order, but arg() fills the lowest number first, so %1 is still the type.
        l << (m_feitos == 0 ? QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) "
                                             "VALUES (%1, 2024, 0, %2)").arg(kTipo).arg(numero)
                            : QStringLiteral("UPDATE vreldocnum SET DOC_ULTNUM = %2 WHERE DOC_CODSTK = %1 AND DOC_ANO = 2024 "
                                             "AND DOC_MES = 0").arg(kTipo).arg(numero));
        l << QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, "
                            "MOEDA_S, CAMBIO_S, LIQU_TD, MARCA_S) VALUES (%1, '2024-03-05', %2, %3, 'CLI', 1, 1, 1, 123.45, 0)")
                 .arg(chave).arg(kTipo).arg(n);
        l << QStringLiteral("SELECT h.TIPTER_S, h.NRCLI_S, h.NRDOC_S, h.DATA_DOC_S, h.LIQU_TD, h.MOEDA_S, h.CAMBIO_S, "
                            "h.TIPO_DOC_S, ter.CODTER, ter.CODMOEDATER, m.MOEDAS_CAMB, m.MOEDAS_ARRD FROM vrelcabstk h "
                            "LEFT JOIN vrelter ter ON ter.TIPOTER = h.TIPTER_S AND ter.CODTER = h.NRCLI_S "
                            "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = ter.CODMOEDATER WHERE h.CHAVE_CABECALHO = %1")
                 .arg(chave);
        l << QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, "
                            "MV_VAL, MV_MOEDA) VALUES (%1, 'CLI', 3, '2024-03-05', 1, %2, '', %3, 0, 123.45, 1)")
                 .arg(mov).arg(n).arg(kCdl);
        if (liquida) {
            // Looks for settlements already made against this document. The number is new, so no
            // row is expected, but the cost of the search is part of the comparison.
            l << QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_TIPO = 'CLI' AND MV_COD = 1 AND MV_CDL = %1 AND MV_DO = %2 "
                                "AND MV_NCDL_AB = %3 AND MV_NDOC_AB = %2 ORDER BY MV_NR")
                     .arg(kCdlLiquidacao).arg(n).arg(kCdl) + bloqueio;
            // The settlement repeats the posting's amount under the next movement key, with MV_TRG
            // 1, and points back to the posting through its document number and kCdl in the _AB
            // columns.
            l << QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, "
                                "MV_VAL, MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, MV_DATA_AB, MV_VALI_AB, MV_DTVC_AB, MV_TREG_AB) "
                                "VALUES (%1, 'CLI', 3, '2024-03-05', 1, %2, '', %3, 1, 123.45, 1, %2, %4, '2024-03-05', "
                                "123.45, NULL, 0)")
                     .arg(mov + 1).arg(n).arg(kCdlLiquidacao).arg(kCdl);
        }
        l << QStringLiteral("COMMIT");
        QSqlQuery q(m_db);
        for (const QString& s : std::as_const(l)) {
            if (!q.exec(s)) {
                erro = q.lastError().text() + QStringLiteral(": ") + s;
                return false;
            }
            // Fetches every column of every row, so that the time includes bringing the results
            // over and not just running the statement.
            while (q.isSelect() && q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    (void)q.value(i);
            }
        }
        // The counters advance only once COMMIT has succeeded, so they keep matching the rows
        // stored; a failure returns earlier and mede then ends the run.
        ++m_feitos;
        m_movimentos += liquida ? 2 : 1;
        return true;
    }

private:
    QSqlDatabase m_db;
    TipoBD m_tipo;
    // Both counts start at zero, so an object of this class needs a freshly created database and
    // must be the only writer of documents in it.
    qint64 m_feitos = 0;
    qint64 m_movimentos = 0;
};

double mediana(QList<double> v)
{
    // Sorts its own copy. With an even count it takes the upper of the two middle values: for four
    // rounds, the third smallest.
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Rounds of documentos saves each way, alternating; the median microseconds per document.
bool mede(const QString& nome, QSqlDatabase servico, QSqlDatabase simples, bool liquida, int documentos, int rondas)
{
    // Created once for all rounds, warm-up included, because its numbers and keys must carry on
    // from the documents already stored.
    Simples s(simples);
    QList<double> tServico, tSimples;
    QString erro;
    for (int r = 0; r < rondas + 1; ++r) {   // the first round warms up
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < documentos; ++i)
            if (!gravaServico(servico, liquida, erro)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        // Nanoseconds to microseconds, then per document; main keeps documentos at 1 or more, so
        // the division is defined.
        const double a = double(t.nsecsElapsed()) / 1000.0 / documentos;
        t.restart();
        for (int i = 0; i < documentos; ++i)
            if (!s.grava(liquida, erro)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        const double b = double(t.nsecsElapsed()) / 1000.0 / documentos;
        if (r > 0) {
            tServico << a;
            tSimples << b;
        }
    }
    const double ms = mediana(tServico), mp = mediana(tSimples);
    // A ratio above 1 means that the save takes longer than the plain statements.
    std::printf("%-44s save %8.1f us/doc   plain SQL %8.1f us/doc   ratio %.2f\n",
                qPrintable(nome + (liquida ? QStringLiteral(", with settlement") : QStringLiteral(", posting only"))), ms,
                mp, ms / mp);
    return true;
}

using benchbases::apagaBaseMariaDB;
using benchbases::criaBaseMariaDB;
using benchbases::ligaMariaDB;

// Runs one comparison on two fresh databases made by abre, then closes them.
bool compara(const QString& nome, const std::function<QSqlDatabase(const QString&)>& abre, bool liquida, int documentos,
             int rondas)
{
    const QString a = QStringLiteral("bench_servico"), b = QStringLiteral("bench_simples");
    bool ok = false;
    {
        // The order matters: abre is called for the save first and for the plain SQL second, and
        // main's lambdas count the calls to give each connection its own database.
        QSqlDatabase servico = abre(a), simples = abre(b);
        QString erro;
        ok = preparaEmpresa(servico, erro) && preparaEmpresa(simples, erro);
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
        else
            ok = mede(nome, servico, simples, liquida, documentos, rondas);
        servico.close();
        simples.close();
    }
    // The inner block has ended by now, so its QSqlDatabase handles are gone; Qt warns that a
    // connection is still in use if it is removed while a copy exists.
    QSqlDatabase::removeDatabase(a);
    QSqlDatabase::removeDatabase(b);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which becomes 1 here, so "abc" runs one document
    // per round.
    const int documentos = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int rondas = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    bool ok = true;
    for (const bool liquida : {false, true}) {
        QTemporaryDir dir;
        int n = 0;
        // The call stands before "&& ok" so that a failed comparison does not stop the following
        // ones from running; the failure still reaches the exit code.
        ok = compara(QStringLiteral("SQLite (WAL, full sync)"),
                     [&](const QString& conexao) {
                         QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
                         db.setDatabaseName(dir.filePath(QStringLiteral("vrel%1.db").arg(++n)));
                         db.open();
                         return db;
                     },
                     liquida, documentos, rondas)
          && ok;
    }
    if (qEnvironmentVariableIsEmpty("OVINTRA_TEST_MYSQL_PORT")) {
        std::printf("MariaDB: OVINTRA_TEST_MYSQL_PORT is not set, not measured\n");
    } else {
        const QStringList bases{QStringLiteral("teste_bench_servico"), QStringLiteral("teste_bench_simples")};
        for (const bool liquida : {false, true}) {
            // Repeated for each of the two comparisons, since preparaEmpresa and the counters in
            // Simples both start from an empty database.
            for (const QString& b : bases)
                ok = criaBaseMariaDB(b) && ok;
            int n = 0;
            // n++ % 2 gives the first connection teste_bench_servico and the second
            // teste_bench_simples.
            ok = compara(QStringLiteral("MariaDB (plain text protocol)"),
                         [&](const QString& conexao) { return ligaMariaDB(conexao, bases.at(n++ % 2)); }, liquida,
                         documentos, rondas)
              && ok;
        }
        apagaBaseMariaDB(bases);
    }
    return ok ? 0 : 1;
}
