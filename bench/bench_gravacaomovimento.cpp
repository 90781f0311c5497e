// The time of saving a 20-line invoice through the editor's save (Movimentos::gravaMovimento:
// the checks, numbering, header, lines, posting, in one transaction) against the same
// statements sent as plain SQL text (the values written in) in one transaction each, on the same kind of connection in
// the same run: SQLite (write-ahead log, as the program opens its files) always, and MariaDB
// when the OVINTRA_TEST_MYSQL_* variables name a server. The runs alternate in rounds; the
// report gives the median documents per second of each and their cost ratio.
//
//   bench_gravacaomovimento [documentos por ronda] [rondas]
#include "BasesBench.h"
#include "FacturasBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoColacao.h"
#include "data/Esquema.h"
#include "data/documentos/GravacaoMovimento.h"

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

using benchfacturas::kData;
using benchfacturas::kTipo;
// Both ways write this many lines, and the report prints the same constant, so the two costs and
// the label stay in step when it changes.
constexpr int kLinhas = 20;

using benchfacturas::preparaEmpresa;

// One invoice through the editor's save.
bool gravaServico(QSqlDatabase db, qint64& feitos, QString& erro)
{
    return benchfacturas::grava(db, kLinhas, feitos, erro);
}

// The same statements as plain SQL text: the checks' one read, the type's row read locked with
// its counter, the highest keys, the closing date, the third party and the proposed number, the
// counter, the header, the lines (in one statement on MariaDB, one a line on SQLite, as the
// program writes them) and the posting; the harness keeps the next number and keys itself.
class Simples {
public:
    // The database kind is read once from the connection and then picks the locking suffixes, the
    // form of BEGIN and the way the lines are inserted.
    explicit Simples(QSqlDatabase db) : m_db(std::move(db)), m_tipo(Dialecto::tipoDe(m_db)) {}

    // Builds the whole document as a list of finished SQL texts and then runs them in order on one
    // query, stopping at the first error. The text building is inside the measured time.
    bool grava(QString& erro)
    {
        const bool sqlite = m_tipo == TipoBD::SQLite;
        // These two suffixes come from the dialect, so the same read can be written for either
        // engine. The first goes on the type's row and the highest-key reads, the second on the
        // closing-date read.
        const QString bl = Dialecto::paraActualizar(m_tipo);
        const QString pa = Dialecto::paraPartilhar(m_tipo);
        // Number and key both follow from the count of documents saved: with m_feitos at 2 they
        // are 2024000003 and 3. They are not taken from the database, so the tables must hold no
        // other documents with those values.
        const qint64 numero = 2024000001 + m_feitos;
        const QString n = QStringLiteral("'%1'").arg(numero);
        const qint64 chave = m_feitos + 1;
        // Order matters here: the checks' read comes before BEGIN and so stays outside the
        // transaction, while everything after it up to COMMIT is inside. The checks look up the
        // previous number, which for the first document is 2024000000 and matches nothing; the
        // left joins from a one-row table still give a row.
        QStringList l;
        // The checks.
        l << QStringLiteral("SELECT t.TIPOTER, t.PLAFONTER, t.desactivado, t.CODMOEDATER, m.MOEDAS_CAMB, m.MOEDAS_ARRD, "
                            "dm.MOEDAS_COD, d.DOC_COD, d.DOC_AUTONUM, d.DOC_EXT, d.DOC_MOVCCO, d.DOC_TIPO, d.DOC_TIPO2, "
                            "p.CodUtil, p.PermC, p.PermA, cd.CONDE_COD, cd.CONDE_DIA, pr.fecho, pv.DATA_DOC_S, "
                            "(SELECT COUNT(*) FROM vreliva WHERE ABS(TAX_IVA - 6) < 0.0001), "
                            "(SELECT COUNT(*) FROM vreliva WHERE ABS(TAX_IVA - 23) < 0.0001) FROM (SELECT 1 AS um) u "
                            "LEFT JOIN vrelter t ON t.TIPOTER = 'CLI' AND t.CODTER = 1 "
                            "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER LEFT JOIN vrelmoe dm ON dm.MOEDAS_COD = 1 "
                            "LEFT JOIN vreldocstk d ON d.DOC_COD = 1 "
                            "LEFT JOIN vrelperm p ON p.CodUtil = 1 AND p.Doc = 0 AND p.Tabela = 4 "
                            "LEFT JOIN vrelcond cd ON cd.CONDE_COD = 2 LEFT JOIN vrelprmstk pr ON 1 = 1 "
                            "LEFT JOIN vrelcabstk pv ON pv.TIPO_DOC_S = 1 AND pv.NRDOC_S = '%1'")
                 .arg(numero - 1);
        // The writes.
        l << (sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        // This tail and the next one each end with the parenthesis that closes a scalar subquery
        // opened by the text put in front of them, such as "(SELECT ter.CODTER".
        const QString ter = QStringLiteral(" FROM vrelter ter WHERE ter.TIPOTER = 'CLI' AND ter.CODTER = 1 LIMIT 1)");
        const QString moe = QStringLiteral(" FROM vrelter ter JOIN vrelmoe m ON m.MOEDAS_COD = ter.CODMOEDATER "
                                           "WHERE ter.TIPOTER = 'CLI' AND ter.CODTER = 1 LIMIT 1)");
        // Each arg call applies only to the literal it is attached to, so %1 is the locking suffix
        // in the first piece and the document number in the last. The counter row is joined for
        // month 3 when the type numbers by 'M' and month 0 for 'A'; with no such row its columns
        // come back null.
        l << QStringLiteral("SELECT d.DOC_NUM, d.DOC_AUTONUM, d.DOC_EXT, d.DOC_MOVCCO, d.DOC_TIPO, d.DOC_TIPO2, n.DOC_CODSTK, "
                            "n.DOC_ULTNUM, (SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk%1), CASE WHEN d.DOC_MOVCCO > 1000 THEN (SELECT MAX(MV_NR) FROM "
                            "vrelmov%1) END, (SELECT fecho FROM vrelprmstk LIMIT 1%2), (SELECT ter.CODTER")
                     .arg(bl, pa)
                 + ter + QStringLiteral(", (SELECT ter.CODMOEDATER") + ter + QStringLiteral(", (SELECT m.MOEDAS_CAMB") + moe
                 + QStringLiteral(", (SELECT m.MOEDAS_ARRD") + moe
                 + QStringLiteral(", (SELECT 1 FROM vrelcabstk WHERE TIPO_DOC_S = 1 AND NRDOC_S = %1 LIMIT 1) "
                                  "FROM vreldocstk d LEFT JOIN vreldocnum n ON n.DOC_CODSTK = d.DOC_COD AND n.DOC_ANO = 2024 "
                                  "AND n.DOC_MES = (CASE WHEN UPPER(TRIM(d.DOC_AUTONUM)) = 'M' THEN 3 ELSE 0 END) AND "
                                  "UPPER(TRIM(d.DOC_AUTONUM)) IN ('A', 'M') WHERE d.DOC_COD = 1")
                       .arg(n)
                 + bl;
        // The first document creates the counter row for 2024 and the later ones update it, so
        // this choice relies on m_feitos starting at 0 with no counter row there yet.
        l << (m_feitos == 0 ? QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) "
                                             "VALUES (1, 2024, 0, %1)").arg(numero)
                            : QStringLiteral("UPDATE vreldocnum SET DOC_ULTNUM = %1 WHERE DOC_CODSTK = 1 AND DOC_ANO = 2024 "
                                             "AND DOC_MES = 0").arg(numero));
        // Names and values grow in parallel strings, matched only by position: a column added to
        // one needs its value at the same place in the other.
        QString cols = QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, ARMAZEM_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, ARMAZEM_2, "
                                      "NRVEND_S, COMV_S, MOEDA_S, GREM_S, NENC_S, DESC1_S, DESC2_S, PORTES_S, CONDPAG_S, "
                                      "MEIOEXP_S, HORA_SAIDA_S, HORA_CHEGADA_S, LOCAL_CARGA_S, LOCAL_DESCARGA_S, "
                                      "DATA_DOCUMENTO_S, NOME_CLIENTE_S, MORADA_CLIENTE_S, ENDERECO1_CLIENTE_S, "
                                      "ENDERECO2_CLIENTE_S, CONTRIBUINTE_S, UTILIZADOR_S, Obs, matricula");
        QString vals = QStringLiteral("%1, '2024-03-05', 1, 1, %2, 'CLI', 1, 0, 0, 0, 1, '', '', 0, 0, 0, 2, 0, 0, 0, '', '', "
                                      "'2024-03-05', 'Cliente', '', '', '', '', 1, '', ''").arg(chave).arg(n);
        // Adds nine groups of three columns, 27 in all; one arg call fills every %1 in the
        // literal, giving TBINC_TD_1, TBTAX_TD_1 and TBIVA_TD_1 for i = 1.
        for (int i = 1; i <= 9; ++i) {
            cols += QStringLiteral(", TBINC_TD_%1, TBTAX_TD_%1, TBIVA_TD_%1").arg(i);
            vals += QStringLiteral(", 10.5, 23, 2.42");
        }
        cols += QStringLiteral(", CAMBIO_S, ILIQ_TD, TOTINC_TD, TOTIVA_TD, DSCFIN_TD, DSCLIN_TD, LIQU_TD, PerRet, ValRet, "
                               "dataent, MARCA_S, MARCA_DESPEJOS_S, datcria");
        vals += QStringLiteral(", 1, 100, 100, 15, 0, 0, 115, 0, 0, NULL, 0, 0, '2024-03-05 10:00:00'");
        // The two-argument arg replaces both markers in one pass, so nothing inside the column or
        // value text is taken for a marker.
        l << QStringLiteral("INSERT INTO vrelcabstk (%1) VALUES (%2)").arg(cols, vals);
        QStringList linhas;
        for (int i = 0; i < kLinhas; ++i)
            linhas << QStringLiteral("(%1, %2, 1, 1, %3, 'CLI', 1, %2, 'ART%4', 'Artigo %4', %5, 0, 0, %6, %7, 0, 0, 0, "
                                     "'2024-03-05', '', 0, '', 0, '', '', 0)")
                          .arg(chave).arg(i + 1).arg(n).arg(i).arg(1 + i % 3).arg(2.5 + i).arg(i % 2 ? 23 : 6);
        const QString insercao = QStringLiteral(
            "INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, ARMAZEM_LS, TIPO_DOC_LS, NRDOC_LS, TIPTER_LS, "
            "NRCLI_LS, LINHA_DOC_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, MEDIDA1_LS, MEDIDA2_LS, "
            "PRECO_LS, IVA_LS, DESC1_LS, DESC2_LS, COMV_LS, DATA_DOC_LS, Encom_LS, Encomt_ls, nserie, Ret, "
            "Cor, Tamanho, Custo) VALUES ");
        // With 20 lines this makes 27 statements a document on SQLite and 8 on MariaDB, counting
        // BEGIN and COMMIT.
        if (sqlite) {
            for (const QString& linha : std::as_const(linhas))
                l << insercao + linha;
        } else {
            l << insercao + linhas.join(QStringLiteral(", "));
        }
        // The posting takes the document's key as its own number, and its 115 equals the LIQU_TD
        // written in the header.
        l << QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, "
                            "MV_VAL, MV_MOEDA, MV_DTV) VALUES (%1, 'CLI', 3, '2024-03-05', 1, %2, '', 1001, 0, 115, 1, "
                            "'2024-04-04')")
                 .arg(chave).arg(n);
        l << QStringLiteral("COMMIT");
        QSqlQuery q(m_db);
        for (const QString& s : std::as_const(l)) {
            if (!q.exec(s)) {
                erro = q.lastError().text() + QStringLiteral(": ") + s;
                return false;
            }
            // Every value of every row is fetched, although none is used, so that the cost of
            // reading the results is part of the time.
            while (q.isSelect() && q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    (void)q.value(i);
        }
        // Reached only after COMMIT has succeeded, so a failed document does not use up its number
        // and key.
        ++m_feitos;
        return true;
    }

private:
    QSqlDatabase m_db;
    TipoBD m_tipo;
    qint64 m_feitos = 0;
};

// Sorts its own copy. An even count gives the upper of the two middle values, index 2 of 4, and an
// empty list gives 0.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Times the two ways in turn within each round, so a slow spell of the machine tends to touch
// both. The counters live across rounds, which keeps numbers and keys from repeating; the first
// failed save ends the measurement without a report.
bool mede(const QString& nome, QSqlDatabase servico, QSqlDatabase simples, int documentos, int rondas)
{
    Simples s(simples);
    QList<double> tServico, tSimples;
    QString erro;
    qint64 feitos = 0;
    // The warm-up round still writes its documents: 200 a round and 5 rounds leave 1200 invoices
    // in each database.
    for (int r = 0; r < rondas + 1; ++r) {   // the first round warms up
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < documentos; ++i)
            if (!gravaServico(servico, feitos, erro)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        // Seconds per document; the restart below keeps this half out of the plain SQL time.
        const double a = double(t.nsecsElapsed()) / 1e9 / documentos;
        t.restart();
        for (int i = 0; i < documentos; ++i)
            if (!s.grava(erro)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        const double b = double(t.nsecsElapsed()) / 1e9 / documentos;
        if (r > 0) {
            tServico << a;
            tSimples << b;
        }
    }
    // The medians are times, inverted only for printing: 0.002 s against 0.001 s shows as 500 and
    // 1000 doc/s with a cost ratio of 2.00, so above 1 the editor's save is the slower.
    const double ms = mediana(tServico), mp = mediana(tSimples);
    std::printf("%-32s %d-line invoices: save %8.1f doc/s   plain SQL %8.1f doc/s   cost ratio %.2f\n", qPrintable(nome),
                kLinhas, 1.0 / ms, 1.0 / mp, ms / mp);
    return true;
}

// Calls abre twice, first for the editor's save and then for plain SQL, and the callers' counters
// rely on that order to give each its own database.
bool compara(const QString& nome, const std::function<QSqlDatabase(const QString&)>& abre, int documentos, int rondas)
{
    const QString a = QStringLiteral("bench_servico"), b = QStringLiteral("bench_simples");
    bool ok = false;
    {
        // The inner block makes these handles go out of scope before removeDatabase, which Qt
        // requires to be called with no QSqlDatabase still using the connection.
        QSqlDatabase servico = abre(a), simples = abre(b);
        QString erro;
        ok = preparaEmpresa(servico, erro) && preparaEmpresa(simples, erro);
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
        else
            ok = mede(nome, servico, simples, documentos, rondas);
        servico.close();
        simples.close();
    }
    QSqlDatabase::removeDatabase(a);
    QSqlDatabase::removeDatabase(b);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is zero, negative or not a number becomes 1, so the division per document
    // is never by zero.
    const int documentos = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int rondas = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    bool ok = true;
    {
        // The directory outlives compara, which closes both connections, and is removed with its
        // files at the end of this block.
        QTemporaryDir dir;
        int n = 0;
        ok = compara(QStringLiteral("SQLite (WAL)"),
                     [&](const QString& conexao) {
                         // The counter is captured by reference, so the two calls open vrel1.db
                         // and vrel2.db.
                         QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
                         db.setDatabaseName(dir.filePath(QStringLiteral("vrel%1.db").arg(++n)));
                         db.open();
                         return db;
                     },
                     documentos, rondas);
    }
    if (!benchbases::mariaDBPedida()) {
        std::printf("MariaDB: OVINTRA_TEST_MYSQL_PORT is not set, not measured\n");
    } else {
        const QStringList bases{QStringLiteral("teste_bench_servico"), QStringLiteral("teste_bench_simples")};
        // The call stands before "&& ok" so that the second database is created even when
        // something earlier failed; the comparison below does the same.
        for (const QString& b : bases)
            ok = benchbases::criaBaseMariaDB(b) && ok;
        int n = 0;
        ok = compara(QStringLiteral("MariaDB (plain text protocol)"),
                     [&](const QString& conexao) { return benchbases::ligaMariaDB(conexao, bases.at(n++ % 2)); },
                     documentos, rondas)
          && ok;
        benchbases::apagaBaseMariaDB(bases);
    }
    // Any failed part gives exit code 1, while a MariaDB run that was not asked for does not count
    // as a failure.
    return ok ? 0 : 1;
}
