// The bills list and the bill window on a fixture company: "&Novo", a customer chosen through
// the lookup (caller code 33), two pending documents moved into the bill with a double click,
// one amount lowered in the grid and put back, Gravar; the list shows the bill and a click on its
// line opens it loaded with its key fields locked; it prints to a PDF printer through the
// test layout of a bill (letra.rpx beside this file).
#include "data/RecibosTeste.h"
#include "data/letras/Letras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/GrelhaTeste.h"
#include "windows/JanelaRelatorio.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "shell/FrmMain.h"
#include "platform/Barras.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <tuple>
#include <QToolButton>

namespace tst_frmccoletras {

using testsupport::conta;

namespace {

// Double-clicks a row of a grid as the user does.
void duploClique(Grelhas::Grelha* g, int linha)
{
    auto* v = g->findChild<QTableView*>(QStringLiteral("tabela"));
    QVERIFY(v);
    const QRect r = v->visualRect(v->model()->index(linha, 0));
    // The row chosen first, as a user's first click does.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
}

// The links of the list's first page, in order.
QStringList ligacoes(const Relatorios::Documento& doc)
{
    QStringList r;
    for (const Relatorios::Comando& c : doc.pagina(0).comandos)
        if (!c.ligacao.isEmpty() && !r.contains(c.ligacao))
            r << c.ligacao;
    return r;
}

// Where the screenshots of a run go (OVINTRA_SHOTS_DIR), when asked for.
void guardaEcra(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
    if (!pasta.isEmpty())
        w->window()->grab().save(QDir(pasta).filePath(nome));
}

} // namespace

class TstFrmCcoLetras : public QObject {
    Q_OBJECT
private slots:
    void letra()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kNotaCredito, QStringLiteral("CLI"), 1, 30);
        const QString origem = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/tests/windows/letra.rpx");
        QVERIFY(QFile::copy(origem, empresa.instalacao().pastaLayouts() + QStringLiteral("/letra.rpx")));

        FrmCcoLetras lista(db);
        lista.show();
        QTRY_VERIFY(!lista.relatorio()->aCorrer());
        QVERIFY(lista.erro().isEmpty());
        QVERIFY(lista.ARV->documento());
        // Opening made sure of the bill types.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldoccco WHERE DESCR_COD BETWEEN 9001 AND 9003")), 3);
        QVERIFY(lista.CmbFmt->findText(QStringLiteral("letra.rpx")) > 0);
        lista.CmbFmt->setCurrentIndex(lista.CmbFmt->findText(QStringLiteral("letra.rpx")));
        lista.TxtVias->setValue(2);
        lista.TxtData[0]->setDate(QDate(2024, 1, 1));
        lista.TxtData[1]->setDate(QDate(2024, 12, 31));

        QTest::mouseClick(lista.CmdNovo, Qt::LeftButton);
        QPointer<FrmCcoLetrasMan> w = lista.janelaLetra();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->CmbDoc->currentData().toInt(), Letras::kTipoLetra);
        QCOMPARE(w->TxtNum->text(), QString::number(QDate::currentDate().year()) + QStringLiteral("0001"));
        QVERIFY(w->CmdPrint->isHidden());
        w->TxtData->setDate(QDate(2024, 4, 15));
        QCOMPARE(w->TxtNum->text(), QStringLiteral("20240001"));
        w->TxtDataV->setDate(QDate(2024, 7, 15));
        w->TxtObs->setText(QStringLiteral("Letra a 90 dias"));

        // The lookup lists the customers and writes the code chosen; the pending documents follow.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto* g = d->findChild<Grelhas::Grelha*>();
            QVERIFY(g);
            g->defineLinhaActual(0);
            auto* escolhe = d->findChild<QPushButton*>(QStringLiteral("CmdEscolher"));
            QVERIFY(escolhe);
            escolhe->click();
        });
        QTest::mouseClick(w->CmdCod, Qt::LeftButton);
        QCOMPARE(w->TxtCod->text(), QStringLiteral("1"));
        QCOMPARE(w->TxtNome->text(), QStringLiteral("Terceiro 1"));
        QCOMPARE(w->pendentes().size(), 2);

        duploClique(w->GridP, 0);
        QCOMPARE(w->pendentes().size(), 1);
        duploClique(w->GridP, 0);
        QCOMPARE(w->pendentes().size(), 0);
        QCOMPARE(w->linhas().size(), 2);
        QCOMPARE(w->TxtValor->text(), QStringLiteral("70,00"));
        // An amount lowered in the grid lowers the value; put back, it is 70 again.
        QVERIFY(testejanelas::editaCelula(w->Grid, 0, 5, QStringLiteral("60")));
        QCOMPARE(w->TxtValor->text(), QStringLiteral("30,00"));
        QVERIFY(testejanelas::editaCelula(w->Grid, 0, 5, QStringLiteral("100")));
        QCOMPARE(w->TxtValor->text(), QStringLiteral("70,00"));
        // An amount typed with three decimals is kept as the settling row stores it, rounded
        // half up to the bill's two, in the line and in the value.
        for (const auto& [tecleado, guardado, valor] : {std::tuple{"1,005", 1.01, "-28,99"}, std::tuple{"8,325", 8.33, "-21,67"},
                                                       std::tuple{"0,285", 0.29, "-29,71"}}) {
            QVERIFY(testejanelas::editaCelula(w->Grid, 0, 5, QString::fromLatin1(tecleado)));
            QCOMPARE(w->linhas().at(0).dblRecebido, guardado);
            QCOMPARE(w->Grid->modelo()->index(0, 5).data(Qt::EditRole).toDouble(), guardado);
            QCOMPARE(w->TxtValor->text(), QString::fromLatin1(valor));
        }
        QVERIFY(testejanelas::editaCelula(w->Grid, 0, 5, QStringLiteral("100")));
        QCOMPARE(w->TxtValor->text(), QStringLiteral("70,00"));
        guardaEcra(w, QStringLiteral("janela-letra.png"));

        // Saved without printing; the window closes and the list shows the bill.
        prompt.responde(Prompt::Nao);
        w->Gravar();
        QVERIFY2(prompt.mostrou(Letras::kTextoLetraGravadaImprimir), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QTRY_VERIFY(!w);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 9001 AND MV_DO = '20240001'")), 3);
        QTRY_VERIFY(!lista.relatorio()->aCorrer());
        QVERIFY(lista.ARV->documento());
        const QStringList links = ligacoes(*lista.ARV->documento());
        QCOMPARE(links.size(), 1);
        guardaEcra(&lista, QStringLiteral("lista-letras.png"));

        // Its line opens it loaded, the key fields locked.
        emit lista.ARV->ligacaoClicada(links.first());
        w = lista.janelaLetra();
        QVERIFY(w);
        QVERIFY(w->carregada());
        QCOMPARE(w->TxtNum->text(), QStringLiteral("20240001"));
        QCOMPARE(w->TxtData->date(), QDate(2024, 4, 15));
        QCOMPARE(w->TxtCod->text(), QStringLiteral("1"));
        QCOMPARE(w->TxtObs->text(), QStringLiteral("Letra a 90 dias"));
        QCOMPARE(w->TxtValor->text(), QStringLiteral("70,00"));
        QCOMPARE(w->linhas().size(), 2);
        for (QWidget* c : std::initializer_list<QWidget*>{w->CmbDoc, w->TxtNum, w->CmbTip, w->TxtCod, w->CmdCod, w->TxtValor,
                                                          w->TxtData, w->TxtDataV})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->TxtObs->isEnabled());
        QVERIFY(!w->CmdPrint->isHidden());

        // Printed: two copies on the document printer, each a PDF of its own.
        QTemporaryDir saida;
        QStringList trabalhos;
        w->defineCriaImpressora([&](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            trabalhos << saida.filePath(QStringLiteral("letra%1.pdf").arg(trabalhos.size() + 1));
            p->setOutputFileName(trabalhos.last());
            return p;
        });
        prompt.limpa();
        QTest::mouseClick(w->CmdPrint, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("O documento foi enviado para a impressora.\rPor favor aguarde!"));
        QCOMPARE(trabalhos.size(), 2);
        for (const QString& t : trabalhos)
            QVERIFY(QFileInfo(t).size() > 1000);
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty()) {
            QFile::remove(QDir(pasta).filePath(QStringLiteral("letra-impressa.pdf")));
            QFile::copy(trabalhos.first(), QDir(pasta).filePath(QStringLiteral("letra-impressa.pdf")));
        }

        // No copies: nothing printed, nothing said.
        lista.TxtVias->setValue(0);
        prompt.limpa();
        QTest::mouseClick(w->CmdPrint, Qt::LeftButton);
        QCOMPARE(trabalhos.size(), 2);
        QVERIFY(prompt.mostrados().isEmpty());

        // Deleted from the record band: asked first, then gone from the list.
        prompt.responde(Prompt::Sim);
        w->Eliminar();
        QVERIFY(prompt.mostrou(Letras::kTextoLetraEliminada));
        QTRY_VERIFY(!w);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 9001")), 0);
        QTRY_VERIFY(!lista.relatorio()->aCorrer());
        QVERIFY(ligacoes(*lista.ARV->documento()).isEmpty());
    }

    // Command 219 opens the list once, as a child of the main window, and "&Novo" opens the
    // bill window beside it.
    void comando219()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        FrmMain m;
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.Abar_ToolClick(219);
        m.Abar_ToolClick(219);
        const auto filhos = [&m](const QString& nome) {
            int n = 0;
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                if (s->widget() && s->widget()->objectName() == nome)
                    ++n;
            return n;
        };
        QCOMPARE(filhos(QStringLiteral("FrmCcoLetras")), 1);
        auto* lista = qobject_cast<FrmCcoLetras*>(m.filhoActivo());
        QVERIFY(lista);
        QTRY_VERIFY(!lista->relatorio()->aCorrer());
        QVERIFY(lista->erro().isEmpty());
        QTest::mouseClick(lista->CmdNovo, Qt::LeftButton);
        QCOMPARE(filhos(QStringLiteral("FrmCcoLetrasMan")), 1);
        QVERIFY(prompt.mostrados().isEmpty());
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            s->close();
    }
};

OVINTRA_SUITE(TstFrmCcoLetras)

} // namespace tst_frmccoletras

#include "tst_frmccoletras.moc"
