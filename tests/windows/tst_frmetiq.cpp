// The label window: defaults and the settings file, the range shown by the listing, the sample
// sheet, printing on a PDF printer and the failures it reports.
#include "base/Texto1252.h"
#include "data/listagens/Etiquetas.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmEtiq.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmetiq {

// Finds a child control by object name and by type, so a control of another class under the same
// name does not count as a match. A missing control ends the whole run through qFatal, which is
// why callers use the result without a null check. The index in "TxtMar(0)" is simply part of the
// object name.
template <typename T>
T* filho(QWidget& w, const QString& nome)
{
    T* c = w.findChild<T*>(nome);
    if (!c)
        qFatal("no control %s", qPrintable(nome));
    return c;
}

// The tests drive the window through its named controls and read the outcome from filtro(), the
// labels, the settings file or the PDF. Each one passes a settings path inside its own temporary
// folder, so no saved setting carries over from one test to another. The scripted prompt exists
// before the window does, so messages can be checked afterwards.
class TstFrmEtiq : public QObject {
    Q_OBJECT

private slots:
    // Opens three windows in turn: the first starts without a file and writes it on closing, the
    // second reads that file back, and the third is given a path that cannot be written. The order
    // matters, because the second depends on what the first saved.
    void predefinicoesEFicheiro()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        // This is just a path; nothing exists there until the first window closes.
        const QString cfg = dir.filePath(QStringLiteral("etiqs.cfg"));
        {
            // Without a settings file: the defaults.
            FrmEtiq w(e.bd(), cfg);
            QCOMPARE(filho<QSpinBox>(w, "TxtMar(0)")->value(), 0);
            QCOMPARE(filho<QSpinBox>(w, "TxtMar(1)")->value(), 0);
            QCOMPARE(filho<QSpinBox>(w, "TxtEti(0)")->value(), 42);
            QCOMPARE(filho<QSpinBox>(w, "TxtEti(1)")->value(), 9);
            QCOMPARE(filho<QSpinBox>(w, "TxtTra(0)")->value(), 0);
            QCOMPARE(filho<QSpinBox>(w, "TxtPag(0)")->value(), 1);
            QCOMPARE(filho<QSpinBox>(w, "CmbTam")->value(), 1);
            // No font is chosen at the start, and none is chosen later, which is why the saved
            // line is "Fonte=" with nothing after it.
            QCOMPARE(filho<QComboBox>(w, "CmbFonte")->currentIndex(), -1);
            QVERIFY(filho<QComboBox>(w, "CmbFonte")->isEnabled());
            QCOMPARE(filho<QLabel>(w, "LCOnta")->text(),
                     QString::number(filho<QComboBox>(w, "CmbFonte")->count()) + QString::fromUtf8(" fontes disponíveis."));
            // The size box shows 1 here while the filter gives 8.25, so the number shown is not
            // yet the size in use. Once the box is set to 10 below, the filter gives 10.0.
            QCOMPARE(w.filtro().tamanhoFonte, 8.25);
            QCOMPARE(filho<QComboBox>(w, "CmbTipo")->currentText(), QStringLiteral("CLI"));
            QCOMPARE(filho<QLabel>(w, "LTex")->text(), QStringLiteral("Texto de exemplo\n"));

            // The sample: a margin of 10 moves the label; the label size is the one routine's.
            const QPoint antes = filho<QLabel>(w, "LDemo(0)")->pos();
            filho<QSpinBox>(w, "TxtMar(0)")->setValue(10);
            // The move is measured from the earlier position, so the sample's starting point does
            // not matter: 567 / 15.0 is 37.8, rounded to 38 pixels.
            QCOMPARE(filho<QLabel>(w, "LDemo(0)")->pos().x() - antes.x(), qRound(567 / 15.0));
            // The expected size comes from the same routine, so this checks that the filter
            // follows the two boxes, first with 42 and 9, then with 42 and 1, not the routine's
            // arithmetic.
            QCOMPARE(w.filtro().etiqueta, Listagens::tamanhoEtiqueta(42, 9));
            filho<QSpinBox>(w, "TxtEti(1)")->setValue(1);
            QCOMPARE(w.filtro().etiqueta, Listagens::tamanhoEtiqueta(42, 1));

            // The size and the font go to the printed text; "&Fechar" keeps the geometry only.
            filho<QSpinBox>(w, "CmbTam")->setValue(10);
            // The copies and the listing are moved off their opening values on purpose: neither
            // appears among the saved lines, and the next window must show 1 copy and the listing
            // by code again.
            filho<QSpinBox>(w, "TxtCop")->setValue(3);
            filho<QComboBox>(w, "CmbList")->setCurrentIndex(1);
            QCOMPARE(w.filtro().tamanhoFonte, 10.0);
            w.show();
            QTest::mouseClick(filho<QPushButton>(w, "CmdCancel"), Qt::LeftButton);
            QVERIFY(!w.isVisible());
        }
        const std::optional<QStringList> linhas = Texto1252::leLinhas(cfg);
        // An unreadable file gives an empty optional, so this must pass before the lines are
        // dereferenced.
        QVERIFY(linhas);
        // The comparison is exact in content and order. The values are those at closing: TxtE1 is
        // 1, not the opening 9.
        QCOMPARE(*linhas, (QStringList{"Fonte=", "Sizes=10", "TxtM0=10", "TxtM1=0", "TxtE0=42", "TxtE1=1", "TxtT0=0",
                                       "TxtT1=0", "TxtP0=1"}));
        {
            // Read back on the next opening; the copies and the listing start afresh.
            FrmEtiq w(e.bd(), cfg);
            QCOMPARE(filho<QSpinBox>(w, "TxtMar(0)")->value(), 10);
            QCOMPARE(filho<QSpinBox>(w, "TxtEti(1)")->value(), 1);
            QCOMPARE(filho<QSpinBox>(w, "CmbTam")->value(), 10);
            QCOMPARE(filho<QSpinBox>(w, "TxtCop")->value(), 1);
            QCOMPARE(w.filtro().por, Listagens::ListaEtiquetas::Codigo);
        }
        // Covers both windows above, so it has to come before the failure that does raise a
        // message.
        QVERIFY(prompt.mostrados().isEmpty());

        // A settings file that cannot be written is said, and the window closes all the same.
        QFile bloqueio(dir.filePath(QStringLiteral("ficheiro")));
        // Creates an ordinary empty file that the next path uses as if it were a folder, so
        // "ficheiro/etiqs.cfg" cannot be created.
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        FrmEtiq w(e.bd(), dir.filePath(QStringLiteral("ficheiro/etiqs.cfg")));
        w.show();
        QTest::mouseClick(filho<QPushButton>(w, "CmdCancel"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("etiqs.cfg")));
    }

    // Each row gives the index to choose in CmbList, the base name of the pair of controls that
    // must then be visible, and the texts of the two range labels.
    void listagem_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("visivel");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::newRow("code") << 0 << "TxtCod" << QString::fromUtf8("Do código:") << QString::fromUtf8("Ao código:");
        QTest::newRow("name") << 1 << "TxtNome" << "Do nome:" << "Ao nome:";
        QTest::newRow("country") << 2 << "CmbPais" << QString::fromUtf8("Do país:") << QString::fromUtf8("Ao país:");
        QTest::newRow("salesman") << 3 << "CmbVend" << "Do vendedor:" << "Ao vendedor:";
        QTest::newRow("zone") << 4 << "CmbZona" << "Da zona:" << QString::fromUtf8("À zona:");
    }
    void listagem()
    {
        QFETCH(int, indice);
        QFETCH(QString, visivel);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        // The zones go in against alphabetical order, so finding "Norte" first and "Sul" last
        // below cannot come from the order of insertion or of the codes.
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Sul'), (2, 'Norte')"));
        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        FrmEtiq w(e.bd(), dir.filePath(QStringLiteral("etiqs.cfg")));
        // The window must be shown first, since isVisible() is false for the children of a hidden
        // window.
        w.show();
        filho<QComboBox>(w, "CmbList")->setCurrentIndex(indice);
        QCOMPARE(filho<QLabel>(w, "Label4(0)")->text(), de);
        QCOMPARE(filho<QLabel>(w, "Label4(1)")->text(), ate);
        // Checks six names with two indexes, hidden ones included. CmdNome has no row of its own:
        // it must appear together with TxtNome, so the "name" row expects four visible controls
        // and the others two. The lookup uses QWidget because the controls differ in class.
        for (const char* n : {"TxtCod", "TxtNome", "CmdNome", "CmbPais", "CmbVend", "CmbZona"})
            for (int i = 0; i < 2; ++i)
                QCOMPARE(w.findChild<QWidget*>(QStringLiteral("%1(%2)").arg(QLatin1String(n)).arg(i))->isVisible(),
                         visivel == QLatin1String(n) || (visivel == QLatin1String("TxtNome") && QLatin1String(n) == QLatin1String("CmdNome")));
        // The zones run from the first name to the last; no salesmen: both lists empty.
        QCOMPARE(filho<QComboBox>(w, "CmbZona(0)")->currentText(), QStringLiteral("Norte"));
        QCOMPARE(filho<QComboBox>(w, "CmbZona(1)")->currentText(), QStringLiteral("Sul"));
        QCOMPARE(filho<QComboBox>(w, "CmbVend(0)")->count(), 0);
        QCOMPARE(filho<QComboBox>(w, "CmbVend(0)")->currentIndex(), -1);
    }

    // Prints five customers, named A to E with codes 1 to 5, then breaks the query and prints
    // again from the same window.
    void imprime()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        for (int i = 0; i < 5; ++i) {
            Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), i + 1, QString(QChar('A' + i)));
            f.morada1 = QStringLiteral("Rua %1").arg(i + 1);
            f.localidade = QStringLiteral("Lisboa");
            QVERIFY(testsupport::gravaTerceiro(e.bd(), f));
        }
        testsupport::PromptRoteiro prompt;
        QTemporaryDir dir;
        FrmEtiq w(e.bd(), dir.filePath(QStringLiteral("etiqs.cfg")));
        // imprimeEm receives nothing but the printer, so the copies and the layout have to be set
        // in the controls beforehand.
        filho<QSpinBox>(w, "TxtCop")->setValue(2);
        filho<QSpinBox>(w, "TxtPag(0)")->setValue(3);
        filho<QSpinBox>(w, "TxtEti(0)")->setValue(30);
        filho<QSpinBox>(w, "TxtEti(1)")->setValue(5);
        filho<QSpinBox>(w, "TxtMar(0)")->setValue(4);
        filho<QSpinBox>(w, "TxtMar(1)")->setValue(4);
        filho<QSpinBox>(w, "TxtTra(0)")->setValue(3);
        filho<QSpinBox>(w, "TxtTra(1)")->setValue(2);
        QPrinter pdf(QPrinter::HighResolution);
        // PDF output to a named file needs neither a real printer nor a dialog.
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("etiquetas.pdf")));
        QVERIFY(w.imprimeEm(pdf));
        QVERIFY(prompt.mostrados().isEmpty());
        // Checks the size alone, as a sign that something was drawn; the text of the labels is not
        // read back.
        QVERIFY(QFileInfo(pdf.outputFileName()).size() > 1000);

        // A query that fails is reported, and nothing is printed.
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("DROP TABLE vrelvend"));
        QPrinter outro(QPrinter::HighResolution);
        outro.setOutputFormat(QPrinter::PdfFormat);
        // A new name is needed, because etiquetas.pdf already exists and the check for a missing
        // file would fail on it.
        outro.setOutputFileName(dir.filePath(QStringLiteral("falha.pdf")));
        QVERIFY(!w.imprimeEm(outro));
        QVERIFY(prompt.ultimoTexto().contains(QString::fromUtf8("Não foi possível ler os terceiros")));
        // Painting on the printer would create the file, so its absence shows that the query
        // failed before any drawing began.
        QVERIFY(!QFile::exists(outro.outputFileName()));
    }
};

OVINTRA_SUITE(TstFrmEtiq)
} // namespace tst_frmetiq
#include "tst_frmetiq.moc"
