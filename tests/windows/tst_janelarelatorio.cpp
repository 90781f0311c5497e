// The report window helper: a long run shows page 1 while it goes on, its progress moves and
// "Cancelar" stops it; "Exportar" only after a complete run; a failing source is told and the
// viewer shows again what it showed; closing the window during a run cancels it.
#include "windows/JanelaRelatorio.h"

#include "base/Dinheiro.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "relatorios/Listagem.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace tst_janelarelatorio {

using namespace Relatorios;

// Rows 1..total, a chunk of 500 at a time; a failure after falhaEm rows.
struct Fonte {
    qint64 total = 0;
    qint64 falhaEm = -1;
    std::shared_ptr<qint64> lidas = std::make_shared<qint64>(0);

    ResultadoDe<PreparacaoRelatorio> preparacao() const
    {
        const qint64 n = total, falha = falhaEm;
        auto contador = lidas;
        auto leitor = [n, falha, contador](std::vector<QVariantList>& bloco, QString& erro) {
            while (*contador < n && bloco.size() < 500) {
                if (*contador == falha) {
                    erro = QStringLiteral("Lost connection to server during query");
                    return false;
                }
                ++*contador;
                bloco.push_back({*contador, *contador / 50, 1.0});
            }
            return !bloco.empty();
        };
        PreparacaoRelatorio p;
        p.relatorio = listagem::longa();
        p.definicao = std::make_unique<FonteBlocos>(QStringList{QStringLiteral("N"), QStringLiteral("G"), QStringLiteral("V")},
                                                    leitor);
        return p;
    }
};

// A report window as the program's are made: its filters, "Ver", "Exportar", and the helper.
class Janela : public QWidget {
public:
    Fonte fonte;
    int preparacoes = 0;
    QPushButton* ver = nullptr;
    QPushButton* exportar = nullptr;
    Janelas::JanelaRelatorio* relatorio = nullptr;

    Janela()
    {
        auto* l = new QVBoxLayout(this);
        ver = new QPushButton(QStringLiteral("Ver"), this);
        ver->setObjectName(QStringLiteral("CmdVer"));
        exportar = new QPushButton(QStringLiteral("Exportar"), this);
        exportar->setObjectName(QStringLiteral("CmdExportar"));
        relatorio = new Janelas::JanelaRelatorio(this);
        l->addWidget(ver);
        l->addWidget(exportar);
        l->addWidget(relatorio, 1);
        relatorio->defineExportar(exportar);
        relatorio->defineVer(ver, [this] {
            ++preparacoes;
            return fonte.preparacao();
        });
        resize(900, 700);
    }
};

using listagem::spools;

class TstJanelaRelatorio : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_tmpAntes;

    // A short report run to its end in the window.
    static void correAteAoFim(Janela& j, qint64 linhas)
    {
        j.fonte = Fonte{};
        j.fonte.total = linhas;
        QSignalSpy terminada(j.relatorio, &Janelas::JanelaRelatorio::terminada);
        QTest::mouseClick(j.ver, Qt::LeftButton);
        QVERIFY(terminada.wait(20000) || terminada.count() == 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tmpAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    void cleanupTestCase() { qputenv("TMPDIR", m_tmpAntes); }

    // Page 1 shows while the run goes; the rows read and pages made move; "Ver" and
    // "Exportar" wait; "Cancelar" stops the run and the viewer shows the report it showed.
    void mostraEnquantoCorreECancela()
    {
        testsupport::PromptRoteiro prompt;
        Janela j;
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        correAteAoFim(j, 120);
        const auto anterior = j.relatorio->visor()->documento();
        QVERIFY(anterior && anterior->completo());
        QCOMPARE(anterior->paginas(), 3);
        j.relatorio->visor()->irParaPagina(1);
        QVERIFY(j.exportar->isEnabled());

        j.fonte = Fonte{};
        j.fonte.total = 2000000;
        QSignalSpy cancelada(j.relatorio, &Janelas::JanelaRelatorio::cancelada);
        QTest::mouseClick(j.ver, Qt::LeftButton);
        QVERIFY(j.relatorio->aCorrer());
        QVERIFY(!j.ver->isEnabled());
        QVERIFY(!j.exportar->isEnabled());
        QVERIFY(j.relatorio->botaoCancelar()->isVisible());
        QVERIFY(j.relatorio->botaoCancelar()->isEnabled());

        // Page 1 of the new run while it goes on, its count not yet known.
        QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->visor()->documento() != anterior, 10000);
        const auto novo = j.relatorio->visor()->documento();
        QVERIFY(!novo->completo());
        QCOMPARE(j.relatorio->visor()->paginaActual(), 0);
        QVERIFY(*j.fonte.lidas < j.fonte.total);
        const qint64 lidas = j.relatorio->linhasLidas();
        QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->linhasLidas() > lidas + 1000, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->paginasFeitas() > 5, 10000);
        QVERIFY(j.relatorio->textoProgresso()->text().contains(QStringLiteral("linhas lidas")));
        {
            // The counts grouped as the money module groups every number (from five digits on).
            QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->linhasLidas() >= 10000, 20000);
            const QRegularExpression forma(QStringLiteral("^A preparar o relatório: ([0-9\u00a0]+) linhas lidas, ([0-9\u00a0]+) páginas$"));
            const QRegularExpressionMatch m = forma.match(j.relatorio->textoProgresso()->text());
            QVERIFY2(m.hasMatch(), qPrintable(j.relatorio->textoProgresso()->text()));
            for (int g = 1; g <= 2; ++g) {
                const QString n = m.captured(g);
                QCOMPARE(n, Dinheiro::agrupaMilhares(QString(n).remove(QChar(Dinheiro::kSeparadorMilhares))));
            }
            QVERIFY(m.captured(1).contains(QChar(Dinheiro::kSeparadorMilhares)));
        }
        auto* spin = j.relatorio->visor()->findChild<QSpinBox*>();
        QVERIFY(spin);
        QTRY_VERIFY(spin->suffix().endsWith(QStringLiteral("…")));
        QVERIFY(j.relatorio->aCorrer());

        QTest::mouseClick(j.relatorio->botaoCancelar(), Qt::LeftButton);
        QCOMPARE(cancelada.count(), 1);
        QVERIFY(!j.relatorio->aCorrer());
        QCOMPARE(j.relatorio->visor()->documento(), anterior);
        QCOMPARE(j.relatorio->visor()->paginaActual(), 1);
        QCOMPARE(novo->paginas(), 0);
        QVERIFY(!j.relatorio->botaoCancelar()->isVisible());
        QVERIFY(j.ver->isEnabled());
        QVERIFY(j.exportar->isEnabled());   // the report shown is the complete one of before
        const qint64 lidasAoCancelar = *j.fonte.lidas;
        QVERIFY(lidasAoCancelar < j.fonte.total);
        QTest::qWait(100);
        QCOMPARE(*j.fonte.lidas, lidasAoCancelar);   // nothing reads on
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(spools(m_dir.path()), 0);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A run to its end: "Página N de M" complete, "Exportar" enabled; a first run with nothing
    // shown before, cancelled, leaves the viewer empty and "Exportar" off.
    void terminaEExportar()
    {
        testsupport::PromptRoteiro prompt;
        Janela j;
        j.show();
        QVERIFY(!j.exportar->isEnabled());
        j.fonte.total = 1000000;
        QTest::mouseClick(j.ver, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->visor()->temRelatorio(), 10000);
        j.relatorio->cancela();
        QVERIFY(!j.relatorio->visor()->temRelatorio());
        QVERIFY(!j.exportar->isEnabled());

        QSignalSpy terminada(j.relatorio, &Janelas::JanelaRelatorio::terminada);
        j.fonte = Fonte{};
        j.fonte.total = 3000;
        QTest::mouseClick(j.ver, Qt::LeftButton);
        QVERIFY(terminada.wait(20000));
        const auto doc = j.relatorio->visor()->documento();
        QVERIFY(doc && doc->completo());
        QCOMPARE(*j.fonte.lidas, qint64(3000));
        QCOMPARE(j.relatorio->linhasLidas(), qint64(3000));
        const int n = doc->paginas();
        QVERIFY(n > 1);
        QCOMPARE(j.relatorio->paginasFeitas(), n);
        bool rodape = false;
        for (const Comando& c : doc->pagina(0).comandos)
            rodape = rodape || (c.tardio && doc->textoFinal(c) == QStringLiteral("Página 1 de %1").arg(n));
        QVERIFY(rodape);
        QCOMPARE(j.relatorio->visor()->findChild<QSpinBox*>()->suffix(), QStringLiteral(" / %1").arg(n));
        QVERIFY(j.exportar->isEnabled());
        QVERIFY(j.ver->isEnabled());
        QVERIFY(!j.relatorio->botaoCancelar()->isVisible());
        QVERIFY(j.relatorio->erro().isEmpty());
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A source that fails half-way: its message is told (never an empty report), and the
    // viewer shows the report it showed before. A preparation that fails is told the same way.
    void falhaDaFonte()
    {
        testsupport::PromptRoteiro prompt;
        Janela j;
        j.show();
        correAteAoFim(j, 120);
        const auto anterior = j.relatorio->visor()->documento();
        QVERIFY(anterior);

        QSignalSpy falhou(j.relatorio, &Janelas::JanelaRelatorio::falhou);
        j.fonte = Fonte{};
        j.fonte.total = 100000;
        j.fonte.falhaEm = 20000;
        QTest::mouseClick(j.ver, Qt::LeftButton);
        QVERIFY(falhou.wait(20000));
        QCOMPARE(falhou.first().first().toString(), QStringLiteral("Lost connection to server during query"));
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("Lost connection to server during query")));
        QCOMPARE(j.relatorio->visor()->documento(), anterior);
        QVERIFY(!j.relatorio->aCorrer());
        QVERIFY(j.ver->isEnabled());

        prompt.limpa();
        j.relatorio->corre(Resultado::falha(QStringLiteral("no such table: vendas")));
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("no such table: vendas")));
        QCOMPARE(j.relatorio->erro(), QStringLiteral("no such table: vendas"));
        QCOMPARE(j.relatorio->visor()->documento(), anterior);
    }

    // Closing the window during a run cancels it; destroying the window during a run leaves
    // nothing running on it.
    void fechaDuranteACorrida()
    {
        testsupport::PromptRoteiro prompt;
        std::shared_ptr<qint64> lidas;
        {
            Janela j;
            j.show();
            j.fonte.total = 2000000;
            lidas = j.fonte.lidas;
            QSignalSpy cancelada(j.relatorio, &Janelas::JanelaRelatorio::cancelada);
            QTest::mouseClick(j.ver, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(j.relatorio->paginasFeitas() > 2, 10000);
            QVERIFY(j.close());
            QCOMPARE(cancelada.count(), 1);
            QVERIFY(!j.relatorio->aCorrer());
        }
        const qint64 depoisDeFechar = *lidas;
        {
            auto* j = new Janela;
            j->show();
            j->fonte.total = 2000000;
            lidas = j->fonte.lidas;
            QTest::mouseClick(j->ver, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(j->relatorio->paginasFeitas() > 2, 10000);
            delete j;
        }
        const qint64 depoisDeDestruir = *lidas;
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(*lidas, depoisDeDestruir);
        QVERIFY(depoisDeFechar < 2000000);
        QCOMPARE(spools(m_dir.path()), 0);
        QVERIFY(prompt.mostrados().isEmpty());
    }
};

OVINTRA_SUITE(TstJanelaRelatorio)

} // namespace tst_janelarelatorio
#include "tst_janelarelatorio.moc"
