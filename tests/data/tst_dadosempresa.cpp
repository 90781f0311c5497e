// Company details, copy names, permission test, file search and registry values.
// OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_dadosempresa {

using ModMain::ctx;

// The permission test by the numbers the administrator's grid stores (Tabela, flag column).
bool temPermissao(QSqlDatabase e, qint16 utilizador, int operacao, int tabela, Resultado* falha = nullptr)
{
    // The grid's numbers become the enum values the rule takes. Operations 0, 1 and 2 fall on
    // PermC, PermA and PermE in that order, as the rows in permissao show. A null falha means the
    // caller does not want to tell a refusal from a failed query.
    return Empresas::TemPermissao(e, utilizador, Regras::operacaoDoIndice(operacao), Regras::areaDaTabela(tabela), falha);
}

// Qt Test runs a slot once for each row its _data twin adds, so the three database tests repeat
// for each database type. Each of those runs opens its own EmpresaTeste, and the code under test
// leaves what it reads in the shared ctx(), which the checks then inspect.
class TstDadosEmpresa : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function run, data rows included, even when a check
    // failed, so connections opened for one database type do not stay open into the next.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void dadosEmpresa_data() { testsupport::linhasTiposBD(); }
    void dadosEmpresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase p = empresa.principal();
        // EMPEND2 is left out and EMPCAPSOC is NULL on purpose, to show how missing columns are
        // read. The doubled apostrophe is SQL quoting and is stored as one.
        OVINTRA_EXECUTA(p, QStringLiteral(
            "INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB, EMPCONSERV, EMPCONSERVN, "
            "EMPCAPSOC, EMPTELEF1, EmpEmail) VALUES (1, 'Sá & Filhos, Lda', 'Rua D''Ávila, 1', '4000-123 Porto', "
            "501234567, 'Porto', 987, NULL, 223456789, 'geral@sa.pt')"));
        OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPCAPSOC) VALUES (2, 'Outra', 5000)"));
        // A value that is neither 0 nor in any row: the 0 expected after the read proves that a
        // NULL overwrites what the context held, instead of leaving 77.
        ctx().dblEmpCapSoc = 77;
        Empresas::LeDadosEmpresa();
        QCOMPARE(ctx().sEmpNome, QString::fromUtf8("Sá & Filhos, Lda"));
        QCOMPARE(ctx().sEmpEnd1, QString::fromUtf8("Rua D'Ávila, 1"));
        QCOMPARE(ctx().sEmpEnd2, QString());
        QCOMPARE(ctx().sEmpEnd3, QStringLiteral("4000-123 Porto"));
        QCOMPARE(ctx().sEmpContrib, QStringLiteral("501234567"));
        QCOMPARE(ctx().lEmpConservN, 987);
        QCOMPARE(ctx().dblEmpCapSoc, 0.0);   // empty share capital
        QCOMPARE(ctx().sEmpTelef1, QStringLiteral("223456789"));
        QCOMPARE(ctx().sEmpEmail, QStringLiteral("geral@sa.pt"));
        // The company comes from the working context; a company with no row changes nothing.
        ctx().iCodEmpresa = 2;
        Empresas::LeDadosEmpresa();
        QCOMPARE(ctx().sEmpNome, QStringLiteral("Outra"));
        QCOMPARE(ctx().dblEmpCapSoc, 5000.0);
        ctx().iCodEmpresa = 3;
        Empresas::LeDadosEmpresa();
        QCOMPARE(ctx().sEmpNome, QStringLiteral("Outra"));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void viasObservacoes_data() { testsupport::linhasTiposBD(); }
    void viasObservacoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // There is no INSERT before this, so the test relies on the new company already having a
        // row here. The copy names checked below come from that row.
        OVINTRA_EXECUTA(empresa.bd(),
                        QStringLiteral("UPDATE vrelprmfac SET OBSERVACOES_OCASIONAIS_2 = 'Obrigado pela preferência'"));
        QVERIFY(Empresas::LeViasObservacoes());
        QCOMPARE(ctx().sVias[1], QStringLiteral("Original"));
        QCOMPARE(ctx().sVias[5], QStringLiteral("Quintuplicado"));
        // QString() also equals an empty but non-null string, so this does not tell NULL from
        // empty text.
        QCOMPARE(ctx().sObservacoes[1], QString());
        QCOMPARE(ctx().sObservacoes[2], QString::fromUtf8("Obrigado pela preferência"));
        // An empty table counts as success, but the names and remarks read before must be cleared.
        // Both arrays are used from index 1.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelprmfac"));
        QVERIFY(Empresas::LeViasObservacoes());
        for (int i = 1; i <= 5; ++i)
            QVERIFY(ctx().sVias[i].isEmpty());
        for (int i = 1; i <= 3; ++i)
            QVERIFY(ctx().sObservacoes[i].isEmpty());
        // Unlike an empty table, a missing one must come back as a failure with a message.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE vrelprmfac"));
        const Resultado r = Empresas::LeViasObservacoes();
        QVERIFY(!r);
        QVERIFY(!r.mensagem.isEmpty());
    }

    void permissao_data() { testsupport::linhasTiposBD(); }
    void permissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase e = empresa.bd();
        // No rows: everything allowed, except area 0.
        for (int op = 0; op <= 2; ++op)
            for (int area = 1; area <= 5; ++area)
                QVERIFY(temPermissao(e, 4, op, area));
        QVERIFY(!temPermissao(e, 4, 0, 0));
        // A flag of 1 refuses and 0 allows: with 0, 0, 1 user 4 may do operations 0 and 1 on table
        // 2 but not operation 2.
        OVINTRA_EXECUTA(e, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (4, 0, 2, 0, 0, 1)"));
        OVINTRA_EXECUTA(e, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (4, 0, 3, 1, NULL, 0)"));
        OVINTRA_EXECUTA(e, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 4, 1, 1, 1)"));
        // Same user, but with Doc 7 and Tabela 0. Its three refusals must not leak into the table
        // checks: operation 1 on table 2 stays allowed.
        OVINTRA_EXECUTA(e, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (4, 7, 0, 1, 1, 1)"));
        Resultado falha;
        QVERIFY(temPermissao(e, 4, 0, 2, &falha));
        QVERIFY(falha);
        QVERIFY(temPermissao(e, 4, 1, 2));
        // A refusal by flag is an answer, not an error, so falha must still hold success
        // afterwards.
        QVERIFY(!temPermissao(e, 4, 2, 2, &falha));   // only deletion refused
        QVERIFY(falha);
        QVERIFY(!temPermissao(e, 4, 0, 3));
        QVERIFY(temPermissao(e, 4, 1, 3));    // an empty flag allows
        QVERIFY(temPermissao(e, 4, 2, 4));    // another user's row
        QVERIFY(!temPermissao(e, 5, 1, 4));
        // A failed query refuses and says so.
        OVINTRA_EXECUTA(e, QStringLiteral("DROP TABLE vrelperm"));
        // Area 1 has no row and was allowed earlier, so this refusal can come only from the failed
        // query.
        QVERIFY(!temPermissao(e, 4, 0, 1, &falha));
        QVERIFY(!falha);
        QVERIFY(!falha.mensagem.isEmpty());
    }

    void procuraFicheiro()
    {
        QTemporaryDir d;
        QDir raiz(d.path());
        QVERIFY(raiz.mkpath(QStringLiteral("a/b/c")));
        QFile f(raiz.filePath(QStringLiteral("a/b/c/WordPad.exe")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The name matches whatever its case, three folders down, and the path returned keeps the
        // spelling on disk with native separators.
        QCOMPARE(Empresas::ProcuraFicheiro(QStringLiteral("wordpad.exe"), d.path()),
                 QDir::toNativeSeparators(raiz.filePath(QStringLiteral("a/b/c/WordPad.exe"))));
        QCOMPARE(Empresas::ProcuraFicheiro(QStringLiteral("notepad.exe"), d.path()), QString());
        // The file exists under that relative path, yet a name with a folder in it finds nothing:
        // names are compared, not paths.
        QCOMPARE(Empresas::ProcuraFicheiro(QStringLiteral("c/WordPad.exe"), d.path()), QString());
        // Directory entries such as the parent folder must not count as a match.
        QCOMPARE(Empresas::ProcuraFicheiro(QStringLiteral(".."), d.path()), QString());
        // A starting folder that does not exist gives an empty result.
        QCOMPARE(Empresas::ProcuraFicheiro(QStringLiteral("wordpad.exe"), d.path() + QStringLiteral("/nada")), QString());
    }

    void valorRegisto()
    {
        const QString chave = QStringLiteral("Software\\Teste\\Componente");
        // A value that is absent reads as an empty optional, so this needs the key to hold no
        // Caminho when the test starts.
        QVERIFY(!Empresas::LeValorRegisto(Registo::Raiz::Utilizador, chave, QStringLiteral("Caminho")));
        QVERIFY(Registo::gravar(Registo::Raiz::Utilizador, chave, QStringLiteral("Caminho"), QStringLiteral("C:\\x.ocx")));
        QCOMPARE(Empresas::LeValorRegisto(Registo::Raiz::Utilizador, chave, QStringLiteral("Caminho")),
                 std::optional<QString>(QStringLiteral("C:\\x.ocx")));
        // Removes the value so that the next run again finds it absent at the first check.
        Registo::apagar(Registo::Raiz::Utilizador, chave, QStringLiteral("Caminho"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstDadosEmpresa)

} // namespace tst_dadosempresa
#include "tst_dadosempresa.moc"
