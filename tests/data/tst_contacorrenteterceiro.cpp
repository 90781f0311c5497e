// One third party's current account: the statement's opening balance and running balance, the
// pending items' signs, open amounts and overdue days, and the notes' apostrophes. On SQLite
// and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "support/Suites.h"

namespace tst_contacorrenteterceiro {

using namespace testedocs;
using ContasCorrentes::LinhaExtracto;
using ContasCorrentes::LinhaPendente;

namespace {

constexpr int kFt = 7001;   // an invoice's current-account type
constexpr int kRe = 7002;   // a receipt's

struct Mov {
    int nr;
    QString tipo;   // empty: "CLI"
    int cod = 1;
    QDate data;
    int cdl = kFt;
    QString numero;
    QVariant trg = 0;
    QVariant val;
    QVariant dtv{};
    QVariant ncdlAb{};
    QVariant ndocAb{};
    QVariant dataAb{};
};

void insere(QSqlDatabase db, const Mov& m)
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL,"
                                   " MV_DTV, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {m.nr, m.tipo.isEmpty() ? QStringLiteral("CLI") : m.tipo, m.cod, m.data, m.cdl, m.numero, m.trg, m.val, m.dtv, m.ncdlAb, m.ndocAb, m.dataAb});
}

void preparaTipos(QSqlDatabase db)
{
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (?, ?)"), {kFt, kRe});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, ?, ?)"),
                    {kFt, QStringLiteral("FT"), QStringLiteral("Factura")});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, ?, ?)"),
                    {kRe, QStringLiteral("RE"), QStringLiteral("Recibo")});
}

} // namespace

class TstContaCorrenteTerceiro : public QObject {
    Q_OBJECT
private slots:
    // Opening balance: each side's sum before the first day, the credit sum by its absolute
    // value; movements on the first and last day are in the range; a negative credit in the
    // range raises the balance; same-day rows by settled type and number, type, number, key.
    void extracto_data() { testsupport::linhasTiposBD(); }
    void extracto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        preparaTipos(db);
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QDate de(2024, 3, 1), ate(2024, 3, 31);
        // Before the range: debits 100.004 + 50 and a credit total of -30 (a negative credit).
        insere(db, {1, {}, 1, QDate(2024, 1, 10), kFt, QStringLiteral("1"), 0, 100.004});
        insere(db, {2, {}, 1, QDate(2024, 2, 29), kFt, QStringLiteral("2"), 0, 50.0});
        insere(db, {3, {}, 1, QDate(2024, 2, 1), kRe, QStringLiteral("R1"), 1, -30.0});
        // Another third party and another type never count.
        insere(db, {4, {}, 2, QDate(2024, 1, 10), kFt, QStringLiteral("9"), 0, 999.0});
        insere(db, {5, QStringLiteral("FOR"), 1, QDate(2024, 1, 10), kFt, QStringLiteral("9"), 0, 999.0});
        // The range: the first day, the last day, one after it.
        insere(db, {10, {}, 1, de, kFt, QStringLiteral("3"), 0, 200.0});
        insere(db, {11, {}, 1, de, kRe, QStringLiteral("R2"), 1, 80.0, {}, kFt, QStringLiteral("3"), de});
        insere(db, {12, {}, 1, QDate(2024, 3, 15), kRe, QStringLiteral("R3"), 1, -5.0});
        insere(db, {13, {}, 1, ate, kFt, QStringLiteral("4"), 0, 10.005});
        insere(db, {14, {}, 1, ate.addDays(1), kFt, QStringLiteral("5"), 0, 1000.0});

        const auto r = ContasCorrentes::extracto(db, QStringLiteral("CLI"), 1, de, ate);
        OVINTRA_VERIFICA(r);
        const QList<LinhaExtracto>& l = *r;
        QCOMPARE(l.size(), 5);
        QVERIFY(l[0].anterior);
        QCOMPARE(l[0].numero, QStringLiteral("Anterior"));
        // 100.00 + 50.00 - |-30.00|
        QCOMPARE(l[0].saldo, 120.0);
        // Same day: the invoice (settles nothing) before the receipt that settles it.
        QCOMPARE(l[1].numero, QStringLiteral("3"));
        QCOMPARE(l[1].doc, QStringLiteral("FT"));
        QCOMPARE(l[1].debito, 200.0);
        QCOMPARE(l[1].credito, 0.0);
        QCOMPARE(l[1].saldo, 320.0);
        QCOMPARE(l[2].numero, QStringLiteral("R2"));
        QCOMPARE(l[2].docPago, QStringLiteral("FT3"));
        QCOMPARE(l[2].credito, 80.0);
        QCOMPARE(l[2].saldo, 240.0);
        // A negative credit raises the balance.
        QCOMPARE(l[3].credito, -5.0);
        QCOMPARE(l[3].saldo, 245.0);
        QCOMPARE(l[4].numero, QStringLiteral("4"));
        QCOMPARE(l[4].data, ate);
        QCOMPARE(l[4].debito, 10.01);
        QCOMPARE(l[4].saldo, 255.01);
        QCOMPARE(l[4].tipo, QStringLiteral("CLI"));
        QCOMPARE(l[4].codigo, 1);
        QCOMPARE(l[4].tipoDoc, kFt);
        QCOMPARE(l[4].chave.toInt(), 13);

        // No movements: the opening row alone, at zero. A first day after the last: the
        // opening balance up to the first day and no rows.
        const auto vazio = ContasCorrentes::extracto(db, QStringLiteral("CLI"), 3, de, ate);
        OVINTRA_VERIFICA(vazio);
        QCOMPARE(vazio->size(), 1);
        QCOMPARE(vazio->at(0).saldo, 0.0);
        const auto invertido = ContasCorrentes::extracto(db, QStringLiteral("CLI"), 1, QDate(2024, 3, 2), QDate(2024, 3, 1));
        OVINTRA_VERIFICA(invertido);
        QCOMPARE(invertido->size(), 1);
        // 100 + 50 + 200 less the credit sum -30 + 80 by its absolute value.
        QCOMPARE(invertido->at(0).saldo, 300.0);
    }

    // Signs by the type's first letter, open amounts, the running balance, paid documents
    // left out, overdue days by due date or payment terms, and identical movements kept apart.
    void pendentes_data() { testsupport::linhasTiposBD(); }
    void pendentes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        preparaTipos(db);
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        defineTerceiro(db, QStringLiteral("fOR"), 1);
        defineTerceiro(db, QStringLiteral("CLI"), 2);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CONDTER = ? WHERE TIPOTER = ? AND CODTER = ?"),
                        {2, QStringLiteral("CLI"), 2});
        const QDate hoje(2024, 6, 20);

        // Customer 1: one half paid ten days old, one paid in full, one credit, one due today.
        insere(db, {1, {}, 1, hoje.addDays(-10), kFt, QStringLiteral("1"), 0, 100.0});
        insere(db, {2, {}, 1, hoje.addDays(-5), kRe, QStringLiteral("R1"), 1, 40.0, {}, kFt, QStringLiteral("1"),
                    hoje.addDays(-10)});
        insere(db, {3, {}, 1, hoje.addDays(-5), kRe, QStringLiteral("R2"), 1, 10.0, {}, kFt, QStringLiteral("1"),
                    hoje.addDays(-10)});
        insere(db, {4, {}, 1, hoje.addDays(-30), kFt, QStringLiteral("2"), 0, 75.5});
        insere(db, {5, {}, 1, hoje.addDays(-1), kRe, QStringLiteral("R3"), 1, 75.5, {}, kFt, QStringLiteral("2"),
                    hoje.addDays(-30)});
        insere(db, {6, {}, 1, hoje.addDays(-3), kRe, QStringLiteral("R4"), 1, 20.0});
        insere(db, {7, {}, 1, hoje.addDays(-40), kFt, QStringLiteral("3"), 0, 30.0, hoje});
        const auto r = ContasCorrentes::pendentes(db, QStringLiteral("CLI"), 1, hoje);
        OVINTRA_VERIFICA(r);
        const QList<LinhaPendente>& l = *r;
        QCOMPARE(l.size(), 3);
        // Ordered by date: the one due today, the half-paid, the credit.
        QCOMPARE(l[0].numero, QStringLiteral("3"));
        QCOMPARE(l[0].diasVencido, 0);
        QCOMPARE(l[0].vencimento, hoje);
        QCOMPARE(l[1].numero, QStringLiteral("1"));
        QCOMPARE(l[1].doc, QStringLiteral("FT"));
        QCOMPARE(l[1].valor, 100.0);
        QCOMPARE(l[1].pendente, 50.0);
        QCOMPARE(l[1].diasVencido, 10);
        QVERIFY(!l[1].vencimento.isValid());
        QCOMPARE(l[2].numero, QStringLiteral("R4"));
        QCOMPARE(l[2].valor, -20.0);
        QCOMPARE(l[2].pendente, -20.0);
        QCOMPARE(l[2].saldo, 60.0);   // 30 + 50 - 20: the sum of the open amounts

        // A type beginning with "f": the credit positive, the debit negative.
        insere(db, {20, QStringLiteral("fOR"), 1, hoje, kFt, QStringLiteral("C1"), 1, 60.0});
        insere(db, {21, QStringLiteral("fOR"), 1, hoje, kRe, QStringLiteral("P1"), 0, 15.0});
        const auto f = ContasCorrentes::pendentes(db, QStringLiteral("fOR"), 1, hoje);
        OVINTRA_VERIFICA(f);
        QCOMPARE(f->size(), 2);
        QCOMPARE(f->at(0).pendente, 60.0);
        QCOMPARE(f->at(1).pendente, -15.0);
        QCOMPARE(f->at(1).saldo, 45.0);

        // Payment terms of 30 days: due 30 days after the date. Two identical movements, each
        // half settled, stay two rows with their own open amount.
        insere(db, {30, {}, 2, hoje.addDays(-45), kFt, QStringLiteral("7"), 0, 100.0});
        insere(db, {31, {}, 2, hoje.addDays(-45), kFt, QStringLiteral("7"), 0, 100.0});
        insere(db, {32, {}, 2, hoje.addDays(-2), kRe, QStringLiteral("R9"), 1, 50.0, {}, kFt, QStringLiteral("7"),
                    hoje.addDays(-45)});
        const auto c = ContasCorrentes::pendentes(db, QStringLiteral("CLI"), 2, hoje);
        OVINTRA_VERIFICA(c);
        QCOMPARE(c->size(), 2);
        for (const LinhaPendente& p : *c) {
            QCOMPARE(p.valor, 100.0);
            QCOMPARE(p.pendente, 50.0);
            QCOMPARE(p.diasVencido, 15);
        }
        QCOMPARE(c->at(1).saldo, 100.0);
        QVERIFY(ContasCorrentes::pendentes(db, QStringLiteral("CLI"), 9, hoje)->isEmpty());
    }

    // A note with apostrophes is stored with "Þ" and read back as typed; a document's note goes
    // to every row of the document.
    void notas_data() { testsupport::linhasTiposBD(); }
    void notas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        preparaTipos(db);
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        insere(db, {1, {}, 1, QDate(2024, 1, 1), kFt, QStringLiteral("1"), 0, 10.0});
        insere(db, {2, {}, 1, QDate(2024, 1, 1), kFt, QStringLiteral("1"), 0, 20.0});
        insere(db, {3, {}, 1, QDate(2024, 1, 1), kFt, QStringLiteral("2"), 0, 20.0});
        const QString texto = QStringLiteral("O cliente diz 'amanhã' e 100% _certo_");

        OVINTRA_VERIFICA(ContasCorrentes::gravaNotaTerceiro(db, 0, QStringLiteral("CLI"), 1, texto));
        QCOMPARE(valor(db, QStringLiteral("SELECT ObsCCO FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                       {QStringLiteral("CLI"), 1})
                     .toString(),
                 QStringLiteral("O cliente diz ÞamanhãÞ e 100% _certo_"));
        const auto geral = ContasCorrentes::leNotaTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(geral);
        QCOMPARE(*geral, texto);

        OVINTRA_VERIFICA(ContasCorrentes::gravaNotaDocumento(db, 0, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1"), texto));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE ObsCCO = ?"),
                       {QStringLiteral("O cliente diz ÞamanhãÞ e 100% _certo_")}),
                 2);
        const auto doc = ContasCorrentes::leNotaDocumento(db, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1"));
        OVINTRA_VERIFICA(doc);
        QCOMPARE(*doc, texto);
        const auto outro = ContasCorrentes::leNotaDocumento(db, QStringLiteral("CLI"), 1, kFt, QStringLiteral("2"));
        OVINTRA_VERIFICA(outro);
        QCOMPARE(*outro, QString());
        // Emptying the note clears it.
        OVINTRA_VERIFICA(ContasCorrentes::gravaNotaDocumento(db, 0, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1"), {}));
        QCOMPARE(*ContasCorrentes::leNotaDocumento(db, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1")), QString());

        // A user without the permission to change third parties writes no note.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (7, 0, 2, 0, 1, 0)"));
        const auto pode = ContasCorrentes::podeGravarNotas(db, 7);
        OVINTRA_VERIFICA(pode);
        QVERIFY(!*pode);
        QVERIFY(*ContasCorrentes::podeGravarNotas(db, 0));
        OVINTRA_RECUSA(ContasCorrentes::gravaNotaTerceiro(db, 7, QStringLiteral("CLI"), 1, QStringLiteral("outra")),
                       QString::fromUtf8("Você não tem permissão para alterar terceiros!"));
        OVINTRA_RECUSA(ContasCorrentes::gravaNotaDocumento(db, 7, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1"), QStringLiteral("outra")),
                       QString::fromUtf8("Você não tem permissão para alterar terceiros!"));
        QCOMPARE(*ContasCorrentes::leNotaTerceiro(db, QStringLiteral("CLI"), 1), texto);
        QCOMPARE(*ContasCorrentes::leNotaDocumento(db, QStringLiteral("CLI"), 1, kFt, QStringLiteral("1")), QString());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstContaCorrenteTerceiro)

} // namespace tst_contacorrenteterceiro
#include "tst_contacorrenteterceiro.moc"
