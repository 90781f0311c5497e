// The figures a report prints stand apart from their neighbours at the largest amounts the
// program takes: the documents journal, built in code, with every amount of a document (gross,
// discounts, each VAT bucket's base and VAT, the total) at the largest the columns hold beside a
// rate, the currency and the next column, its group and final totals among them: no two texts on
// one line touch or overlap as the pages lay them out, and pdftotext -layout reads every figure of
// the PDF as a word of its own. The preview at 1366×768 is saved as a picture in the folder
// OVINTRA_SHOTS_DIR names, when it names one.
// OVINTRA_USES_MARIADB
#include "data/listagens/DiarioDocumentos.h"
#include "data/listagens/RelatoriosContas.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/ContasTeste.h"
#include "support/DiariosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"
#include "support/TextosApartados.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tst_numerosapartados {

using namespace Listagens;
using namespace diariosteste;

class TstNumerosApartados : public QObject {
    Q_OBJECT

private slots:
    void diarioDocumentosMaioresValores_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void diarioDocumentosMaioresValores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        // An invoice of the largest amounts, rates of one and of three digits beside their VAT;
        // a credit note larger than what the invoices add up to, so that the final totals are
        // negative and as long.
        const double maior = 999999999999.99;
        QList<Balde> baldes;
        for (const double tx : {6.0, 23.0, 100.0, 13.0, 0.0, 6.0, 23.0, 100.0, 13.0})
            baldes << Balde{maior, tx, maior};
        const CabDiario cs[] = {
            {1, 901, "999999999", 2, maior, maior, baldes, 1.0, 0, maior, maior, 1, 999999999,
             "Cliente de nome muito comprido que enche a coluna toda"},
            {2, 901, "2", 3, 1164686688.79, 1164686688.79, {{1164686688.79, 6, 69881201.33}}},
            {3, 902, "1", 4, 998765432054.26, 998765432054.26, {{998765432054.26, 23, 229716049372.48}}},
        };
        for (const CabDiario& c : cs)
            QVERIFY(cabecalho(db, c));
        FiltroDiarioDocumentos f;
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 15);
        f.temTipos = true;
        f.doTipo = 901;
        f.aoTipo = 903;
        f.movimento = 1;
        f.moedaActiva = 1;
        f.cambioActivo = 1;
        f.empresa = QStringLiteral("Empresa Teste");
        f.hoje = QDate(2026, 3, 15);
        auto doc = listagensteste::corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        const QStringList t = listagensteste::textos(*doc);
        QVERIFY2(t.contains(QStringLiteral("999\u00a0999\u00a0999\u00a0999,99")), qPrintable(t.join(QLatin1Char('|'))));
        QVERIFY2(t.contains(QStringLiteral("69\u00a0881\u00a0201,33")), qPrintable(t.join(QLatin1Char('|'))));

        const QStringList tocam = testsupport::textosQueSeTocam(*doc);
        QVERIFY2(tocam.isEmpty(), qPrintable(QStringLiteral("\n") + tocam.join(QLatin1Char('\n'))));

        // Every figure printed is a word of its own in the PDF's text.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = testsupport::textoDoPdf(*doc, dir.filePath(QStringLiteral("diario.pdf")));
        QVERIFY(!pdf.isEmpty());
        static const QRegularExpression figura(QStringLiteral("^-?[0-9][0-9\u00a0]*(,[0-9]+)?$"));
        QStringList figuras;
        for (const QString& x : t)
            if (figura.match(x).hasMatch())
                figuras << x;
        QVERIFY(figuras.size() > 20);
        const QStringList juntos = testsupport::juntosNoPdf(pdf, figuras);
        QVERIFY2(juntos.isEmpty(), qPrintable(juntos.join(QLatin1Char('|')) + QStringLiteral("\n") + pdf));

        // The preview, pictured.
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty() && tipo == QLatin1String("sqlite")) {
            Relatorios::VisorRelatorio visor;
            visor.resize(1366, 768);
            visor.defineDocumento(doc);
            visor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&visor));
            QTest::qWait(300);
            visor.grab().save(QDir(pasta).filePath(QStringLiteral("diario-documentos-maiores-valores.png")));
        }
    }

    // The statement of movements, built in code: a party's debit and credit at the largest amounts
    // beside the running balance, the opening balance and the totals with the currency's name.
    void extractoMaioresValores_data() { testsupport::linhasTiposBD(); }
    void extractoMaioresValores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(contasteste::preparaBase(db));
        QVERIFY(contasteste::gravaParte(db, {QStringLiteral("CLI"), 1, QStringLiteral("Cliente com o nome mais comprido que a coluna leva"), 1, 1, 1, 1, 7}));
        const double maior = 999999999999.99;
        const contasteste::Mov ms[] = {
            {1, QStringLiteral("CLI"), 1, QDate(2024, 2, 1), contasteste::kFt, QStringLiteral("999999999"), 0, maior},
            {2, QStringLiteral("CLI"), 1, QDate(2024, 3, 5), contasteste::kFt, QStringLiteral("999999998"), 0, 999999999999.90},
            {3, QStringLiteral("CLI"), 1, QDate(2024, 3, 10), contasteste::kRe, QStringLiteral("999999997"), 1, 998765432054.26},
            {4, QStringLiteral("CLI"), 1, QDate(2024, 3, 11), contasteste::kRe, QStringLiteral("999999996"), 1, maior},
        };
        for (const contasteste::Mov& m : ms)
            QVERIFY(contasteste::insere(db, m));
        Listagens::FiltroExtracto f;
        f.contas.tipo = QStringLiteral("CLI");
        f.contas.moedaActiva = 1;
        f.contas.empresa = QStringLiteral("Empresa de Teste");
        f.contas.hoje = QDate(2024, 6, 30);
        f.de = QDate(2024, 3, 1);
        f.ate = QDate(2024, 3, 31);
        auto doc = listagensteste::corre(Listagens::relatorioExtracto(db, f));
        QVERIFY(doc);
        const QStringList t = listagensteste::textos(*doc);
        QVERIFY2(t.contains(QStringLiteral("999\u00a0999\u00a0999\u00a0999,90")), qPrintable(t.join(QLatin1Char('|'))));
        const QStringList tocam = testsupport::textosQueSeTocam(*doc);
        QVERIFY2(tocam.isEmpty(), qPrintable(QStringLiteral("\n") + tocam.join(QLatin1Char('\n'))));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = testsupport::textoDoPdf(*doc, dir.filePath(QStringLiteral("extracto.pdf")));
        QVERIFY(!pdf.isEmpty());
        static const QRegularExpression figura(QStringLiteral("^-?[0-9][0-9\u00a0]*,[0-9]+( [DC])?$"));
        QStringList figuras;
        for (const QString& x : t)
            if (figura.match(x).hasMatch())
                figuras << x;
        QVERIFY(figuras.size() > 4);
        const QStringList juntos = testsupport::juntosNoPdf(pdf, figuras);
        QVERIFY2(juntos.isEmpty(), qPrintable(juntos.join(QLatin1Char('|')) + QStringLiteral("\n") + pdf));
    }
};

OVINTRA_SUITE(TstNumerosApartados)

} // namespace tst_numerosapartados
#include "tst_numerosapartados.moc"
