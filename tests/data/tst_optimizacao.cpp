// The optimisation of a company database: the actions each switch selects, in order; a database
// as the model has it left as it was (every row "OK", no index made twice); a table without its
// key and with a nullable key column, and a missing index, brought back with their rows and
// their values (a code longer than 15 characters, a GUID key); a duplicate key and a missing
// table reported in their rows while the run goes on; the administrator-only check.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DialectoDdl.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Optimizacao.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlIndex>
#include <QSqlQuery>

namespace tst_optimizacao {

using namespace Optimizacao;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

Pedido pedido(int codigo)
{
    Pedido p;
    p.perfil = kAdmin;
    p.codEmpresa = codigo;
    return p;
}

// What the schema holds of keys and indexes, to compare before and after a run.
QStringList retrato(QSqlDatabase db)
{
    QStringList r;
    for (const Linha& l : accoes(true, true)) {
        if (l.accao == QLatin1String("chave")) {
            const QSqlIndex pk = db.primaryIndex(l.tabela);
            QStringList c;
            for (int i = 0; i < pk.count(); ++i)
                c << pk.fieldName(i).toLower();
            r << l.tabela + QStringLiteral(" chave ") + c.join(QLatin1Char(','));
        } else if (l.accao.startsWith(QLatin1String("indice"))) {
            const ResultadoDe<bool> existe = Dialecto::existeIndice(db, l.tabela, l.accao);
            r << l.tabela + QLatin1Char(' ') + l.accao + (existe && *existe ? QStringLiteral(" sim") : QStringLiteral(" não"));
        }
    }
    const QStringList tabelas = db.tables(QSql::Tables);
    r << QString::number(tabelas.size());
    return r;
}

QStringList falhas(const QList<Linha>& linhas)
{
    QStringList r;
    for (const Linha& l : linhas)
        if (l.estado != estadoOk())
            r << l.tabela + QLatin1Char('/') + l.accao + QStringLiteral(": ") + l.estado;
    return r;
}

// Takes a table's key away and leaves its key column nullable, its rows kept.
bool tiraChave(QSqlDatabase db, const QString& tipo, const QString& tabela, const QString& colunaMariaDB)
{
    QSqlQuery q(db);
    if (tipo == QLatin1String("sqlite"))
        return q.exec(QStringLiteral("CREATE TABLE %1_sem AS SELECT * FROM %1").arg(tabela))
            && q.exec(QStringLiteral("DROP TABLE %1").arg(tabela))
            && q.exec(QStringLiteral("ALTER TABLE %1_sem RENAME TO %1").arg(tabela));
    return q.exec(QStringLiteral("ALTER TABLE %1 DROP PRIMARY KEY, MODIFY %2 NULL").arg(tabela, colunaMariaDB));
}

QString estadoDe(const QList<Linha>& linhas, const QString& tabela, const QString& accao)
{
    for (const Linha& l : linhas)
        if (l.tabela == tabela && l.accao == accao)
            return l.estado;
    return QStringLiteral("(sem linha)");
}

} // namespace

class TstOptimizacao : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void accoesPorInterruptor_data()
    {
        QTest::addColumn<bool>("chaves");
        QTest::addColumn<bool>("indices");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("primeira");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QString>("ultima");
        QTest::newRow("both") << true << true << 144 << "vrelarm/not null" << "vrelarm/chave" << "vrelzon/indice1";
        QTest::newRow("indexes") << false << true << 70 << "vrelart/indice1" << "vrelart/indice2" << "vrelzon/indice1";
        QTest::newRow("keys") << true << false << 74 << "vrelarm/not null" << "vrelarm/chave" << "vrelzon/chave";
        QTest::newRow("none") << false << false << 0 << "" << "" << "";
    }
    void accoesPorInterruptor()
    {
        QFETCH(bool, chaves);
        QFETCH(bool, indices);
        QFETCH(int, total);
        QFETCH(QString, primeira);
        QFETCH(QString, segunda);
        QFETCH(QString, ultima);
        const QList<Linha> l = accoes(chaves, indices);
        QCOMPARE(l.size(), total);
        const auto nome = [&](qsizetype i) { return i < l.size() && i >= 0 ? l[i].tabela + QLatin1Char('/') + l[i].accao : QString(); };
        QCOMPARE(nome(0), primeira);
        QCOMPARE(nome(1), segunda);
        QCOMPARE(nome(l.size() - 1), ultima);
    }

    // A database as the model made it: every row "OK" and nothing changed, twice; on SQLite no
    // index name clashes between tables.
    void semAlteracoes_data() { testsupport::linhasTiposBD(); }
    void semAlteracoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        const QStringList antes = retrato(empresa.bd());
        for (int vez = 0; vez < 2; ++vez) {
            int avancos = 0;
            const Execucao ex = optimizaEmpresa(pedido(empresa.codigo()), [&](int feitas) { avancos = feitas; });
            OVINTRA_VERIFICA(ex);
            QCOMPARE(ex.linhas.size(), 144);
            QCOMPARE(avancos, 144);
            QCOMPARE(falhas(ex.linhas), QStringList());
        }
        QCOMPARE(retrato(empresa.bd()), antes);
        // Nothing at all with both switches off.
        const Execucao nada = optimizaEmpresa([&] {
            Pedido p = pedido(empresa.codigo());
            p.chaves = p.indices = false;
            return p;
        }());
        OVINTRA_VERIFICA(nada);
        QVERIFY(nada.linhas.isEmpty());
    }

    // A table without its key, a key column that holds a code longer than 15 characters and a
    // missing index come back as the model has them, rows and values kept; a second run then
    // changes nothing.
    void repoeChavesEIndices_data() { testsupport::linhasTiposBD(); }
    void repoeChavesEIndices()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QStringList modelo = retrato(db);
        const QString codigo = QStringLiteral("ARTIGO-COM-18-CARS");
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME) VALUES (?, ?)"), {codigo, QStringLiteral("Longo")});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (?, ?)"), {7, QStringLiteral("Sete")});
        QVERIFY(tiraChave(db, tipo, QStringLiteral("vrelart"), QStringLiteral("ART_COD VARCHAR(20)")));
        QVERIFY(tiraChave(db, tipo, QStringLiteral("vrelarm"), QStringLiteral("ARZ_COD SMALLINT")));
        OVINTRA_EXECUTA(db, Dialecto::sqlRemoveIndiceSeExiste(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                                              QStringLiteral("indice3")).sql);
        QVERIFY(db.primaryIndex(QStringLiteral("vrelart")).isEmpty());
        QVERIFY(retrato(db) != modelo);

        const Execucao ex = optimizaEmpresa(pedido(empresa.codigo()));
        OVINTRA_VERIFICA(ex);
        QCOMPARE(ex.linhas.size(), 144);
        QCOMPARE(falhas(ex.linhas), QStringList());
        QCOMPARE(retrato(db), modelo);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT ART_COD FROM vrelart WHERE ART_NOME = 'Longo'")) && q.next());
        QCOMPARE(q.value(0).toString(), codigo);
        QVERIFY(q.exec(QStringLiteral("SELECT ARZ_NOME FROM vrelarm WHERE ARZ_COD = 7")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Sete"));
        // The key refuses a null now.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (NULL, 'x')")));

        const Execucao outra = optimizaEmpresa(pedido(empresa.codigo()));
        QCOMPARE(falhas(outra.linhas), QStringList());
        QCOMPARE(retrato(db), modelo);
    }

    // A GUID-keyed company: the header key column made again keeps its text keys.
    void chavesGuid_data() { testsupport::linhasTiposBD(); }
    void chavesGuid()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString guid = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, ALTERACOES_S) "
                                           "VALUES (?, 1, '1', 0)"),
                        {guid});
        QVERIFY(tiraChave(db, tipo, QStringLiteral("vrelcabstk"), QStringLiteral("CHAVE_CABECALHO VARCHAR(38)")));

        const Execucao ex = optimizaEmpresa(pedido(empresa.codigo()));
        QCOMPARE(falhas(ex.linhas), QStringList());
        QCOMPARE(db.primaryIndex(QStringLiteral("vrelcabstk")).count(), 1);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk")) && q.next());
        QCOMPARE(q.value(0).toString(), guid);
        const auto colunas = Dialecto::colunasTabela(db, QStringLiteral("vrelcabstk"));
        QVERIFY(colunas);
        QVERIFY(colunas->first().tipo != Dialecto::TipoCampo::Longo && colunas->first().tipo != Dialecto::TipoCampo::Duplo);
    }

    // A duplicate key value and a missing table: their rows hold the database's text, every
    // other table is still done, and the rows stay.
    void falhasNaoParam_data() { testsupport::linhasTiposBD(); }
    void falhasNaoParam()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelarm"));
        QVERIFY(tiraChave(db, tipo, QStringLiteral("vrelarm"), QStringLiteral("ARZ_COD SMALLINT")));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (1, 'a'), (1, 'b')"));
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE vrelcond"));

        const Execucao ex = optimizaEmpresa(pedido(empresa.codigo()));
        OVINTRA_VERIFICA(ex);
        QCOMPARE(ex.linhas.size(), 144);
        const QStringList f = falhas(ex.linhas);
        QVERIFY2(f.size() == 4, qPrintable(f.join(QLatin1Char('\n'))));
        for (const QString& accao : {QStringLiteral("not null"), QStringLiteral("chave"), QStringLiteral("indice1")})
            QVERIFY(!estadoDe(ex.linhas, QStringLiteral("vrelcond"), accao).isEmpty());
        QVERIFY(estadoDe(ex.linhas, QStringLiteral("vrelarm"), QStringLiteral("chave")) != estadoOk());
        QVERIFY(!estadoDe(ex.linhas, QStringLiteral("vrelarm"), QStringLiteral("chave")).isEmpty());
        QCOMPARE(estadoDe(ex.linhas, QStringLiteral("vreldoccco"), QStringLiteral("chave")), estadoOk());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelarm")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // Only the administrator: the others are refused before anything opens or runs.
    void soAdministrador()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Pedido p = pedido(empresa.codigo());
        p.perfil = QStringLiteral("UTIL");
        const Execucao ex = optimizaEmpresa(p);
        OVINTRA_RECUSA(ex, QString::fromUtf8("Esta opção só está disponível para o administrador."));
        QVERIFY(ex.linhas.isEmpty());
        const Execucao naLigacao = optimiza(empresa.bd(), QString(), true, true);
        QVERIFY(naLigacao.recusado());
        QVERIFY(naLigacao.linhas.isEmpty());
    }

    // A database that cannot be opened: every selected row holds the reason.
    void semLigacao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Pedido p = pedido(999);
        p.chaves = false;
        const Execucao ex = optimizaEmpresa(p);
        QVERIFY(!ex.ok && !ex.recusado());
        QCOMPARE(ex.linhas.size(), 70);
        for (const Linha& l : ex.linhas)
            QCOMPARE(l.estado, ex.texto());
    }

    // A run asked to stop ends between two actions.
    void paraEntreAccoes()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        std::atomic<bool> parar = false;
        const Execucao ex = optimizaEmpresa(pedido(empresa.codigo()), [&](int feitas) {
            if (feitas == 3)
                parar = true;
        }, &parar);
        QCOMPARE(ex.linhas.size(), 3);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstOptimizacao)

} // namespace tst_optimizacao
#include "tst_optimizacao.moc"
