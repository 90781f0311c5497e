// The document editor's header: the third party filled in by its code (Enter, leaving the box,
// the search button and F9 through the search dialog), with its notes and the warnings of a
// blocked or deactivated one; the overdue-items check when it is chosen and on every way into
// the save; the header tabs and the focus they give; the caption; the number a new document is
// proposed for its type and date (automatic and by hand); and the commission's decimal key. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "windows/EditorTeste.h"

#include "data/EmpresaPorTipo.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/PromptRoteiro.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/dialogos/ListaPesquisa.h"
#include "support/Suites.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tst_frmstkmovcabecalho {

using namespace Movimentos;
using namespace testeeditor;

namespace {

const QString kAviso = QStringLiteral("Existem documentos pendentes já vencidos para este terceiro.");
const QString kRecusa = kAviso + QStringLiteral("\rGravação não permitida.");

// When the search dialog opens: chooses the third party of the code, or closes it without a
// choice (codigo 0). The type it lists is kept for the test to read.
void respondePesquisa(int codigo, QString* tipoListado = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget());
        QVERIFY(d);
        if (tipoListado)
            *tipoListado = d->sTipoter;
        if (codigo == 0) {
            d->findChild<QPushButton*>(QStringLiteral("cmdSair"))->click();
            return;
        }
        Grelhas::ModeloConsulta* m = d->modelo();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int l = 0; l < m->rowCount(); ++l)
            if (ListaPesquisa::valor(m, l, QStringLiteral("CODTER")).toInt() == codigo)
                d->grelha()->tabela()->setCurrentIndex(m->index(l, 0));
        d->findChild<QPushButton*>(QStringLiteral("CmdEscolher"))->click();
    });
}

// Leaves the code box the way a user does, with the Tab key.
void saiDoCodigo(FrmStkMov* f)
{
    f->TxtCod->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f->TxtCod, Qt::Key_Tab);
}

void activa(FrmStkMov* f)
{
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
}

// An item of CLI 12 overdue since yesterday (by the computer's date).
void itemVencido(QSqlDatabase db)
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL, MV_TRG, "
                                        "MV_DTV) VALUES (50, 'CLI', 12, ?, 1001, '3', 80, 0, ?)"),
                         {QDate::currentDate().addDays(-60), QDate::currentDate().addDays(-1)});
}

} // namespace

class TstFrmStkMovCabecalho : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void cleanupTestCase() { m_empresas.fecha(); }

    // Committing the code of CLI 12 fills the header with its record; its notes, a blocked or
    // a deactivated record show their messages in that order; the exemption follows IVATER.
    void terceiro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("plafond");
        QTest::addColumn<QVariant>("desactivado");
        QTest::addColumn<QVariant>("ckobs");
        QTest::addColumn<QVariant>("obs1");
        QTest::addColumn<QVariant>("ivater");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<bool>("isento");
        const QString bloqueado = textoTerceiroBloqueado();
        const QString desactivado = textoTerceiroDesactivado();
        const QVariant nulo;
        const QVariant futuro = QDateTime(QDate(2099, 1, 1), QTime(0, 0));
        for (const QString& t : testsupport::EmpresaPorTipo::tipos()) {
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(nome))); };
            *linha("sem avisos") << t << QVariant(0) << nulo << QVariant(0) << nulo << QVariant(0) << QStringList() << false;
            *linha("plafond nulo") << t << nulo << nulo << nulo << nulo << nulo << QStringList() << false;
            *linha("bloqueado") << t << QVariant(-1) << nulo << QVariant(0) << nulo << QVariant(0) << QStringList{bloqueado}
                                << false;
            *linha("desactivado no futuro") << t << QVariant(0) << futuro << QVariant(0) << nulo << QVariant(0)
                                            << QStringList{desactivado} << false;
            *linha("notas") << t << QVariant(0) << nulo << QVariant(1) << QVariant(QStringLiteral("Ligar antes")) << QVariant(0)
                            << QStringList{QStringLiteral("Ligar antes\r\n\r\n")} << false;
            *linha("notas vazias") << t << QVariant(0) << nulo << QVariant(1) << nulo << QVariant(0)
                                   << QStringList{QStringLiteral("\r\n\r\n")} << false;
            *linha("notas com ckobs 2") << t << QVariant(0) << nulo << QVariant(2) << QVariant(QStringLiteral("x")) << QVariant(0)
                                        << QStringList() << false;
            *linha("isento") << t << QVariant(0) << nulo << QVariant(0) << nulo << QVariant(3) << QStringList() << true;
            *linha("tudo") << t << QVariant(-5) << futuro << QVariant(1) << QVariant(QStringLiteral("N")) << QVariant(0)
                           << QStringList{QStringLiteral("N\r\n\r\n"), bloqueado, desactivado} << false;
        }
    }
    void terceiro()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, plafond);
        QFETCH(QVariant, desactivado);
        QFETCH(QVariant, ckobs);
        QFETCH(QVariant, obs1);
        QFETCH(QVariant, ivater);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, isento);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        preparaTerceiros(db);
        OVINTRA_EXECUTA(db,
                        QStringLiteral("UPDATE vrelter SET PLAFONTER = ?, desactivado = ?, ckobs = ?, OBS1TER = ?, IVATER = ? "
                                       "WHERE TIPOTER = 'CLI' AND CODTER = 12"),
                        {plafond, desactivado, ckobs, obs1, ivater});
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo()));
        QVERIFY(f);
        f->TxtCod->setText(QStringLiteral("12"));
        QTest::keyClick(f->TxtCod, Qt::Key_Return);

        QCOMPARE(prompt.textos(), mensagens);
        for (const auto& m : prompt.mostrados()) {
            QVERIFY(m.mensagem.titulo.isEmpty());
            const Prompt::Icone icone = m.mensagem.texto == textoTerceiroBloqueado() ? Prompt::Icone::Critico
                                      : m.mensagem.texto == textoTerceiroDesactivado() ? Prompt::Icone::Exclamacao
                                                                                     : Prompt::Icone::Nenhum;
            QCOMPARE(m.mensagem.icone, icone);
        }
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Álvaro Lda"));
        QCOMPARE(f->TxtMor1->text(), QStringLiteral("Rua Nova, 1"));
        QCOMPARE(f->TxtMor2->text(), QStringLiteral("4000-001 Porto"));
        QCOMPARE(f->txtMor3->text(), QStringLiteral("Portugal"));
        QCOMPARE(f->TxtContr->text(), QStringLiteral("501234567"));
        QCOMPARE(f->CmbMoe->currentText(), QStringLiteral("ESC"));
        QCOMPARE(f->documento().iDecimais, 0);
        QCOMPARE(f->CmbPag->currentText(), QStringLiteral("30 dias"));
        QCOMPARE(f->CmbExp->currentText(), QStringLiteral("Viatura própria"));
        QCOMPARE(f->CmbVend->currentText(), QStringLiteral("Ana"));
        QCOMPARE(f->TxtComissao->text(), QStringLiteral("2,5"));
        QCOMPARE(f->TxtDesc1->text(), QStringLiteral("2,50"));
        QCOMPARE(f->TxtDesc2->text(), QStringLiteral("1,00"));
        QCOMPARE(f->TxtRetP->text(), QStringLiteral("11,50%"));
        QCOMPARE(f->documento().iPrecoTer, 2);
        QCOMPARE(f->documento().bIsentoIva, isento);
        // The document's header follows what the window shows.
        const CabecalhoMovimento& c = f->documento().cabecalho;
        QCOMPARE(c.lCodTer, 12);
        QCOMPARE(c.sNome, QStringLiteral("Álvaro Lda"));
        QCOMPARE(c.iMoeda, 2);
        QCOMPARE(c.iCondPag, 2);
        QCOMPARE(c.iVendedor, 4);
        QCOMPARE(c.dblDesc1, 2.5);
        QCOMPARE(c.dblRetPerc, 11.5);
        f->documento().bAlterado = false;
    }

    // The ways in: leaving the box, a code without a record, F9 and the search button (a choice
    // keeps the type shown; closed without one the code stays and is read again; leaving the box
    // after the search reads it again), another type with the same code, and a stored document
    // whose header takes the third party's current record when its code is committed.
    void maneiras_data() { testsupport::linhasTiposBD(); }
    void maneiras()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        preparaTerceiros(db);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET IVATER = 3 WHERE TIPOTER = 'CLI' AND CODTER = 12"));
        cabecalho(db, 1, QStringLiteral("7"));
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo()));
        QVERIFY(f);
        activa(f.get());

        f->TxtCod->setText(QStringLiteral("12"));
        saiDoCodigo(f.get());
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Álvaro Lda"));
        QVERIFY(f->focusWidget() != f->TxtCod);
        QVERIFY(f->documento().bIsentoIva);

        // No such code: its fields emptied; currency, shipping, withholding and exemption stay.
        f->TxtCod->setText(QStringLiteral("99"));
        QTest::keyClick(f->TxtCod, Qt::Key_Return);
        QVERIFY(f->TxtNome->text().isEmpty());
        QVERIFY(f->TxtMor1->text().isEmpty() && f->TxtMor2->text().isEmpty() && f->txtMor3->text().isEmpty());
        QVERIFY(f->TxtContr->text().isEmpty());
        QCOMPARE(f->CmbPag->currentIndex(), 0);
        QCOMPARE(f->CmbVend->currentIndex(), 0);
        QCOMPARE(f->TxtComissao->text(), QStringLiteral("0"));
        QCOMPARE(f->TxtDesc1->text(), QStringLiteral("0,00"));
        QCOMPARE(f->documento().iPrecoTer, 0);
        QCOMPARE(f->CmbMoe->currentText(), QStringLiteral("ESC"));
        QCOMPARE(f->CmbExp->currentText(), QStringLiteral("Viatura própria"));
        QCOMPARE(f->TxtRetP->text(), QStringLiteral("11,50%"));
        QVERIFY(f->documento().bIsentoIva);
        QVERIFY(prompt.mostrados().isEmpty());

        // F9: the search lists the type shown; the choice fills the header, the focus stays.
        f->TxtCod->setFocus();
        QString listado;
        respondePesquisa(13, &listado);
        QTest::keyClick(f->TxtCod, Qt::Key_F9);
        QCOMPARE(listado, QStringLiteral("CLI"));
        QCOMPARE(f->TxtCod->text(), QStringLiteral("13"));
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Bruno Silva"));
        QCOMPARE(f->CmbPag->currentText(), QStringLiteral("60 dias"));
        QCOMPARE(f->focusWidget(), f->TxtCod);
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Ligar antes\r\n\r\n")});
        // Closed without a choice: the code stays and is read again.
        f->TxtNome->setText(QStringLiteral("Escrito à mão"));
        respondePesquisa(0);
        QTest::keyClick(f->TxtCod, Qt::Key_F9);
        QCOMPARE(f->TxtCod->text(), QStringLiteral("13"));
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Bruno Silva"));
        QCOMPARE(prompt.mostrados().size(), 2);
        // Leaving the box reads it again; the button, from another control, brings the focus
        // back to the code, and leaving the box then reads the third party a second time, with
        // its notes again.
        // (The offscreen platform does not give the window back its activation when a modal
        // dialog closes, as a desktop does.)
        activa(f.get());
        f->TxtGuia->setFocus();
        QCOMPARE(prompt.mostrados().size(), 3);
        respondePesquisa(13);
        QTest::mouseClick(f->picProcuraTer, Qt::LeftButton);
        QCOMPARE(f->focusWidget(), f->TxtCod);
        QCOMPARE(prompt.mostrados().size(), 4);
        activa(f.get());
        QTest::keyClick(f->TxtCod, Qt::Key_Tab);
        QCOMPARE(prompt.mostrados().size(), 5);
        // Enter fills the header once, and moves on.
        f->TxtCod->setFocus();
        QTest::keyClick(f->TxtCod, Qt::Key_Return);
        QCOMPARE(prompt.mostrados().size(), 6);
        QVERIFY(f->focusWidget() != f->TxtCod);

        // Another type, the same code: that type's third party.
        f->cmbTip->setCurrentIndex(f->cmbTip->findText(QStringLiteral("FOR")));
        f->TxtCod->setText(QStringLiteral("12"));
        QTest::keyClick(f->TxtCod, Qt::Key_Return);
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Fornecedor Doze"));
        f->documento().bAlterado = false;
        f.reset();

        // A stored document shows its own header until its code is committed again.
        std::unique_ptr<FrmStkMov> g(FrmStkMov::abre(abrir(1, QStringLiteral("7"))));
        QVERIFY(g);
        QCOMPARE(g->TxtNome->text(), QStringLiteral("Nome antigo"));
        QCOMPARE(g->CmbMoe->currentText(), QStringLiteral("EUR"));
        QTest::keyClick(g->TxtCod, Qt::Key_Return);
        QCOMPARE(g->TxtNome->text(), QStringLiteral("Álvaro Lda"));
        QCOMPARE(g->CmbMoe->currentText(), QStringLiteral("ESC"));
        QVERIFY(g->documento().bAlterado);
        g->documento().bAlterado = false;
    }

    // The overdue-items check: its warning when the third party is chosen (the refusal text
    // too, nothing refused yet), and at every way into the save: F5, the tool "Guardar" and the
    // record command. "Avisa e não permite" stops the save before anything else; "Avisa só"
    // warns and the save goes on (here to the refusal of a cancelled document); a check that
    // fails stops the save with its failure.
    void vencidos_data() { testsupport::linhasTiposBD(); }
    void vencidos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        preparaTerceiros(db);
        itemVencido(db);
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk"));
        cabecalho(db, 2, QStringLiteral("8"), QStringLiteral("Anulado"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 2"));
        testsupport::PromptRoteiro prompt;

        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo()));
        f->TxtCod->setText(QStringLiteral("12"));
        QTest::keyClick(f->TxtCod, Qt::Key_Return);
        QCOMPARE(prompt.textos(), QStringList{kRecusa});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Exclamacao);
        f->documento().bAlterado = false;
        f.reset();

        std::unique_ptr<FrmStkMov> g(FrmStkMov::abre(abrir(2, QStringLiteral("8"))));
        QVERIFY(g);
        auto guardar = [&] { g->Abar->clica(FrmStkMov::IdGuardar, QStringLiteral("Guardar")); };
        auto f5 = [&] { QTest::keyClick(g->TxtNome, Qt::Key_F5); };
        auto comando = [&] { static_cast<Janelas::ComandosRegisto*>(g.get())->Gravar(); };
        for (const auto& grava : {std::function<void()>(f5), std::function<void()>(guardar), std::function<void()>(comando)}) {
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 2"));
            prompt.limpa();
            grava();
            QCOMPARE(prompt.textos(), QStringList{kRecusa});
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 1"));
            prompt.limpa();
            grava();
            QCOMPARE(prompt.textos(), QStringList({kAviso, textoDocumentoAnulado()}));
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
            prompt.limpa();
            grava();
            QCOMPARE(prompt.textos(), QStringList{textoDocumentoAnulado()});
        }

        // The check cannot run: the save stops with its failure.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 1"));
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE vrelmov"));
        prompt.limpa();
        guardar();
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro"));
        g.reset();
        m_empresas.fecha();   // the next rows start from a whole company
    }

    // Tabs: each brings its frame and gives the focus to its control; the tab in front
    // clicked again moves nothing; a new document comes back to the main tab.
    void separadores_data() { testsupport::linhasTiposBD(); }
    void separadores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        preparaTerceiros(db);
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo()));
        activa(f.get());
        QTabBar* barra = f->TabStrip1->tabBar();
        auto clicaAba = [&](int i) { QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center()); };
        QCOMPARE(f->TabStrip1->tabText(0), QStringLiteral("&Principal"));
        QCOMPARE(f->TabStrip1->tabText(1), QStringLiteral("&Transporte"));
        QCOMPARE(f->TabStrip1->tabText(2), QStringLiteral("&Outros dados"));
        clicaAba(1);
        QCOMPARE(f->TabStrip1->currentWidget(), f->Frame1[1]);
        QCOMPARE(f->focusWidget(), f->CmbExp);
        clicaAba(2);
        QCOMPARE(f->focusWidget(), f->CmbArmS);
        f->TxtComissao->setFocus();
        clicaAba(2);
        QCOMPARE(f->focusWidget(), f->TxtComissao);
        clicaAba(0);
        QCOMPARE(f->focusWidget(), f->Grid->tabela());
        clicaAba(2);
        f->BNovo();
        QCOMPARE(f->TabStrip1->currentIndex(), 0);
        QCOMPARE(f->focusWidget(), f->TxtCod);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // The caption follows the number; a new document's number follows its date (a number
    // stored meanwhile by another desk is passed, the tab comes back to the main one, the focus
    // stays in the date); a stored document keeps its number; a type numbered by hand offers
    // "0" with its series, selected, and keeps the number typed when the date changes; the
    // commission takes a full stop as its decimal comma.
    void numeroEData_data() { testsupport::linhasTiposBD(); }
    void numeroEData()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        preparaTerceiros(db);
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocnum"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = 31"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_AUTONUM, DOC_EXT) "
                                           "VALUES (31, 'V', 'Avença', 'N', '/X')"));
        cabecalho(db, 1, QStringLiteral("7"));
        testsupport::PromptRoteiro prompt;

        {
            FrmStkMov vazio;
            vazio.TxtNum->setText(QStringLiteral("5"));
            QCOMPARE(vazio.windowTitle(), QStringLiteral(" nº 5"));
            vazio.TxtNum->clear();
            QCOMPARE(vazio.windowTitle(), QStringLiteral(" nº "));
        }

        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo(1, QStringLiteral("FT    Factura"))));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("2024000001"));
        QCOMPARE(f->windowTitle(), QStringLiteral("FT    Factura nº 2024000001"));
        activa(f.get());
        f->TabStrip1->setCurrentIndex(2);
        f->TxtData->setFocus();
        cabecalho(db, 3, QStringLiteral("2024000001"));
        f->TxtData->setDate(kTrabalho.addDays(1));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("2024000002"));
        QCOMPARE(f->windowTitle(), QStringLiteral("FT    Factura nº 2024000002"));
        QCOMPARE(f->TabStrip1->currentIndex(), 0);
        QCOMPARE(f->focusWidget(), f->TxtData);
        QVERIFY(!f->TxtNum->isEnabled());
        f->TxtData->setDate(QDate(2025, 1, 2));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("2025000001"));
        // Typing a date in the picker, section by section, is not interrupted.
        f->TxtData->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(f->TxtData, QStringLiteral("15"));
        QCOMPARE(f->TxtData->date(), QDate(2025, 1, 15));
        QCOMPARE(f->focusWidget(), f->TxtData);
        // The commission's decimal key.
        f->TxtComissao->clear();
        QTest::keyClicks(f->TxtComissao, QStringLiteral("12.5"));
        QCOMPARE(f->TxtComissao->text(), QStringLiteral("12,5"));
        QCOMPARE(f->documento().cabecalho.dblComissao, 12.5);
        f->documento().bAlterado = false;
        f.reset();

        std::unique_ptr<FrmStkMov> g(FrmStkMov::abre(abrir(1, QStringLiteral("7"))));
        g->TxtData->setDate(QDate(2024, 2, 20));
        QCOMPARE(g->TxtNum->text(), QStringLiteral("7"));
        g->documento().bAlterado = false;
        g.reset();

        std::unique_ptr<FrmStkMov> m(FrmStkMov::abre(novo(31, QStringLiteral("Avença"))));
        QVERIFY(m);
        activa(m.get());
        QCOMPARE(m->TxtNum->text(), QStringLiteral("0/X"));
        QCOMPARE(m->documento().sExtensao, QStringLiteral("/X"));
        QVERIFY(m->TxtNum->isEnabled());
        QCOMPARE(m->TxtNum->selectedText(), QStringLiteral("0"));
        QCOMPARE(m->focusWidget(), m->TxtNum);
        QTest::keyClicks(m->TxtNum, QStringLiteral("123"));
        QCOMPARE(m->TxtNum->text(), QStringLiteral("123/X"));
        QCOMPARE(m->windowTitle(), QStringLiteral("Avença nº 123/X"));
        m->TxtData->setDate(QDate(2025, 6, 1));
        QCOMPARE(m->TxtNum->text(), QStringLiteral("123/X"));
        QVERIFY(m->TxtNum->isEnabled());
        m->documento().bAlterado = false;
        QVERIFY(prompt.mostrados().isEmpty());
    }

private:
    testsupport::EmpresaPorTipo m_empresas;
};

OVINTRA_SUITE(TstFrmStkMovCabecalho)

} // namespace tst_frmstkmovcabecalho
#include "tst_frmstkmovcabecalho.moc"
