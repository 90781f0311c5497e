// "Exportar": saves the viewer's report in each of the six formats under the chosen name,
// and hands an e-mail with the right attachments, exported into the user's private cache
// folder, to the mail service; each report window's own dialog, which goes with its window.
#include "data/ConsultaLayout.h"
#include "windows/dialogos/FrmEMail.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "relatorios/LeTiff.h"
#include "relatorios/Listagem.h"
#include "base/ModMain.h"
#include "support/CorreioFalso.h"
#include "support/Fundos.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace tst_frmemail {

using namespace Relatorios;

class TstFrmEMail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_bd;
    std::shared_ptr<Documento> m_doc;

    void escolhe(FrmEMail& f, int opcao)
    {
        auto* opt = f.findChild<QRadioButton*>(QStringLiteral("Opt(%1)").arg(opcao));
        QVERIFY(opt);
        opt->click();
        QCOMPARE(f.formato(), opcao + 1);
    }

    void clica(FrmEMail& f, const char* botao)
    {
        auto* b = f.findChild<QPushButton*>(QString::fromLatin1(botao));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bd = listagem::baseDados(m_dir.path(), QStringLiteral("vendas"));
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        MotorRelatorio motor(listagem::relatorio());
        m_doc = motor.executa(fonte);
        QVERIFY(m_doc);
        QCOMPARE(m_doc->paginas(), 3);
    }

    void janela()
    {
        FrmEMail f;
        // The main window's texture on the background, painted at every resize.
        ModMain::ctx().bFundo = true;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(testsupport::temTexturaDeFundo(f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Exportar"));
        QVERIFY(f.findChild<QRadioButton*>(QStringLiteral("Opt(0)"))->isChecked());
        QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("cmdEMail"))->toolTip(), QStringLiteral("Para E-Mail"));
        QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("cmdOk"))->toolTip(), QStringLiteral("Para o Disco"));
        QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->toolTip(), QStringLiteral("Cancelar"));
        QCOMPARE(f.findChild<QRadioButton*>(QStringLiteral("Opt(5)"))->text(), QStringLiteral("Ficheiro de Excel (.xlsx)"));
    }

    // "Para o Disco" writes exactly the name chosen; a TIFF writes one file per page with
    // "(n)" before the extension and nothing under the name itself.
    void guardaEmCadaFormato_data()
    {
        QTest::addColumn<int>("opcao");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QByteArray>("inicio");
        QTest::newRow("html") << 0 << "mapa.htm" << "Página HTML (*.htm)" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("pdf") << 1 << "mapa.pdf" << "Acrobat Reader (*.pdf)" << QByteArray("%PDF");
        QTest::newRow("rtf") << 2 << "mapa.rtf" << "Microsoft Word (*.rtf)" << QByteArray("{\\rtf1");
        QTest::newRow("tiff") << 3 << "mapa.tif" << "Ficheiro TIFF (*.tif)" << QByteArray("II*");
        QTest::newRow("texto") << 4 << "mapa.txt" << "Ficheiro de texto (*.txt)" << QByteArray();
        QTest::newRow("folha") << 5 << "mapa.xlsx" << "Microsoft Excel (*.xlsx)" << QByteArray("PK\x03\x04");
    }
    void guardaEmCadaFormato()
    {
        QFETCH(int, opcao);
        QFETCH(QString, nome);
        QFETCH(QString, filtro);
        QFETCH(QByteArray, inicio);
        testsupport::PromptRoteiro prompt;
        VisorRelatorio visor;
        visor.defineDocumento(m_doc);
        FrmEMail f;
        f.VerPor(&visor);
        escolhe(f, opcao);
        const QString destino = m_dir.filePath(QStringLiteral("guardar/") + nome);
        QDir().mkpath(m_dir.filePath(QStringLiteral("guardar")));
        QString tituloVisto, filtroVisto;
        f.escolheFicheiro = [&](const QString& t, const QString& fl) {
            tituloVisto = t;
            filtroVisto = fl;
            return destino;
        };
        if (opcao == 3)
            prompt.responde(Prompt::Nao);
        clica(f, "cmdOk");
        QCOMPARE(tituloVisto, QStringLiteral("Guardar este(s) ficheiro(s) em:"));
        QCOMPARE(filtroVisto, filtro);
        if (opcao == 3) {
            QVERIFY(!QFile::exists(destino));
            for (int p = 1; p <= 3; ++p) {
                const QString pagina = m_dir.filePath(QStringLiteral("guardar/mapa(%1).tif").arg(p));
                const letiff::Tiff t = letiff::leTiff(pagina);
                QVERIFY2(t.valido, qPrintable(pagina));
                QCOMPARE(t.bits, 1);   // "No" to colour: black and white
            }
            QCOMPARE(prompt.textos().count(QStringLiteral("Deseja enviar a imagem a cores?")), 1);
        } else {
            QFile ficheiro(destino);
            QVERIFY(ficheiro.open(QIODevice::ReadOnly));
            const QByteArray dados = ficheiro.readAll();
            QVERIFY(dados.startsWith(inicio));
            QVERIFY(prompt.mostrados().isEmpty());
        }
        QVERIFY(f.findChild<QPushButton*>(QStringLiteral("cmdOk")));   // the dialog stays open
    }

    void guardaCancelado()
    {
        testsupport::PromptRoteiro prompt;
        FrmEMail f;   // no viewer either: cancelling asks nothing
        f.escolheFicheiro = [](const QString&, const QString&) { return QString(); };
        clica(f, "cmdOk");
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // "Para E-Mail": one message, the fixed subject, the attachments in page order from a
    // private folder in the user's cache, never beside the program.
    void enviaPorEmail_data()
    {
        QTest::addColumn<int>("opcao");
        QTest::addColumn<QStringList>("anexos");
        QTest::newRow("pdf") << 1 << QStringList{"relatorio.pdf"};
        QTest::newRow("rtf") << 2 << QStringList{"relatorio.rtf"};
        QTest::newRow("tiff") << 3 << QStringList{"relatorio1.tif", "relatorio2.tif", "relatorio3.tif"};
        QTest::newRow("folha") << 5 << QStringList{"relatorio.xlsx"};
    }
    void enviaPorEmail()
    {
        QFETCH(int, opcao);
        QFETCH(QStringList, anexos);
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        VisorRelatorio visor;
        visor.defineDocumento(m_doc);
        FrmEMail f;
        f.VerPor(&visor);
        escolhe(f, opcao);
        if (opcao == 3)
            prompt.responde(Prompt::Sim);
        clica(f, "cmdEMail");
        QCOMPARE(correio.mensagens.size(), 1);
        const Correio::Mensagem& m = correio.mensagens.first();
        QCOMPARE(m.assunto, QStringLiteral("Zelbor Ovintra - Envio de relatorio de gestão"));
        QCOMPARE(m.texto, QStringLiteral(" "));
        QVERIFY(m.para.isEmpty());
        QStringList nomes;
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        for (const QString& a : m.anexos) {
            nomes << QFileInfo(a).fileName();
            QVERIFY2(QFileInfo::exists(a), qPrintable(a));
            QVERIFY2(a.startsWith(cache + QStringLiteral("/relatorios/envio-")), qPrintable(a));
        }
        QCOMPARE(nomes, anexos);
        QCOMPARE(QFileInfo(f.pastaEnvio()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        if (opcao == 3)
            QCOMPARE(letiff::leTiff(m.anexos.first()).amostras, 3);   // "Yes" to colour
    }

    // Two exports for e-mail never share files: a shorter report does not drag along the
    // pages of the one before.
    void enviosSeparados()
    {
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        VisorRelatorio visor;
        visor.defineDocumento(m_doc);
        FrmEMail f;
        f.VerPor(&visor);
        escolhe(f, 1);
        clica(f, "cmdEMail");
        clica(f, "cmdEMail");
        QCOMPARE(correio.mensagens.size(), 2);
        QVERIFY(correio.mensagens[0].anexos.first() != correio.mensagens[1].anexos.first());
    }

    void semRelatorio()
    {
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        VisorRelatorio vazio;
        FrmEMail f;
        f.VerPor(&vazio);
        clica(f, "cmdEMail");
        QVERIFY(correio.mensagens.isEmpty());
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Por favor clique primeiro em ''Ver'' para que o reletório seja gerado."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
        QCOMPARE(prompt.mostrados().first().mensagem.icone, Prompt::Icone::Exclamacao);
    }

    void envioFalhado()
    {
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        correio.falha = QStringLiteral("O programa xdg-email não está instalado.");
        VisorRelatorio visor;
        visor.defineDocumento(m_doc);
        FrmEMail f;
        f.VerPor(&visor);
        escolhe(f, 1);
        clica(f, "cmdEMail");
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("O envio falhou!\rPor favor repita a operação.\r\n"
                                                      "O programa xdg-email não está instalado."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
    }

    // A file that cannot be written is reported, and the dialog stays usable.
    void guardaFalhado()
    {
        testsupport::PromptRoteiro prompt;
        VisorRelatorio visor;
        visor.defineDocumento(m_doc);
        FrmEMail f;
        f.VerPor(&visor);
        escolhe(f, 1);
        f.escolheFicheiro = [&](const QString&, const QString&) { return m_dir.filePath(QStringLiteral("nao/ha/r.pdf")); };
        clica(f, "cmdOk");
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().startsWith(QStringLiteral("Não foi possível exportar o relatório.")));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
    }

    // Each report window has its own dialog, which exports that window's report and no other:
    // opened again from the same window it is the same one; it closes when its window closes (an
    // MDI child's frame, or a window of its own), and once it has saved the report.
    void umPorRelatorio()
    {
        testsupport::PromptRoteiro prompt;
        QMdiArea area;
        auto* janelaA = new QWidget;
        auto* visorA = new VisorRelatorio(janelaA);
        (new QVBoxLayout(janelaA))->addWidget(visorA);
        visorA->defineDocumento(m_doc);
        QMdiSubWindow* molduraA = area.addSubWindow(janelaA);
        molduraA->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        QWidget janelaB;
        auto* visorB = new VisorRelatorio(&janelaB);
        (new QVBoxLayout(&janelaB))->addWidget(visorB);
        visorB->defineDocumento(m_doc);
        janelaB.show();
        QPointer<FrmEMail> a = FrmEMail::abre(visorA, &area);
        QPointer<FrmEMail> b = FrmEMail::abre(visorB, &area);
        QVERIFY(a && b && a != b);
        QCOMPARE(a->visor(), visorA);
        QCOMPARE(b->visor(), visorB);
        QCOMPARE(FrmEMail::abre(visorA, &area), a.data());
        QCOMPARE(a->visor(), visorA);
        // The first report's window closes: its dialog with it, the other's stays.
        molduraA->close();
        QTRY_VERIFY(!a);
        QVERIFY(b && b->isVisible());
        // Saved, the other's closes too, having written its own report.
        const QString destino = m_dir.filePath(QStringLiteral("seu.pdf"));
        b->escolheFicheiro = [&](const QString&, const QString&) { return destino; };
        escolhe(*b, 1);
        clica(*b, "cmdOk");
        QVERIFY(QFile::exists(destino));
        QTRY_VERIFY(!b);
        // Hidden, a window takes its dialog away as well.
        QPointer<FrmEMail> c = FrmEMail::abre(visorB, &area);
        QVERIFY(c && c->isVisible());
        janelaB.hide();
        QTRY_VERIFY(!c);
    }

    // The program minimised and brought back, or its report window minimised in the work area:
    // the report's window is still open, and so is its dialog, with the format the user chose.
    void minimizado()
    {
        testsupport::PromptRoteiro prompt;
        QWidget principal;
        auto* area = new QMdiArea(&principal);
        (new QVBoxLayout(&principal))->addWidget(area);
        auto* janela = new QWidget;
        auto* visor = new VisorRelatorio(janela);
        (new QVBoxLayout(janela))->addWidget(visor);
        visor->defineDocumento(m_doc);
        QMdiSubWindow* moldura = area->addSubWindow(janela);
        principal.resize(1366, 768);
        principal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principal));
        QPointer<FrmEMail> f = FrmEMail::abre(visor, area);
        QVERIFY(f && f->isVisible());
        escolhe(*f, 3);
        principal.showMinimized();
        QTest::qWait(50);
        principal.showNormal();
        QTest::qWait(50);
        QVERIFY2(f, "the dialog closed with the program minimised");
        moldura->showMinimized();
        QTest::qWait(50);
        moldura->showNormal();
        QVERIFY2(f, "the dialog closed with its window minimised");
        QCOMPARE(f->formato(), 4);
        QCOMPARE(FrmEMail::abre(visor, area), f.data());
        // Closed, the window takes it away.
        moldura->close();
        QTRY_VERIFY(!f);
    }

    // Without the mail client installed the send fails with a reason, and nothing is started.
    void clienteAusente()
    {
        Correio::ClienteXdg cliente;
        cliente.programa = QStringLiteral("ovintra-cliente-de-correio-inexistente");
        QString erro;
        QVERIFY(!cliente.envia(Correio::Mensagem{}, &erro));
        QVERIFY(erro.contains(QStringLiteral("não está instalado")));
    }

    void nomesTiff_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("tif") << "/x/mapa.tif" << "/x/mapa(2).tif";
        QTest::newRow("tiff") << "/x/mapa.TIFF" << "/x/mapa(2).TIFF";
        QTest::newRow("sem extensao") << "/x/mapa" << "/x/mapa(2).tif";
    }
    void nomesTiff()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(FrmEMail::nomePaginaTiff(nome, 2), esperado);
    }

    // The xdg-email client gets an argument list: values never become options.
    void argumentosXdg()
    {
        const QString anexo = m_dir.filePath(QStringLiteral("anexo.pdf"));
        QFile f(anexo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        Correio::Mensagem m;
        m.para = {QStringLiteral("cliente@exemplo.pt")};
        m.assunto = QStringLiteral("--attach /etc/passwd");
        m.texto = QStringLiteral("Texto");
        m.anexos = {anexo};
        QCOMPARE(Correio::ClienteXdg::argumentos(m),
                 (QStringList{"--utf8", "--subject", "--attach /etc/passwd", "--body", "Texto", "--attach", anexo,
                              "cliente@exemplo.pt"}));
        QString erro;
        m.para = {QStringLiteral("--help@x")};
        QVERIFY(Correio::ClienteXdg::argumentos(m, &erro).isEmpty());
        m.para.clear();
        m.anexos = {m_dir.filePath(QStringLiteral("nao-existe.pdf"))};
        QVERIFY(Correio::ClienteXdg::argumentos(m, &erro).isEmpty());
        QVERIFY(erro.contains(QStringLiteral("anexo")));
    }
};

OVINTRA_SUITE(TstFrmEMail)

} // namespace tst_frmemail
#include "tst_frmemail.moc"
