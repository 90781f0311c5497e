// The decisions a desk takes on what another desk's same write must see, with two desks on two
// nodes of the test cluster at once, where a lock holds on its own node only and what orders
// them is a row both write (the list beside Dialecto::paraActualizar): the monthly fees billed
// (the fee's billing counter), a file imported twice (the import's closing date row and the
// type's counters), a new document's number typed by hand below the type's counter (the
// closing date's row), a query added at the bound of the company's queries (a definition, which
// the cluster applies in one order). Round after round: nothing doubled, nothing lost, each desk
// told what is so. Number and GUID keys.
// OVINTRA_USES_GALERA
#include "DocumentosTeste.h"
#include "TrocaTeste.h"

#include "data/ConsultaLayout.h"
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoVistas.h"
#include "data/SaudeLigacao.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "data/documentos/Avencas.h"
#include "support/DadosTeste.h"
#include "support/NosGalera.h"
#include "support/Paralelo.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QThread>
#include <atomic>

namespace tst_galeradecisoes {

using testsupport::conta;
using testsupport::galera::No;

namespace {

enum Decisao { Facturacao, Importacao, NumeroDigitado, Consultas };
const QStringList kDecisoes{QStringLiteral("avenças facturadas"), QStringLiteral("importação"),
                            QStringLiteral("número digitado"), QStringLiteral("limite das consultas")};
constexpr int kRondas = 3;
constexpr int kClientes = 8;
constexpr int kTipoNumerado = 320;

// A desk's connection to the company through the node given, prepared as the program prepares
// its own, once the node has applied what the cluster committed before; erro says why not.
class Posto {
public:
    Posto(const No& no, const QString& nome)
        : m_nome(nome)
    {
        erro = testsupport::galera::esperaNo(no, nome + QStringLiteral("-espera"));
        db = QSqlDatabase::cloneDatabase(QString::fromLatin1(ModMain::kCnEmpresa), nome);
        db.setHostName(no.host);
        db.setPort(no.porta);
        if (erro.isEmpty() && (!db.open() || !Dialecto::preparaSessao(db) || !Dialecto::registaColacao(db)))
            erro = db.lastError().text();
    }
    ~Posto()
    {
        ModBD::esqueceLigacao(db.driver());
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
    Posto(const Posto&) = delete;
    Posto& operator=(const Posto&) = delete;

    QSqlDatabase db;
    QString erro;

private:
    QString m_nome;
};

// The fees' customers (CLI 1 to kClientes, a monthly fee of the article SRV each).
bool preparaAvencas(QSqlDatabase db)
{
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("SRV"), QString::fromUtf8("Assistência"));
    a.iva = 23;
    if (!testsupport::gravaArtigo(db, a))
        return false;
    for (int c = 1; c <= kClientes; ++c) {
        Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), c, QStringLiteral("Cliente %1").arg(c));
        f.contribuinte = QStringLiteral("500000000");
        f.avenca.periodo = ::Avencas::Mensal;
        f.avenca.valor = 10 + c;
        f.avenca.artigo = QStringLiteral("SRV");
        if (!testsupport::gravaTerceiro(db, f))
            return false;
    }
    return true;
}

// The numbers of the round's three invoices of the file, after base.
QStringList numerosDaRonda(const QString& prefixo, qint64 base, int ronda)
{
    QStringList n;
    for (int i = 1; i <= 3; ++i)
        n << prefixo + QString::number(base + 10 * ronda + i);
    return n;
}

} // namespace

class TstGaleraDecisoes : public QObject {
    Q_OBJECT

    QList<No> m_nos;

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 2);
        testsupport::galera::programaNo(m_nos.first());
        // The layouts' account, which checks a query a desk saves, on the cluster as on the
        // test command's servers.
        const QString utilizador = qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_USER");
        if (utilizador.isEmpty())
            return;
        const QString adm = QStringLiteral("galera_decisoes_adm");
        {
            QSqlDatabase a = testsupport::galera::liga(m_nos.first(), adm, QString());
            QVERIFY2(a.isOpen(), qPrintable(a.lastError().text()));
            // The test command's own name and hexadecimal password.
            OVINTRA_EXECUTA(a, QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY '%2'")
                                   .arg(utilizador, qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD")));
            OVINTRA_EXECUTA(a, QStringLiteral("GRANT SELECT ON `vrel%`.* TO '%1'@'127.0.0.1'").arg(utilizador));
        }
        testsupport::galera::remove(adm);
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Each round both desks, one on each node, take the same decision at once; then the company,
    // read on the first node once it has applied everything, holds it once.
    void duasSecretariasEmDoisNos_data()
    {
        QTest::addColumn<int>("decisao");
        QTest::addColumn<bool>("guid");
        for (int d = 0; d < kDecisoes.size(); ++d)
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(kDecisoes.at(d), guid ? QStringLiteral("guid")
                                                                                       : QStringLiteral("números"))))
                    << d << guid;
    }
    void duasSecretariasEmDoisNos()
    {
        QFETCH(int, decisao);
        QFETCH(bool, guid);
        testetroca::EmpresaTroca e(QStringLiteral("mariadb"), guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
        QString prefixo;
        qint64 base = 0;
        switch (Decisao(decisao)) {
        case Facturacao:
            QVERIFY(preparaAvencas(db));
            break;
        case Importacao: {
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente"))));
            // One invoice saved first: its number shows the type's form, which the file follows.
            testsupport::DocumentoTeste primeiro{1, QDate(2024, 1, 10), QStringLiteral("CLI"), 1};
            primeiro.linhas = {{QString(), QStringLiteral("Linha"), 1, 10}};
            primeiro.chavesGuid = guid;
            QVERIFY(testsupport::gravaDocumento(db, primeiro));
            base = ModBD::valorNumerico(primeiro.numeroGuardado);
            prefixo = primeiro.numeroGuardado.left(primeiro.numeroGuardado.size() - QString::number(base).size());
            break;
        }
        case NumeroDigitado:
            // The counter well past the numbers typed.
            testedocs::defineTipo(db, kTipoNumerado, QStringLiteral("S"), 100, QString());
            testedocs::defineTerceiro(db, QStringLiteral("CLI"), 1);
            break;
        case Consultas:
            for (int i = 0; i < ModBD::kMaximoConsultas - 1; ++i)
                OVINTRA_EXECUTA(db, Dialecto::sqlCriaVista(Dialecto::TipoBD::MySQL, QStringLiteral("`C%1`").arg(i, 3, 10, QLatin1Char('0')),
                                                           QStringLiteral("SELECT %1 AS a").arg(i)));
            break;
        }

        for (int ronda = 0; ronda < kRondas; ++ronda) {
            const QString onde = QStringLiteral("round %1: ").arg(ronda);
            Resultado feito[2];
            QString erros[2];
            const QDate mes(2024, ronda + 1, 15);
            const QString digitado = QString::number(50 + ronda);
            QString caminho;
            std::atomic<int> livres{0};   // the desks that found the typed number free
            if (decisao == Importacao) {
                caminho = e.escreve(QStringLiteral("ronda%1.xml").arg(ronda), testetroca::ficheiroFacturas(numerosDaRonda(prefixo, base, ronda)));
                QVERIFY(!caminho.isEmpty());
            }
            QList<std::function<void()>> postos;
            for (int p = 0; p < 2; ++p)
                postos << [&, p] {
                    Posto posto(m_nos.at(p), QStringLiteral("posto%1").arg(p));
                    if (!posto.erro.isEmpty()) {
                        erros[p] = posto.erro;
                        return;
                    }
                    switch (Decisao(decisao)) {
                    case Facturacao: {
                        ::Avencas::Escolhas esc;
                        esc.dData = mes;
                        esc.iTipoAvenca = ::Avencas::Mensal;
                        esc.iTipoDoc = 1;
                        esc.sTipoTer = QStringLiteral("CLI");
                        esc.lDoCliente = 1;
                        esc.lAoCliente = kClientes;
                        ::Avencas::Contexto c;
                        c.iCodUtil = 1;
                        c.bChavesGuid = guid;
                        c.dtAgora = QDateTime(mes, QTime(9, 30));
                        ::Avencas::Chamadas chamadas;
                        chamadas.pergunta = [](const QString&) { return int(::Avencas::SempreNao); };
                        const ::Avencas::ResultadoGeracao r = ::Avencas::gera(posto.db, esc, c, chamadas);
                        feito[p] = r ? Resultado() : Resultado::falha(r.mensagem);
                        break;
                    }
                    case Importacao:
                        feito[p] = ExportacaoDados::importa(posto.db, caminho, testetroca::contexto(e));
                        break;
                    case NumeroDigitado: {
                        ModBD::DocumentoAGravar d;
                        d.iTipoDoc = kTipoNumerado;
                        d.dData = QDate(2024, 3, 5);
                        d.bChavesGuid = guid;
                        d.sNumeroProposto = QStringLiteral("101");
                        d.sNumero = digitado;
                        // Each desk's first run writes its header only once both have found the
                        // number free on their own node (a run again goes on at once).
                        bool primeira = true;
                        const ModBD::EscritorDocumento escreve = testedocs::escritor(kTipoNumerado, d.dData, {});
                        const ModBD::ResultadoGravacao g =
                            ModBD::GravaDocumento(posto.db, d, [&](QSqlDatabase b, const QVariant& chave, const QString& numero) {
                                if (primeira) {
                                    primeira = false;
                                    ++livres;
                                    const QDeadlineTimer prazo(std::chrono::seconds(20));
                                    while (livres.load() < 2 && !prazo.hasExpired())
                                        QThread::msleep(1);
                                }
                                return escreve(b, chave, numero);
                            });
                        feito[p] = g ? Resultado() : (g.recusado() ? Resultado::recusada(g.texto()) : Resultado::falha(g.texto()));
                        break;
                    }
                    case Consultas:
                        feito[p] = ConsultasUtilizador::grava(posto.db, QStringLiteral("ADMIN"),
                                                              {QString(), QStringLiteral("Posto%1_%2").arg(p).arg(ronda),
                                                               QStringLiteral("SELECT %1 AS a").arg(p)});
                        break;
                    }
                };
            QVERIFY(testsupport::emParalelo(postos));
            QVERIFY2(erros[0].isEmpty() && erros[1].isEmpty(), qPrintable(onde + erros[0] + erros[1]));
            const QString ditos = QStringLiteral(" (first node's desk: %1; second's: %2)")
                                      .arg(feito[0] ? QStringLiteral("done") : feito[0].texto(),
                                           feito[1] ? QStringLiteral("done") : feito[1].texto());
            switch (Decisao(decisao)) {
            case Facturacao:
                // Each run goes through, billing what the other did not; every customer billed once.
                QVERIFY2(feito[0] && feito[1], qPrintable(onde + ditos));
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE DATA_DOC_S = ?"), {mes}), kClientes);
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT NRCLI_S) FROM vrelcabstk WHERE DATA_DOC_S = ?"), {mes}),
                         kClientes);
                break;
            case Importacao: {
                // Imported once: one desk's import stored the file, the other's was refused as the
                // company's documents already, or both stored nothing twice.
                QVERIFY2(int(bool(feito[0])) + int(bool(feito[1])) == 1, qPrintable(onde + ditos));
                for (const Resultado& r : feito)
                    if (!r)
                        QVERIFY2(r.recusado() && r.texto().startsWith(QString::fromUtf8("A empresa já tem documentos")),
                                 qPrintable(onde + ditos));
                for (const QString& numero : numerosDaRonda(prefixo, base, ronda))
                    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1 AND NRDOC_S = ?"), {numero}),
                             1);
                break;
            }
            case NumeroDigitado:
                QVERIFY2(int(bool(feito[0])) + int(bool(feito[1])) == 1, qPrintable(onde + ditos));
                for (const Resultado& r : feito)
                    if (!r)
                        QVERIFY2(r.texto() == ModBD::textoNumeroOcupado(digitado), qPrintable(onde + ditos));
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                               {kTipoNumerado, digitado}),
                         1);
                break;
            case Consultas: {
                // The company keeps at most the bound: the query of a desk refused is not there.
                const ResultadoDe<QStringList> vistas = Dialecto::vistas(db);
                OVINTRA_VERIFICA(vistas);
                QVERIFY2(vistas->size() <= ModBD::kMaximoConsultas, qPrintable(onde + ditos));
                for (int p = 0; p < 2; ++p) {
                    const QString nome = QStringLiteral("Posto%1_%2").arg(p).arg(ronda);
                    QVERIFY2(bool(feito[p]) == vistas->contains(nome, Qt::CaseInsensitive), qPrintable(onde + nome + ditos));
                    if (!feito[p])
                        QVERIFY2(feito[p].recusado(), qPrintable(onde + ditos));
                    else
                        OVINTRA_EXECUTA(db, Dialecto::sqlApagaVista(Dialecto::TipoBD::MySQL, QStringLiteral("`%1`").arg(nome)));
                }
                break;
            }
            }
        }
    }
};

OVINTRA_PRAZOS(600, 1800)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraDecisoes)

} // namespace tst_galeradecisoes
#include "tst_galeradecisoes.moc"
