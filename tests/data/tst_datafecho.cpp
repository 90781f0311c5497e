// The one closing-date predicate, in C++ and in a statement: dates before, on and after the
// closing date, no closing date, invalid dates; the statement's form picks the same headers as
// the predicate; the refusal reads the date stored now; the one write of the date, which the
// closing-date window and the stock closing share (forwards, backwards, the row added, the
// period counter raised); a read outside a transaction beside another desk's write of the date;
// the growing pause after wrong administrator passwords. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/RepeticaoConflitos.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Fecho.h"
#include "data/regras/DataFecho.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <optional>

namespace tst_datafecho {

namespace {
const QDate kFecho(2024, 3, 31);
const QString kSenha = QStringLiteral("Chave do Fecho");

// The closing date's row as it stands: how many rows, the date, and the period counter.
struct Linha {
    int linhas = 0;
    QVariant fecho;
    qint64 periodo = 0;
};

Linha linha(QSqlDatabase db)
{
    Linha l;
    l.linhas = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk"));
    l.fecho = testsupport::valor(db, QStringLiteral("SELECT fecho FROM vrelprmstk"));
    l.periodo = testsupport::valor(db, QStringLiteral("SELECT %1 FROM vrelprmstk").arg(QLatin1String(Esquema::kContadorPeriodo)))
                    .toLongLong();
    return l;
}
}

class TstDataFecho : public QObject {
    Q_OBJECT
private slots:
    void predicado_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<bool>("temFecho");
        QTest::addColumn<QDate>("fecho");
        QTest::addColumn<bool>("fechada");
        QTest::newRow("antes") << QDate(2024, 3, 1) << true << kFecho << true;
        QTest::newRow("no dia") << kFecho << true << kFecho << true;
        QTest::newRow("dia seguinte") << kFecho.addDays(1) << true << kFecho << false;
        QTest::newRow("anos antes") << QDate(1999, 12, 31) << true << kFecho << true;
        QTest::newRow("sem fecho") << QDate(2024, 3, 1) << false << QDate() << false;
        QTest::newRow("fecho invalido") << QDate(2024, 3, 1) << true << QDate() << false;
        QTest::newRow("data invalida") << QDate() << true << kFecho << false;
    }
    void predicado()
    {
        QFETCH(QDate, data);
        QFETCH(bool, temFecho);
        QFETCH(QDate, fecho);
        QFETCH(bool, fechada);
        QCOMPARE(Regras::dataFechada(data, temFecho ? std::optional<QDate>(fecho) : std::nullopt), fechada);
    }

    // The statement's form and the predicate pick the same headers; the refusal follows the
    // date stored now, set or moved back.
    void naBaseDeDados_data() { testsupport::linhasTiposBD(); }
    void naBaseDeDados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QList<QDate> datas{QDate(2024, 3, 1), kFecho.addDays(-1), kFecho, kFecho.addDays(1), QDate(2024, 5, 2)};
        int chave = 1;
        int esperadas = 0;
        for (const QDate& d : datas) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S) "
                                               "VALUES (?, 1, ?, ?)"),
                            {chave, QString::number(chave), d});
            ++chave;
            esperadas += Regras::dataFechada(d, kFecho) ? 1 : 0;
        }
        QVariantList v;
        const QString cond = Regras::condicaoDataFechada(QStringLiteral("h.DATA_DOC_S"), kFecho, v);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE ") + cond, v), esperadas);
        QCOMPARE(esperadas, 3);

        QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
        OVINTRA_VERIFICA(Regras::recusaDataFechada(db, kFecho));
        QVERIFY(testsupport::defineDataFecho(db, kFecho));
        const ResultadoDe<std::optional<QDate>> lida = Regras::leDataFecho(db);
        OVINTRA_VERIFICA(lida);
        QCOMPARE(*lida, std::optional<QDate>(kFecho));
        const Resultado r = Regras::recusaDataFechada(db, kFecho);
        OVINTRA_RECUSA(r, ModMain::TextoDataFecho(kFecho));
        QCOMPARE(r.recusa->titulo, QStringLiteral("Data fecho"));
        OVINTRA_VERIFICA(Regras::recusaDataFechada(db, kFecho.addDays(1)));
        QVERIFY(testsupport::defineDataFecho(db, kFecho.addDays(-1)));
        OVINTRA_VERIFICA(Regras::recusaDataFechada(db, kFecho));
    }

    // The closing-date window's save and the stock closing write the date through the one rule:
    // the window's moves it forwards and backwards (never removes it), the closing's only
    // forwards; a company without the row gets the one row; every write raises the period
    // counter that, on a cluster, the writes dated in the period raise too. A wrong password or an
    // invalid date writes nothing.
    void umaEscrita_data() { testsupport::linhasTiposBD(); }
    void umaEscrita()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), kSenha));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelprmstk"));

        OVINTRA_VERIFICA(Administracao::gravaDataFecho(empresa.principal(), db, kSenha, kFecho));
        Linha l = linha(db);
        QCOMPARE(l.linhas, 1);
        QCOMPARE(l.fecho.toDate(), kFecho);
        QCOMPARE(l.periodo, 1LL);
        // Backwards from the window.
        OVINTRA_VERIFICA(Administracao::gravaDataFecho(empresa.principal(), db, kSenha, kFecho.addDays(-10)));
        l = linha(db);
        QCOMPARE(l.linhas, 1);
        QCOMPARE(l.fecho.toDate(), kFecho.addDays(-10));
        QCOMPARE(l.periodo, 2LL);
        // The closing's: only forwards.
        OVINTRA_VERIFICA(ModBD::emTransacao(db, [](QSqlDatabase b) { return Regras::fechaAte(b, kFecho.addDays(-20)); }));
        QCOMPARE(linha(db).fecho.toDate(), kFecho.addDays(-10));
        QCOMPARE(linha(db).periodo, 2LL);
        OVINTRA_VERIFICA(ModBD::emTransacao(db, [](QSqlDatabase b) { return Regras::fechaAte(b, kFecho); }));
        l = linha(db);
        QCOMPARE(l.fecho.toDate(), kFecho);
        QCOMPARE(l.periodo, 3LL);
        // Refused: nothing written.
        const Resultado errada = Administracao::gravaDataFecho(empresa.principal(), db, QStringLiteral("errada"), kFecho.addDays(5));
        OVINTRA_RECUSA(errada, QStringLiteral("Password incorrecta!"));
        const Resultado invalida = Administracao::gravaDataFecho(empresa.principal(), db, kSenha, QDate());
        OVINTRA_RECUSA(invalida, QString::fromUtf8("Indique uma data válida."));
        l = linha(db);
        QCOMPARE(l.fecho.toDate(), kFecho);
        QCOMPARE(l.periodo, 3LL);
        // A write inside a transaction on a server that is no cluster node reads the date in
        // share mode and writes nothing.
        OVINTRA_VERIFICA(ModBD::emTransacao(db, [](QSqlDatabase b) -> Resultado {
            const ResultadoDe<std::optional<QDate>> f = Regras::leDataFecho(b);
            if (!f)
                return f;
            return *f == std::optional<QDate>(kFecho) ? Resultado() : Resultado::falha(QStringLiteral("date"));
        }));
        QCOMPARE(linha(db).periodo, 3LL);
    }

    // A read of the date outside any transaction (the closing-date window's, a stock closing's
    // before its question) while another desk holds the date's row in a write not yet ended:
    // it answers at once with the date committed, neither waiting for the row's lock nor failing
    // with the engine's lock error; the new date once the other desk has committed.
    void leituraForaDeTransacao_data() { testsupport::linhasTiposBD(); }
    void leituraForaDeTransacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(testsupport::defineDataFecho(db, kFecho));
        testsupport::OutraSecretaria outra(QStringLiteral("fecho_outra"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        {
            Dialecto::Transacao t(outra.bd());
            QVERIFY(t.activa());
            OVINTRA_VERIFICA(Regras::fechaAte(outra.bd(), kFecho.addDays(10)));
            const std::function<ResultadoDe<std::optional<QDate>>()> leituras[] = {
                [&] { return Regras::leDataFecho(db); },
                [&] { return Administracao::leDataFecho(db); },
            };
            for (const auto& le : leituras) {
                QElapsedTimer relogio;
                relogio.start();
                const ResultadoDe<std::optional<QDate>> lida = le();
                OVINTRA_VERIFICA(lida);
                QCOMPARE(*lida, std::optional<QDate>(kFecho));
                QVERIFY2(relogio.elapsed() < Dialecto::kEsperaBloqueioMs / 2,
                         qPrintable(QStringLiteral("%1 ms").arg(relogio.elapsed())));
            }
            QVERIFY(t.confirma());
        }
        const ResultadoDe<std::optional<QDate>> depois = Regras::leDataFecho(db);
        OVINTRA_VERIFICA(depois);
        QCOMPARE(*depois, std::optional<QDate>(kFecho.addDays(10)));
    }

    // A wrong administrator password is answered after a pause that doubles with each different
    // wrong one in a row (the same one again costs its pause again); the right one is answered
    // at once and starts the count again. Only the pauses' least lengths are checked.
    void esperaSenha()
    {
        QCOMPARE(Administracao::esperaSenhaErradaMs(1), 500);
        QCOMPARE(Administracao::esperaSenhaErradaMs(2), 1000);
        QCOMPARE(Administracao::esperaSenhaErradaMs(6), 16000);
        QCOMPARE(Administracao::esperaSenhaErradaMs(20), 16000);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), kSenha));
        // Start from a right one: the count is the test's own.
        OVINTRA_VERIFICA(Administracao::verificaSenhaAdministrador(empresa.principal(), kSenha));
        for (int n = 1; n <= 3; ++n) {
            QElapsedTimer relogio;
            relogio.start();
            const Resultado r =
                Administracao::verificaSenhaAdministrador(empresa.principal(), QStringLiteral("errada%1").arg(n));
            const qint64 ms = relogio.elapsed();
            OVINTRA_RECUSA(r, QStringLiteral("Password incorrecta!"));
            QVERIFY2(ms >= Administracao::esperaSenhaErradaMs(n), qPrintable(QStringLiteral("wrong %1: %2 ms").arg(n).arg(ms)));
        }
        {
            QElapsedTimer relogio;
            relogio.start();
            OVINTRA_RECUSA(Administracao::verificaSenhaAdministrador(empresa.principal(), QStringLiteral("errada2")),
                           QStringLiteral("Password incorrecta!"));
            QVERIFY(relogio.elapsed() >= Administracao::esperaSenhaErradaMs(3));
        }
        OVINTRA_VERIFICA(Administracao::verificaSenhaAdministrador(empresa.principal(), kSenha));
        QElapsedTimer relogio;
        relogio.start();
        OVINTRA_RECUSA(Administracao::verificaSenhaAdministrador(empresa.principal(), QStringLiteral("errada")),
                       QStringLiteral("Password incorrecta!"));
        QVERIFY(relogio.elapsed() >= Administracao::esperaSenhaErradaMs(1));
        OVINTRA_VERIFICA(Administracao::verificaSenhaAdministrador(empresa.principal(), kSenha));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstDataFecho)

} // namespace tst_datafecho
#include "tst_datafecho.moc"
