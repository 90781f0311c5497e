// The general parameters window: it opens on the stored values (values its lists cannot show
// are kept, not blanked), saves from its toolbar and opens again on the same values; the
// treasury page lists the categories of the named database, keeps the stored ones when they
// cannot be listed, and a link that cannot open is told while the one in use stays.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/administracao/ParametrosGerais.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/Registo.h"
#include "shell/Catalogo.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/administracao/FrmSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_frmsetup {

namespace {

const QStringList kImpressoras{QStringLiteral("PDF"), QStringLiteral("Laser")};

void limpaRegisto()
{
    for (const QString& v : {QStringLiteral("Printer"), QStringLiteral("FundoMenu"), QStringLiteral("FundoWin")})
        Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, v);
}

QString registo(const QString& valor)
{
    return Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, valor).value_or(QStringLiteral("<nada>"));
}

void criaTesouraria(testsupport::InstalacaoTeste& inst)
{
    QSqlDatabase t = inst.abreVazia(QStringLiteral("dorsa"), QStringLiteral("prep_dorsa"));
    for (const char* sql : {"CREATE TABLE categs (CodCat INTEGER PRIMARY KEY, NomeCat VARCHAR(50))",
                            "CREATE TABLE scategs (CodSCat INTEGER PRIMARY KEY, NomeSCat VARCHAR(50), CodCat INTEGER)",
                            "INSERT INTO categs (CodCat, NomeCat) VALUES (1, 'Vendas')",
                            "INSERT INTO categs (CodCat, NomeCat) VALUES (2, 'Compras')",
                            "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (6, 'Servicos', 1)",
                            "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (5, 'Mercadorias', 1)",
                            "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (7, 'Materias', 2)"})
        testsupport::executa(t, QString::fromLatin1(sql));
    t.close();
}

} // namespace

class TstFrmSetup : public QObject {
    Q_OBJECT
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void init() { limpaRegisto(); }
    void cleanup()
    {
        limpaRegisto();
        Empresas::fechaTesouraria();
    }

    void catalogo() { QVERIFY(Catalogo::programa().janela(QStringLiteral("FrmSetup"))); }

    // Stored values no entry shows stay as they were; the three checks show "Não controla" for
    // a value that is no position; the saved values come back when the window opens again.
    void guardaEReabre_data() { testsupport::linhasTiposBD(); }
    void guardaEReabre()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET CODFOR = ?, tipoprod = ?, dstipo = ?, dsbase = ?"),
                        {QStringLiteral("for"), 0, 0, QString()});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = ?, vencimento = ?, a2 = ?"), {3, -1, 1});
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("Printer"),
                        QStringLiteral("Impressora velha"));
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("FundoWin"), QStringLiteral("105"));
        ModMain::ctx().bExpPelmora = false;
        ModMain::ctx().sPelmoraDir.clear();

        {
            FrmSetup w(db, nullptr, kImpressoras);
            QCOMPARE(w.CmbFor2->currentIndex(), -1);
            QCOMPARE(w.cmbProd->currentText(), QStringLiteral("Interna"));
            QCOMPARE(w.cmbStk->currentText(), QStringLiteral("Não controla"));
            QCOMPARE(w.CmbVnc->currentText(), QStringLiteral("Não controla"));
            QCOMPARE(w.cmbA2->currentText(), QStringLiteral("Não Avisa"));
            QCOMPARE(w.cmbPrinter->currentIndex(), -1);
            // None, the two printers, and a PDF file beside them.
            QCOMPARE(w.cmbPrinter->count(), 4);
            QCOMPARE(w.cmbPrinter->itemText(3), QStringLiteral("Ficheiro PDF"));
            QCOMPARE(w.VS[0]->value(), 0);
            QCOMPARE(w.labF[0]->text(), QStringLiteral("100"));
            QCOMPARE(w.VS[1]->value(), 5);
            QCOMPARE(w.TxtVia[0]->maxLength(), 15);

            w.TxtVia[0]->setText(QStringLiteral("Via d'um"));
            w.txtObs2->setPlainText(QStringLiteral("Nota 'dois'"));
            w.CKDyna->setChecked(true);
            w.TxtCodBase->setValue(4);
            w.ckExpPelmora->setChecked(true);
            w.dialogoPasta = [] { return QStringLiteral("/srv/gestão d'arq/*.*"); };
            w.picProcura->click();
            QCOMPARE(w.txtPelmoraDir->text(), QStringLiteral("/srv/gestão d'arq"));
            w.Guardar->trigger();
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        }
        auto v = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->codFor, QStringLiteral("for"));
        QCOMPARE(v->tipoprod, 0);
        QCOMPARE(v->existencia, 0);
        QCOMPARE(v->vencimento, 0);
        QCOMPARE(v->a2, 1);
        QVERIFY(v->dynaon);
        QCOMPARE(v->dynasize, 4);
        QCOMPARE(v->vias[0], QStringLiteral("Via d'um"));
        QCOMPARE(v->observacoes[1], QStringLiteral("Nota 'dois'"));
        QVERIFY(v->expPelmora);
        QCOMPARE(v->pelmoraDir, QStringLiteral("/srv/gestão d'arq"));
        QVERIFY(ModMain::ctx().bExpPelmora);
        QCOMPARE(ModMain::ctx().sPelmoraDir, QStringLiteral("/srv/gestão d'arq"));
        QCOMPARE(registo(QStringLiteral("Printer")), QStringLiteral("Impressora velha"));
        QCOMPARE(registo(QStringLiteral("FundoMenu")), QStringLiteral("100"));
        QCOMPARE(registo(QStringLiteral("FundoWin")), QStringLiteral("105"));

        // Opened again: the same values; a printer chosen now is the one written.
        FrmSetup w(db, nullptr, kImpressoras);
        QCOMPARE(w.TxtVia[0]->text(), QStringLiteral("Via d'um"));
        QCOMPARE(w.txtObs2->toPlainText(), QStringLiteral("Nota 'dois'"));
        QVERIFY(w.CKDyna->isChecked());
        QCOMPARE(w.TxtCodBase->value(), 4);
        QVERIFY(w.ckExpPelmora->isChecked());
        QCOMPARE(w.txtPelmoraDir->text(), QStringLiteral("/srv/gestão d'arq"));
        QCOMPARE(w.cmbProd->currentText(), QStringLiteral("Interna"));
        QCOMPARE(w.VS[1]->value(), 5);
        w.cmbPrinter->setCurrentIndex(2);
        w.CmbFor2->setCurrentIndex(w.CmbFor2->findText(QStringLiteral("Fornecedores")));
        QVERIFY(w.GravaParametros());
        QCOMPARE(registo(QStringLiteral("Printer")), QStringLiteral("Laser"));
        v = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->codFor, QStringLiteral("FOR"));
    }

    // The treasury page: the stored category when it is there, else the first by name; the
    // stored codes kept when the categories cannot be listed; a link that does not open is told
    // and the one in use stays; the window's own link closes with it.
    void tesouraria()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        criaTesouraria(empresa.instalacao());
        OVINTRA_VERIFICA(Empresas::abreTesouraria(0, QStringLiteral("dorsa.db")));
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dstipo = ?, dsbase = ?, dscat = ?, dsscat = ?"),
                        {0, QStringLiteral("dorsa.db"), 99, 6});
        QString ligacao;
        {
            FrmSetup w(db, nullptr, kImpressoras);
            ligacao = w.ligacaoTeste();
            QVERIFY(QSqlDatabase::contains(ligacao));
            QCOMPARE(w.CmbCateg->count(), 2);
            QCOMPARE(w.CmbCateg->currentText(), QStringLiteral("Compras"));
            QCOMPARE(w.CmbSCateg->currentText(), QStringLiteral("Materias"));
            // Choosing a category lists its own sub-categories, the stored one selected.
            w.CmbCateg->setCurrentIndex(1);
            w.escolheCategoria(1);
            QCOMPARE(w.CmbSCateg->currentText(), QStringLiteral("Servicos"));
            QVERIFY(w.GravaParametros());
            auto v = ParametrosGerais::le(db);
            OVINTRA_VERIFICA(v);
            QCOMPARE(v->dscat, 1.0);
            QCOMPARE(v->dsscat, 6.0);

            // Cancelling the file chooser still reads the lists again.
            w.CmbCateg->clear();
            w.dialogoFicheiro = [] { return QString(); };
            w.CmdBox->click();
            QCOMPARE(w.CmbCateg->count(), 2);

            // A database that cannot be opened: no categories, the stored ones kept, the link
            // in use stays and the failure is told.
            w.TxtBase->setText(QStringLiteral("falta.db"));
            w.CmdRef->click();
            QCOMPARE(w.CmbCateg->count(), 0);
            QVERIFY(w.GravaParametros());
            v = ParametrosGerais::le(db);
            OVINTRA_VERIFICA(v);
            QCOMPARE(v->dsbase, QStringLiteral("falta.db"));
            QCOMPARE(v->dscat, 1.0);
            QCOMPARE(v->dsscat, 6.0);
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("continua em uso a ligação anterior")));
            QVERIFY(Empresas::bdTesouraria().isOpen());
            const auto c = ParametrosGerais::leCategorias(Empresas::bdTesouraria());
            OVINTRA_VERIFICA(c);
            QCOMPARE(c->size(), 2);
        }
        QVERIFY(!QSqlDatabase::contains(ligacao));
    }

    // Parameters that cannot be read are told, and the window cannot write its defaults over
    // them.
    void leituraFalhada()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE vrelprmfac"));
        FrmSetup w(db, nullptr, kImpressoras);
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(!w.Guardar->isEnabled());
        QVERIFY(!w.GravaParametros());
        auto q = testsupport::consulta(db, QStringLiteral("SELECT CODFOR FROM vrelprmstk"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("FOR"));
    }

    void pastaDe_data()
    {
        QTest::addColumn<QString>("devolvido");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("windows") << QStringLiteral("C:\\Docs\\*.*") << QStringLiteral("C:\\Docs");
        QTest::newRow("slash") << QStringLiteral("/srv/docs/*.*") << QStringLiteral("/srv/docs");
        QTest::newRow("plain folder") << QStringLiteral("/srv/docs") << QStringLiteral("/srv/docs");
    }
    void pastaDe()
    {
        QFETCH(QString, devolvido);
        QFETCH(QString, pasta);
        QCOMPARE(FrmSetup::pastaDe(devolvido), pasta);
    }
};

OVINTRA_SUITE(TstFrmSetup)

} // namespace tst_frmsetup
#include "tst_frmsetup.moc"
