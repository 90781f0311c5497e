// The line picker's service and the marks it leaves to the save: the types that give lines,
// the documents list under its two filters, the lines of a checked document, the rows handed
// back (reference rows, source number and type, a line deleted in the meantime) and the
// source documents marked closed only by the receiving document's save, in its transaction.
// On SQLite and MariaDB, with numeric and GUID keys. OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"
#include "IntegracaoTeste.h"

#include "data/ConsultaGrelha.h"
#include "data/documentos/IntegracaoLinhas.h"
#include "base/Dinheiro.h"
#include "platform/grelhas/FonteLinhas.h"
#include "support/Suites.h"
#include "support/Resultados.h"

#include <QLocale>

namespace tst_integracaolinhas {

using namespace Integracao;
using testeintegracao::chave;
using testeintegracao::marca;

namespace {

void linhasTiposGuid()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD()) {
        QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
    }
}

// The numbers of the documents a filter lists, in the list's order.
QStringList numeros(QSqlDatabase db, const FiltroDocumentos& f)
{
    const Lista l = documentos(f);
    ModBD::FonteConsulta fonte(db, l.comando.sql, l.comando.valores);
    fonte.defineChave(l.chave);
    const Grelhas::Bloco b = fonte.bloco(0, 100, {}, {});
    if (!b.ok())
        QTest::qFail(qPrintable(b.erro), __FILE__, __LINE__);
    QStringList n;
    for (const QVariantList& r : b.linhas)
        n << r.at(DocNumero).toString();
    return n;
}

Movimentos::ContextoGravacao contexto(bool guid)
{
    Movimentos::ContextoGravacao c;
    c.bChavesGuid = guid;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

} // namespace

class TstIntegracaoLinhas : public QObject {
    Q_OBJECT
private slots:
    // The picker's lists show their amounts, prices and quantities as the document editor's lines
    // show them, grouped as every number the program shows (the largest amount among them),
    // and the codes and line numbers without grouping.
    void numerosNasListas_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        const double maior = -999999999999.99;
        QTest::newRow("documentos LIQU_TD") << "LIQU_TD" << maior << Dinheiro::texto(maior);
        QTest::newRow("documentos LIQU_TD inteiro") << "LIQU_TD" << 1000000.0 << Dinheiro::texto(1000000.0);
        QTest::newRow("documentos NRCLI_S") << "NRCLI_S" << 123456789.0 << "123456789";
        QTest::newRow("linhas QUANTIDADE_LS") << "QUANTIDADE_LS" << 12345.125 << Dinheiro::textoGeral(12345.125);
        QTest::newRow("linhas QUANTIDADE_LS inteira") << "QUANTIDADE_LS" << 1.0 << Dinheiro::textoGeral(1.0);
        QTest::newRow("linhas PRECO_LS") << "PRECO_LS" << 1164686688.79 << Dinheiro::textoGeral(1164686688.79, 2);
        QTest::newRow("linhas PRECO_LS 4 casas") << "PRECO_LS" << 12345.1234 << Dinheiro::textoGeral(12345.1234, 2);
        QTest::newRow("linhas VALOR_LS") << "VALOR_LS" << maior << Dinheiro::texto(maior);
        QTest::newRow("linhas CAB_LINHA") << "CAB_LINHA" << 12345.0 << "12345";
    }
    void numerosNasListas()
    {
        QFETCH(QString, campo);
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QList<Grelhas::Coluna> colunas = Integracao::documentos(FiltroDocumentos{}).colunas;
        colunas << detalhe(QVariant(1)).colunas;
        const auto c = std::find_if(colunas.cbegin(), colunas.cend(), [&](const Grelhas::Coluna& k) { return k.nome == campo; });
        QVERIFY(c != colunas.cend());
        QCOMPARE(Grelhas::textoValor(valor, *c), texto);
    }

    // The types of the six kinds that give lines, by name; opening stock and the stock closing
    // are none of them. A node key names its type with three digits.
    void tipos_data() { testsupport::linhasTiposBD(); }
    void tipos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        const ResultadoDe<QList<TipoOrigem>> t = tiposOrigem(empresa.bd());
        OVINTRA_VERIFICA(t);
        QStringList nomes;
        for (const TipoOrigem& o : *t) {
            QVERIFY2(QStringLiteral("VCNEST").contains(o.sTipo), qPrintable(o.sTipo));
            QVERIFY(o.iCodigo != 23 && o.iCodigo != 1002);
            nomes << o.sNome;
        }
        QCOMPARE(t->size(), 14);
        QStringList ordenados = nomes;
        std::sort(ordenados.begin(), ordenados.end(),
                  [](const QString& a, const QString& b) { return Grelhas::comparaTextos(a, b) < 0; });
        QCOMPARE(nomes, ordenados);

        QCOMPARE(chaveNo(7), QStringLiteral("DOC=007"));
        QCOMPARE(chaveNo(1002), QStringLiteral("DOC=1002"));
        QCOMPARE(tipoDaChaveNo(QStringLiteral("DOC=011")), std::optional<int>(11));
        QCOMPARE(tipoDaChaveNo(QStringLiteral("Vendas")), std::nullopt);
        QCOMPARE(tipoDaChaveNo(QStringLiteral("Raiz")), std::nullopt);
    }

    // Both filters: the open documents of the third party, by date then number; neither: every
    // document of the type, cancelled and closed ones too; a type without documents: none.
    void documentos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("soTerceiro");
        QTest::addColumn<bool>("soAbertos");
        QTest::addColumn<int>("tipoDoc");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/ambos")))
                << t << true << true << 1 << QStringList{QStringLiteral("15"), QStringLiteral("16/A")};
            QTest::newRow(qPrintable(t + QStringLiteral("/terceiro")))
                << t << true << false << 1
                << QStringList{QStringLiteral("13"), QStringLiteral("15"), QStringLiteral("14"), QStringLiteral("16/A")};
            QTest::newRow(qPrintable(t + QStringLiteral("/abertos")))
                << t << false << true << 1
                << QStringList{QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("16/A")};
            QTest::newRow(qPrintable(t + QStringLiteral("/nenhum")))
                << t << false << false << 1
                << QStringList{QStringLiteral("13"), QStringLiteral("20"), QStringLiteral("15"), QStringLiteral("14"),
                               QStringLiteral("16/A")};
            QTest::newRow(qPrintable(t + QStringLiteral("/vazio"))) << t << false << false << 5 << QStringList{};
        }
    }
    void documentos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, soTerceiro);
        QFETCH(bool, soAbertos);
        QFETCH(int, tipoDoc);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testeintegracao::insereOrigens(empresa.bd(), false);
        FiltroDocumentos f;
        f.iTipoDoc = tipoDoc;
        f.bSoTerceiro = soTerceiro;
        f.sTipoTer = QStringLiteral("CLI");
        f.lCodTer = 12;
        f.bSoAbertos = soAbertos;
        QCOMPARE(numeros(empresa.bd(), f), esperados);
    }

    // The lines of a document in order, with the discount text and, when asked, without codes.
    void linhas_data() { linhasTiposGuid(); }
    void linhas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        testeintegracao::insereOrigens(empresa.bd(), guid);
        ResultadoDe<QList<LinhaOrigem>> l = linhasDocumento(empresa.bd(), chave(101, guid), false);
        OVINTRA_VERIFICA(l);
        QCOMPARE(l->size(), 2);
        QCOMPARE(l->at(0).iLinha, 1);
        QCOMPARE(l->at(0).codArt, QStringLiteral("A1"));
        QCOMPARE(l->at(0).desconto, QStringLiteral("10+5"));
        QCOMPARE(l->at(0).chave.toString(), chave(101, guid).toString());
        QCOMPARE(l->at(1).codArt, QStringLiteral("B2"));
        QCOMPARE(l->at(1).desconto, QStringLiteral("10"));
        QCOMPARE(l->at(1).preco.toDouble(), 4.0);
        l = linhasDocumento(empresa.bd(), chave(101, guid), true);
        OVINTRA_VERIFICA(l);
        QVERIFY(l->at(0).codArt.isEmpty() && l->at(1).codArt.isEmpty());

        QCOMPARE(textoDesconto(12.5, 2.0), QStringLiteral("12,5+2"));
        QCOMPARE(textoDesconto(QVariant(), QVariant()), QString());
    }

    // Two documents: the reference row of each before its lines (the order part only where
    // there is an order), the unchecked line left out, the source's number as stored (suffix
    // included) and type on every line, the commission and the unrounded amount as they are;
    // the keys to close only when asked; nothing written.
    void escolhe_data() { linhasTiposGuid(); }
    void escolhe()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeintegracao::insereOrigens(db, guid);
        const QList<LinhaListada> listadas{{chave(101, guid), 1, true},
                                           {chave(101, guid), 2, false},
                                           {chave(102, guid), 1, true}};
        OpcoesInsercao o;
        o.bFecha = true;
        ResultadoDe<Movimentos::EscolhaLinhas> e = Integracao::escolhe(db, listadas, o);
        OVINTRA_VERIFICA(e);
        // The reference rows write dates in the program's one form.
        const QString data10 = QStringLiteral("10-02-2024");
        const QString data12 = QStringLiteral("12-02-2024");
        QCOMPARE(e->linhas.size(), 4);
        QCOMPARE(e->linhas.at(0).designacao, QStringLiteral("Factura N.º 15 (V/Encomenda nºE-7)  de ") + data10);
        QVERIFY(e->linhas.at(0).codArt.isEmpty() && e->linhas.at(0).quantidade.isNull()
                && e->linhas.at(0).referencia.isEmpty());
        const Movimentos::LinhaEscolhida& a1 = e->linhas.at(1);
        QCOMPARE(a1.codArt, QStringLiteral("A1"));
        QCOMPARE(a1.quantidade.toDouble(), 2.0);
        QCOMPARE(a1.valor.toDouble(), 20.0);
        QCOMPARE(a1.comissao.toDouble(), 12.5);
        QCOMPARE(a1.desc2.toDouble(), 5.0);
        QCOMPARE(a1.referencia, QStringLiteral("15"));
        QCOMPARE(a1.tipoOrigem, QStringLiteral("1"));
        QCOMPARE(e->linhas.at(2).designacao, QStringLiteral("Factura N.º 16/A de ") + data12);
        QCOMPARE(e->linhas.at(3).codArt, QStringLiteral("C3"));
        QCOMPARE(e->linhas.at(3).referencia, QStringLiteral("16/A"));
        QCOMPARE(e->origensAFechar.size(), 2);
        QCOMPARE(e->origensAFechar.at(0).toString(), chave(101, guid).toString());
        QCOMPARE(e->origensAFechar.at(1).toString(), chave(102, guid).toString());
        QCOMPARE(marca(db, 101, guid), 0);

        // Without references, order numbers, codes or marks; a line deleted since it was listed
        // gives nothing, and its document's first existing line brings the source.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 1"),
                        {chave(101, guid)});
        o = OpcoesInsercao{};
        o.bReferencia = false;
        o.bSemCodigo = true;
        e = Integracao::escolhe(db, {{chave(101, guid), 1, true}, {chave(101, guid), 2, true}}, o);
        OVINTRA_VERIFICA(e);
        QCOMPARE(e->linhas.size(), 1);
        QCOMPARE(e->linhas.at(0).designacao, QStringLiteral("Anilha"));
        QVERIFY(e->linhas.at(0).codArt.isEmpty());
        QCOMPARE(e->linhas.at(0).referencia, QStringLiteral("15"));
        QVERIFY(e->origensAFechar.isEmpty());

        o.bReferencia = true;
        o.bEncomendaFornecedor = false;
        e = Integracao::escolhe(db, {{chave(101, guid), 2, false}}, o);
        OVINTRA_VERIFICA(e);
        QCOMPARE(e->linhas.size(), 1);
        QCOMPARE(e->linhas.at(0).designacao, QStringLiteral("Factura N.º 15 de ") + data10);
    }

    // The sources are marked closed by the receiving document's save, inside its transaction,
    // each read again first: a save that fails marks nothing and keeps the marks pending; a
    // source cancelled (or closed) since its lines were picked refuses the save, naming it, and
    // nothing is marked; the save that works marks them and empties the list. The picker names
    // only the sources open when picked.
    void marcasNaGravacao_data() { linhasTiposGuid(); }
    void marcasNaGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeintegracao::insereOrigens(db, guid);
        testegravacao::defineCliente(db);

        Movimentos::DocumentoMovimento d;
        testegravacao::preparaFactura(d);
        d.origensAFechar = {chave(102, guid), chave(101, guid)};
        OVINTRA_VERIFICA(testedocs::injectaFalhaMovimentos(db, false));
        auto r = Movimentos::gravaMovimento(db, d, contexto(guid));
        QVERIFY(!r);
        QCOMPARE(marca(db, 101, guid), 0);
        QCOMPARE(marca(db, 102, guid), 0);
        QCOMPARE(d.origensAFechar.size(), 2);
        QVERIFY(testedocs::retiraFalhaMovimentos(db));

        d.origensAFechar = {chave(101, guid), chave(104, guid)};
        r = Movimentos::gravaMovimento(db, d, contexto(guid));
        OVINTRA_RECUSA(r, Integracao::textoOrigemFechada(QStringLiteral("Factura"), QStringLiteral("13")));
        QCOMPARE(marca(db, 101, guid), 0);
        QCOMPARE(marca(db, 104, guid), 1);
        QVERIFY(d.novo());
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1")), 5);

        d.origensAFechar = {chave(101, guid)};
        r = Movimentos::gravaMovimento(db, d, contexto(guid));
        OVINTRA_VERIFICA(r);
        QCOMPARE(marca(db, 101, guid), 2);
        QCOMPARE(marca(db, 104, guid), 1);
        QCOMPARE(marca(db, 102, guid), 0);
        QVERIFY(d.origensAFechar.isEmpty());
        // Marking is a change of the source: its counter moved.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                    {chave(101, guid)})
                     .toInt(),
                 1);

        // A closed or cancelled source is not among those the picker names to close.
        OpcoesInsercao o;
        o.bFecha = true;
        const ResultadoDe<Movimentos::EscolhaLinhas> e =
            Integracao::escolhe(db, {{chave(103, guid), 1, true}, {chave(104, guid), 1, true}, {chave(102, guid), 1, true}}, o);
        OVINTRA_VERIFICA(e);
        QCOMPARE(e->origensAFechar, QVariantList{chave(102, guid)});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                    {d.vChave})
                     .toInt(),
                 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstIntegracaoLinhas)

} // namespace tst_integracaolinhas
#include "tst_integracaolinhas.moc"
