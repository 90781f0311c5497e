// The lines of the document editor: a stored line as the editor shows it in either price mode,
// what saving writes back for it (a VAT-inclusive price left alone keeps its stored net price),
// the model's edits, the lines picked from other documents appended after the last real line,
// and the stored lines read in their order. The reading runs on SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "MovimentosTeste.h"

#include "data/documentos/LinhasMovimento.h"
#include "support/Suites.h"

#include <QLocale>
#include <QSignalSpy>

namespace tst_linhasmovimento {

using namespace Movimentos;

namespace {

// The texts a line shows, column by column.
QStringList textos(const ModeloLinhas& m, int linha)
{
    QStringList r;
    for (int c = 0; c < kColunasLinha; ++c)
        r << m.data(m.index(linha, c)).toString();
    return r;
}

QStringList textos(const LinhaMovimento& l, int decimais = 2)
{
    ModeloLinhas m;
    m.defineDecimais(decimais);
    m.defineLinhas({l});
    return textos(m, 0);
}

LinhaGuardada guardada(QVariant quantidade, QVariant preco, QVariant iva)
{
    LinhaGuardada g;
    g.codArt = QStringLiteral("A1");
    g.designacao = QStringLiteral("Parafuso");
    g.quantidade = std::move(quantidade);
    g.preco = std::move(preco);
    g.iva = std::move(iva);
    return g;
}

const QVariant N;   // Null

} // namespace

class TstLinhasMovimento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A stored line as shown: quantity, price (with VAT when asked, to 2 decimals; shown with at
    // least its cents) and the value rounded to the currency's decimals (and shown with them); a
    // Null quantity or price shows empty and counts as 0.
    void linhaGuardada_data()
    {
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<QVariant>("preco");
        QTest::addColumn<QVariant>("iva");
        QTest::addColumn<bool>("comIva");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QString>("qtd");
        QTest::addColumn<QString>("precoTexto");
        QTest::addColumn<QString>("valorTexto");
        QTest::newRow("sem IVA") << QVariant(3.0) << QVariant(10.5) << QVariant(23.0) << false << 2 << "3" << "10,50"
                                 << "31,50";
        QTest::newRow("com IVA") << QVariant(2.0) << QVariant(10.0) << QVariant(23.0) << true << 2 << "2" << "12,30"
                                 << "24,60";
        QTest::newRow("com IVA arredondado a 2") << QVariant(1.0) << QVariant(10.123) << QVariant(23.0) << true << 2
                                                 << "1" << "12,45" << "12,45";
        QTest::newRow("IVA nulo conta 0") << QVariant(1.0) << QVariant(7.0) << N << true << 2 << "1" << "7,00" << "7,00";
        QTest::newRow("quantidade nula") << N << QVariant(10.0) << QVariant(23.0) << false << 2 << "" << "10,00" << "0,00";
        QTest::newRow("preço nulo") << QVariant(4.0) << N << QVariant(23.0) << false << 2 << "4" << "" << "0,00";
        QTest::newRow("preço nulo com IVA") << QVariant(4.0) << N << QVariant(23.0) << true << 2 << "4" << "" << "0,00";
        QTest::newRow("escudos sem casas") << QVariant(3.0) << QVariant(33.5) << QVariant(0.0) << false << 0 << "3"
                                           << "33,50" << "101";
        QTest::newRow("texto do servidor") << QVariant(QStringLiteral("2.5000000")) << QVariant(QStringLiteral("4.0000000"))
                                           << QVariant(QStringLiteral("23.0000000")) << false << 2 << "2,5" << "4,00" << "10,00";
        QTest::newRow("preço de quatro casas") << QVariant(2.0) << QVariant(1.2346) << QVariant(23.0) << false << 2 << "2"
                                               << "1,2346" << "2,47";
    }
    void linhaGuardada()
    {
        QFETCH(QVariant, quantidade);
        QFETCH(QVariant, preco);
        QFETCH(QVariant, iva);
        QFETCH(bool, comIva);
        QFETCH(int, decimais);
        QFETCH(QString, qtd);
        QFETCH(QString, precoTexto);
        QFETCH(QString, valorTexto);
        const QStringList t = textos(linhaDeGuardada(guardada(quantidade, preco, iva), comIva, decimais), decimais);
        QCOMPARE(t.at(ColQuantidade), qtd);
        QCOMPARE(t.at(ColPreco), precoTexto);
        QCOMPARE(t.at(ColValor), valorTexto);
    }

    // Every column of a full line, loaded and written back unchanged.
    void idaEVolta()
    {
        LinhaGuardada g;
        g.codArt = QStringLiteral("X-9");
        g.designacao = QStringLiteral("Porca ´M8´");
        g.quantidade = 1.5;
        g.preco = 2.0;
        g.iva = 13.0;
        g.desc1 = 10.0;
        g.desc2 = 5.0;
        g.comissao = 3.0;
        g.encomenda = QStringLiteral("15/A");
        g.nserie = QStringLiteral("SN1");
        g.ret = 25.0;
        g.encTipo = 6;
        g.cor = QStringLiteral("Azul");
        g.tamanho = QStringLiteral("XL");
        g.custo = 1.25;
        const LinhaMovimento l = linhaDeGuardada(g, false, 2);
        QCOMPARE(textos(l), (QStringList{"X-9", "Porca ´M8´", "1,5", "2,00", "3,00", "10", "5", "13", "3", "15/A", "SN1", "25",
                                         "6", "Azul", "XL", "1,25"}));
        ValoresLinha esperado;
        esperado.codArt = QStringLiteral("X-9");
        esperado.designacao = QStringLiteral("Porca ´M8´");
        esperado.quantidade = 1.5;
        esperado.preco = 2;
        esperado.iva = 13;
        esperado.desc1 = 10;
        esperado.desc2 = 5;
        esperado.comissao = 3;
        esperado.encomenda = QStringLiteral("15/A");
        esperado.nserie = QStringLiteral("SN1");
        esperado.ret = 25;
        esperado.encTipo = 6;
        esperado.cor = QStringLiteral("Azul");
        esperado.tamanho = QStringLiteral("XL");
        esperado.custo = 1.25;
        QCOMPARE(valoresParaGravar(l, false), esperado);
    }

    // What saving writes for the cells it finds: empty numbers are 0, quotes become "´", the
    // order's type is its leading number, and a price with VAT goes back to net at 4 decimals.
    void paraGravar_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QVariant>("celula");
        QTest::addColumn<bool>("comIva");
        QTest::addColumn<QVariant>("gravado");
        QTest::newRow("descrição com plica") << int(ColDescricao) << QVariant(QStringLiteral("D'Ouro")) << false
                                             << QVariant(QStringLiteral("D´Ouro"));
        QTest::newRow("quantidade vazia") << int(ColQuantidade) << N << false << QVariant(0.0);
        QTest::newRow("custo vazio") << int(ColCusto) << N << false << QVariant(0.0);
        QTest::newRow("EncTipo não numérico") << int(ColEncTipo) << QVariant(QStringLiteral("abc")) << false << QVariant(0);
        QTest::newRow("EncTipo com texto") << int(ColEncTipo) << QVariant(QStringLiteral("12 enc")) << false << QVariant(12);
        QTest::newRow("preço editado sem IVA") << int(ColPreco) << QVariant(12.345678) << false << QVariant(12.345678);
        QTest::newRow("preço editado com IVA") << int(ColPreco) << QVariant(12.3) << true << QVariant(10.0);
        QTest::newRow("preço com IVA a 4 casas") << int(ColPreco) << QVariant(1.0) << true << QVariant(0.813);
        QTest::newRow("preço vazio com IVA") << int(ColPreco) << N << true << QVariant(0.0);
    }
    void paraGravar()
    {
        QFETCH(int, coluna);
        QFETCH(QVariant, celula);
        QFETCH(bool, comIva);
        QFETCH(QVariant, gravado);
        LinhaMovimento l;
        l.celulas[ColIva] = 23.0;
        l.celulas[std::size_t(coluna)] = celula;
        const ValoresLinha v = valoresParaGravar(l, comIva);
        switch (coluna) {
        case ColDescricao: QCOMPARE(v.designacao, gravado.toString()); break;
        case ColQuantidade: QCOMPARE(v.quantidade, gravado.toDouble()); break;
        case ColCusto: QCOMPARE(v.custo, gravado.toDouble()); break;
        case ColEncTipo: QCOMPARE(v.encTipo, gravado.toInt()); break;
        case ColPreco: QCOMPARE(v.preco, gravado.toDouble()); break;
        default: QFAIL("coluna sem verificação");
        }
    }

    // A price shown with VAT and never touched goes back as it was stored, where a round trip
    // through its 2-decimal display would drift; editing the price or the VAT rate takes the
    // cell instead.
    void precoComIvaSemDeriva_data()
    {
        QTest::addColumn<int>("editada");       // -1: none
        QTest::addColumn<QVariant>("novo");
        QTest::addColumn<double>("preco");
        QTest::newRow("sem edição") << -1 << QVariant() << 10.123;
        QTest::newRow("quantidade editada") << int(ColQuantidade) << QVariant(5.0) << 10.123;
        QTest::newRow("mesmo preço escrito de novo") << int(ColPreco) << QVariant(12.45) << 10.123;
        QTest::newRow("preço editado") << int(ColPreco) << QVariant(12.5) << 10.1626;
        QTest::newRow("IVA editado") << int(ColIva) << QVariant(13.0) << 11.0177;
    }
    void precoComIvaSemDeriva()
    {
        QFETCH(int, editada);
        QFETCH(QVariant, novo);
        QFETCH(double, preco);
        ModeloLinhas m;
        m.definePrecoComIva(true);
        m.defineLinhas({linhaDeGuardada(guardada(1.0, 10.123, 23.0), true, 2)});
        QCOMPARE(m.data(m.index(0, ColPreco)).toString(), QStringLiteral("12,45"));
        if (editada >= 0)
            QVERIFY(m.setData(m.index(0, editada), novo));
        QCOMPARE(valoresParaGravar(m.linha(0), true).preco, preco);
    }

    // The model: never fewer than one row, the value follows the quantity and the price, the
    // value itself and a read-only model refuse edits, and only edits are signalled.
    void modelo()
    {
        ModeloLinhas m;
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.columnCount(), 16);
        QVERIFY(m.linha(0).vazia());
        QCOMPARE(m.headerData(ColEncTipo, Qt::Horizontal).toString(), QStringLiteral("Enc Tipo"));
        QCOMPARE(m.headerData(ColNSerie, Qt::Horizontal).toString(), QStringLiteral("N.º Série/Loc."));

        QSignalSpy editadas(&m, &ModeloLinhas::celulaEditada);
        m.defineDecimais(0);
        QVERIFY(m.setData(m.index(0, ColQuantidade), QStringLiteral("3")));
        QVERIFY(m.setData(m.index(0, ColPreco), QStringLiteral("2,5")));
        QCOMPARE(m.data(m.index(0, ColValor)).toString(), QStringLiteral("8"));   // 7.5 up to units
        QVERIFY(!m.setData(m.index(0, ColValor), 1.0));
        QVERIFY(!m.setData(m.index(0, ColQuantidade), QStringLiteral("três")));
        QCOMPARE(m.data(m.index(0, ColQuantidade)).toString(), QStringLiteral("3"));
        QCOMPARE(editadas.count(), 2);

        m.defineLinhas({});
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(editadas.count(), 2);
        m.defineSoLeitura(true);
        QVERIFY(!(m.flags(m.index(0, ColCodigo)) & Qt::ItemIsEditable));
        QVERIFY(!m.setData(m.index(0, ColCodigo), QStringLiteral("A1")));
    }

    // Rows typed into: an empty row inserted where asked (the end appends), the new row only
    // past a last row that holds something, codes counted on the other rows, a written line
    // completed with zeros (an empty row left alone), the acceptance that changes or refuses a
    // value, and a description an article protects.
    void linhasDigitadas()
    {
        ModeloLinhas m;
        QCOMPARE(m.novaLinha(), 0);   // the only row is empty: it is the new row
        QCOMPARE(m.rowCount(), 1);
        QVERIFY(m.defineCelula(0, ColCodigo, QStringLiteral("A1")));
        QCOMPARE(m.novaLinha(), 1);
        QVERIFY(m.defineCelula(1, ColCodigo, QStringLiteral("B2")));
        QVERIFY(m.insereLinha(1));
        QVERIFY(m.insereLinha(3));
        QVERIFY(!m.insereLinha(5));
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.celula(0, ColCodigo).toString(), QStringLiteral("A1"));
        QVERIFY(m.linha(1).vazia());
        QCOMPARE(m.celula(2, ColCodigo).toString(), QStringLiteral("B2"));
        QVERIFY(m.linha(3).vazia());
        QVERIFY(m.defineCelula(3, ColCodigo, QStringLiteral("A1")));
        QCOMPARE(m.contaCodigo(QStringLiteral("A1"), 3), 1);
        QCOMPARE(m.contaCodigo(QStringLiteral("B2"), 2), 0);

        QVERIFY(m.completaLinha(0));
        for (const int c : {int(ColQuantidade), int(ColDesconto1), int(ColDesconto2), int(ColIva), int(ColComissao)})
            QCOMPARE(m.data(m.index(0, c)).toString(), QStringLiteral("0"));
        QCOMPARE(m.data(m.index(0, ColPreco)).toString(), QStringLiteral("0,00"));
        QCOMPARE(m.data(m.index(0, ColValor)).toString(), QStringLiteral("0,00"));
        QVERIFY(m.completaLinha(1));
        QVERIFY(m.linha(1).vazia());

        m.defineAceitacao([](int, int coluna, QVariant& valor) {
            if (coluna == ColDesconto1)
                valor = 0.0;
            return coluna != ColComissao;
        });
        QVERIFY(m.setData(m.index(0, ColDesconto1), 50.0));
        QCOMPARE(m.celula(0, ColDesconto1).toDouble(), 0.0);
        QVERIFY(!m.setData(m.index(0, ColComissao), 5.0));
        QCOMPARE(m.celula(0, ColComissao).toDouble(), 0.0);

        m.defineDescricaoEditavel([](const QString& codigo) { return codigo != QLatin1String("B2"); });
        QVERIFY(m.flags(m.index(0, ColDescricao)) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(2, ColDescricao)) & Qt::ItemIsEditable));
        QVERIFY(m.flags(m.index(1, ColDescricao)) & Qt::ItemIsEditable);   // no code
        m.defineSoLeitura(true);
        QVERIFY(!m.insereLinha(0));
        QCOMPARE(m.novaLinha(), -1);
    }

    // Changing the price mode shows every price in the new mode from its net price.
    void mudaModoPreco()
    {
        ModeloLinhas m;
        m.defineLinhas({linhaDeGuardada(guardada(2.0, 10.0, 23.0), false, 2)});
        m.definePrecoComIva(true);
        QCOMPARE(m.data(m.index(0, ColPreco)).toString(), QStringLiteral("12,30"));
        QCOMPARE(m.data(m.index(0, ColValor)).toString(), QStringLiteral("24,60"));
        m.definePrecoComIva(false);
        QCOMPARE(m.data(m.index(0, ColPreco)).toString(), QStringLiteral("10,00"));
        QCOMPARE(valoresParaGravar(m.linha(0), false).preco, 10.0);
    }

    // Picked lines go after the last line that holds anything: the empty last row of a
    // document is filled first, a real line is never written over.
    void acrescentaEscolhidas_data()
    {
        QTest::addColumn<int>("reais");       // real lines already there
        QTest::addColumn<bool>("vaziaNoFim"); // and an empty row after them
        QTest::addColumn<int>("escolhidas");
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("linhas");
        QTest::newRow("documento vazio") << 0 << true << 2 << 0 << 2;
        QTest::newRow("uma linha real") << 1 << false << 2 << 1 << 3;
        QTest::newRow("linha real e vazia") << 1 << true << 1 << 1 << 2;
        QTest::newRow("nada escolhido") << 2 << false << 0 << 2 << 2;
    }
    void acrescentaEscolhidas()
    {
        QFETCH(int, reais);
        QFETCH(bool, vaziaNoFim);
        QFETCH(int, escolhidas);
        QFETCH(int, primeira);
        QFETCH(int, linhas);
        std::vector<LinhaMovimento> l;
        for (int i = 0; i < reais; ++i)
            l.push_back(linhaDeGuardada(guardada(1.0, 1.0 + i, 23.0), false, 2));
        if (vaziaNoFim)
            l.emplace_back();
        ModeloLinhas m;
        m.defineLinhas(l);
        QList<LinhaEscolhida> e;
        for (int i = 0; i < escolhidas; ++i)
            e << LinhaEscolhida{QStringLiteral("P%1").arg(i), QStringLiteral("Peça"), 1.0, 4.0, 4.0, N, N, 23.0, N,
                                QStringLiteral("GR 5"), QStringLiteral("5")};
        QCOMPARE(m.acrescentaEscolhidas(e), primeira);
        QCOMPARE(m.rowCount(), linhas);
        for (int i = 0; i < reais; ++i)
            QCOMPARE(m.celula(i, ColCodigo).toString(), QStringLiteral("A1"));
        for (int i = 0; i < escolhidas; ++i) {
            QCOMPARE(m.celula(primeira + i, ColCodigo).toString(), QStringLiteral("P%1").arg(i));
            QCOMPARE(m.celula(primeira + i, ColEncomenda).toString(), QStringLiteral("GR 5"));
            QCOMPARE(m.celula(primeira + i, ColEncTipo).toString(), QStringLiteral("5"));
        }
    }

    // Picked lines under prices with VAT show the price and value as loaded lines do, and keep
    // their net price; a reference row without a price stays as it came.
    void escolhidasComIva()
    {
        ModeloLinhas m;
        m.definePrecoComIva(true);
        m.acrescentaEscolhidas({LinhaEscolhida{QStringLiteral("P1"), QStringLiteral("Peça"), 2.0, 10.123, 20.25, N, N,
                                               23.0, N, QStringLiteral("GR 5"), QStringLiteral("5")},
                                LinhaEscolhida{QString(), QStringLiteral("Ref. GR 5"), N, N, N, N, N, N, N, QString(),
                                               QString()}});
        QCOMPARE(m.data(m.index(0, ColPreco)).toString(), QStringLiteral("12,45"));
        QCOMPARE(m.data(m.index(0, ColValor)).toString(), QStringLiteral("24,90"));
        QCOMPARE(valoresParaGravar(m.linha(0), true).preco, 10.123);
        QCOMPARE(m.data(m.index(1, ColPreco)).toString(), QString());
        QCOMPARE(m.data(m.index(1, ColDescricao)).toString(), QStringLiteral("Ref. GR 5"));
    }

    // The stored lines of a header in line order, whatever order they were written in; a key
    // without lines, and no key, give none.
    void leLinhas_data() { testsupport::linhasTiposBD(); }
    void leLinhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = testemov::abreEmpresa(inst);
        for (int l : {3, 1, 2}) {
            testemov::Linha linha;
            linha.iLinha = l;
            linha.codArt = QStringLiteral("A%1").arg(l);
            testemov::insereLinha(db, 5, linha);
        }
        testemov::insereLinha(db, 6, testemov::Linha{});
        const ResultadoDe<std::vector<LinhaMovimento>> r = Movimentos::leLinhas(db, 5, true, 2);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->size(), std::size_t(3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE((*r)[std::size_t(i)].celulas[ColCodigo].toString(), QStringLiteral("A%1").arg(i + 1));
        QCOMPARE((*r)[0].celulas[ColPreco].toDouble(), 12.3);
        QCOMPARE(valoresParaGravar((*r)[0], true).preco, 10.0);
        QVERIFY(Movimentos::leLinhas(db, 7, false, 2)->empty());
        QVERIFY(Movimentos::leLinhas(db, QVariant(), false, 2)->empty());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLinhasMovimento)

} // namespace tst_linhasmovimento
#include "tst_linhasmovimento.moc"
