// The edges of a restore, each told true. An archive's queries are held to what the program
// writes: no more than a company keeps, none longer than the query window saves, an entry no
// larger than those make; what is left out is told by reason in a few names and a count, and the
// rest of the archive restores. The query window keeps the same bounds (on the query as the
// database keeps it), and a company at both bounds restores whole from its own backup. A restore
// cancelled at every step up to the swap leaves the company as it was, value by value, its
// queries, own tables and layouts too. On SQLite: the refusal for want of disk space gives the
// space free and the space needed (on a small disk of its own), and a damaged company file that
// another desk holds is never emptied before the restore holds it, what it held kept beside it.
// On SQLite and MariaDB, both key forms. OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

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
        if (p && p->open() && Dialecto::existeTabela(*p, QStringLiteral("restauros")))
            e.restos << QStringLiteral("guardas: %1").arg(testsupport::conta(*p, QStringLiteral("SELECT COUNT(*) FROM restauros")));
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
            if (linhas.size() == pararLinha && pedidosNaLinha == pararPedido)
                parou = true;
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

    // A restore cancelled at every step up to the swap (the first and the last time it asks in
    // each: unpacking, reading, the staging tables, each table's load, the company's own tables
    // and queries, the archive's queries, the layouts) is refused saying so, and the company is
    // as it was, value by value, with its queries, own tables and layouts, and nothing of the run
    // left behind. The steps are those an uncancelled restore of the same archive over the same
    // company goes through.
    void cancelaEmCadaPasso_data() { copiasteste::linhasTiposChaves(); }
    void cancelaEmCadaPasso()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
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
        const QString pasta = m_dir.filePath(QStringLiteral("cancela-%1-%2").arg(tipo).arg(guid));
        auto arquivo = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(arquivo);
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
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {arquivo->arquivo, 7, true, kAdmin}, inteiro.acompanhamento()));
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
                              QString::fromUtf8("A instalar os formatos...")};
        if (sqlite(tipo))
            esperados << QString::fromUtf8("A manter as tabelas próprias da empresa...") << QString::fromUtf8("A repor as consultas do arquivo...");
        for (const QString& e : std::as_const(esperados))
            QVERIFY2(comPedidos.contains(e), qPrintable(comPedidos.join(QLatin1Char('|'))));

        for (const auto& [linha, pedido] : std::as_const(pontos)) {
            const QString onde = QStringLiteral("question %1 after \"%2\"").arg(pedido).arg(inteiro.linhas.value(linha - 1));
            Percurso cancelado;
            cancelado.pararLinha = linha;
            cancelado.pararPedido = pedido;
            const Resultado r = Copias::restaura(copiasteste::ambiente(), {arquivo->arquivo, 7, true, kAdmin}, cancelado.acompanhamento());
            QVERIFY2(cancelado.parou, qPrintable(onde + QStringLiteral(": never asked; ") + r.mensagem));
            QVERIFY2(!r.ok && r.recusado(), qPrintable(onde + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(r.recusa->texto == QString::fromUtf8("O restauro foi cancelado. A empresa não foi alterada."),
                     qPrintable(onde + QStringLiteral(": ") + r.recusa->texto));
            const Estado lido = leEstado(dados, formatos);
            comparaEstados(antes, lido);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(onde));
        }
    }

    // Too little disk for what the restore unpacks, on a disk of its own (a small tmpfs with the
    // margin and half a megabyte free): the refusal says how much is needed, the margin a
    // restore leaves free with it, and how much the disk has free (not that free space less the
    // margin), and that the company was not changed.
    void espacoLivre()
    {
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
        const QString pasta = m_dir.filePath(QStringLiteral("espaco"));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QList<Arquivo::Entrada> entradas;
        QVERIFY(Arquivo::lista(copia->arquivo, &entradas).ok);
        qint64 base = 0;
        for (const Arquivo::Entrada& e : std::as_const(entradas))
            if (e.nome == Copias::entradaBaseDados(7))
                base = e.tamanho;
        QVERIFY(base > 1024 * 1024);
        // Free: the margin and half a megabyte, less than the margin and the database.
        constexpr qint64 kMb = 1024 * 1024;
        const qint64 livre = 64 * kMb + kMb / 2;
        const QString disco = m_dir.filePath(QStringLiteral("disco"));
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
        QVERIFY2(linhas.size() >= 3 && linhas.at(0).startsWith(QLatin1String("LIVRE ")) && linhas.at(1) == QLatin1String("RESTAURO recusa"),
                 qPrintable(saida));
        const qint64 medido = linhas.at(0).mid(6).toLongLong();
        QVERIFY2(medido >= livre - kMb / 4 && medido <= livre + kMb / 4, qPrintable(saida));
        QCOMPARE(linhas.at(2), QString::fromUtf8("O arquivo não foi restaurado: o que o restauro extrai do arquivo (a base de dados) ocupa %1 MB "
                                                 "descomprimido e, com os 64 MB que o restauro deixa sempre livres, precisa de %2 MB livres "
                                                 "no disco da pasta %3, que tem 64 MB livres. A empresa não foi alterada.")
                                   .arg((base + kMb - 1) / kMb)
                                   .arg((base + 64 * kMb + kMb - 1) / kMb)
                                   .arg(QDir::toNativeSeparators(disco)));
    }

    // A damaged company file (overwritten) that a desk holds open in a transaction: the restore
    // waits for the desk as a save does and never empties the file before it holds it; once the
    // desk lets go it restores the company, and what the file held is kept beside it, named in
    // the message. A desk that never lets go: the restore says the company is in use by another
    // desk and that it was not changed, and the damaged file is as it was.
    void danificadaOcupada_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("solta");
        QTest::newRow("solta") << false << true;
        QTest::newRow("guid/solta") << true << true;
        QTest::newRow("presa") << false << false;
    }
    void danificadaOcupada()
    {
        QFETCH(bool, guid);
        QFETCH(bool, solta);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("danificada-%1-%2").arg(guid).arg(solta));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        const QString ficheiro = ModBD::ficheiroBDEmpresa(7);
        // The desk, with a transaction open on the company.
        ModBD::LigacaoTemporaria lp(QStringLiteral("posto"));
        QSqlDatabase posto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lp.nome());
        posto.setDatabaseName(ficheiro);
        QVERIFY(posto.open() && Dialecto::preparaSessao(posto));
        {
            QSqlQuery q(posto);
            QVERIFY(q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelfam")) && q.next());
        }
        QVERIFY(copiasteste::perdeEmpresa(7, QStringLiteral("ficheiro sobrescrito"), guid));
        const QByteArray danificado = leFicheiro(ficheiro);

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
    }
};

static int correTstRestauroLimites(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--disco-pequeno") == 0)
        return restauroEmDiscoPequeno();
    TstRestauroLimites t;
    return QTest::qExec(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstRestauroLimites)

} // namespace tst_restaurolimites
#include "tst_restaurolimites.moc"
