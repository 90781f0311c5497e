// The tax maps opened as the program opens them (tools 198 and 204, navigation nodes "Recap" and
// "Ret"), driven through their controls: the defaults, the type chosen by name with its
// abbreviation beside it, F9 in a code box choosing a third party (the first code copied into
// the last, the last box written alone), no "Exportar", and the detailed layout previewed with
// its title.
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/ListagensTeste.h"
#include "support/MapasTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/listagens/FrmMapas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tst_frmmapas {

// Presses F9 in a code box and chooses, in the search that opens, the row of the code given;
// the codes the search listed.
QStringList escolheComF9(QLineEdit* caixa, int codigo)
{
    QStringList listados;
    QTimer::singleShot(0, [&listados, codigo] {
        auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget());
        if (!d)
            return;
        auto* g = d->findChild<Grelhas::Grelha*>();
        Grelhas::ModeloConsulta* m = d->modelo();
        if (!g || !m) {
            d->reject();
            return;
        }
        while (m->canFetchMore({}))
            m->fetchMore({});
        const int c = m->indiceColuna(QStringLiteral("CODTER"));
        int linha = -1;
        for (int r = 0; r < m->rowCount(); ++r) {
            listados << m->valor(r, c).toString();
            if (m->valor(r, c).toInt() == codigo)
                linha = r;
        }
        if (linha < 0) {
            d->reject();
            return;
        }
        g->defineLinhaActual(linha);
        d->findChild<QPushButton*>(QStringLiteral("CmdEscolher"))->click();
    });
    QTest::keyClick(caixa, Qt::Key_F9);
    return listados;
}

// "Ver" to the end; every text of the report.
QStringList ve(Janelas::JanelaListagem& w)
{
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    if (!fim.count() && !fim.wait(20000))
        return {QStringLiteral("<no end: %1>").arg(w.relatorio()->erro())};
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return {QStringLiteral("<no document>")};
    return listagensteste::textos(*doc);
}

QWidget* abreNo(FrmMain& m, const QString& chave)
{
    FrmNav nav(&m);
    nav.Carrega();
    for (const FrmNav::Accao& a : nav.accoes())
        if (a.chave == chave)
            if (QTreeWidgetItem* no = nav.no(a.arvore, chave)) {
                nav.tvList_NodeClick(a.arvore, no);
                return testsupport::filhaActiva(m);
            }
    return nullptr;
}

// A screenshot of the window and its report as PDF, into the folder named by
// OVINTRA_CAPTURA_MAPAS when it is set.
void guarda(Janelas::JanelaListagem* w, const QString& nome)
{
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_MAPAS"));
    if (pasta.isEmpty())
        return;
    w->grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
    QString erro;
    const auto doc = w->visor()->documento();
    QVERIFY2(doc && Relatorios::Exportacao::pdf(*doc, QDir(pasta).filePath(nome + QStringLiteral(".pdf")), &erro),
             qPrintable(erro));
}

class TstFrmMapas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void recapitulativo()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(mapasteste::preparaMovimentosMapa(e.bd()));
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        ModMain::ctx().dDataTrabalho = QDate(2026, 3, 15);
        ModMain::ctx().sNomeEmpresa = QStringLiteral("Empresa de Teste, Lda");

        m.Abar_ToolClick(198);
        auto* w = qobject_cast<FrmMapRec*>(testsupport::filhaActiva(m));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Mapas Recapitulativos"));
        QVERIFY(!w->botaoExportar()->isVisibleTo(w));
        QCOMPARE(w->CmbTipo->currentText(), QStringLiteral("Clientes"));
        QCOMPARE(w->cmbTip->currentText(), QStringLiteral("CLI"));
        QVERIFY(!w->cmbTip->isVisibleTo(w));
        QCOMPARE(w->txtTerCod[0]->text(), QStringLiteral("0"));
        QCOMPARE(w->txtTerCod[1]->text(), QStringLiteral("999999"));
        QCOMPARE(w->TxtMin->value(), 0.0);
        QCOMPARE(w->CmbList->currentText(), QString::fromUtf8("Código"));
        QVERIFY(!w->CheckDet->isChecked());

        // The suppliers' abbreviation follows their name.
        w->CmbTipo->setCurrentIndex(1);
        QCOMPARE(w->cmbTip->currentText(), QStringLiteral("FOR"));
        w->CmbTipo->setCurrentIndex(0);

        // F9 lists the customers, the deactivated one too; the code chosen goes into both boxes.
        const QStringList listados = escolheComF9(w->txtTerCod[0], 3);
        QVERIFY2(listados.contains(QStringLiteral("3")) && listados.contains(QStringLiteral("6")),
                 qPrintable(listados.join(',')));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w->txtTerCod[0]->text(), QStringLiteral("3"));
        QCOMPARE(w->txtTerCod[1]->text(), QStringLiteral("3"));

        w->CheckDet->setChecked(true);
        const QStringList t = ve(*w);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        QVERIFY2(t.contains(QStringLiteral("Mapa Recapitulativo de Clientes")), qPrintable(t.join('|')));
        QVERIFY(t.contains(QStringLiteral("De Empresa de Teste, Lda")));
        QVERIFY(t.contains(QStringLiteral("Gama")) && !t.contains(QStringLiteral("Alfa")));
        QVERIFY(t.contains(QStringLiteral("FT 2")));
        guarda(w, QStringLiteral("FrmMapRec"));

        // The node opens the same window.
        QCOMPARE(abreNo(m, QStringLiteral("Recap")), static_cast<QWidget*>(w));
        m.mdiArea->closeAllSubWindows();
    }

    void retencoes()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(mapasteste::preparaDocumentosRetencao(e.bd()));
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        ModMain::ctx().dDataTrabalho = QDate(2026, 5, 17);
        ModMain::ctx().sNomeEmpresa = QStringLiteral("Empresa de Teste, Lda");

        QWidget* aberta = abreNo(m, QStringLiteral("Ret"));
        auto* w = qobject_cast<FrmMapRet*>(aberta);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Mapas Retenções IRS"));
        QVERIFY(!w->botaoExportar()->isVisibleTo(w));
        QCOMPARE(w->TxtDaData->date(), QDate(2026, 5, 1));
        QCOMPARE(w->TxtAData->date(), QDate(2026, 5, 17));
        QCOMPARE(w->txtTerCod[1]->text(), QStringLiteral("999999999"));
        m.Abar_ToolClick(204);
        QCOMPARE(testsupport::filhaActiva(m), aberta);

        // F9 in the last box writes it alone.
        escolheComF9(w->txtTerCod[1], 2);
        QCOMPARE(w->txtTerCod[0]->text(), QStringLiteral("0"));
        QCOMPARE(w->txtTerCod[1]->text(), QStringLiteral("2"));

        w->CheckDet->setChecked(true);
        const QStringList t = ve(*w);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        QVERIFY2(t.contains(QString::fromUtf8("Mapa Retenções IRS de Clientes")), qPrintable(t.join('|')));
        QVERIFY(t.contains(QStringLiteral("RC 1")) && t.contains(QStringLiteral("VD 2")));
        QVERIFY(!t.contains(QStringLiteral("RC 6")) && !t.contains(QStringLiteral("RC 7")));
        const qsizetype total = t.indexOf(QStringLiteral("TOTAL  "));
        QVERIFY(total >= 0 && total + 1 < t.size());
        QCOMPARE(t.at(total + 1), QStringLiteral("36,50"));
        guarda(w, QStringLiteral("FrmMapRet"));

        // An empty first box is no bound.
        w->txtTerCod[0]->clear();
        w->txtTerCod[1]->setText(QStringLiteral("1"));
        w->CheckDet->setChecked(false);
        const QStringList u = ve(*w);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        QCOMPARE(u.at(u.indexOf(QStringLiteral("TOTAL  ")) + 1), QStringLiteral("15,50"));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstFrmMapas)

} // namespace tst_frmmapas
#include "tst_frmmapas.moc"
