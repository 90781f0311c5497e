// The article labels window: what it shows when it opens and for each mode, the supplier lists
// following the supplier type, printing one job per copy (a layout with a barcode on a PDF
// printer) with the failures it reports, and the layout editor it starts.
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/artigos/FrmArtEtiq.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QProcess>
#include <QDir>
#include <QTest>

namespace tst_frmartetiq {

// Finds a descendant of the window by object name and type. A wrong name or a mismatched type ends
// the whole run through qFatal, so callers can use the pointer unchecked. QVERIFY would not do
// here: it leaves with a bare return, which a function returning a pointer cannot have.
template <typename T>
T* controlo(QWidget& w, const char* nome)
{
    T* c = w.findChild<T*>(QLatin1String(nome));
    if (!c)
        qFatal("no control %s", nome);
    return c;
}

// Writes the file whole and closes it when f goes out of scope, so the fake programs below can be
// started as soon as this returns. A QVERIFY that fails in here marks the test as failed but
// returns only from this helper, and the caller carries on.
void escreveFicheiro(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// A label sized to give one page per article: the 1700 band and the two 100 margins take 1900 of
// the 2000 height, so a second band never fits on the same page. Two articles therefore make the
// two pages that imprimeCopias expects.
const QByteArray kLayoutBarras = R"(<relatorio nome="x" largura="5000" altura="2000" margemEsquerda="100"
    margemDireita="100" margemTopo="100" margemFundo="100"><seccao tipo="Detalhe" altura="1700">
    <campo campo="ART_NOME" x="0" y="0" largura="4000" altura="250"/>
    <codigoBarras campo="ART_COD" simbologia="ean13" x="0" y="300" largura="4000" altura="1300"/>
    </seccao></relatorio>)";

// Each test builds its own test company and then the window on that company's database. Declared
// in that order, the window is destroyed first and never outlives the database it was given.
class TstFrmArtEtiq : public QObject {
    Q_OBJECT

    bool prepara(testsupport::EmpresaTeste& e)
    {
        const QString pasta = e.instalacao().pastaLayouts();
        escreveFicheiro(pasta + QStringLiteral("/EtiqBarras.rpx"), kLayoutBarras);
        // Serves two tests: the mixed case of the name checks that the list ignores case, and the
        // content, which is no usable layout, gives the "não pode ser lido" failure.
        escreveFicheiro(pasta + QStringLiteral("/etiqMau.RPX"), "<relatorio><nada/></relatorio>");
        // Has the extension but not the Etiq prefix, so it must stay out of the list; with it the
        // count in abertura would be 3.
        escreveFicheiro(pasta + QStringLiteral("/Factura.rpx"), "<relatorio/>");
        // 5601234567892 is a valid EAN-13 (118 weighted, check digit 2), while X'1 cannot be one
        // and also carries an apostrophe through the window's queries. The suppliers are saved
        // with Zeta as 7 and Alfa as 8, so order by number and order by name differ. The chain
        // stops at the first record that fails.
        return testsupport::gravaArtigo(e.bd(), testsupport::artigo(QStringLiteral("5601234567892"), QStringLiteral("Agua")))
            && testsupport::gravaArtigo(e.bd(), testsupport::artigo(QStringLiteral("X'1"), QStringLiteral("Sem EAN")))
            && testsupport::gravaTerceiro(e.bd(), testsupport::terceiro(QStringLiteral("FOR"), 7, QStringLiteral("Zeta")))
            && testsupport::gravaTerceiro(e.bd(), testsupport::terceiro(QStringLiteral("FOR"), 8, QStringLiteral("Alfa")));
    }

    // Selects a layout by its exact listed name, case included. The size check comes before
    // first(), which must not be called on an empty list.
    static void escolheLayout(FrmArtEtiq& w, const QString& nome)
    {
        auto* l = controlo<QListWidget>(w, "Lista");
        const auto itens = l->findItems(nome, Qt::MatchExactly);
        QCOMPARE(itens.size(), 1);
        l->setCurrentItem(itens.first());
    }

private slots:
    void abertura()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(prepara(e));
        testsupport::PromptRoteiro prompt;
        FrmArtEtiq w(e.bd());
        QCOMPARE(controlo<QComboBox>(w, "CmbPor")->count(), 7);
        QCOMPARE(controlo<QComboBox>(w, "CmbPor")->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(controlo<QLineEdit>(w, "TxtDoCodigo")->text(), QString());
        // An empty start and a run of z as the end leave the code range open until the user
        // narrows it.
        QCOMPARE(controlo<QLineEdit>(w, "TxtAoCodigo")->text(), QStringLiteral("zzzzzzzzz"));
        QCOMPARE(controlo<QComboBox>(w, "cmbPrinter")->itemText(0), QString());
        // The first entry is blank too, so the current text could not tell "blank entry chosen"
        // from "nothing chosen"; only the index -1 does.
        QCOMPARE(controlo<QComboBox>(w, "cmbPrinter")->currentIndex(), -1);
        QCOMPARE(controlo<QListWidget>(w, "Lista")->count(), 2);   // Etiq*.rpx in any case
        QCOMPARE(w.layoutEscolhido(), QString());
        QCOMPARE(controlo<QComboBox>(w, "CmbFor")->currentText(), QStringLiteral("FOR"));
        // The supplier lists, sorted, run from the first to the last.
        QCOMPARE(controlo<QComboBox>(w, "CmbDoFornecedor")->currentText(), QStringLiteral("Alfa"));
        QCOMPARE(controlo<QComboBox>(w, "CmbAoFornecedor")->currentText(), QStringLiteral("Zeta"));
        // Another type refills them: no supplier of type CLI's kind here, so both are empty.
        controlo<QComboBox>(w, "CmbFor")->addItem(QStringLiteral("CLI"));
        // Index 1 is the CLI just appended after FOR. The change of index is what makes the window
        // refill the supplier boxes.
        controlo<QComboBox>(w, "CmbFor")->setCurrentIndex(1);
        QCOMPARE(controlo<QComboBox>(w, "CmbDoFornecedor")->count(), 0);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void modos_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        // Lists exactly the controls that the mode shows. The test checks a fixed set of names and
        // expects those absent from this column to be hidden, so a new range control has to be
        // added to the loop in modos as well as to its row here.
        QTest::addColumn<QStringList>("visiveis");
        QTest::newRow("codigo") << 0 << "Do código:" << "Ao código:" << QStringList{"TxtDoCodigo", "CmdDoCod", "TxtAoCodigo", "CmdAoCod"};
        QTest::newRow("nome") << 1 << "Do nome:" << "Ao nome:" << QStringList{"TxtDoNome", "TxtAoNome"};
        QTest::newRow("familia") << 3 << "Da família:" << "À família:" << QStringList{"CmbDaFamilia", "CmbAFamilia"};
        QTest::newRow("fornecedor") << 4 << "Do fornecedor:" << "Ao fornecedor:"
                                    << QStringList{"Label3", "CmbFor", "CmbDoFornecedor", "CmbAoFornecedor"};
        QTest::newRow("grupo codigo") << 5 << "Do grupo:" << "Ao grupo:" << QStringList{"TxtDoG", "TxtAoG"};
        QTest::newRow("grupo nome") << 6 << "Do grupo:" << "Ao grupo:" << QStringList{"CmbDoG", "CmbAoG"};
    }
    void modos()
    {
        QFETCH(int, indice);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QStringList, visiveis);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        FrmArtEtiq w(e.bd());
        // isVisible() is false for a child while its window is not shown, so without this the
        // controls expected to be visible would fail.
        w.show();
        controlo<QComboBox>(w, "CmbPor")->setCurrentIndex(indice);
        QCOMPARE(controlo<QLabel>(w, "Label4")->text(), de);
        QCOMPARE(controlo<QLabel>(w, "Label5")->text(), ate);
        // Checked both ways: a listed control must be visible and an unlisted one hidden. The name
        // is the failure message, as the comparison alone would not say which control was wrong.
        for (const char* n : {"TxtDoCodigo", "CmdDoCod", "TxtAoCodigo", "CmdAoCod", "TxtDoNome", "TxtAoNome", "CmbDaFamilia",
                              "CmbAFamilia", "Label3", "CmbFor", "CmbDoFornecedor", "CmbAoFornecedor", "TxtDoG", "TxtAoG",
                              "CmbDoG", "CmbAoG"})
            QVERIFY2(controlo<QWidget>(w, n)->isVisible() == visiveis.contains(QLatin1String(n)), n);
        // The filter numbers its modes from 1 and the combo from 0: "Do código" at index 0 is mode
        // 1, the group by name at index 6 is mode 7.
        QCOMPARE(int(w.filtro().modo), indice + 1);
    }

    // Three copies are three jobs, each a PDF page of both articles, the EAN-13 drawn as bars.
    void imprimeCopias()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(prepara(e));
        testsupport::PromptRoteiro prompt;
        FrmArtEtiq w(e.bd());
        escolheLayout(w, QStringLiteral("EtiqBarras.rpx"));
        controlo<QLineEdit>(w, "txtCopias")->setText(QStringLiteral("3"));
        QStringList ficheiros;
        const QString pasta = e.instalacao().raiz();
        // The callback takes the place of the printer and is called once per copy. What it returns
        // tells the window whether that job went through, so a document with the wrong content
        // shows up as a count other than 3.
        const int jobs = w.imprimeCopias([&](const Relatorios::Documento& doc, QString* erro) {
            QPrinter p(QPrinter::HighResolution);
            p.setOutputFormat(QPrinter::PdfFormat);
            // The name comes from the files so far: copia1.pdf, copia2.pdf, copia3.pdf. With one
            // fixed name a later job would overwrite the earlier one and the size check could not
            // tell three jobs from one.
            ficheiros << pasta + QStringLiteral("/copia%1.pdf").arg(ficheiros.size() + 1);
            p.setOutputFileName(ficheiros.last());
            int barras = 0;
            for (int i = 0; i < doc.paginas(); ++i)
                for (const auto& c : doc.pagina(i).comandos)
                    barras += c.tipo == Relatorios::Comando::Caixa;
            // An EAN-13 has 30 dark bars: two for each of the 12 digits drawn (24) and two for
            // each of the three guards (6). Only Agua has a valid code, so the page for X'1 must
            // add no bars.
            if (doc.paginas() != 2 || barras != 30)
                return false;
            return Relatorios::Impressao::imprime(doc, p, 1, erro);
        });
        QCOMPARE(jobs, 3);
        QVERIFY(prompt.mostrados().isEmpty());
        // A file that was never created has size 0 here, so this covers missing files as well as
        // empty ones.
        for (const QString& f : ficheiros)
            QVERIFY2(QFileInfo(f).size() > 500, qPrintable(f));
    }

    // The label layout the installation ships: listed at once in a layouts folder that holds
    // the shipped layouts, and a label per article (name, price, the code as Code 128 bars)
    // printed to a PDF file.
    void layoutDistribuido()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(prepara(e));
        const QString pasta = e.instalacao().pastaLayouts();
        // OVINTRA_SOURCE_DIR has to point to the source tree; unset, the path becomes /layouts.
        const QDir origem(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"));
        for (const QString& f : origem.entryList({QStringLiteral("*.rpx")}, QDir::Files)) {
            // QFile::copy refuses to overwrite, so a layout already in place is removed first. The
            // result of the removal is ignored because the file may not be there.
            QFile::remove(QDir(pasta).filePath(f));
            QVERIFY(QFile::copy(origem.filePath(f), QDir(pasta).filePath(f)));
        }
        // Runs after prepara, since the article must exist to be updated. The price is later
        // expected as "1234,50 €": two decimals, a decimal comma and no thousands separator.
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("UPDATE vrelart SET ART_PRC1 = 1234.5 WHERE ART_COD = '5601234567892'"));
        testsupport::PromptRoteiro prompt;
        FrmArtEtiq w(e.bd());
        escolheLayout(w, QStringLiteral("EtiqArtigos.rpx"));
        controlo<QLineEdit>(w, "txtCopias")->setText(QStringLiteral("1"));
        const QString pdf = e.instalacao().raiz() + QStringLiteral("/etiquetas.pdf");
        int barras = 0;
        QStringList textos;
        const int jobs = w.imprimeCopias([&](const Relatorios::Documento& doc, QString* erro) {
            for (int i = 0; i < doc.paginas(); ++i)
                for (const auto& c : doc.pagina(i).comandos) {
                    // Adds 1 for a box and 0 for another kind of command; the texts are gathered
                    // in the same pass, as they would be printed.
                    barras += c.tipo == Relatorios::Comando::Caixa;
                    if (!doc.textoFinal(c).isEmpty())
                        textos << doc.textoFinal(c);
                }
            if (doc.paginas() != 2)
                return false;
            QPrinter p(QPrinter::HighResolution);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return Relatorios::Impressao::imprime(doc, p, 1, erro);
        });
        // Checked before the job count, so that when printing is refused the failure shows the
        // message the window gave and not just a 0.
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(jobs, 1);
        // Code 128 has three bars per symbol and four in the stop. X'1 alone gives 19 (start,
        // three characters and check, 5 x 3, plus 4), so passing 20 needs the longer code drawn
        // too.
        QVERIFY(barras > 20);
        // The list is searched for whole entries, so each value must be printed as a text of its
        // own and not as part of a longer one.
        for (const char* t : {"Agua", "Sem EAN", "1234,50 €", "5601234567892", "X'1"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), qPrintable(textos.join(QLatin1Char('|'))));
        QVERIFY(QFileInfo(pdf).size() > 500);
        const QString sombras = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        // Optional picture for a person to look at: page 1 at 150 dpi. The outcome of pdftoppm is
        // not checked, so it cannot fail the test.
        if (!sombras.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, QDir(sombras).filePath(QStringLiteral("EtiqArtigos"))});
    }

    // What printing refuses, and that a number of copies below 1 prints nothing.
    void falhasDaImpressao_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("copias");
        QTest::addColumn<QString>("mensagem");   // empty: nothing said, nothing printed
        // Each refusal row has a single thing wrong: here a good layout with no quantity, in the
        // next a good quantity with no layout.
        QTest::newRow("sem numero") << "EtiqBarras.rpx" << "" << QString::fromUtf8("A quantidade de etiquetas não é um número.");
        QTest::newRow("sem formato") << "" << "1" << "Escolha o formato da etiqueta.";
        QTest::newRow("formato mau") << "etiqMau.RPX" << "1" << "não pode ser lido";
        QTest::newRow("zero") << "EtiqBarras.rpx" << "0" << "";
        QTest::newRow("negativo") << "EtiqBarras.rpx" << "-2" << "";
    }
    void falhasDaImpressao()
    {
        QFETCH(QString, layout);
        QFETCH(QString, copias);
        QFETCH(QString, mensagem);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(prepara(e));
        testsupport::PromptRoteiro prompt;
        FrmArtEtiq w(e.bd());
        if (!layout.isEmpty())
            escolheLayout(w, layout);
        controlo<QLineEdit>(w, "txtCopias")->setText(copias);
        int chamadas = 0;
        // The callback would report success if it were called, so a job that slipped through would
        // raise both the returned count and chamadas.
        QCOMPARE(w.imprimeCopias([&](const Relatorios::Documento&, QString*) { return ++chamadas > 0; }), 0);
        QCOMPARE(chamadas, 0);
        if (mensagem.isEmpty()) {
            QVERIFY(prompt.mostrados().isEmpty());
            // With nothing said there is no first message to read, so the row ends here.
            return;
        }
        QCOMPARE(prompt.textos().size(), 1);
        QVERIFY2(prompt.textos().first().contains(mensagem), qPrintable(prompt.textos().first()));
    }

    // "&Editar": the editor of the main folder with the layout's full path as its one
    // argument; without a layout chosen, the layouts folder; without the editor, the layouts
    // folder in the desktop's file manager; neither there is said so.
    void editor()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(prepara(e));
        auto& inst = e.instalacao();
        testsupport::PromptRoteiro prompt;
        FrmArtEtiq w(e.bd());
        escolheLayout(w, QStringLiteral("EtiqBarras.rpx"));
        auto* editar = controlo<QPushButton>(w, "cmdEdit");
        const QString saida = inst.raiz() + QStringLiteral("/argumentos.txt");
        // No layout editor installed: the layouts folder opens in the desktop's file manager (a
        // fake xdg-open on the path); with no opener either, the user is told.
        QTemporaryDir caminho;
        const QString abridor = caminho.filePath(QStringLiteral("xdg-open"));
        // The script writes the number of arguments and then one argument per line. It writes to a
        // .tmp file and renames it, so the wait below never sees a half-written file. mv is called
        // by its full path because PATH will hold only the temporary folder; echo and printf are
        // built into the shell.
        escreveFicheiro(abridor, QStringLiteral("#!/bin/sh\necho $# > '%1.tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                                "done >> '%1.tmp'\n/bin/mv '%1.tmp' '%1'\n")
                                     .arg(saida)
                                     .toUtf8());
        QFile::setPermissions(abridor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray pathAntes = qgetenv("PATH");
        // Puts PATH back if a check below returns early; the variable belongs to the process and
        // would spoil later tests.
        auto repoe = qScopeGuard([&] { qputenv("PATH", pathAntes); });
        // Replaces PATH and does not extend it, so a real xdg-open on the machine cannot be found
        // instead of the fake one.
        qputenv("PATH", QFile::encodeName(caminho.path()));
        editar->click();
        QVERIFY(prompt.mostrados().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saida), 10000);
        {
            QFile f(saida);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The leading 1 is the argument count, which proves that the path arrived as a single
            // argument.
            QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + QDir(inst.pastaLayouts()).absolutePath() + QStringLiteral("\n"));
        }
        // Without this, a later wait would be satisfied by the file left from this run.
        QFile::remove(saida);
        QFile::remove(abridor);
        editar->click();
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Não foi encontrado o editor de documentos!")});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
        // Restored before the next part, whose script calls mv by name. The guard is then
        // dismissed, as its work is done.
        qputenv("PATH", pathAntes);
        repoe.dismiss();

        const QString editorFalso = QDir(ModMain::ctx().sMainDir).filePath(QStringLiteral("torvax"));
        escreveFicheiro(editorFalso, QStringLiteral("#!/bin/sh\necho $# > '%1.tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                                    "done >> '%1.tmp'\nmv '%1.tmp' '%1'\n")
                                         .arg(saida)
                                         .toUtf8());
        QFile::setPermissions(editorFalso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The message about the missing editor is still recorded and would fail the check after
        // the click.
        prompt.limpa();
        editar->click();
        QVERIFY(prompt.mostrados().isEmpty());
        // The click does not wait for the program it starts, so the output file is polled for up
        // to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saida), 10000);
        {
            QFile f(saida);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + inst.pastaLayouts() + QStringLiteral("/EtiqBarras.rpx\n"));
        }
        QFile::remove(saida);
        // Clearing the selection leaves the list's current item in place, so the folder expected
        // below also shows that the window goes by the selection.
        controlo<QListWidget>(w, "Lista")->clearSelection();
        editar->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saida), 10000);
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + QDir(inst.pastaLayouts()).absolutePath() + QStringLiteral("\n"));
    }
};

OVINTRA_SUITE(TstFrmArtEtiq)

} // namespace tst_frmartetiq
#include "tst_frmartetiq.moc"
