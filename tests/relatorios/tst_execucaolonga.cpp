// Long report runs: pages handed out while the rows are still being read, a cancel that
// leaves no pages and no file, a source that fails half-way telling its message, and the
// exports' own cancel.
#include "data/ConsultaLayout.h"
#include "Listagem.h"

#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/Suites.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_execucaolonga {

using namespace Relatorios;

using listagem::spools;

// Rows 1..total made a chunk at a time, counting what was read; a failure at falhaEm.
struct Gerador {
    qint64 total = 0;
    qint64 lidas = 0;
    qint64 falhaEm = -1;
    size_t maiorBloco = 0;

    std::unique_ptr<FonteBlocos> fonte()
    {
        return std::make_unique<FonteBlocos>(QStringList{QStringLiteral("N"), QStringLiteral("G"), QStringLiteral("V")},
                                             [this](std::vector<QVariantList>& bloco, QString& erro) {
                                                 while (lidas < total && bloco.size() < 1000) {
                                                     if (lidas == falhaEm) {
                                                         erro = QStringLiteral("Erro de leitura: a ligação ao servidor perdeu-se.");
                                                         return false;
                                                     }
                                                     ++lidas;
                                                     bloco.push_back({lidas, lidas / 50, 1.0});
                                                 }
                                                 maiorBloco = std::max(maiorBloco, bloco.size());
                                                 return !bloco.empty();
                                             });
    }
};

class TstExecucaoLonga : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_tmpAntes;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The pages' spool files go to this test's own folder, where they can be counted.
        m_tmpAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    void cleanupTestCase() { qputenv("TMPDIR", m_tmpAntes); }

    // Over 200,000 rows page 1 reaches the listener when few rows have been read; it shows
    // "Página 1 de …" until the run ends, and the final count after. The rows come a chunk
    // at a time.
    void paginaAntesDaUltimaLinha()
    {
        Gerador g;
        g.total = 200000;
        auto fonte = g.fonte();
        MotorRelatorio motor(listagem::longa());
        qint64 lidasNaPrimeira = -1;
        QString rodapeNaPrimeira;
        std::shared_ptr<Documento> vista;
        motor.aoFazerPagina = [&](int paginas) {
            if (paginas != 1)
                return;
            lidasNaPrimeira = g.lidas;
            vista = motor.documento();
            QCOMPARE(vista->paginas(), 1);
            QVERIFY(!vista->completo());
            for (const Comando& c : vista->pagina(0).comandos)
                if (c.tardio)
                    rodapeNaPrimeira = vista->textoFinal(c);
        };
        auto doc = motor.executa(*fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QVERIFY2(lidasNaPrimeira > 0 && lidasNaPrimeira <= 1000, qPrintable(QString::number(lidasNaPrimeira)));
        QCOMPARE(g.lidas, g.total);
        QCOMPARE(g.maiorBloco, size_t(1000));
        QCOMPARE(rodapeNaPrimeira, QStringLiteral("Página 1 de …"));
        QCOMPARE(vista, doc);
        QVERIFY(doc->completo());
        QCOMPARE(motor.linhasLidas(), qint64(200000));
        const int n = doc->paginas();
        QVERIFY(n > 3000);
        const QString ultima = Exportacao::linhasTexto(*doc, n - 1).join(QLatin1Char('\n'));
        QVERIFY2(ultima.contains(QStringLiteral("Página %1 de %1").arg(n)), qPrintable(ultima));
        QVERIFY(ultima.contains(QString::fromUtf8("200\u00a0000,00")));   // the report total
        QVERIFY(Exportacao::linhasTexto(*doc, 0).join(QString()).contains(QStringLiteral("Página 1 de %1").arg(n)));
    }

    // A cancel half-way, between two steps or from a page's listener inside a step, leaves the
    // document handed out empty and no spool file; the statement's source is not read further.
    void cancelaAMeio_data()
    {
        QTest::addColumn<bool>("dentroDoPasso");
        QTest::newRow("entre passos") << false;
        QTest::newRow("dentro de um passo") << true;
    }
    void cancelaAMeio()
    {
        QFETCH(bool, dentroDoPasso);
        Gerador g;
        g.total = 200000;
        auto fonte = g.fonte();
        MotorRelatorio motor(listagem::longa());
        if (dentroDoPasso)
            motor.aoFazerPagina = [&](int paginas) {
                if (paginas == 20)
                    motor.cancela();
            };
        QVERIFY(motor.comeca(*fonte));
        const auto doc = motor.documento();
        bool mais = true;
        while (mais && doc->paginas() < 20)
            mais = motor.avanca(100);
        if (!dentroDoPasso) {
            QVERIFY(mais);
            QVERIFY(doc->bytesGuardados() > 0);
            motor.cancela();
        }
        QVERIFY(!motor.avanca(100));
        QVERIFY(motor.cancelado());
        QVERIFY(!motor.aCorrer());
        QCOMPARE(doc->paginas(), 0);
        QCOMPARE(doc->bytesGuardados(), qint64(0));
        QVERIFY(!motor.documento());
        QCOMPARE(motor.erro(), mensagemInterrupcao());
        QCOMPARE(spools(m_dir.path()), 0);
        QVERIFY(g.lidas < g.total);
        const qint64 lidas = g.lidas;
        QVERIFY(!motor.avanca(100));
        QCOMPARE(g.lidas, lidas);
    }

    // A source that fails half-way ends the run with its message and no pages: a grid-style
    // source, and a statement that the database stops at its 5001st row.
    void fonteQueFalha()
    {
        {
            Gerador g;
            g.total = 10000;
            g.falhaEm = 5000;
            auto fonte = g.fonte();
            CorridaRelatorio corrida(PreparacaoRelatorio{listagem::longa(), std::move(fonte), nullptr, {}});
            QSignalSpy falhou(&corrida, &CorridaRelatorio::falhou);
            const auto r = corrida.executaAteAoFim();
            QVERIFY(!r);
            QCOMPARE(r.mensagem, QStringLiteral("Erro de leitura: a ligação ao servidor perdeu-se."));
            QCOMPARE(falhou.count(), 1);
            QCOMPARE(falhou.first().first().toString(), r.mensagem);
            QVERIFY(!corrida.documento());
            QCOMPARE(spools(m_dir.path()), 0);
        }
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("falha"));
            bd.setDatabaseName(m_dir.filePath(QStringLiteral("falha.db")));
            QVERIFY(bd.open());
            const QString sql = QStringLiteral(
                "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 10000) "
                "SELECT n AS N, n / 50 AS G, CASE WHEN n > 5000 THEN abs(-9223372036854775807 - 1) ELSE 1 END AS V FROM s");
            FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(bd), sql);
            int paginas = 0;
            MotorRelatorio motor(listagem::longa());
            motor.aoFazerPagina = [&](int n) { paginas = n; };
            QVERIFY(!motor.executa(fonte));
            QVERIFY(paginas > 10);   // pages were made before the failure...
            QVERIFY2(motor.erro().contains(QStringLiteral("integer overflow")), qPrintable(motor.erro()));
            QVERIFY(!motor.documento());   // ...and none is left
            QCOMPARE(spools(m_dir.path()), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("falha"));
    }

    // An export cancelled half-way leaves no file, and a file that was there before stays as
    // it was; an export of a report still running is refused.
    void exportacaoCancelada_data()
    {
        QTest::addColumn<int>("formato");
        QTest::newRow("html") << int(Exportacao::Formato::Html);
        QTest::newRow("pdf") << int(Exportacao::Formato::Pdf);
        QTest::newRow("rtf") << int(Exportacao::Formato::Rtf);
        QTest::newRow("tiff") << int(Exportacao::Formato::Tiff);
        QTest::newRow("texto") << int(Exportacao::Formato::Texto);
        QTest::newRow("folha") << int(Exportacao::Formato::Folha);
    }
    void exportacaoCancelada()
    {
        QFETCH(int, formato);
        Gerador g;
        g.total = 600;
        auto fonte = g.fonte();
        MotorRelatorio motor(listagem::longa());
        const auto doc = motor.executa(*fonte);
        QVERIFY(doc);
        QVERIFY(doc->paginas() >= 6);
        QTemporaryDir pasta;
        const QString ficheiro = pasta.filePath(QStringLiteral("relatorio"));
        int chamadas = 0;
        auto progresso = [&](int feitos, int total) {
            ++chamadas;
            return !(feitos >= total / 2);
        };
        QString erro = QStringLiteral("x");
        bool ok = false;
        if (formato == int(Exportacao::Formato::Tiff)) {
            QStringList nomes;
            for (int p = 1; p <= doc->paginas(); ++p)
                nomes << pasta.filePath(QStringLiteral("pagina%1.tif").arg(p));
            ok = Exportacao::tiffs(*doc, nomes, false, &erro, progresso);
        } else {
            QFile antes(ficheiro);
            QVERIFY(antes.open(QIODevice::WriteOnly));
            antes.write("anterior");
            antes.close();
            ok = Exportacao::exporta(*doc, static_cast<Exportacao::Formato>(formato), ficheiro, &erro, progresso);
        }
        QVERIFY(!ok);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(chamadas >= 2);
        QStringList restam = QDir(pasta.path()).entryList(QDir::Files);
        if (formato == int(Exportacao::Formato::Tiff)) {
            QVERIFY2(restam.isEmpty(), qPrintable(restam.join(QLatin1Char(' '))));
        } else {
            QCOMPARE(restam, QStringList{QStringLiteral("relatorio")});
            QFile f(ficheiro);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("anterior"));
        }

        // A document whose run has not ended is not exported.
        Gerador g2;
        g2.total = 5000;
        auto fonte2 = g2.fonte();
        MotorRelatorio aCorrer(listagem::longa());
        QVERIFY(aCorrer.comeca(*fonte2));
        QVERIFY(aCorrer.avanca(200));
        QVERIFY(aCorrer.documento()->paginas() > 0);
        QVERIFY(!Exportacao::pdf(*aCorrer.documento(), pasta.filePath(QStringLiteral("x.pdf")), &erro));
        QCOMPARE(erro, QStringLiteral("O relatório ainda não terminou."));
        QVERIFY(!QFile::exists(pasta.filePath(QStringLiteral("x.pdf"))));
    }

    // Texts drawn from the cache of laid-out texts land where drawText puts them: the same
    // page to PDF both ways gives the same words at the same places; on an image, the same
    // pixels. Right, centred and left alignment, a text wider than its box (clipped), a
    // wrapped text (drawn the usual way).
    void textosDesenhadosComoDrawText()
    {
        Gerador g;
        g.total = 120;
        auto fonte = g.fonte();
        Relatorio r = listagem::longa();
        Controlo largo = texto(QStringLiteral("LLargo"), 6000, 0, 600, 300, QStringLiteral("Um texto mais largo do que a caixa"));
        r.cabecalhoPagina.adiciona(largo);
        Controlo centro = texto(QStringLiteral("LCentro"), 2000, 0, 3000, 300, QStringLiteral("Ao centro"));
        centro.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
        r.cabecalhoPagina.adiciona(centro);
        Controlo quebra = texto(QStringLiteral("LQuebra"), 0, 0, 900, 300, QStringLiteral("Texto que quebra em linhas"));
        quebra.quebraLinhas = true;
        r.rodapeRelatorio.adiciona(quebra);
        MotorRelatorio motor(r);
        const auto doc = motor.executa(*fonte);
        QVERIFY(doc);

        auto imagem = [&](bool comCache) {
            QImage img(qCeil(doc->largura() / 10), qCeil(doc->altura() / 10), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.scale(0.1, 0.1);
            TextosDesenhados textos;
            for (int i = 0; i < doc->paginas(); ++i)
                doc->desenha(p, i, comCache ? &textos : nullptr);
            return img;
        };
        QCOMPARE(imagem(true), imagem(false));

        auto pdf = [&](bool comCache) {
            const QString ficheiro = m_dir.filePath(comCache ? QStringLiteral("com.pdf") : QStringLiteral("sem.pdf"));
            {
                QPdfWriter w(ficheiro);
                w.setPageSize(QPageSize(QSizeF(doc->largura() / 20.0, doc->altura() / 20.0), QPageSize::Point));
                w.setPageMargins(QMarginsF(0, 0, 0, 0));
                w.setResolution(1440);
                QPainter p(&w);
                TextosDesenhados textos;
                for (int i = 0; i < doc->paginas(); ++i) {
                    if (i > 0)
                        w.newPage();
                    doc->desenha(p, i, comCache ? &textos : nullptr);
                }
            }
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), ficheiro, QStringLiteral("-")});
            pdftotext.waitForFinished(30000);
            return QString::fromUtf8(pdftotext.readAllStandardOutput()).section(QStringLiteral("<body>"), 1);
        };
        const QString com = pdf(true);
        QVERIFY(com.contains(QStringLiteral(">Página</word>")));
        QCOMPARE(com, pdf(false));
    }

    // The pages read back exactly as they were laid out: whole and fractional places, numbers
    // of every kind (spreadsheets keep them), colours, links and the page-count mark.
    void paginaCompacta()
    {
        Documento doc(11906, 16838, QStringLiteral("t"));
        Pagina p;
        Comando a;
        a.rect = QRectF(720, 1020.5, 1500, 250);
        a.texto = QStringLiteral("Çédula ñ € 1.234,50");
        a.fonte = doc.indiceFonte(Fonte{QStringLiteral("Arial"), 9, true, false, false});
        a.valor = 1234.5;
        a.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        a.ligacao = QStringLiteral("=x");
        p.comandos.push_back(a);
        Comando b;
        b.tipo = Comando::Caixa;
        b.rect = QRectF(-10, 0, 3000.25, 0);
        b.fundo = qRgba(1, 2, 3, 4);
        b.cor = qRgb(200, 0, 0);
        b.espessura = 7.5;
        p.comandos.push_back(b);
        Comando c;
        c.texto = QStringLiteral("Página 3 de ") + marcaTotalPaginas();
        c.tardio = true;
        c.valor = qlonglong(-5);
        c.quebra = c.borda = true;
        p.comandos.push_back(c);
        Comando d;
        d.valor = 7;
        d.rico = true;
        d.texto = QStringLiteral("<b>x</b>");
        p.comandos.push_back(d);
        QVERIFY(doc.acrescenta(p));
        QVERIFY(doc.acrescenta(Pagina{}));
        const Pagina lida = doc.pagina(0);
        QCOMPARE(lida.comandos.size(), size_t(4));
        for (size_t i = 0; i < 4; ++i) {
            const Comando& o = p.comandos[i];
            const Comando& l = lida.comandos[i];
            QCOMPARE(l.tipo, o.tipo);
            QCOMPARE(l.rect, o.rect);
            QCOMPARE(l.texto, o.texto);
            QCOMPARE(l.fonte, o.fonte);
            QCOMPARE(l.cor, o.cor);
            QCOMPARE(l.fundo, o.fundo);
            QCOMPARE(l.alinhamento, o.alinhamento);
            QCOMPARE(l.quebra, o.quebra);
            QCOMPARE(l.borda, o.borda);
            QCOMPARE(l.espessura, o.espessura);
            QCOMPARE(l.valor, o.valor);
            QCOMPARE(l.valor.typeId(), o.valor.typeId());
            QCOMPARE(l.tardio, o.tardio);
            QCOMPARE(l.rico, o.rico);
            QCOMPARE(l.ligacao, o.ligacao);
        }
        QCOMPARE(doc.pagina(1).comandos.size(), size_t(0));
        QCOMPARE(doc.textoFinal(lida.comandos[2]), QStringLiteral("Página 3 de …"));
        doc.defineCompleto();
        QCOMPARE(doc.textoFinal(lida.comandos[2]), QStringLiteral("Página 3 de 2"));
    }
};

OVINTRA_SUITE(TstExecucaoLonga)

} // namespace tst_execucaolonga
#include "tst_execucaolonga.moc"
