// Every way the program reads a company's database, run right after the server dropped the
// connection's session (another connection kills it): the statement runner, a named statement,
// the long reading (whole and by a server cursor), and the driver's calls for a table's columns,
// primary key and the tables; each opens the connection again, reads what is there, and leaves
// the connection on a session of its own. On MariaDB (OVINTRA_USES_MARIADB).
#include "data/DialectoLeitura.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace tst_leiturasligacaoperdida {

namespace {

enum class Via { Corre, CorreNomeado, Leitura, LeituraCursor, Registo, ChavePrimaria, Tabelas };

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
    case Via::Registo: {
        const ResultadoDe<QSqlRecord> r = ModBD::registo(db, QStringLiteral("vrelmoe"));
        *erro = r.mensagem;
        return r ? r->count() : -1;
    }
    case Via::ChavePrimaria: {
        const ResultadoDe<QSqlIndex> r = ModBD::chavePrimaria(db, QStringLiteral("vrelmoe"));
        *erro = r.mensagem;
        return r ? r->count() : -1;
    }
    case Via::Tabelas: {
        const ResultadoDe<QStringList> r = ModBD::tabelas(db);
        *erro = r.mensagem;
        return r ? int(r->contains(QStringLiteral("vrelmoe"), Qt::CaseInsensitive)) : -1;
    }
    }
    return -1;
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
};

OVINTRA_SUITE_SEM_JANELAS(TstLeiturasLigacaoPerdida)

} // namespace tst_leiturasligacaoperdida
#include "tst_leiturasligacaoperdida.moc"
