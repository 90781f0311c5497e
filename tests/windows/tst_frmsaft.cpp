// "SAFT" from the main window's command 230: its controls as it opens, the year moving the
// period, and the export through the Save dialog and the question before replacing a file,
// with the success message only after a complete, valid file.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "windows/saft/FrmSaft.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/EsquemaSaft.h"
#include "support/Ficheiros.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tst_frmsaft {

namespace {

// Runs the step on the modal window of the class once it shows (within five seconds).
template <class T>
void quandoModal(const std::function<void(T*)>& passo, int tentativas = 500)
{
    QTimer::singleShot(10, [passo, tentativas] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            passo(w);
            return;
        }
        if (tentativas > 0)
            quandoModal<T>(passo, tentativas - 1);
    });
}

// The Save dialog answered with a path, after checking the name it proposes.
void respondeGravar(const QString& caminho, QString* proposto)
{
    quandoModal<QFileDialog>([caminho, proposto](QFileDialog* d) {
        if (proposto)
            *proposto = d->selectedFiles().value(0);
        // Typed into the name box, as a user does, and accepted as the dialog's button does.
        if (auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nome->setText(caminho);
        static_cast<QDialog*>(d)->accept();
    });
}

void insereEmpresa(QSqlDatabase principal, const QVariant& contribuinte)
{
    testsupport::executa(principal, QStringLiteral("DELETE FROM mainempresa"));
    testsupport::executa(principal,
                         QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB, EMPTELEF1) "
                                        "VALUES (1, 'Sá & Filhos, Lda', 'Rua do Sol, 1', '4000-123 Porto', ?, 223456789)"),
                         {contribuinte});
}

} // namespace

class TstFrmSaft : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void exportacao_data() { testsupport::linhasTiposBD(); }
    void exportacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES ('C', 'Consumidores', 'c')"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES ('X', 'Outros', 'X')"));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"))));
        QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"))));
        // An invoice of the year, saved as the document editor saves it.
        testsupport::DocumentoTeste factura;
        factura.data = QDate(2024, 3, 5);
        factura.linhas = {{.artigo = QStringLiteral("A1"), .descricao = QStringLiteral("Parafuso"), .quantidade = 2, .preco = 1.25}};
        QVERIFY(testsupport::gravaDocumento(db, factura));
        // A tax number of eight digits first: the export stops with its message.
        insereEmpresa(e.principal(), 50123456);
        ModMain::ctx().sEmpContrib = QStringLiteral("anterior");

        testsupport::PromptRoteiro prompt;
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft_2024.xml"));
        FrmMain m(Catalogo::programa());
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        bool conduzido = false;
        quandoModal<FrmSaft>([&](FrmSaft* f) {
            // Whatever a check finds, the window closes so that the command returns.
            const auto fecha = qScopeGuard([f] { f->reject(); });
            QCOMPARE(f->windowTitle(), QStringLiteral("SAFT-") + Prompt::tituloPrograma() + QString::fromUtf8(" Versão ")
                                           + QString::number(OVINTRA_VERSION_MAJOR));
            QCOMPARE(f->cmbC->count(), 2);
            QCOMPARE(f->cmbC->itemText(0), QStringLiteral("C   - Consumidores"));
            QCOMPARE(f->cmbC->itemText(1), QStringLiteral("CLI - Clientes"));
            QCOMPARE(f->cmbC->currentIndex(), 0);
            QCOMPARE(f->cmbF->count(), 1);
            QCOMPARE(f->cmbF->itemText(0), QStringLiteral("FOR - Fornecedores"));
            QCOMPARE(f->cmbDados->currentText(), QStringLiteral("Total"));
            const int ano = QDate::currentDate().year();
            QCOMPARE(f->TxtAno->value(), ano);
            QCOMPARE(f->txtdataInicio->date(), QDate(ano, 1, 1));
            QCOMPARE(f->txtdataFim->date(), QDate(ano, 12, 31));
            // Nothing runs yet: the progress label says nothing.
            QCOMPARE(f->labMsg->text(), QString());

            // The year moves both dates and keeps their days and months; 29 February becomes
            // the 28th in a year without it.
            f->txtdataInicio->setDate(QDate(ano, 3, 15));
            f->TxtAno->setValue(2010);
            QCOMPARE(f->txtdataInicio->date(), QDate(2010, 3, 15));
            QCOMPARE(f->txtdataFim->date(), QDate(2010, 12, 31));
            f->txtdataInicio->setDate(QDate(2024, 2, 29));
            f->TxtAno->setValue(2023);
            QCOMPARE(f->txtdataInicio->date(), QDate(2023, 2, 28));
            f->TxtAno->setValue(2024);
            f->txtdataInicio->setDate(QDate(2024, 1, 1));
            f->cmbC->setCurrentIndex(1);

            // The refusal: its message, no file, no success message.
            QString proposto;
            respondeGravar(caminho, &proposto);
            f->cmdExp->click();
            QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("saft_Vrel_50123456_2024.xml"));
            QCOMPARE(QDir(QFileInfo(proposto).absolutePath()), QDir(ModMain::ctx().sAppPath));
            QCOMPARE(ModMain::ctx().sEmpContrib, QStringLiteral("50123456"));
            QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("não tem nove algarismos")), qPrintable(prompt.ultimoTexto()));
            QVERIFY(!prompt.mostrou(QStringLiteral("Ficheiro criado com sucesso!")));
            QVERIFY(!QFileInfo::exists(caminho));

            // Corrected: the file, valid, then the success message.
            insereEmpresa(e.principal(), 501234567);
            prompt.limpa();
            respondeGravar(caminho, &proposto);
            f->cmdExp->click();
            QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("saft_Vrel_501234567_2024.xml"));
            QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Ficheiro criado com sucesso!")});
            QVERIFY(prompt.ultimoTitulo().isEmpty());
            QVERIFY(testsupport::errosEsquemaSaft(caminho).isEmpty());
            QVERIFY(testsupport::leFicheiro(caminho).contains("<CustomerID>1</CustomerID>"));
            QVERIFY(testsupport::leFicheiro(caminho).contains("<NumberOfEntries>1</NumberOfEntries>"));
            QVERIFY(testsupport::leFicheiro(caminho).contains("<CreditAmount>2.5</CreditAmount>"));
            // Done: the label says so, not the last document it exported.
            QCOMPARE(f->labMsg->text(), QStringLiteral("Ficheiro criado com sucesso!"));

            // The same name again: "Não" leaves the file as it was.
            QVERIFY(testsupport::escreveFicheiro(caminho, "anterior"));
            prompt.limpa();
            prompt.responde(Prompt::Nao);
            respondeGravar(caminho, nullptr);
            f->cmdExp->click();
            QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Deseja substituir?")});
            QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Saft"));
            QCOMPARE(prompt.mostrados().constFirst().mensagem.botoes, Prompt::Botoes::SimNao);
            QCOMPARE(testsupport::leFicheiro(caminho), QByteArray("anterior"));

            // "Sim" replaces it whole; "Parcial" is the basis.
            prompt.limpa();
            prompt.responde(Prompt::Sim);
            f->cmbDados->setCurrentIndex(1);
            respondeGravar(caminho, nullptr);
            f->cmdExp->click();
            QCOMPARE(prompt.textos(), QStringList({QStringLiteral("Deseja substituir?"), QStringLiteral("Ficheiro criado com sucesso!")}));
            QVERIFY(testsupport::errosEsquemaSaft(caminho).isEmpty());
            QVERIFY(testsupport::leFicheiro(caminho).contains("<TaxAccountingBasis>P</TaxAccountingBasis>"));

            // A cancelled Save dialog writes nothing and says nothing.
            prompt.limpa();
            quandoModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
            f->cmdExp->click();
            QVERIFY(prompt.mostrados().isEmpty());
            QVERIFY(f->isVisible());
            conduzido = true;
        });
        m.Abar_ToolClick(230);
        QVERIFY(conduzido);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

OVINTRA_SUITE(TstFrmSaft)

} // namespace tst_frmsaft
#include "tst_frmsaft.moc"
