// The main window's record band ("Comandos") as the record windows drive it, on every database
// kind: the bill window, the accounting families and the family groups show it when activated
// and hide it when they close; the document register hides it when it closes. The bill's party
// loads on Tab as on Enter, and F5 and the band's "Guardar" save the bill.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/RecibosTeste.h"
#include "data/letras/Letras.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace tst_bandacomandos {

namespace {

bool bandaVisivel(FrmMain& m)
{
    return m.Abar->bandaVisivel(QStringLiteral("TCom"));
}

// The band shown, the selectors locked (or the band hidden and the selectors free).
void confirmaBanda(FrmMain& m, bool visivel)
{
    QCOMPARE(bandaVisivel(m), visivel);
    QCOMPARE(m.CmbEmpresa->isEnabled(), !visivel);
    QCOMPARE(m.Abar->ferramentaActiva(QStringLiteral("Posicao"), QStringLiteral("Tipo")), !visivel);
}

QMdiSubWindow* molduraDe(FrmMain& m, QWidget* w)
{
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        if (s->widget() == w)
            return s;
    return nullptr;
}

} // namespace

class TstBandaComandos : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Each record window shows the band while it is the active child, and hides it as it
    // closes; a listing activated in between leaves the band as it was.
    void janelasDeRegisto_data()
    {
        QTest::addColumn<int>("comando");
        QTest::addColumn<QString>("janela");
        QTest::newRow("grupos") << 215 << "FrmGrupos";
        QTest::newRow("famílias contabilidade") << 216 << "FrmFamiliasPoc";
    }
    void janelasDeRegisto()
    {
        QFETCH(int, comando);
        QFETCH(QString, janela);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        // As the company's opening leaves it: no child, the band hidden.
        m.actualizaComandos();
        confirmaBanda(m, false);

        m.Abar_ToolClick(comando);
        QPointer<QWidget> w = testsupport::filhaActiva(m);
        QVERIFY(w);
        QCOMPARE(w->objectName(), janela);
        confirmaBanda(m, true);

        // Another child in front: the band stays until the record window comes back.
        auto* outra = new QWidget;
        outra->setWindowTitle(QStringLiteral("Listagem"));
        m.mdiArea->setActiveSubWindow(m.abreFilho(outra));
        m.actualizaComandos();
        confirmaBanda(m, true);
        m.mdiArea->setActiveSubWindow(molduraDe(m, w));
        confirmaBanda(m, true);

        QVERIFY(molduraDe(m, w)->close());
        QTRY_VERIFY(!w);
        confirmaBanda(m, false);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
    }

    // The document register, once closed, hides the band that another window showed.
    void registoFecha()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        m.Abar_ToolClick(139);
        QPointer<QWidget> registo = testsupport::filhaActiva(m);
        QVERIFY(registo);
        QCOMPARE(registo->objectName(), QStringLiteral("FrmMan"));
        m.Abar->mostraBanda(QStringLiteral("TCom"), true);
        QVERIFY(molduraDe(m, registo)->close());
        QTRY_VERIFY(!registo);
        confirmaBanda(m, false);
    }

    // The bill window: activated, the band shows; Tab in the party code loads the party and its
    // pending documents; F5 saves the bill and the band's "Guardar" saves the next one; each
    // save closes the window, which hides the band.
    void letra_data() { testsupport::linhasTiposBD(); }
    void letra()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 40);
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        m.Abar_ToolClick(219);
        auto* lista = qobject_cast<FrmCcoLetras*>(testsupport::filhaActiva(m));
        QVERIFY(lista);
        QTRY_VERIFY(!lista->relatorio()->aCorrer());
        // The list of bills is no record window: the band stays as it was.
        m.actualizaComandos();
        m.Abar->mostraBanda(QStringLiteral("TCom"), false);
        QVERIFY(!bandaVisivel(m));

        const auto gravaCom = [&](const std::function<void(FrmCcoLetrasMan&)>& gravar) {
            QTest::mouseClick(lista->CmdNovo, Qt::LeftButton);
            QPointer<FrmCcoLetrasMan> w = lista->janelaLetra();
            QVERIFY(w);
            QCOMPARE(testsupport::filhaActiva(m), w.data());
            confirmaBanda(m, true);
            w->TxtData->setDate(QDate(2024, 4, 15));
            w->TxtDataV->setDate(QDate(2024, 7, 15));
            w->TxtCod->setFocus();
            QTest::keyClicks(w->TxtCod, QStringLiteral("1"));
            QTest::keyClick(w->TxtCod, Qt::Key_Tab);
            QCOMPARE(w->TxtNome->text(), QStringLiteral("Terceiro 1"));
            QVERIFY(!w->pendentes().isEmpty());
            w->escolhePendente(0);
            QCOMPARE(w->linhas().size(), 1);
            prompt.limpa();
            gravar(*w);
            QVERIFY2(prompt.mostrou(Letras::kTextoLetraGravada), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            QTRY_VERIFY(!w);
            confirmaBanda(m, false);
        };
        gravaCom([](FrmCcoLetrasMan& w) { QTest::keyClick(w.TxtObs, Qt::Key_F5); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ? AND MV_DO = ?"),
                                    {Letras::kTipoLetra, QStringLiteral("20240001")}),
                 2);
        gravaCom([&m](FrmCcoLetrasMan&) { m.Abar->clica(124); });
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ? AND MV_DO = ?"),
                                    {Letras::kTipoLetra, QStringLiteral("20240002")}),
                 2);
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            s->close();
    }
};

OVINTRA_SUITE(TstBandaComandos)

} // namespace tst_bandacomandos
#include "tst_bandacomandos.moc"
