// The administrator's database tools: the optimisation window runs off its thread with its
// buttons waiting, lists every action, masks and clears the password, stops a run when closed
// and lists a missing index made; the SQL console shows a query's rows read-only, runs a
// statement with its message, shows a failure in its "Erro " box, runs on F5 from the grid too
// and loads a text file; both refused to any other profile by the catalogue and by the service
// when the profile changes while the window stays open.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/DialectoDdl.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "shell/Catalogo.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/administracao/FrmUtilTSql.h"
#include "windows/administracao/frmutilopt.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmutilopt {

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

} // namespace

class TstFrmUtilOpt : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void recusadas_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::newRow("optimisation") << "frmutilopt";
        QTest::newRow("console") << "FrmUtilTSql";
    }
    void recusadas()
    {
        QFETCH(QString, janela);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("OPERA1");
        const std::unique_ptr<QWidget> w{Catalogo::programa().cria(janela, nullptr)};
        QVERIFY(!w);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
    }

    // A run with a missing index: the buttons wait, the grid lists the 144 actions with the
    // index made, the bar ends at 100 and the password box is empty again.
    void optimiza_data() { testsupport::linhasTiposBD(); }
    void optimiza()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, Dialecto::sqlRemoveIndiceSeExiste(Dialecto::tipoDe(db), QStringLiteral("vrelter"),
                                                              QStringLiteral("indice8")).sql);
        ModMain::ctx().sPerfilUtil = kAdmin;
        std::unique_ptr<QWidget> aberta{Catalogo::programa().cria(QStringLiteral("frmutilopt"), nullptr)};
        auto* w = qobject_cast<frmutilopt*>(aberta.get());
        QVERIFY(w);
        QVERIFY(w->CKC->isChecked() && w->CKI->isChecked());
        QCOMPARE(w->txtpass->echoMode(), QLineEdit::Password);
        w->txtuser->setText(QStringLiteral("sa"));
        w->txtpass->setText(QStringLiteral("segredo"));
        w->show();

        QSignalSpy fim(w, &frmutilopt::terminou);
        QTest::mouseClick(w->cmdOk, Qt::LeftButton);
        QVERIFY(w->emExecucao());
        QVERIFY(!w->cmdOk->isEnabled() && !w->cmdSair->isEnabled());
        // A second click does not start another run.
        w->Optimizar();
        QVERIFY(fim.wait(60000));
        QCOMPARE(fim.count(), 1);
        QVERIFY(w->cmdOk->isEnabled() && w->cmdSair->isEnabled());
        QCOMPARE(w->modelo()->rowCount(), 144);
        QCOMPARE(w->modelo()->valor(0, 0).toString(), QStringLiteral("vrelarm"));
        QCOMPARE(w->modelo()->valor(0, 1).toString(), QStringLiteral("not null"));
        for (int i = 0; i < 144; ++i)
            QCOMPARE(w->modelo()->valor(i, 2).toString(), QStringLiteral("OK"));
        QCOMPARE(w->pb->value(), 100);
        QCOMPARE(w->txtpass->text(), QString());
        QVERIFY(prompt.mostrados().isEmpty());
        const ResultadoDe<bool> existe = Dialecto::existeIndice(db, QStringLiteral("vrelter"), QStringLiteral("indice8"));
        QVERIFY(existe && *existe);

        // "Indices" alone; the grid shows that run's rows only.
        w->CKC->setChecked(false);
        QTest::mouseClick(w->cmdOk, Qt::LeftButton);
        QVERIFY(fim.wait(60000));
        QCOMPARE(w->modelo()->rowCount(), 70);
        QCOMPARE(w->modelo()->valor(0, 1).toString(), QStringLiteral("indice1"));
    }

    // Closing during a run: the window stays until the action in progress ends, then goes, and
    // the run did not go on to the end.
    void fechaDuranteExecucao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = kAdmin;
        frmutilopt w(empresa.codigo(), kAdmin);
        w.show();
        QSignalSpy fim(&w, &frmutilopt::terminou);
        QSignalSpy fechada(&w, &QDialog::rejected);
        w.Optimizar();
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(fim.wait(60000));
        QTRY_COMPARE(fechada.count(), 1);
        QVERIFY(!w.isVisible());
        QVERIFY(w.XVOpt().size() < 144);
    }

    // The console: a query's rows in a read-only grid, a statement's message, the failures of
    // a bad statement and of an empty box, F5 from the grid.
    void consola_data() { testsupport::linhasTiposBD(); }
    void consola()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = kAdmin;
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelzon"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, 'Sul')"));

        FrmUtilTSql w(empresa.codigo(), kAdmin, QSize(1200, 900));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("TSql"));
        w.txtCmd->setPlainText(QStringLiteral("select ZONAS_TER from vrelzon order by ZONAS_COD"));
        w.txtCmd->setFocus();
        QTest::keyClick(w.txtCmd, Qt::Key_F5);
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(w.modelo());
        QCOMPARE(w.Grid1->model()->rowCount(), 2);
        QCOMPARE(w.Grid1->model()->data(w.Grid1->model()->index(1, 0)).toString(), QStringLiteral("Sul"));
        QCOMPARE(w.Grid1->editTriggers(), QAbstractItemView::NoEditTriggers);

        w.txtCmd->setPlainText(QStringLiteral("UPDATE vrelzon SET ZONAS_TER = 'Centro' WHERE ZONAS_COD IN (SELECT 2)"));
        w.Grid1->setFocus();
        QTest::keyClick(w.Grid1, Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Comando executado com sucesso!"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT ZONAS_TER FROM vrelzon WHERE ZONAS_COD = 2")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Centro"));

        w.txtCmd->setPlainText(QStringLiteral("UPDATE nao_existe SET a = 1"));
        w.accaoExecuta->trigger();
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro "));
        QVERIFY2(prompt.ultimoTexto().startsWith(QStringLiteral("Erro # ")), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(w.txtCmd->toPlainText(), QStringLiteral("UPDATE nao_existe SET a = 1"));

        prompt.limpa();
        w.txtCmd->clear();
        w.accaoExecuta->trigger();
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro "));

        // The profile is checked on every run, not only when the window opened.
        w.txtCmd->setPlainText(QStringLiteral("DELETE FROM vrelzon"));
        FrmUtilTSql outra(empresa.codigo(), QStringLiteral("OPERA1"));
        outra.txtCmd->setPlainText(QStringLiteral("DELETE FROM vrelzon"));
        outra.accaoExecuta->trigger();
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelzon")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // "Abrir" loads a file's three lines in order; a file that cannot be read leaves the box.
    void abreFicheiro()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        FrmUtilTSql w(empresa.codigo(), kAdmin);
        QTemporaryDir pasta;
        const QString ficheiro = pasta.filePath(QStringLiteral("cmd.txt"));
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SELECT *\r\nFROM vrelzon\r\nWHERE ZONAS_TER = 'Regi\xc3\xa3o'\r\n");
        f.close();
        QVERIFY(w.carregaFicheiro(ficheiro));
        QCOMPARE(w.txtCmd->toPlainText(), QString::fromUtf8("SELECT *\nFROM vrelzon\nWHERE ZONAS_TER = 'Região'"));
        QVERIFY(!w.carregaFicheiro(pasta.filePath(QStringLiteral("nao.txt"))));
        QCOMPARE(w.txtCmd->toPlainText().count(QLatin1Char('\n')), 2);
    }
};

OVINTRA_SUITE(TstFrmUtilOpt)

} // namespace tst_frmutilopt
#include "tst_frmutilopt.moc"
