// The user-defined header fields: the "x" columns of the header table (either case) found with
// their kinds from the database's description of them (small and long integers, decimals and
// doubles, dates, dates with times, texts with their size, long texts, and a kind the dialog
// does not edit), their stored values read typed (Nulls as the starting values), and typed
// values written bound into one header, refusing a column that is not a user-defined one. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/EmpresaPorTipo.h"

#include "data/DialectoDdl.h"
#include "data/documentos/CamposUtilizador.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDateTime>
#include <QTest>

namespace tst_camposutilizador {

using namespace Movimentos;

namespace {

// The columns the administration's window makes (its dates, 7 and 135, are both dates with a
// time), and three made by hand: a date alone, a decimal with its own precision and a binary
// column.
void criaColunas(QSqlDatabase db)
{
    const TipoBD t = Dialecto::tipoDe(db);
    struct C {
        const char* nome;
        QString tipo;
    };
    const QList<C> colunas = {
        {"xPequeno", Dialecto::tipoColunaUtilizador(t, 2, 0)},
        {"xInteiro", Dialecto::tipoColunaUtilizador(t, 3, 0)},
        {"xValor", Dialecto::tipoColunaUtilizador(t, 5, 0)},
        {"xData", QStringLiteral("DATE")},
        {"XEntrega", Dialecto::tipoColunaUtilizador(t, 7, 0)},
        {"xRef", Dialecto::tipoColunaUtilizador(t, 202, 50)},
        {"xNotas", Dialecto::tipoColunaUtilizador(t, 203, 0)},
        {"xPreco", QStringLiteral("DECIMAL(12,2)")},
        {"xFoto", QStringLiteral("BLOB")},
    };
    for (const C& c : colunas)
        testsupport::executa(db, Dialecto::sqlAdicionaColuna(t, QStringLiteral("vrelcabstk"), QString::fromLatin1(c.nome), c.tipo));
}

void cabecalho(QSqlDatabase db, int chave, const QString& numero)
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, MARCA_S) "
                                        "VALUES (?, 1, ?, ?, 0)"),
                         {chave, numero, QDate(2024, 2, 15)});
}

} // namespace

class TstCamposUtilizador : public QObject {
    Q_OBJECT
private slots:
    // The columns and their kinds, in the table's order; a table without them has none.
    void campos_data() { testsupport::linhasTiposBD(); }
    void campos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        ResultadoDe<QList<CampoUtilizador>> c = leCamposUtilizador(db);
        OVINTRA_VERIFICA(c);
        QVERIFY(c->isEmpty());

        criaColunas(db);
        c = leCamposUtilizador(db);
        OVINTRA_VERIFICA(c);
        QStringList nomes, legendas;
        QList<TipoCampoUtilizador> tipos;
        for (const CampoUtilizador& f : *c) {
            nomes << f.sColuna;
            legendas << f.legenda();
            tipos << f.tipo;
        }
        QCOMPARE(nomes, QStringList({"xPequeno", "xInteiro", "xValor", "xData", "XEntrega", "xRef", "xNotas", "xPreco", "xFoto"}));
        QCOMPARE(legendas.at(5), QStringLiteral("Ref"));
        QCOMPARE(legendas.at(4), QStringLiteral("Entrega"));
        const QList<TipoCampoUtilizador> esperados = {
            TipoCampoUtilizador::Pequeno, TipoCampoUtilizador::Inteiro,  TipoCampoUtilizador::Decimal,
            TipoCampoUtilizador::Data,    TipoCampoUtilizador::DataHora, TipoCampoUtilizador::Texto,
            TipoCampoUtilizador::TextoLongo, TipoCampoUtilizador::Decimal, TipoCampoUtilizador::Outro};
        QCOMPARE(tipos, esperados);
        QCOMPARE(c->at(5).iTamanho, 50);

        // The description of a table that is not there, and of a name that is no identifier.
        const ResultadoDe<QList<Dialecto::ColunaTabela>> nenhuma = Dialecto::colunasTabela(db, QStringLiteral("naoexiste"));
        OVINTRA_VERIFICA(nenhuma);
        QVERIFY(nenhuma->isEmpty());
        QVERIFY(!Dialecto::colunasTabela(db, QStringLiteral("vrelcabstk; DROP TABLE vrelmov")).ok);
    }

    // Values read typed, Nulls as the starting values; written bound (a quote, a decimal, a
    // date and time) and read back; a column that is not a user-defined one refuses the write
    // and leaves the header as it was.
    void valores_data() { testsupport::linhasTiposBD(); }
    void valores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        criaColunas(db);
        cabecalho(db, 1, QStringLiteral("7"));
        const QDate hoje(2024, 3, 20);
        ResultadoDe<QList<CampoUtilizador>> campos = leCamposUtilizador(db);
        OVINTRA_VERIFICA(campos);

        // A document not yet stored, and a key without a header: nothing stored.
        ResultadoDe<std::optional<QVariantList>> v = leValoresUtilizador(db, QVariant(), *campos, hoje);
        OVINTRA_VERIFICA(v);
        QVERIFY(!*v);
        v = leValoresUtilizador(db, 99, *campos, hoje);
        OVINTRA_VERIFICA(v);
        QVERIFY(!*v);

        v = leValoresUtilizador(db, 1, *campos, hoje);
        OVINTRA_VERIFICA(v);
        QVERIFY(*v);
        const QVariantList iniciais = {qint64(0), qint64(0), 0.0, hoje, QDateTime(hoje, QTime(0, 0)), QString(), QString(),
                                       0.0, QVariant()};
        QCOMPARE(**v, iniciais);

        const ValoresUtilizador escritos = {
            {QStringLiteral("xPequeno"), qint64(12)},
            {QStringLiteral("xInteiro"), qint64(123456789)},
            {QStringLiteral("xValor"), 12.5},
            {QStringLiteral("xData"), QDate(2024, 5, 31)},
            {QStringLiteral("XEntrega"), QDateTime(QDate(2024, 6, 1), QTime(14, 30))},
            {QStringLiteral("xref"), QStringLiteral("d'Ávila")},
            {QStringLiteral("xNotas"), QStringLiteral("linha 1\nlinha 2")},
            {QStringLiteral("xPreco"), 7.25},
        };
        OVINTRA_VERIFICA(gravaValoresUtilizador(db, 1, escritos));
        v = leValoresUtilizador(db, 1, *campos, hoje);
        OVINTRA_VERIFICA(v);
        const QVariantList lidos = {qint64(12), qint64(123456789), 12.5, QDate(2024, 5, 31),
                                    QDateTime(QDate(2024, 6, 1), QTime(14, 30)), QStringLiteral("d'Ávila"),
                                    QStringLiteral("linha 1\nlinha 2"), 7.25, QVariant()};
        QCOMPARE(**v, lidos);

        // Not a user-defined column, not a column, not a name: refused, nothing changed.
        for (const QString& coluna : {QStringLiteral("NRDOC_S"), QStringLiteral("xNaoExiste"),
                                      QStringLiteral("xRef = 'a', NRDOC_S")}) {
            const Resultado r =
                gravaValoresUtilizador(db, 1, {{QStringLiteral("xPequeno"), qint64(1)}, {coluna, QStringLiteral("9")}});
            QVERIFY2(!r.ok, qPrintable(coluna));
        }
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 1")).toString(),
                 QStringLiteral("7"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT xPequeno FROM vrelcabstk WHERE CHAVE_CABECALHO = 1")).toInt(), 12);
        // Nothing to write: nothing written.
        OVINTRA_VERIFICA(gravaValoresUtilizador(db, 1, {}));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCamposUtilizador)

} // namespace tst_camposutilizador
#include "tst_camposutilizador.moc"
