// The letters window on a fixture company: its defaults, the help list, the code copy; a run
// over two customers with a fake editor that records its arguments (one file per party, each
// with that party's letter, the path with blanks one argument); an editor that is missing; a
// .docx template without LibreOffice; with no word processor, the desktop's opener in its place and the
// editor chosen in the window. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DocumentosTeste.h"

#include "base/ModMain.h"
#include "platform/cartas/EditorCartas.h"
#include "platform/cartas/FicheirosCarta.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/contascorrentes/FrmCcoTextos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace tst_frmccotextos {

using namespace testedocs;

namespace {

constexpr int kFt = 7201;

void insere(QSqlDatabase db, int nr, int cod, const QDate& data, const QString& numero, double val)
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL)"
                                   " VALUES (?, 'CLI', ?, ?, ?, ?, 0, ?)"),
                    {nr, cod, data, kFt, numero, val});
}

// Two customers, each with one pending invoice of March 2024 ("A1" 100, "B1" 40,50).
void preparaClientes(QSqlDatabase db)
{
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = ?"), {kFt});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'FT', 'Factura')"), {kFt});
    defineTerceiro(db, QStringLiteral("CLI"), 1);
    defineTerceiro(db, QStringLiteral("CLI"), 2);
    insere(db, 1, 1, QDate(2024, 3, 2), QStringLiteral("A1"), 100);
    insere(db, 2, 2, QDate(2024, 3, 3), QStringLiteral("B1"), 40.5);
}

bool escreve(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(conteudo);
    return true;
}

// A program for the window to start: a shell script that appends what it is given to a file.
bool programaFalso(const QString& caminho, const QString& corpo)
{
    return escreve(caminho, (QStringLiteral("#!/bin/sh\n") + corpo).toUtf8())
           && QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Where the screenshots of a run go (OVINTRA_SHOTS_DIR), when asked for.
void guardaEcra(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
    if (!pasta.isEmpty())
        w->window()->grab().save(QDir(pasta).filePath(nome));
}

} // namespace

class TstFrmCcoTextos : public QObject {
    Q_OBJECT
private slots:
    void cartas_data() { testsupport::linhasTiposBD(); }
    void cartas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        testsupport::PromptRoteiro prompt;
        preparaClientes(db);
        QVERIFY(!QTest::currentTestFailed());

        // The fake editor writes its arguments, one a line, and a line "--" after them, all in one
        // write. The editor of the first party's letter waits for the other's record: the window
        // starts each editor and goes on, and the letters may be printed in any order.
        QTemporaryDir pasta;
        const QString registo = pasta.filePath(QStringLiteral("argumentos"));
        const QString editor = pasta.filePath(QStringLiteral("editor falso"));
        QVERIFY(programaFalso(editor, QStringLiteral("if grep -q 'Terceiro 1' \"$2\"; then while [ ! -s '%1' ]; do sleep 0.05; done; fi\n"
                                                    "r=$(for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --)\nprintf '%s\\n' \"$r\" >> '%1'\n").arg(registo)));
        QVERIFY(Cartas::gravaEditor({editor, QStringLiteral("-p %f")}));
        QDir(pasta.path()).mkdir(QStringLiteral("os modelos"));
        const QString modelo = pasta.filePath(QString::fromUtf8("os modelos/carta de cobrança.txt"));
        QVERIFY(escreve(modelo, "#NOME#\n#LIN##NUM# #VALP#\nTotal #SALDO#\n"));

        QString pastaCartas;
        {
            FrmCcoTextos w(db);
            w.show();
            // The defaults.
            QCOMPARE(w.CmbDoc->currentText(), QStringLiteral("MS Word"));
            QCOMPARE(w.cmbLista->currentText(), QStringLiteral("Todos"));
            QCOMPARE(w.CmbTipo->currentIndex(), 0);
            QCOMPARE(w.CmbList->currentText(), QString::fromUtf8("Código"));
            QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("0"));
            QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("0"));
            QVERIFY(w.TxtCod[0]->isVisible());
            QVERIFY(!w.TxtNome[0]->isVisible());
            QCOMPARE(w.TxtData[0]->date(), QDate(2024, 3, 1));
            QCOMPARE(w.TxtData[1]->date(), QDate(2024, 3, 15));
            QCOMPARE(w.CmbCamb->currentData().toInt(), int(ModMain::ctx().byMoedaActiva));
            QCOMPARE(w.LPath->text(), QDir::toNativeSeparators(editor));
            QCOMPARE(w.lstAjuda->count(), 22);
            QCOMPARE(w.lstAjuda->item(15)->text(), QStringLiteral("#DVC#       - Dias vencidos"));
            QVERIFY(w.lstAjuda->isHidden());
            QTest::mouseClick(w.cmdAjuda, Qt::LeftButton);
            QVERIFY(w.lstAjuda->isVisible());
            guardaEcra(&w, QStringLiteral("frmCcoTextos-ajuda.png"));
            QTest::mouseClick(w.cmdAjuda, Qt::LeftButton);
            QVERIFY(w.lstAjuda->isHidden());
            // Choosing "Zona": only its pair, nothing selected.
            w.CmbList->setCurrentIndex(3);
            QVERIFY(w.CmbZona[0]->isVisible() && w.CmbZona[1]->isVisible());
            QVERIFY(!w.TxtCod[0]->isVisible());
            QCOMPARE(w.CmbZona[1]->currentIndex(), -1);
            QCOMPARE(w.Label1[13]->text(), QString::fromUtf8("À zona:"));
            w.CmbList->setCurrentIndex(0);
            // The code copy.
            w.TxtCod[0]->clear();
            QTest::keyClicks(w.TxtCod[0], QStringLiteral("1"));
            QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("1"));
            w.TxtCod[1]->setText(QStringLiteral("2"));
            QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("1"));

            w.escolheModelo(modelo);
            QCOMPARE(w.caminhoModelo(), modelo);
            w.CmbDoc->setCurrentIndex(1);
            guardaEcra(&w, QStringLiteral("frmCcoTextos.png"));
            QTest::mouseClick(w.CmdPrint, Qt::LeftButton);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
            QCOMPARE(w.PBar->maximum(), 2);
            QCOMPARE(w.PBar->value(), 2);
            // Two letters, each printed by its own start of the editor.
            QTRY_COMPARE(le(registo).count(QStringLiteral("--\n")), 2);
            // The two starts run side by side and end in either order: their records are put
            // in the order of the parties their letters are for.
            QStringList inicios = le(registo).split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
            QCOMPARE(inicios.size(), 2);
            const auto carta = [](const QString& inicio) { return le(inicio.section(QLatin1Char('\n'), 1, 1)); };
            std::sort(inicios.begin(), inicios.end(), [&](const QString& a, const QString& b) { return carta(a) < carta(b); });
            const QStringList args = (inicios.join(QStringLiteral("--\n")) + QStringLiteral("--\n")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(args.size(), 6);
            QCOMPARE(args[0], QStringLiteral("-p"));
            QCOMPARE(args[3], QStringLiteral("-p"));
            QVERIFY(args[1] != args[4]);
            pastaCartas = w.pastaCartas();
            for (const QString& f : {args[1], args[4]}) {
                QCOMPARE(QFileInfo(f).absolutePath(), pastaCartas);
                QVERIFY(QFileInfo(f).fileName().startsWith(QString::fromUtf8("carta de cobrança-")));
            }
            QCOMPARE(le(args[1]), QStringLiteral("Terceiro 1\r\nA1 100,00\r\nTotal 100,00\r\n"));
            QCOMPARE(le(args[4]), QStringLiteral("Terceiro 2\r\nB1 40,50\r\nTotal 40,50\r\n"));

            // Opening the template: the editor gets its path as one argument.
            QTest::mouseClick(w.cmbAbrir, Qt::LeftButton);
            QTRY_COMPARE(le(registo).count(QStringLiteral("--\n")), 3);
            QVERIFY(le(registo).endsWith(modelo + QStringLiteral("\n--\n")));

            // A .docx without LibreOffice: a clear message, nothing merged.
            const QString docx = pasta.filePath(QStringLiteral("os modelos/carta.docx"));
            QVERIFY(escreve(docx, "PK"));
            Cartas::defineConversor({}, true);
            w.escolheModelo(docx);
            QTest::mouseClick(w.CmdPrint, Qt::LeftButton);
            Cartas::defineConversor({});
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("LibreOffice")));
            QVERIFY(prompt.ultimoTexto().endsWith(QString::fromUtf8("\rNão foi possivel abrir o ficheiro seleccionado.")));
            QCOMPARE(QDir(pastaCartas).entryList(QDir::Files).size(), 2);
        }
        // The letters outlive the window (an editor may still have them open), in the user's
        // folder of letters; a later run removes only the folders old enough.
        QCOMPARE(QDir(pastaCartas).entryList(QDir::Files).size(), 2);
        QCOMPARE(QFileInfo(pastaCartas).absolutePath(), QDir(FrmCcoTextos::pastaBaseCartas()).absolutePath());
        FrmCcoTextos::limpaCartasAntigas(FrmCcoTextos::pastaBaseCartas(), QDateTime::currentDateTime().addDays(-1));
        QVERIFY(QFileInfo::exists(pastaCartas));
        FrmCcoTextos::limpaCartasAntigas(FrmCcoTextos::pastaBaseCartas(), QDateTime::currentDateTime().addSecs(60));
        QVERIFY(!QFileInfo::exists(pastaCartas));
    }

    // No word processor set nor on the path: each merged letter goes to the desktop's opener
    // (a fake xdg-open on the path records its arguments: the letter's file as its one
    // argument, one start per party); the window shows that and lets the user choose an editor,
    // kept in the user's settings, which then prints the letters.
    void semEditorAmbiente()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        testsupport::PromptRoteiro prompt;
        preparaClientes(db);
        QVERIFY(!QTest::currentTestFailed());

        QTemporaryDir caminho;
        const QString registo = caminho.filePath(QStringLiteral("abertos"));
        const QString abridor = caminho.filePath(QStringLiteral("xdg-open"));
        QVERIFY(programaFalso(abridor, QStringLiteral("r=$(echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done)\nprintf '%s\\n' \"$r\" >> '%1'\n").arg(registo)));
        const QByteArray pathAntes = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(caminho.path()));
        const auto repoe = qScopeGuard([&] { qputenv("PATH", pathAntes); });
        QVERIFY(Cartas::gravaEditor({}));
        const QString modelo = caminho.filePath(QStringLiteral("carta.txt"));
        QVERIFY(escreve(modelo, "#NOME#\n#LIN##NUM# #VALP#\n"));

        FrmCcoTextos w(db);
        QVERIFY(w.editor().programa.isEmpty());
        QCOMPARE(w.LPath->text(), QString::fromUtf8("(aplicação do ambiente de trabalho)"));
        w.escolheModelo(modelo);
        w.CmbDoc->setCurrentIndex(1);
        w.TxtCod[0]->setText(QStringLiteral("1"));
        w.TxtCod[1]->setText(QStringLiteral("2"));
        QTest::mouseClick(w.CmdPrint, Qt::LeftButton);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QTRY_COMPARE(le(registo).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 4);
        const QStringList linhas = le(registo).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linhas[0], QStringLiteral("1"));
        QCOMPARE(linhas[2], QStringLiteral("1"));
        QCOMPARE(QFileInfo(linhas[1]).absolutePath(), w.pastaCartas());
        QCOMPARE(QSet<QString>({le(linhas[1]), le(linhas[3])}),
                 QSet<QString>({QStringLiteral("Terceiro 1\r\nA1 100,00\r\n"), QStringLiteral("Terceiro 2\r\nB1 40,50\r\n")}));

        // The user's choice of editor is kept and used from then on.
        const QString editor = caminho.filePath(QStringLiteral("lowriter"));
        QVERIFY(programaFalso(editor, QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n").arg(registo)));
        w.defineEditor(editor);
        QCOMPARE(w.LPath->text(), QDir::toNativeSeparators(editor));
        QCOMPARE(Cartas::editorDoUtilizador().programa, editor);
        QCOMPARE(Cartas::editorDoUtilizador().argumentosImpressao, QStringLiteral("-p %f"));
        QFile::remove(registo);
        QTest::mouseClick(w.cmbAbrir, Qt::LeftButton);
        QTRY_COMPARE(le(registo), modelo + QStringLiteral("\n"));
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(Cartas::gravaEditor({}));
    }

    // With neither a word processor nor the desktop's opener, the merge says why at the first
    // letter.
    void semEditorNemAmbiente()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        testsupport::PromptRoteiro prompt;
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        insere(db, 1, 1, QDate(2024, 3, 2), QStringLiteral("A1"), 100);
        QTemporaryDir vazio;
        const QByteArray pathAntes = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(vazio.path()));
        const auto repoe = qScopeGuard([&] { qputenv("PATH", pathAntes); });
        QVERIFY(Cartas::gravaEditor({}));
        const QString modelo = vazio.filePath(QStringLiteral("carta.txt"));
        QVERIFY(escreve(modelo, "#NOME#\n"));
        FrmCcoTextos w(db);
        w.escolheModelo(modelo);
        w.TxtCod[0]->setText(QStringLiteral("1"));
        QTest::mouseClick(w.CmdPrint, Qt::LeftButton);
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("xdg-open")), qPrintable(prompt.ultimoTexto()));
    }

    // An editor that cannot be started: the messages of opening and of a new template.
    void semEditor()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QVERIFY(Cartas::gravaEditor({QStringLiteral("/nao/existe/editor"), QString()}));
        FrmCcoTextos w(empresa.bd());
        QTest::mouseClick(w.cmbAbrir, Qt::LeftButton);
        QVERIFY(prompt.ultimoTexto().endsWith(QString::fromUtf8("\rImpossível abrir o editor indicado!")));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
        w.CmbDoc->setCurrentIndex(1);
        QTest::mouseClick(w.cmdNovo, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Impossível abrir o WordPad!"));
        w.CmbDoc->setCurrentIndex(0);
        QTest::mouseClick(w.cmdNovo, Qt::LeftButton);
        QVERIFY(prompt.ultimoTexto().endsWith(QString::fromUtf8("\rImpossível abrir o editor indicado!")));
    }
};

OVINTRA_SUITE(TstFrmCcoTextos)

} // namespace tst_frmccotextos

#include "tst_frmccotextos.moc"
