// The document lines each writer stores: the editor's save, the stock closing, the production
// follow-up, the integration of delivery notes (its three modes), the transformation, the fees,
// the receipts and the settlements. Every column of the lines' table is read back (on SQLite
// with the type the value is stored as) and held against the rows these writers have always
// stored, kept in tests/data/linhasgravadas/<kind>.txt: a writer that changes a value, gives a
// column it left alone or leaves one it gave fails here. The header key reads as whether it is
// the key of the line's own header (on SQLite, stored as the header's), so that both key forms
// hold against the same rows. On SQLite and MariaDB, with numeric and GUID keys.
// OVINTRA_USES_MARIADB
//
// The rows are written again, from what the writers store now, with OVINTRA_LINHAS_GRAVADAS=1
// (the numeric-key rows of each kind write them; only for a change the writers are meant to make).
#include "GravacaoMovimentoTeste.h"
#include "GuiasTeste.h"
#include "LiquidacoesTeste.h"
#include "ProducaoTeste.h"
#include "RecibosTeste.h"
#include "StockTeste.h"

#include "data/Dialecto.h"
#include "data/documentos/Avencas.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/documentos/IntegracaoGuias.h"
#include "data/documentos/Producao.h"
#include "data/documentos/Transformacao.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tst_linhasgravadas {

namespace {

// These names do three jobs: they make the test's rows, pick the branch in prepara and key the
// reference file. A new writer needs its name here and a branch there. A name missing here has its
// rows dropped the next time escreveReferencia rewrites a file.
const QStringList kEscritores{
    QStringLiteral("documento"),        QStringLiteral("fecho"),       QStringLiteral("producao"),
    QStringLiteral("integracao detalhada"), QStringLiteral("integracao global"), QStringLiteral("integracao por artigo"),
    QStringLiteral("transformacao"),    QStringLiteral("avenca"),      QStringLiteral("recibo"),
    QStringLiteral("liquidacao")};

// With OVINTRA_SOURCE_DIR unset the path starts at the file system's root, so no reference is
// found there and the comparison stops at the row count.
QString ficheiroReferencia(const QString& tipo)
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/tests/data/linhasgravadas/") + tipo
         + QStringLiteral(".txt");
}

// The file's rows by writer ("writer<TAB>row" a line, the writers' rows in the order stored).
QMap<QString, QStringList> leReferencia(const QString& tipo)
{
    QMap<QString, QStringList> r;
    QFile f(ficheiroReferencia(tipo));
    // A file that can't be opened gives an empty map. That lets the first rewrite start from
    // nothing, while in a comparison the writer gets no rows and the count check fails.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the first tab separates, so further tabs stay in the row; a line without a tab, or
        // with nothing before it, is skipped. A row takes one line of the file, so a stored value
        // must hold no line break to come back whole.
        const qsizetype t = l.indexOf(QLatin1Char('\t'));
        if (t > 0)
            r[l.left(t)] << l.mid(t + 1);
    }
    return r;
}

// Replaces one writer's rows and keeps the others', since each test row rewrites only its own
// writer. The output follows kEscritores and not the order of the run, so a rewrite with equal
// values leaves the file as it was.
bool escreveReferencia(const QString& tipo, const QString& escritor, const QStringList& linhas)
{
    // Read before the file is opened below: opening it with Truncate empties it, and the other
    // writers' rows would be lost.
    QMap<QString, QStringList> r = leReferencia(tipo);
    r[escritor] = linhas;
    // QFile creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(ficheiroReferencia(tipo)).path());
    QFile f(ficheiroReferencia(tipo));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QString t;
    for (const QString& e : kEscritores)
        for (const QString& l : r.value(e))
            t += e + QLatin1Char('\t') + l + QLatin1Char('\n');
    return f.write(t.toUtf8()) >= 0;
}

// A stored value as text: NULL, a number in full, a date in ISO form.
QString textoValor(const QVariant& v)
{
    // Keeps a Null apart from an empty text, which reads as nothing after the equals sign. On
    // SQLite the type added by linhasGuardadas also tells a Null from the text NULL: "NULL:null"
    // against "NULL:text".
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits tell any two different doubles apart, so a change in the last bit
        // shows: 0.1 reads 0.10000000000000001, while 12.5 stays 12.5.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // This form has no milliseconds, so two times within the same second read the same.
        return v.toDateTime().toString(Qt::ISODate);
    default:
        // Whole numbers and texts end here, and so do dates on SQLite, which has no date type and
        // hands them back as they were stored.
        return v.toString();
    }
}

// Every line of the table, identified by its header key and number, each as its columns'
// values; with "proprio" whether its header key is the key of a header of its own type and
// number.
ResultadoDe<QList<std::pair<QString, QString>>> linhasGuardadas(QSqlDatabase db)
{
    const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
    QStringList colunas;
    {
        QSqlQuery q(db);
        // The condition is never true, so the query gives the column names without reading a row.
        // Taking them from the table means that a new column enters the comparison by itself, and
        // the reference rows then differ in their number of columns.
        if (!q.exec(QStringLiteral("SELECT * FROM vrellinstk WHERE 1 = 0")))
            return ModBD::falhaDe(q, db);
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            colunas << r.fieldName(i);
    }
    // On SQLite the key is the header's only when stored as the header's is, as integer or text.
    QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM vrelcabstk h WHERE h.CHAVE_CABECALHO = l.CAB_NUMERO AND "
                                 "h.TIPO_DOC_S = l.TIPO_DOC_LS AND h.NRDOC_S = l.NRDOC_LS%1), l.CAB_NUMERO")
                      .arg(sqlite ? QStringLiteral(" AND typeof(h.CHAVE_CABECALHO) = typeof(l.CAB_NUMERO)") : QString());
    // Results 0 and 1 are the header count and the key; the columns start at 2. On SQLite each
    // column takes two places, its value and its type: the column of index 2 is at 2 + 2 * 2 = 6
    // with its type at 7, and on MariaDB at 4.
    for (const QString& c : colunas) {
        sql += QStringLiteral(", l.") + c;
        if (sqlite)
            sql += QStringLiteral(", typeof(l.") + c + QLatin1Char(')');
    }
    // The rows are held against the reference by position, so they need a fixed order; without one
    // the database may return them in any.
    sql += QStringLiteral(" FROM vrellinstk l ORDER BY l.TIPO_DOC_LS, l.NRDOC_LS, l.CAB_LINHA");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return ModBD::falhaDe(q, db);
    QList<std::pair<QString, QString>> r;
    // Finds the line number among the results by the same places as the select above: two per
    // column on SQLite, one on MariaDB. The search is case-sensitive, so the table must report the
    // name exactly as CAB_LINHA.
    const int cLinha = 2 + int(colunas.indexOf(QStringLiteral("CAB_LINHA"))) * (sqlite ? 2 : 1);
    while (q.next()) {
        QStringList campos;
        int k = 2;
        for (const QString& c : colunas) {
            // A new GUID key differs from run to run and could never match a stored row, so a key
            // that finds its one header is replaced by a fixed word. With no header, or more than
            // one, the key itself is shown and the comparison fails.
            const bool proprio = c.compare(QLatin1String("CAB_NUMERO"), Qt::CaseInsensitive) == 0 && q.value(0).toInt() == 1;
            QString t = proprio ? QStringLiteral("proprio") : textoValor(q.value(k));
            ++k;
            // The type is left out for "proprio" because the count already required both keys to
            // have the same type. The position still moves past it, or the columns that follow
            // would read each other's values.
            if (sqlite) {
                if (!proprio)
                    t += QLatin1Char(':') + q.value(k).toString();
                ++k;
            }
            campos << c + QLatin1Char('=') + t;
        }
        // The first text is the line's identity, key and line number, which tells new lines from
        // old ones; the second holds the values to compare. The identity uses the real key, before
        // it is replaced by the fixed word.
        r.append({q.value(1).toString() + QLatin1Char('|') + q.value(cLinha).toString(), campos.join(QLatin1Char('|'))});
    }
    return r;
}

// ---- The writers ----------------------------------------------------------------------------
// Each sets up what its writer reads (storing lines of its own, as sources, where it needs) and
// gives the writer's run; an empty function when the setup failed.
using Escrita = std::function<bool()>;

// Takes any result that tests as true or false and has a message. It calls qFail directly because
// the QFAIL macro returns without a value, which a function giving bool can't do. The failure is
// recorded at this place in the code, so the writer's name in the message tells where it came
// from.
template<typename R>
bool feito(const R& r, const char* escritor)
{
    if (!r)
        QTest::qFail(qPrintable(QString::fromLatin1(escritor) + QStringLiteral(": ") + r.mensagem), __FILE__, __LINE__);
    return bool(r);
}

// The customer is stored during the set-up; the document is built inside the run, so each call
// starts from a new one.
Escrita documento(QSqlDatabase db, bool guid)
{
    using testegravacao::linha;
    testegravacao::defineCliente(db);
    return [db, guid]() mutable {
        // The quotes in the description put the writer's handling of them into the stored row. The
        // cells set below fill columns that a plain line leaves alone.
        Movimentos::LinhaMovimento l1 = linha(QStringLiteral("A1"), QStringLiteral("Artigo 'um'"), 2, 10.0, 23);
        l1.celulas[Movimentos::ColDesconto1] = 10;
        l1.celulas[Movimentos::ColDesconto2] = 2.5;
        l1.celulas[Movimentos::ColComissao] = 3;
        l1.celulas[Movimentos::ColEncomenda] = QStringLiteral("E-1");
        l1.celulas[Movimentos::ColNSerie] = QStringLiteral("S123");
        l1.celulas[Movimentos::ColRetencao] = 1.5;
        l1.celulas[Movimentos::ColEncTipo] = 4;
        l1.celulas[Movimentos::ColCor] = QStringLiteral("Azul");
        l1.celulas[Movimentos::ColTamanho] = QStringLiteral("XL");
        l1.celulas[Movimentos::ColCusto] = 6.25;
        Movimentos::LinhaMovimento l3 = linha(QStringLiteral("C3"), QStringLiteral("Isento"), 1, 4.0, 0);
        l3.motivoIsencao = QStringLiteral("M07");
        Movimentos::DocumentoMovimento d;
        // Four kinds of line in one document: a full one, one with only a text and no quantity or
        // price, one at rate 0 with its exemption reason, and one left blank.
        testegravacao::preparaFactura(d, {l1, linha(QString(), QString::fromUtf8("Só texto"), QVariant(), QVariant(), 23), l3,
                                          Movimentos::LinhaMovimento{}});
        Movimentos::ContextoGravacao c;
        c.bChavesGuid = guid;
        c.iCodUtil = 1;
        // Answers yes to any question, so the run goes on without a user.
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
        // A refusal is separate from an error and has its own check. It gives no message here: the
        // test just sees false.
        return feito(r, "documento") && !r.recusado();
    };
}

// Takes the whole test company and not only its database, because the closing also needs the main
// database, where the administrator's password is set. The run must answer with the same text that
// is set here.
Escrita fecho(testsupport::EmpresaTeste& empresa, bool guid)
{
    using namespace testestock;
    QSqlDatabase db = empresa.bd();
    if (!testsupport::defineAdministrador(empresa.principal(), QStringLiteral("Chave")))
        return {};
    defineTipos(db);
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Dois')"));
    for (const char* a : {"A1", "B2"}) {
        Artigos::Artigo art = testsupport::artigo(QString::fromLatin1(a), QStringLiteral("Artigo ") + QString::fromLatin1(a));
        art.precos = {7.5, 7.25, 7};
        if (!testsupport::gravaArtigo(db, art))
            return {};
    }
    // Two purchases and a sale, all dated before the closing of 30 June 2024. They are stored
    // during the set-up, so the test counts their lines among those already there and not as the
    // closing's.
    insere(db, doc(Compra, QStringLiteral("1"), QDate(2024, 1, 10), 10, 2), guid);
    Documento b = doc(Compra, QStringLiteral("2"), QDate(2024, 1, 11), 4, 1.25);
    // The second purchase moves to warehouse 2 and article B2, so the stock to close lies in two
    // warehouses and two articles.
    b.armazem = 2;
    b.linhas[0].artigo = QStringLiteral("B2");
    insere(db, b, guid);
    insere(db, doc(Venda, QStringLiteral("3"), QDate(2024, 2, 1), 3, 9), guid);
    QSqlDatabase principal = empresa.principal();
    return [db, guid, principal]() {
        EncerramentoStock::Escolhas e;
        e.data = QDate(2024, 6, 30);
        e.valorizacao = EncerramentoStock::Valorizacao::CustoMedio;
        e.cambio = 1;
        e.casas = 2;
        e.quantidade = true;
        e.custo = true;
        EncerramentoStock::Contexto c;
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        c.iMoeda = 1;
        // A fixed day in place of the clock, so that the result doesn't depend on when the test
        // runs.
        c.hoje = QDate(2009, 1, 2);
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        c.principal = principal;
        c.senhaAdministrador = [](const Prompt::Mensagem&) { return std::optional<QString>(QStringLiteral("Chave")); };
        return feito(EncerramentoStock::encerra(db, e, c), "fecho");
    };
}

// Stores an invoice, reads the components from it and asks for a production document with them.
// The run holds its own copy of the request, as the locals are gone by the time it is called.
Escrita producao(QSqlDatabase db, bool guid)
{
    const QVariant origem = testeproducao::guardaFactura(db, guid);
    if (origem.isNull())
        return {};
    const auto componentes = Producao::leComponentes(db, origem);
    if (!feito(componentes, "componentes"))
        return {};
    Producao::Pedido p;
    p.vChaveOrigem = origem;
    p.iTipoDoc = testeproducao::kSaida;
    p.sNumero = QStringLiteral("2010000001");
    p.dData = QDate(2010, 1, 31);
    p.iArmazem = 1;
    p.sGuia = QStringLiteral("2010000001");
    p.bChavesGuid = guid;
    p.iCodUtil = 1;
    p.linhas = *componentes;
    // Gives one component a colour and a size and leaves the others as read. The invoice must
    // yield at least two components for this index to exist.
    p.linhas[1].sCor = QStringLiteral("Verde");
    p.linhas[1].sTamanho = QStringLiteral("M");
    return [db, p]() { return feito(Producao::geraDoc(db, p), "producao"); };
}

// The three modes share one set-up, so their reference rows differ only by what the mode does with
// the same notes.
Escrita integracao(QSqlDatabase db, bool guid, IntegracaoGuias::Modo modo)
{
    testeguias::Guias g;
    if (!testeguias::prepara(db, guid, g))
        return {};
    return [db, guid, modo]() {
        const IntegracaoGuias::ResultadoIntegracao r =
            IntegracaoGuias::integra(db, testeguias::escolhas(modo), testeguias::contexto(guid));
        // Each mode must give three documents from these notes. A wrong number stops here, before
        // the rows are compared.
        return feito(r, "integracao") && !r.recusado() && r.iDocumentos == 3;
    };
}

Escrita transformacao(QSqlDatabase db, bool guid)
{
    using L = testsupport::LinhaDocumentoTeste;
    if (!testeguias::preparaTerceirosArtigos(db))
        return {};
    // One delivery note with lines at 23, 6 and 0 percent, the last with its exemption reason, so
    // the new document's lines have different rates to carry over.
    testsupport::DocumentoTeste n = testeguias::nota(1, QDate(2024, 3, 4),
                                                     {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23},
                                                      L{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6},
                                                      L{QStringLiteral("C3"), QStringLiteral("Isento"), 1, 5, 0,
                                                        QStringLiteral("M07")}},
                                                     guid);
    if (!testsupport::gravaDocumento(db, n))
        return {};
    const QVariant chave = n.chave;
    return [db, guid, chave]() {
        Transformacao::Escolhas e;
        e.iTipoOrigem = testeguias::kGuia;
        e.iTipoDestino = testeguias::kFactura;
        // The period must contain the note's date, 4 March. The working date below lies outside
        // it, so the two dates can't be taken for each other in the stored rows.
        e.dDe = QDate(2024, 3, 1);
        e.dAte = QDate(2024, 3, 31);
        e.bColocaGuia = true;
        // The spaces at both ends are deliberate: the stored row shows what the writer does with
        // them.
        e.sLinhaExtra = QStringLiteral("  Texto extra ");
        Transformacao::Contexto c;
        c.dDataTrabalho = QDate(2024, 4, 15);
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        c.dtAgora = QDateTime(c.dDataTrabalho, QTime(18, 0));
        const auto r = Transformacao::transformaDoc(db, chave, e, c);
        // Success may come without a document, as the result holds an optional, so both levels are
        // checked.
        return feito(r, "transformacao") && r->has_value();
    };
}

// The article and the customer with the monthly fee must both be stored before the run, which
// looks for customers 1 to 99 and must find just this one.
Escrita avenca(QSqlDatabase db, bool guid)
{
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("SRV"), QString::fromUtf8("Assistência"));
    a.iva = 23;
    Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Alfa"));
    f.avenca.periodo = Avencas::Mensal;
    f.avenca.valor = 10;
    f.avenca.artigo = QStringLiteral("SRV");
    if (!testsupport::gravaArtigo(db, a) || !testsupport::gravaTerceiro(db, f))
        return {};
    return [db, guid]() {
        Avencas::Escolhas e;
        e.dData = QDate(2024, 3, 15);
        e.iTipoAvenca = Avencas::Mensal;
        e.iTipoDoc = 1;
        e.sTipoTer = QStringLiteral("CLI");
        e.lDoCliente = 1;
        e.lAoCliente = 99;
        e.sTexto = QString::fromUtf8("Serviços de Março");
        Avencas::Contexto c;
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        c.dtAgora = QDateTime(e.dData, QTime(9, 30));
        const Avencas::ResultadoGeracao r = Avencas::gera(db, e, c);
        return feito(r, "avenca") && !r.recusado() && r.documentos.size() == 1;
    };
}

// Finds an open item of customer CLI 1, which the caller must have defined. Both the number and
// iCdl have to match. A failed read and an item not found end in the same recorded failure and an
// empty result.
std::optional<Recibos::ItemPendente> itemDe(QSqlDatabase db, const QString& numero, int cdl)
{
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
    if (itens)
        for (const Recibos::ItemPendente& i : *itens)
            if (i.id.sNumero == numero && i.id.iCdl == cdl)
                return i;
    QTest::qFail("open item not found", __FILE__, __LINE__);
    return std::nullopt;
}

// Needs a second database, the treasury, made from the test installation. The invoices are stored
// first because the receipt's lines are built from their open items as read back.
Escrita recibo(testsupport::EmpresaTeste& empresa, bool guid)
{
    QSqlDatabase db = empresa.bd();
    QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 10.0);
    const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100, testerec::kData, 10.0);
    const QString f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 250);
    const auto i1 = itemDe(db, f1, 1001), i2 = itemDe(db, f2, 1001);
    if (!i1 || !i2)
        return {};
    Recibos::LinhaRecibo l1 = Recibos::linhaDeItem(*i1);
    // The first line takes the withholding the program proposes; the second, below, has its
    // amounts set by hand. Between them the receipt covers both ways of filling a line.
    if (!feito(Recibos::propoeRetencao(db, QStringLiteral("CLI"), 1, l1), "retencao"))
        return {};
    Recibos::LinhaRecibo l2 = Recibos::linhaDeItem(*i2);
    // Four different amounts, none calculated from another here, so two columns exchanged by the
    // writer would show.
    l2.dblRecebido = 40;
    l2.dblRegIva = 2.3;
    l2.dblDesconto = 1.25;
    l2.dblPercDesconto = 2.5;
    Recibos::ReciboAGravar r = testerec::recibo(1, {l1, l2});
    r.bChavesGuid = guid;
    // Filled by position, so the values must follow the order of the structure's fields.
    r.tesouraria = {20, 1, 5, QStringLiteral("998877"), testerec::kData.addDays(1), 0};
    return [db, tes, r]() mutable { return feito(Recibos::gravaRecibo(db, tes, r), "recibo"); };
}

// Settles three kinds of line: an invoice of 123 credited with 100, a credit note of 23 just as
// its open item gives it, and a free line that comes from no document.
Escrita liquidacao(QSqlDatabase db, bool guid)
{
    testeliq::defineTipo(db, QStringLiteral("S"), 0, QStringLiteral("/L"), QStringLiteral("Recibo"));
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    const QString ft = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123);
    const QString nc = testerec::gravaDocumento(db, testerec::kNotaCredito, "CLI", 1, 23);
    const auto factura = itemDe(db, ft, 1001), nota = itemDe(db, nc, 1003);
    if (!factura || !nota)
        return {};
    Liquidacoes::LinhaLiquidacao lFt = Liquidacoes::linhaDeItem(*factura);
    lFt.dblCredito = 100;
    Liquidacoes::LinhaLiquidacao livre;
    livre.sDescritivo = QStringLiteral("Acerto d'O Neil");
    livre.dblCredito = 2.5;
    Liquidacoes::LiquidacaoAGravar d = testeliq::documento({lFt, Liquidacoes::linhaDeItem(*nota), livre});
    d.bChavesGuid = guid;
    return [db, d]() mutable { return feito(Liquidacoes::gravaLiquidacao(db, d), "liquidacao"); };
}

// Runs the writer's set-up at once and returns its run for later, so that the test can read the
// table between the two. A name without a branch gives an empty function, which the test refuses.
Escrita prepara(testsupport::EmpresaTeste& empresa, bool guid, const QString& escritor)
{
    QSqlDatabase db = empresa.bd();
    if (escritor == QLatin1String("documento"))
        return documento(db, guid);
    if (escritor == QLatin1String("fecho"))
        return fecho(empresa, guid);
    if (escritor == QLatin1String("producao"))
        return producao(db, guid);
    if (escritor == QLatin1String("integracao detalhada"))
        return integracao(db, guid, IntegracaoGuias::Modo::Detalhada);
    if (escritor == QLatin1String("integracao global"))
        return integracao(db, guid, IntegracaoGuias::Modo::Global);
    if (escritor == QLatin1String("integracao por artigo"))
        return integracao(db, guid, IntegracaoGuias::Modo::PorArtigo);
    if (escritor == QLatin1String("transformacao"))
        return transformacao(db, guid);
    if (escritor == QLatin1String("avenca"))
        return avenca(db, guid);
    if (escritor == QLatin1String("recibo"))
        return recibo(empresa, guid);
    if (escritor == QLatin1String("liquidacao"))
        return liquidacao(db, guid);
    return {};
}

} // namespace

class TstLinhasGravadas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, also when the row failed, so no shared connection
    // passes to the next one.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The lines a writer adds, every column as the writers have always stored them.
    void linhasDoEscritor_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("escritor");
        // Two databases, two key forms and ten writers make 40 rows, named like
        // "sqlite/guid/fecho". The numeric rows of a database come before its GUID rows, so when
        // the references are rewritten the GUID rows are held against the new ones.
        for (const char* t : {"sqlite", "mariadb"})
            for (const bool guid : {false, true})
                for (const QString& e : kEscritores)
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                 .arg(QLatin1String(t), guid ? QStringLiteral("guid") : QStringLiteral("números"), e)))
                        << QString::fromLatin1(t) << guid << e;
    }
    void linhasDoEscritor()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, escritor);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The set-up must come before the first reading: the lines it stores as sources then count
        // as old and stay out of the comparison.
        const Escrita escreve = prepara(empresa, guid, escritor);
        QVERIFY(escreve);
        const ResultadoDe<QList<std::pair<QString, QString>>> antes = linhasGuardadas(db);
        OVINTRA_VERIFICA(antes);
        QVERIFY(escreve());
        const ResultadoDe<QList<std::pair<QString, QString>>> depois = linhasGuardadas(db);
        OVINTRA_VERIFICA(depois);
        // Lines are told apart by key and line number and not by their values, so a new line with
        // the same values as an old one still counts as new.
        QSet<QString> ja;
        for (const auto& l : *antes)
            ja << l.first;
        QStringList novas;
        for (const auto& l : *depois)
            if (!ja.contains(l.first))
                novas << l.second;
        // Without this a writer that stored nothing would pass against a missing reference, both
        // having no rows.
        QVERIFY(!novas.isEmpty());

        // Written before the reference is read, so the comparison below then checks that the rows
        // come back from the file as they were. The GUID rows never write: they must match what
        // the numeric ones stored.
        if (!guid && qEnvironmentVariableIntValue("OVINTRA_LINHAS_GRAVADAS") == 1)
            QVERIFY(escreveReferencia(tipo, escritor, novas));
        const QStringList referencia = leReferencia(tipo).value(escritor);
        // Stops the test when the counts differ, so the loop can take the same position from both
        // lists.
        QCOMPARE(novas.size(), referencia.size());
        for (qsizetype i = 0; i < novas.size(); ++i) {
            // Column by column, so that a difference names its column.
            const QStringList a = novas.at(i).split(QLatin1Char('|')), b = referencia.at(i).split(QLatin1Char('|'));
            // Also protects the loop below from reading past the end of the shorter row.
            QCOMPARE(a.size(), b.size());
            // Stops at the first difference and counts lines from 1. Both values go into one arg
            // call, so a stored text that looks like a place marker, such as %3, is not replaced.
            for (qsizetype k = 0; k < a.size(); ++k)
                if (a.at(k) != b.at(k))
                    QFAIL(qPrintable(QStringLiteral("line %1: %2 stored, %3 before").arg(i + 1).arg(a.at(k), b.at(k))));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLinhasGravadas)

} // namespace tst_linhasgravadas
#include "tst_linhasgravadas.moc"
