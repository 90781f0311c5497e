// The listings of third parties and articles: the cells and lines of the listings of chosen
// columns, the range lines, the counting of fees, and the listings run over a company on each
// database kind (selection by key and range, active or deactivated, grouping, fee footers).
// OVINTRA_USES_MARIADB
#include "data/listagens/ColunasListagem.h"
#include "data/listagens/ListagemArtigos.h"
#include "data/listagens/ListagemTerceiros.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_listagens {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;

// Builds a row of named fields by hand, so that the line functions can be tested without a
// database. A field left out of the map is never defined in the row, which the cases with only
// some columns rely on.
Relatorios::Linha linhaDe(const QVariantMap& m)
{
    Relatorios::Linha l;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        l.define(it.key(), it.value());
    return l;
}

// A slot named X_data fills a table and Qt Test then runs slot X once per row; slots without such
// a partner run once. The slots up to avencas, and consultasLigadas at the end, call the text and
// query functions directly. The others open a test company for each row, fill it with sample data,
// set a filter, run the report and search the texts of the resulting document. The class has no
// fields, so no slot depends on what another left behind.
class TstListagens : public QObject {
    Q_OBJECT
private slots:
    // The cell functions run here, while the table is being built; celulas only compares the two
    // texts. Trailing blanks are part of each expected text, because the listings align their
    // columns by character position.
    void celulas_data()
    {
        QTest::addColumn<QString>("obtida");
        QTest::addColumn<QString>("esperada");
        // The second argument, 4, is the most characters kept and the third, 5, is the width
        // filled with blanks: "CLI" gets two blanks, and "ABCDEFG" below is cut to "ABCD" and gets
        // one.
        QTest::newRow("U pads to w") << regraU(QStringLiteral("CLI"), 4, 5) << QStringLiteral("CLI  ");
        // The leading blank stays but does not count when padding: three blanks follow, as many as
        // "AB" alone needs to reach 5, so the whole text has six characters.
        QTest::newRow("U keeps outer blanks") << regraU(QStringLiteral(" AB"), 4, 5) << QStringLiteral(" AB   ");
        QTest::newRow("U cuts at n") << regraU(QStringLiteral("ABCDEFG"), 4, 5) << QStringLiteral("ABCD ");
        // Here the outer blanks go before the padding: "Ana" plus three blanks makes 6. In the
        // next row nothing of the text is kept and only the one blank of the width remains.
        QTest::newRow("T trims") << regraT(QStringLiteral("  Ana  "), 5, 6) << QStringLiteral("Ana   ");
        QTest::newRow("T of width 0") << regraT(QStringLiteral("Ana"), 0, 1) << QStringLiteral(" ");
        // An invalid QVariant stands for a missing field. It must still fill its three places, or
        // the cells after it would move to the left.
        QTest::newRow("E missing") << regraE(QVariant(), 3) << QStringLiteral("   ");
        QTest::newRow("P missing") << regraP(QVariant(), 3) << QStringLiteral("   ");
        // Eight places aligned to the right and one separating blank. Code 0 prints as nine
        // blanks, not as a zero.
        QTest::newRow("code") << celulaCodigo(42) << QStringLiteral("      42 ");
        QTest::newRow("code 0") << celulaCodigo(0) << QStringLiteral("         ");
        QTest::newRow("discounts 10 and 5") << textoDescontos(10, 5) << QStringLiteral("10+5");
        QTest::newRow("discounts 0 and 5") << textoDescontos(0, 5) << QStringLiteral("5");
        QTest::newRow("discounts 0 and 0") << textoDescontos(0, 0) << QString();
        // A missing discount is not the same as 0: 0 and 5 give "5", while missing and 5 give an
        // empty text.
        QTest::newRow("discount missing") << textoDescontos(QVariant(), 5) << QString();
        // Unlike the price cell, this one has no single width: the three rows expect 5, 8 and 10
        // characters.
        QTest::newRow("article discounts 10 and 5") << celulaDescontosArtigo(10, 5) << QStringLiteral("10+5 ");
        QTest::newRow("article discounts 10 and 0") << celulaDescontosArtigo(10, 0) << QStringLiteral("10      ");
        QTest::newRow("article discounts 0 and 0") << celulaDescontosArtigo(0, 0) << QString(10, QLatin1Char(' '));
        // Twelve places aligned to the right plus a blank make 13 characters. A price of 0 is
        // printed, unlike a code of 0.
        QTest::newRow("price") << celulaPreco(1234.5) << QStringLiteral("     1234,50 ");
        QTest::newRow("price 0") << celulaPreco(0) << QStringLiteral("        0,00 ");
        // "########0.00": two decimals and no grouping, so that the cell keeps its twelve places.
        QTest::newRow("price 12 345,5") << celulaPreco(12345.5) << QStringLiteral("    12345,50 ");
        QTest::newRow("price 1 234 567,891") << celulaPreco(1234567.891) << QStringLiteral("  1234567,89 ");
        QTest::newRow("price 12 345 678,9") << celulaPreco(12345678.9) << QStringLiteral(" 12345678,90 ");
        // The largest amount that fits: 999999999,99 takes all twelve places and leaves only the
        // separating blank.
        QTest::newRow("price 999 999 999,99") << celulaPreco(999999999.99) << QStringLiteral("999999999,99 ");
        QTest::newRow("price -12 345,678") << celulaPreco(-12345.678) << QStringLiteral("   -12345,68 ");
        // The value rounds to zero and must then lose its minus sign, so no "-0,00" is printed.
        QTest::newRow("price -0,004") << celulaPreco(-0.004) << QStringLiteral("        0,00 ");
        // The arguments are the rate and the VAT already included in the price. With 23 included
        // the cell shows 00 in place of the rate; with 0 included it shows the rate in two digits,
        // so 6 becomes 06.
        QTest::newRow("VAT included") << celulaIva(23, 23) << QStringLiteral(" 00 ");
        QTest::newRow("VAT 6") << celulaIva(6, 0) << QStringLiteral(" 06 ");
        QTest::newRow("VAT 23") << celulaIva(23, 0) << QStringLiteral(" 23 ");
    }
    void celulas()
    {
        QFETCH(QString, obtida);
        QFETCH(QString, esperada);
        QCOMPARE(obtida, esperada);
    }

    // Checks whole lines and headings by character position. The expected numbers are sums of cell
    // widths, so a change to one width moves several of them together.
    void linhasColunas()
    {
        // The default boxes (type, code, name, taxpayer number) with a name width of 30.
        LargurasTerceiros l;
        l.nome = 30;
        const Relatorios::Linha t = linhaDe({{"TIPOTER", "CLI"},
                                             {"CODTER", 7},
                                             {"NOMETER", QString::fromUtf8("Álvaro")},
                                             {"CONTRTER", "500100200"}});
        const QString linha = linhaTerceiro(escolhaTerceirosPadrao(), l, t);
        // 5 for the type, 9 for the code, 31 for the name (30 and a blank) and 17 for the taxpayer
        // number make 62.
        QCOMPARE(linha.size(), 62);
        QVERIFY(linha.startsWith(QStringLiteral("CLI         7 Álvaro")));
        // The heading follows the same widths: "Tipo " takes 5 places and "Código" with its blanks
        // 9, so the name heading starts at 14, just where "Álvaro" starts in the line.
        QVERIFY(cabecalhoTerceiros(escolhaTerceirosPadrao(), l).startsWith(QStringLiteral("Tipo Código   Nome do terceiro")));
        // A taxpayer number that does not start with a number other than 0: seventeen blanks.
        const Relatorios::Linha semNif = linhaDe({{"TIPOTER", "CLI"}, {"CODTER", 7}, {"NOMETER", "A"}, {"CONTRTER", "0PT"}});
        QVERIFY(linhaTerceiro(escolhaTerceirosPadrao(), l, semNif).endsWith(QString(17, QLatin1Char(' '))));
        // No box ticked: empty line and heading.
        QVERIFY(linhaTerceiro(EscolhaTerceiros{}, l, t).isEmpty());
        QVERIFY(cabecalhoTerceiros(EscolhaTerceiros{}, l).isEmpty());

        // Articles: code, designation, price 1 and VAT make 84 characters before the unit cell.
        const Relatorios::Linha a = linhaDe({{"ART_COD", "A1"},
                                             {"ART_NOME", "Parafuso"},
                                             {"ART_PRC1", 1234.5},
                                             {"ART_IVA", 23},
                                             {"ART_IVA_INC", 0},
                                             {"ART_UNIDADE", "UN"}});
        const QString la = linhaArtigo(escolhaArtigosPadrao(), a);
        // left(84) is shorter than 84 only when the line itself is, so this proves the line
        // reaches the unit cell. The 84 are 16 for the code, 51 for the designation, 13 for the
        // price and 4 for the VAT.
        QCOMPARE(la.left(84).size(), 84);
        QCOMPARE(la.mid(84), QStringLiteral("UN      "));
        // The price starts at 16 + 51 = 67, as the default choice has no family column between the
        // designation and the price.
        QCOMPARE(la.mid(67, 13), QStringLiteral("     1234,50 "));
        // The 84 places before the unit and the 8 of the unit cell: the heading is as long as the
        // line.
        QCOMPARE(cabecalhoArtigos(escolhaArtigosPadrao()).size(), 92);
        // Every column keeps its place with the three prices at 12 345 678,90: each later cell
        // starts where the heading piece over it starts.
        {
            EscolhaArtigos todas;
            todas.fill(true);
            const Relatorios::Linha caro = linhaDe({{"ART_COD", "A1"},
                                                    {"ART_NOME", "Parafuso"},
                                                    {"ART_FAM", "3"},
                                                    {"ART_PRC1", 12345678.9},
                                                    {"ART_PRC2", 12345678.9},
                                                    {"ART_PRC3", 12345678.9},
                                                    {"ART_IVA", 23},
                                                    {"ART_IVA_INC", 0},
                                                    {"ART_UNIDADE", "UN"}});
            const QString linha = linhaArtigo(todas, caro);
            const QString cabecalho = cabecalhoArtigos(todas);
            // With every box ticked the family takes 7 places before the prices, which so start at
            // 74. Three cells of 13 make 39, and the VAT follows at 113.
            QCOMPARE(linha.mid(16 + 51 + 7, 39), QStringLiteral(" 12345678,90  12345678,90  12345678,90 "));
            QCOMPARE(cabecalho.indexOf(QStringLiteral("IVA")), 16 + 51 + 7 + 39);
            QCOMPARE(linha.mid(16 + 51 + 7 + 39, 4), QStringLiteral(" 23 "));
            QCOMPARE(cabecalho.indexOf(QStringLiteral("Unidade")), linha.indexOf(QStringLiteral("UN")));
        }
        // Code cut to 15, designation to 50.
        const Relatorios::Linha longa = linhaDe({{"ART_COD", QString(20, QLatin1Char('C'))}, {"ART_NOME", QString(60, QLatin1Char('N'))}});
        // The braces leave every box unticked, so that only the first two, code and designation,
        // are in the line compared below.
        EscolhaArtigos so{};
        so[0] = so[1] = true;
        // Each cell keeps one blank after the cut text, so values that fill their column still do
        // not touch: 15 + 1 + 50 + 1 characters.
        QCOMPARE(linhaArtigo(so, longa), QString(15, QLatin1Char('C')) + QLatin1Char(' ') + QString(50, QLatin1Char('N')) + QLatin1Char(' '));

        // The counters of the choosers.
        QCOMPARE(larguraEscolhida(colunasTerceiros(), escolhaTerceirosPadrao()), 81);
        EscolhaTerceiros todas;
        todas.fill(true);
        QCOMPARE(larguraEscolhida(colunasTerceiros(), todas), 385);
        // For articles the counter agrees with the length of the real heading, 92.
        QCOMPARE(larguraEscolhida(colunasArtigos(), escolhaArtigosPadrao()), 92);
    }

    // The range line is worded from the key, its label and the two bounds. One filter is changed
    // step by step, so each check also depends on the values set before it.
    void intervalos()
    {
        FiltroTerceiros f;
        // An untouched filter goes by code from 0 to 99999999; the rows over a company that set no
        // key rely on these defaults.
        QCOMPARE(intervaloTerceiros(f), QStringLiteral("Do Código 0 ao Código 99999999"));
        f.por = ChaveTerceiros::Zona;
        f.textoPor = QStringLiteral("Zona");
        // The blanks around the bound must not appear in the line, which expects "Norte" alone.
        f.doNome = QStringLiteral(" Norte ");
        f.aoNome = QStringLiteral("Sul");
        QCOMPARE(intervaloTerceiros(f), QStringLiteral("Da Zona Norte à Zona Sul"));
        // The preposition follows the key, "Da ... à" for a zone and "Do ... ao" for a country,
        // while the noun comes from textoPor. Both have to be set together.
        f.por = ChaveTerceiros::Pais;
        f.textoPor = QStringLiteral("País");
        QCOMPARE(intervaloTerceiros(f), QStringLiteral("Do País Norte ao País Sul"));

        FiltroArtigos a;
        a.por = ChaveArtigos::FamiliaCodigo;
        a.de = QStringLiteral("Bebidas");
        a.ate = QStringLiteral("Vinhos");
        // The family line has no noun between the preposition and the name, unlike the zone line.
        // Both group keys give no range line at all, although de and ate are still filled.
        QCOMPARE(intervaloArtigos(a), QStringLiteral("Da Bebidas à Vinhos"));
        a.por = ChaveArtigos::GrupoCodigo;
        QVERIFY(intervaloArtigos(a).isEmpty());
        a.por = ChaveArtigos::GrupoDescricao;
        QVERIFY(intervaloArtigos(a).isEmpty());
        // The limit of 40 applies to the name only; "De " comes on top, so the text has 43
        // characters.
        QCOMPARE(textoEmpresa(QString(50, QLatin1Char('E')), 40), QStringLiteral("De ") + QString(40, QLatin1Char('E')));
    }

    void avencas_data()
    {
        // The column is a QVariant and not an int, so that a null type can be told from 0 in the
        // table. Both must give the same empty result.
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<double>("anual");
        // The fee is 100 in each row, so the annual value shows the factor: 1, 4, 24 and 52. The
        // column is the type less one, and -1 means that the fee belongs to no period column.
        QTest::newRow("yearly") << QVariant(1) << QStringLiteral("Anual") << 0 << 100.0;
        QTest::newRow("quarterly") << QVariant(3) << QStringLiteral("Trimestral") << 2 << 400.0;
        QTest::newRow("fortnightly") << QVariant(5) << QStringLiteral("Quinzenal") << 4 << 2400.0;
        QTest::newRow("once, factor 52") << QVariant(6) << QStringLiteral("Unica") << 5 << 5200.0;
        QTest::newRow("none") << QVariant(0) << QString() << -1 << 0.0;
        QTest::newRow("null") << QVariant() << QString() << -1 << 0.0;
        QTest::newRow("unknown") << QVariant(9) << QString() << -1 << 0.0;
    }
    void avencas()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QString, periodo);
        QFETCH(int, coluna);
        QFETCH(double, anual);
        const ContagemAvenca c = contaAvenca(tipo, 100.0);
        QCOMPARE(c.periodo, periodo);
        QCOMPARE(c.coluna, coluna);
        QCOMPARE(c.anual, anual);
    }

    // ---- Over a company ----------------------------------------------------------------------

    void terceiros_data()
    {
        QTest::addColumn<QString>("tipo");
        // The case number picks a branch of the switch in terceiros; the names listed here hold
        // only for the filter set there under the same number.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const QString alvaro = QString::fromUtf8("Álvaro Dias"), evora = QString::fromUtf8("Évora Comercial");
        const QString obrien = QStringLiteral("O'Brien Lda"), bruno = QStringLiteral("Bruno"),
                      zeferino = QStringLiteral("Zeferino"), fornecedor = QStringLiteral("Fornecedor Um");
        // Each case is repeated for each database kind, with the kind at the head of the row's
        // name so that a failure tells which one it was.
        for (const QString& tipo : testsupport::tiposBD()) {
            const auto linha = [&](const char* nome, int caso, QStringList p, QStringList a) {
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(nome))) << tipo << caso << p << a;
            };
            linha("by code, active only", 1, {alvaro, evora, obrien, bruno, QStringLiteral("Do Código 0 ao Código 99999999")},
                  {zeferino, fornecedor});
            linha("deactivated only", 2, {zeferino}, {alvaro, evora, obrien, bruno});
            linha("by name, no bounds", 3, {alvaro, evora, obrien, bruno}, {zeferino});
            // "Évora" lies between A and F only if É sorts with E. By plain character code it
            // would come after F and the row would fail.
            linha("by name, accented within A to F", 4, {alvaro, bruno, evora}, {obrien});
            // The quote in the bounds would end a text literal early if they were written into the
            // statement.
            linha("a name with a quote as bounds", 5, {obrien}, {alvaro, evora, bruno});
            linha("by zone, Norte to Sul", 6, {alvaro, obrien, evora, QString::fromUtf8("Da Zona Norte à Zona Sul")},
                  {bruno, zeferino});
            linha("supplier type", 7, {fornecedor}, {alvaro});
        }
    }
    void terceiros()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));

        FiltroTerceiros f;
        f.tipo = QStringLiteral("CLI");
        f.empresa = QStringLiteral("Empresa");
        // Case 1 has no branch: it runs with the default key and bounds. Case 2 changes only which
        // records are taken, active or deactivated.
        switch (caso) {
        case 2: f.desactivados = true; break;
        case 3: f.por = ChaveTerceiros::Nome; break;
        case 4:
            f.por = ChaveTerceiros::Nome;
            f.doNome = QStringLiteral("A");
            f.aoNome = QStringLiteral("F");
            break;
        case 5:
            f.por = ChaveTerceiros::Nome;
            f.doNome = f.aoNome = QStringLiteral("O'Brien Lda");
            break;
        case 6:
            f.por = ChaveTerceiros::Zona;
            f.textoPor = QStringLiteral("Zona");
            f.doNome = QStringLiteral("Norte");
            f.aoNome = QStringLiteral("Sul");
            break;
        case 7: f.tipo = QStringLiteral("FOR"); break;
        }
        // The full and the simple listing must select the same records, so both are held to the
        // same expectations.
        for (ListagemTerceiros l : {ListagemTerceiros::Completa, ListagemTerceiros::Simples}) {
            const auto doc = corre(relatorioTerceiros(e.bd(), f, l));
            QVERIFY(doc);
            // The names are searched inside the joined text, because a listing prints a whole line
            // as one text and a name is only a part of it.
            const QString tudo = textos(*doc).join(QLatin1Char('\n'));
            for (const QString& p : presentes)
                QVERIFY2(tudo.contains(p), qPrintable(p));
            for (const QString& a : ausentes)
                QVERIFY2(!tudo.contains(a), qPrintable(a));
        }
    }

    void grupos_data()
    {
        testsupport::linhasTiposBD();
    }
    void grupos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));

        // By zone, subdivided by salesman: Norte (Vendedor A, Vendedor B), Sul (Vendedor B).
        FiltroTerceiros f;
        f.tipo = QStringLiteral("CLI");
        f.por = ChaveTerceiros::Zona;
        f.subdivisao = SubdivisaoTerceiros::Vendedor;
        const auto doc = corre(relatorioTerceirosS(e.bd(), f));
        QVERIFY(doc);
        // count compares whole texts, so only the group lines match, not a listed line that
        // contains the same word.
        const QStringList t = textos(*doc);
        QCOMPARE(t.count(QStringLiteral("Norte")), 1);
        QCOMPARE(t.count(QStringLiteral("Sul")), 1);
        QCOMPARE(t.count(QStringLiteral("Vendedor A")), 1);
        // Vendedor B comes under both zones, so the line must be printed again when the zone
        // changes even though the salesman stays the same.
        QCOMPARE(t.count(QStringLiteral("Vendedor B")), 2);
        // The heading is on the first page, measured over the listed names (15 characters).
        QVERIFY(t.join(QLatin1Char('|')).contains(QStringLiteral("Tipo Código   Nome do terceir Contribuinte")));

        // By code the subdivision is ignored: no group lines.
        f.por = ChaveTerceiros::Codigo;
        const auto porCodigo = corre(relatorioTerceirosS(e.bd(), f));
        QVERIFY(porCodigo);
        QCOMPARE(textos(*porCodigo).count(QStringLiteral("Vendedor B")), 0);

        // Landscape: the heading and the lines are 16000 twips wide.
        f.paisagem = true;
        f.separador = true;
        f.cores = true;
        const auto paisagem = corre(relatorioTerceirosS(e.bd(), f));
        QVERIFY(paisagem);
        int linhas = 0;
        QColor primeira;
        // The blank in "CLI " picks out the listed lines, whose type cell is padded, and leaves
        // out the heading and the range line.
        for (const Relatorios::Comando& c : paisagem->pagina(0).comandos)
            if (c.tipo == Relatorios::Comando::Texto && c.texto.startsWith(QStringLiteral("CLI "))) {
                QCOMPARE(c.rect.width(), 16000.0);
                // The increment comes after the test, so the colour is taken from the first line
                // only.
                if (!linhas++)
                    primeira = QColor::fromRgba(c.cor);
            }
        // The four active customers. The count also guards the loop: with no matching line the
        // width check would never have run.
        QCOMPARE(linhas, 4);
        // The comparison includes the alpha, so the colour stored in the command must be opaque.
        QCOMPARE(primeira, QColor(0, 0, 128));
    }

    void avencasListagem_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tipoTerceiro");
        QTest::addColumn<int>("de");
        QTest::addColumn<int>("ate");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        for (const QString& tipo : testsupport::tiposBD()) {
            // The yearly fee counts as 120 and the monthly one as 10 x 12 = 120, which gives the
            // total of 240. The 999,00 belongs to the supplier with the same code 1, so it would
            // show up if fees were matched by code without the type.
            QTest::newRow(qPrintable(tipo + QStringLiteral(" yearly and monthly")))
                << tipo << QStringLiteral("CLI") << 1 << 2
                << QStringList{QStringLiteral("120,00 €"), QStringLiteral("10,00 €"), QStringLiteral("240,00 €"),
                               QStringLiteral("2,00"), QStringLiteral("Mensal"), QStringLiteral("TOTAL GERAL")}
                << QStringList{QStringLiteral("999,00")};
            // 10 x 52 = 520: the same factor that contaAvenca gives for type 6.
            QTest::newRow(qPrintable(tipo + QStringLiteral(" once, factor 52")))
                << tipo << QStringLiteral("CLI") << 3 << 3
                << QStringList{QStringLiteral("Unica"), QStringLiteral("10,00 €"), QStringLiteral("520,00 €")}
                << QStringList{};
            // A fee without a period has an annual value of 0, so its amount of 5 must not appear
            // in any text.
            QTest::newRow(qPrintable(tipo + QStringLiteral(" no period counts only in the year")))
                << tipo << QStringLiteral("CLI") << 5 << 5 << QStringList{QStringLiteral("1,00"), QStringLiteral("0,00 €")}
                << QStringList{QStringLiteral("5,00 €")};
            QTest::newRow(qPrintable(tipo + QStringLiteral(" a supplier's fee by its own type")))
                << tipo << QStringLiteral("FOR") << 1 << 1 << QStringList{QStringLiteral("999,00 €")}
                << QStringList{QStringLiteral("120,00")};
        }
    }
    void avencasListagem()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tipoTerceiro);
        QFETCH(int, de);
        QFETCH(int, ate);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));
        FiltroTerceiros f;
        f.tipo = tipoTerceiro;
        f.doCodigo = de;
        f.aoCodigo = ate;
        const auto doc = corre(relatorioTerceirosA(e.bd(), f));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        // Present values must equal a whole text, since "0,00 €" is also the end of "10,00 €".
        // Absent values are searched inside the joined texts, which is the stricter way for them.
        for (const QString& p : presentes)
            QVERIFY2(t.contains(p), qPrintable(p + QStringLiteral(" in ") + t.join(QLatin1Char('|'))));
        for (const QString& a : ausentes)
            QVERIFY2(!t.join(QLatin1Char('|')).contains(a), qPrintable(a));
    }

    void artigos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const QString agua = QString::fromUtf8("Água das Pedras"), bebida = QStringLiteral("Bebida de laranja"),
                      vinho = QStringLiteral("Vinho d'Alvarinho"), descontinuado = QStringLiteral("Descontinuado");
        for (const QString& tipo : testsupport::tiposBD()) {
            const auto linha = [&](const char* nome, int caso, QStringList p, QStringList a) {
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(nome))) << tipo << caso << p << a;
            };
            linha("by code, no bounds", 1, {agua, bebida, vinho}, {descontinuado});
            linha("deactivated only", 2, {descontinuado}, {agua, bebida, vinho});
            linha("families Bebidas to Vinhos", 3, {bebida, vinho, QString::fromUtf8("Da Bebidas à Vinhos")}, {agua});
            linha("group numbers", 6, {bebida, vinho, QStringLiteral("Grupo Um")}, {agua});
            linha("group names", 7, {bebida, vinho}, {agua});
            // The type is needed besides the code, as a customer and a supplier can have the same
            // code. "Fornecedor Um" is the name found for the chosen type.
            linha("supplier of one type", 5, {agua, bebida, vinho, QStringLiteral("Fornecedor Um")}, {descontinuado});
            linha("names with a quote as bounds", 8, {vinho}, {agua, bebida});
        }
    }
    void artigos()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));
        // The articles are added after the third parties in the same company, as the supplier
        // listing needs both.
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        FiltroArtigos f;
        // Longer than the 40 characters the heading keeps, so that the cut is tested in each row.
        f.empresa = QString(45, QLatin1Char('E'));
        // The numbers match those in artigos_data, where the rows are not in numeric order. Case 1
        // has no branch and runs with the default filter.
        switch (caso) {
        case 2: f.desactivados = true; break;
        case 3:
            f.por = ChaveArtigos::FamiliaCodigo;
            f.de = QStringLiteral("Bebidas");
            f.ate = QStringLiteral("Vinhos");
            break;
        case 6:
            f.por = ChaveArtigos::GrupoCodigo;
            f.doGrupo = f.aoGrupo = 1;
            break;
        case 7:
            f.por = ChaveArtigos::GrupoDescricao;
            f.de = f.ate = QStringLiteral("Grupo Um");
            break;
        case 5:
            f.por = ChaveArtigos::Fornecedor;
            f.tipoFornecedor = QStringLiteral("FOR");
            break;
        case 8:
            f.por = ChaveArtigos::Nome;
            f.de = f.ate = QStringLiteral("Vinho d'Alvarinho");
            break;
        }
        for (ListagemArtigos l : {ListagemArtigos::Completa, ListagemArtigos::Simples}) {
            const auto doc = corre(relatorioArtigos(e.bd(), f, l));
            QVERIFY(doc);
            const QStringList t = textos(*doc);
            const QString tudo = t.join(QLatin1Char('\n'));
            for (const QString& p : presentes)
                QVERIFY2(tudo.contains(p), qPrintable(p));
            for (const QString& a : ausentes)
                QVERIFY2(!tudo.contains(a), qPrintable(a));
            // Each article once, whatever its supplier code matches.
            for (const QString& p : presentes)
                QVERIFY2(caso == 8 || tudo.count(p) <= 1 || p.startsWith(QStringLiteral("Grupo")) || p.startsWith(QStringLiteral("Fornecedor")),
                         qPrintable(p));
            // contains on the list needs an equal text, so a name cut at 41 or not cut at all
            // fails here.
            QVERIFY(t.contains(QStringLiteral("De ") + QString(40, QLatin1Char('E'))));
        }
        // An emptied group box is refused.
        f.por = ChaveArtigos::GrupoCodigo;
        // One missing group number is enough: in case 6 aoGrupo still holds 1. An empty text
        // bound, by contrast, just means no bound.
        f.doGrupo.reset();
        // The report itself comes back empty, so there is nothing to pass to corre.
        QVERIFY(!relatorioArtigos(e.bd(), f));
    }

    // Needs no company, since only the statement and its parameters are built. Searching for any
    // quote at all also rules out fixed text literals in the statements.
    void consultasLigadas()
    {
        // Every bound is a parameter: a name with a quote never reaches the statement's text.
        FiltroTerceiros f;
        f.tipo = QStringLiteral("C'L");
        f.por = ChaveTerceiros::Nome;
        f.doNome = QStringLiteral("O'B");
        for (ListagemTerceiros l : {ListagemTerceiros::Completa, ListagemTerceiros::Simples, ListagemTerceiros::Avencas}) {
            const Consulta c = consultaTerceiros(f, l);
            QVERIFY(!c.sql.contains(QLatin1Char('\'')));
            // The parameter holds the bound as typed, with its single quote not doubled: doubling
            // is for literals, and here it would search for another name.
            QCOMPARE(c.parametros.value(QStringLiteral("nomeDe")).toString(), f.doNome);
            QVERIFY(!c.parametros.contains(QStringLiteral("nomeAte")));   // an empty bound is no bound
        }
        FiltroArtigos a;
        a.por = ChaveArtigos::Nome;
        a.ate = QStringLiteral("d'A");
        QVERIFY(!consultaArtigos(a).sql.contains(QLatin1Char('\'')));
    }
};

// The class is defined in a .cpp file, so the generated .moc is included below, once the class is
// complete; without it the members declared by Q_OBJECT would have no definition.
OVINTRA_SUITE(TstListagens)

} // namespace tst_listagens
#include "tst_listagens.moc"
