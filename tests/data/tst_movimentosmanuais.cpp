// Manual current-account movements: the browser's list (debit and credit split, the paid
// document's name, the period), the refusals of opening and deleting, every check of an entry
// with the pending rule and the opened entry's own amount counted back, the save (insert and
// update, key bound as stored), the check beside another desk's save of the paid document and
// the picker's open documents. On SQLite and MariaDB (OVINTRA_USES_MARIADB).
#include "RecibosTeste.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/ConsultaGrelha.h"
#include "data/DialectoExecucao.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "support/DadosTeste.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>
#include <QTest>

namespace tst_movimentosmanuais {

namespace {

using namespace ContasCorrentes;

const QDate kDia(2024, 3, 10);
constexpr int kFac = 501;   // a manual document type
constexpr int kPag = 502;   // a manual settling type

void tipos(QSqlDatabase db)
{
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (501, 502, 1001)"));
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (501, 'FAC', 'Factura m')"));
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (502, 'PAG', 'Pagamento')"));
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (1001, 'FT', 'Factura')"));
}

// A movement of customer 1: nr, type, number, side, value, date, and what it settles.
void mov(QSqlDatabase db, const QVariant& nr, int cdl, const QString& numero, int lado, double valor,
         const QDate& data = kDia, int cdlAb = 0, const QString& ndocAb = {}, const QDate& dataAb = {})
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                   "MV_VAL, MV_MOEDA, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, 'CLI', 1, ?, ?, ?, ?, '', ?, ?, 1, ?, ?, ?)"),
                    {nr, data.month(), data, cdl, numero, lado, valor, cdlAb, ndocAb,
                     dataAb.isValid() ? QVariant(dataAb) : QVariant(QMetaType(QMetaType::QDate))});
}

struct Empresa {
    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    explicit Empresa(const QString& tipo, bool guid = false) : empresa(tipo, guid), db(empresa.bd())
    {
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        tipos(db);
    }
};

EntradaManual entrada(const QString& numero, double deb, double cre)
{
    EntradaManual e;
    e.sTipoTer = QStringLiteral("CLI");
    e.lCodTer = 1;
    e.dData = kDia.addDays(5);
    e.iCdl = kPag;
    e.sNumero = numero;
    e.dblDebito = deb;
    e.dblCredito = cre;
    return e;
}

QStringList textos(const VerificacaoEntrada& v)
{
    QStringList l;
    for (const Prompt::Mensagem& m : v.mensagens)
        l << m.texto;
    return l;
}

int contaMov(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
    q.next();
    return q.value(0).toInt();
}

} // namespace

class TstMovimentosManuais : public QObject {
    Q_OBJECT
private slots:
    // The list: a credit under "Crédito", a debit under "Débito", the paid document named by its
    // type's abbreviation and number (text on every kind), and only the period's rows.
    void lista_data() { testsupport::linhasTiposBD(); }
    void lista()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QVERIFY(e.empresa.aberta());
        mov(e.db, 1, kFac, QStringLiteral("12"), 0, 100);
        mov(e.db, 2, kPag, QStringLiteral("P1"), 1, 40, kDia.addDays(1), kFac, QStringLiteral("12"), kDia);
        mov(e.db, 3, kFac, QStringLiteral("13"), 0, 7, kDia.addMonths(2));
        const Consulta c = consultaMovimentos(Dialecto::tipoDe(e.db), QStringLiteral("CLI"), kDia, kDia.addDays(20));
        ModBD::FonteConsulta f(e.db, c.sql, c.valores);
        f.defineChave(kMovChave);
        const Grelhas::Bloco b = f.bloco(0, 100, {}, {kMovData, Qt::AscendingOrder});
        QVERIFY2(b.ok(), qPrintable(b.erro));
        QCOMPARE(int(b.linhas.size()), 2);
        QCOMPARE(b.linhas[0][kMovDebito].toDouble(), 100.0);
        QCOMPARE(b.linhas[0][kMovCredito].toDouble(), 0.0);
        QVERIFY(b.linhas[0][kMovDocPago].isNull() || b.linhas[0][kMovDocPago].toString().isEmpty());
        QCOMPARE(b.linhas[1][kMovDebito].toDouble(), 0.0);
        QCOMPARE(b.linhas[1][kMovCredito].toDouble(), 40.0);
        QCOMPARE(b.linhas[1][kMovDocPago].toString(), QStringLiteral("FAC12"));
        QCOMPARE(b.linhas[1][kMovNomeTer].toString(), QStringLiteral("Terceiro 1"));
        // A period whose first day is after its last is empty.
        const Consulta vazia = consultaMovimentos(Dialecto::tipoDe(e.db), QStringLiteral("CLI"), kDia.addDays(1), kDia);
        ModBD::FonteConsulta f2(e.db, vazia.sql, vazia.valores);
        QCOMPARE(int(f2.bloco(0, 100, {}, {}).linhas.size()), 0);
    }

    // Opening and deleting, in a company of GUID keys: type 1000 opens, 1001 neither opens nor
    // deletes; a movement whose document is settled is refused both; a settling row can be
    // deleted.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo, true);
        QVERIFY(e.empresa.aberta());
        const QString guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
        mov(e.db, guid, 1000, QStringLiteral("A"), 0, 10);
        mov(e.db, 2, 1001, QStringLiteral("F1"), 0, 10);
        mov(e.db, 3, kFac, QStringLiteral("12"), 0, 100);
        mov(e.db, 4, kPag, QStringLiteral("P1"), 1, 40, kDia, kFac, QStringLiteral("12"), kDia);

        OVINTRA_VERIFICA(abreMovimento(e.db, guid));
        QCOMPARE(abreMovimento(e.db, guid).movimento.iCdl, 1000);
        OVINTRA_RECUSA(abreMovimento(e.db, 2), textoAutomatico());
        OVINTRA_RECUSA(abreMovimento(e.db, 3), textoDocumentoLiquidado());
        OVINTRA_RECUSA(abreMovimento(e.db, 99), textoSeleccionar());
        OVINTRA_RECUSA(abreMovimento(e.db, QVariant()), textoSeleccionar());
        const auto sim = [](const Prompt::Mensagem&) { return true; };
        OVINTRA_RECUSA(eliminaMovimento(e.db, 2, 0, sim), textoAutomatico());
        OVINTRA_RECUSA(eliminaMovimento(e.db, 3, 0, sim), textoDocumentoLiquidado());
        // The user's "no" keeps it, with nothing more to say.
        const EliminacaoMovimento nao = eliminaMovimento(e.db, 4, 0, [](const Prompt::Mensagem&) { return false; });
        OVINTRA_RECUSA(nao, QString());
        QVERIFY(!nao.bEliminado);
        QCOMPARE(contaMov(e.db), 4);
        QVERIFY(eliminaMovimento(e.db, 4, 0, sim).bEliminado);
        QVERIFY(eliminaMovimento(e.db, guid, 0, sim).bEliminado);
        QVERIFY(eliminaMovimento(e.db, 3, 0, sim).bEliminado);   // no longer settled
        QCOMPARE(contaMov(e.db), 1);
        // Without the right to delete.
        OVINTRA_EXECUTA(e.db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (7, 0, 5, 0, 0, 1)"));
        const EliminacaoMovimento vedado = eliminaMovimento(e.db, 2, 7, sim);
        OVINTRA_RECUSA(vedado, QString::fromUtf8("Você não tem permissão para eliminar contas correntes!"));
        QCOMPARE(vedado.recusa->titulo, QStringLiteral("Acesso negado"));
    }

    // Every check of an entry, with the messages in order.
    void verificacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<bool>("aceite");
        const QString naoExiste = QString::fromUtf8("Documento não existe! Verifique se digitou correctamente o nº de documento!");
        const QString pago = QString::fromUtf8("Esse documento já está totalmente pago!");
        const QString superior = QString::fromUtf8("Valor pago superior ao valor pendente. Verifique o valor que está a lançar!");
        const QString data = QString::fromUtf8("A data do pagamento que está a lançar é anterior á data do documento a pagar!\nLançamento não permitido!");
        const QString valor = QString::fromUtf8("Tem que digitar valor a débito ou a crédito!");
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* caso, const QStringList& esp, bool ok) {
                QTest::addRow("%s-%s", qPrintable(t), caso) << t << QString::fromLatin1(caso) << esp << ok;
            };
            linha("semTerceiro", {QString::fromUtf8("Tem que digitar código de terceiro!")}, false);
            linha("semTipo", {QStringLiteral("Tem que introduzir tipo de documento!")}, false);
            linha("semNumero", {QStringLiteral("Tem que digitar numero documento!")}, false);
            linha("novoSemValor", {valor}, false);
            linha("novoAmbos", {valor}, false);
            linha("novoDebito", {}, true);
            linha("naoExiste", {naoExiste, valor}, false);
            linha("totalmentePago", {pago, valor}, false);
            linha("superior", {superior}, false);
            linha("exacto", {}, true);
            linha("milesima", {}, true);
            linha("posterior", {data}, false);
            linha("mesmoDia", {}, true);
            linha("reabertoMesmoValor", {}, true);
            linha("reabertoOutroDocumento", {superior}, false);
            linha("sobrepago", {superior}, false);
        }
    }
    void verificacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QStringList, esperado);
        QFETCH(bool, aceite);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        mov(db, 1, kFac, QStringLiteral("12"), 0, 100);                                              // 60 open
        mov(db, 2, kPag, QStringLiteral("P1"), 1, 40, kDia, kFac, QStringLiteral("12"), kDia);
        mov(db, 3, kFac, QStringLiteral("13"), 0, 50);                                               // paid
        mov(db, 4, kPag, QStringLiteral("P2"), 1, 50, kDia, kFac, QStringLiteral("13"), kDia);
        mov(db, 5, kFac, QStringLiteral("14"), 0, 30, kDia.addDays(6));                              // after the entry
        mov(db, 6, kFac, QStringLiteral("15"), 0, 20);                                               // overpaid
        mov(db, 7, kPag, QStringLiteral("P3"), 1, 25, kDia, kFac, QStringLiteral("15"), kDia);

        EntradaManual e = entrada(QStringLiteral("N1"), 0, 0);
        e.iCdlPago = kFac;
        if (caso == QLatin1String("semTerceiro"))
            e.lCodTer = 0;
        else if (caso == QLatin1String("semTipo"))
            e.iCdl.reset();
        else if (caso == QLatin1String("semNumero"))
            e.sNumero.clear();
        else if (caso == QLatin1String("novoAmbos"))
            e.dblDebito = e.dblCredito = 5;
        else if (caso == QLatin1String("novoDebito"))
            e.dblDebito = 5;
        else if (caso == QLatin1String("naoExiste"))
            e.sNumPago = QStringLiteral("99");
        else if (caso == QLatin1String("totalmentePago"))
            e.sNumPago = QStringLiteral("13");
        else if (caso == QLatin1String("superior"))
            e.sNumPago = QStringLiteral("12"), e.dblCredito = 60.01;
        else if (caso == QLatin1String("exacto"))
            e.sNumPago = QStringLiteral("12"), e.dblCredito = 60;
        else if (caso == QLatin1String("milesima"))
            e.sNumPago = QStringLiteral("12"), e.dblCredito = 60.004;   // the same at 2 decimals
        else if (caso == QLatin1String("posterior"))
            e.sNumPago = QStringLiteral("14"), e.dblCredito = 10;
        else if (caso == QLatin1String("mesmoDia"))
            e.sNumPago = QStringLiteral("14"), e.dblCredito = 10, e.dData = kDia.addDays(6);
        else if (caso == QLatin1String("reabertoMesmoValor") || caso == QLatin1String("reabertoOutroDocumento")) {
            // The opened entry P1 settled 40 of document 12 (or of another one): 60 + 40 is open.
            e.vChave = 2;
            e.sNumPago = QStringLiteral("12");
            e.dblCredito = 100;
            e.dblValorAbertura = 40;
            e.pagoAbertura = IdentidadeItem{kFac, caso == QLatin1String("reabertoMesmoValor") ? QStringLiteral("12")
                                                                                              : QStringLiteral("13"),
                                            kDia};
        } else if (caso == QLatin1String("sobrepago"))
            e.sNumPago = QStringLiteral("15"), e.dblCredito = 1;
        const VerificacaoEntrada v = verificaEntrada(db, e, [](const Prompt::Mensagem&) { return true; });
        QVERIFY2(v.ok, qPrintable(v.mensagem));
        QCOMPARE(textos(v), esperado);
        QCOMPARE(v.bAceite, aceite);
        if (caso == QLatin1String("exacto")) {
            QCOMPARE(v.caixas, CaixasValor::SoCredito);
            QCOMPARE(v.pago->dblPendente, 60.0);
            QCOMPARE(e.dDataPago, std::optional<QDate>(kDia));
        }
    }

    // The side filled from the pending amount, the repeated number asked about, the save
    // (insert and update) with its settlement columns, the counter, the closing date and the
    // other desk's change.
    void gravacao_data() { testsupport::linhasTiposBD(); }
    void gravacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        mov(db, 1, kFac, QStringLiteral("12"), 0, 100);
        // Settling document 12: the credit takes its pending amount.
        EntradaManual e = entrada(QStringLiteral("P9"), 0, 0);
        e.sNumPago = QStringLiteral("12");
        e.sObs = QStringLiteral("d'Ávila");
        ContextoEntrada ctx;
        GravacaoEntrada g = gravaEntrada(db, e, ctx);
        QVERIFY2(g.ok, qPrintable(g.mensagem));
        QVERIFY(g.bGravado);
        QCOMPARE(g.vChave.toLongLong(), 2LL);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT MV_TRG, MV_VAL, MV_NCDL_AB, MV_NDOC_AB, MV_VALI_AB, MV_DATA_AB, MV_TREG_AB, ObsCCO, "
                                      "MV_MES, MV_DTV FROM vrelmov WHERE MV_NR = 2")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDouble(), 100.0);
        QCOMPARE(q.value(2).toInt(), kFac);
        QCOMPARE(q.value(3).toString(), QStringLiteral("12"));
        QCOMPARE(q.value(4).toDouble(), 100.0);
        QCOMPARE(q.value(5).toDate(), kDia);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toString(), QString::fromUtf8("dÞÁvila"));
        QCOMPARE(q.value(8).toInt(), 3);
        QVERIFY(q.value(9).isNull());
        QVERIFY(q.exec(QStringLiteral("SELECT MIN(TIPOS_MOV), MAX(TIPOS_MOV) FROM vreltip")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 2);

        // Reopened: the same amount passes (its own amount counts back); moved to April, unsettled
        // and with its due date unticked, its month and settlement columns follow.
        AberturaMovimento a = abreMovimento(db, 2);
        OVINTRA_VERIFICA(a);
        QCOMPARE(a.movimento.sObs, QStringLiteral("d'Ávila"));
        EntradaManual r = entrada(QStringLiteral("P9"), 0, 100);
        r.vChave = a.movimento.vChave;
        r.iAlteracoes = a.movimento.iAlteracoes;
        r.sNumPago = QStringLiteral("12");
        r.pagoAbertura = IdentidadeItem{kFac, QStringLiteral("12"), kDia};
        r.dblValorAbertura = 100;
        g = gravaEntrada(db, r, ctx);
        QVERIFY2(g.ok && g.bGravado, qPrintable(g.mensagem + textos(g.verificacao).join(QLatin1Char('|'))));
        a = abreMovimento(db, 2);
        EntradaManual s = entrada(QStringLiteral("P9"), 0, 30);
        s.vChave = a.movimento.vChave;
        s.iAlteracoes = a.movimento.iAlteracoes;
        s.dData = QDate(2024, 4, 2);
        g = gravaEntrada(db, s, ctx);
        QVERIFY2(g.ok && g.bGravado, qPrintable(g.mensagem));
        QVERIFY(q.exec(QStringLiteral("SELECT MV_MES, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, MV_VAL FROM vrelmov WHERE MV_NR = 2")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), QString());
        QVERIFY(q.value(3).isNull());
        QCOMPARE(q.value(4).toDouble(), 30.0);
        // Saved again with the counter it was opened with before: another desk changed it.
        g = gravaEntrada(db, s, ctx);
        OVINTRA_RECUSA(g, ModBD::kTextoAlteradoNoutroPosto);

        // A repeated number is asked about; No refuses.
        EntradaManual d = entrada(QStringLiteral("P9"), 5, 0);
        ctx.pergunta = [](const Prompt::Mensagem&) { return false; };
        g = gravaEntrada(db, d, ctx);
        OVINTRA_RECUSA(g, QString());
        QVERIFY(!g.bGravado);
        // The closing date refuses an entry on it.
        ctx.pergunta = {};
        d.sNumero = QStringLiteral("P10");
        QVERIFY(testsupport::defineDataFecho(db, d.dData));
        g = gravaEntrada(db, d, ctx);
        QVERIFY2(!g.ok && g.recusado(), qPrintable(g.mensagem));
        QCOMPARE(g.recusa->titulo, QStringLiteral("Data fecho"));
        QCOMPARE(contaMov(db), 2);
    }

    // An amount of more decimals than the party's currency takes is stored as every screen shows
    // it: 12.3456789 as 12,35 and 0.006 as 0,01, new and reopened, debit and credit; one that
    // rounds to nothing (0.004) is refused as no amount. On both kinds and key forms.
    void casasDoValor_data() { testsupport::linhasTiposBDChaves(); }
    void casasDoValor()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo, guid);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        ContextoEntrada ctx;
        ctx.bChavesGuid = guid;
        const auto guardado = [&db](const QVariant& chave) {
            QSqlQuery q(db);
            if (!ModBD::corre(q, QStringLiteral("SELECT MV_TRG, MV_VAL FROM vrelmov WHERE MV_NR = ?"), {chave}) || !q.next())
                return std::pair<int, std::optional<double>>{-1, std::nullopt};
            return std::pair<int, std::optional<double>>{q.value(0).toInt(), Dinheiro::numeroGuardado(q.value(1))};
        };
        const struct {
            const char* numero;
            double debito, credito;
            int lado;
            double valor;
        } casos[] = {{"C1", 12.3456789, 0, 0, 12.35}, {"C2", 0, 0.006, 1, 0.01}, {"C3", 0, 999999.995, 1, 1000000.0}};
        for (const auto& c : casos) {
            EntradaManual e = entrada(QString::fromLatin1(c.numero), c.debito, c.credito);
            const GravacaoEntrada g = gravaEntrada(db, e, ctx);
            QVERIFY2(g.ok && g.bGravado, qPrintable(g.mensagem + textos(g.verificacao).join(QLatin1Char('|'))));
            const auto [lado, valor] = guardado(g.vChave);
            QCOMPARE(lado, c.lado);
            QVERIFY(valor);
            QCOMPARE(*valor, c.valor);
        }
        // Reopened and saved with 7.125: 7,13.
        EntradaManual r = entrada(QStringLiteral("C1"), 7.125, 0);
        {
            QSqlQuery q(db);
            QVERIFY(ModBD::corre(q, QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_DO = ?"), {QStringLiteral("C1")}) && q.next());
            const AberturaMovimento a = abreMovimento(db, q.value(0));
            OVINTRA_VERIFICA(a);
            r.vChave = a.movimento.vChave;
            r.iAlteracoes = a.movimento.iAlteracoes;
        }
        GravacaoEntrada g = gravaEntrada(db, r, ctx);
        QVERIFY2(g.ok && g.bGravado, qPrintable(g.mensagem));
        QCOMPARE(guardado(r.vChave).second.value_or(-1), 7.13);
        // Nothing once rounded: no amount.
        EntradaManual z = entrada(QStringLiteral("C4"), 0.004, 0);
        g = gravaEntrada(db, z, ctx);
        QVERIFY(!g.bGravado);
        QVERIFY2(textos(g.verificacao).contains(QString::fromUtf8("Tem que digitar valor a débito ou a crédito!")),
                 qPrintable(textos(g.verificacao).join(QLatin1Char('|'))));
        QCOMPARE(contaMov(db), 3);
    }

    // A closed period is named before any question and nothing moves: a new entry on a closed
    // date whose number repeats (the repeated-number question is not asked), an entry stored in
    // the closed period moved to an open date, and deleting one (no confirmation asked).
    void dataFechoPrimeiro_data() { testsupport::linhasTiposBD(); }
    void dataFechoPrimeiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        mov(db, 1, kPag, QStringLiteral("P1"), 0, 40, kDia);
        const auto linha = [&db] {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT MV_DATA, MV_VAL, MV_DO FROM vrelmov WHERE MV_NR = 1"));
            return q.next() ? QVariantList{q.value(0).toDate(), q.value(1).toDouble(), q.value(2).toString()} : QVariantList{};
        };
        const QVariantList antes = linha();
        QVERIFY(testsupport::defineDataFecho(db, kDia));
        int perguntas = 0;
        ContextoEntrada ctx;
        ctx.pergunta = [&perguntas](const Prompt::Mensagem&) {
            ++perguntas;
            return true;
        };
        const auto fechado = [](const Resultado& r) {
            return !r.ok && r.recusado() && r.recusa->titulo == QStringLiteral("Data fecho");
        };

        EntradaManual nova = entrada(QStringLiteral("P1"), 5, 0);
        nova.dData = kDia;
        GravacaoEntrada g = gravaEntrada(db, nova, ctx);
        QVERIFY2(fechado(g), qPrintable(g.mensagem));
        QCOMPARE(perguntas, 0);

        AberturaMovimento a = abreMovimento(db, 1);
        OVINTRA_VERIFICA(a);
        EntradaManual movida = entrada(QStringLiteral("P1"), 40, 0);
        movida.vChave = a.movimento.vChave;
        movida.iAlteracoes = a.movimento.iAlteracoes;
        movida.dData = kDia.addDays(20);
        g = gravaEntrada(db, movida, ctx);
        QVERIFY2(fechado(g), qPrintable(g.mensagem));

        const EliminacaoMovimento el = eliminaMovimento(db, 1, 0, [&perguntas](const Prompt::Mensagem&) {
            ++perguntas;
            return true;
        });
        QVERIFY2(fechado(el), qPrintable(el.mensagem));
        QVERIFY(!el.bEliminado);
        QCOMPARE(perguntas, 0);
        QCOMPARE(contaMov(db), 1);
        QCOMPARE(linha(), antes);
    }

    // The check of an entry that settles a document while another desk's save, not yet ended,
    // has taken that document (a receipt settling it): the check answers with the pending
    // amount as committed, neither waiting for that desk's lock nor failing with the engine's
    // lock error (the save's own transaction takes the document again); once the other desk has
    // settled part of it, what it left open.
    void verificacaoAoLadoDeOutroPosto_data() { testsupport::linhasTiposBDChaves(); }
    void verificacaoAoLadoDeOutroPosto()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo, guid);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        mov(db, testsupport::chaveTeste(1, guid), kFac, QStringLiteral("12"), 0, 100);
        mov(db, testsupport::chaveTeste(2, guid), kPag, QStringLiteral("P1"), 1, 40, kDia, kFac, QStringLiteral("12"), kDia);
        const IdentidadeItem doze{kFac, QStringLiteral("12"), kDia};
        EntradaManual e = entrada(QStringLiteral("N1"), 0, 60);
        e.sNumPago = QStringLiteral("12");
        testsupport::OutraSecretaria outra(QStringLiteral("movman_outra"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        {
            Dialecto::Transacao t(outra.bd());
            QVERIFY(t.activa());
            OVINTRA_VERIFICA(tomaItem(outra.bd(), QStringLiteral("CLI"), 1, doze));
            mov(outra.bd(), testsupport::chaveTeste(3, guid), kPag, QStringLiteral("P2"), 1, 25, kDia, kFac,
                QStringLiteral("12"), kDia);
            EntradaManual lida = e;
            const VerificacaoEntrada v = verificaEntrada(db, lida, {});
            QVERIFY2(v.ok, qPrintable(v.mensagem));
            QCOMPARE(textos(v), QStringList());
            QVERIFY(v.bAceite);
            QVERIFY(v.pago);
            QCOMPARE(v.pago->dblPendente, 60.0);
            QVERIFY(t.confirma());
        }
        EntradaManual depois = e;
        const VerificacaoEntrada v = verificaEntrada(db, depois, {});
        QVERIFY2(v.ok, qPrintable(v.mensagem));
        QVERIFY(!v.bAceite);
        const QString superior = QString::fromUtf8("Valor pago superior ao valor pendente. Verifique o valor que está a lançar!");
        QCOMPARE(textos(v), QStringList{superior});
    }

    // The picker: open amounts rounded half up to 2 decimals decide what is listed; an overpaid
    // document is listed negative, automatic postings too.
    void pendentes_data() { testsupport::linhasTiposBD(); }
    void pendentes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        QVERIFY(emp.empresa.aberta());
        QSqlDatabase db = emp.db;
        mov(db, 1, kFac, QStringLiteral("A"), 0, 10.004);                        // 0.004 open: left out
        mov(db, 2, kPag, QStringLiteral("PA"), 1, 10, kDia, kFac, QStringLiteral("A"), kDia);
        mov(db, 3, kFac, QStringLiteral("B"), 0, 10.01);                         // 0.01 open
        mov(db, 4, kPag, QStringLiteral("PB"), 1, 10, kDia, kFac, QStringLiteral("B"), kDia);
        mov(db, 5, kFac, QStringLiteral("C"), 0, 10);                            // overpaid by 5
        mov(db, 6, kPag, QStringLiteral("PC"), 1, 15, kDia, kFac, QStringLiteral("C"), kDia);
        mov(db, 7, 1001, QStringLiteral("F1"), 0, 80);                           // an invoice's posting
        const auto r = documentosPendentes(db, QStringLiteral("CLI"), 1);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QMap<QString, double> abertos;
        for (const DocumentoPendente& d : *r)
            abertos.insert(d.sNumero, d.dblPendente);
        QCOMPARE(abertos.keys(), (QList<QString>{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("F1")}));
        QCOMPARE(ModMain::ArredondaValor(abertos.value(QStringLiteral("B")), 2), 0.01);
        QCOMPARE(abertos.value(QStringLiteral("C")), -5.0);
        QCOMPARE(abertos.value(QStringLiteral("F1")), 80.0);
        QVERIFY(documentosPendentes(db, QStringLiteral("CLI"), 0)->isEmpty());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstMovimentosManuais)

} // namespace tst_movimentosmanuais
#include "tst_movimentosmanuais.moc"
