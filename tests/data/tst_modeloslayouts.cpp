// Every document type of a new company names a layout that the program ships, and it loads.
#include "data/Esquema.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "platform/relatorios/LayoutXml.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_modeloslayouts {

// Takes the rows that fill a new company's tables, keeps those of vreldocstk and resolves each
// non-empty DOC_DRIVER to a file in the source tree's layouts folder, then parses it. A failure
// shows the layout's name and, for a file that does not load, the parser's error.
class TstModelosLayouts : public QObject {
    Q_OBJECT
private slots:
    void tiposComLayout()
    {
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        int tipos = 0;
        for (const Esquema::LinhaModelo& l : Esquema::linhasModeloEmpresa()) {
            if (l.tabela.compare(QLatin1String("vreldocstk"), Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype i = l.colunas.indexOf(QStringLiteral("DOC_DRIVER"));
            QVERIFY(i >= 0);
            const QString layout = l.valores.at(i).toString();
            if (layout.isEmpty())
                continue;
            ++tipos;
            const QString ficheiro = Movimentos::ficheiroLayout(pasta, layout);
            QVERIFY2(!ficheiro.isEmpty(), qPrintable(layout));
            QString erro;
            QVERIFY2(Relatorios::LayoutXml::le(ficheiro, &erro).has_value(), qPrintable(layout + QStringLiteral(": ") + erro));
        }
        // Keeps the test from passing on nothing: if no row matched the table, or the drivers came
        // out empty, the loop would check no layout.
        QVERIFY(tipos >= 8);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstModelosLayouts)

} // namespace tst_modeloslayouts
#include "tst_modeloslayouts.moc"
