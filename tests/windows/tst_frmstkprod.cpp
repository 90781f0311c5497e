// "Lança produção" as a user meets it after saving a production-type invoice: the components of
// the composite lines under their headings, the proposed exit type and number, the source's
// warehouse; a changed quantity recomputes its total and a row typed into the blank row is
// written too; the launch writes the exit document and closes; the next opening is in update
// mode. Without a warehouse, or for a missing source, the window says why. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "data/ProducaoTeste.h"
#include "windows/GrelhaTeste.h"

#include "base/ModMain.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/documentos/FrmStkProd.h"
#include "support/Suites.h"

#include <QApplication>
#include <QTimer>

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tst_frmstkprod {

using namespace testeproducao;
using testsupport::conta;
using testsupport::valor;

namespace {

void contexto(bool guid)
{
    ModMain::Contexto& c = ModMain::ctx();
    c.iCodUtil = 1;
    c.bUseGUID = guid;
    c.vDataFecho.reset();
}

int producoes(QSqlDatabase db)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kSaida});
}

} // namespace

class TstFrmStkProd : public QObject {
    Q_OBJECT
private slots:
    void lanca_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t)) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
        }
    }
    void lanca()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, guid);
        QVERIFY(!origem.isNull());
        contexto(guid);
        testsupport::PromptRoteiro prompt;

        {
            FrmStkProd f(db, origem, kSaida);
            f.Form_Load();
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QCOMPARE(f.windowTitle(), QStringLiteral("Lança produção"));
            // Seen whole: the button's caption, the date, every column caption; no filter row
            // over the lines, and the date box clear of the guide's.
            QVERIFY(f.cmdOk->width() >= f.cmdOk->sizeHint().width());
            QVERIFY(f.TxtData->width() >= f.TxtData->sizeHint().width());
            QVERIFY(f.TxtData->geometry().right() < f.TxtGuia->geometry().left());
            QVERIFY(f.rect().contains(f.txtEnc->geometry()) && f.rect().contains(f.cmdOk->geometry()));
            QVERIFY(!f.Grid->linhaFiltros()->isVisible());
            for (int c = 0; c < 8; ++c)
                QVERIFY2(f.Grid->tabela()->columnWidth(c) >= f.Grid->tabela()->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(QString::number(c)));
            QCOMPARE(f.labTipo->text(), QStringLiteral("Novo"));
            QCOMPARE(f.CmbDoc->currentData().toInt(), kSaida);
            QCOMPARE(f.CmbDoc->currentText(), QStringLiteral("(SS ) Saída de Stock"));
            QVERIFY(!f.CmbDoc->isEnabled());
            QCOMPARE(f.TxtNum->text(), QStringLiteral("2010000001"));
            QCOMPARE(f.TxtData->date(), QDate(2010, 1, 31));
            QCOMPARE(f.TxtCod->text(), QStringLiteral("1"));
            QCOMPARE(f.txtNome->currentText(), QStringLiteral("Cliente 1"));
            QCOMPARE(f.CmbArm->currentData().toInt(), 1);
            QVERIFY(f.TxtGuia->text().isEmpty() && f.txtEnc->text().isEmpty());

            Grelhas::ModeloMemoria* m = f.modelo();
            QCOMPARE(m->rowCount(), 7);   // two headings, four components, the blank row
            QCOMPARE(m->valor(0, 1).toString(), QStringLiteral("Produto dez"));
            QCOMPARE(m->valor(1, 0).toString(), QStringLiteral("A"));
            QCOMPARE(m->valor(2, 2).toDouble(), 30.0);
            QCOMPARE(m->valor(2, 4).toDouble(), 3.0);

            // A quantity changed: its total at once. A row typed into the blank row.
            QVERIFY(testejanelas::editaCelula(f.Grid, 1, 2, QStringLiteral("4")));
            QCOMPARE(m->valor(1, 4).toDouble(), 6.0);
            QVERIFY(testejanelas::editaCelula(f.Grid, 6, 1, QStringLiteral("Embalagem")));
            QCOMPARE(m->rowCount(), 8);
            QCOMPARE(m->valor(6, 2).toDouble(), 0.0);
            // F9 in the grid: the chosen article's code and name.
            f.defineProcuraArtigo([] { return std::optional<QString>(QStringLiteral("C3")); });
            f.Grid->defineLinhaActual(6);
            QTest::keyClick(f.Grid->tabela(), Qt::Key_F9);
            QCOMPARE(m->valor(6, 0).toString(), QStringLiteral("C3"));
            QCOMPARE(m->valor(6, 1).toString(), QStringLiteral("Artigo simples"));

            QTest::mouseClick(f.cmdOk, Qt::LeftButton);
            QVERIFY(!f.isVisible());
            QVERIFY(f.resultado() && *f.resultado());
            QVERIFY(prompt.mostrados().isEmpty());
        }
        QCOMPARE(producoes(db), 1);
        const QVariant chave = valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kSaida});
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 7);
        QCOMPARE(valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 2"), {chave})
                     .toDouble(),
                 4.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT CODART_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 7"), {chave})
                     .toString(),
                 QStringLiteral("C3"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod")), 1);

        // The next opening finds the link.
        FrmStkProd g(db, origem, kSaida);
        g.Form_Load();
        QCOMPARE(g.labTipo->text(), QStringLiteral("Alteração"));
        QVERIFY(g.labTipo->styleSheet().contains(QStringLiteral("red")));
        QVERIFY(!g.CmbDoc->isEnabled());
        QCOMPARE(g.CmbDoc->currentData().toInt(), kSaida);
        QCOMPARE(g.TxtNum->text(), QStringLiteral("2010000001"));
        QCOMPARE(g.STKChaveProd, chave);
        g.cmdOk_Click();
        QCOMPARE(producoes(db), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 6);
    }

    // No warehouse chosen (the source's is 0), a missing source, a proposed type that is no exit
    // type: what the window shows and says, and nothing written.
    void casos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"armazem", "origem", "tipo"})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void casos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVariant origem = guardaFactura(db, false);
        QVERIFY(!origem.isNull());
        contexto(false);
        testsupport::PromptRoteiro prompt;
        int proposto = kSaida;
        if (caso == QLatin1String("armazem"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ARMAZEM_S = 0"));
        else if (caso == QLatin1String("origem"))
            origem = 999;
        else
            proposto = 1;

        FrmStkProd f(db, origem, proposto);
        f.Form_Load();
        f.show();
        if (caso == QLatin1String("tipo")) {
            // The list opens enabled on its first exit type.
            QVERIFY(f.CmbDoc->isEnabled());
            QCOMPARE(f.CmbDoc->currentIndex(), 0);
            QCOMPARE(f.CmbDoc->currentData().toInt(), 5);
            QVERIFY(prompt.mostrados().isEmpty());
            return;
        }
        if (caso == QLatin1String("origem")) {
            QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Erro Inesperado! O documento de origem não existe!"));
            QCOMPARE(f.labTipo->text(), QStringLiteral("ERRO!"));
            QCOMPARE(f.CmbDoc->count(), 0);
            QCOMPARE(f.CmbArm->count(), 0);
        }
        QCOMPARE(f.CmbArm->currentIndex(), -1);
        prompt.limpa();
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Tem que seleccionar um armazém!")});
        QVERIFY(f.isVisible());
        QCOMPARE(producoes(db), 0);
    }

    // The editor's save of a new invoice of the production type opens the window modally; its
    // launch writes the exit document before the editor goes on to the next document.
    void doEditor_data() { testsupport::linhasTiposBD(); }
    void doEditor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        preparaArtigos(db);
        testegravacao::defineCliente(db);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = '' WHERE DOC_COD = 1"));
        contexto(false);
        ModMain::ctx().dDataTrabalho = testegravacao::kData;
        ModMain::ctx().iTipoMov = 0;
        testsupport::PromptRoteiro prompt;

        FrmStkMov::Pedido pedido;
        pedido.iTipoDoc = testegravacao::kFactura;
        pedido.sTextoTipo = QStringLiteral("Factura");
        FrmStkMov* editor = FrmStkMov::abre(pedido);
        QVERIFY(editor);
        editor->TxtCod->setText(QStringLiteral("1"));
        editor->ChamaDados();
        const std::vector<Movimentos::LinhaMovimento> linhas{
            testegravacao::linha(QStringLiteral("P1"), QStringLiteral("Produto dez"), 10, 20.0, 23),
            Movimentos::LinhaMovimento{}};
        editor->documento().linhas().defineLinhas(linhas);
        editor->documento().linhas().defineLinha(0, linhas[0]);
        editor->CalculaValorTotal();

        QString vista;
        QTimer relogio;
        relogio.setInterval(20);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            auto* janela = qobject_cast<FrmStkProd*>(QApplication::activeModalWidget());
            if (!janela)
                return;
            relogio.stop();
            vista = janela->labTipo->text() + QLatin1Char('|') + janela->TxtNum->text();
            QTest::mouseClick(janela->cmdOk, Qt::LeftButton);
        });
        relogio.start();
        editor->BGravar();
        relogio.stop();
        QCOMPARE(vista, QStringLiteral("Novo|2010000001"));
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Documento guardado com sucesso!")});
        QCOMPARE(producoes(db), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = ?"), {kSaida}), 3);
        QCOMPARE(valor(db, QStringLiteral("SELECT nrdoc FROM prod")).toString(), QStringLiteral("2010000001"));
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000002"));
        editor->documento().bAlterado = false;
        editor->fecha();
    }
};

OVINTRA_SUITE(TstFrmStkProd)

} // namespace tst_frmstkprod
#include "tst_frmstkprod.moc"
