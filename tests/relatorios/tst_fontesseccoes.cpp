// The report model's builders and the report fonts: a control or group kept by reference while
// more are added stays the one stored, and the layouts' Windows families print with the free
// families of their metrics, whatever the desk's own fonts.
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/FontesRelatorio.h"
#include "platform/relatorios/Relatorio.h"
#include "support/Suites.h"

#include <QFontInfo>
#include <QTest>

namespace tst_fontesseccoes {

using namespace Relatorios;

class TstFontesSeccoes : public QObject {
    Q_OBJECT
private slots:
    // A builder keeps what adiciona and adicionaGrupo hand back and writes through it after
    // adding many more: the write lands on the stored control and group.
    void referenciasGuardadas()
    {
        Relatorio r;
        Controlo primeiro;
        primeiro.nome = QStringLiteral("Primeiro");
        Controlo& guardado = r.cabecalhoPagina.adiciona(primeiro);
        Grupo& grupo = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("a"));
        Controlo& noGrupo = grupo.cabecalho.adiciona(primeiro);
        for (int i = 0; i < 200; ++i) {
            Controlo c;
            c.nome = QStringLiteral("C%1").arg(i);
            r.cabecalhoPagina.adiciona(c);
            grupo.cabecalho.adiciona(c);
            r.adicionaGrupo(QStringLiteral("Group%1").arg(i + 2), QStringLiteral("a"));
        }
        guardado.visivel = false;
        guardado.texto = QStringLiteral("escrito depois");
        grupo.campoQuebra = QStringLiteral("b");
        noGrupo.visivel = false;
        QCOMPARE(r.cabecalhoPagina.controlos.size(), size_t(201));
        QVERIFY(!r.cabecalhoPagina.controlo(QStringLiteral("Primeiro"))->visivel);
        QCOMPARE(r.cabecalhoPagina.controlo(QStringLiteral("Primeiro"))->texto, QStringLiteral("escrito depois"));
        QCOMPARE(r.grupo(QStringLiteral("Group1"))->campoQuebra, QStringLiteral("b"));
        QVERIFY(!r.grupo(QStringLiteral("Group1"))->cabecalho.controlo(QStringLiteral("Primeiro"))->visivel);
        QVERIFY(r.grupo(QStringLiteral("Group1"))->cabecalho.controlo(QStringLiteral("C0"))->visivel);
    }

    void familias_data()
    {
        QTest::addColumn<QString>("pedida");
        QTest::addColumn<QString>("desenhada");
        QTest::newRow("nenhuma") << QString() << "Liberation Sans";
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("arial em minúsculas") << "arial" << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
        QTest::newRow("outra") << "Tahoma" << "Tahoma";
    }
    // The family named, and the one Qt really draws with: the free family's own file, not a
    // substitute the desk's font configuration picks.
    void familias()
    {
        QFETCH(QString, pedida);
        QFETCH(QString, desenhada);
        QCOMPARE(familiaRelatorio(pedida), desenhada);
        if (desenhada.startsWith(QLatin1String("Liberation"))) {
            for (const bool negrito : {false, true}) {
                Fonte f;
                f.familia = pedida;
                f.negrito = negrito;
                const QFontInfo info(fonteEmTwips(f));
                QCOMPARE(info.family(), desenhada);
                QCOMPARE(info.bold(), negrito);
            }
        }
    }
};

OVINTRA_SUITE(TstFontesSeccoes)

} // namespace tst_fontesseccoes
#include "tst_fontesseccoes.moc"
