// A restore in the running program, on every database kind and key form: the company's windows close first
// (one kept open by the user stops it), the restore runs under a modal progress while the
// program goes on, no close or exit ends the program meanwhile, and the main window comes back
// with the company reopened, holding the archive's data and saving again. A restore that fails
// says why and leaves the program running with the company open. The program's own event loop
// runs throughout, so that a moment without any window would end it as it ends the program.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "base/Texto1252.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/administracao/FrmCopias.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tst_restauroprograma {

namespace {

// A window with unsaved work that the user keeps open when asked.
class JanelaPorGravar : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Runs the steps inside the program's event loop (QApplication::exec), as the program runs:
// the loop ends when the steps end, or when the application quits by itself (its last window
// closed). Answers how many times the application found itself without a window.
int noProgramaCorre(const std::function<void()>& passos)
{
    int semJanelas = 0;
    const auto ligacao = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&semJanelas] { ++semJanelas; });
    QTimer::singleShot(0, qApp, [&passos] {
        struct Sai {
            ~Sai() { QCoreApplication::exit(0); }
        } sai;
        passos();
    });
    QApplication::exec();
    QObject::disconnect(ligacao);
    return semJanelas;
}

// Saves a picture of the window when OVINTRA_CAPTURAS names a folder.
void captura(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_CAPTURAS");
    if (!pasta.isEmpty() && w)
        w->grab().save(QDir(pasta).filePath(nome));
}

} // namespace

class TstRestauroPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_fins = 0;

    // The main window of the program, loaded with company 7 and shown, with the backup window
    // of its command 45 pointed at pasta.
    QPointer<FrmMain> entra()
    {
        if (!Texto1252::escreveLinhas(QDir(ModMain::ctx().sAppPath).filePath(QStringLiteral("vrel.cfg")),
                                      {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=7")}))
            QTest::qFail("the state file could not be written", __FILE__, __LINE__);
        FrmMain::Ganchos g;
        g.termina = [this] { ++m_fins; };
        g.ofereceCopia = &Catalogo::ofereceCopia;
        QPointer<FrmMain> m = new FrmMain(g);
        m->Carrega();
        m->showMaximized();
        // A restore is the administrator's.
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        return m;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { m_fins = 0; }
    void cleanup()
    {
        QList<QPointer<QWidget>> janelas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmMain*>(w) || qobject_cast<FrmCopias*>(w))
                janelas << w;
        for (const QPointer<QWidget>& w : std::as_const(janelas))
            delete w.data();
        testsupport::fechaLigacoesPartilhadas();
    }

    void restauro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t)) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
        }
    }
    void restauro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase p = empresa.principal();
        OVINTRA_EXECUTA(p, QStringLiteral("DELETE FROM mainempresas"));
        OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')"));
        QVERIFY(testsupport::gravaTerceiro(empresa.bd(), testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor"))));
        QVERIFY(testsupport::gravaArtigo(empresa.bd(), testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"))));
        testsupport::PromptRoteiro prompt;
        const QString pasta = QDir(m_dir.path()).filePath(tipo + (guid ? QStringLiteral("-guid") : QString()));
        QVERIFY(QDir().mkpath(pasta));

        QPointer<FrmMain> m = entra();
        QVERIFY(m && m->isVisible());
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(7));
        m->Abar_ToolClick(45);
        QPointer<FrmCopias> f = FrmCopias::instancia();
        QVERIFY(f);
        f->mudaPasta(pasta);
        f->CmbEmp->setCurrentIndex(f->CmbEmp->findData(7));

        // The backup: under its modal progress, neither the main window's close, nor its exit
        // command, nor the backup window's own buttons end anything until it is done.
        const int semJanelas = noProgramaCorre([&] {
            QTest::mouseClick(f->CmdB, Qt::LeftButton);
            QVERIFY(f->emCurso());
            QVERIFY(f->progressoModal() && f->progressoModal()->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), f->progressoModal());
            QVERIFY(!m->close());
            m->Abar_ToolClick(13);
            QVERIFY(m->isVisible());
            f->Sair();
            QVERIFY(!f->progressoModal()->close());
            QVERIFY(f->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!f->emCurso(), 60000);
        });
        QCOMPARE(semJanelas, 0);
        QCOMPARE(m_fins, 0);
        QVERIFY2(f->ultimo().ok, qPrintable(f->ultimo().mensagem));
        QVERIFY(!f->progressoModal());
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("BackUp concluído."));
        QCOMPARE(f->File1->count(), 1);

        // What the archive holds is lost meanwhile.
        OVINTRA_EXECUTA(ModBD::bdEmpresa(), QStringLiteral("DELETE FROM vrelart"));

        // A window the user keeps open: the restore does not start; everything stays open.
        QPointer<QWidget> porGravar = new JanelaPorGravar;
        m->abreFilho(porGravar);
        f->File1->setCurrentRow(0);
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QVERIFY(!f->emCurso());
        QVERIFY(m && m->isVisible() && f && f->isVisible());
        QCOMPARE(FrmMain::instancia(), m.data());
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(7));
        QVERIFY(!prompt.mostrou(QString::fromUtf8("O Restore foi concluído.")));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Deseja realmente substituir o/s ficheiro/s existente/s?"));
        delete porGravar->parentWidget();

        // "Restore" -> "Sim": the main window and the company close, the restore runs under the
        // modal progress, the program stays.
        bool restaurou = false, relogio = false;
        captura(f, QStringLiteral("restauro-antes-") + tipo + QStringLiteral(".png"));
        const int semJanelasRestauro = noProgramaCorre([&] {
            prompt.responde(Prompt::Sim);
            QTest::mouseClick(f->CmdR, Qt::LeftButton);
            QVERIFY(f->emCurso());
            captura(f, QStringLiteral("restauro-durante-") + tipo + QStringLiteral(".png"));
            captura(f->progressoModal(), QStringLiteral("restauro-progresso-") + tipo + QStringLiteral(".png"));
            QVERIFY(!FrmMain::instancia());
            QVERIFY(!ModBD::empresaAberta());
            QVERIFY(f->progressoModal() && f->progressoModal()->isVisible());
            QVERIFY(!f->close());
            f->Fechar();
            QVERIFY(f && f->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!f, 120000);
            // The program's loop goes on.
            QTimer::singleShot(10, qApp, [&relogio] { relogio = true; });
            QTRY_VERIFY(relogio);
            restaurou = true;
        });
        QVERIFY(restaurou);
        QCOMPARE(semJanelasRestauro, 0);
        QCOMPARE(m_fins, 0);
        QVERIFY(prompt.mostrou(QString::fromUtf8("O Restore foi concluído.")));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("O Restore foi concluído."));
        FrmMain* nova = FrmMain::instancia();
        QVERIFY(nova && nova->isVisible());
        QVERIFY(nova->CmbEmpresa->isEnabled());
        captura(nova, QStringLiteral("restauro-depois-") + tipo + QStringLiteral(".png"));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(7));
        // The archive's data, and a save after it.
        QCOMPARE(testsupport::conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'A1'")), 1);
        testsupport::DocumentoTeste d{11, QDate::currentDate(), QStringLiteral("FOR"), 1};
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 3, 5.0}};
        QVERIFY(testsupport::gravaDocumento(ModBD::bdEmpresa(), d));
    }

    // A restore that fails: the service's message, and the program running with the company open.
    void restauroFalhado()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresas"));
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')"));
        testsupport::PromptRoteiro prompt;
        const QString pasta = QDir(m_dir.path()).filePath(QStringLiteral("falha"));
        QVERIFY(QDir().mkpath(pasta));
        QFile estragado(QDir(pasta).filePath(Copias::nomeArquivo(7, QDate::currentDate())));
        QVERIFY(estragado.open(QIODevice::WriteOnly));
        estragado.write("isto não é um arquivo");
        estragado.close();

        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        m->Abar_ToolClick(45);
        QPointer<FrmCopias> f = FrmCopias::instancia();
        QVERIFY(f);
        f->mudaPasta(pasta);
        f->File1->setCurrentRow(0);
        const int semJanelas = noProgramaCorre([&] {
            prompt.responde(Prompt::Sim);
            QTest::mouseClick(f->CmdR, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!f, 60000);
        });
        QCOMPARE(semJanelas, 0);
        QCOMPARE(m_fins, 0);
        QVERIFY(!prompt.mostrou(QString::fromUtf8("O Restore foi concluído.")));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Critico);
        QVERIFY(!prompt.ultimoTexto().isEmpty());
        QVERIFY(FrmMain::instancia() && FrmMain::instancia()->isVisible());
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(7));
    }
};

OVINTRA_SUITE(TstRestauroPrograma)

} // namespace tst_restauroprograma
#include "tst_restauroprograma.moc"
