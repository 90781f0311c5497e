// Letters to third parties on a company: the parties of a range (code, name, country), the
// pending items of a letter (open on the last day, an item paid to within half a cent left out,
// due dates from the payment terms, a credit signed by the side rule), the movements of the
// period, and runs over two parties (their totals apart, "Só com saldo"). On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/listagens/CartasTerceiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tst_cartasterceiros {

using namespace testedocs;
using namespace Listagens;

namespace {

constexpr int kFt = 7101;
constexpr int kRe = 7102;
const QDate kAte(2024, 3, 15);

void insere(QSqlDatabase db, int nr, int cod, const QDate& data, int cdl, const QString& numero, int trg, double val,
            const QVariant& dtv = {}, const QVariant& ncdlAb = {}, const QVariant& ndocAb = {}, const QVariant& dataAb = {})
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL,"
                                   " MV_DTV, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, 'CLI', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {nr, cod, data, cdl, numero, trg, val, dtv, ncdlAb, ndocAb, dataAb});
}

// Two customers: 1 "Ana" with 30 days of payment terms in Portugal, 2 "Bruno" in Spain; a
// third, 3 "Carla", without a country.
void prepara(QSqlDatabase db)
{
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (?, ?)"), {kFt, kRe});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'FT', 'Factura')"), {kFt});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'RE', 'Recibo')"), {kRe});
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcond WHERE CONDE_COD = 91"));
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcond (CONDE_COD, CONDE_TER, CONDE_DIA) VALUES (91, '30 dias', 30)"));
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelpai WHERE PAISES_COD IN (91, 92)"));
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER) VALUES (91, 'Portugal'), (92, 'Espanha')"));
    for (int c = 1; c <= 3; ++c)
        defineTerceiro(db, QStringLiteral("CLI"), c);
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Ana', CONDTER = 91, CODPAISTER = 91,"
                                       " MORADA1TER = 'Rua 1' WHERE TIPOTER = 'CLI' AND CODTER = 1"));
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Bruno', CONDTER = NULL, CODPAISTER = 92"
                                       " WHERE TIPOTER = 'CLI' AND CODTER = 2"));
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Carla', CONDTER = NULL, CODPAISTER = NULL"
                                       " WHERE TIPOTER = 'CLI' AND CODTER = 3"));
}

QStringList codigos(QSqlDatabase db, const FiltroContas& f)
{
    QStringList r;
    const Resultado ok = percorreTerceiros(db, f, [&](TerceiroCarta&& t) {
        r << QString::number(t.codigo);
        return true;
    });
    if (!ok)
        r << ok.mensagem;
    return r;
}

QString le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TstCartasTerceiros : public QObject {
    Q_OBJECT
private slots:
    // The ranges of the parties and their count; a key by country leaves out who has none.
    void terceiros_data() { testsupport::linhasTiposBD(); }
    void terceiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        FiltroContas f{.tipo = QStringLiteral("CLI"), .chave = ChaveContas::Codigo, .doCodigo = 2, .aoCodigo = 3};
        QCOMPARE(codigos(db, f), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        auto n = contaTerceiros(db, f);
        OVINTRA_VERIFICA(n);
        QCOMPARE(n.valor, 2);
        f = FiltroContas{.tipo = QStringLiteral("CLI"), .chave = ChaveContas::Nome,
                         .doNome = QStringLiteral("B"), .aoNome = QStringLiteral("Carla")};
        QCOMPARE(codigos(db, f), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        f = FiltroContas{.tipo = QStringLiteral("CLI"), .chave = ChaveContas::Pais,
                         .doNome = QStringLiteral("Espanha"), .aoNome = QStringLiteral("Portugal")};
        QCOMPARE(codigos(db, f), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
        // A name with a quote is a bound value like any other.
        f = FiltroContas{.tipo = QStringLiteral("CLI"), .chave = ChaveContas::Nome,
                         .doNome = QStringLiteral("O'Neil")};
        QCOMPARE(codigos(db, f), QStringList());
    }

    // The pending items on "À data": a settlement dated later still counts; an item dated
    // later is not there; 99.995 paid of 100.00 is settled; without MV_DTV the due date is the
    // date plus 30 days; due on "À data" is not overdue; a customer's credit is negative. The
    // statement of the period: no opening balance, a credit and the document it settles.
    void itens_data() { testsupport::linhasTiposBD(); }
    void itens()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        insere(db, 1, 1, QDate(2024, 1, 5), kFt, QStringLiteral("100"), 0, 100.0, QDate(2024, 2, 5));
        insere(db, 2, 1, QDate(2024, 1, 6), kFt, QStringLiteral("101"), 0, 100.0);
        insere(db, 3, 1, QDate(2024, 3, 20), kRe, QStringLiteral("R9"), 1, 99.995, {}, kFt, QStringLiteral("101"), QDate(2024, 1, 6));
        insere(db, 4, 1, QDate(2024, 2, 14), kFt, QStringLiteral("102"), 0, 40.0);   // due 15 March
        insere(db, 5, 1, QDate(2024, 3, 1), kRe, QStringLiteral("R1"), 1, 50.0);     // a credit
        insere(db, 6, 1, QDate(2024, 3, 16), kFt, QStringLiteral("103"), 0, 7.0);    // after "À data"
        insere(db, 7, 1, QDate(2024, 3, 10), kRe, QStringLiteral("R2"), 1, 30.0, {}, kFt, QStringLiteral("100"), QDate(2024, 1, 5));

        auto p = pendentesCarta(db, QStringLiteral("CLI"), 1, kAte);
        OVINTRA_VERIFICA(p);
        QCOMPARE(p.valor.size(), 3);
        QCOMPARE(p.valor[0].numero, QStringLiteral("100"));
        QCOMPARE(p.valor[0].vencimento, QStringLiteral("05-02-2024"));
        QCOMPARE(p.valor[0].diasVencido, 39);
        QCOMPARE(p.valor[0].valor, 100.0);
        QCOMPARE(p.valor[0].aberto, 70.0);
        QCOMPARE(p.valor[1].numero, QStringLiteral("102"));
        QCOMPARE(p.valor[1].vencimento, QStringLiteral("15-03-2024"));
        QCOMPARE(p.valor[1].diasVencido, 0);
        QCOMPARE(p.valor[2].numero, QStringLiteral("R1"));
        QCOMPARE(p.valor[2].aberto, -50.0);

        auto m = movimentosCarta(db, QStringLiteral("CLI"), 1, QDate(2024, 3, 1), kAte);
        OVINTRA_VERIFICA(m);
        QCOMPARE(m.valor.size(), 2);
        QCOMPARE(m.valor[0].numero, QStringLiteral("R1"));
        QVERIFY(m.valor[0].credito);
        QCOMPARE(m.valor[0].valor, 50.0);
        QVERIFY(m.valor[0].docPago.isEmpty());
        QCOMPARE(m.valor[1].docPago, QStringLiteral("(FT) 100"));
        QCOMPARE(m.valor[1].data, QStringLiteral("10-03-2024"));
    }

    // A run over two parties: each letter's totals are its party's; "Só com saldo" leaves out
    // the party whose items are all settled; a template without a block prints every letter in
    // the line merge and none in the whole-text merge.
    void corrida_data() { testsupport::linhasTiposBD(); }
    void corrida()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        insere(db, 1, 1, QDate(2024, 3, 2), kFt, QStringLiteral("1"), 0, 100.0);
        insere(db, 2, 1, QDate(2024, 3, 3), kRe, QStringLiteral("R1"), 1, 25.0);
        insere(db, 3, 2, QDate(2024, 3, 2), kFt, QStringLiteral("2"), 0, 10.0);
        insere(db, 4, 2, QDate(2024, 3, 4), kRe, QStringLiteral("R2"), 1, 10.0, {}, kFt, QStringLiteral("2"), QDate(2024, 3, 2));
        QTemporaryDir pasta;
        PedidoCartas pedido;
        pedido.terceiros = FiltroContas{.tipo = QStringLiteral("CLI"), .chave = ChaveContas::Codigo, .doCodigo = 1, .aoCodigo = 2};
        pedido.de = QDate(2024, 3, 1);
        pedido.ate = kAte;
        pedido.hoje = kAte;
        pedido.fusao = Cartas::Fusao::Linhas;
        QStringList impressos;
        QList<qint64> progresso;
        auto imprime = [&](const QString& f) {
            impressos << f;
            return Resultado{};
        };
        const auto extracto = Cartas::ModeloCarta::deTexto(
            QStringLiteral("#NOME# #DATAIMP#\n#EXT##NUM# #DEB# #CRE#\n#EXT##NUM# #DEB# #CRE#\n#TDEB# #TCRE# #SALDO#\n"), true);
        auto r = correCartas(db, pedido, extracto, QStringLiteral("/m/extracto.txt"), pasta.path(), imprime,
                             [&](qint64 feitos, qint64 total) { progresso << feitos << total; });
        OVINTRA_VERIFICA(r);
        QCOMPARE(progresso, (QList<qint64>{0, 2, 1, 2, 2, 2}));
        QCOMPARE(impressos.size(), 2);
        QCOMPARE(r.valor.ficheiros, impressos);
        QCOMPARE(le(impressos[0]), QString::fromUtf8("Ana sexta-feira, 15 de março de 2024\r\n1 100,00 \r\nR1  25,00\r\n100,00 25,00 75,00\r\n"));
        QCOMPARE(le(impressos[1]), QString::fromUtf8("Bruno sexta-feira, 15 de março de 2024\r\n2 10,00 \r\nR2  10,00\r\n10,00 10,00 0,00\r\n"));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files).size(), 2);

        // "Só com saldo": Bruno's balance is 0.
        pedido.soComSaldo = true;
        impressos.clear();
        OVINTRA_VERIFICA(correCartas(db, pedido, extracto, QStringLiteral("/m/extracto.txt"), pasta.path(), imprime));
        QCOMPARE(impressos.size(), 1);
        QVERIFY(le(impressos[0]).startsWith(QStringLiteral("Ana")));
        // The pending block: Bruno's item is settled, Ana owes 100 less the credit of 25.
        const auto pend = Cartas::ModeloCarta::deTexto(QStringLiteral("#NOME#\n#LIN##NUM# #VALP#\n#LIN##NUM# #VALP#\n#SALDO#"), true);
        impressos.clear();
        OVINTRA_VERIFICA(correCartas(db, pedido, pend, QStringLiteral("/m/p.txt"), pasta.path(), imprime));
        QCOMPARE(impressos.size(), 1);
        QCOMPARE(le(impressos[0]), QStringLiteral("Ana\r\n1 100,00\r\nR1 -25,00\r\n75,00"));
        // Without a block.
        const auto simples = Cartas::ModeloCarta::deTexto(QStringLiteral("#NOME#"), true);
        impressos.clear();
        OVINTRA_VERIFICA(correCartas(db, pedido, simples, QStringLiteral("/m/s.txt"), pasta.path(), imprime));
        QCOMPARE(impressos.size(), 2);
        pedido.fusao = Cartas::Fusao::Documento;
        impressos.clear();
        OVINTRA_VERIFICA(correCartas(db, pedido, simples, QStringLiteral("/m/s.txt"), pasta.path(), imprime));
        QCOMPARE(impressos.size(), 0);

        // A print that fails stops the run with its reason.
        pedido.soComSaldo = false;
        int vezes = 0;
        const auto falha = correCartas(db, pedido, simples, QStringLiteral("/m/s.txt"), pasta.path(), [&](const QString&) {
            ++vezes;
            return Resultado::falha(QStringLiteral("sem editor"));
        });
        QVERIFY(!falha);
        QCOMPARE(falha.mensagem, QStringLiteral("sem editor"));
        QCOMPARE(vezes, 1);
    }
};

OVINTRA_SUITE(TstCartasTerceiros)

} // namespace tst_cartasterceiros

#include "tst_cartasterceiros.moc"
