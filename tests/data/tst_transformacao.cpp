// The transformation of documents: the numbers of the new lines (copies keep theirs, the blank,
// reference and extra lines follow), the header's copy (delivery-note reference, the party's
// record or the source's texts, withholding, dates, state), the series text and counter, the
// link and the posting; the candidates with their proposals and the checks before a list and a
// run; a failure in the middle of a document that leaves nothing of it while the run goes on.
// On SQLite and MariaDB, with numeric and GUID keys. OVINTRA_USES_MARIADB
#include "GuiasTeste.h"

#include "data/documentos/Transformacao.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>
#include <algorithm>

namespace tst_transformacao {

using namespace Transformacao;
using namespace testeguias;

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

const QDate kTrabalho(2024, 4, 15);

// Invoices numbered continuously with the series text "/F", the counter at 41.
bool numeracaoContinua(QSqlDatabase db)
{
    return testsupport::executa(db,
                                QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'S', DOC_NUM = 41, DOC_EXT = '/F' "
                                               "WHERE DOC_COD = ?"),
                                {kFactura});
}

Escolhas escolhasGuias()
{
    Escolhas e;
    e.iTipoOrigem = kGuia;
    e.iTipoDestino = kFactura;
    e.dDe = QDate(2024, 3, 1);
    e.dAte = QDate(2024, 3, 31);
    return e;
}

Contexto contextoTransf(bool guid)
{
    Contexto c;
    c.dDataTrabalho = kTrabalho;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.dtAgora = QDateTime(kTrabalho, QTime(18, 0));
    return c;
}

// The lines of a header: "CAB_LINHA|LINHA_DOC_LS|NRDOC_LS|designação|quantidade|data".
QStringList linhasDe(QSqlDatabase db, const QVariant& chave)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db,
        QStringLiteral("SELECT CAB_LINHA, LINHA_DOC_LS, NRDOC_LS, DESIGNACAO_LS, QUANTIDADE_LS, DATA_DOC_LS, TIPO_DOC_LS "
                       "FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"),
        {chave});
    if (!q)
        return {q.mensagem};
    while (q->next())
        r << QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                         QString::number(q->value(4).toDouble()), q->value(5).toDate().toString(Qt::ISODate),
                         q->value(6).toString()}
                 .join(QLatin1Char('|'));
    return r;
}

QString l(int n, const QString& numero, const QString& texto, double qtd, const QDate& d)
{
    return QStringList{QString::number(n), QString::number(n), numero, texto, QString::number(qtd), d.toString(Qt::ISODate),
                       QString::number(kFactura)}
        .join(QLatin1Char('|'));
}

int cabecalhosFactura(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura});
}

} // namespace

class TstTransformacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A source whose lines are 1, 2 and 5, with "Coloca nº guia" and an extra text: the copies
    // keep 1, 2 and 5, then 6 (blank), 7 (reference) and 8 (the text, blanks kept); the number
    // 42/F from the counter at 41 on the header, every line, the link and the result; the
    // delivery-note text, the source's texts, date, user and figures, Null withholding as 0, a
    // normal state from a cancelled source; posted, due by its payment terms.
    void linhasGuia_data() { linhasTiposGuid(); }
    void linhasGuia()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTerceirosArtigos(db));
        QVERIFY(numeracaoContinua(db));
        using L = testsupport::LinhaDocumentoTeste;
        testsupport::DocumentoTeste n = nota(1, QDate(2024, 3, 4),
                                             {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23},
                                              L{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6},
                                              L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 3, 10, 23}},
                                             guid);
        QVERIFY(testsupport::gravaDocumento(db, n));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET CAB_LINHA = 5, LINHA_DOC_LS = 5 WHERE CAB_NUMERO = ? AND CAB_LINHA = 3"),
                        {n.chave});
        OVINTRA_EXECUTA(db,
                        QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1, PerRet = NULL, ValRet = NULL, CONDPAG_S = 2, "
                                       "GREM_S = 'G-antiga', Obs = 'nota', UTILIZADOR_S = 7, "
                                       "NOME_CLIENTE_S = 'Alfa' WHERE CHAVE_CABECALHO = ?"),
                        {n.chave});

        Escolhas e = escolhasGuias();
        e.bColocaGuia = true;
        e.sLinhaExtra = QStringLiteral("  Texto extra ");
        const ResultadoDe<std::optional<LinhaResultado>> r = transformaDoc(db, n.chave, e, contextoTransf(guid));
        OVINTRA_VERIFICA(r);
        QVERIFY(r->has_value());
        const LinhaResultado& res = **r;
        const QString numero = QStringLiteral("42/F");
        QCOMPARE(res.sNumero, numero);
        QCOMPARE(res.dData, n.data);
        QCOMPARE(res.sNome, QStringLiteral("Alfa"));
        QCOMPARE(res.vCodigo.toInt(), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kFactura}), 42);

        const QString referencia =
            QString::fromUtf8("Material entregue através de Guia de Remessa Nº %1 na data 04-03-2024").arg(n.numeroGuardado);
        QCOMPARE(linhasDe(db, res.vChave),
                 (QStringList{l(1, numero, QStringLiteral("Parafuso"), 2, n.data), l(2, numero, QStringLiteral("Anilha"), 1, n.data),
                              l(5, numero, QStringLiteral("Parafuso"), 3, n.data), l(6, numero, QString(), 0, n.data),
                              l(7, numero, referencia, 0, n.data), l(8, numero, QStringLiteral("  Texto extra "), 0, n.data)}));

        ResultadoDe<QSqlQuery> h = testsupport::consulta(
            db,
            QStringLiteral("SELECT NRDOC_S, GREM_S, MARCA_S, PerRet, ValRet, UTILIZADOR_S, NOME_CLIENTE_S, LIQU_TD, TBINC_TD_1, "
                           "DATA_DOCUMENTO_S, Obs, TIPTER_S, NRCLI_S, datcria FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
            {res.vChave});
        OVINTRA_VERIFICA(h);
        QVERIFY(h->next());
        QCOMPARE(h->value(0).toString(), numero);
        QCOMPARE(h->value(1).toString(), n.numeroGuardado);
        QCOMPARE(h->value(2).toInt(), 0);
        QVERIFY(!h->value(3).isNull());
        QCOMPARE(h->value(3).toDouble(), 0.0);
        QCOMPARE(h->value(4).toDouble(), 0.0);
        QCOMPARE(h->value(5).toInt(), 7);
        QCOMPARE(h->value(6).toString(), QStringLiteral("Alfa"));
        QCOMPARE(h->value(7).toDouble(), res.vValor.toDouble());
        QVERIFY(h->value(7).toDouble() > 0);
        QVERIFY(h->value(8).toDouble() > 0);
        QCOMPARE(h->value(9).toDate(), n.data);
        QCOMPARE(h->value(10).toString(), QStringLiteral("nota"));
        QCOMPARE(h->value(11).toString(), QStringLiteral("CLI"));
        QCOMPARE(h->value(12).toInt(), 1);
        // The source stays as it was.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {n.chave}), 1);

        QCOMPARE(testsupport::conta(db,
                                    QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE TIPODOC_ORG1 = ? AND NRDOC_ORG1 = ? "
                                                   "AND TIPODOC_DES2 = ? AND NRDOC_DES2 = ?"),
                                    {kGuia, n.numeroGuardado, kFactura, numero}),
                 1);
        ResultadoDe<QSqlQuery> m = testsupport::consulta(
            db, QStringLiteral("SELECT MV_VAL, MV_DTV, MV_CDL FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DO = ?"),
            {QStringLiteral("CLI"), 1, numero});
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toDouble(), res.vValor.toDouble());
        QCOMPARE(m->value(1).toDate(), n.data.addDays(30));
        QCOMPARE(m->value(2).toInt(), kFactura + 1000);
    }

    // The other settings, one source each: no lines and a text (one line, numbered 1); a text
    // of blanks (nothing added); "da transformação" (the working date on header and lines);
    // "Usa dados da ficha" with the record (its texts) and without one (empty texts, the result
    // still the source's name); "Ignora marca transformados" (no link); a key no header holds
    // (nothing written, no result).
    void definicoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"sem linhas", "texto em branco", "data transformacao", "ficha", "sem ficha", "ignora",
                                  "inexistente"})
                for (bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2%3").arg(t, QString::fromLatin1(c),
                                                                            guid ? QStringLiteral("/guid") : QString())))
                        << t << guid << QString::fromLatin1(c);
    }
    void definicoes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, guid, g));
        const testsupport::DocumentoTeste& n = g.notas[0];
        Escolhas e = escolhasGuias();
        Contexto ctx = contextoTransf(guid);
        QVariant chave = n.chave;
        if (caso == QLatin1String("sem linhas")) {
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {n.chave});
            e.sLinhaExtra = QStringLiteral("Só texto");
        } else if (caso == QLatin1String("texto em branco")) {
            e.sLinhaExtra = QStringLiteral("   ");
        } else if (caso == QLatin1String("data transformacao")) {
            e.bDataTransformacao = true;
        } else if (caso == QLatin1String("ficha") || caso == QLatin1String("sem ficha")) {
            e.bUsaFicha = true;
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET NOME_CLIENTE_S = 'Nome antigo', CONTRIBUINTE_S = '999' "
                                               "WHERE CHAVE_CABECALHO = ?"),
                            {n.chave});
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET MORADA1TER = 'Rua A', CONTRTER = '501234567' "
                                               "WHERE TIPOTER = 'CLI' AND CODTER = 1"));
            if (caso == QLatin1String("sem ficha"))
                OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 1"));
        } else if (caso == QLatin1String("ignora")) {
            e.bIgnoraTransformados = true;
        } else if (caso == QLatin1String("inexistente")) {
            chave = guid ? QVariant(QStringLiteral("{00000000-0000-0000-0000-000000000000}")) : QVariant(99999);
        }

        const int cabecalhos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const ResultadoDe<std::optional<LinhaResultado>> r = transformaDoc(db, chave, e, ctx);
        OVINTRA_VERIFICA(r);
        if (caso == QLatin1String("inexistente")) {
            QVERIFY(!r->has_value());
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
            return;
        }
        QVERIFY(r->has_value());
        const LinhaResultado& res = **r;
        const QStringList linhas = linhasDe(db, res.vChave);
        const int ligacoes = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_DES2 = ?"),
                                                {res.sNumero});
        QCOMPARE(ligacoes, caso == QLatin1String("ignora") ? 0 : 1);
        if (caso == QLatin1String("sem linhas")) {
            QCOMPARE(linhas, QStringList{l(1, res.sNumero, QString::fromUtf8("Só texto"), 0, n.data)});
        } else if (caso == QLatin1String("data transformacao")) {
            QCOMPARE(res.dData, kTrabalho);
            QCOMPARE(linhas.size(), 2);
            for (const QString& x : linhas)
                QVERIFY2(x.contains(kTrabalho.toString(Qt::ISODate)), qPrintable(x));
            QCOMPARE(testsupport::conta(db,
                                        QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ? "
                                                       "AND DATA_DOC_S = ? AND DATA_DOCUMENTO_S = ?"),
                                        {res.vChave, kTrabalho, kTrabalho}),
                     1);
        } else {
            QCOMPARE(res.dData, n.data);
            QCOMPARE(linhas.size(), 2);   // the copies alone
        }
        if (caso == QLatin1String("ficha") || caso == QLatin1String("sem ficha")) {
            ResultadoDe<QSqlQuery> h = testsupport::consulta(
                db, QStringLiteral("SELECT NOME_CLIENTE_S, MORADA_CLIENTE_S, CONTRIBUINTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                {res.vChave});
            OVINTRA_VERIFICA(h);
            QVERIFY(h->next());
            const bool ficha = caso == QLatin1String("ficha");
            QCOMPARE(h->value(0).toString(), ficha ? QStringLiteral("Alfa") : QString());
            QCOMPARE(h->value(1).toString(), ficha ? QStringLiteral("Rua A") : QString());
            QCOMPARE(h->value(2).toString(), ficha ? QStringLiteral("501234567") : QString());
            QCOMPARE(res.sNome, QStringLiteral("Nome antigo"));
        }
    }

    // The candidates: the notes of March not yet linked, in the order of their numbers, each
    // with its proposal (the counter's next number, one more per row); "Ignora marca
    // transformados" lists the linked one too; the numbers compare as text.
    void candidatosPrevisao_data() { testsupport::linhasTiposBD(); }
    void candidatosPrevisao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        QVERIFY(numeracaoContinua(db));
        Escolhas e = escolhasGuias();
        const ResultadoDe<std::vector<Candidato>> c = candidatos(db, e, contextoTransf(false));
        OVINTRA_VERIFICA(c);
        QStringList numeros, novos;
        for (const Candidato& x : *c) {
            numeros << x.sNumero;
            novos << x.sNovo;
        }
        QStringList esperados = g.numeros();
        esperados << g.anulada.numeroGuardado << g.fechada.numeroGuardado;
        std::sort(esperados.begin(), esperados.end());
        QCOMPARE(numeros, esperados);
        QCOMPARE(novos, (QStringList{QStringLiteral("42/F"), QStringLiteral("43/F"), QStringLiteral("44/F"),
                                     QStringLiteral("45/F"), QStringLiteral("46/F"), QStringLiteral("47/F")}));
        e.bIgnoraTransformados = true;
        QCOMPARE(candidatos(db, e, contextoTransf(false))->size(), std::size_t(7));
        e.sDoNum = e.sAoNum = g.notas[2].numeroGuardado;
        QCOMPARE(candidatos(db, e, contextoTransf(false))->size(), std::size_t(1));
        QCOMPARE(numeroSeguinte(QStringLiteral("9/F"), QStringLiteral("/F")), QStringLiteral("10/F"));
    }

    // The refusals of a list and of a run, with their messages; a refused run writes nothing.
    void verificacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("carga");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        const struct {
            const char* caso;
            bool carga;
            const char* mensagem;
            const char* titulo;
        } casos[] = {
            {"sem origem", true, "Não escolheu o tipo de documento a transformar!", ""},
            {"data trabalho", true, "A data está abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"documento bloqueado", true, "Existem documentos abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"data trabalho", false, "A data está abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"documento bloqueado", false, "Existem documentos abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"destino sem numeracao", false, "O tipo de documento final não existe ou não é numerado, impossível continuar.", ""},
            {"sem permissao", false, "Você não tem permissão para fazer movimentos!", "Acesso negado"},
            {"tipo vedado", false, "Você não tem permissão para usar esse tipo de documento!", "Acesso negado"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, QString::fromUtf8(c.caso),
                                                                         c.carga ? QStringLiteral("lista")
                                                                                 : QStringLiteral("corrida"))))
                    << t << QString::fromUtf8(c.caso) << c.carga << QString::fromUtf8(c.mensagem)
                    << QString::fromUtf8(c.titulo);
    }
    void verificacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(bool, carga);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        Escolhas e = escolhasGuias();
        Contexto ctx = contextoTransf(false);
        if (caso == QLatin1String("sem origem")) {
            e.iTipoOrigem = 0;
        } else if (caso == QLatin1String("data trabalho")) {
            // Refused on the working date itself; the sources' dates are not looked at.
            e.bDataTransformacao = true;
            QVERIFY(testsupport::defineDataFecho(db, kTrabalho));
        } else if (caso == QLatin1String("documento bloqueado")) {
            // The already linked note of the 8th blocks too, transformed as it is.
            QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 3, 8)));
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET DATA_DOC_S = ? WHERE TIPO_DOC_S = ? AND DATA_DOC_S < ?"),
                            {QDate(2024, 3, 9), kGuia, QDate(2024, 3, 8)});
        } else if (caso == QLatin1String("destino sem numeracao")) {
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = ?"), {kFactura});
        } else if (caso == QLatin1String("sem permissao")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, 0, 4, 1, 0, 0)"));
        } else if (caso == QLatin1String("tipo vedado")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, ?, 0, 0, 0, 0)"),
                            {kFactura});
        }
        const Verificacao v = carga ? verificaCarga(db, e, ctx) : verifica(db, e, ctx);
        OVINTRA_RECUSA(v, mensagem);
        QCOMPARE(v.recusa->titulo, titulo);
        if (carga)
            return;
        const int cabecalhos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const ResultadoTransformacao r = transforma(db, {g.notas[0].chave}, e, ctx);
        OVINTRA_RECUSA(r, mensagem);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
    }

    // A line insert refused by the database in the second of three documents: that one leaves
    // no header, no line, no link and the counter where it was, is logged with its reason, and
    // the third is still made, with the number the second would have had.
    void falhaNumaLinha_data() { linhasTiposGuid(); }
    void falhaNumaLinha()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, guid, g));
        QVERIFY(numeracaoContinua(db));
        // Only the note of CLI 2 has a single line of three A1.
        if (tipo == QLatin1String("sqlite"))
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_transf BEFORE INSERT ON vrellinstk "
                                               "WHEN NEW.TIPO_DOC_LS = 1 AND NEW.QUANTIDADE_LS = 3 "
                                               "BEGIN SELECT RAISE(ABORT, 'falha injectada'); END"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_transf BEFORE INSERT ON vrellinstk FOR EACH ROW BEGIN "
                                               "IF NEW.TIPO_DOC_LS = 1 AND NEW.QUANTIDADE_LS = 3 THEN SIGNAL SQLSTATE '45000' "
                                               "SET MESSAGE_TEXT = 'falha injectada'; END IF; END"));

        QStringList resultados, registo;
        int total = -1, feitos = 0;
        Chamadas c;
        c.inicio = [&](int n) { total = n; };
        c.progresso = [&](int n) { feitos = n; };
        c.resultado = [&](const LinhaResultado& r) { resultados << r.sNumero; };
        c.registo = [&](const QString& x) { registo << x; };
        const ResultadoTransformacao r =
            transforma(db, {g.notas[0].chave, g.notas[2].chave, g.notas[3].chave}, escolhasGuias(), contextoTransf(guid), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 2);
        QCOMPARE(total, 3);
        QCOMPARE(feitos, 3);
        QCOMPARE(resultados, (QStringList{QStringLiteral("42/F"), QStringLiteral("43/F")}));
        QCOMPARE(registo.size(), 1);
        QVERIFY2(registo[0].contains(g.notas[2].numeroGuardado) && registo[0].contains(QStringLiteral("falha injectada")),
                 qPrintable(registo[0]));
        QCOMPARE(cabecalhosFactura(db), 2);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = ? AND NRCLI_LS = 2"),
                                    {kFactura}),
                 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_ORG1 = ?"),
                                    {g.notas[2].numeroGuardado}),
                 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kFactura}), 43);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ?"), {kFactura + 1000}), 2);

        // Once the fault is gone, the source is a candidate again and is transformed.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER falha_transf"));
        const ResultadoDe<std::vector<Candidato>> cand = candidatos(db, escolhasGuias(), contextoTransf(guid));
        OVINTRA_VERIFICA(cand);
        QVERIFY(std::any_of(cand->begin(), cand->end(),
                            [&](const Candidato& x) { return x.sNumero == g.notas[2].numeroGuardado; }));
        const ResultadoTransformacao r2 = transforma(db, {g.notas[2].chave}, escolhasGuias(), contextoTransf(guid));
        OVINTRA_VERIFICA(r2);
        QCOMPARE(r2.iDocumentos, 1);
        QVERIFY(r2.registo.isEmpty());
    }

    // A transformation that meets another desk's row under the key it takes (a line stored
    // meanwhile under the new header's key) is told in the program's Portuguese, never in the
    // engine's words; it writes nothing and the counter stays. Run again (a run takes its key up
    // to Chaves::kTentativas times): where the key is the highest plus one, the same clash every
    // time, told in its result and in the run's log; where the server's counter gives it (MariaDB),
    // the next key, and the source is transformed.
    void chaveDeOutroPosto_data() { testsupport::linhasTiposBD(); }
    void chaveDeOutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        QVERIFY(numeracaoContinua(db));
        // The key the new header takes: the highest plus one, or on MariaDB the counter's next,
        // never at or below the highest.
        qint64 seguinte = testsupport::valor(db, QStringLiteral("SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk")).toLongLong() + 1;
        if (tipo == QLatin1String("mariadb"))
            seguinte = std::max(seguinte, testsupport::valor(db, QStringLiteral("SELECT AUTO_INCREMENT FROM information_schema.TABLES "
                                                                               "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                                                               "'chavescabecalhos'"))
                                              .toLongLong());
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS) VALUES (?, 1, 99)"),
                        {seguinte});

        const ResultadoDe<std::optional<LinhaResultado>> d =
            transformaDoc(db, g.notas[0].chave, escolhasGuias(), contextoTransf(false));
        QVERIFY(!d);
        QVERIFY(d.chaveDuplicada());
        OVINTRA_SEM_TEXTO_MOTOR(d.mensagem);
        QVERIFY(!d.mensagem.isEmpty());

        QStringList registo;
        Chamadas c;
        c.registo = [&](const QString& x) { registo << x; };
        const ResultadoTransformacao r = transforma(db, {g.notas[0].chave}, escolhasGuias(), contextoTransf(false), c);
        OVINTRA_VERIFICA(r);
        if (tipo == QLatin1String("mariadb")) {
            QCOMPARE(r.iDocumentos, 1);
            QVERIFY2(registo.isEmpty(), qPrintable(registo.join(QLatin1Char('\n'))));
            QCOMPARE(cabecalhosFactura(db), 1);
            QVERIFY(testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura})
                        .toLongLong()
                    > seguinte);
            return;
        }
        QCOMPARE(r.iDocumentos, 0);
        QCOMPARE(registo.size(), 1);
        QVERIFY2(registo[0].contains(g.notas[0].numeroGuardado), qPrintable(registo[0]));
        OVINTRA_SEM_TEXTO_MOTOR(registo[0]);
        QCOMPARE(cabecalhosFactura(db), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kFactura}), 41);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_ORG1 = ?"),
                                    {g.notas[0].numeroGuardado}),
                 0);
    }

    // A source already linked by another desk meanwhile is refused with its reason and writes
    // nothing; the counter stays.
    void jaTransformado_data() { testsupport::linhasTiposBD(); }
    void jaTransformado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        QVERIFY(numeracaoContinua(db));
        const ResultadoDe<std::optional<LinhaResultado>> r =
            transformaDoc(db, g.ligada.chave, escolhasGuias(), contextoTransf(false));
        QVERIFY(!r);
        QVERIFY(r.recusado());
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("já foi transformado")), qPrintable(r.mensagem));
        QCOMPARE(cabecalhosFactura(db), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kFactura}), 41);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTransformacao)

} // namespace tst_transformacao
#include "tst_transformacao.moc"
