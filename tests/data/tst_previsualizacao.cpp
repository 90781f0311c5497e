// The preview of a stored document through its type's layout: an invoice rendered with its
// lines, amount in words and third party, exported to PDF and read back; the inputs that give
// an empty preview (manual entries, bills, a type without layout or file, no header); a header
// without currency fails. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/documentos/PreVisualizacao.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_previsualizacao {

namespace {

QString textoPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// A company with invoice "10/A" of 123.45 for customer 1 (type 1, layout "Factura"), with
// two lines, and the default invoice layout in the layouts folder.
struct Empresa {
    explicit Empresa(const QString& tipo)
        : empresa(tipo)
    {
        QSqlDatabase e = empresa.bd();
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"),
                        {1, QString::fromUtf8("Sá & Filhos, Lda")});
        Terceiros::Ficha cliente = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"));
        cliente.morada1 = QStringLiteral("Rua do Cliente 1");
        QVERIFY(testsupport::gravaTerceiro(e, cliente));
        // The invoice written by hand: its stored total is the test's, not one the save computes.
        cabecalho(e, 1, QStringLiteral("10/A"), 123.45, 1);
        for (int i = 1; i <= 2; ++i)
            OVINTRA_EXECUTA(e,
                            QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, CODART_LS,"
                                           " DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {1, i, 1, QStringLiteral("10/A"), QStringLiteral("ART%1").arg(i),
                             QStringLiteral("Artigo numero %1").arg(i), 1, 61.725});
        const QString origem = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/factura.rpx");
        QVERIFY(QFile::copy(origem, empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx")));
        ModMain::ctx().iCodEmpresa = 1;
        Empresas::LeDadosEmpresa();
        Empresas::LeViasObservacoes();
    }

    static void cabecalho(QSqlDatabase e, int chave, const QString& numero, const QVariant& total, const QVariant& moeda,
                          int tipoDoc = 1)
    {
        OVINTRA_EXECUTA(e,
                        QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S,"
                                       " NRCLI_S, NOME_CLIENTE_S, MOEDA_S, LIQU_TD, MARCA_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                        {chave, tipoDoc, numero, QDate(2026, 5, 4), QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"),
                         moeda, total});
    }

    Movimentos::PedidoPreVisualizacao pedido(qint32 tipoCco, const QString& numero)
    {
        // What the window hands in: the values of its working context.
        return {tipoCco, numero, empresa.instalacao().pastaLayouts(), Movimentos::valoresLayoutDe(ModMain::ctx())};
    }

    testsupport::EmpresaTeste empresa;
};

} // namespace

class TstPreVisualizacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The invoice through the default layout, exported to PDF: its number, lines, customer,
    // company and amount in words.
    void factura_data() { testsupport::linhasTiposBD(); }
    void factura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        ModMain::ctx().sExtenso = QStringLiteral("antes");
        const auto r = Movimentos::preVisualiza(emp.empresa.bd(), emp.pedido(1001, QStringLiteral("10/A")));
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->layout, QStringLiteral("Factura"));
        QVERIFY(r->documento);
        QVERIFY(r->documento->paginas() >= 1);
        const QString moeda = testsupport::valor(emp.empresa.bd(), QStringLiteral("SELECT MOEDAS_TER FROM vrelmoe WHERE MOEDAS_COD = 1")).toString();
        const QString extenso = ModMain::EscreveExtenso(123.45, moeda);
        // The amount in words goes to the layout only.
        QCOMPARE(ModMain::ctx().sExtenso, QStringLiteral("antes"));

        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("f.pdf"));
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*r->documento, pdf, &erro), qPrintable(erro));
        const QString texto = textoPdf(pdf);
        for (const QString& esperado : {QStringLiteral("10/A"), QStringLiteral("Artigo numero 1"),
                                        QStringLiteral("Artigo numero 2"), QStringLiteral("Cliente Um"),
                                        QString::fromUtf8("Sá & Filhos, Lda"), QStringLiteral("123,45"), extenso.simplified()})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral(" not in: ") + texto));
    }

    // The company's details come from the values handed in, whatever the working context
    // holds; the amount in words is the document's.
    void valoresDados_data() { testsupport::linhasTiposBD(); }
    void valoresDados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        Movimentos::PedidoPreVisualizacao p = emp.pedido(1001, QStringLiteral("10/A"));
        p.valores = Movimentos::valoresLayoutDe(ModMain::ctx());
        p.valores.sEmpNome = QStringLiteral("Empresa Dada");
        p.valores.sExtenso = QStringLiteral("texto antigo");
        ModMain::ctx().sEmpNome = QStringLiteral("Empresa do Contexto");
        const auto r = Movimentos::preVisualiza(emp.empresa.bd(), p);
        OVINTRA_VERIFICA(r);
        QVERIFY(r->documento);
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("v.pdf"));
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*r->documento, pdf, &erro), qPrintable(erro));
        const QString texto = textoPdf(pdf);
        QVERIFY2(texto.contains(QStringLiteral("Empresa Dada")), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("Empresa do Contexto")), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("texto antigo")), qPrintable(texto));
        const QString moeda = testsupport::valor(emp.empresa.bd(), QStringLiteral("SELECT MOEDAS_TER FROM vrelmoe WHERE MOEDAS_COD = 1")).toString();
        QVERIFY2(texto.contains(ModMain::EscreveExtenso(123.45, moeda).simplified()), qPrintable(texto));
    }

    // Inputs that name no document with a layout give an empty preview, without a failure.
    void vazia_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tipoCco");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* nome, int tipoCco, const char* numero, const char* caso) {
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(nome)))
                    << t << tipoCco << QString::fromLatin1(numero) << QString::fromLatin1(caso);
            };
            linha("manual entry", 12, "10/A", "");
            linha("bill", 9001, "10/A", "");
            linha("no such type", 1999, "10/A", "");
            linha("no header", 1001, "11", "");
            linha("type without layout", 1001, "10/A", "semLayout");
            linha("layout file missing", 1001, "10/A", "semFicheiro");
        }
    }
    void vazia()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tipoCco);
        QFETCH(QString, numero);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QSqlDatabase db = emp.empresa.bd();
        if (caso == QLatin1String("semLayout"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = ? WHERE DOC_COD = 1"), {QString()});
        if (caso == QLatin1String("semFicheiro"))
            QVERIFY(QFile::remove(emp.empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx")));
        const auto r = Movimentos::preVisualiza(db, emp.pedido(tipoCco, numero));
        OVINTRA_VERIFICA(r);
        QVERIFY(!r->documento);
    }

    // A header whose currency has no row has no currency name: a failure, no preview.
    void semMoeda_data() { testsupport::linhasTiposBD(); }
    void semMoeda()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        Empresa::cabecalho(emp.empresa.bd(), 2, QStringLiteral("12"), 5.0, 99);
        const auto r = Movimentos::preVisualiza(emp.empresa.bd(), emp.pedido(1001, QStringLiteral("12")));
        QVERIFY(!r);
    }
};

OVINTRA_SUITE(TstPreVisualizacao)

} // namespace tst_previsualizacao
#include "tst_previsualizacao.moc"
