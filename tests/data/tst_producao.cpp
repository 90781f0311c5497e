// The production follow-up's service: the component rows of a saved document; a first launch
// writes the exit document with its lines, counter and link in one transaction; a second launch
// rewrites its header and lines and keeps its key, number, counter and link; a link whose
// production header is gone counts as none; the closing date, the permission, a missing source
// or warehouse refuse and write nothing; a failure leaves nothing. On SQLite and MariaDB, with
// numbered and GUID keys. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "ProducaoTeste.h"

#include "data/documentos/Producao.h"
#include "support/DadosTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"
#include "support/Resultados.h"

namespace tst_producao {

using namespace testeproducao;
using Producao::Linha;
using testsupport::conta;
using testsupport::valor;

namespace {

// The launch request the tests start from, matching an empty 2010 counter: number 2010000001,
// dated 31-01-2010, warehouse 1, user 1. It carries no rows, so a test that wants the components
// sets p.linhas itself; left as it is, the launch writes a single empty line.
Producao::Pedido pedido(const QVariant& origem, bool guid)
{
    Producao::Pedido p;
    p.vChaveOrigem = origem;
    p.iTipoDoc = kSaida;
    p.sNumero = QStringLiteral("2010000001");
    p.dData = QDate(2010, 1, 31);
    p.iArmazem = 1;
    p.sGuia = QStringLiteral("2010000001");
    p.bChavesGuid = guid;
    p.iCodUtil = 1;
    return p;
}

// Counts the headers of the production type on the given connection. The source invoice has
// another type and stays out, so 0 means no launch left a header, even with the invoice saved.
int producoes(QSqlDatabase db)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kSaida});
}

// The last number the 2010 counter holds for the production type. MAX over no rows gives NULL,
// which COALESCE turns into 0, so 0 stands for a counter never used. The stored value includes the
// year, as in 2010000001, and still fits a 32-bit int, whose highest value is 2147483647.
int contador(QSqlDatabase db)
{
    return valor(db, QStringLiteral("SELECT COALESCE(MAX(DOC_ULTNUM), 0) FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = 2010"),
                 {kSaida})
        .toInt();
}

// Two rows for each database kind, with numbered keys and with GUID keys. The column names must
// stay equal to the names the tests pass to QFETCH, which finds the values by them.
void linhasTipos()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD()) {
        QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
    }
}

} // namespace

// Each test builds a company of its own and saves an invoice as the source before it calls the
// service, so counters, links and headers start empty and can be compared with absolute numbers.
// QVERIFY and QCOMPARE leave the test function when they fail; the dereferences that follow rely
// on the check above them.
class TstProducao : public QObject {
    Q_OBJECT
private slots:
    // Each composite line gives its heading and its components, scaled to the line's quantity;
    // the plain line gives nothing. The source's details and the mode come with it.
    void componentes_data() { linhasTipos(); }
    // Reads only through the service: the source first, then its components, then the two lists.
    // Nothing is launched here, so the mode must be that of a document without production.
    void componentes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, guid);
        QVERIFY(!origem.isNull());

        const auto o = Producao::leOrigem(db, origem);
        OVINTRA_VERIFICA(o);
        QCOMPARE(o->modo, Producao::Modo::Novo);
        QCOMPARE(o->iTipoDoc, testegravacao::kFactura);
        QCOMPARE(o->sNumero, QStringLiteral("2010000001"));
        QCOMPARE(o->iArmazem, 1);
        QCOMPARE(o->lCodTer, 1);
        QCOMPARE(o->sNome, QStringLiteral("Cliente 1"));
        QVERIFY(o->sGuia.isEmpty() && o->sEncomenda.isEmpty());   // a sale is neither a guide nor an order

        const auto c = Producao::leComponentes(db, origem);
        OVINTRA_VERIFICA(c);
        // Two composite lines, each with one heading and two components: 2 x (1 + 2) = 6 rows, in
        // the order of the document. Headings stand at 0 and 3.
        QCOMPARE(int(c->size()), 6);
        const Linha& h = (*c)[0];
        QVERIFY(h.bCabecalho);
        QCOMPARE(h.sDescricao, QStringLiteral("Produto dez"));
        // A heading carries its text only. The zeros matter because a launch stores headings as
        // lines too, where a quantity or a cost would count as goods.
        QVERIFY(h.sCodigo.isEmpty() && h.dQuantidade == 0 && h.dCusto == 0 && h.dIva == 0);
        const Linha& a = (*c)[1];
        QCOMPARE(a.sCodigo, QStringLiteral("A"));
        QCOMPARE(a.sDescricao, QStringLiteral("Componente A"));
        QCOMPARE(a.dQuantidade, 2.0);
        QCOMPARE(a.dCusto, 1.5);
        // The total is the quantity times the unit cost: 2 x 1.5 = 3 for A. B reaches the same 3
        // with 30 units, so its unit cost is 0.1.
        QCOMPARE(a.dCustoTotal, 3.0);
        QCOMPARE(a.dIva, 23.0);
        const Linha& b = (*c)[2];
        QCOMPARE(b.sCodigo, QStringLiteral("B"));
        QCOMPARE(b.dQuantidade, 30.0);
        QCOMPARE(b.dCustoTotal, 3.0);
        QCOMPARE(b.dIva, 6.0);
        QVERIFY((*c)[3].bCabecalho);
        QCOMPARE((*c)[3].sDescricao, QStringLiteral("Produto dois"));
        // The second group holds a fifth of the first one's quantities: 2.0 / 5 = 0.4 and 30.0 / 5
        // = 6.0. The proportion between the components stays at 1 to 15; only the quantity of the
        // composite line differs. QCOMPARE on doubles allows for rounding, which 0.4 needs.
        QCOMPARE((*c)[4].dQuantidade, 0.4);
        QCOMPARE((*c)[5].dQuantidade, 6.0);

        // The lists of the window: exit types only, and no warehouse 0.
        const auto tipos = Producao::leTiposSaida(db);
        OVINTRA_VERIFICA(tipos);
        QCOMPARE(tipos->size(), 2);   // "Guia de Remessa" and "Saída de Stock"
        QCOMPARE(tipos->at(1).texto, QStringLiteral("(SS ) Saída de Stock"));
        QCOMPARE(tipos->at(1).codigo, qint64(kSaida));
        // Warehouse 0 is inserted here so that the list has something to leave out: the size stays
        // 2 with three rows in the table.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (0, 'Nenhum')"));
        const auto armazens = Producao::leArmazens(db);
        OVINTRA_VERIFICA(armazens);
        QCOMPARE(armazens->size(), 2);
        QCOMPARE(armazens->at(1).codigo, qint64(2));
    }

    // The first launch writes the header, every row as a line (headings too), the counter and
    // the link; the second rewrites the header's date and warehouse and the lines, and keeps
    // the key, number, counter and link.
    void lancaEAltera_data() { linhasTipos(); }
    // Both launches use the same request object, changed in between, so what stays equal in the
    // database was kept by the service and not sent again by the test.
    void lancaEAltera()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, guid);
        QVERIFY(!origem.isNull());
        const auto componentes = Producao::leComponentes(db, origem);
        OVINTRA_VERIFICA(componentes);

        Producao::Pedido p = pedido(origem, guid);
        p.linhas = *componentes;
        auto r = Producao::geraDoc(db, p);
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bNovo);
        QCOMPARE(r.sNumero, QStringLiteral("2010000001"));
        // Kept apart because r is overwritten by the second launch, whose key is compared with
        // this one.
        const QVariant chave = r.vChave;
        // Checks both directions: a GUID key starts with a brace, and a numbered key must not.
        QCOMPARE(guid, chave.toString().startsWith(QLatin1Char('{')));

        auto h = testsupport::consulta(db, QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S, DATA_DOC_S, ARMAZEM_S, TIPTER_S, NRCLI_S, "
                                                          "NOME_CLIENTE_S, LIQU_TD, GREM_S, MARCA_S FROM vrelcabstk "
                                                          "WHERE CHAVE_CABECALHO = ?"),
                                       {chave});
        OVINTRA_VERIFICA(h);
        QVERIFY(h->next());
        QCOMPARE(h->value(0).toInt(), kSaida);
        QCOMPARE(h->value(1).toString(), QStringLiteral("2010000001"));
        QCOMPARE(h->value(2).toDate(), QDate(2010, 1, 31));
        QCOMPARE(h->value(3).toInt(), 1);
        // The request built by pedido() names no customer. The type, code and name in the header
        // are taken from the source document that vChaveOrigem points at.
        QCOMPARE(h->value(4).toString(), QStringLiteral("CLI"));
        QCOMPARE(h->value(5).toInt(), 1);
        QCOMPARE(h->value(6).toString(), QStringLiteral("Cliente 1"));
        // The production header has no amount to settle, although its lines carry costs.
        QCOMPARE(h->value(7).toDouble(), 0.0);
        QCOMPARE(h->value(8).toString(), QStringLiteral("2010000001"));
        QCOMPARE(h->value(9).toInt(), 0);

        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 6);
        // The order by line number matters, since the rows are read one after the other and
        // compared by position.
        auto l = testsupport::consulta(db, QStringLiteral("SELECT CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, IVA_LS, "
                                                          "TIPO_DOC_LS, NRDOC_LS, ARMAZEM_LS, LINHA_DOC_LS FROM vrellinstk "
                                                          "WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"),
                                       {chave});
        OVINTRA_VERIFICA(l);
        QVERIFY(l->next());   // the heading: no article, quantities 0
        // A null QString equals an empty one, so this holds whether the column has NULL or an
        // empty text.
        QCOMPARE(l->value(0).toString(), QString());
        QCOMPARE(l->value(1).toString(), QStringLiteral("Produto dez"));
        QCOMPARE(l->value(2).toDouble(), 0.0);
        QVERIFY(l->next());
        QCOMPARE(l->value(0).toString(), QStringLiteral("A"));
        QCOMPARE(l->value(2).toDouble(), 2.0);
        // The line's price is the component's unit cost, 1.5, not the row's total of 3.
        QCOMPARE(l->value(3).toDouble(), 1.5);
        QCOMPARE(l->value(4).toDouble(), 23.0);
        QCOMPARE(l->value(5).toInt(), kSaida);
        QCOMPARE(l->value(6).toString(), QStringLiteral("2010000001"));
        QCOMPARE(l->value(7).toInt(), 1);
        QCOMPARE(l->value(8).toInt(), 2);

        QCOMPARE(contador(db), 2010000001);
        auto k = testsupport::consulta(db, QStringLiteral("SELECT tipodoc, nrdoc, tipodocp, nrdocp FROM prod"));
        OVINTRA_VERIFICA(k);
        QVERIFY(k->next());
        // Source and production both have number 2010000001 here, since each type has its own
        // counter. Only the types tell the two ends of the link apart, which is why both are
        // checked.
        QCOMPARE(k->value(0).toInt(), testegravacao::kFactura);
        QCOMPARE(k->value(1).toString(), QStringLiteral("2010000001"));
        QCOMPARE(k->value(2).toInt(), kSaida);
        QCOMPARE(k->value(3).toString(), QStringLiteral("2010000001"));
        QVERIFY(!k->next());

        // Second launch: now in update mode; the window's type and number do not matter.
        const auto o = Producao::leOrigem(db, origem);
        OVINTRA_VERIFICA(o);
        QCOMPARE(o->modo, Producao::Modo::Alteracao);
        QCOMPARE(o->vChaveProducao, chave);
        QCOMPARE(o->sNumeroProducao, QStringLiteral("2010000001"));
        // Values that would show at once if the update took them from the request: the type must
        // stay the production type and the number 2010000001.
        p.iTipoDoc = 5;
        p.sNumero = QStringLiteral("99");
        p.dData = QDate(2010, 2, 3);
        p.iArmazem = 2;
        // Leaves the first group only: its heading, A and B. The old document had six lines, so a
        // count of three afterwards proves that the old ones were removed and not just
        // overwritten.
        p.linhas.resize(3);
        p.linhas[1].dQuantidade = 4;
        r = Producao::geraDoc(db, p);
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.bNovo);
        QCOMPARE(r.vChave, chave);
        QCOMPARE(r.sNumero, QStringLiteral("2010000001"));
        QCOMPARE(producoes(db), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toDate(),
                 QDate(2010, 2, 3));
        QCOMPARE(valor(db, QStringLiteral("SELECT ARMAZEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 2);
        QCOMPARE(valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString(),
                 QStringLiteral("2010000001"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 3);
        // Line numbers start at 1, so CAB_LINHA 2 is linhas[1], component A, whose quantity went
        // from 2 to 4.
        QCOMPARE(valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 2"), {chave})
                     .toDouble(),
                 4.0);
        // The lines repeat the header's date and warehouse. All three must have the new values, or
        // lines and header would disagree.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ? AND ARMAZEM_LS = 2 AND "
                                          "DATA_DOC_LS = ?"),
                       {chave, QDate(2010, 2, 3)}),
                 3);
        QCOMPARE(contador(db), 2010000001);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod WHERE nrdocp = '2010000001' AND tipodocp = ?"), {kSaida}), 1);
        // Together with the count above: the right link is there, and it is the only one.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod")), 1);
    }

    // The production document was deleted: the link counts as none; the launch writes a new
    // document with the next number and points the link at it. No rows: one empty line.
    void cabecalhoPerdido_data() { linhasTipos(); }
    // The first launch is needed to create the link and move the counter to 2010000001; the
    // document is then deleted directly in the tables, which leaves both behind.
    void cabecalhoPerdido()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, guid);
        QVERIFY(!origem.isNull());
        Producao::Pedido p = pedido(origem, guid);
        auto r = Producao::geraDoc(db, p);
        OVINTRA_VERIFICA(r);
        const QVariant antiga = r.vChave;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {antiga});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {antiga});

        const auto o = Producao::leOrigem(db, origem);
        OVINTRA_VERIFICA(o);
        QCOMPARE(o->modo, Producao::Modo::Novo);
        // The link row is still read, so its type comes back, but without a header there is no key
        // and the mode is that of a new document.
        QCOMPARE(o->iTipoProducao, kSaida);
        QVERIFY(o->vChaveProducao.isNull());

        r = Producao::geraDoc(db, p);
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bNovo);
        // The request still asks for 2010000001. The number comes from the counter, which the
        // deletion did not turn back: 2010000001 + 1.
        QCOMPARE(r.sNumero, QStringLiteral("2010000002"));
        QCOMPARE(producoes(db), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.vChave}), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT DESIGNACAO_LS FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.vChave}).toString(),
                 QString());
        // The old link is redirected instead of a second one being added; its number is now that
        // of the new document.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod")), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT nrdocp FROM prod")).toString(), QStringLiteral("2010000002"));
        QCOMPARE(contador(db), 2010000002);
    }

    // Desk B is open when desk A sets the closing date on the launch's date: B's launch is
    // refused with nothing written; moved back on desk A, the date frees B's launch at once.
    void dataFechoNoutroPosto_data() { testsupport::linhasTiposBD(); }
    // The second connection is opened before the closing date is set, so the refusal shows that
    // geraDoc sees a date changed by another desk after its own connection opened.
    void dataFechoNoutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, false);
        QVERIFY(!origem.isNull());
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const auto componentes = Producao::leComponentes(outra.bd(), origem);
        OVINTRA_VERIFICA(componentes);
        Producao::Pedido p = pedido(origem, false);
        p.linhas = *componentes;

        // The limit is inclusive: a closing date of 31-01-2010 refuses a launch dated the same
        // day, and 30-01-2010, set further down, lets it through.
        QVERIFY(testsupport::defineDataFecho(db, p.dData));
        const auto r = Producao::geraDoc(outra.bd(), p);
        OVINTRA_RECUSA(r, Movimentos::textoDataFecho(p.dData));
        QCOMPARE(r.recusa->titulo, QStringLiteral("Data fecho"));
        // Counted on desk A's connection, which sees what desk B has committed.
        QCOMPARE(producoes(db), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod")), 0);
        QCOMPARE(contador(db), 0);

        QVERIFY(testsupport::defineDataFecho(db, p.dData.addDays(-1)));
        OVINTRA_VERIFICA(Producao::geraDoc(outra.bd(), p));
        QCOMPARE(producoes(db), 1);
    }

    // Every refusal writes nothing, with its message; a failure of the link's insert takes the
    // header, lines and counter back with it.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        // The expected message of a refusal. It is empty for "origem", which is refused without a
        // text, and unused for "falha", which is no refusal.
        QTest::addColumn<QString>("texto");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/fecho"))) << t << QStringLiteral("fecho")
                                                                    << QStringLiteral("Data de fecho a 31-01-2010 não permite a operação. Impossível continuar.");
            QTest::newRow(qPrintable(t + QStringLiteral("/permissao")))
                << t << QStringLiteral("permissao")
                << QStringLiteral("Você não tem permissão para fazer movimentos!");
            QTest::newRow(qPrintable(t + QStringLiteral("/armazem"))) << t << QStringLiteral("armazem")
                                                                      << QStringLiteral("Tem que seleccionar um armazém!");
            QTest::newRow(qPrintable(t + QStringLiteral("/origem"))) << t << QStringLiteral("origem")
                                                                     << QString();
            QTest::newRow(qPrintable(t + QStringLiteral("/falha"))) << t << QStringLiteral("falha")
                                                                    << QString();
        }
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QVariant origem = guardaFactura(db, false);
        QVERIFY(!origem.isNull());
        const auto componentes = Producao::leComponentes(db, origem);
        OVINTRA_VERIFICA(componentes);
        Producao::Pedido p = pedido(origem, false);
        p.linhas = *componentes;
        // The obstacle is set up after the invoice is saved and its components read, so only the
        // launch meets it. The last branch takes every other name: a new row in recusas_data
        // without a branch of its own here would run as "falha".
        if (caso == QLatin1String("fecho"))
            QVERIFY(testsupport::defineDataFecho(db, QDate(2010, 1, 31)));
        else if (caso == QLatin1String("permissao"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, 0, 4, 1, 0, 0)"));
        else if (caso == QLatin1String("armazem"))
            p.iArmazem = 0;
        else if (caso == QLatin1String("origem"))
            p.vChaveOrigem = 999;
        else
            OVINTRA_VERIFICA(injectaFalhaLigacao(db));

        const auto r = Producao::geraDoc(db, p);
        if (caso == QLatin1String("falha")) {
            QVERIFY(!r);
            // A failure is told apart from a refusal: the result is false in both, but only a
            // refusal sets recusado(). The header flag stays false because the error comes later,
            // at the link.
            QVERIFY(!r.recusado());
            QVERIFY(!r.bFalhaCabecalho);
            const Prompt::Mensagem m = Producao::mensagemFalha(r);
            QCOMPARE(m.titulo, QStringLiteral("Erro crítico"));
            QVERIFY(m.texto.startsWith(QStringLiteral("Ocorreu um erro durante o lançamento da Produção!\r\n")));
            QVERIFY(m.texto.contains(QStringLiteral("falha injectada")));
        } else {
            // The source gone is refused with nothing to say.
            OVINTRA_RECUSA(r, texto);
        }
        // Shared by refusals and the failure. The lines are counted by type because the source
        // invoice's own lines are still in the table.
        QCOMPARE(producoes(db), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = ?"), {kSaida}), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM prod")), 0);
        QCOMPARE(contador(db), 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstProducao)

} // namespace tst_producao
#include "tst_producao.moc"
