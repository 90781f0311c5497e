// The three price windows driven through their controls: the conversion to the euro with its
// log and the working context's currency reloaded, the VAT rate replacement with its messages,
// and the price import into its grid; each asks before it writes, and a "Não" writes nothing.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/OperacoesPrecosTeste.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "platform/grelhas/Grelha.h"
#include "platform/CaixasNumero.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/artigos/FrmConvE.h"
#include "windows/artigos/FrmUtilImpP.h"
#include "windows/artigos/FrmUtilIva.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmprecos {

using namespace precosteste;
using testsupport::valor;

class TstFrmPrecos : public QObject {
    Q_OBJECT
private slots:
    void init() { ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN"); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void conversao_data() { testsupport::linhasTiposBD(); }
    void conversao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(moedaEscudo(db));
        QVERIFY(artigo(db, QStringLiteral("A1"), 1000, QVariant(), 0));
        QVERIFY(terceiro(db, QStringLiteral("C"), 1, 2));
        QVERIFY(movimento(db, 1, QStringLiteral("C"), 1, QStringLiteral("FT 1"), 200482));
        OVINTRA_VERIFICA(ModBD::recarregaMoedas(db));
        QCOMPARE(ModMain::ctx().byMoedaActiva, quint8(2));

        testsupport::PromptRoteiro prompt;
        FrmConvE f(db);
        f.show();
        auto* cmb = f.findChild<QComboBox*>(QStringLiteral("CmbMoe"));
        QVERIFY(cmb);
        QCOMPARE(cmb->itemText(0), QStringLiteral("Todas"));
        QCOMPARE(cmb->itemText(1), QStringLiteral("Nenhuma"));
        QVERIFY(cmb->findText(QStringLiteral("USD")) >= 2);

        // The example follows the chosen decimals.
        auto* arred = f.findChild<QSpinBox*>(QStringLiteral("TxtArred"));
        auto* val0 = f.findChild<QLineEdit*>(QStringLiteral("TxtVal(0)"));
        auto* val1 = f.findChild<QLineEdit*>(QStringLiteral("TxtVal(1)"));
        val0->clear();
        QTest::keyClicks(val0, QStringLiteral("2.34567"));
        QCOMPARE(val0->text(), QStringLiteral("2,34567"));
        arred->setValue(3);
        QCOMPARE(val1->text(), QStringLiteral("2,346"));
        arred->setValue(2);

        // "Não" writes nothing.
        prompt.responde(Prompt::Nao);
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdConv")), Qt::LeftButton);
        QCOMPARE(valor(db, QStringLiteral("SELECT EURO_ACT FROM vrelmda")).toInt(), 2);

        prompt.limpa();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdConv")), Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("A conversão foi concluída."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Informação"));
        QCOMPARE(f.findChild<QPlainTextEdit*>(QStringLiteral("TxtE"))->toPlainText(),
                 QStringLiteral("O preço 2 do artigo A1 não é válido. '0' foi assumido."));
        auto* barra = f.findChild<QProgressBar*>(QStringLiteral("PBar"));
        QCOMPARE(barra->value(), barra->maximum());
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart")).toDouble(), 4.99);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 1000.0);
        // The working context now holds the euro.
        QCOMPARE(ModMain::ctx().byMoedaActiva, quint8(1));
        QCOMPARE(ModMain::ctx().dblCambioActiva, 1.0);

        // A second run converts nothing again, and says why in "Erros:".
        prompt.limpa();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdConv")), Qt::LeftButton);
        QVERIFY(f.findChild<QPlainTextEdit*>(QStringLiteral("TxtE"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("->A moeda 'Actual' é igual à moeda 'Euro'. Os artigos e descontos não serão convertidos.")));
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart")).toDouble(), 4.99);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 1000.0);
    }

    void iva_data() { testsupport::linhasTiposBD(); }
    void iva()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(artigo(db, QStringLiteral("V1"), 10, 20, 30, 1, 23));
        QVERIFY(artigo(db, QStringLiteral("V4"), 10, 20, 30, 1, 0, 23));

        testsupport::PromptRoteiro prompt;
        FrmUtilIva f(db);
        f.show();
        auto* erros = f.findChild<QPlainTextEdit*>(QStringLiteral("TxtErros"));
        QCOMPARE(erros->toPlainText(), QStringLiteral("Nenhum erro"));
        auto* antiga = f.findChild<QLineEdit*>(QStringLiteral("txtIvaOld"));
        auto* nova = f.findChild<QLineEdit*>(QStringLiteral("txtIvaNew"));
        auto* botao = f.findChild<QPushButton*>(QStringLiteral("CmdSinc"));

        // A rate with decimals is refused before anything is asked.
        QTest::keyClicks(antiga, QStringLiteral("23"));
        QTest::keyClicks(nova, QStringLiteral("6,5"));
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA FROM vrelart WHERE ART_COD = 'V1'")).toInt(), 23);

        nova->clear();
        QTest::keyClicks(nova, QStringLiteral("13"));
        prompt.limpa();
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Alteração efectuada com sucesso!"));
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA FROM vrelart WHERE ART_COD = 'V1'")).toInt(), 13);
        QCOMPARE(erros->toPlainText(), QStringLiteral("O artigo V4 tem o IVA incluído no preço e não foi alterado."));

        // Again: no article has the old rate any more.
        prompt.limpa();
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Não existe nenhum artigo com essa taxa de iva!"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Nenhum);
    }

    // The example of the conversion reads the typed value as every box does: the Portuguese
    // way with blanks between thousands; the keys that make no number are refused by the box
    // (what is left of "inf", "nan" or a text reads as nothing, 0), the trial value takes no sign
    // (a minus refused and nothing typed after it let in), and a figure above the box's nine
    // digits keeps the digits that still make one it takes.
    void exemploTecleado_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("mantido");
        QTest::addColumn<QString>("exemplo");
        QTest::newRow("decimais") << QStringLiteral("12,345") << QStringLiteral("12,345") << QStringLiteral("12,35");
        QTest::newRow("milhares com brancos") << QStringLiteral("1 234,5") << QStringLiteral("1 234,5") << QStringLiteral("1234,50");
        QTest::newRow("inf") << QStringLiteral("inf") << QString() << QStringLiteral("0,00");
        QTest::newRow("-inf") << QStringLiteral("-inf") << QString() << QStringLiteral("0,00");
        QTest::newRow("nan") << QStringLiteral("nan") << QString() << QStringLiteral("0,00");
        QTest::newRow("1e400") << QStringLiteral("1e400") << QStringLiteral("1e4") << QStringLiteral("10\u00a0000,00");
        QTest::newRow("texto") << QStringLiteral("abc") << QString() << QStringLiteral("0,00");
    }
    void exemploTecleado()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, mantido);
        QFETCH(QString, exemplo);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"));
        QVERIFY(empresa.aberta());
        FrmConvE f(empresa.bd());
        f.show();
        auto* val0 = f.findChild<QLineEdit*>(QStringLiteral("TxtVal(0)"));
        auto* val1 = f.findChild<QLineEdit*>(QStringLiteral("TxtVal(1)"));
        QVERIFY(val0 && val1);
        val0->clear();
        QTest::keyClicks(val0, tecleado);
        QCOMPARE(val0->text(), mantido);
        QCOMPARE(val1->text(), exemplo);
    }

    void importacao_data() { testsupport::linhasTiposBD(); }
    void importacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (5, 'Tintas')"));
        QVERIFY(artigo(db, QStringLiteral("I1"), 1, 2, 3, 5));
        QVERIFY(artigo(db, QStringLiteral("I2"), 1, 2, 3, 5));
        QTemporaryDir dir;
        const QString ficheiro = dir.filePath(QStringLiteral("outra.db"));
        QVERIFY(ficheiroExterno(ficheiro, {{QStringLiteral("I1"), 5, 8, 7.5}}));

        testsupport::PromptRoteiro prompt;
        FrmUtilImpP f(db);
        f.show();
        auto* caminho = f.findChild<QLineEdit*>(QStringLiteral("txtCmd"));
        auto* familia = f.findChild<QComboBox*>(QStringLiteral("CmbFamilia"));
        auto* margem = f.findChild<QLineEdit*>(QStringLiteral("txtMargem"));
        QCOMPARE(familia->currentIndex(), -1);
        QCOMPARE(familia->itemText(0), QString());
        const int tintas = familia->findText(QStringLiteral("Tintas (000005)"));
        QVERIFY(tintas > 0);

        // The file dialog: a choice fills the path, a later cancel puts it back.
        QString escolha = ficheiro;
        f.defineEscolhaFicheiro([&](QWidget*) { return escolha; });
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdBox")), Qt::LeftButton);
        QCOMPARE(caminho->text(), ficheiro);
        caminho->setText(QStringLiteral("outro"));
        escolha.clear();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdBox")), Qt::LeftButton);
        QCOMPARE(caminho->text(), ficheiro);

        familia->setCurrentIndex(tintas);
        // A margin of 100 is refused by the box as it is typed, naming what it takes.
        QTest::keyClicks(margem, QStringLiteral("100"));
        QCOMPARE(margem->text(), QStringLiteral("10"));
        QVERIFY2(margem->property(CaixasNumero::kPropriedadeRecusa).toString().contains(QStringLiteral("de 0,00 a 99,99")),
                 qPrintable(margem->property(CaixasNumero::kPropriedadeRecusa).toString()));

        margem->clear();
        QTest::keyClicks(margem, QStringLiteral("20"));
        prompt.limpa();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdExe")), Qt::LeftButton);
        QCOMPARE(prompt.mostrados().size(), 1);   // the question, and no message after
        auto* grid = f.findChild<Grelhas::Grelha*>(QStringLiteral("Grid"));
        QAbstractItemModel* m = grid->modelo();
        QCOMPARE(m->rowCount(), 3);   // two articles and the empty row
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("P.C."));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("I1"));
        QCOMPARE(m->index(0, 3).data(Qt::EditRole).toDouble(), 10.0);
        QCOMPARE(m->index(0, 4).data(Qt::EditRole).toDouble(), 9.38);
        QVERIFY(m->index(1, 2).data(Qt::EditRole).isNull());
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'I1'")).toDouble(), 10.0);

        // A missing file is refused with its reason.
        caminho->setText(dir.filePath(QStringLiteral("nada.db")));
        prompt.limpa();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdExe")), Qt::LeftButton);
        QVERIFY(prompt.ultimoTexto().endsWith(QStringLiteral("não existe!")));
    }
};

OVINTRA_SUITE(TstFrmPrecos)

} // namespace tst_frmprecos
#include "tst_frmprecos.moc"
