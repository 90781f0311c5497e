// The integration of 2,000 delivery notes of 10 lines each, of 200 customers, into one invoice
// per customer in the detailed mode with "Altera preços" (every line priced again from the
// customer's level, special prices and discount levels): on SQLite always, and on MariaDB when
// the OVINTRA_TEST_MYSQL_* variables name a server. Each iteration integrates every note
// (IntegracaoGuias::integra: checks, candidates, lines, one transaction per customer with its
// number, header, lines, links and posting); between iterations, untimed, the invoices, links
// and postings are removed and the counter put back. The target: 10 s at most on each kind.
#include "BasesBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/documentos/IntegracaoGuias.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// The check in integra compares against kTerceiros * kGuiasPorTerceiro, here 200 * 10 = 2,000
// notes, and 20,000 lines go in with them. The size can be changed here alone as long as the
// notes' dates stay inside the range chosen in integra.
constexpr int kTerceiros = 200;
constexpr int kGuiasPorTerceiro = 10;
constexpr int kLinhas = 10;
constexpr int kArtigos = 100;
// These two codes keep source and result apart in the same tables: desfaz deletes by kFactura, so
// the two must differ or the notes would go with the invoices.
constexpr int kGuia = 5;
constexpr int kFactura = 1;
const QDate kData(2024, 3, 1);

// Runs one statement on a query of its own and, on failure, prints the SQL with its placeholders,
// not the bound values, so callers need only pass the false on.
bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v = {})
{
    QSqlQuery q(db);
    if (Dialecto::corre(q, sql, v))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Fills one company inside a single transaction. Every failed insert returns before confirma, so a
// partly filled company is reported as a failure.
bool preenche(QSqlDatabase db)
{
    Dialecto::Transacao t(db);
    for (int a = 0; a < kArtigos; ++a)
        if (!corre(db,
                   QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_PRC1, ART_PRC2, ART_PRC3, ART_IVA) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("A%1").arg(a), QStringLiteral("Artigo %1").arg(a), 1 + a % 5, 10.0 + a, 11.0 + a,
                    12.0 + a, a % 2 ? 23 : 6}))
            return false;
    // The codes D5 and V1 are the ones the vreldte rows of each customer name below, so they have
    // to be changed together.
    if (!corre(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES ('D5', 'P', 5), ('V1', 'V', 1)")))
        return false;
    // Runs on across customers and is never reset, which keeps header keys and note numbers
    // unique: customer 1 has keys 1 to 10, customer 200 has 1991 to 2000.
    qint64 chave = 0;
    // The order must match the values streamed into v for each line: 22 columns, so 220 values for
    // a note of 10 lines.
    QStringList colunasLinha{QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"),
                             QStringLiteral("ARMAZEM_LS"), QStringLiteral("TIPO_DOC_LS"), QStringLiteral("NRDOC_LS"),
                             QStringLiteral("TIPTER_LS"), QStringLiteral("NRCLI_LS"), QStringLiteral("LINHA_DOC_LS"),
                             QStringLiteral("CODART_LS"), QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"),
                             QStringLiteral("MEDIDA1_LS"), QStringLiteral("MEDIDA2_LS"), QStringLiteral("PRECO_LS"),
                             QStringLiteral("IVA_LS"), QStringLiteral("DESC1_LS"), QStringLiteral("DESC2_LS"),
                             QStringLiteral("COMV_LS"), QStringLiteral("Encom_LS"), QStringLiteral("nserie"),
                             QStringLiteral("Ret")};
    // The three special prices go to articles c, c + 7 and c + 13, wrapped at kArtigos: customer
    // 95 gets A95, A2 and A8.
    for (int c = 1; c <= kTerceiros; ++c) {
        if (!corre(db,
                   QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODMOEDATER, CONDTER, DESC1TER, DESC2TER, "
                                  "PRECOTER) VALUES ('CLI', ?, ?, 1, 2, 2, 1, 2)"),
                   {c, QStringLiteral("Cliente %1").arg(c)}))
            return false;
        // Its own discount level, one family's, and special prices for three articles.
        if (!corre(db,
                   QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, DTE_FAMD1, "
                                  "DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO) VALUES "
                                  "('CLI', ?, 0, '', 'D5', '', '', '', '', '', 0), "
                                  "('CLI', ?, 2, '', '', '', 'V1', '', '', '', 0), "
                                  "('CLI', ?, 0, ?, '', '', '', '', '', '', 8.5), "
                                  "('CLI', ?, 0, ?, '', '', '', '', '', '', 9.5), "
                                  "('CLI', ?, 0, ?, '', '', '', '', 'D5', '', 7.25)"),
                   {c, c, c, QStringLiteral("A%1").arg(c % kArtigos), c, QStringLiteral("A%1").arg((c + 7) % kArtigos), c,
                    QStringLiteral("A%1").arg((c + 13) % kArtigos)}))
            return false;
        for (int g = 0; g < kGuiasPorTerceiro; ++g) {
            ++chave;
            const QDate d = kData.addDays(g);
            const QString numero = QString::number(2024000000 + chave);
            double base23 = 0, base6 = 0;
            QVariantList v;
            for (int l = 0; l < kLinhas; ++l) {
                // Steps of 3 share no factor with 100, so a note never repeats an article. Note 1
                // takes A7, A10, A13 and so on to A34.
                const int a = int((chave * 7 + l * 3) % kArtigos);
                const double qtd = 1 + l % 4;
                // Equals the article's ART_PRC1. The parity of a picks the VAT rate here just as
                // it did in vrelart, so line, article and header totals agree.
                const double preco = 10.0 + a;
                (a % 2 ? base23 : base6) += qtd * preco;
                v << chave << l + 1 << d << 1 << kGuia << numero << QStringLiteral("CLI") << c << l + 1
                  << QStringLiteral("A%1").arg(a) << QStringLiteral("Artigo %1").arg(a) << qtd << 0 << 0 << preco
                  << (a % 2 ? 23 : 6) << 0 << 0 << 0 << QString() << QString() << 0;
            }
            // For note 1 the bases are 261 at 23% and 448 at 6%, giving 321.03 + 474.88 = 795.91.
            const double liquido = base23 * 1.23 + base6 * 1.06;
            if (!corre(db,
                       QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                      "NRCLI_S, ARMAZEM_S, NRVEND_S, COMV_S, MOEDA_S, CAMBIO_S, CONDPAG_S, NOME_CLIENTE_S, "
                                      "MARCA_S, TBINC_TD_1, TBTAX_TD_1, TBINC_TD_2, TBTAX_TD_2, LIQU_TD) "
                                      "VALUES (?, ?, ?, ?, 'CLI', ?, 1, 0, 0, 1, 1, 2, ?, 0, ?, 23, ?, 6, ?)"),
                       {chave, kGuia, numero, d, c, QStringLiteral("Cliente %1").arg(c), base23, base6, liquido}))
                return false;
            QSqlQuery q(db);
            // All lines of a note go in one statement, whose row count kLinhas must equal the
            // number of turns of the loop above.
            if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrellinstk"), colunasLinha, kLinhas), v)) {
                std::fprintf(stderr, "lines: %s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
    }
    return t.confirma();
}

// What a run leaves, taken away so that the next finds every note again.
bool desfaz(QSqlDatabase db)
{
    // The chain stops at the first failure, and confirma comes last, so it is reached only when
    // every step worked. vreltrf and vrelmov can be emptied whole because preenche puts nothing in
    // them. Any further table that integra comes to write must be undone here too.
    Dialecto::Transacao t(db);
    return corre(db, QStringLiteral("DELETE FROM vrellinstk WHERE TIPO_DOC_LS = ?"), {kFactura})
        && corre(db, QStringLiteral("DELETE FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura})
        && corre(db, QStringLiteral("DELETE FROM vreltrf")) && corre(db, QStringLiteral("DELETE FROM vrelmov"))
        && corre(db, QStringLiteral("DELETE FROM vreldocnum WHERE DOC_CODSTK = ?"), {kFactura})
        && corre(db, QStringLiteral("UPDATE vreldocstk SET DOC_NUM = 0 WHERE DOC_COD = ?"), {kFactura}) && t.confirma();
}

void integra(benchmark::State& state, QSqlDatabase db)
{
    IntegracaoGuias::Escolhas e;
    e.iTipoOrigem = kGuia;
    e.iTipoFinal = kFactura;
    e.sTipoTer = QStringLiteral("CLI");
    // The notes are dated 1 to 10 March, inside this range, and the integration date of 31 March
    // follows them all.
    e.dDe = kData;
    e.dAte = kData.addMonths(1);
    e.dDataInt = QDate(2024, 3, 31);
    e.modo = IntegracaoGuias::Modo::Detalhada;
    e.bAlteraPrecos = true;
    IntegracaoGuias::Contexto ctx;
    ctx.iCodUtil = 1;
    int documentos = 0;
    for (auto _ : state) {
        // The undo also runs before the first iteration, when it finds nothing to delete, and its
        // time is left out of the figure.
        state.PauseTiming();
        if (!desfaz(db)) {
            state.SkipWithError("the previous run could not be undone");
            break;
        }
        state.ResumeTiming();
        const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(db, e, ctx);
        // A run that integrates fewer notes than were written would look fast, so it counts as an
        // error. The refusal text is read only when there is a refusal; otherwise the message and
        // the log are shown.
        if (!r || r.recusado() || r.iGuias != kTerceiros * kGuiasPorTerceiro) {
            state.SkipWithError(qPrintable(r.recusado() ? r.recusa->texto : r.mensagem + r.registo.join(QLatin1Char('\n'))));
            break;
        }
        documentos = r.iDocumentos;
    }
    // Holds the count of the last good iteration and stays 0 if none succeeded; it is reported,
    // not checked.
    state.counters["documentos"] = documentos;
    state.counters["guias"] = kTerceiros * kGuiasPorTerceiro;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    return benchbases::correEmpresas(
        QStringLiteral("bench_integracaoguias"), pasta.path(), preenche,
        [](const QString& tipo, QSqlDatabase db) {
            // Registering runs nothing yet, so the lambda keeps its own copy of the connection
            // handle for later. Iterations are fixed at 3, and wall time is used because a
            // database server's work would not show in this process's CPU time.
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("integracao_detalhada_reprecada/") + tipo),
                                         [db](benchmark::State& s) { integra(s, db); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
        },
        QStringLiteral("%1 delivery notes of %2 lines, %3 customers").arg(kTerceiros * kGuiasPorTerceiro).arg(kLinhas).arg(kTerceiros));
}
