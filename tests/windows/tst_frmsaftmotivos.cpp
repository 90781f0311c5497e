// "Motivos de isenção das linhas": the lines of a period that the tax audit file refuses for want
// of an exemption reason, listed document by document with a choice of reason each; "Gravar"
// stores the reasons chosen on their lines only, and the list then holds what is left. On SQLite
// and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "windows/saft/FrmSaftMotivos.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace tst_frmsaftmotivos {

class TstFrmSaftMotivos : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void motivos_data() { testsupport::linhasTiposBD(); }
    void motivos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, '  ')"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA")});
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"))));
        // Two invoices of the year whose lines at 0 % an older version left without a reason, and
        // one of the year before.
        const auto factura = [&](const QDate& data) {
            testsupport::DocumentoTeste f;
            f.data = data;
            f.linhas = {{.descricao = QStringLiteral("Portes"), .quantidade = 1, .preco = 7.5, .iva = 0, .motivo = QStringLiteral("x")},
                        {.descricao = QStringLiteral("Parafuso"), .quantidade = 2, .preco = 1.25}};
            return testsupport::gravaDocumento(db, f);
        };
        QVERIFY(factura(QDate(2024, 3, 5)));
        QVERIFY(factura(QDate(2024, 4, 6)));
        QVERIFY(factura(QDate(2023, 4, 6)));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL"));
        const auto soma = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT SUM(QUANTIDADE_LS * PRECO_LS) FROM vrellinstk")).toDouble();
        };
        const double antes = soma();

        testsupport::PromptRoteiro prompt;
        FrmSaftMotivos f(nullptr, QDate(2024, 1, 1), QDate(2024, 12, 31));
        QCOMPARE(f.Grelha->rowCount(), 2);
        QCOMPARE(f.Grelha->item(0, 3)->text(), QStringLiteral("1"));
        QCOMPARE(f.Grelha->item(0, 6)->text(), QStringLiteral("7,50"));
        auto* lista = qobject_cast<QComboBox*>(f.Grelha->cellWidget(0, 7));
        QVERIFY(lista);
        // The empty choice, then the reasons that have a text.
        QCOMPARE(lista->count(), 2);
        QCOMPARE(lista->itemText(1), QString::fromUtf8("91 - Isento artigo 9.º do CIVA"));

        // Nothing chosen: nothing stored.
        f.cmdGravar->click();
        QCOMPARE(prompt.textos().size(), 1);
        QCOMPARE(soma(), antes);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE ISENCAO_LS IS NOT NULL")).toInt(), 0);

        // The first line's reason: stored on that line only; the other stays listed.
        lista->setCurrentIndex(1);
        f.cmdGravar->click();
        QCOMPARE(f.Grelha->rowCount(), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE ISENCAO_LS = ?"),
                                    {QString::fromUtf8("Isento artigo 9.º do CIVA")})
                     .toInt(),
                 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE ISENCAO_LS IS NOT NULL")).toInt(), 1);
        QCOMPARE(soma(), antes);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT IVATER FROM vrelter WHERE CODTER = 1")).toInt(), 0);
    }

    // "Isenções de Iva" empty (the demo company's, any new one's): the window lists the lines,
    // says there is no reason to choose and where to add one (on lines of its own, the window
    // as wide as before), and "Gravar" says so again, storing nothing.
    void semMotivosNaTabela_data() { testsupport::linhasTiposBD(); }
    void semMotivosNaTabela()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"))));
        testsupport::DocumentoTeste f;
        f.data = QDate(2024, 3, 5);
        f.linhas = {{.descricao = QStringLiteral("Portes"), .quantidade = 1, .preco = 7.5, .iva = 0, .motivo = QStringLiteral("x")}};
        QVERIFY(testsupport::gravaDocumento(db, f));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelisiva"));

        testsupport::PromptRoteiro prompt;
        FrmSaftMotivos w(nullptr, QDate(2024, 1, 1), QDate(2024, 12, 31));
        QCOMPARE(w.Grelha->rowCount(), 1);
        QVERIFY2(w.labMsg->text().endsWith(textoSemMotivosNaTabela()), qPrintable(w.labMsg->text()));
        // The message wraps: the window still fits a screen of 1366 pixels.
        w.show();
        QVERIFY2(w.minimumSizeHint().width() <= 1366 && w.width() <= 1366,
                 qPrintable(QStringLiteral("%1 / %2").arg(w.minimumSizeHint().width()).arg(w.width())));
        w.cmdGravar->click();
        QCOMPARE(prompt.textos(), QStringList{textoSemMotivosNaTabela()});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE ISENCAO_LS IS NOT NULL")).toInt(), 0);
    }
};

OVINTRA_SUITE(TstFrmSaftMotivos)

} // namespace tst_frmsaftmotivos
#include "tst_frmsaftmotivos.moc"
