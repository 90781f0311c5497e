// A primary key on every table: a Galera cluster replicates the updates and deletes of a table
// only by its key. New databases have one on every table; an older company database gets the
// row-number key of the six tables it lacks from the upgrade, with its rows kept (duplicates
// included) and numbered, and the statements that insert into them unchanged. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "data/Actualizacao.h"
#include "data/DialectoColacao.h"
#include "data/Esquema.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlIndex>
#include <QSqlRecord>
#include <QTest>

namespace tst_chavesprimarias {

using testsupport::conta;

namespace {

constexpr qint16 kEmpresa = 1;

QStringList semChave(QSqlDatabase db)
{
    QStringList r;
    for (const QString& t : db.tables(QSql::Tables))
        if (!t.startsWith(QLatin1String("sqlite_")) && db.primaryIndex(t).isEmpty())
            r << t;
    return r;
}

} // namespace

class TstChavesPrimarias : public QObject {
    Q_OBJECT
private slots:
    void init() { ModMain::reiniciaContexto(); }

    // Every table of a new main or company database has a primary key.
    void novas_data() { testsupport::linhasTiposBD(); }
    void novas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase principal = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("principal"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(principal));
        QCOMPARE(semChave(principal), QStringList());
        for (const bool guid : {false, true}) {
            QSqlDatabase empresa = inst.abreVazia(guid ? QStringLiteral("vrel2") : QStringLiteral("vrel1"),
                                                  guid ? QStringLiteral("empresa2") : QStringLiteral("empresa1"));
            OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, guid));
            QCOMPARE(semChave(empresa), QStringList());
            // The one-row tables take their rows as before, without naming the key.
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"),
                            {4000, QStringLiteral("Porto")});
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"),
                            {4000, QStringLiteral("Porto")});
            QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(DISTINCT ID_REGISTO) FROM vrelcpl")), 2);
        }
    }

    // An older company database: the six tables without a key get it after the steps, their
    // rows kept and numbered (two equal rows too); the check of a company opening sees it
    // missing before and present after; a second run has nothing to do.
    void actualizacao_data() { testsupport::linhasTiposBD(); }
    void actualizacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        ModMain::ctx().iCodEmpresa = kEmpresa;
        QSqlDatabase empresa = inst.abreVazia(QStringLiteral("vrel1"), QString::fromLatin1(ModMain::kCnEmpresa));
        QVERIFY(Dialecto::registaColacao(empresa));
        for (const QString& s : ModBD::ddlAnterior(Dialecto::tipoDe(empresa)))
            OVINTRA_EXECUTA(empresa, s);
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {0});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelmda (EURO_ACT, EURO_MDA, EURO_ESC) VALUES (1, 1, 2)"));
        for (int i = 0; i < 2; ++i)
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"),
                            {4000, QString::fromUtf8("Porto")});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelprmfac (DESCRICAO_VIAS_1) VALUES (?)"), {QStringLiteral("Original")});
        QVERIFY(ModBD::faltaChaveRegisto(empresa));
        QCOMPARE(semChave(empresa).size() >= 5, true);   // gave is made by a step

        ModBD::ActualizaBD d;
        if (const auto s = testsupport::servidorMariaDB()) {
            d.setUtilizador(s->utilizador);
            d.setPassword(s->password);
        }
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QStringList feitas = d.tabelasChaveRegistoFeitas();
        feitas.sort();
        QCOMPARE(feitas, (QStringList{"versao", "vrelcpl", "vrelmda", "vrelprmfac", "vrelprmstk"}));
        QVERIFY(!ModBD::faltaChaveRegisto(empresa));
        QCOMPARE(semChave(empresa), QStringList());

        QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(*) FROM vrelcpl")), 2);
        QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(DISTINCT ID_REGISTO) FROM vrelcpl")), 2);
        QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(*) FROM vrelcpl WHERE CPL_LOCAL = 'Porto' AND CPL_COD = 4000")), 2);
        QCOMPARE(conta(empresa, QStringLiteral("SELECT EURO_ESC FROM vrelmda")), 2);
        QCOMPARE(conta(empresa, QStringLiteral("SELECT numero FROM versao")), Esquema::kVersaoActual);
        QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(*) FROM versao")), 1);
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"),
                        {1000, QStringLiteral("Lisboa")});
        QCOMPARE(conta(empresa, QStringLiteral("SELECT COUNT(DISTINCT ID_REGISTO) FROM vrelcpl")), 3);
        QVERIFY(empresa.record(QStringLiteral("vrelcpl")).contains(QStringLiteral("CPL_LOCAL")));

        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QVERIFY(d.tabelasChaveRegistoFeitas().isEmpty());
    }

    // SQL Server adds the key column, numbered, with its named key in one statement.
    void sqlServer()
    {
        const QList<ModBD::Instrucao> i = ModBD::instrucoesChaveRegisto(TipoBD::SQLServer, QStringLiteral("vrelmda"));
        QCOMPARE(i.size(), 1);
        QCOMPARE(i.first().sql,
                 QStringLiteral("ALTER TABLE vrelmda ADD ID_REGISTO INT IDENTITY(1,1) NOT NULL CONSTRAINT PK_vrelmda PRIMARY KEY"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstChavesPrimarias)

} // namespace tst_chavesprimarias
#include "tst_chavesprimarias.moc"
