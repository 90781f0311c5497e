// The edges of a restore, each told true. An archive's queries are held to what the program
// writes: no more than a company keeps, none longer than the query window saves, an entry no
// larger than those make; what is left out is told by reason in a few names and a count, and the
// rest of the archive restores. The query window keeps the same bounds (on the query as the
// database keeps it, and two desks saving at once), and a company at both bounds restores whole
// from its own backup; what the SQL console makes beyond them is told when the backup is made,
// and a query over another query comes back with it. A restore cancelled at every step up to the
// swap, and while the swap waits for a desk, leaves the company as it was, value by value, its
// queries, own tables and layouts too. On SQLite: the refusal for want of disk space gives the
// space free and the space needed (on a small disk of its own), which is then enough, and a
// damaged company file that another desk holds is never emptied before the restore holds it,
// what it held kept beside it with its log. On SQLite and MariaDB, both key forms.
// OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "data/CadeiasConsultas.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoVistas.h"
#include "data/administracao/ConsolaSql.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace tst_restaurolimites {

namespace {

using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;
using testsupport::escreveFicheiro;
using testsupport::leFicheiro;

bool sqlite(const QString& tipo) { return tipo == QLatin1String("sqlite"); }

// A SELECT of exactly n characters, which both kinds keep as written.
QString selectDe(qsizetype n)
{
    const QString cabeca = QStringLiteral("select '"), cauda = QStringLiteral("' AS `a`");
    return cabeca + QString(n - cabeca.size() - cauda.size(), QLatin1Char('x')) + cauda;
}

// The archive again with its queries entry replaced by the bytes given (added when it has none).
QString comConsultas(const QString& original, const QString& pasta, const QByteArray& consultas)
{
    const QString dentro = pasta + QStringLiteral("/dentro");
    QDir(dentro).removeRecursively();
    if (!Arquivo::extrai(original, dentro) || !escreveFicheiro(QDir(dentro).filePath(Copias::entradaConsultas(7)), consultas))
        return {};
    CZip z;
    z.setZipFile(pasta + QStringLiteral("/forjado.zip"));
    for (const QString& n : QDir(dentro).entryList(QDir::Files))
        z.AddFileSpec(QDir(dentro).filePath(n));
    return z.Zip() == CZip::Ok ? z.ZipFile() : QString();
}

QByteArray listaConsultas(const QList<std::pair<QString, QString>>& consultas)
{
    QJsonArray a;
    for (const auto& [nome, select] : consultas)
        a.append(QJsonObject{{QStringLiteral("nome"), nome}, {QStringLiteral("select"), select}});
    return QJsonDocument(QJsonObject{{QStringLiteral("consultas"), a}}).toJson(QJsonDocument::Compact);
}

// The archive of a backup (in a folder of pasta) with those queries in place of its own, restored
// over company 7: the restore's outcome.
Resultado restauraComConsultas(const QString& original, const QString& pasta, const QList<std::pair<QString, QString>>& consultas)
{
    const QString arquivo = comConsultas(original, pasta, listaConsultas(consultas));
    if (arquivo.isEmpty())
        return Resultado::falha(QStringLiteral("the archive with the queries could not be written"));
    testsupport::fechaLigacoesPartilhadas();
    return Copias::restaura(copiasteste::ambiente(), {arquivo, 7, false, kAdmin});
}

// The numbers -1, -2, ... separated by commas, as many as fit in n characters.
QString listaNegativos(qsizetype n)
{
    QString r = QStringLiteral("-1");
    for (int k = 2;; ++k) {
        const QString mais = QStringLiteral(", -%1").arg(k);
        if (r.size() + mais.size() > n)
            return r;
        r += mais;
    }
}

// The queries that cost a restore most to check, n of them: chains, each query reading the next
// in the order of their names (the worst order for making them one after another), the last of
// each chain reading the families: chains of as many levels as a query may read through others
// ("cadeia"), one chain of all ("sem quebras"), one whose queries name the next twice, in an IN
// list ("em listas IN"), or once in a SELECT padded to nearly 64 KiB with a condition that holds
// over a list of thousands of numbers ("acolchoada"); or queries of 64 KiB, each naming thousands of qualified names that no table
// has.
QList<std::pair<QString, QString>> consultasCarasDe(const QString& caso, int n)
{
    QList<std::pair<QString, QString>> l;
    if (caso.startsWith(QLatin1String("cadeia"))) {
        const bool emLista = caso.contains(QLatin1String("listas IN")), acolchoada = caso.contains(QLatin1String("acolchoada"));
        const bool quebrada = !emLista && !acolchoada && !caso.contains(QLatin1String("sem quebras"));
        for (int i = 1; i <= n; ++i) {
            const QString seguinte = QStringLiteral("C%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            QString select = QStringLiteral("SELECT a FROM %1").arg(seguinte);
            if (i == n || (quebrada && i % ModBD::kMaximaProfundidadeConsultas == 0))
                select = QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam");
            else if (emLista)
                select += QStringLiteral(" WHERE a IN (SELECT a FROM %1)").arg(seguinte);
            else if (acolchoada)
                select += QStringLiteral(" WHERE a NOT IN (%1)").arg(listaNegativos(ModBD::kMaximoTextoConsulta - 40 - select.size()));
            l << std::pair{QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), select};
        }
        return l;
    }
    for (int i = 1; i <= n; ++i) {
        QString select = QStringLiteral("SELECT x0.a");
        for (int k = 1; select.size() + 40 < ModBD::kMaximoTextoConsulta; ++k)
            select += QStringLiteral(", q%1x%2.a").arg(i).arg(k);
        select += QStringLiteral(" FROM vrelfam x0");
        l << std::pair{QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')), select};
    }
    return l;
}

// A connection of its own to company 7, as the program opens it.
struct Ligacao {
    ModBD::LigacaoTemporaria l{QStringLiteral("limites")};
    QSqlDatabase db;
    Ligacao()
    {
        auto d = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
        if (d && d->open() && Dialecto::preparaSessao(*d))
            db = *d;
    }
    ~Ligacao() { db = QSqlDatabase(); }
};

// The company's queries: each name and its SELECT as the database keeps it.
QMap<QString, QString> consultasDe(QSqlDatabase db)
{
    QMap<QString, QString> r;
    const auto vistas = Dialecto::vistas(db);
    for (const QString& v : vistas ? *vistas : QStringList{QStringLiteral("<ilegíveis>")}) {
        const auto d = Dialecto::definicaoVista(db, v);
        r.insert(v, d ? *d : QStringLiteral("<ilegível>"));
    }
    return r;
}

// What a restore could change: every table of company 7 value by value with its counter, its
// queries, its layout, and what a run leaves behind (working folders, server databases, guards).
struct Estado {
    copiasteste::EmpresaLida tabelas;
    QMap<QString, QString> consultas;
    QByteArray formato;
    QStringList restos;
};
Estado leEstado(const QString& dados, const QString& formatos)
{
    Estado e;
    {
        Ligacao l;
        if (!l.db.isOpen())
            return e;
        if (auto t = copiasteste::leEmpresa(l.db))
            e.tabelas = *t;
        e.consultas = consultasDe(l.db);
    }
    e.formato = leFicheiro(formatos + QStringLiteral("/Fact.rpx"));
    e.restos = QDir(dados).entryList({QStringLiteral(".vrel*")}, QDir::AllEntries | QDir::Hidden);
    if (Dialecto::tipoBDActual() != Dialecto::TipoBD::SQLite) {
        ModBD::LigacaoTemporaria l(QStringLiteral("restos"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        if (srv && srv->open()) {
            if (auto q = testsupport::consulta(*srv, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")))
                while (q->next())
                    e.restos << q->value(0).toString();
        }
    }
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("guardas"));
        auto p = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDPrincipal());
        if (p && p->open() && testsupport::resposta(Dialecto::existeTabela(*p, QStringLiteral("restauros"))))
            e.restos << QStringLiteral("guardas: %1").arg(testsupport::conta(*p, QStringLiteral("SELECT COUNT(*) FROM restauros")));
        if (p && p->isOpen() && testsupport::resposta(Dialecto::existeTabela(*p, QStringLiteral("marcasrestauro"))))
            e.restos << QStringLiteral("marcas: %1").arg(testsupport::conta(*p, QStringLiteral("SELECT COUNT(*) FROM marcasrestauro")));
    }
    return e;
}
void comparaEstados(const Estado& esperado, const Estado& lido)
{
    copiasteste::comparaEmpresas(esperado.tabelas, lido.tabelas);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lido.consultas, esperado.consultas);
    QCOMPARE(lido.formato, esperado.formato);
    QCOMPARE(lido.restos, esperado.restos);
}

// After a restore cancelled while a desk held its save on company 7 (a row of family 9500): the
// desk's save, once it commits, is kept; without it the company is as it was (the guards' and
// the marks' tables, made by the first restore of the installation, may now stand, empty).
void comparaDepoisDoPosto(QSqlDatabase posto, const Estado& antes, const QString& dados, const QString& formatos)
{
    QVERIFY(QSqlQuery(posto).exec(QStringLiteral("COMMIT")));
    QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9500")), 1);
    OVINTRA_EXECUTA(posto, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9500"));
    Estado depois = leEstado(dados, formatos);
    depois.restos.removeAll(QStringLiteral("guardas: 0"));
    depois.restos.removeAll(QStringLiteral("marcas: 0"));
    comparaEstados(antes, depois);
}

// A restore's course as its progress tells it: each line, and at each question whether to stop,
// how many lines it had given.
struct Percurso {
    std::mutex m;
    QStringList linhas;
    QList<qsizetype> pedidos;
    // Stop at the n-th question (1 on) asked while `linha` lines had been given; -1: never.
    qsizetype pararLinha = -1;
    int pararPedido = 0;
    int pedidosNaLinha = 0;
    bool parou = false;
    qsizetype linhasAoParar = -1;   // the lines given when it stopped

    Copias::Acompanhamento acompanhamento()
    {
        Copias::Acompanhamento a;
        a.linha = [this](const QString& l) {
            std::lock_guard g(m);
            linhas << l;
            pedidosNaLinha = 0;
        };
        a.cancelado = [this] {
            std::lock_guard g(m);
            pedidos << linhas.size();
            ++pedidosNaLinha;
            if (!parou && linhas.size() == pararLinha && pedidosNaLinha == pararPedido) {
                parou = true;
                linhasAoParar = linhas.size();
            }
            return parou;
        };
        return a;
    }
};

// The exit of the child below whose disk could not be filled as asked.
constexpr int kSemEnchimento = 70;

// The child that restores on a disk of its own: the small tmpfs its parent mounted on
// `OVR_DADOS` (in a namespace of its own), filled so that it keeps `OVR_LIVRE` bytes free. It
// writes the free space it measured, then the restore's outcome.
int restauroEmDiscoPequeno()
{
    ModMain::Contexto& c = ModMain::ctx();
    c.sConnect = c.sConnectG = QStringLiteral("Access");
    c.sDataDir = qEnvironmentVariable("OVR_DADOS");
    c.sMainDir = c.sDataDir;
    c.sErpsDir = c.sDataDir;
    const qint64 livre = qEnvironmentVariable("OVR_LIVRE").toLongLong();
    {
        QFile enchimento(QDir(c.sDataDir).filePath(QStringLiteral("enchimento")));
        const qint64 tem = QStorageInfo(c.sDataDir).bytesAvailable();
        if (!enchimento.open(QIODevice::WriteOnly) || tem < livre)
            return kSemEnchimento;
        const QByteArray bloco(4096, 'z');
        for (qint64 escritos = 0; escritos < tem - livre; escritos += bloco.size())
            if (enchimento.write(bloco) != bloco.size())
                return kSemEnchimento;
        enchimento.close();
    }
    std::printf("LIVRE %lld\n", static_cast<long long>(QStorageInfo(c.sDataDir).bytesAvailable()));
    const Resultado r = Copias::restaura(Copias::ambienteDe(c), {qEnvironmentVariable("OVR_ARQUIVO"), 7, false, kAdmin});
    std::printf("RESTAURO %s\n%s\n", r ? "ok" : r.recusado() ? "recusa" : "falha", qPrintable(r.mensagem));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TstRestauroLimites : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A forged queries entry: what the program would never write is left out, by reason, in a
    // message of a few names and a count, and the archive's company comes back with the rest:
    // 100,000 tiny queries (the first 200 made, the others counted), every kind of wrong query
    // with 40,000 badly named ones among them (the one good query made), and an entry larger
    // than the most the program writes (the queries left out, unread).
    void consultasDoArquivo_data()
    {
        copiasteste::linhasTiposChavesCasos(
            {QStringLiteral("100000 pequenas"), QStringLiteral("todos os erros"), QStringLiteral("entrada demasiado grande")});
    }
    void consultasDoArquivo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("arquivo-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));

        QByteArray entrada;
        QStringList feitas, mensagem;
        if (caso == QLatin1String("100000 pequenas")) {
            QList<std::pair<QString, QString>> l;
            for (int i = 1; i <= 100000; ++i)
                l << std::pair{QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("SELECT 1 AS a")};
            entrada = listaConsultas(l);
            for (int i = 1; i <= ModBD::kMaximoConsultas; ++i)
                feitas << l.at(i - 1).first;
            mensagem << QString::fromUtf8("As consultas C000201, C000202, C000203, C000204, C000205 e mais 99795 do arquivo não foram "
                                          "repostas: a empresa ficaria com mais de 200 consultas, o máximo que o programa aceita.");
        } else if (caso == QLatin1String("todos os erros")) {
            QList<std::pair<QString, QString>> l{{QStringLiteral("vrelfam"), QStringLiteral("SELECT 1 AS a")},
                                                 {QStringLiteral("Intrusa"), QStringLiteral("SELECT 1 AS a; DELETE FROM vrelfam")},
                                                 {QStringLiteral("Longa"), selectDe(ModBD::kMaximoTextoConsulta + 1)},
                                                 {QStringLiteral("Dupla"), QStringLiteral("SELECT 1 AS a")},
                                                 {QStringLiteral("dupla"), QStringLiteral("SELECT 2 AS a")},
                                                 {QStringLiteral("Vazia"), QStringLiteral("  ")},
                                                 {QStringLiteral("Escreve"), QStringLiteral("SELECT * FROM vrelfam INTO OUTFILE '/tmp/x'")}};
            for (int i = 1; i <= 40000; ++i)
                l << std::pair{QStringLiteral("mau nome %1").arg(i), QStringLiteral("SELECT 1 AS a")};
            l << std::pair{QStringLiteral("Boa"), QStringLiteral("SELECT COD_FAMILIA FROM vrelfam")};
            entrada = listaConsultas(l);
            feitas << QStringLiteral("Boa") << QStringLiteral("Dupla");
            mensagem << QString::fromUtf8("As consultas mau nome 1, mau nome 2, mau nome 3, mau nome 4, mau nome 5 e mais 39995 do arquivo "
                                          "não foram repostas: o nome não é um nome que uma consulta possa ter.")
                     << QString::fromUtf8("A consulta dupla do arquivo não foi reposta: o arquivo já tem uma consulta com esse nome.")
                     << QString::fromUtf8("A consulta Longa do arquivo não foi reposta: a instrução tem mais de 65536 caracteres, o "
                                          "máximo que o programa aceita.")
                     << QString::fromUtf8("A consulta vrelfam do arquivo não foi reposta: o nome já é de uma tabela da empresa.")
                     << QString::fromUtf8("As consultas Vazia, Intrusa e Escreve do arquivo não foram repostas: a instrução não passa "
                                          "a verificação de uma consulta.");
        } else {
            entrada = QByteArray(Copias::kMaximoEntradaConsultas + 1, ' ');
            mensagem << QString::fromUtf8("As consultas do arquivo não foram repostas: a entrada vrel7-consultas.json do arquivo ocupa "
                                          "76 MB, mais do que as consultas que o programa aceita (75 MB).");
        }
        const QString arquivo = comConsultas(copia->arquivo, pasta, entrada);
        QVERIFY(!arquivo.isEmpty());
        entrada.clear();
        testsupport::fechaLigacoesPartilhadas();

        const Resultado r = Copias::restaura(copiasteste::ambiente(), {arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, mensagem.join(QLatin1Char('\n')));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        Ligacao l;
        QVERIFY(l.db.isOpen());
        const auto vistas = Dialecto::vistas(l.db);
        OVINTRA_VERIFICA(vistas);
        std::sort(feitas.begin(), feitas.end());
        QStringList lidas = *vistas;
        std::sort(lidas.begin(), lidas.end());
        QCOMPARE(lidas, feitas);
    }

    // Queries that cost the restore most to check: 199 in chains of 16 levels, each reading the
    // next in the order of their names (the worst order for making them one after another), all
    // made, each checked once (no check refused: 0 refusals logged, where making them in rounds
    // refused 19,701); and 200 queries of 64 KiB, each naming thousands of qualified names that no
    // table has, each checked once and refused, named in a few words. And the chains no query may
    // read through: one of 199 levels, one of IN lists over the next (whose planning doubles at
    // each level) and one of SELECTs padded to 64 KiB (whose planning grows with the levels
    // below): each query past the bounds is left out before any engine plans it, named with the
    // bound it passes, and the checks the restore runs are those of the queries it makes alone
    // (the work a restore does, counted: each query made checked once, none refused).
    void consultasCaras_data()
    {
        copiasteste::linhasTiposChavesCasos({QStringLiteral("cadeia de 199"), QStringLiteral("200 de 64 KiB"), QStringLiteral("cadeia de 199 sem quebras"),
                                             QStringLiteral("cadeia de 199 em listas IN"), QStringLiteral("cadeia de 199 acolchoada")});
    }
    void consultasCaras()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("caras-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const bool cadeia = caso.startsWith(QLatin1String("cadeia"));
        const QList<std::pair<QString, QString>> l = consultasCarasDe(caso, cadeia ? 199 : ModBD::kMaximoConsultas);
        for (const auto& [nome, select] : l)
            QVERIFY(!ModBD::consultaLonga(select));
        const QString arquivo = comConsultas(copia->arquivo, pasta, listaConsultas(l));
        QVERIFY(!arquivo.isEmpty());
        testsupport::fechaLigacoesPartilhadas();

        // The checks the restore refused, as it logs each.
        static std::atomic<int> recusadas;
        recusadas = 0;
        static QtMessageHandler anterior = nullptr;
        anterior = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext& c, const QString& m) {
            if (m.startsWith(QLatin1String("restauro: consulta ")))
                ++recusadas;
            else if (anterior)
                anterior(t, c, m);
        });
        const auto repoe = qScopeGuard([] { qInstallMessageHandler(anterior); });
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        Ligacao lig;
        QVERIFY(lig.db.isOpen());
        const auto vistas = Dialecto::vistas(lig.db);
        OVINTRA_VERIFICA(vistas);
        if (caso == QLatin1String("cadeia de 199")) {
            QCOMPARE(r.mensagem, QString());
            QCOMPARE(vistas->size(), 199);
            QCOMPARE(recusadas.load(), 0);
            QCOMPARE(testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM C001")),
                     testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")));
            // The queries read the company's own tables, not those of the run's staging database
            // (gone): a family saved now is seen through the whole chain.
            QVERIFY(copiasteste::insereFamilia(lig.db, 9300));
            QCOMPARE(testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM C001 WHERE a = 9300")), 1);
            if (!sqlite(tipo)) {
                QCOMPARE(testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")), 0);
                QCOMPARE(testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = 'vrel7' "
                                                                   "AND VIEW_DEFINITION LIKE '%vrel7\\_%'")),
                         0);
            }
        } else if (!cadeia) {
            QCOMPARE(r.mensagem, QString::fromUtf8("As consultas Q001, Q002, Q003, Q004, Q005 e mais 195 do arquivo não foram "
                                                   "repostas: a instrução não passa a verificação de uma consulta."));
            QCOMPARE(vistas->size(), 0);
            QCOMPARE(recusadas.load(), ModBD::kMaximoConsultas);
        } else {
            // The queries made: the bottom of the chain, as far as each bound lets a query read
            // through the others (a chain of 16 plain ones; 8 of IN lists, the 9th planning
            // 9 x 21 966 characters; 2 padded, the third planning 3 x 131 076); the rest named.
            const int feitas = caso.contains(QLatin1String("sem quebras")) ? 16 : caso.contains(QLatin1String("listas IN")) ? 8 : 2;
            QStringList esperadas;
            for (int i = 200 - feitas; i <= 199; ++i)
                esperadas << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            QStringList lidas = *vistas;
            lidas.sort();
            QCOMPARE(lidas, esperadas);
            QString mensagem = QString::fromUtf8("As consultas C183, C182, C181, C180, C179 e mais 178 do arquivo não foram repostas: lê "
                                                 "consultas que lêem outras consultas em mais de 16 níveis.");
            if (feitas < 16)
                mensagem += QString::fromUtf8("\nAs consultas %1, %2, %3, %4, %5 e mais %6 do arquivo não foram repostas: lê outras "
                                              "consultas que, umas através das outras, fariam a base de dados analisar mais de "
                                              "196\u00a0608 caracteres de instruções.")
                                .arg(QStringLiteral("C%1").arg(199 - feitas, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(198 - feitas, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(197 - feitas, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(196 - feitas, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("C%1").arg(195 - feitas, 3, 10, QLatin1Char('0')))
                                .arg(16 - feitas - 5);
            QCOMPARE(r.mensagem, mensagem);
            QCOMPARE(recusadas.load(), 0);
            QCOMPARE(testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM C%1").arg(200 - feitas, 3, 10, QLatin1Char('0'))),
                     testsupport::conta(lig.db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")));
        }
    }

    // A desk saves a query while a restore over the company (199 queries of its own, which a
    // restore on the servers keeps in place) makes the archive's one: the desk's save lands after
    // the restore read the company's queries (and checked its own on its staging database) and
    // before it makes its own in the company, after the swap. The company never holds more than
    // 200: the restore counts again once its query stands, as the window does, and undoes it,
    // saying the company would hold more than 200. (On SQLite the restore makes
    // the queries on its staging file, which takes the company's place whole.)
    void deskGravaDuranteRestauro()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        using ConsultasUtilizador::grava;
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Arquivada"), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}));
        const QString pasta = m_dir.filePath(QStringLiteral("desk-durante"));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(db, Dialecto::sqlApagaVista(Dialecto::TipoBD::MySQL, QStringLiteral("`Arquivada`")));
        for (int i = 0; i < ModBD::kMaximoConsultas - 1; ++i)
            OVINTRA_EXECUTA(db, Dialecto::sqlCriaVista(Dialecto::TipoBD::MySQL, QStringLiteral("`C%1`").arg(i, 3, 10, QLatin1Char('0')),
                                                       QStringLiteral("SELECT %1 AS a").arg(i)));
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        Ligacao desk;
        QVERIFY(desk.db.isOpen());
        Resultado doDesk = Resultado::falha(QStringLiteral("the desk never saved"));
        bool feito = false, consultas = false;
        Copias::Acompanhamento a;
        a.linha = [&](const QString& t) { consultas = consultas || t == QString::fromUtf8("A repor as consultas do arquivo..."); };
        a.percentagem = [&](int p) {
            // The first query the restore makes, once it read the company's.
            if (consultas && p >= 80 && p < 100 && !feito) {
                feito = true;
                doDesk = grava(desk.db, kAdmin, {QString(), QStringLiteral("DoPosto"), QStringLiteral("SELECT 1 AS a")});
            }
        };
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}, a);
        OVINTRA_VERIFICA(r);
        OVINTRA_VERIFICA(doDesk);
        const auto vistas = Dialecto::vistas(desk.db);
        OVINTRA_VERIFICA(vistas);
        QCOMPARE(vistas->size(), ModBD::kMaximoConsultas);
        QVERIFY(vistas->contains(QStringLiteral("DoPosto"), Qt::CaseInsensitive));
        QCOMPARE(r.mensagem, QString::fromUtf8("A consulta Arquivada do arquivo não foi reposta: a empresa ficaria com mais de 200 "
                                               "consultas, o máximo que o programa aceita."));
    }

    // The query window keeps the bounds a restore reads within: a SELECT of 65,536 characters is
    // saved and one more refused; a query the database keeps longer than that (MariaDB writes
    // "*" out column by column) is refused once made, and undone, a changed one put back as it
    // was; the 201st query of a company is refused, a change of one of 200 is not. The company at
    // both bounds, its database lost, restores whole from its own backup, every query as saved.
    void limitesDaJanela_data() { copiasteste::linhasTiposChaves(); }
    void limitesDaJanela()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        using ConsultasUtilizador::grava;
        const QString limite = selectDe(ModBD::kMaximoTextoConsulta);
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Limite"), QStringLiteral("  ") + limite + QStringLiteral(" ;")}));
        QCOMPARE(Dialecto::definicaoVista(db, QStringLiteral("Limite")).valor, limite);
        const QString demais = QString::fromUtf8("A consulta tem mais de 65536 caracteres, o máximo que o programa aceita.");
        OVINTRA_RECUSA(grava(db, kAdmin, {QString(), QStringLiteral("Demais"), selectDe(ModBD::kMaximoTextoConsulta + 1)}), demais);
        OVINTRA_RECUSA(grava(db, kAdmin, {QStringLiteral("Limite"), QStringLiteral("Limite"), selectDe(ModBD::kMaximoTextoConsulta + 1)}), demais);

        // A short SELECT of a header table wide enough that the server's writing of "*" passes the
        // bound: refused on MariaDB, new or in place of a query (which stays as it was).
        // (SQLite keeps the SELECT as written.)
        if (!sqlite(tipo)) {
            QStringList colunas;
            for (int i = 0; i < 500; ++i) {
                const auto sql = Dialecto::sqlAdicionaColunaUtilizador(
                    db, QStringLiteral("vrelcabstk"), QStringLiteral("x%1_coluna_de_nome_comprido_que_o_servidor_escreve_duas_vezes").arg(i, 3, 10, QLatin1Char('0')), 2, 0);
                QVERIFY2(sql, qPrintable(sql.mensagem));
                colunas << sql->section(QStringLiteral("vrelcabstk "), 1);
            }
            OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE vrelcabstk ") + colunas.join(QStringLiteral(", ")));
        }
        const QString estrela = QStringLiteral("SELECT * FROM vrelcabstk");
        const QString guardada = QString::fromUtf8("A consulta, como a base de dados a guarda (com os nomes das colunas por extenso), tem "
                                                   "mais de 65536 caracteres, o máximo que o programa aceita.");
        if (sqlite(tipo)) {
            OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Estrela"), estrela}));
        } else {
            OVINTRA_RECUSA(grava(db, kAdmin, {QString(), QStringLiteral("Estrela"), estrela}), guardada);
            OVINTRA_RECUSA(grava(db, kAdmin, {QStringLiteral("Limite"), QStringLiteral("Limite"), estrela}), guardada);
            OVINTRA_RECUSA(grava(db, kAdmin, {QStringLiteral("Limite"), QStringLiteral("Outra"), estrela}), guardada);
            OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Estrela"), QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk")}));
        }
        QCOMPARE(Dialecto::definicaoVista(db, QStringLiteral("Limite")).valor, limite);

        // As many queries as a company keeps: the next one refused, a change not.
        for (int i = int(Dialecto::vistas(db)->size()); i < ModBD::kMaximoConsultas; ++i)
            OVINTRA_EXECUTA(db, Dialecto::sqlCriaVista(Dialecto::tipoDe(db), QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                                                       QStringLiteral("SELECT %1 AS a").arg(i)));
        OVINTRA_RECUSA(grava(db, kAdmin, {QString(), QStringLiteral("Mais"), QStringLiteral("SELECT 1 AS a")}),
                       QString::fromUtf8("A empresa já tem 200 consultas, o máximo que o programa aceita."));
        OVINTRA_VERIFICA(grava(db, kAdmin, {QStringLiteral("C199"), QStringLiteral("Ultima"), QStringLiteral("SELECT 2 AS b")}));
        const QMap<QString, QString> antes = consultasDe(db);
        QCOMPARE(antes.size(), ModBD::kMaximoConsultas);

        const QString pasta = m_dir.filePath(QStringLiteral("janela-%1-%2").arg(tipo).arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString());
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(consultasDe(l.db), antes);
    }

    // The SQL console makes queries the query window would not (a 201st, one longer than
    // 65,536 characters, one whose name is no name a query may have, and on MariaDB two whose
    // names differ only in letter case), and a backup carries them all; a restore brings back
    // only those within the query window's bounds. Whatever a restore of the company's own
    // backup will leave out must be told when the backup is made, naming each query, while the
    // company still has it; and a restore names as not restored no query the company holds
    // afterwards with the archive's SELECT. Over the live company every one of its queries
    // stays, as a restore keeps the live company's queries (on SQLite made again on the staging
    // file, whatever their names). One backup, restored over the live company, then over the
    // company lost.
    void consultasDaConsola_data() { copiasteste::linhasTiposChaves(); }
    void consultasDaConsola()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        const auto cita = [&](const QString& n) { return sqlite(tipo) ? QStringLiteral("\"%1\"").arg(n) : QStringLiteral("`%1`").arg(n); };
        // As many queries as the query window makes (in one transaction, for speed).
        {
            std::optional<Dialecto::Transacao> t;
            if (sqlite(tipo))
                t.emplace(empresa.bd());
            for (int i = 0; i < ModBD::kMaximoConsultas; ++i)
                OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("CREATE VIEW %1 AS SELECT %2 AS a").arg(cita(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')))).arg(i));
            QVERIFY(!t || t->confirma());
        }
        // Then, at the console, what the query window refuses.
        QStringList instrucoes{QStringLiteral("CREATE VIEW %1 AS SELECT 200 AS a").arg(cita(QStringLiteral("C200"))),
                               QStringLiteral("CREATE VIEW %1 AS %2").arg(cita(QStringLiteral("Longa")), selectDe(ModBD::kMaximoTextoConsulta + 1)),
                               QStringLiteral("CREATE VIEW %1 AS SELECT COD_FAMILIA AS a FROM vrelfam").arg(cita(QStringLiteral("Vendas 2024")))};
        if (!sqlite(tipo))
            instrucoes << QStringLiteral("CREATE VIEW `c000` AS SELECT 0 AS b");
        {
            ConsolaSql::Consola consola(7);
            for (const QString& sql : std::as_const(instrucoes)) {
                const ConsolaSql::Desfecho d = consola.executa(kAdmin, sql);
                QVERIFY2(d.ok, qPrintable(sql.left(200) + QStringLiteral(": ") + d.mensagem));
            }
        }
        QMap<QString, QString> antes;
        {
            Ligacao l;
            QVERIFY(l.db.isOpen());
            antes = consultasDe(l.db);
        }
        QCOMPARE(antes.size(), ModBD::kMaximoConsultas + int(instrucoes.size()));
        testsupport::fechaLigacoesPartilhadas();

        const QString pasta = m_dir.filePath(QStringLiteral("consola-%1-%2").arg(tipo).arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        const auto nomeia = [](const QString& texto, const QString& nome) {
            return texto.contains(QRegularExpression(QStringLiteral("(^|[^A-Za-z0-9_])%1($|[^A-Za-z0-9_])").arg(QRegularExpression::escape(nome))));
        };
        // The same backup restored over the live company, then over the company lost.
        for (const bool perdida : {false, true}) {
            const QString estado = perdida ? QStringLiteral("lost company") : QStringLiteral("live company");
            testsupport::fechaLigacoesPartilhadas();
            if (perdida)
                QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));
            const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
            QVERIFY2(r.ok, qPrintable(estado + QStringLiteral(": ") + r.mensagem));
            QMap<QString, QString> depois;
            {
                Ligacao l;
                QVERIFY(l.db.isOpen());
                depois = consultasDe(l.db);
            }
            QStringList perdidas, naoDitas, ditasATorto;
            for (auto i = antes.cbegin(); i != antes.cend(); ++i) {
                if (depois.value(i.key()) != i.value()) {
                    perdidas << i.key();
                    if (!nomeia(copia.mensagem, i.key()))
                        naoDitas << i.key();
                } else if (nomeia(r.mensagem, i.key())) {
                    ditasATorto << i.key();
                }
            }
            QVERIFY2(perdida || perdidas.isEmpty(), qPrintable(QStringLiteral("the live company's %1 did not survive the restore: \"%2\"")
                                                                   .arg(perdidas.join(QStringLiteral(", ")), r.mensagem)));
            QVERIFY2(naoDitas.isEmpty(), qPrintable(QStringLiteral("%1: the restore left out %2, which the backup did not tell (its message: \"%3\")")
                                                        .arg(estado, naoDitas.join(QStringLiteral(", ")), copia.mensagem)));
            QVERIFY2(ditasATorto.isEmpty(), qPrintable(QStringLiteral("%1: the restore says %2 not restored, yet the company has them as "
                                                                      "the archive does: \"%3\"")
                                                           .arg(estado, ditasATorto.join(QStringLiteral(", ")), r.mensagem)));
        }
    }

    // A query the query window saves over another query (Alfa reads Zeta, whose name sorts after
    // it) comes back with it from the company's own backup, whatever became of the company: alive,
    // lost, or its file damaged; nothing is said to be left out. One backup, restored over the
    // company in each of those states in turn.
    void consultaSobreOutra_data() { copiasteste::linhasTiposChaves(); }
    void consultaSobreOutra()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()) && copiasteste::insereFamilia(db, 9001));
        using ConsultasUtilizador::grava;
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Zeta"), QStringLiteral("SELECT COD_FAMILIA AS a, ART_FAMILIA AS b FROM vrelfam")}));
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Alfa"), QStringLiteral("SELECT a FROM Zeta WHERE a = 9001")}));
        const QMap<QString, QString> antes = consultasDe(db);
        QCOMPARE(antes.keys(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Zeta")}));
        const QString pasta = m_dir.filePath(QStringLiteral("sobreoutra-%1-%2").arg(tipo).arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        QStringList perdas{QStringLiteral("viva"), sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada")};
        if (sqlite(tipo))
            perdas << QStringLiteral("ficheiro sobrescrito");
        for (const QString& perda : std::as_const(perdas)) {
            testsupport::fechaLigacoesPartilhadas();
            if (perda != QLatin1String("viva"))
                QVERIFY2(copiasteste::perdeEmpresa(7, perda, guid), qPrintable(perda));
            const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
            QVERIFY2(r.ok, qPrintable(perda + QStringLiteral(": ") + r.mensagem));
            Ligacao l;
            QVERIFY(l.db.isOpen());
            QCOMPARE(consultasDe(l.db), antes);
            if (perda != QLatin1String("ficheiro sobrescrito"))   // that one tells that nothing of the damaged file was kept
                QVERIFY2(r.mensagem.isEmpty(), qPrintable(perda + QStringLiteral(": ") + r.mensagem));
            QCOMPARE(testsupport::conta(l.db, QStringLiteral("SELECT COUNT(*) FROM Alfa")), 1);
        }
    }

    // A query of the archive refused only because a query of the archive it reads was left out
    // says so: Alfa reads a table no company has and is refused by the check; Beta reads Alfa and
    // Gama reads Beta, each told it reads a query of the archive that was not restored; Delta,
    // over the families, is made.
    void consultaSemBase_data() { copiasteste::linhasTiposChaves(); }
    void consultaSemBase()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("sembase-%1-%2").arg(tipo).arg(guid));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const Resultado r = restauraComConsultas(copia->arquivo, pasta,
                                                 {{QStringLiteral("Gama"), QStringLiteral("SELECT a FROM Beta")},
                                                  {QStringLiteral("Alfa"), QStringLiteral("SELECT a FROM tabela_que_nao_ha")},
                                                  {QStringLiteral("Beta"), QStringLiteral("SELECT a FROM Alfa")},
                                                  {QStringLiteral("Delta"), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString::fromUtf8("A consulta Alfa do arquivo não foi reposta: a instrução não passa a verificação de uma consulta.\n"
                                               "As consultas Beta e Gama do arquivo não foram repostas: lê uma consulta do arquivo que não foi "
                                               "reposta."));
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(consultasDe(l.db).keys(), QStringList{QStringLiteral("Delta")});
    }

    // The query window keeps the bounds of what a query reads through others that a restore
    // holds: a chain of 16 queries, each reading the one before, is saved, and a 17th over it
    // refused; so is a change of the first that would make the 16th read past the bounds (the
    // first as it was), and a long query over another long one. The company's own backup, its
    // database lost, restores every query as saved.
    void cadeiaNaJanela_data() { copiasteste::linhasTiposChaves(); }
    void cadeiaNaJanela()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        using ConsultasUtilizador::grava;
        const auto nome = [](int i) { return QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')); };
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), nome(1), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}));
        for (int i = 2; i <= ModBD::kMaximaProfundidadeConsultas; ++i)
            OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), nome(i), QStringLiteral("SELECT a FROM %1").arg(nome(i - 1))}));
        OVINTRA_RECUSA(grava(db, kAdmin, {QString(), nome(17), QStringLiteral("SELECT a FROM %1").arg(nome(16))}),
                       QString::fromUtf8("A consulta lê consultas que lêem outras consultas em mais de 16 níveis, mais do que o programa aceita."));
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Base"), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}));
        const QString primeira = *Dialecto::definicaoVista(db, nome(1));
        OVINTRA_RECUSA(grava(db, kAdmin, {nome(1), nome(1), QStringLiteral("SELECT a FROM Base")}),
                       QString::fromUtf8("Com esta consulta, a consulta 'N16', que a lê, lê consultas que lêem outras consultas em mais de "
                                         "16 níveis, mais do que o programa aceita."));
        QCOMPARE(*Dialecto::definicaoVista(db, nome(1)), primeira);
        // Two SELECTs of 60,000 characters, the second reading the first.
        const auto longa = [](const QString& de) { return QStringLiteral("SELECT a FROM %1 WHERE a NOT IN (%2)").arg(de, listaNegativos(60000)); };
        OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Longa"), longa(QStringLiteral("Base"))}));
        OVINTRA_RECUSA(grava(db, kAdmin, {QString(), QStringLiteral("Longas"), longa(QStringLiteral("Longa"))}),
                       QString::fromUtf8("A consulta lê outras consultas que, umas através das outras, fariam a base de dados analisar mais "
                                         "de 196\u00a0608 caracteres de instruções, mais do que o programa aceita."));
        const QMap<QString, QString> antes = consultasDe(db);
        QCOMPARE(antes.size(), 18);

        const QString pasta = m_dir.filePath(QStringLiteral("cadeiajanela-%1-%2").arg(tipo).arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        QCOMPARE(copia.mensagem, QString());
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString());
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(consultasDe(l.db), antes);
    }

    // An archive's query that reads the live company's queries, which the restore keeps, is held
    // to the bounds the query window holds with their texts, as they will stand together: over
    // the 16th of a chain the company saved in its window ("profunda"), or reading twice a query
    // of 60,000 characters the company saved ("pesada"), it is left out, named with the bound it
    // passes, as the window would refuse it; the company's queries stay as they were.
    void leConsultasDaEmpresa_data() { copiasteste::linhasTiposChavesCasos({QStringLiteral("profunda"), QStringLiteral("pesada")}); }
    void leConsultasDaEmpresa()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("davia-%1-%2-%3").arg(tipo).arg(guid).arg(caso));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QSqlDatabase db = empresa.bd();
        using ConsultasUtilizador::grava;
        QString select, janela;
        if (caso == QLatin1String("profunda")) {
            const auto nome = [](int i) { return QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')); };
            OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), nome(1), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}));
            for (int i = 2; i <= ModBD::kMaximaProfundidadeConsultas; ++i)
                OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), nome(i), QStringLiteral("SELECT a FROM %1").arg(nome(i - 1))}));
            select = QStringLiteral("SELECT a FROM N16");
            janela = ModBD::textoExcesso(ModBD::ExcessoCadeia::Profunda);
        } else {
            OVINTRA_VERIFICA(grava(db, kAdmin, {QString(), QStringLiteral("Longa"),
                                                QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam WHERE COD_FAMILIA NOT IN (%1)")
                                                    .arg(listaNegativos(60000))}));
            select = QStringLiteral("SELECT x.a FROM Longa x JOIN Longa y ON y.a = x.a");
            janela = ModBD::textoExcesso(ModBD::ExcessoCadeia::Pesada);
        }
        // The window refuses it.
        OVINTRA_RECUSA(grava(db, kAdmin, {QString(), QStringLiteral("Intrusa"), select}),
                       QString::fromUtf8("A consulta %1, mais do que o programa aceita.").arg(janela));
        const QMap<QString, QString> antes = consultasDe(db);
        db = QSqlDatabase();
        const Resultado r = restauraComConsultas(copia->arquivo, pasta, {{QStringLiteral("Intrusa"), select}});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString::fromUtf8("A consulta Intrusa do arquivo não foi reposta: %1.").arg(janela));
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(consultasDe(l.db), antes);
    }

    // A query of the archive whose WITH defines queries that each read the one before twice,
    // which every engine plans again at each name, doubling at each level (16 levels, under 700
    // characters: seconds of a check on MariaDB, and four times longer at each level more), is
    // left out before any engine plans it, named with the bound it passes, however its names are
    // written: plain, with each level's column named as the next level is, of accented letters
    // between quotes where they are defined and without them where they are read, with spaces
    // between quotes, and (on the server, which takes the Kelvin sign for a k) of a letter past
    // ASCII where they are defined that the server folds to the plain one they are read by. A
    // WITH that reads its queries once each, over the families, is made.
    void consultaComWith_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                for (const char* c : {"nomes simples", "colunas com os nomes", "nomes acentuados entre aspas", "nomes com espaços entre aspas",
                                      "letras que o servidor dobra em ASCII"})
                    if (!sqlite(t) || qstrcmp(c, "letras que o servidor dobra em ASCII") != 0)
                        QTest::newRow(qPrintable(QStringLiteral("%1%2/%3").arg(t, guid ? QStringLiteral("/guid") : QString(), QString::fromUtf8(c))))
                            << t << guid << QString::fromUtf8(c);
    }
    void consultaComWith()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("with-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const auto entreAspas = [&](const QString& n) { return sqlite(tipo) ? QStringLiteral("\"%1\"").arg(n) : QStringLiteral("`%1`").arg(n); };
        // Each level's name where it is read, and where it is defined.
        const auto nome = [&](int i) {
            if (caso == QLatin1String("nomes acentuados entre aspas"))
                return QString::fromUtf8("ção%1").arg(i);
            if (caso == QString::fromUtf8("nomes com espaços entre aspas"))
                return entreAspas(QString::fromUtf8("nível %1").arg(i));
            if (caso == QLatin1String("letras que o servidor dobra em ASCII"))
                return QStringLiteral("kc%1").arg(i);
            return QStringLiteral("c%1").arg(i);
        };
        const auto definido = [&](int i) {
            if (caso == QLatin1String("nomes acentuados entre aspas"))
                return entreAspas(nome(i));
            if (caso == QLatin1String("letras que o servidor dobra em ASCII"))
                return entreAspas(QString::fromUtf8("\u212Ac%1").arg(i));
            return nome(i);
        };
        QStringList withs{QStringLiteral("%1 AS (SELECT COD_FAMILIA AS a FROM vrelfam)").arg(definido(1))};
        for (int i = 2; i <= 16; ++i)
            withs << QStringLiteral("%1 AS (SELECT x.a AS a%2 FROM %3 x, %3 y)")
                         .arg(definido(i), caso == QLatin1String("colunas com os nomes") ? QStringLiteral(", x.a AS ") + nome(i + 1) : QString(),
                              nome(i - 1));
        const QString dobrada = QStringLiteral("WITH %1 SELECT * FROM %2").arg(withs.join(QStringLiteral(", ")), nome(16));
        const QString simples = QStringLiteral("WITH a AS (SELECT COD_FAMILIA AS x FROM vrelfam), b AS (SELECT x FROM a) "
                                               "SELECT b.x FROM b JOIN a ON a.x = b.x");
        const Resultado r = restauraComConsultas(copia->arquivo, pasta, {{QStringLiteral("Dobrada"), dobrada}, {QStringLiteral("Simples"), simples}});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString::fromUtf8("A consulta Dobrada do arquivo não foi reposta: %1.")
                                 .arg(ModBD::textoExcesso(ModBD::ExcessoCadeia::Pesada)));
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(consultasDe(l.db).keys(), QStringList{QStringLiteral("Simples")});
    }

    // Two desks at the bound of the queries a company keeps, on SQLite: one saves the 200th
    // query, the other a new query at the same moment, having read the company's queries
    // before the first one's save ends. The second is refused as the 201st; the company never
    // holds more queries than a restore brings back. (No clock: the desk that saves first holds
    // its transaction until the other desk waits on it.)
    void limiteDeConsultasADois_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("sqlite") << false;
        QTest::newRow("sqlite/guid") << true;
    }
    void limiteDeConsultasADois()
    {
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), guid, 7);
        QVERIFY(empresa.aberta());
        for (int i = 0; i < ModBD::kMaximoConsultas - 1; ++i)
            OVINTRA_EXECUTA(empresa.bd(), Dialecto::sqlCriaVista(Dialecto::TipoBD::SQLite, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                                                                 QStringLiteral("SELECT %1 AS a").arg(i)));
        testsupport::fechaLigacoesPartilhadas();
        // The first desk, in the middle of its save of the 200th query.
        Ligacao primeiro;
        QVERIFY(primeiro.db.isOpen());
        OVINTRA_EXECUTA(primeiro.db, QStringLiteral("BEGIN IMMEDIATE"));
        OVINTRA_EXECUTA(primeiro.db, QStringLiteral("CREATE VIEW \"C199\" AS SELECT 199 AS a"));
        // The second desk, on a thread of its own, tells when it waits for the first.
        std::atomic<bool> espera = false;
        Resultado r = Resultado::falha(QStringLiteral("the second desk could not open the company"));
        std::unique_ptr<QThread> t(QThread::create([&] {
            Ligacao segundo;
            if (!segundo.db.isOpen())
                return;
            sqlite3* s = *static_cast<sqlite3* const*>(segundo.db.driver()->handle().constData());
            sqlite3_busy_handler(s, [](void* p, int n) {
                static_cast<std::atomic<bool>*>(p)->store(true);
                sqlite3_sleep(10);
                return n < 100000 ? 1 : 0;
            }, &espera);
            r = ConsultasUtilizador::grava(segundo.db, kAdmin, {QString(), QStringLiteral("Mais"), QStringLiteral("SELECT 1 AS a")});
        }));
        const auto fim = qScopeGuard([&] {
            QSqlQuery(primeiro.db).exec(QStringLiteral("ROLLBACK"));
            t->wait();
        });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(espera || t->isFinished(), 60000);
        OVINTRA_EXECUTA(primeiro.db, QStringLiteral("COMMIT"));
        QVERIFY(t->wait(60000));
        const auto vistas = Dialecto::vistas(primeiro.db);
        OVINTRA_VERIFICA(vistas);
        QVERIFY2(vistas->size() <= ModBD::kMaximoConsultas, qPrintable(QStringLiteral("%1 queries; the second desk's save: %2")
                                                                           .arg(vistas->size())
                                                                           .arg(r.ok ? QStringLiteral("done") : r.mensagem)));
        OVINTRA_RECUSA(r, QString::fromUtf8("A empresa já tem 200 consultas, o máximo que o programa aceita."));
    }

    // A restore cancelled at every step up to the swap (the first and the last time it asks in
    // each: unpacking, reading, the staging tables, each table's load, the company's own tables
    // and queries, the archive's queries, the layouts) is refused saying so, and the company is
    // as it was, value by value, with its queries, own tables and layouts, and nothing of the run
    // left behind. The steps are those an uncancelled restore of the same archive over the same
    // company goes through. The archive's queries are made before the swap on every kind, so
    // their costliest forms (a chain of as many as the company takes, each reading the next;
    // queries of 64 KiB, each refused) are cancelled within their checks too.
    void cancelaEmCadaPasso_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("consultas");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t)) << t << false << QString();
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true << QString();
            // The queries' step is the same in both key forms.
            for (const char* c : {"cadeia", "64 KiB", "cadeia em listas IN", "cadeia acolchoada"})
                QTest::newRow(qPrintable(t + QStringLiteral("/") + QLatin1String(c))) << t << false << QString::fromLatin1(c);
        }
    }
    void cancelaEmCadaPasso()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, consultas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString dados = empresa.instalacao().pastaDados(), formatos = empresa.instalacao().pastaLayouts();
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("FamiliasMarca"),
                                                                 QStringLiteral("SELECT COD_FAMILIA FROM vrelfam WHERE ART_FAMILIA = 'marca'")}));
        {
            ConsolaSql::Consola consola(7);
            for (const char* sql : {"CREATE TABLE Minha (id INTEGER PRIMARY KEY, nota VARCHAR(20))", "INSERT INTO Minha (id, nota) VALUES (1, 'antes')"}) {
                const ConsolaSql::Desfecho d = consola.executa(kAdmin, QString::fromLatin1(sql));
                QVERIFY2(d.ok, qPrintable(d.mensagem));
            }
        }
        const QString pasta = m_dir.filePath(QStringLiteral("cancela-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(consultas)));
        auto arquivo = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(arquivo);
        // The chains as long as the company restored over takes beside its own two; 20 queries
        // of 64 KiB (each check refused costs the same wherever the cancel lands: the questions
        // asked are those of 198, which consultasCaras restores within its time).
        const int quantas = consultas.startsWith(QLatin1String("cadeia")) ? ModBD::kMaximoConsultas - 2 : 20;
        if (!consultas.isEmpty()) {
            arquivo->arquivo = comConsultas(arquivo->arquivo, pasta, listaConsultas(consultasCarasDe(consultas, quantas)));
            QVERIFY(!arquivo->arquivo.isEmpty());
        }
        // The company then changed: what a cancelled restore must leave as it is.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        QVERIFY(copiasteste::insereFamilia(db, 9100));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelfam SET ART_FAMILIA = ? WHERE COD_FAMILIA = 9100"), {QString::fromUtf8("Família nova")});
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Outra"), QStringLiteral("SELECT ART_FAMILIA FROM vrelfam")}));
        QVERIFY(escreveFicheiro(formatos + QStringLiteral("/Fact.rpx"), "<depois/>"));
        const QString pastaDepois = pasta + QStringLiteral("/depois");
        QVERIFY(QDir().mkpath(pastaDepois));
        auto depois = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pastaDepois, kDia);
        OVINTRA_VERIFICA(depois);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();

        // The course of the restore of the first archive over the changed company, uncancelled;
        // then the changed company back from its own backup.
        Percurso inteiro;
        const Resultado restaurado = Copias::restaura(copiasteste::ambiente(), {arquivo->arquivo, 7, true, kAdmin}, inteiro.acompanhamento());
        OVINTRA_VERIFICA(restaurado);
        if (consultas == QLatin1String("cadeia")) {
            QCOMPARE(restaurado.mensagem, QString());
            Ligacao l;
            QCOMPARE(consultasDe(l.db).size(), ModBD::kMaximoConsultas);
        } else if (consultas == QLatin1String("64 KiB")) {
            QCOMPARE(restaurado.mensagem, QString::fromUtf8("As consultas Q001, Q002, Q003, Q004, Q005 e mais 15 do arquivo não foram "
                                                            "repostas: a instrução não passa a verificação de uma consulta."));
        } else if (!consultas.isEmpty()) {
            // The chains past the bounds: only their bottoms made, the rest named.
            QVERIFY2(restaurado.mensagem.contains(QString::fromUtf8("em mais de 16 níveis")), qPrintable(restaurado.mensagem));
        }
        // The archive's queries go again (a restore keeps the company's), so that each restore
        // below makes them.
        {
            Ligacao l;
            for (const QString& v : consultasDe(l.db).keys())
                if (v != QLatin1String("FamiliasMarca") && v != QLatin1String("Outra"))
                    OVINTRA_EXECUTA(l.db, Dialecto::sqlApagaVista(Dialecto::tipoDe(l.db), Dialecto::citaNomeLido(Dialecto::tipoDe(l.db), v)));
        }
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {depois->arquivo, 7, true, kAdmin}));
        const Estado antes = leEstado(dados, formatos);
        QVERIFY(antes.tabelas.contains(QStringLiteral("minha")));
        QCOMPARE(antes.consultas.keys(), (QStringList{QStringLiteral("FamiliasMarca"), QStringLiteral("Outra")}));
        QCOMPARE(antes.formato, QByteArray("<depois/>"));

        // Where it asks: the first and the last question asked after each line it gave.
        QList<std::pair<qsizetype, int>> pontos;
        QStringList comPedidos;
        for (qsizetype i = 0; i < inteiro.pedidos.size(); ++i) {
            const qsizetype linha = inteiro.pedidos.at(i);
            const bool primeiro = i == 0 || inteiro.pedidos.at(i - 1) != linha;
            const bool ultimo = i + 1 == inteiro.pedidos.size() || inteiro.pedidos.at(i + 1) != linha;
            int n = 1;
            for (qsizetype j = i - 1; j >= 0 && inteiro.pedidos.at(j) == linha; --j)
                ++n;
            if (primeiro || ultimo)
                pontos << std::pair{linha, n};
            if (primeiro)
                comPedidos << inteiro.linhas.value(linha - 1);
        }
        QStringList esperados{QString::fromUtf8("A criar as tabelas da empresa..."), QString::fromUtf8("A carregar a base de dados..."),
                              QString::fromUtf8("A repor as consultas do arquivo..."), QString::fromUtf8("A instalar os formatos...")};
        if (sqlite(tipo))
            esperados << QString::fromUtf8("A manter as tabelas próprias da empresa...");
        for (const QString& e : std::as_const(esperados))
            QVERIFY2(comPedidos.contains(e), qPrintable(comPedidos.join(QLatin1Char('|'))));

        for (const auto& [linha, pedido] : std::as_const(pontos)) {
            const QString onde = QStringLiteral("question %1 after \"%2\"").arg(pedido).arg(inteiro.linhas.value(linha - 1));
            Percurso cancelado;
            cancelado.pararLinha = linha;
            cancelado.pararPedido = pedido;
            const Resultado r = Copias::restaura(copiasteste::ambiente(), {arquivo->arquivo, 7, true, kAdmin}, cancelado.acompanhamento());
            QVERIFY2(cancelado.parou, qPrintable(onde + QStringLiteral(": never asked; ") + r.mensagem));
            // The step asked answers: the restore went on to no other step after it.
            QVERIFY2(cancelado.linhas.size() == cancelado.linhasAoParar,
                     qPrintable(onde + QStringLiteral(": went on to \"%1\"").arg(cancelado.linhas.mid(cancelado.linhasAoParar).join(QStringLiteral("\", \"")))));
            QVERIFY2(!r.ok && r.recusado(), qPrintable(onde + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(r.recusa->texto == QString::fromUtf8("O restauro foi cancelado. A empresa não foi alterada."),
                     qPrintable(onde + QStringLiteral(": ") + r.recusa->texto));
            const Estado lido = leEstado(dados, formatos);
            comparaEstados(antes, lido);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(onde));
        }
    }

    // A cancel while the swap waits for a desk that holds the company file, with no clock in it:
    // a desk in the middle of a save on the live file, or a desk reading a damaged file (which
    // the swap must hold before it empties it). The cancel is answered only once the swap has
    // begun, so the question that stops the restore is one the swap's wait asks; the desk keeps
    // its hold until the restore has returned, so the answer can only be the cancel, never the
    // desk's lock. The company is as it was: value by value with its queries and layouts (the
    // desk's save then goes on and is kept), or the damaged file byte for byte, nothing set aside.
    void cancelaNaEsperaDaTroca_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("danificada");
        QTest::newRow("posto a gravar") << false << false;
        QTest::newRow("guid/posto a gravar") << true << false;
        QTest::newRow("danificada/posto a ler") << false << true;
        QTest::newRow("guid/danificada/posto a ler") << true << true;
    }
    void cancelaNaEsperaDaTroca()
    {
        QFETCH(bool, guid);
        QFETCH(bool, danificada);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), guid, 7);
        QVERIFY(empresa.aberta());
        const QString dados = empresa.instalacao().pastaDados(), formatos = empresa.instalacao().pastaLayouts();
        const QString pasta = m_dir.filePath(QStringLiteral("esperatroca-%1-%2").arg(guid).arg(danificada));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        // The company then changed: what a cancelled restore must leave as it is.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(empresa.bd(), kAdmin, {QString(), QStringLiteral("Outra"), QStringLiteral("SELECT ART_FAMILIA FROM vrelfam")}));
        QVERIFY(escreveFicheiro(formatos + QStringLiteral("/Fact.rpx"), "<depois/>"));
        testsupport::fechaLigacoesPartilhadas();
        const Estado antes = leEstado(dados, formatos);
        QCOMPARE(antes.consultas.keys(), QStringList{QStringLiteral("Outra")});

        const QString ficheiro = ModBD::ficheiroBDEmpresa(7);
        ModBD::LigacaoTemporaria lp(QStringLiteral("postotroca"));
        QSqlDatabase posto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lp.nome());
        posto.setDatabaseName(ficheiro);
        QVERIFY(posto.open() && Dialecto::preparaSessao(posto));
        const auto largaPosto = qScopeGuard([&] {
            posto = QSqlDatabase();
            QSqlDatabase::database(lp.nome(), false).close();
        });
        QByteArray danificado;
        if (danificada) {
            {
                QSqlQuery q(posto);
                QVERIFY(q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelfam")) && q.next());
            }
            QVERIFY(copiasteste::perdeEmpresa(7, QStringLiteral("ficheiro sobrescrito"), guid));
            danificado = leFicheiro(ficheiro);
        } else {
            QSqlQuery q(posto);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(Dialecto::corre(q, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), {9500, QStringLiteral("posto")}));
        }

        const QString troca = QString::fromUtf8("A repor a base de dados...");
        bool aTrocar = false, parou = false;
        Copias::Acompanhamento a;
        a.linha = [&](const QString& l) { aTrocar = aTrocar || l == troca; };
        a.cancelado = [&] { return parou = parou || aTrocar; };
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}, a);
        QVERIFY2(parou, qPrintable(QStringLiteral("the swap never asked: ") + r.mensagem));
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
        QCOMPARE(r.recusa->texto, QString::fromUtf8("O restauro foi cancelado. A empresa não foi alterada."));

        if (danificada) {
            QCOMPARE(leFicheiro(ficheiro), danificado);
            QCOMPARE(QDir(dados).entryList({QStringLiteral("vrel7.db.danificada-*")}, QDir::Files), QStringList());
            QCOMPARE(leFicheiro(formatos + QStringLiteral("/Fact.rpx")), QByteArray("<depois/>"));
            return;
        }
        comparaDepoisDoPosto(posto, antes, dados, formatos);
    }

    // On MariaDB, a cancel while the swap waits for a desk that holds a table of the company in
    // the middle of a save, with no clock in it: the cancel is answered only at the swap's second
    // question, once it has waited for the desk; the desk keeps its hold until the restore has
    // returned, so the answer can only be the cancel, never the desk's lock. The company is as it
    // was, value by value with its queries and layouts, and the desk's save goes on and is kept.
    void cancelaNaEsperaDoServidor_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("mariadb") << false;
        QTest::newRow("mariadb/guid") << true;
    }
    void cancelaNaEsperaDoServidor()
    {
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid, 7);
        QVERIFY(empresa.aberta());
        const QString dados = empresa.instalacao().pastaDados(), formatos = empresa.instalacao().pastaLayouts();
        auto copia = copiasteste::copiaEmpresaViva(empresa, m_dir.filePath(QStringLiteral("esperaservidor-%1").arg(guid)));
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        QVERIFY(escreveFicheiro(formatos + QStringLiteral("/Fact.rpx"), "<depois/>"));
        testsupport::fechaLigacoesPartilhadas();
        const Estado antes = leEstado(dados, formatos);

        Ligacao posto;
        QVERIFY(posto.db.isOpen());
        OVINTRA_EXECUTA(posto.db, QStringLiteral("START TRANSACTION"));
        OVINTRA_EXECUTA(posto.db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), {9500, QStringLiteral("posto")});
        const auto largaPosto = qScopeGuard([&] { QSqlQuery(posto.db).exec(QStringLiteral("ROLLBACK")); });
        bool aTrocar = false;
        int perguntas = 0;
        Copias::Acompanhamento a;
        a.linha = [&](const QString& l) { aTrocar = aTrocar || l == QString::fromUtf8("A repor a base de dados..."); };
        a.cancelado = [&] { return aTrocar && ++perguntas >= 2; };
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}, a);
        QVERIFY2(perguntas >= 2, qPrintable(QStringLiteral("the swap's wait never asked: ") + r.mensagem));
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
        QCOMPARE(r.recusa->texto, QString::fromUtf8("O restauro foi cancelado. A empresa não foi alterada."));

        comparaDepoisDoPosto(posto.db, antes, dados, formatos);
    }

    // Too little disk for what the restore unpacks, on a disk of its own (a small tmpfs with the
    // margin and half a megabyte free): the refusal says how much is needed, the margin a
    // restore leaves free with it, and how much the disk has free (not that free space less the
    // margin), counting beside what is unpacked the staging file and its write into the company's
    // file, and that the company was not changed. With as much free as that refusal says is
    // needed, the same restore is done (the space needed is all a restore needs).
    void espacoLivre_data()
    {
        QTest::addColumn<bool>("pedido");
        QTest::newRow("pouco") << false;
        QTest::newRow("o espaço pedido") << true;
    }
    void espacoLivre()
    {
        QFETCH(bool, pedido);
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        // A database of a few megabytes.
        for (int i = 0; i < 30; ++i)
            OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                            {20000 + i, QString(60000, QChar(u'a' + i % 26))});
        const QString pasta = m_dir.filePath(QStringLiteral("espaco-%1").arg(pedido));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QList<Arquivo::Entrada> entradas;
        QVERIFY(Arquivo::lista(copia->arquivo, &entradas).ok);
        qint64 base = 0;
        for (const Arquivo::Entrada& e : std::as_const(entradas))
            if (e.nome == Copias::entradaBaseDados(7))
                base = e.tamanho;
        QVERIFY(base > 1024 * 1024);
        // Free: the margin and half a megabyte, less than the margin and the database; or the
        // space the refusal asks for: what is unpacked, the staging file and its write into the
        // company's file (each the archive's database again), and the margin.
        constexpr qint64 kMb = 1024 * 1024;
        const qint64 extraido = (base + kMb - 1) / kMb, copias = (2 * base + kMb - 1) / kMb;
        const qint64 precisa = extraido + copias + 64;
        const qint64 livre = pedido ? precisa * kMb : 64 * kMb + kMb / 2;
        const QString disco = m_dir.filePath(QStringLiteral("disco-%1").arg(pedido));
        QVERIFY(QDir().mkpath(disco));
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("OVR_DADOS"), disco);
        e.insert(QStringLiteral("OVR_LIVRE"), QString::number(livre));
        e.insert(QStringLiteral("OVR_ARQUIVO"), copia->arquivo);
        p.setProcessEnvironment(e);
        const QStringList filho = QStringList{QCoreApplication::applicationFilePath()} + testsupport::argumentosSuite({QStringLiteral("--disco-pequeno")});
        p.start(unshare, QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                     QStringLiteral("mount -t tmpfs -o size=%1k none \"$0\" && exec \"$@\"").arg((livre + 4 * kMb) / 1024), disco}
                             + filho);
        QVERIFY(p.waitForFinished(120000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        // unshare or mount refused (a system without user namespaces): no disk of its own.
        QVERIFY2(p.exitCode() != kSemEnchimento, qPrintable(QString::fromUtf8(p.readAllStandardError())));
        if (p.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no disk of its own: ") + QString::fromUtf8(p.readAllStandardError())));
        const QStringList linhas = saida.split(QLatin1Char('\n'));
        QVERIFY2(linhas.size() >= 3 && linhas.at(0).startsWith(QLatin1String("LIVRE ")), qPrintable(saida));
        const qint64 medido = linhas.at(0).mid(6).toLongLong();
        QVERIFY2(medido >= livre - kMb / 4 && medido <= livre + kMb / 4, qPrintable(saida));
        if (pedido) {
            QVERIFY2(linhas.at(1) == QLatin1String("RESTAURO ok"), qPrintable(saida));
            return;
        }
        QVERIFY2(linhas.at(1) == QLatin1String("RESTAURO recusa"), qPrintable(saida));
        QCOMPARE(linhas.at(2), QString::fromUtf8("O arquivo não foi restaurado: o que o restauro extrai do arquivo (a base de dados) ocupa %1 MB "
                                                 "descomprimido, e a base de dados de trabalho do restauro e a sua gravação na base de dados "
                                                 "da empresa ocupam mais %2 MB (cada uma, o tamanho da base de dados do arquivo); com os 64 MB "
                                                 "que o restauro deixa sempre livres, precisa de %3 MB livres no disco da pasta %4, que tem "
                                                 "64 MB livres. A empresa não foi alterada.")
                                   .arg(extraido)
                                   .arg(copias)
                                   .arg(precisa)
                                   .arg(QDir::toNativeSeparators(disco)));
    }

    // A damaged company file (overwritten) that a desk holds open in a transaction: the restore
    // waits for the desk as a save does and never empties the file before it holds it; once the
    // desk lets go it restores the company, and what the file held is kept beside it, named in
    // the message. A desk that never lets go: the restore says the company is in use by another
    // desk and that it was not changed, and the damaged file is as it was.
    //
    // The desk may keep its saves in the write-ahead log beside the file: one it saved before the
    // file was damaged, then reading it, or one it saves while the restore waits for it. What is
    // kept beside the file then has that log beside it, with the desk's last save in it.
    void danificadaOcupada_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("solta");
        QTest::addColumn<QString>("diario");
        QTest::newRow("solta") << false << true << QString();
        QTest::newRow("guid/solta") << true << true << QString();
        QTest::newRow("presa") << false << false << QString();
        QTest::newRow("solta/gravou antes") << false << true << QStringLiteral("antes");
        QTest::newRow("guid/solta/grava enquanto espera") << true << true << QStringLiteral("durante");
    }
    void danificadaOcupada()
    {
        QFETCH(bool, guid);
        QFETCH(bool, solta);
        QFETCH(QString, diario);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("danificada-%1-%2-%3").arg(guid).arg(solta).arg(diario));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        const QString ficheiro = ModBD::ficheiroBDEmpresa(7);
        // The desk, with a transaction open on the company.
        ModBD::LigacaoTemporaria lp(QStringLiteral("posto"));
        QSqlDatabase posto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lp.nome());
        posto.setDatabaseName(ficheiro);
        QVERIFY(posto.open() && Dialecto::preparaSessao(posto));
        const QByteArray marca("restos-do-posto-7391");
        if (!diario.isEmpty()) {
            OVINTRA_EXECUTA(posto, QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            if (diario == QLatin1String("durante"))
                OVINTRA_EXECUTA(posto, QStringLiteral("BEGIN IMMEDIATE"));
            OVINTRA_EXECUTA(posto, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), {9700, QString::fromLatin1(marca)});
        }
        if (diario != QLatin1String("durante")) {
            QSqlQuery q(posto);
            QVERIFY(q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelfam")) && q.next());
        }
        QVERIFY(copiasteste::perdeEmpresa(7, QStringLiteral("ficheiro sobrescrito"), guid));
        const QByteArray danificado = leFicheiro(ficheiro);
        {
            // The file is no database, read as a desk opening it reads it (whatever its log holds).
            ModBD::LigacaoTemporaria lv(QStringLiteral("vedanificada"));
            QSqlDatabase v = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lv.nome());
            v.setDatabaseName(ficheiro);
            QVERIFY(v.open());
            QVERIFY(!QSqlQuery(v).exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")));
            v.close();
        }

        Resultado r;
        std::atomic<bool> aTrocar = false;
        Copias::Acompanhamento a;
        a.linha = [&](const QString& l) {
            if (l == QString::fromUtf8("A repor a base de dados..."))
                aTrocar = true;
        };
        std::unique_ptr<QThread> t(QThread::create([&] { r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}, a); }));
        const auto largaPosto = [&] {
            posto = QSqlDatabase();
            QSqlDatabase::database(lp.nome(), false).close();
        };
        // The desk lets go, and the restore ends, whatever this test meets.
        const auto fim = qScopeGuard([&] {
            largaPosto();
            t->wait();
        });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(aTrocar, 60000);
        if (solta) {
            // The restore waits for the desk, the file as the desk has it.
            QTest::qWait(1000);
            QVERIFY(t->isRunning());
            QCOMPARE(leFicheiro(ficheiro), danificado);
            if (diario == QLatin1String("durante"))
                OVINTRA_EXECUTA(posto, QStringLiteral("COMMIT"));
            largaPosto();
        }
        QVERIFY(t->wait(120000));
        QStringList restos = QDir(empresa.instalacao().pastaDados()).entryList({QStringLiteral("vrel7.db.danificada-*")}, QDir::Files);
        restos.removeIf([](const QString& n) { return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-journal")); });
        if (!solta) {
            QVERIFY(!r.ok);
            QCOMPARE(r.mensagem, QString::fromUtf8("A base de dados está bloqueada por outro utilizador; tente mais tarde. "
                                                   "A empresa não foi alterada."));
            QCOMPARE(leFicheiro(ficheiro), danificado);
            QCOMPARE(restos, QStringList());
            return;
        }
        OVINTRA_VERIFICA(r);
        QCOMPARE(restos.size(), 1);
        QCOMPARE(leFicheiro(QDir(empresa.instalacao().pastaDados()).filePath(restos.first())), danificado);
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("O que restava da base de dados danificada ficou guardado em %1.")
                                         .arg(QDir::toNativeSeparators(QDir(empresa.instalacao().pastaDados()).filePath(restos.first())))),
                 qPrintable(r.mensagem));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        Ligacao l;
        QVERIFY(l.db.isOpen());
        QCOMPARE(copiasteste::formaChaves(l.db), std::optional<bool>(guid));
        if (!diario.isEmpty()) {
            const QString log = QDir(empresa.instalacao().pastaDados()).filePath(restos.first() + QStringLiteral("-wal"));
            QVERIFY2(leFicheiro(log).contains(marca), qPrintable(log));
        }
    }

};

static int correTstRestauroLimites(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--disco-pequeno") == 0)
        return restauroEmDiscoPequeno();
    TstRestauroLimites t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstRestauroLimites)
// Its cancels at every question, with the costliest queries among them, take the suite past the
// common limit.
OVINTRA_PRAZOS(300, 1500)

} // namespace tst_restaurolimites
#include "tst_restaurolimites.moc"
