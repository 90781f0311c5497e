// The stock closing: the valuations (the running average, the last cost of one day's purchase
// and entry, net prices with two discounts, the selling price, the documents' rates), both boxes
// unticked, a transfer between warehouses, documents of at most 99 lines and a header without
// lines, the numbers of the run's day, the stock routine answering the same before and after a
// closing (with an earlier closing kept, and a re-run at the same date replacing the first),
// the deletion of a date, the permissions, a failure leaving nothing written (the closing date
// as it stood), the closing date moved only with the administrator's password and never past
// today, a closing beside back-dated sales, and two desks closing at one date at once, a
// connection lost at the closing's commit (stored, not stored, not known yet). The database
// cases run on SQLite and MariaDB, those that save, value or close with number and GUID keys.
// OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"
#include "StockTeste.h"

#include "base/Rotinas.h"
#include "data/ModBD.h"
#include "data/DialectoExecucao.h"
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/EncerramentoStock.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/NaEscrita.h"
#include "support/OutraSecretaria.h"
#include "support/ProxyTcp.h"
#include "support/Rondas.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "data/regras/DataFecho.h"

#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <memory>

#include <QMap>
#include <QSqlError>
#include <QTest>
#include <array>

namespace tst_encerramentostock {

using namespace testestock;
using EncerramentoStock::Escolhas;
using EncerramentoStock::Valorizacao;

namespace {

QDate dia(int m, int d) { return QDate(2024, m, d); }
const QDate kHoje(2009, 1, 2);

bool artigoEnc(QSqlDatabase db, const QString& codigo, const std::array<double, 3>& precos = {})
{
    Artigos::Artigo a = testsupport::artigo(codigo, QStringLiteral("Artigo ") + codigo);
    a.precos = precos;
    return testsupport::gravaArtigo(db, a);
}

bool armazem(QSqlDatabase db, int codigo)
{
    return testsupport::executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (?, ?)"),
                                {codigo, QStringLiteral("Armazém %1").arg(codigo)});
}

const QString kSenhaAdministrador = QStringLiteral("Chave do Fecho");

// The administrator (user 1) of the main database, with kSenhaAdministrador.
bool administrador(QSqlDatabase principal) { return testsupport::defineAdministrador(principal, kSenhaAdministrador); }

// User 1, every question answered as substitui says, the administrator's password given when
// asked, checked on the main database given (by default the open company's, of the test's own
// thread: see administrador).
EncerramentoStock::Contexto contexto(bool substitui = true, const std::optional<QSqlDatabase>& principal = std::nullopt,
                                     bool guid = false)
{
    EncerramentoStock::Contexto c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.iMoeda = 1;
    c.hoje = kHoje;
    c.pergunta = [substitui](const Prompt::Mensagem&) { return substitui; };
    c.principal = principal ? *principal : ModBD::bdPrincipal();
    c.senhaAdministrador = [](const Prompt::Mensagem&) { return std::optional<QString>(kSenhaAdministrador); };
    return c;
}

// The company's closing date now.
std::optional<QDate> fechoAgora(QSqlDatabase db)
{
    const ResultadoDe<std::optional<QDate>> f = Regras::leDataFecho(db);
    if (!f)
        QTest::qFail(qPrintable(f.mensagem), __FILE__, __LINE__);
    return f ? *f : std::nullopt;
}

Escolhas escolhas(const QDate& data, Valorizacao v = Valorizacao::CustoMedio, bool marcadas = true)
{
    Escolhas e;
    e.data = data;
    e.valorizacao = v;
    e.cambio = 1;
    e.casas = 2;
    e.quantidade = marcadas;
    e.custo = marcadas;
    return e;
}

struct LinhaLida {
    int armazem = 0;
    QString artigo;
    double quantidade = 0;
    double preco = 0;
};

QList<LinhaLida> linhasFecho(QSqlDatabase db)
{
    QList<LinhaLida> r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db, QStringLiteral("SELECT ARMAZEM_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS FROM vrellinstk WHERE TIPO_DOC_LS = 1002 "
                           "ORDER BY ARMAZEM_LS, CODART_LS"));
    if (!q)
        return r;
    while (q->next())
        r << LinhaLida{q->value(0).toInt(), q->value(1).toString(), q->value(2).toDouble(), q->value(3).toDouble()};
    return r;
}

// The quantities of every article in every warehouse (and in all) at each date.
QMap<QString, double> quantidades(QSqlDatabase db, const QStringList& artigos, const QList<int>& armazens,
                                  const QList<QDate>& datas)
{
    QMap<QString, double> r;
    for (const QDate& d : datas)
        for (const int a : armazens) {
            PosicaoStock::Pedido p;
            p.data = d;
            p.armazem = a;
            p.series = false;
            const auto pos = PosicaoStock::calculaVarios(db, artigos, p);
            if (!pos) {
                QTest::qFail(qPrintable(pos.mensagem), __FILE__, __LINE__);
                return r;
            }
            for (const QString& c : artigos)
                r.insert(QStringLiteral("%1/%2/%3").arg(d.toString(Qt::ISODate)).arg(a).arg(c), pos->value(c).existencia);
        }
    return r;
}

} // namespace

class TstEncerramentoStock : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void numero()
    {
        QCOMPARE(EncerramentoStock::numero(QDate(2009, 1, 2), 1), QStringLiteral("20090102001"));
        QCOMPARE(EncerramentoStock::numero(QDate(2008, 12, 31), 42), QStringLiteral("20081231042"));
    }

    // One article A1 in warehouse 1, closed at 30 June.
    void valorizacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("cenario");
        QTest::addColumn<int>("valorizacao");
        QTest::addColumn<bool>("marcadas");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        const int medio = int(Valorizacao::CustoMedio), ultimo = int(Valorizacao::UltimoCusto),
                  pvp = int(Valorizacao::Pvp);
        // Number and GUID keys alike (GUID keys that sort the other way round from the order the
        // documents were entered in): the same figures.
        for (const QString& t : testsupport::tiposBD())
            for (const bool g : {false, true}) {
            auto linha = [&](const char* nome) {
                return &(QTest::newRow(qPrintable(t + (g ? QStringLiteral(" guid ") : QStringLiteral(" ")) + QLatin1String(nome)))
                         << t << g);
            };
            // 10 at 2, 10 at 4: (20 + 40) / 20 = 3; the sale of 5 leaves 15 at 3.
            *linha("custo medio") << "exemplo" << medio << true << 15.0 << 3.0;
            *linha("caixas por marcar") << "exemplo" << medio << false << 0.0 << 0.0;
            // 100 less 10 % less 5 %: 85.5.
            *linha("descontos") << "descontos" << ultimo << true << 10.0 << 85.5;
            // On one day the entry is read after the purchase.
            *linha("ultimo custo") << "mesmo dia" << ultimo << true << 20.0 << 3.0;
            // Two entries of one day with one number text (two entry types, each numbering on its
            // own): the one stored later, whichever way the keys sort.
            *linha("mesmo numero") << "mesmo numero" << ultimo << true << 20.0 << 4.0;
            *linha("pvp") << "exemplo" << pvp << true << 15.0 << 7.25;
            // A document at rate 2 enters at half its price; a rate of 0 counts as 1. The
            // average keeps the decimals: (10 x 2 + 10 x 1.25) / 20 = 1.625 -> 1.63.
            *linha("cambios") << "cambios" << medio << true << 20.0 << 1.63;
            }
    }
    void valorizacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, cenario);
        QFETCH(int, valorizacao);
        QFETCH(bool, marcadas);
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(artigoEnc(db, QStringLiteral("A1"), {7.5, 7.25, 7}));
        if (cenario == QLatin1String("exemplo")) {
            insere(db, doc(Compra, QStringLiteral("1"), dia(1, 10), 10, 2), guid);
            insere(db, doc(Compra, QStringLiteral("2"), dia(2, 10), 10, 4), guid);
            insere(db, doc(Venda, QStringLiteral("3"), dia(3, 10), 5, 9), guid);
        } else if (cenario == QLatin1String("descontos")) {
            Documento c = doc(Compra, QStringLiteral("1"), dia(1, 10), 10, 100);
            c.linhas[0].desc1 = 10;
            c.linhas[0].desc2 = 5;
            insere(db, c, guid);
        } else if (cenario == QLatin1String("mesmo dia")) {
            insere(db, doc(Entrada, QStringLiteral("1"), dia(1, 10), 10, 3), guid);
            insere(db, doc(Compra, QStringLiteral("2"), dia(1, 10), 10, 4), guid);
        } else if (cenario == QLatin1String("mesmo numero")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_QTDSTK, "
                                               "DOC_VALSTK, DOC_PRMSTK) VALUES (40, 'E', 'Entrada 2', 'E2', 'A', 'A', 'A')"));
            insere(db, doc(Entrada, QStringLiteral("2024000001"), dia(1, 10), 10, 3), guid);
            insere(db, doc(40, QStringLiteral("2024000001"), dia(1, 10), 10, 4), guid);
        } else if (cenario == QLatin1String("cambios")) {
            Documento c = doc(Compra, QStringLiteral("1"), dia(1, 10), 10, 4);
            c.cambio = 2;
            insere(db, c, guid);
            Documento z = doc(Compra, QStringLiteral("2"), dia(1, 11), 10, 1.25);
            z.cambio = 0;
            insere(db, z, guid);
        }
        if (QTest::currentTestFailed())
            return;
        if (cenario == QLatin1String("mesmo numero")) {
            // The cost a new stock line proposes: the same later entry.
            const ResultadoDe<double> c = ModBD::BuscaUltimoCusto(db, QStringLiteral("A1"), dia(1, 10));
            OVINTRA_VERIFICA(c);
            QCOMPARE(*c, 4.0);
        }
        Escolhas e = escolhas(dia(6, 30), Valorizacao(valorizacao), marcadas);
        e.preco = 2;
        const auto r = EncerramentoStock::encerra(db, e, contexto(true, std::nullopt, guid));
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->documentos, 1);
        const QList<LinhaLida> l = linhasFecho(db);
        QCOMPARE(l.size(), 1);
        QCOMPARE(l[0].armazem, 1);
        QCOMPARE(l[0].artigo, QStringLiteral("A1"));
        QCOMPARE(l[0].quantidade, quantidade);
        QCOMPARE(l[0].preco, preco);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = 1002")).toString(),
                 QStringLiteral("20090102001"));
    }

    // A box unticked writes zeros over every article's stock: the run asks first, naming what
    // it zeroes and from when; "Não" writes nothing, not even the reserved type's row.
    void caixasDesmarcadas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("quantidade");
        QTest::addColumn<bool>("custo");
        QTest::addColumn<QString>("nomeado");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" quantidade"))) << t << false << true << "as quantidades em stock";
            QTest::newRow(qPrintable(t + QStringLiteral(" custo"))) << t << true << false << "os valores em stock";
            QTest::newRow(qPrintable(t + QStringLiteral(" ambas"))) << t << false << false
                                                                    << "as quantidades e os valores em stock";
        }
    }
    void caixasDesmarcadas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, quantidade);
        QFETCH(bool, custo);
        QFETCH(QString, nomeado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(artigoEnc(db, QStringLiteral("A1")));
        insere(db, doc(Compra, QStringLiteral("1"), dia(1, 10), 5, 2));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = 1002"));
        Escolhas e = escolhas(dia(6, 30));
        QVERIFY(!EncerramentoStock::perguntaZeros(e));
        e.quantidade = quantidade;
        e.custo = custo;
        QList<Prompt::Mensagem> perguntas;
        EncerramentoStock::Contexto c = contexto();
        c.pergunta = [&](const Prompt::Mensagem& m) {
            perguntas << m;
            return false;
        };
        const auto r = EncerramentoStock::encerra(db, e, c);
        QVERIFY(!r && r.desistiu());
        QCOMPARE(perguntas.size(), 1);
        QVERIFY2(perguntas[0].texto.contains(nomeado) && perguntas[0].texto.contains(QStringLiteral("30-06-2024")),
                 qPrintable(perguntas[0].texto));
        QCOMPARE(perguntas[0].botoes, Prompt::Botoes::SimNao);
        QCOMPARE(perguntas[0].padrao, 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002")), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1002")), 0);

        // "Sim": the closing is written as chosen.
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, e, c));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002")), 1);
    }

    // 100 articles with stock in warehouse 1: 99 and 1 lines; warehouse 2 without stock: a
    // header alone; a transfer from 1 to 2 of article B moves its quantity.
    void documentos_data() { testsupport::linhasTiposBD(); }
    void documentos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(armazem(db, 2));
        QVERIFY(armazem(db, 0));   // never closed
        Documento compra = doc(Compra, QStringLiteral("1"), dia(1, 10), 0, 1);
        compra.linhas.clear();
        for (int i = 0; i < 100; ++i) {
            const QString c = QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(artigoEnc(db, c));
            Linha l;
            l.artigo = c;
            l.quantidade = i + 1;
            l.preco = 1;
            compra.linhas << l;
        }
        insere(db, compra);
        // Written before the service's documents: the fixture keys its documents itself.
        Documento t = doc(Transf, QStringLiteral("T1"), dia(7, 1), 4, 1);
        t.linhas[0].artigo = QStringLiteral("A009");
        t.armazem2 = 2;
        insere(db, t);
        const auto r = EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto());
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->documentos, 3);
        QCOMPARE(r->linhas, 100);
        const QString porDoc = QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = (SELECT CHAVE_CABECALHO "
                                              "FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND NRDOC_S = ?)");
        QCOMPARE(testsupport::conta(db, porDoc, {QStringLiteral("20090102001")}), 99);
        QCOMPARE(testsupport::conta(db, porDoc, {QStringLiteral("20090102002")}), 1);
        QCOMPARE(testsupport::conta(db, porDoc, {QStringLiteral("20090102003")}), 0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ARMAZEM_S FROM vrelcabstk WHERE NRDOC_S = ?"),
                                    {QStringLiteral("20090102003")}).toInt(), 2);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT MAX(CAB_LINHA) FROM vrellinstk WHERE TIPO_DOC_LS = 1002")), 99);

        // A transfer at a later date, and a second closing: numbers go on after the stored ones.
        const auto r2 = EncerramentoStock::encerra(db, escolhas(dia(7, 31)), contexto());
        OVINTRA_VERIFICA(r2);
        QCOMPARE(r2->documentos, 3);   // 99 + 1 in warehouse 1, 1 line in warehouse 2
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND NRDOC_S = ?"),
                                    {QStringLiteral("20090102006")}), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CODART_LS FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND ARMAZEM_LS = 2"))
                     .toString(),
                 QStringLiteral("A009"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND ARMAZEM_LS = 2"))
                     .toDouble(),
                 4.0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE TIPO_DOC_LS = 1002 "
                                                       "AND ARMAZEM_LS = 1 AND CODART_LS = 'A009' AND DATA_DOC_LS > ?"),
                                    {dia(7, 1)}).toDouble(),
                 6.0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND ARMAZEM_S = 0")), 0);

        const auto h = EncerramentoStock::historico(db);
        OVINTRA_VERIFICA(h);
        QCOMPARE(h->size(), 6);
        QCOMPARE(h->first().data, dia(6, 30));
        QCOMPARE(h->first().numero, QStringLiteral("20090102001"));
    }

    // The stock routine answers the same quantities before and after a closing: with an
    // earlier closing kept, and after a re-run at the same date that replaces the first.
    void posicaoMantida_data() { testsupport::linhasTiposBD(); }
    void posicaoMantida()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(armazem(db, 2));
        const QStringList artigos{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
        for (const QString& a : artigos)
            QVERIFY(artigoEnc(db, a));
        auto linha = [](const QString& a, double q, double p) {
            Linha l;
            l.artigo = a;
            l.quantidade = q;
            l.preco = p;
            return l;
        };
        Documento c1 = doc(Compra, QStringLiteral("1"), dia(1, 10), 0, 0);
        c1.linhas = {linha(QStringLiteral("A1"), 10, 2), linha(QStringLiteral("B2"), 5, 3)};
        insere(db, c1);
        Documento c2 = doc(Compra, QStringLiteral("2"), dia(1, 12), 0, 0);
        c2.armazem = 2;
        c2.linhas = {linha(QStringLiteral("A1"), 7, 2), linha(QStringLiteral("C3"), 3, 1)};
        insere(db, c2);
        Documento v = doc(Venda, QStringLiteral("3"), dia(3, 5), 0, 0);
        v.linhas = {linha(QStringLiteral("A1"), 4, 9), linha(QStringLiteral("C3"), 1, 9)};
        insere(db, v);
        v.armazem = 2;
        v.numero = QStringLiteral("4");
        insere(db, v);
        Documento t = doc(Transf, QStringLiteral("T1"), dia(3, 6), 2, 1);
        t.linhas[0].artigo = QStringLiteral("B2");
        t.armazem2 = 2;
        insere(db, t);
        Documento depois = doc(Compra, QStringLiteral("5"), dia(5, 1), 1, 1);
        insere(db, depois);
        if (QTest::currentTestFailed())
            return;
        // An earlier closing, made by the service itself (after the fixture's documents, which
        // it keys itself).
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(2, 1)), contexto()));

        const QList<int> armazens{1, 2, PosicaoStock::kTodosArmazens};
        const QList<QDate> datas{dia(3, 31), dia(6, 30)};
        const QMap<QString, double> antes = quantidades(db, artigos, armazens, datas);
        QCOMPARE(antes.value(QStringLiteral("2024-03-31/1/A1")), 6.0);
        QCOMPARE(antes.value(QStringLiteral("2024-03-31/2/B2")), 2.0);

        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(3, 31)), contexto()));
        QCOMPARE(quantidades(db, artigos, armazens, datas), antes);

        // Declined: nothing changes.
        const int headers = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const auto recusa = EncerramentoStock::encerra(db, escolhas(dia(3, 31)), contexto(false));
        QVERIFY(recusa.desistiu());
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), headers);

        // Replaced: one set at the date, the same quantities.
        const auto r = EncerramentoStock::encerra(db, escolhas(dia(3, 31)), contexto());
        OVINTRA_VERIFICA(r);
        QVERIFY(r->substituido);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND DATA_DOC_S > ?"),
                                    {dia(3, 1)}),
                 2);
        QCOMPARE(quantidades(db, artigos, armazens, datas), antes);

        // The deletion of a date takes its headers and lines.
        OVINTRA_VERIFICA(EncerramentoStock::elimina(db, dia(3, 31), 1));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND DATA_DOC_S > ?"),
                                    {dia(3, 1)}),
                 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND DATA_DOC_LS > ?"),
                                    {dia(3, 1)}),
                 0);
        QCOMPARE(quantidades(db, artigos, armazens, datas), antes);
    }

    // Without the permission to create documents the run is refused; without the one to
    // delete, a deletion and a replacing run are.
    void permissoes_data() { testsupport::linhasTiposBD(); }
    void permissoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(artigoEnc(db, QStringLiteral("A1")));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (1, 0, 4, 1, 0, 0)"));
        OVINTRA_RECUSA(EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto()),
                       QStringLiteral("Você não tem permissão para criar documentos!"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelperm SET PermC = 0, PermE = 1"));
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto()));
        OVINTRA_RECUSA(EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto()),
                       QStringLiteral("Você não tem permissão para eliminar documentos!"));
        OVINTRA_RECUSA(EncerramentoStock::elimina(db, dia(6, 30), 1),
                       QStringLiteral("Você não tem permissão para eliminar documentos!"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 1);
    }

    // A closing that moves the company's closing date asks for the administrator's password,
    // naming the date: given up, or a wrong one (typed by a user who is not the administrator,
    // who may create documents), writes nothing and leaves the date where it was; a date after
    // today is refused before anything is asked. The right password closes and moves the date.
    // A closing at a date closed already asks no password; when another desk moves the date
    // back under it after the questions, it is refused with nothing written.
    void fechoSoComAdministrador_data() { testsupport::linhasTiposBD(); }
    void fechoSoComAdministrador()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(artigoEnc(db, QStringLiteral("A1")));
        insere(db, doc(Compra, QStringLiteral("1"), dia(1, 10), 5, 2));
        QVERIFY(testsupport::defineDataFecho(db, dia(1, 31)));
        // User 5: not the administrator, and free to create and delete documents (nothing refused
        // in vrelperm).
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5")), 0);
        const auto nadaEscrito = [&] {
            QCOMPARE(fechoAgora(db), std::optional<QDate>(dia(1, 31)));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 0);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002")), 0);
        };

        QList<Prompt::Mensagem> pedidos;
        const auto pede = [&](std::optional<QString> senha) {
            EncerramentoStock::Contexto c = contexto();
            c.iCodUtil = 5;
            c.senhaAdministrador = [&pedidos, senha](const Prompt::Mensagem& m) {
                pedidos << m;
                return senha;
            };
            return c;
        };
        // Given up.
        auto r = EncerramentoStock::encerra(db, escolhas(dia(6, 30)), pede(std::nullopt));
        QVERIFY2(!r && r.desistiu(), qPrintable(r.mensagem));
        QCOMPARE(pedidos.size(), 1);
        QVERIFY2(pedidos[0].texto.contains(QStringLiteral("data de fecho da empresa"))
                     && pedidos[0].texto.contains(ModMain::TextoData(dia(6, 30)))
                     && pedidos[0].texto.contains(QStringLiteral("password do administrador")),
                 qPrintable(pedidos[0].texto));
        QCOMPARE(pedidos[0].titulo, EncerramentoStock::kTituloProtector);
        nadaEscrito();
        // Another password than the administrator's (the user's own, say).
        r = EncerramentoStock::encerra(db, escolhas(dia(6, 30)), pede(QStringLiteral("x")));
        OVINTRA_RECUSA(r, QStringLiteral("Password incorrecta!"));
        QCOMPARE(pedidos.size(), 2);
        nadaEscrito();
        // After today: refused before any question.
        pedidos.clear();
        EncerramentoStock::Contexto futuro = pede(kSenhaAdministrador);
        int perguntas = 0;
        futuro.pergunta = [&perguntas](const Prompt::Mensagem&) { return ++perguntas > 0; };
        Escolhas amanha = escolhas(QDate::currentDate().addDays(1), Valorizacao::CustoMedio, false);
        r = EncerramentoStock::encerra(db, amanha, futuro);
        OVINTRA_RECUSA(r, EncerramentoStock::textoDataFutura(amanha.data));
        QCOMPARE(perguntas, 0);
        QCOMPARE(pedidos.size(), 0);
        nadaEscrito();
        if (QTest::currentTestFailed())
            return;

        // The administrator's password, typed for the user: the closing, and the date moved.
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(6, 30)), pede(kSenhaAdministrador)));
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(fechoAgora(db), std::optional<QDate>(dia(6, 30)));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 1);

        // At a date closed already: no password (none could be checked), only the question of
        // replacing the closing stored there; the date stays.
        QVERIFY(!EncerramentoStock::perguntaFecho(dia(5, 31), dia(6, 30)));
        EncerramentoStock::Contexto semSenha = contexto();
        semSenha.principal = QSqlDatabase();
        semSenha.senhaAdministrador = [](const Prompt::Mensagem& m) {
            QTest::qFail(qPrintable(m.texto), __FILE__, __LINE__);
            return std::optional<QString>();
        };
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(5, 31)), semSenha));
        QCOMPARE(fechoAgora(db), std::optional<QDate>(dia(6, 30)));
        // The date moved back on another desk while the replacement is asked: refused.
        const int cabecalhos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        semSenha.pergunta = [&](const Prompt::Mensagem&) { return testsupport::defineDataFecho(db, dia(4, 30)); };
        OVINTRA_RECUSA(EncerramentoStock::encerra(db, escolhas(dia(5, 31)), semSenha),
                       QStringLiteral("A data de fecho da empresa foi entretanto mudada noutro posto para antes de "
                                      "31-05-2024: o encerramento passaria a movê-la.\r\nNada foi gravado. Encerre de "
                                      "novo para indicar a password do administrador."));
        QCOMPARE(fechoAgora(db), std::optional<QDate>(dia(4, 30)));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
    }

    // A statement that fails half-way (the second warehouse's header) leaves nothing written,
    // not even the replaced closing's deletion, and is reported.
    void falhaNaoDeixaNada()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(armazem(db, 2));
        QVERIFY(artigoEnc(db, QStringLiteral("A1")));
        insere(db, doc(Compra, QStringLiteral("1"), dia(1, 10), 10, 2));
        OVINTRA_VERIFICA(EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto()));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_enc BEFORE INSERT ON vrelcabstk WHEN NEW.ARMAZEM_S = 2 "
                                           "BEGIN SELECT RAISE(ABORT, 'armazém recusado'); END"));
        const int cab = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const int lin = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk"));
        // The first run moved the closing date to its own; put back, a failed run leaves it so.
        QCOMPARE(*Regras::leDataFecho(db), std::optional<QDate>(dia(6, 30)));
        QVERIFY(testsupport::defineDataFecho(db, dia(1, 31)));
        const auto r = EncerramentoStock::encerra(db, escolhas(dia(6, 30)), contexto());
        QCOMPARE(*Regras::leDataFecho(db), std::optional<QDate>(dia(1, 31)));
        QVERIFY(!r);
        QVERIFY(!r.recusado());
        QVERIFY2(r.mensagem.contains(QStringLiteral("armazém recusado")), qPrintable(r.mensagem));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cab);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), lin);
    }

    // A closing while another desk saves sales dated before it, three to ten times (as many as
    // the function's time budget allows, support/Rondas.h): every sale the
    // other desk was told is stored is in the closing (its articles' quantities are the sales'),
    // and every other one was refused by the closing date the closing moved to its own date.
    // The closing date and the sales of a round stay for the next, whose closing replaces the
    // one before it.
    void vendasDuranteEncerramento_data() { testsupport::linhasTiposBDChaves(); }
    void vendasDuranteEncerramento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        for (const char* a : {"A1", "B2", "C3"})
            QVERIFY(artigoEnc(db, QString::fromLatin1(a)));
        const QDate dataFecho = testegravacao::kData.addDays(30);
        const QString recusada = Movimentos::textoDataFecho(dataFecho);
        constexpr int kVendas = 20;
        int guardadas = 0;
        for (testsupport::Rondas rondas(3, 10, std::chrono::seconds(30)); rondas.outra();) {
            const int ronda = rondas.actual();
            QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            std::atomic<int> feitas{0}, gravadas{0}, recusadas{0};
            QMutex trinco;
            QStringList outras;
            std::unique_ptr<QThread> vendedor(QThread::create([&] {
                testsupport::OutraSecretaria outra(QStringLiteral("vendas%1").arg(ronda));
                if (!outra.aberta()) {
                    QMutexLocker l(&trinco);
                    outras << outra.erro();
                    feitas = kVendas;
                    return;
                }
                Movimentos::ContextoGravacao ctx;
                ctx.iCodUtil = 1;
                ctx.bChavesGuid = guid;
                ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
                for (int i = 0; i < kVendas; ++i) {
                    Movimentos::DocumentoMovimento d;
                    testegravacao::preparaFactura(d);
                    // The number proposed: taken by an earlier sale, the save takes the next.
                    d.sNumeroProposto = d.cabecalho.sNumero;
                    const auto r = Movimentos::gravaMovimento(outra.bd(), d, ctx);
                    if (r) {
                        ++gravadas;
                    } else if (r.recusado() && r.texto() == recusada) {
                        ++recusadas;
                    } else {
                        QMutexLocker l(&trinco);
                        outras << r.texto();
                    }
                    ++feitas;
                }
            }));
            vendedor->start();
            // The closing starts once the other desk is saving.
            while (feitas.load() < 3)
                QThread::yieldCurrentThread();
            const auto r = EncerramentoStock::encerra(db, escolhas(dataFecho), contexto(true, std::nullopt, guid));
            QVERIFY(vendedor->wait(QDeadlineTimer(300000)));
            OVINTRA_VERIFICA(r);
            QVERIFY2(outras.isEmpty(), qPrintable(outras.join(QLatin1Char('\n'))));
            QCOMPARE(gravadas.load() + recusadas.load(), kVendas);
            guardadas += gravadas.load();
            QCOMPARE(*Regras::leDataFecho(db), std::optional<QDate>(dataFecho));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"),
                                        {testegravacao::kFactura}),
                     guardadas);
            // Every stored sale in the closing: each article's line is what the sales took.
            for (const char* a : {"A1", "B2", "C3"}) {
                const double vendido = testsupport::valor(db, QStringLiteral("SELECT SUM(QUANTIDADE_LS) FROM vrellinstk WHERE "
                                                                             "TIPO_DOC_LS = ? AND CODART_LS = ?"),
                                                          {testegravacao::kFactura, QString::fromLatin1(a)})
                                           .toDouble();
                const double fechado = testsupport::valor(db, QStringLiteral("SELECT SUM(QUANTIDADE_LS) FROM vrellinstk WHERE "
                                                                             "TIPO_DOC_LS = 1002 AND CODART_LS = ?"),
                                                          {QString::fromLatin1(a)})
                                           .toDouble();
                QCOMPARE(fechado, -vendido);
            }
        }
        QVERIFY(guardadas > 0);
    }

    // Two desks close the stock at one date at once, round after round, while a third saves
    // sales dated on that day: one closing is stored, the other is refused ("Entretanto foi
    // gravado outro encerramento…") and leaves the closing date where the first put it; the sales
    // saved after both are refused; every stored closing holds every sale accepted up to its
    // date. As a schedule, not a race of speeds: the third desk saves two sales; another desk
    // holds the write every save and closing takes (on SQLite the file's, on the server the
    // closing date's row) while both closings read and then wait for it, and the third desk's
    // next sale waits behind them; let go, each is served in its turn, and the sales go on, each
    // asked as soon as the one before it ends while a closing waits for its write or holds it,
    // until both closings have ended: a desk that saves again at once never keeps a closing
    // waiting (bounded: a closing kept waiting by the sales fails the test). Each round closes
    // the next day, the closing date at the day before; five to twenty rounds, as many as the
    // function's time budget allows (support/Rondas.h).
    void doisPostosMesmaData_data() { testsupport::linhasTiposBDChaves(); }
    void doisPostosMesmaData()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        const QStringList artigos{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
        for (const QString& a : artigos)
            QVERIFY(artigoEnc(db, a));
        QVERIFY(testsupport::defineDataFecho(db, testegravacao::kData));
        const QString ligacaoPrincipal = empresa.principal().connectionName();
        const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
        constexpr int kAntes = 2;    // sales saved before the closings start
        constexpr int kDepois = 3;   // sales saved once both closings have ended
        for (testsupport::Rondas rondas(5, 20, std::chrono::seconds(60)); rondas.outra();) {
            const int ronda = rondas.actual();
            const QDate data = testegravacao::kData.addDays(ronda + 1);
            const QString recusadaVenda = Movimentos::textoDataFecho(data);
            const QString recusadoEnc = QStringLiteral("Entretanto foi gravado outro encerramento a ") + ModMain::TextoData(data);
            std::atomic<int> vendas{0}, postosProntos{0}, terminados{0};
            // The sales go on (vai); the other desk holds the write (retida).
            std::atomic<bool> vai{false}, retida{false};
            // The sessions of the closings and of the sales on the server (-1 until open).
            std::array<std::atomic<qint64>, 3> ligacoes{-1, -1, -1};
            QMutex trinco;
            QStringList outras;
            int gravadasDepois = 0;
            QList<ResultadoDe<EncerramentoStock::Resumo>> resultados(2);
            const auto regista = [&](const QString& m) {
                QMutexLocker l(&trinco);
                outras << m;
            };
            // How many of the desks given (0, 1: the closings; 2: the sales) are at their write
            // (support/NaEscrita.h), the other desk apart while it holds it.
            const auto aEscrever = [&](QSqlDatabase bd, int desks) {
                QList<qint64> sessoes;
                for (int i = 0; i < desks; ++i)
                    sessoes << ligacoes[i].load();
                return testsupport::naEscrita(bd, sessoes) - (sqlite && retida.load() ? 1 : 0);
            };
            std::unique_ptr<QThread> vendedor(QThread::create([&] {
                testsupport::OutraSecretaria outra(QStringLiteral("vendas%1").arg(ronda));
                if (!outra.aberta()) {
                    regista(outra.erro());
                    vendas = kAntes;
                    return;
                }
                ligacoes[2] = testsupport::sessaoServidor(outra.bd());
                Movimentos::ContextoGravacao ctx;
                ctx.iCodUtil = 1;
                ctx.bChavesGuid = guid;
                ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
                const auto vende = [&] {
                    Movimentos::DocumentoMovimento d;
                    testegravacao::preparaFactura(d);
                    d.cabecalho.dData = data;
                    d.sNumeroProposto = d.cabecalho.sNumero;
                    const auto r = Movimentos::gravaMovimento(outra.bd(), d, ctx);
                    if (!r && !(r.recusado() && r.texto() == recusadaVenda))
                        regista(r.texto());
                    return bool(r);
                };
                for (int i = 0; i < kAntes; ++i) {
                    vende();
                    ++vendas;
                }
                while (!vai.load())
                    QThread::yieldCurrentThread();
                // Until both closings have ended (bounded: a closing that never ends fails the
                // test), each sale asked while a closing waits for its write or holds it.
                while (vendas.load() < 20000) {
                    while (terminados.load() < 2 && terminados.load() + aEscrever(outra.bd(), 2) < 2)
                        QThread::yieldCurrentThread();
                    if (terminados.load() == 2)
                        break;
                    vende();
                    ++vendas;
                }
                for (int i = 0; i < kDepois; ++i)
                    gravadasDepois += vende() ? 1 : 0;
            }));
            const auto posto = [&](int i) {
                const auto fim = qScopeGuard([&] { ++terminados; });
                // The desk's own connections: the company's, and the main database's for the
                // administrator's password.
                const QString nomePrincipal = QStringLiteral("principal%1_%2").arg(i).arg(ronda);
                {
                    testsupport::OutraSecretaria outra(QStringLiteral("posto%1_%2").arg(i).arg(ronda));
                    QSqlDatabase principal = QSqlDatabase::cloneDatabase(ligacaoPrincipal, nomePrincipal);
                    if (!outra.aberta() || !principal.open()) {
                        regista(outra.erro() + principal.lastError().text());
                        ++postosProntos;
                        return;
                    }
                    ligacoes[i] = testsupport::sessaoServidor(outra.bd());
                    ++postosProntos;
                    while (postosProntos.load() < 2)
                        QThread::yieldCurrentThread();
                    resultados[i] = EncerramentoStock::encerra(outra.bd(), escolhas(data), contexto(false, principal, guid));
                }
                QSqlDatabase::removeDatabase(nomePrincipal);
            };
            vendedor->start();
            // The closings start at once, once the sales before them are saved.
            while (vendas.load() < kAntes)
                QThread::yieldCurrentThread();
            std::unique_ptr<QThread> p0(QThread::create(posto, 0)), p1(QThread::create(posto, 1));
            QString fila;
            {
                testsupport::OutraSecretaria ocupada(QStringLiteral("ocupada%1").arg(ronda));
                std::optional<Dialecto::Transacao> retem;
                if (ocupada.aberta())
                    retem.emplace(ocupada.bd());
                if (!retem || !retem->activa()
                    || (!sqlite
                        && !testsupport::executa(ocupada.bd(), QStringLiteral("SELECT fecho FROM vrelprmstk")
                                                                   + Dialecto::paraActualizar(TipoBD::MySQL))))
                    fila = QStringLiteral("round %1: the write is not held: %2").arg(ronda).arg(ocupada.erro() + (retem ? retem->erro() : QString()));
                retida = fila.isEmpty();
                p0->start();
                p1->start();
                // Both closings wait for the write, then the next sale waits behind them (a
                // closing that ended meanwhile is told below).
                const auto esperam = [&](int desks) {
                    const QDeadlineTimer prazo(std::chrono::seconds(60));
                    while (terminados.load() == 0 && aEscrever(db, desks) < desks) {
                        if (prazo.hasExpired())
                            return false;
                        QThread::yieldCurrentThread();
                    }
                    return true;
                };
                if (fila.isEmpty() && !esperam(2))
                    fila = QStringLiteral("round %1: the closings do not wait").arg(ronda);
                vai = true;
                if (fila.isEmpty() && !esperam(3))
                    fila = QStringLiteral("round %1: the sale does not wait").arg(ronda);
                retem.reset();
                retida = false;
            }
            QVERIFY(p0->wait(QDeadlineTimer(120000)));
            QVERIFY(p1->wait(QDeadlineTimer(120000)));
            QVERIFY(vendedor->wait(QDeadlineTimer(120000)));
            QVERIFY2(fila.isEmpty(), qPrintable(fila));
            QVERIFY(vendas.load() < 20000);
            QVERIFY2(outras.isEmpty(), qPrintable(outras.join(QLatin1Char('\n'))));
            // One closing stored, the other refused with nothing written.
            const int feitos = int(bool(resultados[0])) + int(bool(resultados[1]));
            QVERIFY2(feitos == 1, qPrintable(QStringLiteral("round %1: %2 stored (%3 | %4)")
                                                 .arg(ronda)
                                                 .arg(feitos)
                                                 .arg(resultados[0].texto(), resultados[1].texto())));
            const Resultado& recusado = resultados[0] ? resultados[1] : resultados[0];
            QVERIFY2(recusado.recusado() && recusado.texto().startsWith(recusadoEnc), qPrintable(recusado.texto()));
            QCOMPARE(fechoAgora(db), std::optional<QDate>(data));
            QCOMPARE(gravadasDepois, 0);
            // Every closing holds every sale accepted up to its date.
            for (const QString& a : artigos) {
                auto q = testsupport::consulta(
                    db, QStringLiteral("SELECT c.DATA_DOC_LS, c.QUANTIDADE_LS, (SELECT SUM(v.QUANTIDADE_LS) FROM vrellinstk v "
                                       "WHERE v.TIPO_DOC_LS = ? AND v.CODART_LS = c.CODART_LS AND v.DATA_DOC_LS <= c.DATA_DOC_LS) "
                                       "FROM vrellinstk c WHERE c.TIPO_DOC_LS = 1002 AND c.CODART_LS = ? ORDER BY c.DATA_DOC_LS"),
                    {testegravacao::kFactura, a});
                OVINTRA_VERIFICA(q);
                int encerramentos = 0;
                while (q->next()) {
                    ++encerramentos;
                    QVERIFY2(q->value(1).toDouble() == -q->value(2).toDouble(),
                             qPrintable(QStringLiteral("%1 at %2: closed %3, sold %4")
                                            .arg(a, q->value(0).toString(), q->value(1).toString(), q->value(2).toString())));
                }
                QCOMPARE(encerramentos, ronda + 1);
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The connection lost while the closing's commit is under way (MariaDB, through a relay that
    // loses it): the closing is looked up once the server answers again, and the user is told
    // what the database holds. The COMMIT reached the server and its answer was lost: stored,
    // with its date ("gravado", a success); the COMMIT lost with the connection: nothing stored,
    // the closing date where it stood ("não gravado"); the server out of reach afterwards: not
    // known yet ("a confirmar"), and then the history shows it stored. Never run again blindly.
    // Number and GUID keys.
    void confirmacaoIncerta_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("desfecho");
        for (const bool guid : {false, true}) {
            const QString k = guid ? QStringLiteral("guid/") : QStringLiteral("números/");
            QTest::newRow(qPrintable(k + QStringLiteral("gravado"))) << guid << int(testsupport::ProxyTcp::Modo::PerdeResposta)
                                                                     << QStringLiteral("gravado");
            QTest::newRow(qPrintable(k + QString::fromUtf8("não gravado")))
                << guid << int(testsupport::ProxyTcp::Modo::PerdeConfirmacao) << QStringLiteral("nao gravado");
            QTest::newRow(qPrintable(k + QStringLiteral("a confirmar"))) << guid << int(testsupport::ProxyTcp::Modo::PerdeResposta)
                                                                         << QStringLiteral("a confirmar");
        }
    }
    void confirmacaoIncerta()
    {
        QFETCH(bool, guid);
        QFETCH(int, modo);
        QFETCH(QString, desfecho);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QVERIFY(administrador(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        QVERIFY(artigoEnc(db, QStringLiteral("A1")));
        insere(db, doc(Compra, QStringLiteral("1"), dia(1, 10), 10, 2), guid);
        testsupport::OutraSecretaria outra(QStringLiteral("verifica"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        QSqlDatabase adm = outra.bd();
        // The desk's connection, through the relay.
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        const bool aConfirmar = desfecho == QLatin1String("a confirmar");
        proxy.defineModo(testsupport::ProxyTcp::Modo(modo),
                         aConfirmar ? testsupport::ProxyTcp::Modo::Recusa : testsupport::ProxyTcp::Modo::Passa);
        const QDate data = dia(6, 30);
        const auto r = EncerramentoStock::encerra(db, escolhas(data), contexto(true, std::nullopt, guid));
        QCOMPARE(proxy.perdidas(), 1);
        const auto guardado = [&] {
            return testsupport::conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002"));
        };
        const auto linhas = [&] {
            return testsupport::valor(adm, QStringLiteral("SELECT SUM(QUANTIDADE_LS) FROM vrellinstk WHERE TIPO_DOC_LS = 1002"))
                .toDouble();
        };
        if (desfecho == QLatin1String("gravado")) {
            OVINTRA_VERIFICA(r);
            QCOMPARE(r->aviso, EncerramentoStock::textoEncerramentoGravadoAposPerda(data));
            QCOMPARE(guardado(), 1);
            QCOMPARE(linhas(), 10.0);
            QCOMPARE(fechoAgora(adm), std::optional<QDate>(data));
        } else if (desfecho == QLatin1String("nao gravado")) {
            QVERIFY(!r);
            QCOMPARE(r.texto(), EncerramentoStock::textoEncerramentoNaoGravadoAposPerda(data));
            QCOMPARE(guardado(), 0);
            QCOMPARE(fechoAgora(adm), std::nullopt);
        } else {
            QVERIFY(!r && r.ligacaoPerdida());
            QCOMPARE(r.texto(), EncerramentoStock::textoEncerramentoPorConfirmar(data));
            // The server back: the commit had been made, closing and date together.
            proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
            const auto h = EncerramentoStock::historico(db);
            OVINTRA_VERIFICA(h);
            QCOMPARE(h->size(), 1);
            QCOMPARE(h->first().data, data);
            QCOMPARE(guardado(), 1);
            QCOMPARE(linhas(), 10.0);
            QCOMPARE(fechoAgora(adm), std::optional<QDate>(data));
        }
        // Nothing half written, whatever the answer: the closing's documents and its date both or neither.
        QCOMPARE(guardado() > 0, fechoAgora(adm) == std::optional<QDate>(data));
    }

    // The reserved type is kept by an upsert: its values put back, other columns left.
    void tipoReservado_data() { testsupport::linhasTiposBD(); }
    void tipoReservado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_NOME = 'X', DOC_QTDSTK = 'S', doc_iva = 1 WHERE DOC_COD = 1002"));
        OVINTRA_VERIFICA(EncerramentoStock::preparaTipo(db));
        OVINTRA_VERIFICA(EncerramentoStock::preparaTipo(db));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1002")), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = 1002")).toString(),
                 QStringLiteral("ENCERRAMENTO STK"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT DOC_QTDSTK FROM vreldocstk WHERE DOC_COD = 1002")).toString(),
                 QStringLiteral("A"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT doc_iva FROM vreldocstk WHERE DOC_COD = 1002")), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = 1002"));
        OVINTRA_VERIFICA(EncerramentoStock::preparaTipo(db));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1002")), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEncerramentoStock)

} // namespace tst_encerramentostock
#include "tst_encerramentostock.moc"
