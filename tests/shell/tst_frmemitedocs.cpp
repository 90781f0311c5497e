// "Emissão de documentos" in the running program: command 17 opens it, a type chosen gives its
// copies, the document lookup fills both numbers, and three invoices with two copies previewed
// leave the viewer on copy 2 of the third; printing goes to a PDF printer, "&Enviar" hands the
// mails to the mail service; the alternative layout's chooser and its refusals; the document
// register's print command previews its current document in this window.
#include "windows/DocPrintTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "base/Prompt.h"
#include "data/dialogos/ColunasLista.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "platform/Registo.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/CorreioFalso.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmLocDocs.h"
#include "windows/dialogos/ListaPesquisa.h"
#include "windows/documentos/FrmEmiteDocs.h"
#include "windows/documentos/FrmMan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace tst_frmemitedocs {

using namespace testedocprint;

namespace {

const QDate kDia(2026, 5, 4);

void contexto()
{
    ModMain::Contexto& c = ModMain::ctx();
    c.dDataTrabalho = kDia;
    c.iCodUtil = 1;
    c.vDataFecho.reset();
    c.bExpPelmora = false;
}

// The words of the page the viewer shows.
QString textoVisor(Relatorios::VisorRelatorio* v)
{
    const std::shared_ptr<Relatorios::Documento> d = v->documento();
    return d ? Relatorios::Exportacao::linhasTexto(*d, 0).join(QLatin1Char(' ')) : QString();
}

// Chooses the row of a number in the document lookup once it is up.
void escolheNaPesquisa(const QString& numero, bool& visto)
{
    QTimer::singleShot(0, [numero, &visto] {
        auto* d = qobject_cast<FrmLocDocs*>(QApplication::activeModalWidget());
        if (!d) {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        visto = true;
        for (int l = 0; l < d->modelo()->rowCount(); ++l)
            if (ListaPesquisa::valor(d->modelo(), l, QStringLiteral("NRDOC_S")).toString() == numero) {
                d->grelha()->defineLinhaActual(l);
                break;
            }
        d->Busca();
    });
}

// Where the screenshots go, when asked.
QString captura(const char* nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_CAPTURA_EMISSAO");
    return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QString::fromLatin1(nome));
}

} // namespace

class TstFrmEmiteDocs : public QObject {
    Q_OBJECT
    // The machine's settings of this run only: the window writes "Formato".
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Command 17, a type, the lookup, and the preview of three invoices with two copies each.
    void comandoEPreVisualizacao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"1", "2", "3", "4"}, 2);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = 0 WHERE DOC_COD = 2"));
        contexto();
        testsupport::PromptRoteiro prompt;

        testsupport::PrincipalTeste m;
        m.resize(1200, 860);
        m.show();
        m.Abar_ToolClick(17);
        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        auto* w = qobject_cast<FrmEmiteDocs*>(s->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Emissão de documentos"));
        QCOMPARE(w->CmbTipDoc->font().family(), QStringLiteral("Courier New"));
        // Only types with a layout; a type's copies follow it (0 gives one copy).
        for (int i = 0; i < w->CmbTipDoc->count(); ++i)
            QVERIFY(w->CmbTipDoc->itemText(i).startsWith(QLatin1Char('(')));
        const int outro = w->CmbTipDoc->findData(2);
        if (outro >= 0) {
            w->CmbTipDoc->setCurrentIndex(outro);
            QCOMPARE(w->TxtNVias->value(), 1);
        }
        w->CmbTipDoc->setCurrentIndex(w->CmbTipDoc->findData(kFactura));
        QCOMPARE(w->TxtNVias->value(), 2);

        // The lookup writes the first number into both boxes, then the last one.
        bool visto = false;
        escolheNaPesquisa(QStringLiteral("2"), visto);
        w->CmdPDoc->click();
        QVERIFY(visto);
        QCOMPARE(w->TxtPDoc->text(), QStringLiteral("2"));
        QCOMPARE(w->TxtUDoc->text(), QStringLiteral("2"));
        visto = false;
        escolheNaPesquisa(QStringLiteral("4"), visto);
        w->CmdUDoc->click();
        QVERIFY(visto);
        QCOMPARE(w->TxtPDoc->text(), QStringLiteral("2"));
        QCOMPARE(w->TxtUDoc->text(), QStringLiteral("4"));

        QVERIFY(!w->CmdEmail->isEnabled());
        w->CmdVer0->click();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        const QString texto = textoVisor(w->visor());
        QVERIFY2(texto.contains(QStringLiteral("Artigo da factura 4")) && texto.contains(QStringLiteral("Duplicado")),
                 qPrintable(texto));
        QVERIFY(w->CmdEmail->isEnabled());

        if (const QString f = captura("emissao.png"); !f.isEmpty()) {
            QTest::qWait(50);
            m.grab().save(f);
        }
        if (const QString f = captura("documento.pdf"); !f.isEmpty()) {
            QFile::remove(f);
            QString erro;
            QVERIFY2(Relatorios::Exportacao::pdf(*w->visor()->documento(), f, &erro), qPrintable(erro));
        }
        ModBD::fechaBDEmpresa();
    }

    // "I&mprimir" to the PDF printer, "&Enviar" to the mail service, the alternative layout.
    void imprimeEnviaEAlternativo()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"8", "9", "10", "11", "12", "100"}, 2, {"9"});
        contexto();
        testsupport::PromptRoteiro prompt;
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("Formato"), QString());
        ImpressoraPdf impressora;
        FrmEmiteDocs w(empresa.bd(), nullptr, nullptr, impressora.opcoes());
        w.show();
        QVERIFY(!w.CmdImp->isEnabled());   // no set-up window in this program
        w.CmbTipDoc->setCurrentIndex(w.CmbTipDoc->findData(kFactura));
        w.TxtPDoc->setText(QStringLiteral("8"));
        w.TxtUDoc->setText(QStringLiteral("10"));
        w.CKVal->setChecked(true);

        w.CmdVer1->click();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        const QString t = Prompt::tituloPrograma();
        QCOMPARE(impressora.titulos(),
                 (QStringList{t + " Factura 8 Original", t + " Factura 8 Duplicado", t + " Factura 9 Original",
                              t + " Factura 9 Duplicado", t + " Factura 10 Original", t + " Factura 10 Duplicado"}));

        testsupport::CorreioFalso correio;
        w.cmdGera->click();
        QCOMPARE(correio.mensagens.size(), 2);   // 9's customer has no address, and is named
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().contains(QString::fromUtf8("Factura nº 9")));
        QCOMPARE(correio.mensagens[1].assunto, QString::fromUtf8("Envio de Factura nº 10"));
        QCOMPARE(correio.mensagens[1].anexos.size(), 2);
        QCOMPARE(QFileInfo(correio.mensagens[1].anexos[1]).fileName(), QStringLiteral("Factura_10_Duplicado.pdf"));

        // The chooser: shown and hidden by the label, a file of the list kept in "Formato".
        QVERIFY(QFile::copy(empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx"),
                            empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx")));
        FrmEmiteDocs w2(empresa.bd(), nullptr, nullptr, impressora.opcoes());
        w2.show();
        QVERIFY(!w2.FrameDocs->isVisible());
        w2.LblRec->click();
        QVERIFY(w2.FrameDocs->isVisible());
        const QList<QListWidgetItem*> itens = w2.Lista->findItems(QStringLiteral("recibo.rpx"), Qt::MatchExactly);
        QCOMPARE(itens.size(), 1);
        w2.Lista->itemClicked(itens[0]);
        QCOMPARE(w2.TxtDriver->text(), QStringLiteral("recibo.rpx"));
        w2.CmdOK->click();
        QVERIFY(!w2.FrameDocs->isVisible());
        QCOMPARE(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("Formato")).value_or(QString()),
                 QStringLiteral("recibo.rpx"));
        w2.LblRec->click();
        w2.TxtDriver->setText(QStringLiteral("outro.rpx"));
        w2.CmdCancel->click();
        QCOMPARE(w2.TxtDriver->text(), QStringLiteral("recibo.rpx"));

        // Printed through it; a name with a folder, or a type whose own layout is gone, is refused.
        w2.CmbTipDoc->setCurrentIndex(w2.CmbTipDoc->findData(kFactura));
        w2.TxtPDoc->setText(QStringLiteral("11"));
        w2.TxtNVias->setValue(1);
        w2.CKRec->setChecked(true);
        prompt.limpa();
        const int antes = impressora.trabalhos.size();
        w2.CmdVer1->click();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(impressora.trabalhos.size(), antes + 1);
        w2.TxtDriver->setText(QStringLiteral("../Erps/recibo.rpx"));
        w2.CmdVer1->click();
        QCOMPARE(prompt.ultimoTexto(), Movimentos::textoLayoutInexistente());
        w2.TxtDriver->setText(QStringLiteral("recibo.rpx"));
        QVERIFY(QFile::remove(empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx")));
        prompt.limpa();
        w2.CmdVer1->click();
        QCOMPARE(prompt.ultimoTexto(), Movimentos::textoLayoutInexistente());
        QCOMPARE(impressora.trabalhos.size(), antes + 1);
        ModBD::fechaBDEmpresa();
    }

    // The register's print command previews its current document here, in the running program.
    void doRegisto()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"1", "2", "3"}, 2);
        contexto();
        const QString catalogo = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb");
        QFile::copy(catalogo, ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath));
        testsupport::PromptRoteiro prompt;

        testsupport::PrincipalTeste m;
        m.resize(1200, 860);
        m.show();
        auto* reg = qobject_cast<FrmMan*>(m.abreJanela(QStringLiteral("FrmMan")));
        QVERIFY(reg);
        reg->seleccionaTipo(kFactura);
        reg->Carrega();
        const Grelhas::ModeloConsulta* modelo = reg->modelo();
        QVERIFY(modelo);
        int linha = -1;
        for (int l = 0; l < modelo->rowCount(); ++l)
            if (modelo->data(modelo->index(l, modelo->indiceColuna(QStringLiteral("ORDEM_NUMERO")))).toString()
                == QLatin1String("2"))
                linha = l;
        QVERIFY(linha >= 0);
        reg->Grid->defineLinhaActual(linha);
        reg->imprime();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));

        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        auto* w = qobject_cast<FrmEmiteDocs*>(s->widget());
        QVERIFY(w);
        QCOMPARE(w->CmbTipDoc->currentData().toInt(), kFactura);
        QCOMPARE(w->TxtPDoc->text(), QStringLiteral("2"));
        QCOMPARE(w->TxtUDoc->text(), QStringLiteral("2"));
        const QString texto = textoVisor(w->visor());
        QVERIFY2(texto.contains(QStringLiteral("Artigo da factura 2")) && texto.contains(QStringLiteral("Duplicado")),
                 qPrintable(texto));
        ModBD::fechaBDEmpresa();
    }
};

OVINTRA_SUITE(TstFrmEmiteDocs)

} // namespace tst_frmemitedocs
#include "tst_frmemitedocs.moc"
