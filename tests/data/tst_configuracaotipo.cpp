// The document editor's set-up per document type: the sign of the stock effect, the stock
// control and repeated-article warning from the invoicing parameters, the last stock closing
// (cancelled closings do not count), the price mode and the production follow-up, the kinds and
// captions of the movement types, and the number a new document is offered in every numbering
// mode. The database cases
// run on SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "MovimentosTeste.h"
#include "data/EmpresaPorTipo.h"

#include "data/Numeracao.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "support/Suites.h"

namespace tst_configuracaotipo {

using namespace Movimentos;

namespace {

constexpr int kTipo = 400;
const QDate kTrabalho(2024, 6, 10);

void fecho(QSqlDatabase db, int chave, const QDate& data, int marca)
{
    testemov::Cabecalho c;
    c.chave = chave;
    c.iTipo = 1002;
    c.sNumero = QString::number(chave);
    c.dData = data;
    c.marca = marca;
    testemov::insereCabecalho(db, c);
}

} // namespace

class TstConfiguracaoTipo : public QObject {
    Q_OBJECT
private slots:
    void sinal_data()
    {
        QTest::addColumn<QString>("qtdStk");
        QTest::addColumn<QString>("docTipo");
        QTest::addColumn<int>("anterior");
        QTest::addColumn<int>("sinal");
        // Sales and exits: adding to stock (a credit note taking goods back) counts against.
        QTest::newRow("venda que soma") << "A" << "V" << 0 << -1;
        QTest::newRow("venda que subtrai") << "S" << "V" << 0 << 1;
        QTest::newRow("saída que subtrai") << "S" << "S" << 0 << 1;
        QTest::newRow("transferência que subtrai") << "S" << "T" << 0 << 1;
        QTest::newRow("transferência que soma") << "a" << "t" << 0 << -1;
        QTest::newRow("compra que soma") << "A" << "C" << 0 << 1;
        QTest::newRow("compra que subtrai") << "S" << "C" << 0 << -1;
        QTest::newRow("entrada que soma") << "A" << "E" << 0 << 1;
        QTest::newRow("sem efeito") << "N" << "V" << 1 << 0;
        QTest::newRow("encomenda sem efeito") << "N" << "N" << -1 << 0;
        QTest::newRow("encomenda que soma") << "A" << "N" << 0 << 0;
        QTest::newRow("abertura guarda o anterior") << "A" << "A" << 1 << 1;
        QTest::newRow("letra desconhecida") << "X" << "V" << -1 << -1;
        QTest::newRow("letra vazia") << "" << "C" << 0 << 0;
    }
    void sinal()
    {
        QFETCH(QString, qtdStk);
        QFETCH(QString, docTipo);
        QFETCH(int, anterior);
        QFETCH(int, sinal);
        QCOMPARE(sinalStock(qtdStk, docTipo, anterior), sinal);
    }

    void parametros_data()
    {
        QTest::addColumn<QVariant>("existencia");
        QTest::addColumn<QVariant>("a2");
        QTest::addColumn<int>("controlo");
        QTest::addColumn<bool>("avisa");
        QTest::newRow("avisa e não permite") << QVariant(2) << QVariant(0) << 2 << true;
        QTest::newRow("avisa só") << QVariant(1) << QVariant(2) << 1 << true;
        QTest::newRow("negativo") << QVariant(-1) << QVariant(1) << 0 << false;
        QTest::newRow("não numérico") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("1")) << 0 << false;
        QTest::newRow("nulos") << QVariant() << QVariant() << 0 << true;
    }
    void parametros()
    {
        QFETCH(QVariant, existencia);
        QFETCH(QVariant, a2);
        QFETCH(int, controlo);
        QFETCH(bool, avisa);
        QCOMPARE(controloStockDe(existencia), controlo);
        QCOMPARE(avisaRepetidosDe(a2), avisa);
    }

    void tiposMovimento_data()
    {
        QTest::addColumn<QString>("docTipo");
        QTest::addColumn<int>("tipoMov");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QString>("letra");
        QTest::newRow("V") << "V" << 1 << "Vendas" << "C";
        QTest::newRow("C") << "c" << 2 << "Compras" << "F";
        QTest::newRow("E") << "E" << 3 << "Entradas" << "F";
        QTest::newRow("S") << "S" << 4 << "Saídas" << "C";
        QTest::newRow("T") << "T" << 5 << "Transferências de armazém" << "C";
        QTest::newRow("N") << "N" << 6 << "Encomendas" << "C";
        QTest::newRow("A") << "A" << 8 << "Abertura" << "F";
        QTest::newRow("AV") << "AV" << 0 << "" << "";
    }
    void tiposMovimento()
    {
        QFETCH(QString, docTipo);
        QFETCH(int, tipoMov);
        QFETCH(QString, legenda);
        QFETCH(QString, letra);
        QCOMPARE(tipoMovimentoDe(docTipo).value_or(0), tipoMov);
        QCOMPARE(legendaTipoMovimento(tipoMov), legenda);
        QCOMPARE(letraTipoTerceiro(tipoMov), letra);
    }

    // The whole set-up read from a company: the parameters, the last closing up to the working
    // date (a cancelled one and one after the working date do not count), the type's sign,
    // price mode and follow-up.
    void configuracao_data() { testsupport::linhasTiposBD(); }
    void configuracao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = testemov::abreEmpresa(inst);
        testemov::corre(db, QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 2, a2 = 1"));
        testemov::corre(db,
                        QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_QTDSTK, doc_iva, Doc_Prod) "
                                       "VALUES (?, 'C', 'S', 1, 23)"),
                        {kTipo});
        fecho(db, 1, QDate(2024, 1, 31), 0);
        fecho(db, 2, QDate(2024, 5, 31), 1);        // cancelled
        fecho(db, 3, kTrabalho.addDays(1), 0);      // after the working date
        fecho(db, 4, QDate(2023, 12, 31), 0);

        ResultadoDe<ConfiguracaoTipo> r = leConfiguracaoTipo(db, kTipo, kTrabalho);
        OVINTRA_VERIFICA(r);
        ConfiguracaoTipo esperada;
        esperada.iControloStock = 2;
        esperada.bAvisaRepetidos = false;
        esperada.dUltimoFecho = QDate(2024, 1, 31);
        esperada.iSinalStock = -1;
        esperada.bPrecoComIva = true;
        esperada.iTipoProducao = 23;
        QCOMPARE(*r, esperada);

        // The closing on the working date itself counts.
        r = leConfiguracaoTipo(db, kTipo, kTrabalho.addDays(1));
        QCOMPARE(r->dUltimoFecho, kTrabalho.addDays(1));

        // No parameters, no closing, a type that does not exist: the defaults, whatever the
        // editor had.
        testemov::corre(db, QStringLiteral("DELETE FROM vrelprmfac"));
        testemov::corre(db, QStringLiteral("DELETE FROM vrelcabstk"));
        ConfiguracaoTipo anterior;
        anterior.iSinalStock = 1;
        r = leConfiguracaoTipo(db, 999, kTrabalho, anterior);
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, ConfiguracaoTipo{});

        // An order type keeps the sign the editor had only for letters it does not know.
        testemov::corre(db, QStringLiteral("UPDATE vreldocstk SET DOC_TIPO = 'N', DOC_QTDSTK = 'A' WHERE DOC_COD = ?"),
                        {kTipo});
        r = leConfiguracaoTipo(db, kTipo, kTrabalho, anterior);
        QCOMPARE(r->iSinalStock, 1);

        // Parameters that cannot be read are a failure the editor tells, never the defaults
        // (no stock control, no repeated-line warning) taken in silence.
        testemov::corre(db, QStringLiteral("ALTER TABLE vrelprmfac RENAME TO vrelprmfac_fora"));
        r = leConfiguracaoTipo(db, kTipo, kTrabalho, anterior);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QStringLiteral("vrelprmfac")) || r.mensagem.contains(QStringLiteral("incompleta")),
                 qPrintable(r.mensagem));
    }

    // The number offered to a new document, by the type's mode: the numbering service's next
    // number with its series (continuous, yearly and monthly counters, a mode in lower case, a
    // number already stored skipped), "0" with the series for a type numbered by hand, nothing
    // for a type that does not exist.
    void proposta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("modo");
        QTest::addColumn<QVariant>("ultimo");      // DOC_NUM
        QTest::addColumn<QVariant>("serie");       // DOC_EXT
        QTest::addColumn<QVariant>("contador");    // DOC_ULTNUM of the date's row; invalid: no row
        QTest::addColumn<QString>("usado");        // a number already stored for the type
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("automatico");
        const QDate d2011(2011, 5, 10), marco2010(2010, 3, 15);
        const QVariant nulo, semLinha;
        for (const QString& t : testsupport::EmpresaPorTipo::tipos()) {
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(nome))); };
            *linha("contínuo com série") << t << QVariant("S") << QVariant(14) << QVariant("/A") << semLinha << QString() << d2011
                                         << "15/A" << true;
            *linha("contínuo nulo") << t << QVariant("S") << nulo << nulo << semLinha << QString() << d2011 << "1" << true;
            *linha("contínuo em minúscula") << t << QVariant("s") << QVariant(41) << QVariant("B") << semLinha << QString()
                                            << d2011 << "42B" << true;
            *linha("contínuo passa o usado") << t << QVariant("S") << QVariant(14) << QVariant("/A") << semLinha
                                             << QStringLiteral("15/A") << d2011 << "16/A" << true;
            *linha("anual sem contador") << t << QVariant("A") << nulo << nulo << semLinha << QString() << d2011
                                         << "2011000001" << true;
            *linha("anual com contador") << t << QVariant("A") << nulo << nulo << QVariant(2011000041) << QString() << d2011
                                         << "2011000042" << true;
            *linha("anual com contador a zero") << t << QVariant("a") << nulo << nulo << QVariant(0) << QString() << d2011
                                                << "2011000001" << true;
            *linha("mensal sem contador") << t << QVariant("M") << nulo << QVariant("/M") << semLinha << QString()
                                          << marco2010 << "2010030001/M" << true;
            *linha("mensal com contador") << t << QVariant("M") << nulo << nulo << QVariant(2010030007) << QString()
                                          << marco2010 << "2010030008" << true;
            *linha("manual") << t << QVariant("N") << QVariant(5) << QVariant("/X") << semLinha << QString() << d2011 << "0/X"
                             << false;
            *linha("manual vazio") << t << QVariant("") << nulo << nulo << semLinha << QString() << d2011 << "0" << false;
            *linha("manual nulo") << t << nulo << nulo << nulo << semLinha << QString() << d2011 << "0" << false;
        }
    }
    void proposta()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, modo);
        QFETCH(QVariant, ultimo);
        QFETCH(QVariant, serie);
        QFETCH(QVariant, contador);
        QFETCH(QString, usado);
        QFETCH(QDate, data);
        QFETCH(QString, numero);
        QFETCH(bool, automatico);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.para(tipo).bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocnum WHERE DOC_CODSTK = ?"), {kTipo});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kTipo});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = ?"), {kTipo});
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_AUTONUM, DOC_NUM, DOC_EXT) "
                                       "VALUES (?, 'V', 'Tipo', ?, ?, ?)"),
                        {kTipo, modo, ultimo, serie});
        if (contador.isValid()) {
            const QString m = modo.toString().toUpper();
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, ?, ?, ?)"),
                            {kTipo, data.year(), m == QLatin1String("M") ? data.month() : 0, contador});
        }
        if (!usado.isEmpty())
            testedocs::insereCabecalho(db, 900, kTipo, usado, data);

        const ResultadoDe<PropostaNumero> p = propoeNumero(db, kTipo, data);
        OVINTRA_VERIFICA(p);
        QVERIFY(p->bExiste);
        QCOMPARE(p->sNumero, numero);
        QCOMPARE(p->bAutomatico, automatico);
        QCOMPARE(p->sSerie, serie.toString());
        // An automatic type's proposal is the numbering service's.
        if (automatico) {
            QString doServico, serieServico;
            OVINTRA_VERIFICA(ModBD::BuscaProximoNumero(db, kTipo, data, doServico, serieServico));
            QCOMPARE(p->sNumero, doServico);
        }
        // A type that does not exist: nothing proposed.
        const ResultadoDe<PropostaNumero> nenhum = propoeNumero(db, 998, data);
        OVINTRA_VERIFICA(nenhum);
        QVERIFY(!nenhum->bExiste);
        QVERIFY(nenhum->sNumero.isEmpty());
    }

    void cleanupTestCase() { m_empresas.fecha(); }

private:
    testsupport::EmpresaPorTipo m_empresas;
};

OVINTRA_SUITE_SEM_JANELAS(TstConfiguracaoTipo)

} // namespace tst_configuracaotipo
#include "tst_configuracaotipo.moc"
