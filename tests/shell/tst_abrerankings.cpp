// The rankings open in the running program from their tools (40, 212) and from the navigation
// panel's nodes "ccoABC" and "stkABC", once each; each window runs its report from "Ver" and
// exports it as PDF through the export dialog.
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/RankingsTeste.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/listagens/FrmAnalise.h"
#include "windows/listagens/FrmRelArtAbc.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_abrerankings {

// Runs both rankings from command to exported text. The slot seeds movements and sales and fixes
// the working date before it opens a window, then sets each window's filters and passes it to
// veExporta, which runs the report, exports it through the dialog and returns the PDF's text by
// way of this function. The slot looks for headings and amounts in that text. Both windows stay
// open until the nodes have been tried, so the last counts can show a duplicate.
QString textoPdfRanking(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Ver", then "Exportar" as PDF: the text of the exported file. Shots go to OVINTRA_RANKING_SHOTS.
QString veExporta(Janelas::JanelaListagem* w, testsupport::PromptRoteiro& prompt, const QString& nome)
{
    // Watching starts before the click, as the report may end within it; the count is therefore
    // tested before any waiting.
    QSignalSpy fim(w->relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w->botaoVer(), Qt::LeftButton);
    if (!(fim.count() || fim.wait(20000))) {
        // QVERIFY returns without a value and cannot be used in a function that returns a string,
        // so the failure is recorded by hand with the prompts' texts as its message. The caller
        // then gets an empty string.
        QTest::qFail(qPrintable(prompt.textos().join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return {};
    }
    const QString pasta = qEnvironmentVariable("OVINTRA_RANKING_SHOTS");
    if (!pasta.isEmpty())
        w->grab().save(pasta + QStringLiteral("/") + nome + QStringLiteral(".png"));
    // From here on a failed step returns a short phrase instead of the PDF's text. The caller's
    // first QVERIFY2 does not find its heading in it and prints the phrase as the reason.
    if (!w->botaoExportar()->isEnabled())
        return QStringLiteral("export disabled");
    QTest::mouseClick(w->botaoExportar(), Qt::LeftButton);
    FrmEMail* dialogo = nullptr;
    // Polls for a visible dialog up to 100 times with 50 ms between tries, about 5 seconds, and
    // handles events meanwhile so that the dialog can appear.
    for (int i = 0; i < 100 && !dialogo; ++i) {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FrmEMail*>(t); d && d->isVisible())
                dialogo = d;
        if (!dialogo)
            QTest::qWait(50);
    }
    if (!dialogo)
        return QStringLiteral("no export dialog");
    dialogo->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->setChecked(true);
    // Asks the dialog for its files directly instead of pressing its button; exactly one is
    // expected for the one report.
    const QStringList ficheiros = dialogo->Extrair();
    dialogo->close();
    if (ficheiros.size() != 1)
        return QStringLiteral("no file");
    if (!pasta.isEmpty()) {
        // QFile::copy does not overwrite, so a PDF kept from an earlier run would otherwise stay
        // in place of the new one.
        QFile::remove(pasta + QStringLiteral("/") + nome + QStringLiteral(".pdf"));
        QFile::copy(ficheiros.first(), pasta + QStringLiteral("/") + nome + QStringLiteral(".pdf"));
    }
    return textoPdfRanking(ficheiros.first());
}

class TstAbreRankings : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abreVeExporta()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(rankingsteste::preparaMovimentos(e.bd()));
        QVERIFY(rankingsteste::preparaVendas(e.bd()));
        // Must come before the windows open: the articles window takes its starting month from
        // this date, and March is index 2, as checked further down.
        ModMain::ctx().dDataTrabalho = QDate(2026, 3, 31);
        ModMain::ctx().sNomeEmpresa = QStringLiteral("Empresa Teste");
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1280, 900);
        QVERIFY(m.mostra());

        // Third parties, from tool 40: the balances of March.
        m.Abar_ToolClick(40);
        auto* analise = qobject_cast<FrmAnalise*>(testsupport::filhaActiva(m));
        QVERIFY(analise);
        QCOMPARE(analise->CmbTipo->currentText(), QStringLiteral("CLI"));
        QCOMPARE(analise->CmbCamb->currentText(), QStringLiteral("EUR"));
        QCOMPARE(analise->TxtCod[1]->value(), 99999999);
        analise->TxtCod[0]->setValue(1);
        QCOMPARE(analise->TxtCod[1]->value(), 1);   // the end follows the start
        // Widened again, because setting the start to 1 has just narrowed the range to that single
        // code.
        analise->TxtCod[1]->setValue(99999999);
        analise->CmbListar->setCurrentIndex(3);
        // Listing by index 3 swaps the code boxes for the zone ones. isVisibleTo asks about
        // visibility relative to the window, whatever the state of the window itself.
        QVERIFY(analise->CmbZona[0]->isVisibleTo(analise) && !analise->TxtCod[0]->isVisibleTo(analise));
        QCOMPARE(analise->Label5[1]->text(), QString::fromUtf8("À zona:"));
        analise->CmbListar->setCurrentIndex(0);
        // The list counts from 0, so 2 is March, the month named in the exported heading.
        analise->CmbMes->setCurrentIndex(2);
        analise->CmbModo->setCurrentIndex(1);
        QString texto = veExporta(analise, prompt, QStringLiteral("frmanalise"));
        QVERIFY2(texto.contains(QString::fromUtf8("Análise Saldos")), qPrintable(texto));
        QVERIFY(texto.contains(QString::fromUtf8("Análise mensal do mês de Março")));
        QVERIFY(texto.contains(QString::fromUtf8("Débito")));
        QVERIFY(texto.contains(QStringLiteral("780,00")));

        // Articles, from tool 212: the sales of March.
        m.Abar_ToolClick(212);
        auto* artigos = qobject_cast<FrmRelArtAbc*>(testsupport::filhaActiva(m));
        QVERIFY(artigos);
        QCOMPARE(artigos->CmbMes->currentIndex(), 2);   // the working date's month
        artigos->CmbListar->setCurrentIndex(1);
        QCOMPARE(artigos->Label5[0]->text(), QString::fromUtf8("Da família:"));
        texto = veExporta(artigos, prompt, QStringLiteral("frmrelartabc"));
        QVERIFY2(texto.contains(QString::fromUtf8("Análise ABC Artigos")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Moeda (EUR)")));
        QVERIFY(texto.contains(QStringLiteral("201,50")));
        QVERIFY(texto.contains(QString::fromUtf8("Família:")));

        // The nodes bring the same windows forward, once each.
        testsupport::NavegacaoTeste nav(m);
        // The articles window is in front at this point, so "ccoABC" has to bring the other
        // forward and "stkABC" has to bring it back.
        for (const auto& [chave, janela] : {std::pair{"ccoABC", "FrmAnalise"}, std::pair{"stkABC", "FrmRelArtAbc"}}) {
            QVERIFY2(testsupport::duploCliqueNo(nav, -1, QString::fromLatin1(chave)), chave);
            QWidget* a = testsupport::filhaActiva(m);
            // With no active child the name compared is empty, which gives a failed comparison
            // instead of a null access.
            QCOMPARE(a ? a->objectName() : QString(), QString::fromLatin1(janela));
            QCOMPARE(testsupport::janelasAbertas(m, QString::fromLatin1(janela)), 1);
        }
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreRankings)

} // namespace tst_abrerankings
#include "tst_abrerankings.moc"
