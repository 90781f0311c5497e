// Loading a stored document into the editor's model and cancelling it. Loading: the header as
// stored (not from the third party's record), the date limits of its numbering, the stored
// times, its own current-account movement and whether a movement settles it (whatever the
// settling date), its treasury movement, and a currency that is no longer there. Cancelling: the
// refusals in their order and the writes of one transaction for every kind of document, the
// treasury movement after the commit and its failure told. On SQLite and MariaDB, with numbered
// and GUID keys. OVINTRA_USES_MARIADB
#include "MovimentosTeste.h"

#include "data/Chaves.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Movimento.h"
#include "support/DadosTeste.h"
#include "support/Suites.h"

namespace tst_movimento {

using namespace Movimentos;
using namespace testemov;

namespace {

const QString kGuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// A document to cancel, in a company of its own kind: two lines delivering an order, its own
// posting beside another document's, a delivery note transformed into it beside one transformed
// into that other document, and its treasury movement.
struct Documento {
    QSqlDatabase db;
    QSqlDatabase tes;
    QVariant chave;
    int iTipoDoc = 1;
    int iDorsa = 55;
};

Documento documento(QSqlDatabase db, QSqlDatabase tes, bool guid, int tipoDoc, int indice = 0)
{
    Documento d{db, tes, guid ? QVariant(Chaves::novoGuid()) : QVariant(9 + indice), tipoDoc, 55 + indice};
    Cabecalho c;
    c.chave = d.chave;
    c.iTipo = tipoDoc;
    c.dorsa = d.iDorsa;
    insereCabecalho(db, c);
    for (int l : {1, 2}) {
        Linha linha;
        linha.iLinha = l;
        linha.encomenda = QStringLiteral("E9");
        insereLinha(db, d.chave, linha);
    }
    auto chaveMov = [&](int n) { return guid ? QVariant(Chaves::novoGuid()) : QVariant(100 * indice + n); };
    insereMovimentoCco(db, chaveMov(1), c.sTipoTer, c.lCodTer, tipoDoc + 1000, c.sNumero);
    insereMovimentoCco(db, chaveMov(2), c.sTipoTer, c.lCodTer, tipoDoc + 1000, QStringLiteral("8"));
    insereTransformacao(db, 5, QStringLiteral("3-%1").arg(indice), tipoDoc, c.sNumero);
    insereTransformacao(db, 5, QStringLiteral("4-%1").arg(indice), tipoDoc, QStringLiteral("8"));
    if (tes.isValid() && indice > 0)
        corre(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta) VALUES (?, 10)"), {d.iDorsa});
    return d;
}

struct Estado {
    int marca = -1;
    int encomendas = 0;    // its lines still delivering an order
    int movimentos = 0;    // postings of its type
    int ligacoes = 0;      // links into documents of its type
    int tesouraria = 0;    // its treasury movement
    bool operator==(const Estado&) const = default;
};

Estado estado(const Documento& d)
{
    Estado e;
    e.marca = valor(d.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.chave}).toInt();
    e.encomendas = conta(d.db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ? AND Encom_LS <> '0'"),
                         {d.chave});
    e.movimentos = conta(d.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ?"), {d.iTipoDoc + 1000});
    e.ligacoes = conta(d.db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE TIPODOC_DES2 = ?"), {d.iTipoDoc});
    if (d.tes.isValid())
        e.tesouraria = conta(d.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {d.iDorsa});
    return e;
}

PedidoAnulacao pedido(const Documento& d)
{
    PedidoAnulacao p;
    p.vChave = d.chave;
    p.iTipoDoc = d.iTipoDoc;
    p.iCodUtil = 3;
    return p;
}

// Runs a cancellation that must be refused: empty when it was, as expected, with nothing
// changed; otherwise what went wrong.
QString recusada(const Documento& d, const PedidoAnulacao& p, bool resposta, Prompt::Icone icone,
                 const QString& texto, const QString& titulo, int perguntas)
{
    const Estado antes = estado(d);
    int perguntou = 0;
    const ResultadoAnulacao r = anulaMovimento(d.db, d.tes, p, [&] {
        ++perguntou;
        return resposta;
    });
    QStringList erros;
    if (r.ok)
        erros << QStringLiteral("não recusou");
    else if (!r.recusado())
        erros << QStringLiteral("falhou: ") + r.mensagem;
    if (r.bAnulado)
        erros << QStringLiteral("anulou");
    if (r.recusado()) {
        if (r.recusa->texto != texto)
            erros << QStringLiteral("mensagem: ") + r.recusa->texto;
        if (r.recusa->titulo != titulo)
            erros << QStringLiteral("título: ") + r.recusa->titulo;
        if (!texto.isEmpty() && r.recusa->icone != icone)
            erros << QStringLiteral("ícone %1").arg(int(r.recusa->icone));
    }
    if (perguntou != perguntas)
        erros << QStringLiteral("%1 perguntas").arg(perguntou);
    if (!(estado(d) == antes))
        erros << QStringLiteral("a base de dados mudou");
    return erros.join(QStringLiteral("; "));
}

} // namespace

class TstMovimento : public QObject {
    Q_OBJECT
private slots:
    void limites_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("minima");
        QTest::addColumn<QDate>("maxima");
        QTest::newRow("mensal") << "M" << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("mensal em minúsculas") << "m" << QDate(2023, 2, 3) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("anual") << "A" << QDate(2024, 2, 15) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("contínua") << "S" << QDate(2024, 2, 15) << QDate(1601, 1, 1) << QDate(9999, 12, 31);
        QTest::newRow("sem numeração") << "" << QDate(2024, 2, 15) << QDate(1601, 1, 1) << QDate(9999, 12, 31);
    }
    void limites()
    {
        QFETCH(QString, modo);
        QFETCH(QDate, data);
        QFETCH(QDate, minima);
        QFETCH(QDate, maxima);
        const auto [de, ate] = limitesData(modo, data);
        QCOMPARE(de, minima);
        QCOMPARE(ate, maxima);
    }

    void horas_data()
    {
        QTest::addColumn<QVariant>("campo");
        QTest::addColumn<QTime>("hora");
        QTest::newRow("930") << QVariant(930) << QTime(9, 30);
        QTest::newRow("1745") << QVariant(1745) << QTime(17, 45);
        QTest::newRow("0") << QVariant(0) << QTime(0, 0);
        QTest::newRow("nulo") << QVariant() << QTime(0, 0);
        QTest::newRow("minutos impossíveis") << QVariant(1290) << QTime(0, 0);
        QTest::newRow("texto") << QVariant(QStringLiteral("815")) << QTime(8, 15);
    }
    void horas()
    {
        QFETCH(QVariant, campo);
        QFETCH(QTime, hora);
        QCOMPARE(horaDeCampo(campo), hora);
    }

    // A stored document as the editor gets it, with numbered and GUID keys.
    void carrega_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const char* t : {"sqlite", "mariadb"})
            for (bool g : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(QLatin1String(t), g ? "guid" : "número")))
                    << QString::fromLatin1(t) << g;
    }
    void carrega()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = abreEmpresa(inst, guid);
        QSqlDatabase tes = abreTesouraria(inst);
        corre(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'M' WHERE DOC_COD = 1"));
        Terceiros::Ficha cliente = testsupport::terceiro(QStringLiteral("CLI"), 12, QStringLiteral("Outro nome"));
        cliente.nivelPreco = 2;
        QVERIFY(testsupport::gravaTerceiro(db, cliente));
        const QVariant chave = guid ? QVariant(kGuid) : QVariant(9);
        Cabecalho c;
        c.chave = chave;
        c.dorsa = 55;
        c.horaChegada = 1745;
        insereCabecalho(db, c);
        insereLinha(db, chave, Linha{});
        const QVariant nr = guid ? QVariant(Chaves::novoGuid()) : QVariant(31);
        insereMovimentoCco(db, nr, QStringLiteral("CLI"), 12, 1001, QStringLiteral("7"));
        // Settled in part by a receipt of a later date: still paid.
        insereMovimentoCco(db, guid ? QVariant(Chaves::novoGuid()) : QVariant(32), QStringLiteral("CLI"), 12, 1007,
                           QStringLiteral("R1"), 1001, QStringLiteral("7"), QDate(2024, 2, 15));

        const ResultadoDe<std::optional<MovimentoLido>> r = leMovimento(db, tes, chave, 1, true, 5);
        OVINTRA_VERIFICA(r);
        QVERIFY(*r);
        const MovimentoLido& m = **r;
        QCOMPARE(m.cabecalho.sNome, QStringLiteral("Álvaro Lda"));   // as stored, not the record's
        QCOMPARE(m.cabecalho.sNumero, QStringLiteral("7"));
        QCOMPARE(m.cabecalho.dData, QDate(2024, 2, 15));
        QCOMPARE(m.cabecalho.lCodTer, 12);
        QCOMPARE(m.cabecalho.iCondPag, 2);
        QCOMPARE(m.cabecalho.tHoraSaida, QTime(9, 30));
        QCOMPARE(m.cabecalho.tHoraChegada, QTime(17, 45));
        QCOMPARE(m.cabecalho.dblDesc1, 2.5);
        QCOMPARE(m.cabecalho.sObs, QStringLiteral("Entregar de manhã"));
        QVERIFY(!m.cabecalho.dDataEntrega.isValid());
        QCOMPARE(m.iPrecoTer, 2);
        QCOMPARE(m.totais.dblMercadoria, 100.0);
        QCOMPARE(m.totais.dblDescontos, 7.5);
        QCOMPARE(m.totais.dblTotal, 113.78);
        QCOMPARE(m.dblTotalGravado, 113.78);
        QVERIFY(!m.bAnulado);
        QVERIFY(m.bPago);
        QCOMPARE(m.vChaveMovimento.toString(), nr.toString());
        QCOMPARE(m.dDataMinima, QDate(2024, 2, 1));
        QCOMPARE(m.dDataMaxima, QDate(2024, 2, 29));
        QVERIFY(m.moeda);
        QCOMPARE(m.iDecimais, 2);
        QCOMPARE(m.linhas.size(), std::size_t(1));
        QCOMPARE(m.linhas[0].celulas[ColPreco].toDouble(), 12.3);
        QVERIFY(m.tesouraria && m.tesouraria->existe);
        QCOMPARE(m.tesouraria->iConta, 21);
        QCOMPARE(m.tesouraria->iBanco, 2);
        QCOMPARE(m.tesouraria->sNomeBanco, QStringLiteral("Caixa"));
        QCOMPARE(m.tesouraria->sNumCheque, QStringLiteral("998877"));
        QCOMPARE(m.tesouraria->iSubCategoria, 6);

        // A key without a header is no document.
        const ResultadoDe<std::optional<MovimentoLido>> nada =
            leMovimento(db, tes, guid ? QVariant(Chaves::novoGuid()) : QVariant(99), 1, false, 2);
        OVINTRA_VERIFICA(nada);
        QVERIFY(!*nada);
    }

    // What the state of a stored document gives: cancelled, a third party that no longer
    // exists, a movement that settles another document, a currency no longer in the table,
    // Null totals and no treasury link.
    void estados_data() { testsupport::linhasTiposBD(); }
    void estados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = abreEmpresa(inst);
        Cabecalho c;
        c.marca = 1;
        c.moeda = 7;
        c.total = QVariant();
        c.dorsa = 0;
        insereCabecalho(db, c);
        insereLinha(db, 1, Linha{});
        // It settles document 6, not document 7.
        insereMovimentoCco(db, 40, QStringLiteral("CLI"), 12, 1007, QStringLiteral("R1"), 1001, QStringLiteral("6"),
                           QDate(2024, 2, 15));
        const ResultadoDe<std::optional<MovimentoLido>> r = leMovimento(db, QSqlDatabase(), 1, 1, false, 3);
        OVINTRA_VERIFICA(r);
        const MovimentoLido& m = **r;
        QVERIFY(m.bAnulado);
        QVERIFY(!m.bPago);
        QVERIFY(m.vChaveMovimento.isNull());
        QCOMPARE(m.iPrecoTer, 0);
        QVERIFY(!m.moeda);
        QCOMPARE(m.iDecimais, 3);   // the decimals it was given: it cannot be edited
        QCOMPARE(m.dblTotalGravado, 0.0);
        QVERIFY(!m.tesouraria);

        DocumentoMovimento d;
        d.iTipoDoc = 1;
        d.aplica(m);
        QVERIFY(d.soLeitura());
        QVERIFY(d.linhas().soLeitura());
        QCOMPARE(d.recusaGravacao(), textoDocumentoAnulado());
        d.bAnulado = false;
        QCOMPARE(d.recusaGravacao(), textoMoedaEmFalta(7));
        d.bMoedaEmFalta = false;
        d.bPago = true;
        QVERIFY(!d.soLeitura());
        QCOMPARE(d.recusaGravacao(), textoDocumentoPago());
    }

    // Cancelling writes everything of one transaction, for every kind that has a posting or
    // links (a sale, a purchase, a stock entry, an order), and the treasury movement goes after.
    void anula_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const char* t : {"sqlite", "mariadb"})
            for (bool g : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(QLatin1String(t), g ? "guid" : "número")))
                    << QString::fromLatin1(t) << g;
    }
    void anula()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = abreEmpresa(inst, guid);
        QSqlDatabase tes = abreTesouraria(inst);
        int indice = 0;
        for (int tipoDoc : {1, 11, 21, 6}) {
            const Documento d = documento(db, tes, guid, tipoDoc, indice++);
            int perguntas = 0;
            const ResultadoAnulacao r = anulaMovimento(db, tes, pedido(d), [&] {
                ++perguntas;
                return true;
            });
            OVINTRA_VERIFICA(r);
            QVERIFY(r.bAnulado);
            QVERIFY(r.sAvisoTesouraria.isEmpty());
            QCOMPARE(perguntas, 1);
            // Marked, its orders free, its posting and the links into it gone, and its
            // treasury movement; the other document's posting and link stay.
            QCOMPARE(estado(d), (Estado{1, 0, 1, 1, 0}));
            // The header keeps its number, totals and treasury number, negated once its movement
            // is removed (no link: the number may be another movement's later); the lines stay.
            QCOMPARE(valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.chave}).toInt(),
                     -d.iDorsa);
            QCOMPARE(valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.chave}).toDouble(),
                     113.78);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.chave}), 2);
        }
    }

    // The refusals, in their order, change nothing: permission, then the closing date before
    // the question, then the transformation before the payment.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        const Documento d = documento(abreEmpresa(inst), abreTesouraria(inst), false, 1);
        const QString protector = QStringLiteral("Protector da base de dados");
        const QString fecho = QStringLiteral("Não é possivel anular documentos anteriores a15-02-2024.");
        PedidoAnulacao p = pedido(d);
        QString e;

        corre(d.db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (3, 0, 4, 0, 0, 1)"));
        e = recusada(d, p, true, Prompt::Icone::Exclamacao, textoSemPermissaoEliminar(), QStringLiteral("Acesso negado"), 0);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        corre(d.db, QStringLiteral("DELETE FROM vrelperm"));

        QVERIFY(testsupport::defineDataFecho(d.db, QDate(2024, 2, 15)));   // the document's own date
        e = recusada(d, p, true, Prompt::Icone::Exclamacao, fecho, QStringLiteral("Fecho existente"), 0);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(testsupport::defineDataFecho(d.db, std::nullopt));

        e = recusada(d, p, false, Prompt::Icone::Nenhum, QString(), QString(), 1);
        QVERIFY2(e.isEmpty(), qPrintable(e));

        // Transformed and paid: the transformation is told.
        insereTransformacao(d.db, 1, QStringLiteral("7"), 2, QStringLiteral("1"));
        insereMovimentoCco(d.db, 70, QStringLiteral("CLI"), 12, 1007, QStringLiteral("R1"), 1001, QStringLiteral("7"),
                           QDate(2024, 2, 15));
        e = recusada(d, p, true, Prompt::Icone::Informacao, textoTransformado(), protector, 1);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(testsupport::defineDataFecho(d.db, QDate(2024, 3, 1)));
        e = recusada(d, p, true, Prompt::Icone::Exclamacao,
                     QStringLiteral("Não é possivel anular documentos anteriores a01-03-2024."),
                     QStringLiteral("Fecho existente"), 0);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(testsupport::defineDataFecho(d.db, std::nullopt));
        corre(d.db, QStringLiteral("DELETE FROM vreltrf WHERE TIPODOC_ORG1 = 1"));
        e = recusada(d, p, true, Prompt::Icone::Informacao, textoPagoNaoAnula(), protector, 1);
        QVERIFY2(e.isEmpty(), qPrintable(e));

        p.vChave = 99;
        e = recusada(d, p, true, Prompt::Icone::Informacao, QStringLiteral("Este movimento não se encontra na base de dados."),
                     QStringLiteral("Desconhecido"), 0);
        QVERIFY2(e.isEmpty(), qPrintable(e));
    }

    // A closing date the day before lets the document through.
    void fechoAnterior_data() { testsupport::linhasTiposBD(); }
    void fechoAnterior()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        const Documento d = documento(abreEmpresa(inst), QSqlDatabase(), false, 1);
        PedidoAnulacao p = pedido(d);
        QVERIFY(testsupport::defineDataFecho(d.db, QDate(2024, 2, 14)));
        const ResultadoAnulacao r = anulaMovimento(d.db, QSqlDatabase(), p, [] { return true; });
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bAnulado);
    }

    // A write that fails leaves everything as it was; a treasury movement that cannot be
    // removed once the cancellation is committed is told.
    void falhas_data() { testsupport::linhasTiposBD(); }
    void falhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        const Documento f = documento(abreEmpresa(inst), abreTesouraria(inst), false, 1);
        // The last write of the transaction fails.
        QSqlQuery q(f.db);
        const bool sqlite = Dialecto::tipoDe(f.db) == TipoBD::SQLite;
        QVERIFY(q.exec(sqlite ? QStringLiteral("CREATE TRIGGER falha_trf BEFORE DELETE ON vreltrf BEGIN "
                                               "SELECT RAISE(ABORT, 'falha injectada'); END")
                              : QStringLiteral("CREATE TRIGGER falha_trf BEFORE DELETE ON vreltrf FOR EACH ROW "
                                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'")));
        const Estado antes = estado(f);
        ResultadoAnulacao r = anulaMovimento(f.db, f.tes, pedido(f), [] { return true; });
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(r.mensagem));
        QVERIFY(!r.bAnulado);
        QCOMPARE(estado(f), antes);
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER falha_trf")));

        // The treasury's table is gone: cancelled all the same, and told.
        corre(f.tes, QStringLiteral("DROP TABLE movs"));
        r = anulaMovimento(f.db, f.tes, pedido(f), [] { return true; });
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bAnulado);
        QVERIFY2(r.sAvisoTesouraria.startsWith(QStringLiteral("O documento foi anulado, mas não foi possível apagar o "
                                                              "movimento nº 55 da tesouraria.")),
                 qPrintable(r.sAvisoTesouraria));
        QCOMPARE(valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {f.chave}).toInt(),
                 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstMovimento)

} // namespace tst_movimento
#include "tst_movimento.moc"
