// The statement and pending-items windows of the current accounts, opened as the program opens
// them (navigation node and menu tool), driven through their controls: the defaults, the key
// showing its own range, the code copy, the "..." search writing its own box, "Limpar" from the
// record toolbar, name bounds with an apostrophe and an accent, two parties of one name, a
// click on a party's name opening its pending items; each report previewed, printed to PDF and
// handed to the export dialog.
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/ContasTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/contascorrentes/FrmCCOPend.h"
#include "windows/contascorrentes/FrmCcoBal.h"
#include "windows/contascorrentes/FrmCcoCP.h"
#include "windows/contascorrentes/FrmCcoDia.h"
#include "windows/contascorrentes/FrmCcoExt.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/terceiros/FrmTerceirosPend.h"

#include <QLineEdit>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

namespace tst_frmccorelatorios {

using namespace contasteste;

namespace {

// The working date behind the expected defaults: the period from 1 to 20 March 2024, the month of
// March, and the first date ten years back in the pending items.
const QDate kTrabalho(2024, 3, 20);

// Writes four customers and their movements, and returns false at the first write that fails. The
// open balances are 50 + 100 - 30 = 120 for party 1, then 12, 13 and 14, which is 159 in all. The
// sums expected from the reports come from these figures, so a changed amount has to be followed
// through every test.
bool preparaContas(QSqlDatabase db)
{
    if (!preparaBase(db))
        return false;
    // Parties 2 and 3 differ in nothing but the code, so a report that grouped by name would merge
    // them. The accent and the apostrophe are there for the name bounds.
    const Parte ps[] = {{QStringLiteral("CLI"), 1, QStringLiteral("Ângelo Silva"), 1, 1, 1, 1, 7},
                        {QStringLiteral("CLI"), 2, QStringLiteral("Ana"), 1, 2, 2, 2},
                        {QStringLiteral("CLI"), 3, QStringLiteral("Ana"), 1, 2, 2, 2},
                        {QStringLiteral("CLI"), 4, QStringLiteral("O'Neil"), 1, 3, 1, 1}};
    for (const Parte& p : ps)
        if (!gravaParte(db, p))
            return false;
    const QString cli = QStringLiteral("CLI");
    // F1 is dated before March, so it falls outside the default period of the statement and the
    // journal. Movement 3 settles 30 of F2, named by its number and its date of 5 March, and
    // leaves 70 of it pending.
    const Mov ms[] = {{1, cli, 1, QDate(2024, 2, 1), kFt, QStringLiteral("F1"), 0, 50.0},
                      {2, cli, 1, QDate(2024, 3, 5), kFt, QStringLiteral("F2"), 0, 100.0},
                      liquida(3, cli, 1, QDate(2024, 3, 10), QStringLiteral("F2"), QDate(2024, 3, 5), 30.0),
                      {4, cli, 2, QDate(2024, 3, 6), kFt, QStringLiteral("F3"), 0, 12.0},
                      {5, cli, 3, QDate(2024, 3, 6), kFt, QStringLiteral("F4"), 0, 13.0},
                      {6, cli, 4, QDate(2024, 3, 7), kFt, QStringLiteral("F5"), 0, 14.0}};
    for (const Mov& m : ms)
        if (!insere(db, m))
            return false;
    return true;
}

// Sets the shared context the windows take their defaults from, so it has to run before a window
// is opened.
void contexto()
{
    ModMain::Contexto& c = ModMain::ctx();
    c.dDataTrabalho = kTrabalho;
    c.iCodUtil = 1;
    c.byMoedaActiva = 1;
    c.sNomeEmpresa = QStringLiteral("Empresa de Teste, Lda");
}

// Gives the path for a kept copy, or an empty string when the environment variable is not set.
// Callers take the empty string as "keep nothing".
QString captura(const QString& nome)
{
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_CCO"));
    return pasta.isEmpty() ? QString() : QDir(pasta).filePath(nome);
}

// "Ver" to the end, the report printed to PDF and its text; the first page kept when asked.
QString veEmPdf(Janelas::JanelaListagem& w, const QString& nome = {})
{
    // The spy has to exist before the click, because the report may end while the click is still
    // being handled. In that case count() is already above zero and the wait is skipped; waiting
    // then would be for a second signal, up to the 20 seconds.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    // Failures come back as text in place of the report, so the caller's search for a heading
    // fails and QVERIFY2 prints the reason.
    if (!fim.count() && !fim.wait(20000))
        return QStringLiteral("<no end: %1>").arg(w.relatorio()->erro());
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("<no document>");
    // The directory and the PDF in it are removed when the function returns, so the copy and the
    // text extraction both happen before that.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    QString erro;
    if (!Relatorios::Exportacao::pdf(*doc, pdf, &erro))
        return erro;
    // An empty name means that this report is not to be kept, even with the variable set. The old
    // copy is removed first because QFile::copy does not overwrite an existing file.
    if (const QString f = captura(nome + QStringLiteral(".pdf")); !nome.isEmpty() && !f.isEmpty()) {
        QFile::remove(f);
        QFile::copy(pdf, f);
    }
    // Needs pdftotext on the path. "-layout" keeps the columns of a line together and the last "-"
    // sends the text to standard output. If the program cannot start, the result is an empty
    // string and the caller's search for a heading fails.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Opens a window the way a click in the navigation trees does: looks up which tree holds the key,
// finds the node there and passes it to the click handler. Returns null when the key or the node
// is missing. The navigation window lives only for this call, while the opened window stays in the
// work area.
QWidget* abreNo(FrmMain& m, const QString& chave)
{
    FrmNav nav(&m);
    nav.Carrega();
    int arvore = -1;
    for (const FrmNav::Accao& a : nav.accoes())
        if (a.chave == chave)
            arvore = a.arvore;
    if (arvore < 0)
        return nullptr;
    QTreeWidgetItem* no = nav.no(arvore, chave);
    if (!no)
        return nullptr;
    nav.tvList_NodeClick(arvore, no);
    // Takes whatever window is active after the click. Callers cast it to the class they expect,
    // which catches a node that opened something else.
    QMdiSubWindow* s = m.mdiArea->activeSubWindow();
    return s ? s->widget() : nullptr;
}

// The export dialog is shown for the window's viewer.
bool exportaAbre(Janelas::JanelaListagem& w)
{
    QTest::mouseClick(w.botaoExportar(), Qt::LeftButton);
    // The click returns with the dialog still open, so it is looked for among the top-level
    // widgets. The visibility test passes over a dialog that was closed earlier but still exists.
    // Closing the one found leaves none behind for the next call.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<FrmEMail*>(t); e && e->isVisible()) {
            e->close();
            return true;
        }
    return false;
}

} // namespace

// Each test sets up its own company and context, opens one window in the work area, checks its
// defaults and its reaction to tool 125 ("Limpar"), and then sends a report through veEmPdf and
// exportaAbre. The expected amounts all rest on the movements of preparaContas.
class TstFrmCcoRelatorios : public QObject {
    Q_OBJECT
private slots:
    // The statement window, opened from its navigation node. The steps build on each other: the
    // codes left by the search are the ones "Limpar" has to keep, and they are still in their
    // boxes when the reports by name are made.
    void extracto()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(preparaContas(empresa.bd()));
        contexto();
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        auto* w = qobject_cast<FrmCcoExt*>(abreNo(m, QStringLiteral("ccoExt")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Extracto de movimentos"));

        // Defaults.
        QCOMPARE(w->CmbModo->currentText(), QStringLiteral("Detalhado"));
        QCOMPARE(w->CmbList->currentText(), QStringLiteral("Código"));
        QCOMPARE(w->CmbTipo->currentIndex(), 0);
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("Euro"));
        QCOMPARE(w->TxtCod[0]->value(), 0);
        QCOMPARE(w->TxtCod[1]->value(), 99999999);
        // The first day of the working date's month, so 20 March gives 1 March.
        QCOMPARE(w->TxtData[0]->date(), QDate(2024, 3, 1));
        QCOMPARE(w->TxtData[1]->date(), kTrabalho);
        // isVisibleTo(w) tells whether a control would show inside the window, whatever the state
        // of the windows around it, so it tests the choice made by the key alone.
        QVERIFY(w->TxtCod[0]->isVisibleTo(w) && w->CmdCod[1]->isVisibleTo(w));
        QVERIFY(!w->CmbPais[0]->isVisibleTo(w));

        // A key shows its own pair; the "to" list starts on the last name.
        w->CmbList->setCurrentIndex(2);
        QVERIFY(w->CmbPais[0]->isVisibleTo(w) && w->CmbPais[1]->isVisibleTo(w));
        QVERIFY(!w->TxtCod[0]->isVisibleTo(w) && !w->CmdCod[0]->isVisibleTo(w) && !w->TxtNome[0]->isVisibleTo(w));
        QCOMPARE(w->CmbPais[0]->currentIndex(), 0);
        QCOMPARE(w->CmbPais[1]->currentIndex(), w->CmbPais[1]->count() - 1);
        // The zone and seller lists are hidden at this point and already stand on their last
        // entry, so the bounds do not wait for their key to be chosen.
        QCOMPARE(w->CmbZona[1]->currentIndex(), w->CmbZona[1]->count() - 1);
        QCOMPARE(w->CmbVendedor[1]->currentIndex(), w->CmbVendedor[1]->count() - 1);

        // The first code is copied into the last.
        w->CmbList->setCurrentIndex(0);
        w->TxtCod[0]->setValue(25);
        QCOMPARE(w->TxtCod[1]->value(), 25);

        // The second "..." writes only the last code.
        bool visto = false;
        // The search dialog is modal and holds up the click below, so the timer has to be armed
        // first. A failed QVERIFY in the lambda leaves only the lambda; visto shows that it got to
        // its end.
        QTimer::singleShot(0, [&visto] {
            auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto* g = d->findChild<Grelhas::Grelha*>();
            QVERIFY(g);
            g->defineLinhaActual(0);
            d->findChild<QPushButton*>(QStringLiteral("CmdEscolher"))->click();
            visto = true;
        });
        QTest::mouseClick(w->CmdCod[1], Qt::LeftButton);
        QVERIFY(visto);
        QCOMPARE(w->TxtCod[0]->value(), 25);
        // The company's codes run from 1 to 4, so whichever party the first row holds, its code
        // differs from the 25 typed before.
        QVERIFY(w->TxtCod[1]->value() != 25);

        // "Limpar" from the record toolbar: mode, key, dates and lists back; codes kept.
        w->CmbModo->setCurrentIndex(0);
        w->CmbList->setCurrentIndex(3);
        w->CmbZona[1]->setCurrentIndex(0);
        w->TxtData[0]->setDate(QDate(2020, 1, 1));
        // The code picked depends on the order of the dialog's rows, so it is remembered here
        // instead of being written out.
        const int ultimo = w->TxtCod[1]->value();
        m.Abar_ToolClick(125);
        QCOMPARE(w->CmbModo->currentIndex(), 1);
        QCOMPARE(w->CmbList->currentIndex(), 0);
        QCOMPARE(w->TxtData[0]->date(), QDate(2024, 3, 1));
        QCOMPARE(w->CmbZona[1]->currentIndex(), w->CmbZona[1]->count() - 1);
        QCOMPARE(w->TxtCod[0]->value(), 25);
        QCOMPARE(w->TxtCod[1]->value(), ultimo);

        // Every name, "Ângelo" among them, with the bounds left empty.
        w->CmbList->setCurrentIndex(1);
        // The code boxes still hold 25 and the picked code. Both names have to appear, so a pair
        // that does not belong to the chosen key must not limit the report.
        QString texto = veEmPdf(*w, QStringLiteral("extracto"));
        QVERIFY2(texto.contains(QStringLiteral("Ângelo Silva")) && texto.contains(QStringLiteral("O'Neil")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Extracto de movimentos")));
        // 50 of 1 February plus 100 of 5 March. The first lies before the period, so this figure
        // shows that earlier movements are carried into the balance.
        QVERIFY(texto.contains(QStringLiteral("150,00 D")));
        if (const QString f = captura(QStringLiteral("FrmCcoExt.png")); !f.isEmpty())
            m.grab().save(f);
        QVERIFY(exportaAbre(*w));
        // A bound with an apostrophe.
        w->TxtNome[0]->setEditText(QStringLiteral("O'Neil"));
        w->TxtNome[1]->setEditText(QStringLiteral("O'Neil"));
        texto = veEmPdf(*w);
        // The missing "Ângelo" shows that the bound really filters; the presence of "O'Neil" alone
        // would also hold for a report of everyone.
        QVERIFY2(texto.contains(QStringLiteral("O'Neil")) && !texto.contains(QStringLiteral("Ângelo")), qPrintable(texto));
        // Two parties of one name, each with its own heading and total.
        w->TxtNome[0]->setEditText(QStringLiteral("Ana"));
        w->TxtNome[1]->setEditText(QStringLiteral("Ana"));
        texto = veEmPdf(*w);
        // One total for each code. Parties merged by name would give a single total of 25,00
        // instead of 12,00 and 13,00.
        QCOMPARE(texto.count(QStringLiteral("Total Extracto:")), 2);
        QVERIFY(texto.contains(QStringLiteral("12,00 D")) && texto.contains(QStringLiteral("13,00 D")));
        m.mdiArea->closeAllSubWindows();
    }

    // The pending items, opened from menu tool 137. After the report the test follows the link on
    // a party's name into the modal window with that party's items.
    void pendentes()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(preparaContas(empresa.bd()));
        contexto();
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        m.Abar_ToolClick(137);
        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        auto* w = qobject_cast<FrmCCOPend*>(s->widget());
        QVERIFY(w);
        QCOMPARE(w->CmbModo->currentText(), QStringLiteral("Acumulado"));
        // The mode decides which dates can be set: 0 shows neither, 1 only the last and 2 both.
        QVERIFY(!w->TxtData[0]->isVisibleTo(w) && !w->TxtData[1]->isVisibleTo(w));
        // The first date has its value even while hidden: 20 March 2014.
        QCOMPARE(w->TxtData[0]->date(), kTrabalho.addYears(-10));
        w->CmbModo->setCurrentIndex(2);
        QVERIFY(w->TxtData[0]->isVisibleTo(w) && w->TxtData[1]->isVisibleTo(w));
        w->CmbModo->setCurrentIndex(1);
        QVERIFY(!w->TxtData[0]->isVisibleTo(w) && w->TxtData[1]->isVisibleTo(w));
        m.Abar_ToolClick(125);
        // The mode goes back to 0 here, while the statement window goes back to 1; each window has
        // its own default.
        QCOMPARE(w->CmbModo->currentIndex(), 0);
        QVERIFY(!w->CkVenc->isChecked());

        const QString texto = veEmPdf(*w, QStringLiteral("pendentes"));
        QVERIFY2(texto.contains(QStringLiteral("Extracto de documentos pendentes")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Total Geral:")));
        QVERIFY(texto.contains(QStringLiteral("70,00")));   // 50 + 100 - 30... of party 1: 50 and 70
        if (const QString f = captura(QStringLiteral("FrmCCOPend.png")); !f.isEmpty())
            m.grab().save(f);
        QVERIFY(exportaAbre(*w));

        // A party's name in the preview carries its link; the click opens its pending items.
        const auto doc = w->visor()->documento();
        QVERIFY(doc);
        bool aberta = false;
        // Emitting the link signal below does not return while the modal window is open, so the
        // check is queued first and ends with reject().
        QTimer::singleShot(0, [&aberta] {
            auto* d = qobject_cast<FrmTerceirosPend*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Party 1 has two pending documents, F1 with 50 and F2 with 70. The settlement of 30
            // is taken off F2 and is no line of its own. If one of the three conditions fails,
            // aberta stays false and the test fails after the window has closed.
            aberta = d->CodZ == 1 && d->TipoZ == QLatin1String("CLI") && d->linhas().size() == 2;
            d->reject();
        });
        // Emits the viewer's own signal in place of a mouse click, so the test need not know where
        // on the page the name is printed.
        emit w->visor()->ligacaoClicada(Listagens::ligacaoTerceiro(QStringLiteral("CLI"), 1));
        QVERIFY(aberta);
        m.mdiArea->closeAllSubWindows();
    }

    // The trial balance, opened from its navigation node. Mode and month are moved to their first
    // entries so that "Limpar" has something to bring back.
    void balancete()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(preparaContas(empresa.bd()));
        contexto();
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        auto* w = qobject_cast<FrmCcoBal*>(abreNo(m, QStringLiteral("ccoBal")));
        QVERIFY(w);
        QCOMPARE(w->CmbModo->currentText(), QStringLiteral("Acumulado ano"));
        QCOMPARE(w->cmbMes->currentText(), QStringLiteral("Março"));
        QVERIFY(w->chkSald->isChecked() && w->chkSMov->isChecked());
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("Euro"));
        w->CmbModo->setCurrentIndex(0);
        w->cmbMes->setCurrentIndex(0);
        m.Abar_ToolClick(125);
        QCOMPARE(w->CmbModo->currentIndex(), 1);
        // The list counts from 0, so March is index 2.
        QCOMPARE(w->cmbMes->currentIndex(), 2);
        const QString texto = veEmPdf(*w, QStringLiteral("balancete"));
        QVERIFY2(texto.contains(QStringLiteral("Balancete contas correntes"))
                     && texto.contains(QStringLiteral("Balancete acumulado ano até ao mês de Março de 2024")),
                 qPrintable(texto));
        // 50 + 100 + 12 + 13 + 14 of debits, 30 of credits.
        QVERIFY2(texto.contains(QStringLiteral("189,00")) && texto.contains(QStringLiteral("159,00")), qPrintable(texto));
        if (const QString f = captura(QStringLiteral("FrmCcoBal.png")); !f.isEmpty())
            m.grab().save(f);
        QVERIFY(exportaAbre(*w));
        m.mdiArea->closeAllSubWindows();
    }

    // The ageing from tool 188 and node "ccoCob": its defaults, "Limpar" keeping the limits,
    // "Só totais" and the currency, the filter as a value, preview, PDF and "Exportar".
    void cobrancas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(preparaContas(empresa.bd()));
        contexto();
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        m.Abar_ToolClick(188);
        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        QVERIFY(qobject_cast<FrmCcoCP*>(s->widget()));
        // The window from the tool is closed before the node is tried. abreNo returns the active
        // window, and one left open could be taken for the node's result.
        m.mdiArea->closeAllSubWindows();
        auto* w = qobject_cast<FrmCcoCP*>(abreNo(m, QStringLiteral("ccoCob")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Balancete de cobranças/pagamentos"));
        // The entry ends in a space, which the comparison has to keep.
        QCOMPARE(w->cmbAn->currentText(), QStringLiteral("Todos "));
        QCOMPARE(w->TxtData[1]->date(), kTrabalho);
        // Only the last date is offered here; it reaches the filter as aData.
        QVERIFY(!w->TxtData[0]->isVisibleTo(w) && w->TxtData[1]->isVisibleTo(w));
        // The first and the last of the day limits. The last one also shows up in the report, as
        // the column heading "+120 Dias".
        QCOMPARE(w->TxtDias[0]->value(), 30);
        QCOMPARE(w->TxtDias[3]->value(), 120);
        QVERIFY(!w->CkTot->isChecked());
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("Euro"));
        // Four controls are changed, but "Limpar" brings back only two, the analysis and the date.
        // The limit of 15 days and the totals box keep what was set, and the filter has to carry
        // both kinds.
        w->cmbAn->setCurrentIndex(2);
        w->TxtDias[0]->setValue(15);
        w->CkTot->setChecked(true);
        w->TxtData[1]->setDate(kTrabalho.addDays(-3));
        m.Abar_ToolClick(125);
        QCOMPARE(w->cmbAn->currentIndex(), 0);
        QCOMPARE(w->TxtData[1]->date(), kTrabalho);
        QCOMPARE(w->TxtDias[0]->value(), 15);
        QVERIFY(w->CkTot->isChecked());
        const Listagens::FiltroCobrancas f = w->filtro();
        QCOMPARE(f.dias[0], 15);
        QVERIFY(f.soTotais);
        QCOMPARE(f.aData, kTrabalho);
        QCOMPARE(f.contas.tipo, QStringLiteral("CLI"));
        // "Limpar" does not touch these two, so they are put back by hand before the report is
        // made.
        w->TxtDias[0]->setValue(30);
        w->CkTot->setChecked(false);

        const QString texto = veEmPdf(*w, QStringLiteral("cobrancas"));
        QVERIFY2(texto.contains(QStringLiteral("Mapa de cobranças/pagamentos")), qPrintable(texto));
        // The party is printed with its code in brackets after the name.
        QVERIFY(texto.contains(QStringLiteral("Ângelo Silva (1)")));
        QVERIFY(texto.contains(QStringLiteral("+120 Dias")));
        // 50 + 70 of party 1, then 12, 13 and 14.
        QVERIFY2(texto.contains(QStringLiteral("159,00")), qPrintable(texto));
        if (const QString c = captura(QStringLiteral("FrmCcoCP.png")); !c.isEmpty())
            m.grab().save(c);
        QVERIFY(exportaAbre(*w));
        m.mdiArea->closeAllSubWindows();
    }

    // The journal from tool 135 and node "ccoDia": its defaults, "Limpar", the range switch to
    // the document types, the name completion with an apostrophe, the filter as a value,
    // preview, PDF and "Exportar".
    void diario()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(preparaContas(empresa.bd()));
        contexto();
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1200, 850);
        m.show();
        m.Abar_ToolClick(135);
        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        QVERIFY(qobject_cast<FrmCcoDia*>(s->widget()));
        // Closed for the same reason as in cobrancas: the window checked next has to be the one
        // the node opened.
        m.mdiArea->closeAllSubWindows();
        auto* w = qobject_cast<FrmCcoDia*>(abreNo(m, QStringLiteral("ccoDia")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Diário Contas correntes"));
        QCOMPARE(w->CmbModo->currentText(), QStringLiteral("Detalhado"));
        QCOMPARE(w->CmbList->currentText(), QStringLiteral("Código"));
        QCOMPARE(w->CmbList->count(), 6);
        QCOMPARE(w->TxtData[0]->date(), QDate(2024, 3, 1));
        QCOMPARE(w->TxtData[1]->date(), kTrabalho);
        // No entry is chosen for the grouping at first. "Limpar" does not return to this state:
        // further down the grouping set to 1 is still 1 after it.
        QCOMPARE(w->CmbAgrup->currentIndex(), -1);
        QCOMPARE(w->CmbOrd[0]->currentText(), QStringLiteral("Data"));
        QCOMPARE(w->CmbOrd[1]->currentText(), QStringLiteral("Terceiro"));
        QCOMPARE(w->CmbOrd[2]->currentText(), QStringLiteral("Documento"));
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("Euro"));
        QVERIFY(w->TxtCod[0]->isVisibleTo(w) && w->CmdCod[0]->isVisibleTo(w));
        QVERIFY(!w->CmbDoc[0]->isVisibleTo(w));
        // The document types: "(abbreviation) name"; "from" on the first, "to" on the last.
        QVERIFY(w->CmbDoc[0]->findText(QStringLiteral("(FT) Factura")) >= 0);
        QCOMPARE(w->CmbDoc[0]->currentIndex(), 0);
        QCOMPARE(w->CmbDoc[1]->currentIndex(), w->CmbDoc[1]->count() - 1);
        w->CmbList->setCurrentIndex(5);
        QVERIFY(w->CmbDoc[0]->isVisibleTo(w) && w->CmbDoc[1]->isVisibleTo(w));
        QVERIFY(!w->TxtCod[0]->isVisibleTo(w) && !w->CmdCod[0]->isVisibleTo(w));
        // The entries carry the document type as item data, so the choice does not depend on the
        // position in the list. The same type at both ends makes a range of one type.
        w->CmbDoc[0]->setCurrentIndex(w->CmbDoc[0]->findData(kFt));
        w->CmbDoc[1]->setCurrentIndex(w->CmbDoc[1]->findData(kFt));
        Listagens::FiltroDiarioContas f = w->filtro();
        QCOMPARE(f.contas.chave, Listagens::ChaveContas::Documentos);
        QCOMPARE(f.contas.doDocumento.value_or(0), kFt);
        QCOMPARE(f.contas.aoDocumento.value_or(0), kFt);
        // Enter in a name box: the names that begin with its text, an apostrophe taken as typed.
        w->CmbList->setCurrentIndex(1);
        w->TxtNome[0]->setEditText(QStringLiteral("O'"));
        w->TxtNome[0]->setFocus();
        QTest::keyClick(w->TxtNome[0]->lineEdit(), Qt::Key_Return);
        // The entries are replaced by the matches, and with one match the box takes the full name
        // in place of the typed "O'".
        QCOMPARE(w->TxtNome[0]->count(), 1);
        QCOMPARE(w->TxtNome[0]->currentText(), QStringLiteral("O'Neil"));
        w->TxtNome[1]->setEditText(QStringLiteral("Nenhum%"));
        QTest::keyClick(w->TxtNome[1]->lineEdit(), Qt::Key_Return);
        // When no name begins with the text, the list and the box are both left empty.
        QCOMPARE(w->TxtNome[1]->count(), 0);
        QCOMPARE(w->TxtNome[1]->currentText(), QString());
        w->TxtNome[1]->setEditText(QString());
        QTest::keyClick(w->TxtNome[1]->lineEdit(), Qt::Key_Return);
        // Every name begins with an empty text, so all four parties are listed. The two called
        // "Ana" count separately.
        QCOMPARE(w->TxtNome[1]->count(), 4);
        // "Limpar" from the toolbar: the key, mode and keys back; the names stay.
        w->CmbModo->setCurrentIndex(0);
        // As in the statement window, the controls leave their defaults before tool 125 is used:
        // the key stands at 1, the mode at 0, the first sort key at 4.
        w->CmbOrd[0]->setCurrentIndex(4);
        w->CmbAgrup->setCurrentIndex(1);
        m.Abar_ToolClick(125);
        QCOMPARE(w->CmbList->currentIndex(), 0);
        QCOMPARE(w->CmbModo->currentIndex(), 1);
        QCOMPARE(w->CmbOrd[0]->currentIndex(), 0);
        QCOMPARE(w->CmbAgrup->currentIndex(), 1);
        QCOMPARE(w->TxtNome[0]->currentText(), QStringLiteral("O'Neil"));
        // filtro() gives a copy of what the controls held at the time of the call, so it has to be
        // read again after "Limpar".
        f = w->filtro();
        QVERIFY(f.porTerceiro);
        QCOMPARE(f.de, QDate(2024, 3, 1));

        // The key is back on the codes, so the names still in the boxes do not limit this report;
        // the debits of all four parties are in its total.
        const QString texto = veEmPdf(*w, QStringLiteral("diario"));
        QVERIFY2(texto.contains(QStringLiteral("Diário de movimentos")) && texto.contains(QStringLiteral("(Detalhado)")),
                 qPrintable(texto));
        // 100 + 12 + 13 + 14 of debits in March up to the 20th, 30 of credits.
        QVERIFY2(texto.contains(QStringLiteral("139,00")) && texto.contains(QStringLiteral("30,00")), qPrintable(texto));
        if (const QString c = captura(QStringLiteral("FrmCcoDia.png")); !c.isEmpty())
            m.grab().save(c);
        QVERIFY(exportaAbre(*w));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstFrmCcoRelatorios)

} // namespace tst_frmccorelatorios

#include "tst_frmccorelatorios.moc"
