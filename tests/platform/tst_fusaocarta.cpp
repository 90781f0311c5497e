// The letter merge without a database: the line merge's pending and statement blocks (three
// lines for five items and for one, a lower-case marker, the totals below the block), the
// whole-text merge's single block and its first-remaining replacements, the print rule of
// "Só com saldo" for both merges, the address lines trimmed, and RTF templates (a placeholder split
// by control words, inserted text escaped into valid RTF).
#include "base/LinhaPostal.h"
#include "platform/cartas/FicheirosCarta.h"
#include "platform/cartas/FusaoCarta.h"
#include "platform/cartas/EditorCartas.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTemporaryDir>
#include <QTest>

namespace tst_fusaocarta {

using namespace Cartas;

namespace {

ItemPendente pendente(int dia, const QString& numero, double valor, double aberto, int dias = 0)
{
    ItemPendente i;
    i.data = QStringLiteral("%1-03-2024").arg(dia, 2, 10, QLatin1Char('0'));
    i.doc = QStringLiteral("FT");
    i.numero = numero;
    i.vencimento = i.data;
    i.diasVencido = dias;
    i.valor = valor;
    i.aberto = aberto;
    return i;
}

ItemMovimento movimento(const QString& numero, double valor, bool credito, const QString& docPago = {})
{
    ItemMovimento m;
    m.data = QStringLiteral("01-03-2024");
    m.doc = credito ? QStringLiteral("RE") : QStringLiteral("FT");
    m.numero = numero;
    m.valor = valor;
    m.credito = credito;
    m.docPago = docPago;
    return m;
}

FonteCarta fonte(QList<ItemPendente> pend, QList<ItemMovimento> mov = {}, int* leituras = nullptr)
{
    FonteCarta f;
    f.terceiro.nome = QStringLiteral("Cliente Um");
    f.terceiro.morada1 = QStringLiteral("Rua A");
    f.terceiro.contribuinte = QStringLiteral("123456789");
    f.terceiro.dataImpressao = QStringLiteral("15 de março de 2024");
    f.pendentes = [pend, leituras]() -> ResultadoDe<QList<ItemPendente>> {
        if (leituras)
            ++*leituras;
        return pend;
    };
    f.movimentos = [mov]() -> ResultadoDe<QList<ItemMovimento>> { return mov; };
    return f;
}

QStringList linhasDe(const CartaFundida& c)
{
    QString t = QString::fromUtf8(c.texto.bytes());
    QStringList l = t.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

CartaFundida fundeOk(const QString& texto, Fusao fusao, const FonteCarta& f)
{
    auto r = funde(ModeloCarta::deTexto(texto, true), fusao, f);
    if (!r)
        qWarning() << r.mensagem;
    return r.valor;
}

const QString kTresLinhas = QStringLiteral("Exmo. #NOME#\n"
                                           "#LIN#|#DAT#|#NUM#|#VALP#|#SALDO#\n"
                                           "#LIN#|#DAT#|#NUM#|#VALP#|#SALDO#\n"
                                           "#LIN#|#DAT#|#NUM#|#VALP#|#SALDO#\n"
                                           "Total: #SALDO#\n");

} // namespace

class TstFusaoCarta : public QObject {
    Q_OBJECT
private slots:
    // Three marked lines and a total line: five items give the first three and their sum; one
    // item gives its line, two lines with their fixed text and empty columns, and its amount.
    void linhasPendentes()
    {
        const QList<ItemPendente> cinco = {pendente(1, QStringLiteral("1"), 100, 100), pendente(2, QStringLiteral("2"), 20, 20),
                                           pendente(3, QStringLiteral("3"), 3.5, 3.5), pendente(4, QStringLiteral("4"), 1000, 1000),
                                           pendente(5, QStringLiteral("5"), 7, 7)};
        const CartaFundida c = fundeOk(kTresLinhas, Fusao::Linhas, fonte(cinco));
        QCOMPARE(linhasDe(c), (QStringList{QStringLiteral("Exmo. Cliente Um"),
                                           QStringLiteral("|01-03-2024|1|100,00|100,00"),
                                           QStringLiteral("|02-03-2024|2|20,00|120,00"),
                                           QStringLiteral("|03-03-2024|3|3,50|123,50"),
                                           QStringLiteral("Total: 123,50")}));
        QCOMPARE(c.bloco, Bloco::Pendentes);
        QCOMPARE(c.valor, 123.5);

        const CartaFundida um = fundeOk(kTresLinhas, Fusao::Linhas, fonte({pendente(9, QStringLiteral("9"), 1234.5, 1234.5)}));
        QCOMPARE(linhasDe(um), (QStringList{QStringLiteral("Exmo. Cliente Um"),
                                            QStringLiteral("|09-03-2024|9|1234,50|1234,50"),
                                            QStringLiteral("||||1234,50"),
                                            QStringLiteral("||||1234,50"),
                                            QStringLiteral("Total: 1234,50")}));
    }

    // "#DVC#" is the days overdue in both merges; a negative (credit) item keeps its sign.
    void diasEValoresAssinados()
    {
        const QList<ItemPendente> itens = {pendente(1, QStringLiteral("1"), 100, 60, 14),
                                           pendente(2, QStringLiteral("2"), -50, -50, 0)};
        const QString modelo = QStringLiteral("#LIN##NUM#:#DVC#:#VALI#:#VALP#\n#LIN##NUM#:#DVC#:#VALI#:#VALP#\nT #SALDO#\n");
        const QStringList esperado = {QStringLiteral("1:14:100,00:60,00"), QStringLiteral("2::-50,00:-50,00"),
                                      QStringLiteral("T 10,00")};
        QCOMPARE(linhasDe(fundeOk(modelo, Fusao::Linhas, fonte(itens))), esperado);
        QCOMPARE(linhasDe(fundeOk(modelo, Fusao::Documento, fonte(itens))), esperado);
    }

    // A marker in lower case starts the line block and stays in the letter as written.
    void marcadorMinusculo()
    {
        const CartaFundida c = fundeOk(QStringLiteral("#lin# #NUM# #VALP#\n"), Fusao::Linhas,
                                       fonte({pendente(1, QStringLiteral("7"), 5, 5)}));
        QCOMPARE(linhasDe(c), QStringList{QStringLiteral("#lin# 7 5,00")});
        QCOMPARE(c.bloco, Bloco::Pendentes);
    }

    // The statement in lines: a credit of 50 fills "#CRE#" and lowers the balance, "#DPG#" names
    // the settled document, the totals below the block are the party's.
    void linhasExtracto()
    {
        const QList<ItemMovimento> mov = {movimento(QStringLiteral("123"), 80, false),
                                          movimento(QStringLiteral("R1"), 50, true, QStringLiteral("(FT) 123"))};
        const QString modelo = QStringLiteral("#EXT##DOC# #NUM#|#DPG#|#DEB#|#CRE#|#SALDO#\n"
                                              "#EXT##DOC# #NUM#|#DPG#|#DEB#|#CRE#|#SALDO#\n"
                                              "#TDEB# #TCRE# #SALDO#\n");
        const CartaFundida c = fundeOk(modelo, Fusao::Linhas, fonte({}, mov));
        QCOMPARE(linhasDe(c), (QStringList{QStringLiteral("FT 123||80,00||80,00"),
                                           QStringLiteral("RE R1|(FT) 123||50,00|30,00"),
                                           QStringLiteral("80,00 50,00 30,00")}));
        QCOMPARE(c.bloco, Bloco::Extracto);
        QCOMPARE(c.valor, 30.0);
        const CartaFundida d = fundeOk(modelo, Fusao::Documento, fonte({}, mov));
        QCOMPARE(linhasDe(d), linhasDe(c));
    }

    // The whole-text merge fills one block: with both, the pending items, and the statement's
    // markers and columns are gone; a marker without an item and the unused columns empty.
    void documentoUmBloco()
    {
        int leituras = 0;
        const QString modelo = QStringLiteral("#NOME# #NOME#\n"
                                              "#LIN##NUM# #VALP#\n#LIN##NUM# #VALP#\n"
                                              "#EXT##NUM# #DEB# #CRE# #DPG#\n"
                                              "Total #SALDO# #TDEB#\n");
        const CartaFundida c = fundeOk(modelo, Fusao::Documento,
                                       fonte({pendente(1, QStringLiteral("1"), 10, 10)},
                                             {movimento(QStringLiteral("X"), 99, false)}, &leituras));
        QCOMPARE(linhasDe(c), (QStringList{QStringLiteral("Cliente Um Cliente Um"), QStringLiteral("1 10,00"),
                                           QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("Total 10,00 ")}));
        QCOMPARE(c.bloco, Bloco::Pendentes);
        QCOMPARE(leituras, 1);
        // Without a block nothing is read.
        leituras = 0;
        fundeOk(QStringLiteral("#NOME#"), Fusao::Documento, fonte({}, {}, &leituras));
        fundeOk(QStringLiteral("#NOME#"), Fusao::Linhas, fonte({}, {}, &leituras));
        QCOMPARE(leituras, 0);
    }

    // The address prints as a letter writes it, each line trimmed: the postal line the third
    // party keeps in fixed columns (a blank before a four-digit code, six before a locality
    // without one), in both merges.
    void moradaAparada_data()
    {
        QTest::addColumn<QString>("morada3");
        QTest::addColumn<QString>("impressa");
        QTest::newRow("code of four digits") << LinhaPostal::codifica(1000, 1, QStringLiteral("Lisboa")) << QStringLiteral("1000-001 Lisboa");
        QTest::newRow("first part only") << LinhaPostal::codifica(2500, -1, QStringLiteral("Caldas")) << QStringLiteral("2500 Caldas");
        QTest::newRow("locality only") << LinhaPostal::codifica(0, -1, QStringLiteral("Lisboa")) << QStringLiteral("Lisboa");
    }
    void moradaAparada()
    {
        QFETCH(QString, morada3);
        QFETCH(QString, impressa);
        QVERIFY(morada3.startsWith(QLatin1Char(' ')));
        FonteCarta f = fonte({});
        f.terceiro.morada1 = QStringLiteral(" Rua A ");
        f.terceiro.morada3 = morada3;
        for (const Fusao fusao : {Fusao::Linhas, Fusao::Documento})
            QCOMPARE(linhasDe(fundeOk(QStringLiteral("#ENDERECO1#|#ENDERECO3#|"), fusao, f)),
                     QStringList{QStringLiteral("Rua A|") + impressa + QLatin1Char('|')});
    }

    // "Só com saldo": by the block's value rounded to 2 decimals in both merges; a template
    // without a block prints with the line merge only.
    void regraImpressao_data()
    {
        QTest::addColumn<int>("fusao");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<double>("aberto");
        QTest::addColumn<bool>("soComSaldo");
        QTest::addColumn<bool>("imprime");
        const QString lin = QStringLiteral("#LIN##VALP#\n");
        QTest::newRow("todos, documento, sem saldo") << 0 << lin << 0.0 << false << true;
        QTest::newRow("documento, com saldo") << 0 << lin << 5.0 << true << true;
        QTest::newRow("documento, saldo nulo") << 0 << lin << 0.0 << true << false;
        QTest::newRow("documento, sem bloco") << 0 << QStringLiteral("#NOME#") << 5.0 << true << false;
        QTest::newRow("linhas, sem bloco") << 1 << QStringLiteral("#NOME#") << 5.0 << true << true;
        QTest::newRow("linhas, com saldo") << 1 << lin << 5.0 << true << true;
        QTest::newRow("linhas, saldo nulo") << 1 << lin << 0.0 << true << false;
        QTest::newRow("linhas, restos abaixo do centimo") << 1 << QStringLiteral("#LIN#\n#LIN#\n") << 0.004 << true << false;
        QTest::newRow("documento, restos abaixo do centimo") << 0 << QStringLiteral("#LIN#\n#LIN#\n") << 0.004 << true << false;
    }
    void regraImpressao()
    {
        QFETCH(int, fusao);
        QFETCH(QString, modelo);
        QFETCH(double, aberto);
        QFETCH(bool, soComSaldo);
        QFETCH(bool, imprime);
        QList<ItemPendente> itens;
        if (aberto == 0.004)
            itens = {pendente(1, QStringLiteral("1"), 0.004, 0.004), pendente(2, QStringLiteral("2"), 0.004, 0.004)};
        else if (aberto != 0)
            itens = {pendente(1, QStringLiteral("1"), aberto, aberto)};
        const CartaFundida c = fundeOk(modelo, static_cast<Fusao>(fusao), fonte(itens));
        QCOMPARE(c.imprime(static_cast<Fusao>(fusao), soComSaldo), imprime);
    }

    // RTF: a placeholder split by control words and a group is still found; what goes in is
    // escaped (braces, backslash, accents), and the letter reads back as the text put in.
    void rtf()
    {
        const QByteArray modelo = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial #NOME#;}}\n"
                                  "\\f0 Caro #NO{\\b ME}#,\\par\n"
                                  "{\\*\\generator #NOME#;}Sa\\'fade: #LIN##NUM#\\par\n"
                                  "Fim\\par}";
        ModeloCarta m = ModeloCarta::deRtf(modelo);
        QCOMPARE(m.visivel(), QString::fromUtf8("Caro #NOME#,\nSaúde: #LIN##NUM#\nFim\n"));
        FonteCarta f = fonte({pendente(1, QStringLiteral("{7}"), 1, 1)});
        f.terceiro.nome = QString::fromUtf8("Zé {\\Ção} €");
        for (Fusao fusao : {Fusao::Documento, Fusao::Linhas}) {
            auto r = funde(m, fusao, f);
            OVINTRA_VERIFICA(r);
            const QByteArray saida = r.valor.texto.bytes();
            // Back through the reader: the visible text is what was put in.
            const ModeloCarta lida = ModeloCarta::deRtf(saida);
            QCOMPARE(lida.visivel(), QString::fromUtf8("Caro Zé {\\Ção} €,\nSaúde: {7}\nFim\n"));
            // Only ASCII, braces balanced, the font table untouched.
            int nivel = 0;
            for (qsizetype i = 0; i < saida.size(); ++i) {
                const char ch = saida.at(i);
                QVERIFY(static_cast<unsigned char>(ch) < 0x80);
                if (ch == '\\') {
                    ++i;
                    continue;
                }
                nivel += ch == '{' ? 1 : ch == '}' ? -1 : 0;
                QVERIFY(nivel >= 0);
            }
            QCOMPARE(nivel, 0);
            QVERIFY(saida.contains("{\\f0 Arial #NOME#;}"));
            QVERIFY(saida.contains("\\u8364?"));
        }
    }

    // A text template that is not UTF-8 is Windows-1252 and is written back so.
    void textoAnsi()
    {
        const ModeloCarta m = ModeloCarta::deBytesTexto(QByteArray("Ol\xE1 #NOME#\r\nFim"));
        QCOMPARE(m.visivel(), QString::fromUtf8("Olá #NOME#\nFim"));
        auto r = funde(m, Fusao::Linhas, fonte({}));
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.valor.texto.bytes(), QByteArray("Ol\xE1 Cliente Um\r\nFim"));
    }

    // A converted template without a converter is refused with a clear message; the editor's
    // print arguments put the file where "%f" stands, as one argument, or first.
    void ficheirosEEditor()
    {
        QTemporaryDir pasta;
        const QString docx = pasta.filePath(QStringLiteral("carta.docx"));
        QFile f(docx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK");
        f.close();
        defineConversor({}, true);
        const auto r = leModelo(docx, pasta.path());
        QVERIFY(!r);
        QVERIFY(r.mensagem.contains(QStringLiteral("LibreOffice")));
        defineConversor({});

        const QString ficheiro = QStringLiteral("/tmp/a pasta/carta 1.txt");
        QCOMPARE(argumentosImpressao({QStringLiteral("ed"), QStringLiteral("-p %f")}, ficheiro),
                 (QStringList{QStringLiteral("-p"), ficheiro}));
        QCOMPARE(argumentosImpressao({QStringLiteral("ed"), QStringLiteral("/p")}, ficheiro),
                 (QStringList{ficheiro, QStringLiteral("/p")}));

        auto escrita = escreveCarta(pasta.path(), QStringLiteral("/x/modelo de carta.txt"), ModeloCarta::deTexto(QStringLiteral("a")));
        OVINTRA_VERIFICA(escrita);
        QVERIFY(escrita.valor.contains(QStringLiteral("modelo de carta-")));
        QCOMPARE(QFile::permissions(escrita.valor) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }
};

OVINTRA_SUITE(TstFusaoCarta)

} // namespace tst_fusaocarta

#include "tst_fusaocarta.moc"
