// The treasury movement of a document saved in the editor, as a user does it, with the company
// linked to a fixture treasury database: a sale paid into an account chosen in the treasury
// fields creates its movement before the print request; opened again and saved it is
// rewritten under its number; with the bank emptied it goes. A treasury that cannot be
// written leaves the sale stored, says so and the print request still follows. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "data/GravacaoMovimentoTeste.h"
#include "data/RecibosTeste.h"
#include "windows/EditorTeste.h"

#include "base/ModMain.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/Controlos.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace tst_frmstkmovtesouraria {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

// The index of the entry with the code given (-1: none).
int indice(QComboBox* c, qint64 codigo)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toLongLong() == codigo)
            return i;
    return -1;
}

struct Posto {
    explicit Posto(const QString& tipo)
        : empresa(tipo)
    {
        db = empresa.bd();
        if (!empresa.aberta())
            return;
        tes = testerec::criaTesouraria(empresa.instalacao());
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = kData;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        c.vDataFecho.reset();
        defineCliente(db);
        testsupport::executa(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
    }

    // A new invoice to customer 1 with the three lines, paid by cheque 998877 into "Conta ordem"
    // of "Banco Azul", category 1, sub-category 5.
    FrmStkMov* novaVenda()
    {
        FrmStkMov* e = FrmStkMov::abre(testeeditor::novo(kFactura, QStringLiteral("FT    Factura")));
        if (!e)
            return nullptr;
        e->TxtCod->setText(QStringLiteral("1"));
        e->ChamaDados();
        const auto linhas = tresLinhas();
        e->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 3; ++r)
            e->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        e->CalculaValorTotal();
        e->CmbBan->setCurrentIndex(indice(e->CmbBan, 2));
        e->CmbConta->setCurrentIndex(indice(e->CmbConta, 20));
        e->CmbCateg->setCurrentIndex(indice(e->CmbCateg, 1));
        e->CmbSCateg->setCurrentIndex(indice(e->CmbSCateg, 5));
        e->TxtNumChq->setText(QStringLiteral("998877"));
        return e;
    }

    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    QSqlDatabase tes;
    testsupport::PromptRoteiro prompt;
};

} // namespace

class TstFrmStkMovTesouraria : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testeeditor::eliminaAdiadas(); }

    void criaReescreveRemove_data() { testsupport::linhasTiposBD(); }
    void criaReescreveRemove()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        FrmStkMov* editor = p.novaVenda();
        QVERIFY(editor);
        QCOMPARE(Controlos::codigoDe(editor->CmbConta), 20LL);
        int movimentosAoImprimir = -1;
        editor->defineImpressao([&](int, const QString&, const QString&, const QString&) {
            movimentosAoImprimir = conta(p.tes, QStringLiteral("SELECT COUNT(*) FROM movs"));
        });
        editor->BGravar();
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(movimentosAoImprimir, 1);
        const QVariant chave = valor(p.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE NRDOC_S = '2010000001'"));
        QCOMPARE(valor(p.db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 1);
        auto m = testsupport::consulta(p.tes, QStringLiteral("SELECT Conta, Numero, Valor, Tipo, Categ, SubCateg, NomeTer "
                                                             "FROM movs WHERE NumMov = 1"));
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toInt(), 20);
        QCOMPARE(m->value(1).toString(), QStringLiteral("998877"));
        QCOMPARE(m->value(2).toDouble(), kTotal);
        QCOMPARE(m->value(3).toInt(), 2);
        QCOMPARE(m->value(4).toInt(), 1);
        QCOMPARE(m->value(5).toInt(), 5);
        QCOMPARE(m->value(6).toString(), QStringLiteral("Cliente 1"));
        // The editor waits for the next document, with no movement linked.
        QVERIFY(editor->documento().novo());
        QVERIFY(editor->labDorsa->text().isEmpty());
        delete editor;

        // Opened again: the treasury fields show the movement; a new cheque number rewrites it
        // under its number and the window closes.
        QPointer<FrmStkMov> aberto = FrmStkMov::abre(testeeditor::abrir(chave, QStringLiteral("2010000001")));
        QVERIFY(aberto);
        QCOMPARE(aberto->labDorsa->text(), QStringLiteral("1"));
        QCOMPARE(Controlos::codigoDe(aberto->CmbConta), 20LL);
        QCOMPARE(aberto->TxtNumChq->text(), QStringLiteral("998877"));
        aberto->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        aberto->TxtNumChq->setText(QStringLiteral("112233"));
        aberto->BGravar();
        testeeditor::eliminaAdiadas();
        QVERIFY(aberto.isNull());
        QCOMPARE(conta(p.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(valor(p.tes, QStringLiteral("SELECT Numero FROM movs WHERE NumMov = 1")).toString(), QStringLiteral("112233"));

        // Opened again with the bank emptied (no account any more): the movement goes.
        aberto = FrmStkMov::abre(testeeditor::abrir(chave, QStringLiteral("2010000001")));
        QVERIFY(aberto);
        aberto->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        aberto->CmbBan->setCurrentIndex(0);
        QCOMPARE(aberto->CmbConta->currentIndex(), -1);
        aberto->BGravar();
        testeeditor::eliminaAdiadas();
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(conta(p.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 0);
    }

    // The treasury refuses the movement: the sale is stored and posted, the user is told that its
    // movement is missing, and the print request follows.
    void falhaTesouraria_data() { testsupport::linhasTiposBD(); }
    void falhaTesouraria()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        FrmStkMov* editor = p.novaVenda();
        QVERIFY(editor);
        OVINTRA_EXECUTA(p.tes, QStringLiteral("DROP TABLE movs"));
        bool impresso = false;
        editor->defineImpressao([&](int, const QString&, const QString&, const QString&) { impresso = true; });
        editor->BGravar();
        QVERIFY(impresso);
        QCOMPARE(p.prompt.textos().size(), 1);
        QVERIFY2(p.prompt.ultimoTexto().startsWith(QString::fromUtf8("O documento nº 2010000001 foi gravado, mas não foi "
                                                                     "possível gravar o seu movimento na tesouraria.")),
                 qPrintable(p.prompt.ultimoTexto()));
        QCOMPARE(p.prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE NRDOC_S = '2010000001'")), 1);
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = '2010000001'")), 1);
        QVERIFY(valor(p.db, QStringLiteral("SELECT dorsacab FROM vrelcabstk")).isNull());
        QVERIFY(editor->documento().novo());
        delete editor;
    }
};

OVINTRA_SUITE(TstFrmStkMovTesouraria)

} // namespace tst_frmstkmovtesouraria
#include "tst_frmstkmovtesouraria.moc"
