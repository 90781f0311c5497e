// Amounts as the outputs of a report carry them: zero prints as zero in every number format of
// the shipped layouts, the text export writes amounts a program reads back as the same numbers
// (UTF-8 with its byte-order mark, no grouping, a decimal point), the spreadsheet gets number
// cells with the field's format, and a barcode encodes a number's value, not its grouped text.
#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "platform/relatorios/CodigosBarras.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Formato.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "support/FolhaTeste.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <set>

namespace tst_valoresexportados {

using namespace Relatorios;

// The amounts of the text and spreadsheet exports: 1 to 13 integer digits, negatives, and three
// that net to nothing but for the binary noise of adding them.
const std::vector<double>& valores()
{
    static const std::vector<double> v = {
        1.5,           -12.34,         123.45,          1234.56,          -12345.67,          123456.78,
        1234567.89,    -12345678.9,    123456789.01,    1234567890.12,    -12345678901.23,    999999999999.99,
        1234567890123.45, 0.1,         0.2,             -0.3};
    return v;
}

// A listing of the amounts above: a name and an amount per row, the sum at the end.
std::shared_ptr<Documento> listagem(const std::vector<double>& v,
                                    const QString& formato = QStringLiteral("#,##0.00;-#,##0.00;"))
{
    Relatorio r = novoRelatorio(QStringLiteral("Valores"));
    r.detalhe.altura = 255;
    r.detalhe.adiciona(campo(QStringLiteral("FNome"), 0, 0, 2000, 255, QStringLiteral("NOME")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 2000, 0, 3600, 255, QStringLiteral("VALOR"), formato));
    r.rodapeRelatorio.altura = 300;
    r.rodapeRelatorio.adiciona(texto(QStringLiteral("LTotal"), 0, 30, 2000, 255, QStringLiteral("Total:")));
    r.rodapeRelatorio.adiciona(soma(QStringLiteral("FTotal"), 2000, 30, 3600, 255, QStringLiteral("VALOR"),
                                    AmbitoResumo::Relatorio));
    std::vector<QVariantMap> linhas;
    for (size_t i = 0; i < v.size(); ++i)
        linhas.push_back({{QStringLiteral("NOME"), QStringLiteral("Linha%1").arg(i + 1)}, {QStringLiteral("VALOR"), v[i]}});
    FonteLinhas fonte(std::move(linhas));
    MotorRelatorio motor(std::move(r));
    return motor.executa(fonte);
}

class TstValoresExportados : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every number format of every shipped layout (and the analysis that hides zeros) prints a
    // value that rounds to nothing at its places as it prints 0: never "-0,00", never "0,00"
    // where 0 takes an empty zero section.
    void zeroComoZero_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<double>("valor");
        std::set<QString> formatos = {QStringLiteral("#,##0;-#,##0;"), QStringLiteral("#,##0.00;-#,##0.00")};
        const QDir pasta(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"));
        const QStringList layouts = pasta.entryList({QStringLiteral("*.rpx")});
        QVERIFY(!layouts.isEmpty());
        for (const QString& nome : layouts) {
            QString erro;
            auto r = LayoutXml::le(pasta.filePath(nome), &erro);
            QVERIFY2(r, qPrintable(nome + QStringLiteral(": ") + erro));
            for (Seccao* s : r->seccoes())
                for (const Controlo& c : s->controlos)
                    if ((c.formato.contains(QLatin1Char('0')) || c.formato.contains(QLatin1Char('#')))
                        && !c.formato.contains(QLatin1Char('y')) && !c.formato.contains(QLatin1Char('d')))
                        formatos.insert(c.formato);
        }
        for (const QString& f : formatos) {
            // -0,004 at two places; -0,0004 at three.
            const QString primeira = f.section(QLatin1Char(';'), 0, 0);
            const int casas = primeira.contains(QLatin1Char('.')) ? int(primeira.section(QLatin1Char('.'), 1).size()) : 0;
            const double quaseZero = -0.4 * std::pow(10.0, -std::max(casas, 2));
            for (const double v : {quaseZero, 5.6e-17, -2.8e-17, 0.1 + 0.2 - 0.3, -0.0})
                QTest::newRow(qPrintable(QStringLiteral("%1 | %2").arg(f).arg(v, 0, 'g', 3))) << f << v;
        }
    }
    void zeroComoZero()
    {
        QFETCH(QString, formato);
        QFETCH(double, valor);
        const QString zero = formata(0.0, formato);
        QCOMPARE(formata(valor, formato), zero);
        QVERIFY(!zero.contains(QLatin1Char('-')));
    }

    // The zero rule takes only what rounds to nothing: a value that shows a digit keeps its sign
    // and its section.
    void seccoesDeValores_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("-0,005 shows a cent") << "#,##0.00;-#,##0.00;" << -0.005 << "-0,01";
        QTest::newRow("0,005 shows a cent") << "#,##0.00;-#,##0.00;" << 0.005 << "0,01";
        QTest::newRow("-0,4 to no places") << "#,##0;-#,##0;" << -0.4 << "";
        QTest::newRow("-0,5 to no places") << "#,##0;-#,##0;" << -0.5 << "-1";
        QTest::newRow("negative section in brackets") << "0.00;(0.00);zero" << -0.004 << "zero";
        QTest::newRow("two sections") << "0.00;(0.00)" << -0.004 << "0,00";
        QTest::newRow("one section") << "#,##0.00" << -0.004 << "0,00";
        QTest::newRow("negative") << "#,##0.00;-#,##0.00;" << -12345.678 << "-12\u00a0345,68";
    }
    void seccoesDeValores()
    {
        QFETCH(QString, formato);
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formataNumero(valor, formato), esperado);
    }

    // A half of the last place shown rounds away from zero through the decimal digits the money
    // module reads a value by, at every size of amount: a positive amount prints as the money
    // module writes it, a negative one as its opposite with a sign.
    void arredondaComoODinheiro_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("casas");
        for (const double v : {2.675, -2.675, 0.005, -0.005, 1.005, 0.285, 1234567.895, 999999999.995,
                               10000000000.005, -10000000000.005, 12345678901.235, 1234567890123.45})
            QTest::newRow(qPrintable(QString::number(v, 'f', 3))) << v << 2;
        QTest::newRow("1,45 to one place") << 1.45 << 1;
        QTest::newRow("-2,5 to no places") << -2.5 << 0;
        QTest::newRow("10000000000,0005 to three places") << 10000000000.0005 << 3;
    }
    void arredondaComoODinheiro()
    {
        QFETCH(double, valor);
        QFETCH(int, casas);
        const QString casasZero = casas ? QStringLiteral(".") + QString(casas, QLatin1Char('0')) : QString();
        const QString absoluto = Dinheiro::texto(std::fabs(valor), casas);
        const QString esperado = valor < 0 ? QStringLiteral("-") + absoluto : absoluto;
        QCOMPARE(formataNumero(valor, QStringLiteral("#,##0") + casasZero), esperado);
        QCOMPARE(formataNumero(valor, QStringLiteral("#,##0%1;-#,##0%1;").arg(casasZero)), esperado);
    }

    // The text export: UTF-8 with its byte-order mark, no no-break space, every amount in the
    // plain form that the program's reader of stored numbers and a C parser read back as the
    // value shown.
    void textoLidoDeVolta()
    {
        const auto doc = listagem(valores());
        QVERIFY(doc);
        const QString ficheiro = m_dir.filePath(QStringLiteral("valores.txt"));
        QString erro;
        QVERIFY2(Exportacao::texto(*doc, ficheiro, &erro), qPrintable(erro));
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY2(!bytes.contains("\xC2\xA0"), "no no-break space in the text file");
        const QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(QLatin1Char('\n'));
        Dinheiro::Soma total;
        for (size_t i = 0; i < valores().size(); ++i) {
            const double esperado = Dinheiro::ArredondaValor(valores()[i], 2);
            total += valores()[i];
            const QString nome = QStringLiteral("Linha%1").arg(i + 1);
            QString linha;
            for (const QString& l : linhas)
                if (l.section(QLatin1Char(' '), 0, 0) == nome)
                    linha = l;
            QVERIFY2(!linha.isEmpty(), qPrintable(nome));
            const QString valor = linha.section(QLatin1Char(' '), -1);
            QCOMPARE(Campos::valorNumerico(QVariant(valor)), esperado);
            QCOMPARE(std::strtod(valor.toLatin1().constData(), nullptr), esperado);
            QCOMPARE(Dinheiro::numeroTecleado(valor, 2), std::optional<double>(esperado));
        }
        QString linhaTotal;
        for (const QString& l : linhas)
            if (l.startsWith(QLatin1String("Total:")))
                linhaTotal = l;
        QCOMPARE(Campos::valorNumerico(QVariant(linhaTotal.section(QLatin1Char(' '), -1))), total.valor());

        // Three amounts that net to nothing print their total as 0.
        const auto nada = listagem({0.1, 0.2, -0.3});
        QVERIFY(nada);
        const QString f2 = m_dir.filePath(QStringLiteral("nada.txt"));
        QVERIFY(Exportacao::texto(*nada, f2));
        QFile g(f2);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QString t = QString::fromUtf8(g.readAll());
        QVERIFY2(t.contains(QRegularExpression(QStringLiteral("Total:\\s+0\\.00\\s*$"), QRegularExpression::MultilineOption)),
                 qPrintable(t));
    }

    // The spreadsheet export: every amount a number cell in the field's format, the column
    // adding up to the total.
    void folhaDeNumeros()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: the sheet cannot be read back");
        const auto doc = listagem(valores());
        QVERIFY(doc);
        const QString ficheiro = m_dir.filePath(QStringLiteral("valores.xlsx"));
        QString erro;
        QVERIFY2(Exportacao::folha(*doc, ficheiro, &erro), qPrintable(erro));
        const folhateste::Folha folha = folhateste::le(ficheiro);
        const int total = folhateste::linhaTotal(folha, QStringLiteral("Total:"));
        const std::vector<int> colunas = folhateste::colunasNumericas(folha, total);
        QCOMPARE(colunas.size(), size_t(1));
        const QString falha = folhateste::confereColuna(folha, total, colunas.front());
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        int numeros = 0;
        for (const auto& linha : folha)
            for (const auto& [c, celula] : linha)
                if (c == colunas.front() && celula.numero) {
                    ++numeros;
                    QCOMPARE(celula.formato, QStringLiteral("#,##0.00"));
                }
        QCOMPARE(numeros, int(valores().size()) + 1);

        // A cell holds the number as the page shows it, never the binary noise of computing it
        // (40 x 0,23 is 9.200000000000001): a sum in the sheet is the sum of what is printed.
        const auto calculados = listagem({40 * 0.23, 0.1 + 0.2, 1.1 * 3});
        QVERIFY(calculados);
        const QString outro = m_dir.filePath(QStringLiteral("calculados.xlsx"));
        QVERIFY(Exportacao::folha(*calculados, outro));
        const folhateste::Folha f2 = folhateste::le(outro);
        std::vector<double> lidos;
        for (const auto& linha : f2)
            for (const auto& [c, celula] : linha)
                if (celula.numero)
                    lidos.push_back(celula.valor);
        QCOMPARE(lidos, (std::vector<double>{9.2, 0.3, 3.3, 12.8}));
    }

    // A cell holds the value the page shows only where the page shows that value: a credit
    // printed without its sign ("0,20 C") stays negative in the sheet, and a value the page
    // shows as its zero section is zero, never a "-0,00" of binary noise.
    void folhaComOSinal_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<std::vector<double>>("valores");
        QTest::addColumn<std::vector<double>>("esperados");
        QTest::newRow("credit without sign") << QStringLiteral("#,##0.00;#,##0.00\" C\"")
                                             << std::vector<double>{-0.2, 0.2, -0.1, -1234.5}
                                             << std::vector<double>{-0.2, 0.2, -0.1, -1234.5, -1234.6};
        QTest::newRow("zero section a dash") << QStringLiteral("#,##0.00;-#,##0.00;\"-\"")
                                             << std::vector<double>{-0.004, 0.1 + 0.2 - 0.3, 12.5}
                                             << std::vector<double>{0, 0, 12.5, 12.5};
    }
    void folhaComOSinal()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: the sheet cannot be read back");
        QFETCH(QString, formato);
        QFETCH(std::vector<double>, valores);
        QFETCH(std::vector<double>, esperados);
        const auto doc = listagem(valores, formato);
        QVERIFY(doc);
        const QString ficheiro = m_dir.filePath(QStringLiteral("sinal.xlsx"));
        QVERIFY(Exportacao::folha(*doc, ficheiro));
        std::vector<double> lidos;
        for (const auto& linha : folhateste::le(ficheiro))
            for (const auto& [c, celula] : linha)
                if (celula.numero) {
                    lidos.push_back(celula.valor);
                    // A cell of nothing shows no sign.
                    if (celula.valor == 0)
                        QVERIFY2(!std::signbit(celula.valor), qPrintable(celula.formato));
                }
        QCOMPARE(lidos, esperados);
    }

    // Two narrow fields side by side (their edges closer than the columns merge at) keep a
    // column each; the amount after them stays in one column with its caption and with the total
    // printed a little to its left, and the column adds up to it.
    void colunasLadoALado()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: the sheet cannot be read back");
        Relatorio r = novoRelatorio(QStringLiteral("Lado a lado"));
        r.cabecalhoPagina.altura = 255;
        r.cabecalhoPagina.adiciona(texto(QStringLiteral("LArm"), 0, 0, 180, 255, QStringLiteral("Arm")));
        r.cabecalhoPagina.adiciona(texto(QStringLiteral("LTip"), 180, 0, 450, 255, QStringLiteral("Tip")));
        r.cabecalhoPagina.adiciona(texto(QStringLiteral("LValor"), 1000, 0, 990, 255, QStringLiteral("Valor")))
            .alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        r.detalhe.altura = 255;
        r.detalhe.adiciona(campo(QStringLiteral("FArm"), 0, 0, 180, 255, QStringLiteral("ARM")));
        r.detalhe.adiciona(campo(QStringLiteral("FTip"), 180, 0, 450, 255, QStringLiteral("TIP")));
        r.detalhe.adiciona(campo(QStringLiteral("FValor"), 1000, 0, 990, 255, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")))
            .alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        r.rodapeRelatorio.altura = 300;
        r.rodapeRelatorio.adiciona(texto(QStringLiteral("LTotal"), 180, 30, 600, 255, QStringLiteral("Total final:")));
        r.rodapeRelatorio.adiciona(soma(QStringLiteral("FTotal"), 820, 30, 945, 255, QStringLiteral("VALOR"), AmbitoResumo::Relatorio))
            .alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        std::vector<QVariantMap> linhas;
        for (const double v : {1234567.89, -12345.67, 12345.67})
            linhas.push_back({{QStringLiteral("ARM"), 1}, {QStringLiteral("TIP"), QStringLiteral("CLI")}, {QStringLiteral("VALOR"), v}});
        FonteLinhas fonte(std::move(linhas));
        MotorRelatorio motor(std::move(r));
        const auto doc = motor.executa(fonte);
        QVERIFY(doc);
        const QString ficheiro = m_dir.filePath(QStringLiteral("ladoalado.xlsx"));
        QVERIFY(Exportacao::folha(*doc, ficheiro));
        const folhateste::Folha f = folhateste::le(ficheiro);
        QCOMPARE(f.size(), size_t(5));
        const auto colunaDe = [&](size_t linha, const QString& texto) {
            for (const auto& [c, celula] : f[linha])
                if (celula.texto == texto)
                    return c;
            return -1;
        };
        const int valor = colunaDe(0, QStringLiteral("Valor"));
        QVERIFY(colunaDe(1, QStringLiteral("1")) != colunaDe(1, QStringLiteral("CLI")));
        QCOMPARE(colunaDe(1, QStringLiteral("CLI")), colunaDe(0, QStringLiteral("Tip")));
        for (size_t l = 1; l <= 3; ++l) {
            QVERIFY(f[l].count(valor));
            QVERIFY(f[l].at(valor).numero);
        }
        QCOMPARE(folhateste::colunasNumericas(f, 4), std::vector<int>{valor});
        const QString falha = folhateste::confereColuna(f, 4, valor);
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
    }

    // A barcode bound to a number with a grouping format encodes the number's digits: the same
    // bars as the plain value, never the no-break space of the printed text.
    void barrasDeNumero_data()
    {
        QTest::addColumn<QString>("simbologia");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("codificado");
        QTest::newRow("code128 grouped") << "code128" << "#,##0" << 12345678.0 << "12345678";
        QTest::newRow("code39 grouped") << "code39" << "#,##0" << 12345678.0 << "12345678";
        QTest::newRow("code39 decimals") << "code39" << "#,##0.00" << 12345.5 << "12345.50";
        QTest::newRow("ean13 grouped") << "ean13" << "#,##0" << 5601234567892.0 << "5601234567892";
    }
    void barrasDeNumero()
    {
        QFETCH(QString, simbologia);
        QFETCH(QString, formato);
        QFETCH(double, valor);
        QFETCH(QString, codificado);
        const auto barras = [&](const QVariant& v, const QString& fmt) {
            const QByteArray xml = QStringLiteral(
                "<relatorio nome=\"Etiq\" largura=\"11906\" altura=\"16838\"><seccao tipo=\"Detalhe\" altura=\"1600\">"
                "<codigoBarras nome=\"Barras\" campo=\"V\" simbologia=\"%1\" formato=\"%2\" x=\"0\" y=\"0\" largura=\"4320\" "
                "altura=\"1200\"/></seccao></relatorio>").arg(simbologia, fmt).toUtf8();
            QString erro;
            auto r = LayoutXml::leTexto(xml, &erro);
            std::vector<QRectF> caixas;
            if (!r)
                return caixas;
            FonteLinhas fonte({{{QStringLiteral("V"), v}}});
            MotorRelatorio motor(std::move(*r));
            const auto doc = motor.executa(fonte);
            if (!doc)
                return caixas;
            for (const Comando& c : doc->pagina(0).comandos)
                if (c.tipo == Comando::Caixa)
                    caixas.push_back(c.rect);
            return caixas;
        };
        const std::vector<QRectF> doNumero = barras(valor, formato);
        const std::vector<QRectF> doTexto = barras(codificado, QString());
        QVERIFY2(!doTexto.empty(), "the plain value is a valid code");
        QCOMPARE(doNumero, doTexto);
    }
};

OVINTRA_SUITE(TstValoresExportados)

} // namespace tst_valoresexportados

#include "tst_valoresexportados.moc"
