// The window "Avenças" as the main window's command 181 opens it, modal: "Mensal", the first
// customer chosen through the search dialog (caller code 23, the last code following it), the
// last one typed, "&Gerar documentos" with the log list, the progress bar and the success
// message; a second run asks about the repeats. The name range filled on Enter, and a refusal.
#include "base/ModMain.h"
#include "data/documentos/Avencas.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/dialogos/ListaPesquisa.h"
#include "windows/documentos/FrmAve.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace tst_frmave {

namespace {

// Finds a child widget by object name and type. When there is none it marks the running test as
// failed, with the missing name as the message, and returns null. QTest::qFail does not leave the
// calling function, so a caller has to look at QTest::currentTestFailed() before it uses the
// pointer.
template <typename T>
T* filhoAve(QWidget* w, const QString& nome)
{
    T* c = w->findChild<T*>(nome);
    if (!c)
        QTest::qFail(qPrintable(nome), __FILE__, __LINE__);
    return c;
}

// The texts of the list from top to bottom, so that a whole run can be compared in one step, order
// included.
QStringList itens(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Writes the article and the four customers the tests work on, and stops with false at the first
// write that fails. Each customer has a monthly avença on the article SRV.
bool preparaAve(QSqlDatabase db)
{
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("SRV"), QString::fromUtf8("Assistência"));
    a.iva = 23;
    if (!testsupport::gravaArtigo(db, a))
        return false;
    // The codes are consecutive, so a code range picks a known group: 2 to 4 gives Beta, Gama and
    // Delta, 1 to 3 gives Alfa, Beta and Gama. Delta is the one name that starts with "d", which
    // the search by name relies on.
    const struct {
        qint32 codigo;
        const char* nome;
        double valor;
    } clientes[] = {{1, "Alfa", 10}, {2, "Beta", 20}, {3, "Gama", 30}, {4, "Delta", 40}};
    for (const auto& c : clientes) {
        Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), c.codigo, QString::fromLatin1(c.nome));
        f.avenca.periodo = Avencas::Mensal;
        f.avenca.valor = c.valor;
        f.avenca.artigo = QStringLiteral("SRV");
        if (!testsupport::gravaTerceiro(db, f))
            return false;
    }
    return true;
}

// Sets the program's shared context: 15 March 2024 as the working date, user 1 and no closing
// date. The context outlives a test, so values set here stay until something sets them again.
void contextoAve()
{
    ModMain::Contexto& ctx = ModMain::ctx();
    ctx.dDataTrabalho = QDate(2024, 3, 15);
    ctx.iCodUtil = 1;
    ctx.vDataFecho.reset();
}

} // namespace

// One test drives the window as a modal dialog opened from the main window, the other builds it
// directly on the company's database. Both start from a fresh company filled by preparaAve, so
// document numbers and row counts begin at nothing in each.
class TstFrmAve : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, a failed one too.
    void cleanup()
    {
        ModMain::ctx().vDataFecho.reset();
        testsupport::fechaLigacoesPartilhadas();
    }

    void geraPelaJanela()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaAve(db));
        contextoAve();
        testsupport::PromptRoteiro prompt;

        bool visto = false;
        // The timer is armed before the command because a modal window keeps Abar_ToolClick from
        // returning until it closes. The lambda then runs inside the window's own event loop. A
        // failed check in conduz returns from conduz only, so reject() is still reached and the
        // command can return.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<FrmAve*>(QApplication::activeModalWidget());
            if (!w) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            visto = true;
            conduz(w, prompt);
            w->reject();
        });
        testsupport::PrincipalTeste m;
        m.Abar_ToolClick(181);
        QVERIFY(visto);
        // A failure recorded inside the lambda does not stop this function, so it is asked for
        // here before the rows are counted.
        if (QTest::currentTestFailed())
            return;
        // Three documents from the first run and one from the second make 4, with one movement
        // each. The repeats for Beta and Gama add nothing.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 4);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 4);
    }

    // The range by name: Enter fills the list with the names that start with the text; a
    // half-yearly run in March is refused and writes nothing.
    void porNomeERecusa()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaAve(db));
        contextoAve();
        testsupport::PromptRoteiro prompt;
        FrmAve w(db);
        w.show();
        auto* ord = filhoAve<QComboBox>(&w, QStringLiteral("CmbOrd"));
        auto* cli0 = filhoAve<QComboBox>(&w, QStringLiteral("CmbCli(0)"));
        auto* txt0 = filhoAve<QLineEdit>(&w, QStringLiteral("TxtCli(0)"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(txt0->isVisible());
        QVERIFY(!cli0->isVisible());
        // Index 0 works with the code boxes and index 1 with the name boxes; only one kind is
        // shown at a time.
        ord->setCurrentIndex(1);
        QVERIFY(!txt0->isVisible());
        QVERIFY(cli0->isVisible());
        // A small "d" finds "Delta", so case does not matter. The list gets the name with the
        // customer's code as item data, and the typed text stays in the box instead of being
        // replaced by the match.
        cli0->setEditText(QStringLiteral("d"));
        QTest::keyClick(cli0->lineEdit(), Qt::Key_Return);
        QCOMPARE(cli0->count(), 1);
        QCOMPARE(cli0->itemText(0), QStringLiteral("Delta"));
        QCOMPARE(cli0->itemData(0).toInt(), 4);
        QCOMPARE(cli0->currentText(), QStringLiteral("d"));

        // The enum value is used as the list index, so this holds only while the list keeps the
        // order of the enum.
        filhoAve<QComboBox>(&w, QStringLiteral("CmbTipoA"))->setCurrentIndex(Avencas::Semestral);
        filhoAve<QDateEdit>(&w, QStringLiteral("TxtData"))->setDate(QDate(2024, 3, 15));
        filhoAve<QPushButton>(&w, QStringLiteral("cmdOk"))->click();
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Não indicou um semestre válido!"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
    }

private:
    // Runs inside the modal loop of the window, called from the timer in geraPelaJanela. The
    // checks go from the defaults to the choice of customers, a first run and then a run over a
    // range that overlaps it.
    void conduz(FrmAve* w, testsupport::PromptRoteiro& prompt)
    {
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Avenças"));
        auto* tipoA = filhoAve<QComboBox>(w, QStringLiteral("CmbTipoA"));
        auto* doc = filhoAve<QComboBox>(w, QStringLiteral("CmbDoc"));
        auto* tip = filhoAve<QComboBox>(w, QStringLiteral("cmbTip"));
        auto* txt0 = filhoAve<QLineEdit>(w, QStringLiteral("TxtCli(0)"));
        auto* txt1 = filhoAve<QLineEdit>(w, QStringLiteral("TxtCli(1)"));
        auto* ok = filhoAve<QPushButton>(w, QStringLiteral("cmdOk"));
        auto* lista = filhoAve<QListWidget>(w, QStringLiteral("List1"));
        auto* barra = filhoAve<QProgressBar>(w, QStringLiteral("PBar"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(tipoA->currentIndex(), 0);
        QCOMPARE(doc->currentText(), QStringLiteral("( FT) Factura"));
        QCOMPARE(tip->currentText(), QStringLiteral("CLI"));

        filhoAve<QDateEdit>(w, QStringLiteral("TxtData"))->setDate(QDate(2024, 3, 15));
        tipoA->setCurrentIndex(tipoA->findText(QStringLiteral("Mensal")));
        // The first customer from the search dialog: Beta; the last code follows it.
        bool escolhido = false;
        // The same arrangement one level deeper: the click on "CmdCli(0)" returns only once the
        // search dialog has closed. The row is looked up by its CODTER value, so the test does not
        // depend on the order of the dialog's rows.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget());
            if (!d) {
                QTest::qFail("the search dialog did not open", __FILE__, __LINE__);
                return;
            }
            for (int i = 0; i < d->modelo()->rowCount(); ++i)
                if (ListaPesquisa::valor(d->modelo(), i, QStringLiteral("CODTER")).toInt() == 2)
                    d->grelha()->defineLinhaActual(i);
            d->Escolhe();
            escolhido = true;
        });
        filhoAve<QPushButton>(w, QStringLiteral("CmdCli(0)"))->click();
        QVERIFY(escolhido);
        QCOMPARE(txt0->text(), QStringLiteral("2"));
        QCOMPARE(txt1->text(), QStringLiteral("2"));
        // The choices survive the dialog's activation of the window.
        QCOMPARE(doc->currentText(), QStringLiteral("( FT) Factura"));
        txt1->setText(QStringLiteral("4"));
        filhoAve<QLineEdit>(w, QStringLiteral("TxtDesc"))->setText(QString::fromUtf8("Março de 2024"));

        int maximo = -1;
        QList<int> valores;
        // The maximum is read at each signal, so the value kept is the one from the last change.
        // QProgressBar signals only real changes: three customers give 1, 2, 3 and then the 0 of
        // the reset.
        connect(barra, &QProgressBar::valueChanged, this, [&](int v) {
            valores << v;
            maximo = barra->maximum();
        });
        prompt.limpa();
        ok->click();
        // The number is the year followed by a six-digit sequence, and the documents come in the
        // order of the customer codes 2, 3 and 4.
        QCOMPARE(itens(lista), (QStringList{QString::fromUtf8("Doc nº 2024000001 Beta"),
                                            QString::fromUtf8("Doc nº 2024000002 Gama"),
                                            QString::fromUtf8("Doc nº 2024000003 Delta")}));
        QCOMPARE(maximo, 3);
        QCOMPARE(valores, (QList<int>{1, 2, 3, 0}));
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Avenças lançadas com sucesso!")});
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));

        if (const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_AVE")); !pasta.isEmpty()) {
            w->grab().save(QDir(pasta).filePath(QStringLiteral("frmave.png")));
        }

        // Again over Alfa to Gama: Alfa is new, "Sempre Não" for Beta skips Gama unasked.
        txt0->setText(QStringLiteral("1"));
        txt1->setText(QStringLiteral("3"));
        prompt.limpa();
        // The answer is queued before the click because the question comes up while the click is
        // still being handled.
        prompt.responde(Avencas::SempreNao);
        ok->click();
        // One question for Beta and the closing message make 2; a second question for Gama would
        // make 3.
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(prompt.mostrados()[0].tipo, testsupport::PromptRoteiro::Registo::Tipo::Pergunta);
        // The three lines of the first run are gone, so each run starts with an empty list. The
        // number goes on to 4, so the skipped customers used none up.
        QCOMPARE(itens(lista), QStringList{QString::fromUtf8("Doc nº 2024000004 Alfa")});
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Avenças lançadas com sucesso!"));
    }
};

OVINTRA_SUITE(TstFrmAve)

} // namespace tst_frmave
#include "tst_frmave.moc"
