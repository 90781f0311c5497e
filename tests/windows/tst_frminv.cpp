// The inventory window's filters: the defaults, the range pair of each listing (the hidden
// pairs keep their values), the "from" code copied into the "to" code, the name search, the
// warehouse list with "Todos" first and the filter value "Ver" captures.
#include "base/ModMain.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmInv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace tst_frminv {

class TstFrmInv : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void filtros()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        QVERIFY(testsupport::executa(e.bd(), QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (3, 'Loja')")));
        testsupport::PromptRoteiro prompt;
        const QDate antes = ModMain::ctx().dDataTrabalho;
        ModMain::ctx().dDataTrabalho = QDate(2005, 6, 30);
        FrmInv w(e.bd());
        ModMain::ctx().dDataTrabalho = antes;
        w.show();

        // Defaults.
        QCOMPARE(w.CmbListar->currentText(), QStringLiteral("Código"));
        QVERIFY(w.TxtCod[0]->isVisible() && w.CmdCod[1]->isVisible() && !w.CmbFam[0]->isVisible());
        QCOMPARE(w.Label5[0]->text(), QStringLiteral("Do código:"));
        QVERIFY(w.TxtCod[0]->text().isEmpty() && w.TxtCod[1]->text().isEmpty());
        QCOMPARE(w.CmbTip->currentText(), QStringLiteral("Acumulado"));
        QCOMPARE(w.TxtData->date(), QDate(2005, 6, 30));
        QCOMPARE(w.CmbVal->currentItem()->text(), QStringLiteral("Preço custo médio"));
        QCOMPARE(w.CmbList->currentItem()->text(), QStringLiteral("Normal"));
        QCOMPARE(w.cmbTipArt->currentText(), QStringLiteral("Produto"));
        QCOMPARE(w.cmbStk->currentText(), QStringLiteral("Stock minimo"));
        QCOMPARE(w.CmbArm->itemText(0), QStringLiteral("Todos"));
        QCOMPARE(w.CmbArm->currentIndex(), 0);
        QCOMPARE(w.CmbCamb->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("EUR"));
        QCOMPARE(w.CmbFam[0]->currentText(), QString::fromUtf8("Águas"));
        QCOMPARE(w.CmbFam[1]->currentText(), QStringLiteral("Vinhos"));
        QVERIFY(!w.CKZero->isChecked() && !w.CKAZero->isChecked() && !w.ckLocal->isChecked());

        // The "from" code is copied; switching listings keeps what was typed.
        w.TxtCod[0]->setText(QStringLiteral("B2"));
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("B2"));
        w.TxtCod[1]->setText(QStringLiteral("V3"));
        w.CmbListar->setCurrentIndex(2);
        QVERIFY(w.CmbFam[0]->isVisible() && !w.TxtCod[0]->isVisible());
        QCOMPARE(w.Label5[1]->text(), QString::fromUtf8("À família:"));
        QCOMPARE(w.filtro().de, QString::fromUtf8("Águas"));
        w.CmbListar->setCurrentIndex(4);
        QVERIFY(w.CmbDoG->isVisible() && !w.CmbFam[0]->isVisible());
        w.CmbListar->setCurrentIndex(0);
        QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("B2"));
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("V3"));

        // Enter in a name box: the names that begin with its text, quotes taken literally.
        w.CmbListar->setCurrentIndex(1);
        w.CmbNome[0]->setEditText(QStringLiteral("Vinho d'"));
        QTest::keyClick(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 1);
        QCOMPARE(w.CmbNome[0]->itemText(0), QStringLiteral("Vinho d'Alvarinho"));
        w.CmbNome[0]->setEditText(QString());
        QTest::keyClick(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 4);

        // The filter value.
        w.CmbListar->setCurrentIndex(0);
        w.CmbArm->setCurrentIndex(w.CmbArm->findText(QStringLiteral("Loja")));
        w.CmbTip->setCurrentIndex(0);
        w.CmbVal->setCurrentRow(3);
        w.CmbList->setCurrentRow(2);
        w.CKZero->setChecked(true);
        w.cmbStk->setCurrentIndex(1);
        w.CmbCamb->setCurrentIndex(0);
        const Listagens::FiltroInventario f = w.filtro();
        QCOMPARE(f.listar, Listagens::ListarInventario::Codigo);
        QCOMPARE(f.de, QStringLiteral("B2"));
        QCOMPARE(f.ate, QStringLiteral("V3"));
        QCOMPARE(f.armazem, 3);
        QCOMPARE(f.nomeArmazem, QStringLiteral("Loja"));
        QVERIFY(f.mensal && f.abaixoLimite && f.limiteReposicao);
        QCOMPARE(f.valorizacao, Listagens::ValorizacaoInventario::Pvp1);
        QCOMPARE(f.tipo, Listagens::TipoListagemInventario::SoTotais);
        QCOMPARE(f.moeda, 0);
        w.CmbArm->setCurrentIndex(0);
        QCOMPARE(w.filtro().armazem, Listagens::kTodosArmazensInventario);
        QCOMPARE(w.filtro().nomeArmazem, QStringLiteral("Todos"));
        QVERIFY(prompt.mostrados().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmInv)

} // namespace tst_frminv
#include "tst_frminv.moc"
