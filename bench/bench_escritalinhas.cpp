// What the lines' index by code upper-cased and date (ix_artmaiusdata, an index on an
// expression that older SQLite company databases have until the upgrade drops it) cost every
// writer of document lines, measured beside the same writes without it in one run, on two
// SQLite company databases made alike (write-ahead log, full sync, as the program opens its
// files) but for that index:
//   - 1-line and 20-line invoices through the editor's save (Movimentos::gravaMovimento: the
//     checks, numbering, header, lines, posting, one transaction per document);
//   - 200,000 line rows in multi-row statements of 200 in one transaction, as a bulk writer of
//     lines (an import, an integration) writes them.
// The two databases alternate in rounds; the report gives the medians of wall time and of this
// process's CPU time of each, and their ratios (without the index / with it). The servers never
// had that index (their collation gives the order from the index by code and date).
//
//   bench_escritalinhas [documentos por ronda] [rondas] [linhas do escritor em massa]
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/documentos/GravacaoMovimento.h"
#include "FacturasBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using benchfacturas::cpuAgora;
using benchfacturas::kData;
using benchfacturas::kTipo;

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The company of benchfacturas, with or without the index on the lines' upper-cased article
// and date.
bool preparaEmpresa(QSqlDatabase db, bool comIndice, QString& erro)
{
    if (!benchfacturas::preparaEmpresa(db, erro))
        return false;
    QSqlQuery q(db);
    if (comIndice && !q.exec(QStringLiteral("CREATE INDEX vrellinstk_ix_artmaiusdata ON vrellinstk (UPPER(CODART_LS), DATA_DOC_LS)"))) {
        erro = q.lastError().text();
        return false;
    }
    return true;
}

// One invoice of n lines through the editor's save, its articles spread over 5,000 codes.
bool gravaFactura(QSqlDatabase db, int linhas, qint64& feitos, QString& erro)
{
    const qint64 base = feitos * 7;
    return benchfacturas::grava(db, linhas, feitos, erro, [base](int i) { return QStringLiteral("ART%1").arg((base + i) % 5000); });
}

// n line rows in statements of 200, in one transaction; each round adds its rows to those of
// the rounds before, alike on both databases.
bool escreveLinhas(QSqlDatabase db, int n, qint64& base, QString& erro)
{
    const QStringList colunas{QStringLiteral("CAB_NUMERO"),  QStringLiteral("CAB_LINHA"),     QStringLiteral("CODART_LS"),
                              QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                              QStringLiteral("TIPTER_LS"),   QStringLiteral("NRCLI_LS"),      QStringLiteral("NRDOC_LS"),
                              QStringLiteral("DATA_DOC_LS"), QStringLiteral("TIPO_DOC_LS"),   QStringLiteral("ARMAZEM_LS")};
    if (!db.transaction()) {
        erro = db.lastError().text();
        return false;
    }
    const int lote = 200;
    for (int inicio = 0; inicio < n; inicio += lote) {
        const int k = std::min(lote, n - inicio);
        QVariantList v;
        for (int i = inicio; i < inicio + k; ++i) {
            const qint64 doc = base + i / 10;
            v << doc << (i % 10) + 1 << QStringLiteral("ART%1").arg((i * 7) % 10000, 5, 10, QLatin1Char('0'))
              << QStringLiteral("Artigo") << 2.0 << 12.5 << QStringLiteral("CLI") << 1 << QString::number(doc)
              << kData.addDays(i % 300) << 802 << 1;
        }
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrellinstk"), colunas, k), v)) {
            erro = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        erro = db.lastError().text();
        return false;
    }
    base += n / 10 + 1;
    return true;
}

struct Medida {
    QList<double> parede, cpu;
};

// Runs one writer on each database, alternating, rounds + 1 times (the first warms up).
bool alterna(const char* nome, QSqlDatabase sem, QSqlDatabase com, int rondas, double porUnidade,
             const std::function<bool(QSqlDatabase, int, QString&)>& escreve)
{
    Medida ms, mc;
    QString erro;
    for (int r = 0; r < rondas + 1; ++r) {
        for (int lado = 0; lado < 2; ++lado) {
            // The side that goes first changes every round.
            const bool comIndice = (lado + r) % 2 == 1;
            QElapsedTimer t;
            t.start();
            const double c0 = cpuAgora();
            if (!escreve(comIndice ? com : sem, comIndice ? 1 : 0, erro)) {
                std::fprintf(stderr, "%s: %s\n", nome, qPrintable(erro));
                return false;
            }
            const double parede = double(t.nsecsElapsed()) / 1e3 / porUnidade, cpu = (cpuAgora() - c0) / porUnidade;
            if (r > 0) {
                Medida& m = comIndice ? mc : ms;
                m.parede << parede;
                m.cpu << cpu;
            }
        }
    }
    const double ps = mediana(ms.parede), pc = mediana(mc.parede), cs = mediana(ms.cpu), cc = mediana(mc.cpu);
    std::printf("%-34s without %9.1f us wall %9.1f us CPU | with %9.1f us wall %9.1f us CPU | without/with %.3f wall %.3f CPU\n",
                nome, ps, cs, pc, cc, pc > 0 ? ps / pc : 0, cc > 0 ? cs / cc : 0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documentos = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int rondas = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int linhasMassa = argc > 3 ? std::max(10, atoi(argv[3])) : 200000;
    QTemporaryDir dir;
    bool ok = true;
    {
        QSqlDatabase sem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sem"));
        sem.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
        sem.open();
        QSqlDatabase com = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("com"));
        com.setDatabaseName(dir.filePath(QStringLiteral("vrel2.db")));
        com.open();
        QString erro;
        if (!preparaEmpresa(sem, false, erro) || !preparaEmpresa(com, true, erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        std::printf("SQLite (WAL, full sync): per document or per line row, median of %d rounds; "
                    "\"with\" has ix_artmaiusdata\n", rondas);
        qint64 feitos[2] = {0, 0};
        for (int linhas : {1, 20}) {
            const QByteArray nome = QByteArray::number(linhas) + "-line invoice save";
            ok = alterna(nome.constData(), sem, com, rondas, documentos,
                         [&](QSqlDatabase db, int lado, QString& e) {
                             for (int i = 0; i < documentos; ++i)
                                 if (!gravaFactura(db, linhas, feitos[lado], e))
                                     return false;
                             return true;
                         })
              && ok;
        }
        qint64 base[2] = {10000000, 10000000};
        const QByteArray nome = QByteArray::number(linhasMassa) + " line rows, one transaction";
        ok = alterna(nome.constData(), sem, com, rondas, linhasMassa,
                     [&](QSqlDatabase db, int lado, QString& e) { return escreveLinhas(db, linhasMassa, base[lado], e); })
          && ok;
        sem.close();
        com.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sem"));
    QSqlDatabase::removeDatabase(QStringLiteral("com"));
    return ok ? 0 : 1;
}
