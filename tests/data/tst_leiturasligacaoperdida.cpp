// Every way the program reads a company's database, run right after the server dropped the
// connection's session (another connection kills it): the statement runner, a named statement,
// the long reading (whole and by a server cursor), and the driver's calls for a table's columns,
// primary key and the tables; each opens the connection again, reads what is there, and leaves
// the connection on a session of its own. And every answer of the connection's health module and
// of what is built on it (whether a table or a view exists, a table's columns, what the main
// database holds of restores, the optimiser's rows) read once the server can no longer be
// reached: each is a failure that says so, never "no such table" nor "nothing there". On MariaDB
// (OVINTRA_USES_MARIADB).
#include "data/DialectoDdl.h"
#include "data/DialectoLeitura.h"
#include "data/DialectoVistas.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/administracao/GuardaCopia.h"
#include "data/administracao/Optimizacao.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/ProxyTcp.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace tst_leiturasligacaoperdida {

namespace {

enum class Via { Corre, CorreNomeado, Leitura, LeituraCursor, Registo, ChavePrimaria, Tabelas };

// What a checked read found, counted; -1 on a failure, with its message.
template <typename T, typename Conta>
int contagem(const ResultadoVerificado<T>& r, QString* erro, Conta conta)
{
    *erro = r.mensagem;
    const ResultadoDe<int> n = r.comValor([&](const T& v) -> ResultadoDe<int> { return conta(v); });
    return n ? *n : -1;
}

// The read, answering what it found: the currencies' count, or the columns' or key's or tables'
// count; -1 on a failure, with its message.
int le(Via via, QSqlDatabase db, QString* erro)
{
    switch (via) {
    case Via::Corre:
    case Via::CorreNomeado: {
        QSqlQuery q(db);
        const bool ok = via == Via::Corre ? ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelmoe WHERE MOEDAS_COD > ?"), {0})
                                          : ModBD::correNomeado(q, QStringLiteral("SELECT COUNT(*) FROM vrelmoe WHERE MOEDAS_COD > :c"),
                                                                {{QStringLiteral("c"), 0}});
        if (!ok || !q.next()) {
            *erro = ModBD::falhaDe(q, db).mensagem;
            return -1;
        }
        return q.value(0).toInt();
    }
    case Via::Leitura:
    case Via::LeituraCursor: {
        std::unique_ptr<Dialecto::Leitura> l = via == Via::Leitura ? std::make_unique<Dialecto::Leitura>(db)
                                                                   : std::make_unique<Dialecto::Leitura>(db, 2);
        if (!l->executa(QStringLiteral("SELECT MOEDAS_COD FROM vrelmoe WHERE MOEDAS_COD > ?"), {0})) {
            *erro = ModBD::falhaDe(l->erro(), db).mensagem;
            return -1;
        }
        int n = 0;
        while (l->proxima())
            ++n;
        if (l->erro().isValid()) {
            *erro = ModBD::falhaDe(l->erro(), db).mensagem;
            return -1;
        }
        return n;
    }
    case Via::Registo: return contagem(ModBD::registo(db, QStringLiteral("vrelmoe")), erro, [](const QSqlRecord& r) { return r.count(); });
    case Via::ChavePrimaria:
        return contagem(ModBD::chavePrimaria(db, QStringLiteral("vrelmoe")), erro, [](const QSqlIndex& k) { return k.count(); });
    case Via::Tabelas:
        return contagem(ModBD::tabelas(db), erro,
                        [](const QStringList& t) { return int(t.contains(QStringLiteral("vrelmoe"), Qt::CaseInsensitive)); });
    }
    return -1;
}

// The reads of the health module and of what is built on it; each answers success (whatever it
// found) or its failure.
enum class Saude {
    Tabelas, Vistas, Registo, Chave, ExisteTabela, Colunas, ColunasOuVista, TabelasEmFalta, EstadoPrincipal,
    RestauroInterrompido, RestaurosVivos
};

Resultado leSaude(Saude s, QSqlDatabase empresa, QSqlDatabase principal)
{
    const auto soResultado = [](const auto& r) { return Resultado(r); };
    switch (s) {
    case Saude::Tabelas: return ModBD::tabelas(empresa);
    case Saude::Vistas: return ModBD::tabelas(empresa, QSql::Views);
    case Saude::Registo: return ModBD::registo(empresa, QStringLiteral("vrelmoe"));
    case Saude::Chave: return ModBD::chavePrimaria(empresa, QStringLiteral("vrelmoe"));
    case Saude::ExisteTabela: return Dialecto::existeTabela(empresa, QStringLiteral("vrelmoe"));
    case Saude::Colunas: return soResultado(Dialecto::colunasTabela(empresa, QStringLiteral("vrelmoe")));
    case Saude::ColunasOuVista: return soResultado(Dialecto::colunasTabelaOuVista(empresa, QStringLiteral("vrelmoe")));
    case Saude::TabelasEmFalta: return soResultado(Empresas::tabelasEmFalta(empresa));
    case Saude::EstadoPrincipal: return soResultado(Tivorn::leEstadoPrincipal(principal));
    case Saude::RestauroInterrompido: return soResultado(Copias::restauroInterrompido(principal, 1, QDir::tempPath()));
    case Saude::RestaurosVivos: return soResultado(Copias::restaurosVivos(principal, QDir::tempPath()));
    }
    return Resultado::falha(QStringLiteral("?"));
}

} // namespace

class TstLeiturasLigacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void leAposCorte_data()
    {
        QTest::addColumn<int>("via");
        QTest::newRow("statement") << int(Via::Corre);
        QTest::newRow("named statement") << int(Via::CorreNomeado);
        QTest::newRow("long reading") << int(Via::Leitura);
        QTest::newRow("long reading by cursor") << int(Via::LeituraCursor);
        QTest::newRow("columns") << int(Via::Registo);
        QTest::newRow("primary key") << int(Via::ChavePrimaria);
        QTest::newRow("tables") << int(Via::Tabelas);
    }
    void leAposCorte()
    {
        QFETCH(int, via);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::OutraSecretaria outra(QStringLiteral("corta_sessao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));

        // What the read finds with the connection whole.
        QString erro;
        const int esperado = le(Via(via), db, &erro);
        QVERIFY2(esperado > 0, qPrintable(erro));

        const std::optional<ModBD::SessaoServidor> antes = ModBD::sessaoDe(db.driver());
        QVERIFY(antes && antes->id > 0);
        OVINTRA_EXECUTA(outra.bd(), QStringLiteral("KILL CONNECTION %1").arg(antes->id));
        QCOMPARE(le(Via(via), db, &erro), esperado);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const std::optional<ModBD::SessaoServidor> depois = ModBD::sessaoDe(db.driver());
        QVERIFY(depois);
        QVERIFY(depois->id != antes->id);
        QVERIFY(!ModBD::ligacaoMarcadaPerdida(db.driver()));
    }

    // A read whose server stops answering (the relay holds its answer back) fails once the
    // connection's read timeout is spent, saying that the server cannot be reached, and is not
    // run again on a connection opened again: the read answers within its read timeout, with no
    // connection made again; the next read opens the connection again and reads.
    void semRespostaNaoRepete()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=2;MYSQL_OPT_READ_TIMEOUT=2;MYSQL_OPT_WRITE_TIMEOUT=2"));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        const int ligacoes = proxy.ligacoes();
        proxy.defineConfirmacao(QStringLiteral("SELECT COUNT"));
        proxy.defineResposta(0, QString(), QString(), false);
        proxy.defineModo(testsupport::ProxyTcp::Modo::TrocaResposta);
        QSqlQuery q(db);
        QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelmoe"), {}));
        QCOMPARE(ModBD::falhaDe(q, db).mensagem, ModBD::textoServidorInacessivel(db));
        QCOMPARE(proxy.ligacoes(), ligacoes);
        QSqlQuery outra(db);
        QVERIFY(ModBD::corre(outra, QStringLiteral("SELECT COUNT(*) FROM vrelmoe"), {}) && outra.next());
        QVERIFY(outra.value(0).toInt() > 0);
        QCOMPARE(proxy.ligacoes(), ligacoes + 1);
    }

    void semServidorFalha_data()
    {
        QTest::addColumn<int>("leitura");
        QTest::newRow("tables") << int(Saude::Tabelas);
        QTest::newRow("views") << int(Saude::Vistas);
        QTest::newRow("columns") << int(Saude::Registo);
        QTest::newRow("primary key") << int(Saude::Chave);
        QTest::newRow("table exists") << int(Saude::ExisteTabela);
        QTest::newRow("table's columns") << int(Saude::Colunas);
        QTest::newRow("table's or view's columns") << int(Saude::ColunasOuVista);
        QTest::newRow("company's missing tables") << int(Saude::TabelasEmFalta);
        QTest::newRow("main database's schema") << int(Saude::EstadoPrincipal);
        QTest::newRow("restore interrupted") << int(Saude::RestauroInterrompido);
        QTest::newRow("restores running") << int(Saude::RestaurosVivos);
    }
    // Read once the server cannot be reached (the relay drops every connection and refuses new
    // ones): a failure that says the server cannot be reached, on the company's and the main
    // database's connections alike.
    void semServidorFalha()
    {
        QFETCH(int, leitura);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase principal = empresa.principal();
        // The restores' tables of the main database, as a restore leaves them.
        OVINTRA_VERIFICA(Tivorn::garanteTabelaRestauros(principal));
        OVINTRA_VERIFICA(Tivorn::garanteTabelaMarcasRestauro(principal));
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        QVERIFY(testsupport::passaPeloProxy(principal, proxy));
        OVINTRA_VERIFICA(leSaude(Saude(leitura), db, principal));

        proxy.defineModo(testsupport::ProxyTcp::Modo::Recusa);
        const Resultado r = leSaude(Saude(leitura), db, principal);
        QVERIFY2(!r.ok, "a read without the server answered");
        const bool daPrincipal = Saude(leitura) == Saude::EstadoPrincipal || Saude(leitura) == Saude::RestauroInterrompido
                              || Saude(leitura) == Saude::RestaurosVivos;
        QCOMPARE(r.mensagem, ModBD::textoServidorInacessivel(daPrincipal ? principal : db));
    }

    // The optimiser's rows once the server cannot be reached: each says so, none says that a
    // table lacks a column or is as the model has it.
    void optimizacaoSemServidor()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        proxy.defineModo(testsupport::ProxyTcp::Modo::Recusa);
        const Optimizacao::Execucao ex = Optimizacao::optimiza(db, QStringLiteral("ADMIN"), true, true);
        QVERIFY(!ex.linhas.isEmpty());
        for (const Optimizacao::Linha& l : ex.linhas)
            QVERIFY2(l.estado == ModBD::textoServidorInacessivel(db),
                     qPrintable(l.tabela + QLatin1Char(' ') + l.accao + QStringLiteral(": ") + l.estado));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLeiturasLigacaoPerdida)

} // namespace tst_leiturasligacaoperdida
#include "tst_leiturasligacaoperdida.moc"
