// The one closing-date predicate, in C++ and in a statement: dates before, on and after the
// closing date, no closing date, invalid dates; the statement's form picks the same headers as
// the predicate; the refusal reads the date stored now. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "data/regras/DataFecho.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>
#include <optional>

namespace tst_datafecho {

namespace {
const QDate kFecho(2024, 3, 31);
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
};

OVINTRA_SUITE_SEM_JANELAS(TstDataFecho)

} // namespace tst_datafecho
#include "tst_datafecho.moc"
