// Every window of the catalogue opened, as its command opens it, right after the server dropped
// the desk's session on the company's database (another connection kills it, as a server
// restart or an administrator would): the window's first read meets the lost connection, opens it
// again and does its work, or tells the user; none says a word about the loss while the server
// is up, and none goes on in silence on a connection it never opened again. On MariaDB
// (OVINTRA_USES_MARIADB).
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/dialogos/ColunasLista.h"
#include "data/SaudeLigacao.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/OutraSecretaria.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Moldura.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSqlDriver>
#include <QTest>
#include <QTimer>

namespace tst_janelasligacaoperdida {

namespace {

// The windows whose opening reads nothing on the desk's connections (a choice of options before
// any work, a window that reads on a connection of its own), each with what it does first.
const QSet<QString>& semLeituraAoAbrir()
{
    static const QSet<QString> s{
        QStringLiteral("FrmExpPelmora"),   // the export's options; read when "Exporta" is pressed
        QStringLiteral("FrmExportarBD"),   // the file to write; read when "Exportar" is pressed
        QStringLiteral("FrmFecho"),        // the administrator's password first, not given here
        QStringLiteral("FrmMarLu"),        // the report's filters, fixed texts; read when it runs
        QStringLiteral("FrmProdutos"),     // the list, read when a group is chosen in the panel
        QStringLiteral("FrmTerceiros"),    // the same
        QStringLiteral("FrmUtilIva"),      // the rates typed; read when the change runs
        QStringLiteral("FrmUtilTSql"),     // the console's own connection, opened to run a statement
        QStringLiteral("frmutilopt"),      // the optimisation's choices; read when it runs
    };
    return s;
}

// Opens the catalogue's window of that name as its command opens it, waits for it, and closes it
// again (a dialog from inside its loop), whatever it asks. False when it did not open.
bool abreEFecha(FrmMain& m, testsupport::PromptRoteiro& prompt, const QString& nome)
{
    const Catalogo::Janela* j = Catalogo::programa().janela(nome);
    bool visto = false;
    QTimer olhador;
    if (j && j->dialogo) {
        olhador.setInterval(20);
        QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || visto)
                return;
            visto = true;
            olhador.stop();
            QTest::qWait(50);
            if (auto* dl = qobject_cast<QDialog*>(d))
                dl->reject();
            else
                d->close();
        });
        olhador.start();
    }
    QPointer<QWidget> aberta = m.abreJanela(nome);
    olhador.stop();
    if (!aberta && !visto)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome && w->isVisible())
                aberta = w;
    if (aberta && !visto) {
        visto = true;
        QTest::qWait(50);
    }
    for (int i = 0; i < 5; ++i)
        prompt.responde(Prompt::Sim);
    if (aberta)
        Moldura::fecha(aberta);
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        s->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &m && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
            w->close();
    QTest::qWait(10);
    return visto;
}

} // namespace

class TstJanelasLigacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void primeiraLeituraAposCorte()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::OutraSecretaria outra(QStringLiteral("corta_sessoes"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        // The catalogue of fields the queries' window reads.
        QFile::copy(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb"),
                    ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath));
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QVERIFY(m.mostra());

        // Both of the desk's sessions go before each window, as the server would drop them: the
        // company's and the main database's.
        const auto sessoes = [] {
            return std::pair{ModBD::sessaoDe(ModBD::bdEmpresa().driver()), ModBD::sessaoDe(ModBD::bdPrincipal().driver())};
        };
        QStringList erros;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const auto [empresaAntes, principalAntes] = sessoes();
            if (!empresaAntes || empresaAntes->id == 0 || !principalAntes || principalAntes->id == 0) {
                erros << nome + QStringLiteral(": the desk's connections have no session to drop");
                break;
            }
            if (!testsupport::executa(outra.bd(), QStringLiteral("KILL CONNECTION %1").arg(empresaAntes->id))
                || !testsupport::executa(outra.bd(), QStringLiteral("KILL CONNECTION %1").arg(principalAntes->id)))
                break;
            prompt.limpa();
            const bool abriu = abreEFecha(m, prompt, nome);
            const QString dito = prompt.textos().join(QStringLiteral(" | "));
            const auto [empresaDepois, principalDepois] = sessoes();
            const bool empresaReaberta = empresaDepois && empresaDepois->id != empresaAntes->id;
            const bool principalReaberta = principalDepois && principalDepois->id != principalAntes->id;
            const bool reaberta = empresaReaberta || principalReaberta;
            const bool falaDaPerda = dito.contains(QStringLiteral("servidor"), Qt::CaseInsensitive)
                || dito.contains(QStringLiteral("MySQL"), Qt::CaseInsensitive) || dito.contains(QStringLiteral("connection"), Qt::CaseInsensitive)
                || dito.contains(QStringLiteral("gone away"), Qt::CaseInsensitive);
            if (falaDaPerda)
                erros << nome + QStringLiteral(": told of a lost connection while the server is up: ") + dito;
            else if (!reaberta && !semLeituraAoAbrir().contains(nome))
                erros << nome + QStringLiteral(": %1, its connections not opened again (%2)")
                                    .arg(abriu ? QStringLiteral("opened") : QStringLiteral("did not open"), dito);
            else if (reaberta && semLeituraAoAbrir().contains(nome))
                erros << nome + QStringLiteral(": reads the desk's connections at its opening: it is no exception");
            // A connection the window did not read keeps the dropped session: it is opened again
            // here, so that each window meets sessions dropped just before it.
            for (auto [d, reaberto] : {std::pair{ModBD::bdEmpresa(), empresaReaberta}, std::pair{ModBD::bdPrincipal(), principalReaberta}}) {
                if (reaberto)
                    continue;
                ModBD::marcaLigacaoPerdida(d.driver());
                if (const Resultado r = ModBD::garanteLigacao(d); !r)
                    erros << nome + QStringLiteral(": a connection could not be opened again: ") + r.mensagem;
            }
        }
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }
};

OVINTRA_SUITE(TstJanelasLigacaoPerdida)

} // namespace tst_janelasligacaoperdida
#include "tst_janelasligacaoperdida.moc"
