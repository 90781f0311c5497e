// The demo installation: administrator with a hashed password, a demo company with its details
// and its company database, on each kind. OVINTRA_USES_MARIADB
#include "data/Instalacao.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlDatabase>
#include <QTest>

namespace tst_instalacao {

using ModMain::ctx;

class TstInstalacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        for (const QString& n : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
    }

    void demo_data() { testsupport::linhasTiposBD(); }
    void demo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        QVERIFY(!Instalacao::criaDemo(QStringLiteral("  "), false));   // never an empty password
        OVINTRA_VERIFICA(Instalacao::criaDemo(QStringLiteral("primeira"), false));
        // Again: the password is replaced, nothing is duplicated.
        OVINTRA_VERIFICA(Instalacao::criaDemo(QStringLiteral("s3gr3d0 d'Ávila"), false));

        auto q = testsupport::consulta(ModBD::bdPrincipal(),
                                       QStringLiteral("SELECT UTILCOD, UTILNOME, UTILPASSW, UTILPERM FROM mainutilizadores"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toString(), QStringLiteral("Zelbor"));
        const QString guardada = q->value(2).toString();
        QVERIFY(Senhas::eHash(guardada));
        QCOMPARE(Senhas::verifica(guardada, QStringLiteral("s3gr3d0 d'Ávila")), Senhas::Verificacao::Certa);
        QCOMPARE(Senhas::verifica(guardada, QStringLiteral("primeira")), Senhas::Verificacao::Errada);
        QCOMPARE(q->value(3).toString(), QStringLiteral("ADMIN"));
        QVERIFY(!q->next());
        q = testsupport::consulta(ModBD::bdPrincipal(),
                                  QStringLiteral("SELECT e.EMPNOME, d.EMPNOME, d.EMPEND3, d.EMPCONTRIB FROM mainempresas e "
                                                 "JOIN mainempresa d ON d.EMPCOD = e.EMPCOD WHERE e.EMPCOD = 1"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), q->value(1).toString());
        QVERIFY(!q->value(0).toString().isEmpty());
        QCOMPARE(q->value(2).toString(), QStringLiteral("1100-053 Lisboa"));
        QVERIFY(!q->next());

        ctx().iCodEmpresa = 1;
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(testsupport::valor(ModBD::bdEmpresa(), QStringLiteral("SELECT numero FROM versao")).toInt(), 2010016);
        // Its dynamic tables are on: their menu shows.
        QCOMPARE(testsupport::valor(ModBD::bdEmpresa(), QStringLiteral("SELECT dynaon FROM vrelprmstk")).toInt(), 1);
        // Customers and suppliers, a dozen articles, and stored documents made by the save: the
        // opening stock, a purchase and three sales, each whole, the invoices and the purchase
        // posted; made once, not again when the installation runs again.
        QSqlDatabase e = ModBD::bdEmpresa();
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE TIPOTER = 'CLI'")), 4);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE TIPOTER = 'FOR'")), 2);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelart")), 12);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 5);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE NOT EXISTS "
                                                      "(SELECT 1 FROM vrellinstk l WHERE l.CAB_NUMERO = h.CHAVE_CABECALHO)")),
                 0);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 23")), 12);
        QCOMPARE(testsupport::conta(e, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 3);
        QVERIFY(testsupport::valor(e, QStringLiteral("SELECT SUM(LIQU_TD) FROM vrelcabstk WHERE TIPO_DOC_S = 1")).toDouble() > 0);

        // The articles store the VAT rate that a new line takes, not the class of the rate.
        for (const auto& [codigo, taxa] : {std::pair{"CAF001", 6}, std::pair{"PAP001", 23}, std::pair{"VIN001", 13}})
            QCOMPARE(testsupport::valor(e, QStringLiteral("SELECT ART_IVA FROM vrelart WHERE ART_COD = ?"),
                                        {QLatin1String(codigo)})
                         .toDouble(),
                     double(taxa));
        // The invoices, by hand: 2 × 14,90 + 10 × 1,19 + 12 × 0,89 = 52,38 at 6 % (3,14), and
        // 5 × 4,50 + 20 × 0,60 = 34,50 at 23 % (7,94).
        const auto totais = [&](int cliente) {
            auto t = testsupport::consulta(e, QStringLiteral("SELECT TOTINC_TD, TOTIVA_TD, LIQU_TD FROM vrelcabstk "
                                                             "WHERE TIPO_DOC_S = 1 AND NRCLI_S = ?"),
                                             {cliente});
            return (t && t->next()) ? QList<double>{t->value(0).toDouble(), t->value(1).toDouble(), t->value(2).toDouble()}
                                    : QList<double>{};
        };
        QCOMPARE(totais(1), (QList<double>{52.38, 3.14, 55.52}));
        QCOMPARE(totais(3), (QList<double>{34.50, 7.94, 42.44}));
    }

    // A server that already holds a database of the demo company's name, made by someone else:
    // refused in Portuguese, that database as it was, no company registered; after the
    // installation's own run, a second run takes its own database again.
    void bdAlheiaNoServidor()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        testsupport::PromptRoteiro prompt;
        {
            QSqlDatabase alheia = inst.abreVazia(QStringLiteral("vrel1"), QStringLiteral("alheia"));
            QVERIFY(alheia.isOpen());
            QVERIFY(testsupport::executa(alheia, QStringLiteral("CREATE TABLE contas (n INT)")));
            QVERIFY(testsupport::executa(alheia, QStringLiteral("INSERT INTO contas VALUES (7)")));
        }
        const Resultado r = Instalacao::criaDemo(QStringLiteral("demo"), false);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("não foi criada por esta instalação"))
                     && r.mensagem.contains(QStringLiteral("vrel1")),
                 qPrintable(r.mensagem));
        QCOMPARE(testsupport::conta(ModBD::bdPrincipal(), QStringLiteral("SELECT COUNT(*) FROM mainempresas")), 0);
        QCOMPARE(testsupport::conta(ModBD::bdPrincipal(), QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")), 0);
        QSqlDatabase alheia = QSqlDatabase::database(QStringLiteral("alheia"));
        QCOMPARE(testsupport::conta(alheia, QStringLiteral("SELECT COUNT(*) FROM contas")), 1);
        QCOMPARE(alheia.tables().size(), 1);

        // Gone, the installation makes its own, and a run again keeps it.
        QVERIFY(testsupport::executa(alheia, QStringLiteral("DROP DATABASE vrel1")));
        alheia.close();
        OVINTRA_VERIFICA(Instalacao::criaDemo(QStringLiteral("demo"), false));
        OVINTRA_VERIFICA(Instalacao::criaDemo(QStringLiteral("demo"), false));
        QCOMPARE(testsupport::conta(ModBD::bdPrincipal(), QStringLiteral("SELECT COUNT(*) FROM mainempresas")), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInstalacao)

} // namespace tst_instalacao
#include "tst_instalacao.moc"
