// The order query and the delivery deviations, opened through the window catalogue and driven
// through their controls: the defaults (a type of third party always chosen), the labels and
// types of each grouping, the Enter-key name searches with "'", "%" and "_" taken as letters,
// and each report seen and exported to PDF.
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "support/EmpresaTeste.h"
#include "support/EncomendasTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/FrmEncConsulta.h"
#include "windows/listagens/FrmListEntDev.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmencomendas {

// The report a listing window shows, seen with "Ver" and exported to PDF: its text.
QString veEmPdf(Janelas::JanelaListagem& w)
{
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    if (!fim.count() && !fim.wait(20000))
        return QStringLiteral("<no end: %1>").arg(w.relatorio()->erro());
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("<no document>");
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("l.pdf"));
    QString erro;
    if (!Relatorios::Exportacao::pdf(*doc, pdf, &erro))
        return erro;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList itens(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Types a text in an editable box and presses Enter.
void procura(QComboBox* c, const QString& texto)
{
    c->setEditText(texto);
    QTest::keyClick(c->lineEdit(), Qt::Key_Return);
}

// Names that a prefix with a wildcard would also find.
bool nomesComCuringas(QSqlDatabase db)
{
    using testsupport::executa;
    return executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (2, 'Ana_Maria'), (3, 'AnaXMaria')"))
           && executa(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (2, '50% Sul'), (3, '50 Sul')"))
           && executa(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES ('CLI', 5, 'Loja_1'), "
                                         "('CLI', 6, 'LojaX1'), ('CLI', 7, 'O''Neil'), ('FOR', 8, 'Loja_2')"));
}

template <typename T>
std::unique_ptr<T> abre(const char* nome)
{
    QWidget* w = Catalogo::programa().cria(QString::fromLatin1(nome), nullptr);
    auto* t = qobject_cast<T*>(w);
    if (!t)
        delete w;
    return std::unique_ptr<T>(t);
}

class TstFrmEncomendas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void consulta()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        // The installation starts a fresh context: the working date is set after it, so the
        // opening dates do not follow the calendar.
        ModMain::ctx().dDataTrabalho = QDate(2026, 12, 14);
        testsupport::PromptRoteiro prompt;
        QVERIFY(encomendasteste::prepara(e.bd()));
        QVERIFY(nomesComCuringas(e.bd()));
        const auto w = abre<FrmEncConsulta>("FrmEncConsulta");
        QVERIFY(w);
        w->resize(1400, 900);
        w->show();

        // Opening: pending, the year up to the working date, customers with their first type
        // chosen, no first grouping, valued, the ranges unbounded.
        QCOMPARE(w->CmbEnt->currentText(), QStringLiteral("Não"));
        QCOMPARE(w->TxtData[0]->date(), QDate(2026, 1, 1));
        QCOMPARE(w->TxtData[1]->date(), QDate(2026, 12, 14));
        QCOMPARE(w->CmbListar->currentText(), QStringLiteral("Clientes"));
        QCOMPARE(w->cmbTip->currentText(), QStringLiteral("CLI"));
        QCOMPARE(w->CmbListP->currentText(), QStringLiteral("Nenhuma"));
        QCOMPARE(w->CmbList->currentText(), QStringLiteral("Valorizada"));
        QCOMPARE(w->Label5[0]->text(), QStringLiteral("Do cliente:"));
        QCOMPARE(w->Label5[1]->text(), QStringLiteral("Ao cliente:"));
        QCOMPARE(w->CmbNome[0]->currentText(), QString());
        for (int i = 1; i < 4; ++i)
            QCOMPARE(w->CmbNome[i]->currentText(), QString());
        QVERIFY(!w->CKSTot->isChecked());

        // Enter: names of the chosen type beginning with the text taken literally.
        procura(w->CmbNome[0], QStringLiteral("O'"));
        QCOMPARE(itens(w->CmbNome[0]), QStringList({"O'Brien & Filhos", "O'Neil"}));
        procura(w->CmbNome[1], QStringLiteral("Loja_"));
        QCOMPARE(itens(w->CmbNome[1]), QStringList({"Loja_1"}));
        // No first grouping: Enter in its fields does nothing.
        procura(w->CmbNome[2], QStringLiteral("Ana"));
        QCOMPARE(w->CmbNome[2]->count(), 0);
        QCOMPARE(w->CmbNome[2]->currentText(), QStringLiteral("Ana"));

        // Salesmen and zones: their labels and names.
        w->CmbListP->setCurrentIndex(1);
        emit w->CmbListP->activated(1);
        QCOMPARE(w->Label5[2]->text(), QStringLiteral("Do vendedor:"));
        procura(w->CmbNome[2], QStringLiteral("Ana_"));
        QCOMPARE(itens(w->CmbNome[2]), QStringList({"Ana_Maria"}));
        w->CmbListP->setCurrentIndex(2);
        emit w->CmbListP->activated(2);
        QCOMPARE(w->Label5[3]->text(), QStringLiteral("A zona:"));
        procura(w->CmbNome[3], QStringLiteral("50%"));
        QCOMPARE(itens(w->CmbNome[3]), QStringList({"50% Sul"}));

        // Another second grouping: its labels, its types, the first one chosen; the ranges kept.
        w->CmbListar->setCurrentIndex(1);
        emit w->CmbListar->activated(1);
        QCOMPARE(w->Label5[0]->text(), QStringLiteral("Do fornecedor:"));
        QCOMPARE(itens(w->cmbTip), QStringList({"FOR"}));
        QCOMPARE(w->cmbTip->currentText(), QStringLiteral("FOR"));
        procura(w->CmbNome[0], QStringLiteral("Loja_"));
        QCOMPARE(itens(w->CmbNome[0]), QStringList({"Loja_2"}));
        w->CmbListar->setCurrentIndex(2);
        emit w->CmbListar->activated(2);
        QCOMPARE(w->Label5[1]->text(), QStringLiteral("Ao artigo:"));
        QVERIFY(w->cmbTip->count() >= 2);
        QCOMPARE(w->cmbTip->currentIndex(), 0);

        // Seen and exported: customers, delivered, no first grouping, by quantities.
        w->CmbListar->setCurrentIndex(0);
        emit w->CmbListar->activated(0);
        w->CmbListP->setCurrentIndex(0);
        emit w->CmbListP->activated(0);
        w->CmbNome[0]->setEditText(QString());
        w->CmbNome[1]->setEditText(QStringLiteral("z"));
        w->CmbEnt->setCurrentIndex(0);
        w->CmbList->setCurrentIndex(0);
        QString texto = veEmPdf(*w);
        QVERIFY2(texto.contains(QStringLiteral("Consulta de encomendas")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Quant. entregue")) && !texto.contains(QStringLiteral("Valor")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Encomenda Anulada")) && texto.contains(QStringLiteral("O'Brien & Filhos")),
                 qPrintable(texto));
        // Valued.
        w->CmbList->setCurrentIndex(1);
        texto = veEmPdf(*w);
        QVERIFY2(texto.contains(QStringLiteral("pendente")) && texto.contains(QStringLiteral("Sub-Total:")),
                 qPrintable(texto));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
    }

    void desvios()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        ModMain::ctx().dDataTrabalho = QDate(2026, 12, 14);
        testsupport::PromptRoteiro prompt;
        QVERIFY(encomendasteste::prepara(e.bd()));
        QVERIFY(nomesComCuringas(e.bd()));
        const auto w = abre<FrmListEntDev>("FrmListEntDev");
        QVERIFY(w);
        w->resize(1400, 900);
        w->show();

        // Opening: the first type chosen, by code, every state, no detail level chosen, the
        // year up to the working date.
        QCOMPARE(w->CmbTerceiro->currentIndex(), 0);
        QVERIFY(!w->CmbTerceiro->currentText().isEmpty());
        QCOMPARE(w->CmbPor->currentText(), QStringLiteral("Código"));
        QVERIFY(w->TxtCod[0]->isVisible() && !w->txtNome[0]->isVisible());
        QCOMPARE(w->CmbTipo->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w->cmbDetalhe->currentIndex(), -1);
        QVERIFY(w->CKDetalhes->isChecked());
        QCOMPARE(w->txtNome[1]->currentText(), QStringLiteral("zzzzzzzz"));
        QCOMPARE(w->TxtData[0]->date(), QDate(2026, 1, 1));
        QCOMPARE(w->TxtData[1]->date(), QDate(2026, 12, 14));
        // The upper code follows the lower one.
        w->TxtCod[0]->setValue(2);
        QCOMPARE(w->TxtCod[1]->value(), 2);

        // By name: Enter lists the names of the type beginning with the text taken literally.
        w->CmbTerceiro->setCurrentText(QStringLiteral("CLI"));
        w->CmbPor->setCurrentIndex(1);
        QVERIFY(!w->TxtCod[0]->isVisible() && w->txtNome[0]->isVisible());
        procura(w->txtNome[0], QStringLiteral("Loja_"));
        QCOMPARE(itens(w->txtNome[0]), QStringList({"Loja_1"}));
        procura(w->txtNome[0], QStringLiteral("O'"));
        QCOMPARE(itens(w->txtNome[0]), QStringList({"O'Brien & Filhos", "O'Neil"}));
        procura(w->txtNome[1], QStringLiteral("100%"));
        QCOMPARE(w->txtNome[1]->currentText(), QStringLiteral("100%"));

        // Seen and exported: the parties from "O'" on, every line.
        w->txtNome[0]->setEditText(QStringLiteral("O'"));
        w->txtNome[1]->setEditText(QStringLiteral("zzzzzzzz"));
        const QString texto = veEmPdf(*w);
        QVERIFY2(texto.contains(QStringLiteral("Desvios Encomendas")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("O'Brien & Filhos")) && !texto.contains(QStringLiteral("Alfa Lda")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Desvio total encomenda")), qPrintable(texto));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
    }
};

OVINTRA_SUITE(TstFrmEncomendas)

} // namespace tst_frmencomendas
#include "tst_frmencomendas.moc"
