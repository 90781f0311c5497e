// Opening the search dialogs over a company of 50,000 third parties of one type and 50,000
// articles (OVINTRA_BENCH_PESQUISA_LINHAS changes the count), on SQLite always and on MariaDB
// when the OVINTRA_TEST_MYSQL_* variables name a server:
//   AbreTerceiros   FrmLocaliza in return mode for the customers: made, shown offscreen, its
//                   first screen of rows (sorted by name) read and painted, closed.
//   AbreArtigos     FrmLocArt: the same for the articles.
//   FiltraNome      a name typed into the name's filter cell of the open customer list until
//                   the rows that hold it anywhere are read and painted ("contains", with an
//                   apostrophe: every row tested).
// Target: a dialog opens at once (under 100 ms) whatever the number of rows.
// Figures on the development machine (RelWithDebInfo, a machine shared with other builds,
// median of 5 repetitions):
//   AbreTerceiros/sqlite   14.8 ms     AbreTerceiros/mariadb   16.9 ms
//   AbreArtigos/sqlite     17.1 ms     AbreArtigos/mariadb     13.5 ms
//   FiltraNome/sqlite      10.7 ms     FiltraNome/mariadb      80.6 ms   (5 rows of 50,000)
#include "BasesBench.h"
#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_PESQUISA_LINHAS");
    return n > 0 ? n : 50000;
}

// Names from accented first names and surnames; every 10,000th customer "O'Neil".
bool preenche(QSqlDatabase db, int linhas)
{
    const QStringList nomes = {QStringLiteral("Álvaro"), QStringLiteral("João"), QStringLiteral("Conceição"),
                               QStringLiteral("Inês"), QStringLiteral("José"), QStringLiteral("Maria"),
                               QStringLiteral("Luís"), QStringLiteral("António"), QStringLiteral("Fátima")};
    const QStringList apelidos = {QStringLiteral("Gonçalves"), QStringLiteral("Simões"), QStringLiteral("Araújo"),
                                  QStringLiteral("Assunção"), QStringLiteral("Lopes"), QStringLiteral("Magalhães"),
                                  QStringLiteral("Brandão"), QStringLiteral("Sá")};
    if (!db.transaction())
        return false;
    const int lote = 200;
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList terceiros, artigos;
        for (int i = inicio; i < inicio + n; ++i) {
            const QString apelido = i % 10000 == 7 ? QStringLiteral("O'Neil") : apelidos.at((i / 9) % apelidos.size());
            const QString nome = nomes.at(i % nomes.size()) + QLatin1Char(' ') + apelido + QLatin1Char(' ') + QString::number(i);
            terceiros << QStringLiteral("CLI") << i << nome << QStringLiteral("Lisboa") << 1;
            artigos << QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')) << (QStringLiteral("Artigo ") + nome) << i * 0.5;
        }
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelter"),
                                                           {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"),
                                                            QStringLiteral("NOMETER"), QStringLiteral("MORADA3TER"),
                                                            QStringLiteral("CODMOEDATER")},
                                                           n),
                             terceiros)
            || !Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelart"),
                                                              {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"),
                                                               QStringLiteral("ART_PRC1")},
                                                              n),
                                artigos)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool esperaLinhas(QDialog& d, const Grelhas::ModeloConsulta* m)
{
    QElapsedTimer t;
    t.start();
    while (m && m->rowCount() == 0 && m->erro().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (auto* g = d.findChild<Grelhas::Grelha*>())
        g->tabela()->viewport()->repaint();
    return m && m->rowCount() > 0;
}

void abreTerceiros(benchmark::State& estado, QSqlDatabase db)
{
    for (auto _ : estado) {
        FrmLocaliza f(db);
        f.STab = QStringLiteral("terceiros");
        f.sTipoter = QStringLiteral("CLI");
        f.show();
        if (!esperaLinhas(f, f.modelo())) {
            estado.SkipWithError("no rows");
            break;
        }
        f.reject();
    }
}

void abreArtigos(benchmark::State& estado, QSqlDatabase db)
{
    for (auto _ : estado) {
        FrmLocArt f(db);
        f.show();
        if (!esperaLinhas(f, f.modelo())) {
            estado.SkipWithError("no rows");
            break;
        }
        f.reject();
    }
}

void filtraNome(benchmark::State& estado, QSqlDatabase db)
{
    FrmLocaliza f(db);
    f.STab = QStringLiteral("terceiros");
    f.sTipoter = QStringLiteral("CLI");
    f.show();
    esperaLinhas(f, f.modelo());
    f.grelha()->defineAtrasoFiltro(0);
    f.findChild<QCheckBox*>(QStringLiteral("ckContem"))->setChecked(true);
    QLineEdit* e = f.findChild<QLineEdit*>(QStringLiteral("filtro_NOMETER"));
    int achadas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        e->setText(QStringLiteral("o'neil"));
        f.grelha()->tabela()->viewport()->repaint();
        estado.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        achadas = f.modelo()->rowCount();
        e->clear();
    }
    estado.counters["linhas"] = achadas;
    f.reject();
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("AbreTerceiros/") + kind), abreTerceiros, db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("AbreArtigos/") + kind), abreArtigos, db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("FiltraNome/") + kind), filtraNome, db)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    ModMain::ctx().sAppPath = pasta.path();   // where the dialog keeps its list arrangements
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_pesquisa"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 third parties and %1 articles in each database").arg(linhas));
}
