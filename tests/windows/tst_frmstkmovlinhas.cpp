// The document editor's lines as the user types them: a code or a description typed into the
// grid fills its line from the article with the third party's conditions, the totals frame
// follows every line edit and every change of a global discount at once (a full stop typed
// there is a decimal comma), a refused or missing article is told and emptied, and a document
// with a tenth VAT rate is refused by the save with its reason. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "windows/LinhasTeste.h"

#include "base/ModMain.h"
#include "data/documentos/PreenchimentoLinha.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>

namespace tst_frmstkmovlinhas {

using namespace Movimentos;

using namespace testelinhas;

namespace {

QStringList totais(FrmStkMov* f)
{
    return {f->TxtTotMerc->text(), f->TxtTotDesc->text(), f->TxtTotIVA->text(), f->TxtTotal->text()};
}

} // namespace

class TstFrmStkMovLinhas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A code typed fills the line (customer 5: special price 20 less 1.50, discounts 10 and
    // 2); the quantity brings the totals; a global discount changes them at once.
    void linhaETotais_data() { testsupport::linhasTiposBD(); }
    void linhaETotais()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("a1")));
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("A1"));
        QCOMPARE(celula(f, 0, ColDescricao), QStringLiteral("Parafuso"));
        QCOMPARE(celula(f, 0, ColPreco), QStringLiteral("18,50"));
        QCOMPARE(celula(f, 0, ColDesconto1), QStringLiteral("10"));
        QCOMPARE(celula(f, 0, ColDesconto2), QStringLiteral("2"));
        QCOMPARE(celula(f, 0, ColIva), QStringLiteral("23"));
        QCOMPARE(celula(f, 0, ColComissao), QStringLiteral("3"));
        QCOMPARE(celula(f, 0, ColCusto), QStringLiteral("6"));
        QVERIFY(f->documento().bAlterado);

        // 2 x 18.50 = 37.00, less 3.70 and 0.67: base 32.63, VAT 7.50.
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("2")));
        QCOMPARE(celula(f, 0, ColValor), QStringLiteral("37,00"));
        QCOMPARE(totais(f), (QStringList{QStringLiteral("37,00"), QStringLiteral("4,37"), QStringLiteral("7,50"),
                                         QStringLiteral("40,13")}));

        // 10 % off: 3.26, base 29.37, VAT 6.76.
        f->TxtDesc1->selectAll();
        QTest::keyClicks(f->TxtDesc1, QStringLiteral("10"));
        QCOMPARE(totais(f), (QStringList{QStringLiteral("37,00"), QStringLiteral("7,63"), QStringLiteral("6,76"),
                                         QStringLiteral("36,13")}));
        // And 2.5 % on what is left (a full stop typed is the decimal comma): 0.73, base 28.64.
        f->TxtDesc2->selectAll();
        QTest::keyClicks(f->TxtDesc2, QStringLiteral("2.5"));
        QCOMPARE(f->TxtDesc2->text(), QStringLiteral("2,5"));
        QCOMPARE(totais(f), (QStringList{QStringLiteral("37,00"), QStringLiteral("8,36"), QStringLiteral("6,59"),
                                         QStringLiteral("35,23")}));
        QCOMPARE(f->documento().calculo.escaloes[0], (EscalaoIva{23, 28.64, 6.59}));
        QCOMPARE(f->TxtRetV->text(), QStringLiteral("0,00"));

        // A description typed finds its article by name.
        QVERIFY(escreve(f, 0, ColCodigo, QString()));
        QVERIFY(escreve(f, 0, ColDescricao, QStringLiteral("Serviço")));
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("D4"));
        QCOMPARE(celula(f, 0, ColPreco), QStringLiteral("100,00"));
        // The article takes the header's withholding rate.
        QCOMPARE(celula(f, 0, ColRetencao), QStringLiteral("0"));

        f->documento().bAlterado = false;
        QVERIFY(f->fecha());
    }

    // A deactivated article and a code found nowhere: told, and the code and description
    // emptied.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("X9")));
        QCOMPARE(e.prompt.ultimoTexto(), textoArtigoDesactivado());
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(celula(f, 0, ColCodigo), QString());
        QCOMPARE(celula(f, 0, ColDescricao), QString());
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("ZZ")));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Atenção! Código de Artigo (ZZ) não existe!"));
        QCOMPARE(celula(f, 0, ColCodigo), QString());
        QCOMPARE(e.prompt.textos().size(), 2);
        f->documento().bAlterado = false;
        QVERIFY(f->fecha());
    }

    // Lines of ten VAT rates: the totals count them all, and the save is refused with the
    // reason instead of losing the tenth rate's amounts.
    void decimaTaxa_data() { testsupport::linhasTiposBD(); }
    void decimaTaxa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        f->defineSeleccaoLinhas([](const QString&, qint32) {
            QList<LinhaEscolhida> l;
            for (int taxa = 1; taxa <= 10; ++taxa)
                l << LinhaEscolhida{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1.0, 10.0, 10.0, {}, {},
                                    double(taxa), {}, QStringLiteral("7"), QStringLiteral("6")};
            return std::optional<EscolhaLinhas>(EscolhaLinhas{l, {}});
        });
        f->Abar_ToolClick(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QCOMPARE(f->documento().linhas().rowCount(), 10);
        QTest::keyClick(f->TxtNome, Qt::Key_F5);
        const QString texto = e.prompt.ultimoTexto();
        QVERIFY2(texto.startsWith(QStringLiteral("O documento tem mais de 9 taxas de IVA")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("10%")));
        QCOMPARE(totais(f), (QStringList{QStringLiteral("100,00"), QStringLiteral("0,00"), QStringLiteral("5,50"),
                                         QStringLiteral("105,50")}));
        f->documento().bAlterado = false;
        QVERIFY(f->fecha());
    }
};

OVINTRA_SUITE(TstFrmStkMovLinhas)

} // namespace tst_frmstkmovlinhas
#include "tst_frmstkmovlinhas.moc"
