// "Terceiros", the third party record, driven through its controls: a customer and a supplier
// with the same code each keep their own fee and special prices through saves, a change and a
// delete; the postal-code lookup and its additions; the currency of a third party with
// movements; the e-mail tool; the next-free option kept between windows. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/CaixasNumero.h"
#include "platform/Correio.h"
#include "support/BaseDados.h"
#include "support/CorreioFalso.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/Alteracoes.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "support/Suites.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_frmterceirosficha {

namespace {

const QString kCli = QStringLiteral("CLI");
const QString kFor = QStringLiteral("FOR");

void ferramenta(FrmTerceirosFicha& f, const char* nome)
{
    QAction* a = f.Abar->accao(QStringLiteral("ToolBar"), QString::fromLatin1(nome));
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    a->trigger();
}

void escreve(QLineEdit* e, const QString& t)
{
    e->selectAll();
    QTest::keyClicks(e, t);
}

// Focus moved in or out of a control by the user (Tab).
void foco(QWidget* w, QEvent::Type tipo)
{
    QFocusEvent e(tipo, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Types a code and leaves the box: the third party of the window's type loads.
void carrega(FrmTerceirosFicha& f, const QString& tipo, int codigo)
{
    f.MudaTipo(tipo);
    f.TxtCodigo->setText(QString::number(codigo));
    foco(f.TxtCodigo, QEvent::FocusOut);
}

QString nomeDe(QSqlDatabase db, const QString& tipo, int codigo)
{
    return testsupport::valor(db, QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                              {tipo, codigo})
        .toString();
}

} // namespace

class TstFrmTerceirosFicha : public QObject {
    Q_OBJECT
    // The machine's settings (the option "Terceiros") of this run only.
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void clienteEFornecedorComOMesmoCodigo_data() { testsupport::linhasTiposBD(); }
    void clienteEFornecedorComOMesmoCodigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("AV1"), QStringLiteral("Avença"))));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosFicha f(db);

        // Opened on a new customer: the first type, code 1, the active currency.
        QCOMPARE(f.CmbTipo->currentText(), kCli);
        QCOMPARE(f.CmbTipo2->currentText(), QStringLiteral("Clientes"));
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("1"));
        QCOMPARE(f.CmbMoeda->currentText(), QStringLiteral("EUR"));
        QCOMPARE(f.CmbTipoA->currentIndex(), -1);
        escreve(f.TxtNome, QStringLiteral("Cliente Um"));
        QCOMPARE(f.windowTitle(), QStringLiteral("CLI1 Cliente Um"));
        escreve(f.TxtPostal1, QStringLiteral("1000"));
        escreve(f.TxtPostal2, QStringLiteral("1"));
        escreve(f.TxtLocalidade, QStringLiteral("Lisboa"));
        escreve(f.txtRet, QStringLiteral("21.5"));
        QCOMPARE(f.txtRet->text(), QStringLiteral("21,5"));
        f.TabStrip1->setCurrentIndex(2);
        escreve(f.txtArtAv, QStringLiteral("AV1"));
        f.CmbTipoA->setCurrentIndex(4);
        escreve(f.TxtValAv, QStringLiteral("30"));
        ferramenta(f, "Guardar");
        QCOMPARE(prompt.textos(), QStringList());
        QCOMPARE(nomeDe(db, kCli, 1), QStringLiteral("Cliente Um"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE CODTER = 1")).toString(),
                 QStringLiteral(" 1000-001 Lisboa"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT PRet FROM vrelter WHERE CODTER = 1")).toDouble(), 21.5);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                           "VALUES (?, 1, 0, 'AV1', 4.5)"),
                        {kCli});

        // The supplier list: a new supplier, code 1 too, saved without a fee.
        f.CmbTipo2->setCurrentIndex(1);
        QCOMPARE(f.CmbTipo->currentText(), kFor);
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("1"));
        QCOMPARE(f.TabStrip1->currentIndex(), 0);
        QCOMPARE(f.CmbTipoA->currentIndex(), -1);
        escreve(f.TxtNome, QStringLiteral("Fornecedor Um"));
        ferramenta(f, "Guardar");
        QCOMPARE(nomeDe(db, kFor, 1), QStringLiteral("Fornecedor Um"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                           "VALUES (?, 1, 0, 'AV1', 9)"),
                        {kFor});

        // The customer, loaded again, shows its own fee; changed after the question.
        carrega(f, kCli, 1);
        QCOMPARE(f.TxtNome->text(), QStringLiteral("Cliente Um"));
        QCOMPARE(f.TxtPostal1->text(), QStringLiteral("1000"));
        QCOMPARE(f.TxtPostal2->text(), QStringLiteral("001"));
        QCOMPARE(f.TxtLocalidade->text(), QStringLiteral("Lisboa"));
        QCOMPARE(f.CmbTipoA->currentText(), QStringLiteral("Mensal"));
        QCOMPARE(f.TxtValAv->text(), QStringLiteral("30,00"));
        QCOMPARE(f.labArtAvNome->text(), QString::fromUtf8("Avença"));
        escreve(f.TxtNome, QStringLiteral("Cliente Alterado"));
        prompt.responde(Prompt::Sim);
        ferramenta(f, "Guardar");
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Este terceiro já existe!\rDeseja alterá-lo?")});
        QCOMPARE(nomeDe(db, kCli, 1), QStringLiteral("Cliente Alterado"));

        // The supplier, loaded and deleted after the confirmation.
        prompt.limpa();
        carrega(f, kFor, 1);
        QCOMPARE(f.TxtNome->text(), QStringLiteral("Fornecedor Um"));
        QCOMPARE(f.CmbTipoA->currentIndex(), 0);
        prompt.responde(Prompt::Sim);
        ferramenta(f, "Eliminar");
        QCOMPARE(prompt.textos(), (QStringList{QStringLiteral("Deseja realmente eliminar este terceiro?"),
                                               QStringLiteral("Terceiro eliminado com sucesso.")}));
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("0"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE TIPOTER = ?"), {kFor}), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = ?"), {kFor}), 0);

        // The customer keeps its fee and its special price.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT Ave_Tipo FROM vrelave WHERE Ave_Tipoter = ? AND "
                                                       "Ave_Codter = 1"),
                                    {kCli})
                     .toInt(),
                 4);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT Ave_Valor FROM vrelave WHERE Ave_Tipoter = ?"), {kCli})
                     .toDouble(),
                 30.0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = 1"),
                                    {kCli})
                     .toDouble(),
                 4.5);

        // Saving a code that was typed but not loaded is refused.
        prompt.limpa();
        carrega(f, kCli, 1);
        f.TxtCodigo->setText(QStringLiteral("5"));
        ferramenta(f, "Guardar");
        QVERIFY(prompt.ultimoTexto().endsWith(QString::fromUtf8("Gravação abortada.")));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE CODTER = 5")), 0);
    }

    // A record whose figures lie beyond what its boxes take (as the earlier boxes, which took
    // any amount and percentages to 100, and a company restored from them wrote it) opens with
    // them shown and saves another change as it is, keeping them; a figure typed beyond a box's
    // range is still refused.
    void figurasGuardadasForaDasCaixas_data() { testsupport::linhasTiposBD(); }
    void figurasGuardadasForaDasCaixas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(kCli, 1, QStringLiteral("Grande Cliente"))));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET PLAFONTER = 1500000000, DESC1TER = 100, DESC2TER = 99.5, "
                                           "PRet = 100 WHERE CODTER = 1"));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosFicha f(db);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        carrega(f, kCli, 1);
        QCOMPARE(f.TxtPlafond->text(), QStringLiteral("1\u00a0500\u00a0000\u00a0000,00"));
        QCOMPARE(f.TxtDesc1->text(), QStringLiteral("100,00"));
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty()) {
            f.resize(1366, 768);
            QTest::qWait(100);
            f.grab().save(QDir(pasta).filePath(QStringLiteral("ficha-terceiro-figuras-guardadas.png")));
        }
        escreve(f.TxtTel1, QStringLiteral("210000000"));
        prompt.limpa();
        prompt.responde(Prompt::Sim);   // "Este terceiro já existe! Deseja alterá-lo?"
        ferramenta(f, "Guardar");
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Este terceiro já existe!\rDeseja alterá-lo?")});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT TELEF1TER FROM vrelter WHERE CODTER = 1")).toString(),
                 QStringLiteral("210000000"));
        for (const auto& [coluna, valor] : {std::pair{"PLAFONTER", 1500000000.0}, {"DESC1TER", 100.0}, {"DESC2TER", 99.5}, {"PRet", 100.0}})
            QCOMPARE(Dinheiro::valorGuardado(testsupport::valor(
                         db, QStringLiteral("SELECT %1 FROM vrelter WHERE CODTER = 1").arg(QString::fromLatin1(coluna)))),
                     valor);

        // Typed beyond the range: refused at the box, the figure kept.
        f.TxtDesc1->setFocus();
        escreve(f.TxtDesc1, QStringLiteral("120"));
        QCOMPARE(f.TxtDesc1->text(), QStringLiteral("12"));
        QVERIFY(!f.TxtDesc1->property(CaixasNumero::kPropriedadeRecusa).toString().isEmpty());
        if (Janelas::Alteracoes* a = Janelas::alteracoesDe(&f))
            a->limpa();
    }

    // The first postal part fills the locality; a locality typed for a code the table lacks
    // is added once. A third party with movements keeps its currency.
    void postalEMoeda_data() { testsupport::linhasTiposBD(); }
    void postalEMoeda()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (1234, 'Aldeia')"));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosFicha f(db);

        foco(f.TxtPostal1, QEvent::FocusIn);
        escreve(f.TxtPostal1, QStringLiteral("1234"));
        foco(f.TxtPostal1, QEvent::FocusOut);
        QCOMPARE(f.TxtLocalidade->text(), QStringLiteral("Aldeia"));
        // Unchanged: no second lookup over what the user typed.
        escreve(f.TxtLocalidade, QStringLiteral("Aldeia de Cima"));
        foco(f.TxtPostal1, QEvent::FocusIn);
        foco(f.TxtPostal1, QEvent::FocusOut);
        QCOMPARE(f.TxtLocalidade->text(), QStringLiteral("Aldeia de Cima"));
        // A code without a row: the locality empties, and the one typed is added once.
        foco(f.TxtPostal1, QEvent::FocusIn);
        escreve(f.TxtPostal1, QStringLiteral("2345"));
        foco(f.TxtPostal1, QEvent::FocusOut);
        QCOMPARE(f.TxtLocalidade->text(), QString());
        escreve(f.TxtLocalidade, QStringLiteral("Vila d'Ouro"));
        foco(f.TxtLocalidade, QEvent::FocusOut);
        escreve(f.TxtLocalidade, QStringLiteral("Outra"));
        foco(f.TxtLocalidade, QEvent::FocusOut);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcpl WHERE CPL_COD = 2345")), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CPL_LOCAL FROM vrelcpl WHERE CPL_COD = 2345")).toString(),
                 QStringLiteral("Vila d'Ouro"));

        // Customer 1 saved in euros; with a movement its currency cannot change.
        escreve(f.TxtNome, QStringLiteral("C"));
        ferramenta(f, "Guardar");
        QCOMPARE(nomeDe(db, kCli, 1), QStringLiteral("C"));
        const int euro = f.CmbMoeda->currentIndex();
        const int escudo = f.CmbMoeda->findText(QStringLiteral("ESC"));
        f.CmbMoeda->setCurrentIndex(escudo);   // no movement yet: accepted
        QCOMPARE(f.CmbMoeda->currentIndex(), escudo);
        f.CmbMoeda->setCurrentIndex(euro);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_VAL) VALUES (1, ?, 1, 5)"),
                        {kCli});
        prompt.limpa();
        f.CmbMoeda->setCurrentIndex(escudo);
        QCOMPARE(f.CmbMoeda->currentIndex(), euro);
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Não pode alterar a moeda do cliente! Já existem "
                                                                "documentos neste cliente! \rUtilize a opção de "
                                                                "conversão nos utilitários!")});
    }

    // Enter moves on, except in the fee article box; a typed point is a comma; the label of
    // the option toggles it and the choice outlives the window.
    void teclasEOpcao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (const qint32 codigo : {1, 2, 5})
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(kCli, codigo)));
        testsupport::PromptRoteiro prompt;
        bool opcao = false;
        {
            FrmTerceirosFicha f(db);
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            const bool antes = f.CKP->isChecked();
            QCOMPARE(f.TxtCodigo->text(), antes ? QStringLiteral("3") : QStringLiteral("6"));
            QTest::mouseClick(f.Label26, Qt::LeftButton);
            QCOMPARE(f.CKP->isChecked(), !antes);
            opcao = f.CKP->isChecked();

            f.TxtNome->setFocus();
            QTest::keyClick(f.TxtNome, Qt::Key_Return);
            QVERIFY(!f.TxtNome->hasFocus());
            f.TabStrip1->setCurrentIndex(2);
            f.txtArtAv->setFocus();
            QTest::keyClick(f.txtArtAv, Qt::Key_Return);
            QVERIFY(f.txtArtAv->hasFocus());
            f.TabStrip1->setCurrentIndex(0);
            f.TxtPlafond->setFocus();
            f.TxtPlafond->clear();
            QTest::keyClicks(f.TxtPlafond, QStringLiteral("1234.56"));
            QCOMPARE(f.TxtPlafond->text(), QStringLiteral("1234,56"));

            // The "..." buttons are the mouse's: Tab passes them by. Esc closes the window, once
            // the credit limit typed is dropped.
            for (QToolButton* b : {f.picProcuraTer, f.picProcuraArt})
                QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            f.TabStrip1->setCurrentIndex(0);
            f.TxtCodigo->setFocus();
            QTest::keyClick(f.TxtCodigo, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != f.picProcuraTer);
            prompt.responde(Prompt::Sim);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(prompt.ultimoTexto(), Janelas::Alteracoes::kPergunta);
            QVERIFY(!f.isVisible());
        }
        FrmTerceirosFicha g(db);
        QCOMPARE(g.CKP->isChecked(), opcao);
        QCOMPARE(g.TxtCodigo->text(), opcao ? QStringLiteral("3") : QStringLiteral("6"));
    }

    // One valid address goes to the mail layer; anything else is refused before it.
    void correio_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "ana@sa.pt" << "mailto:ana@sa.pt";
        QTest::newRow("blanks around") << "  ana.maria+x@sa-norte.com.pt " << "mailto:ana.maria+x@sa-norte.com.pt";
        QTest::newRow("header") << "ana@sa.pt?cc=outro@x.pt" << "";
        QTest::newRow("attachment") << "ana@sa.pt&attach=/etc/passwd" << "";
        QTest::newRow("two addresses") << "ana@sa.pt,rui@sa.pt" << "";
        QTest::newRow("line break") << "ana@sa.pt\r\nBcc: x@y.pt" << "";
        QTest::newRow("percent") << "ana%0A@sa.pt" << "";
        QTest::newRow("option") << "-ana@sa.pt" << "";
        QTest::newRow("no domain") << "ana@" << "";
        QTest::newRow("empty") << "" << "";
    }
    void correio()
    {
        QFETCH(QString, endereco);
        QFETCH(QString, url);
        QCOMPARE(Correio::urlMailto(endereco).toString(QUrl::FullyEncoded), url);

        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        FrmTerceirosFicha f(empresa.bd());
        f.TxtEMail->setText(endereco);
        ferramenta(f, "EMail");
        if (url.isEmpty()) {
            QVERIFY(correio.mensagens.isEmpty());
            QVERIFY(prompt.ultimoTexto().startsWith(QString::fromUtf8("Endereço de correio inválido")));
        } else {
            QCOMPARE(correio.mensagens.size(), 1);
            QCOMPARE(correio.mensagens.first().para, QStringList{endereco.trimmed()});
            QVERIFY(correio.mensagens.first().anexos.isEmpty());
            QVERIFY(prompt.textos().isEmpty());
        }
    }
};

OVINTRA_SUITE(TstFrmTerceirosFicha)

} // namespace tst_frmterceirosficha
#include "tst_frmterceirosficha.moc"
