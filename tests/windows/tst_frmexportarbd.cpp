// The data exchange window: "Exportar" writes the file the user chose and tells what it wrote,
// with the bar full; "Importar" shows the service's refusal (the same documents again) and
// leaves the company as it was, and into an empty company tells what it read. Giving up the
// file choice does nothing. A user from whom a document type is hidden gets the refusal and no
// file. A file that cannot be opened is told in Portuguese.
#include "base/ModMain.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/regras/Permissao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/exportacao/FrmExportarBD.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmexportarbd {

qint64 documentos(QSqlDatabase db)
{
    return testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")).toLongLong();
}

class TstFrmExportarBD : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void exportaEImporta()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente")));
        testsupport::DocumentoTeste d{1, QDate(2024, 1, 10), QStringLiteral("CLI"), 1};
        d.linhas = {{QString(), QStringLiteral("Linha"), 1, 10}};
        QVERIFY(testsupport::gravaDocumento(db, d));

        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        FrmExportarBD w(db);
        QString escolhido;
        QList<bool> pedidos;
        w.escolheFicheiro = [&](bool guardar) {
            pedidos << guardar;
            return escolhido;
        };
        w.show();

        // Giving up the choice.
        QTest::mouseClick(w.cmdExportar, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(caminho));
        QVERIFY(prompt.mostrados().isEmpty());

        escolhido = caminho;
        QTest::mouseClick(w.cmdExportar, Qt::LeftButton);
        const QString exportados = QString::fromUtf8("Exportados 1 cabeçalhos de documentos, 1 linhas de documentos e 1 "
                                                     "movimentos de contas correntes.");
        QCOMPARE(prompt.textos().size(), 1);
        QVERIFY2(prompt.ultimoTexto().startsWith(exportados), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Exportação/Importação dados"));
        QCOMPARE(w.Barra->value(), w.Barra->maximum());
        QCOMPARE(w.lblMsg->text(), exportados);
        QVERIFY(QFileInfo(caminho).size() > 0);

        QTest::mouseClick(w.cmdImportar, Qt::LeftButton);
        QVERIFY2(prompt.ultimoTexto().startsWith(QString::fromUtf8("A empresa já tem documentos")), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(documentos(db), 1);
        QCOMPARE(w.Barra->value(), 0);
        QVERIFY(w.cmdImportar->isEnabled());

        for (const QString& t : ExportacaoDados::tabelas())
            testsupport::executa(db, QStringLiteral("DELETE FROM ") + t);
        QTest::mouseClick(w.cmdImportar, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Importados 1 cabeçalhos de documentos, 1 linhas de documentos e 1 "
                                                         "movimentos de contas correntes."));
        QCOMPARE(documentos(db), 1);
        QCOMPARE(pedidos, (QList<bool>{true, true, false, false}));
    }

    // A file that cannot be read, or a folder that is not there, is told in the user's words.
    void ficheiroQueNaoAbre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        const QString nenhum = dir.filePath(QStringLiteral("nenhum.xml"));
        const QString semPasta = dir.filePath(QStringLiteral("nenhuma/troca.xml"));
        FrmExportarBD w(db);
        QString escolhido = nenhum;
        w.escolheFicheiro = [&](bool) { return escolhido; };
        w.show();
        QTest::mouseClick(w.cmdImportar, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Não foi possível abrir o ficheiro %1: o ficheiro não existe.")
                                           .arg(QDir::toNativeSeparators(nenhum)));
        escolhido = semPasta;
        QTest::mouseClick(w.cmdExportar, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Não foi possível criar o ficheiro %1: a pasta não existe.")
                                           .arg(QDir::toNativeSeparators(semPasta)));
        QVERIFY(w.lblMsg->text().isEmpty());
        QVERIFY(w.cmdImportar->isEnabled());
    }

    // A user from whom a document type is hidden is told he may not export, and gets no file.
    void exportaSemDireito()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (?, 1, 0, 0, 0, 0)"),
                             {ModMain::ctx().iCodUtil});
        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        FrmExportarBD w(db);
        w.escolheFicheiro = [&](bool) { return caminho; };
        w.show();
        QTest::mouseClick(w.cmdExportar, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{Regras::kTextoSemPermissaoExportar});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
        QVERIFY(!QFileInfo::exists(caminho));
        QVERIFY(w.lblMsg->text().isEmpty());
        QVERIFY(w.cmdExportar->isEnabled());
    }
};

OVINTRA_SUITE(TstFrmExportarBD)

} // namespace tst_frmexportarbd
#include "tst_frmexportarbd.moc"
