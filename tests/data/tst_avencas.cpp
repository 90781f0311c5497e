// The billing of recurring fees: the period and refusals of each fee type, the quantity with
// the extra dates and the amounts; a monthly run end to end (headers, lines, log, posting due by
// the payment terms, fees matched by type and code) with numeric and GUID keys; the numbering
// modes through the numbering service and the type without numbering refused; an "Extra" run;
// the four answers about repeats; the type's own posting side; a customer without currency, a
// fee whose article is gone and one without any article skipped, the last two never asked
// about as repeats; the fee's VAT rate its article's, also when its card keeps it as the rate
// its prices include; a failure at the second line that leaves nothing of its document and ends
// the run; the refusals before a run; the name range and the name list with quotes and
// wildcards. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "data/documentos/Avencas.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Paralelo.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_avencas {

using namespace Avencas;

namespace {

constexpr int kFt = 1;    // Factura: yearly numbering, posts a debit
constexpr int kVd = 2;    // Venda a Dinheiro: does not post
constexpr int kNc = 3;    // Nota de Crédito: posts a credit
const QDate kData(2024, 3, 15);

void linhasTiposGuid()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD()) {
        QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
    }
}

// A third party with a fee of the article SRV.
bool cliente(QSqlDatabase db, const QString& tipo, qint32 codigo, const QString& nome, int periodo, double valor,
             std::optional<QDate> extra1 = {}, std::optional<QDate> extra2 = {}, int condicoes = 0)
{
    Terceiros::Ficha f = testsupport::terceiro(tipo, codigo, nome);
    f.condicoes = condicoes;
    f.morada1 = QStringLiteral("Rua %1").arg(codigo);
    f.contribuinte = QStringLiteral("500000000");
    f.avenca.periodo = periodo;
    f.avenca.valor = valor;
    f.avenca.artigo = QStringLiteral("SRV");
    f.avenca.extra1 = extra1;
    f.avenca.extra2 = extra2;
    return testsupport::gravaTerceiro(db, f);
}

// CLI 1 "Alfa" (fee 10, 30 days' terms), CLI 2 "Beta" (fee 20), CLI 3 "Gama" (fee 30), all
// monthly; CLI 4 "Delta" yearly; FOR 1 "Fornecedor" monthly (the customers' code, another
// type). The article SRV "Assistência" at 23 %.
bool prepara(QSqlDatabase db)
{
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("SRV"), QString::fromUtf8("Assistência"));
    a.iva = 23;
    return testsupport::gravaArtigo(db, a) && cliente(db, QStringLiteral("CLI"), 1, QStringLiteral("Alfa"), Mensal, 10, {}, {}, 2)
        && cliente(db, QStringLiteral("CLI"), 2, QStringLiteral("Beta"), Mensal, 20)
        && cliente(db, QStringLiteral("CLI"), 3, QStringLiteral("Gama"), Mensal, 30)
        && cliente(db, QStringLiteral("CLI"), 4, QStringLiteral("Delta"), Anual, 40)
        && cliente(db, QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor"), Mensal, 50);
}

Escolhas escolhasMensal(int tipoDoc = kFt)
{
    Escolhas e;
    e.dData = kData;
    e.iTipoAvenca = Mensal;
    e.iTipoDoc = tipoDoc;
    e.sTipoTer = QStringLiteral("CLI");
    e.lDoCliente = 1;
    e.lAoCliente = 99;
    return e;
}

Contexto contextoAve(bool guid = false)
{
    Contexto c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.dtAgora = QDateTime(kData, QTime(9, 30));
    return c;
}

int cabecalhos(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
}

QList<qint32> clientesGerados(const ResultadoGeracao& r)
{
    QList<qint32> l;
    for (const Gerado& g : r.documentos)
        l << g.lCodTer;
    return l;
}

} // namespace

class TstAvencas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void periodos_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("inicio");   // invalid: refused
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QString>("recusa");
        const QDate n;
        QTest::newRow("vazio") << int(Nenhum) << kData << n << n << QString::fromUtf8("Não indicou o tipo de avença!");
        QTest::newRow("anual") << int(Anual) << QDate(2024, 5, 10) << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QString();
        QTest::newRow("semestral marco") << int(Semestral) << QDate(2024, 3, 1) << n << n
                                         << QString::fromUtf8("Não indicou um semestre válido!");
        QTest::newRow("semestral janeiro") << int(Semestral) << QDate(2024, 1, 20) << QDate(2024, 1, 1) << QDate(2024, 6, 30)
                                           << QString();
        QTest::newRow("semestral julho") << int(Semestral) << QDate(2024, 7, 15) << QDate(2024, 7, 1) << QDate(2024, 12, 31)
                                         << QString();
        QTest::newRow("trimestral abril") << int(Trimestral) << QDate(2024, 4, 10) << QDate(2024, 4, 1) << QDate(2024, 6, 30)
                                          << QString();
        QTest::newRow("trimestral outubro") << int(Trimestral) << QDate(2024, 10, 31) << QDate(2024, 10, 1)
                                            << QDate(2024, 12, 31) << QString();
        QTest::newRow("trimestral maio") << int(Trimestral) << QDate(2024, 5, 2) << n << n
                                         << QString::fromUtf8("Não indicou um trimestre válido!");
        QTest::newRow("mensal bissexto") << int(Mensal) << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29)
                                         << QString();
        QTest::newRow("extra") << int(Extra) << QDate(2023, 12, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31) << QString();
    }
    void periodos()
    {
        QFETCH(int, tipo);
        QFETCH(QDate, data);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(QString, recusa);
        const ResultadoDe<Periodo> p = periodo(tipo, data);
        if (!inicio.isValid()) {
            OVINTRA_RECUSA(p, recusa);
        } else {
            OVINTRA_VERIFICA(p);
            QCOMPARE(p->dInicio, inicio);
            QCOMPARE(p->dFim, fim);
        }
    }

    // Quantity counts the extra dates on the date's day and month, any year; VAT on top of the
    // net total, rounded to the currency's decimals.
    void amounts_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QDate>("extra1");
        QTest::addColumn<QDate>("extra2");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<int>("casas");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("iva");
        QTest::addColumn<double>("bruto");
        const QDate n;
        QTest::newRow("10 a 23%") << QVariant(10.0) << n << n << 23.0 << 2 << 1 << 10.0 << 2.3 << 12.3;
        QTest::newRow("uma data extra") << QVariant(100.0) << QDate(2019, 3, 15) << n << 0.0 << 2 << 2 << 200.0 << 0.0 << 200.0;
        QTest::newRow("duas datas extra") << QVariant(100.0) << QDate(2019, 3, 15) << QDate(2024, 3, 15) << 0.0 << 2 << 3
                                          << 300.0 << 0.0 << 300.0;
        QTest::newRow("outra data") << QVariant(100.0) << QDate(2024, 3, 16) << QDate(2024, 4, 15) << 0.0 << 2 << 1 << 100.0
                                    << 0.0 << 100.0;
        QTest::newRow("valor nulo") << QVariant(QMetaType(QMetaType::Double)) << n << n << 23.0 << 2 << 1 << 0.0 << 0.0 << 0.0;
        QTest::newRow("taxa decimal") << QVariant(10.0) << n << n << 6.5 << 2 << 1 << 10.0 << 0.65 << 10.65;
        QTest::newRow("sem casas") << QVariant(10.0) << n << n << 23.0 << 0 << 1 << 10.0 << 2.0 << 12.0;
    }
    void amounts()
    {
        QFETCH(QVariant, valor);
        QFETCH(QDate, extra1);
        QFETCH(QDate, extra2);
        QFETCH(double, taxa);
        QFETCH(int, casas);
        QFETCH(int, quantidade);
        QFETCH(double, total);
        QFETCH(double, iva);
        QFETCH(double, bruto);
        const auto opc = [](const QDate& d) { return d.isValid() ? std::optional<QDate>(d) : std::nullopt; };
        const Valores v = valores(kData, valor, opc(extra1), opc(extra2), taxa, casas);
        QCOMPARE(v.iQuantidade, quantidade);
        QCOMPARE(v.dblTotal, total);
        QCOMPARE(v.dblTaxa, taxa);
        QCOMPARE(v.dblIva, iva);
        QCOMPARE(v.dblBruto, bruto);
    }

    // A monthly run over the customers: one document per monthly fee of the type (not the
    // yearly one, not the supplier's of the same code), numbered by the yearly counter, its
    // header, fee line and text line, the log entries and progress, a debit due by the terms.
    void geraMensal_data() { linhasTiposGuid(); }
    void geraMensal()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        Escolhas e = escolhasMensal();
        e.sTexto = QString::fromUtf8("Serviços de Março d'agora");
        int total = -1;
        QList<int> progresso;
        QStringList registo;
        Chamadas c;
        c.inicio = [&](int n) { total = n; };
        c.progresso = [&](int n) { progresso << n; };
        c.registo = [&](const QString& s) { registo << s; };
        c.pergunta = [](const QString&) {
            QTest::qFail("no repeat expected", __FILE__, __LINE__);
            return int(Nao);
        };
        const ResultadoGeracao r = gera(db, e, contextoAve(guid), c);
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.recusado());
        QCOMPARE(total, 3);
        QCOMPARE(progresso, (QList<int>{1, 2, 3}));
        QCOMPARE(clientesGerados(r), (QList<qint32>{1, 2, 3}));
        QCOMPARE(registo, (QStringList{QString::fromUtf8("Doc nº 2024000001 Alfa"), QString::fromUtf8("Doc nº 2024000002 Beta"),
                                       QString::fromUtf8("Doc nº 2024000003 Gama")}));
        QCOMPARE(r.registo, registo);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = 2024 "
                                                       "AND DOC_MES = 0"),
                                    {kFt}),
                 2024000003);

        const QVariant chave = r.documentos[0].vChave;
        QCOMPARE(chave.typeId() == QMetaType::QString, guid);
        ResultadoDe<QSqlQuery> h = testsupport::consulta(
            db,
            QStringLiteral("SELECT NRDOC_S, TIPO_DOC_S, TIPTER_S, NRCLI_S, DATA_DOC_S, DATA_DOCUMENTO_S, NOME_CLIENTE_S, "
                           "MORADA_CLIENTE_S, CONTRIBUINTE_S, MOEDA_S, CAMBIO_S, CONDPAG_S, TBINC_TD_1, TBTAX_TD_1, "
                           "TBIVA_TD_1, TBINC_TD_2, ILIQ_TD, TOTINC_TD, TOTIVA_TD, LIQU_TD, UTILIZADOR_S, MARCA_S, ARMAZEM_S "
                           "FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
            {chave});
        OVINTRA_VERIFICA(h);
        QVERIFY(h->next());
        QCOMPARE(h->value(0).toString(), QStringLiteral("2024000001"));
        QCOMPARE(h->value(1).toInt(), kFt);
        QCOMPARE(h->value(2).toString(), QStringLiteral("CLI"));
        QCOMPARE(h->value(3).toInt(), 1);
        QCOMPARE(h->value(4).toDate(), kData);
        QCOMPARE(h->value(5).toDate(), kData);
        QCOMPARE(h->value(6).toString(), QStringLiteral("Alfa"));
        QCOMPARE(h->value(7).toString(), QStringLiteral("Rua 1"));
        QCOMPARE(h->value(8).toString(), QStringLiteral("500000000"));
        QCOMPARE(h->value(9).toInt(), 1);
        QCOMPARE(h->value(10).toDouble(), 1.0);
        QCOMPARE(h->value(11).toInt(), 2);
        QCOMPARE(h->value(12).toDouble(), 10.0);
        QCOMPARE(h->value(13).toDouble(), 23.0);
        QCOMPARE(h->value(14).toDouble(), 2.3);
        QCOMPARE(h->value(15).toDouble(), 0.0);
        QCOMPARE(h->value(16).toDouble(), 10.0);
        QCOMPARE(h->value(17).toDouble(), 10.0);
        QCOMPARE(h->value(18).toDouble(), 2.3);
        QCOMPARE(h->value(19).toDouble(), 12.3);
        QCOMPARE(h->value(20).toInt(), 1);
        QCOMPARE(h->value(21).toInt(), 0);
        QCOMPARE(h->value(22).toInt(), 1);

        ResultadoDe<QSqlQuery> l = testsupport::consulta(
            db,
            QStringLiteral("SELECT CAB_LINHA, LINHA_DOC_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, IVA_LS, "
                           "NRDOC_LS, TIPTER_LS, NRCLI_LS, DATA_DOC_LS, DOCPAGODAT_LS FROM vrellinstk WHERE CAB_NUMERO = ? "
                           "ORDER BY CAB_LINHA"),
            {chave});
        OVINTRA_VERIFICA(l);
        QStringList linhas;
        while (l->next()) {
            QStringList x;
            for (int i = 0; i < 10; ++i)
                x << (i >= 4 && i <= 6 ? QString::number(l->value(i).toDouble()) : l->value(i).toString());
            x << l->value(10).toDate().toString(Qt::ISODate) << l->value(11).toDate().toString(Qt::ISODate);
            linhas << x.join(QLatin1Char('|'));
        }
        QCOMPARE(linhas, (QStringList{QString::fromUtf8("1|1|SRV|Assistência|1|10|23|2024000001|CLI|1|2024-03-15|2024-03-15"),
                                      QString::fromUtf8("2|2||Serviços de Março d'agora|0|0|0|2024000001|CLI|1|2024-03-15|"
                                                        "2024-03-15")}));

        ResultadoDe<QSqlQuery> m = testsupport::consulta(
            db,
            QStringLiteral("SELECT MV_TRG, MV_VAL, MV_CDL, MV_DTV, MV_MES, MV_MOEDA, MV_NR FROM vrelmov WHERE MV_TIPO = 'CLI' "
                           "AND MV_COD = 1 AND MV_DO = ?"),
            {QStringLiteral("2024000001")});
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toInt(), 0);
        QCOMPARE(m->value(1).toDouble(), 12.3);
        QCOMPARE(m->value(2).toInt(), kFt + 1000);
        QCOMPARE(m->value(3).toDate(), kData.addDays(30));
        QCOMPARE(m->value(4).toInt(), 3);
        QCOMPARE(m->value(5).toInt(), 1);
        // The movement's key in the company's key form too.
        QCOMPARE(m->value(6).toString().contains(QLatin1Char('-')), guid);
        QVERIFY(!m->next());
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_TIPO = 'FOR'")), 0);
    }

    // The numbering modes through the numbering service: continuous with its series text
    // (a number already stored skipped), yearly, monthly; a type without numbering refused.
    void numeracao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QStringList>("numeros");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/S"))) << t << QStringLiteral("S")
                                                                << QStringList{QStringLiteral("43/F"), QStringLiteral("44/F"),
                                                                               QStringLiteral("45/F")};
            QTest::newRow(qPrintable(t + QStringLiteral("/A"))) << t << QStringLiteral("A")
                                                                << QStringList{QStringLiteral("2024000001/F"),
                                                                               QStringLiteral("2024000002/F"),
                                                                               QStringLiteral("2024000003/F")};
            QTest::newRow(qPrintable(t + QStringLiteral("/M"))) << t << QStringLiteral("M")
                                                                << QStringList{QStringLiteral("2024030001/F"),
                                                                               QStringLiteral("2024030002/F"),
                                                                               QStringLiteral("2024030003/F")};
            QTest::newRow(qPrintable(t + QStringLiteral("/N"))) << t << QStringLiteral("N") << QStringList{};
        }
    }
    void numeracao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        QFETCH(QStringList, numeros);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = ?, DOC_NUM = 41, DOC_EXT = '/F' WHERE DOC_COD = ?"),
                        {modo, kFt});
        if (modo == QLatin1String("S")) {
            // A document stored meanwhile with 42/F, the counter left behind it.
            testsupport::DocumentoTeste d{kFt, kData, QStringLiteral("CLI"), 4};
            d.linhas = {testsupport::LinhaDocumentoTeste{QStringLiteral("SRV"), QString::fromUtf8("Assistência"), 1, 5, 23}};
            QVERIFY(testsupport::gravaDocumento(db, d));
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_NUM = 41 WHERE DOC_COD = ?"), {kFt});
        }
        const int antes = cabecalhos(db);
        const ResultadoGeracao r = gera(db, escolhasMensal(), contextoAve());
        if (modo != QLatin1String("N"))
            OVINTRA_VERIFICA(r);
        QStringList obtidos;
        for (const Gerado& g : r.documentos)
            obtidos << g.sNumero;
        QCOMPARE(obtidos, numeros);
        if (modo == QLatin1String("N")) {
            OVINTRA_RECUSA(r, QString::fromUtf8("O tipo de documento a gerar não tem numeração automática, impossível continuar."));
            QCOMPARE(cabecalhos(db), antes);
        } else if (modo == QLatin1String("S")) {
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kFt}), 45);
        }
    }

    // "Extra": the fees of type 5, and the fees of any type whose extra date is the date itself
    // (not the same day of another year, which only counts in the quantity).
    void extra_data() { testsupport::linhasTiposBD(); }
    void extra()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        QVERIFY(cliente(db, QStringLiteral("CLI"), 1, QStringLiteral("Alfa"), Mensal, 10, kData));
        QVERIFY(cliente(db, QStringLiteral("CLI"), 2, QStringLiteral("Beta"), Mensal, 20, {}, QDate(2023, 3, 15)));
        QVERIFY(cliente(db, QStringLiteral("CLI"), 5, QStringLiteral("Epsilon"), Anual, 7, {}, kData));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelave SET Ave_Tipo = 5 WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 3"));
        Escolhas e = escolhasMensal();
        e.iTipoAvenca = Extra;
        int total = -1;
        Chamadas c;
        c.inicio = [&](int n) { total = n; };
        const ResultadoGeracao r = gera(db, e, contextoAve(), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(total, 3);
        QCOMPARE(clientesGerados(r), (QList<qint32>{1, 3, 5}));
        // Alfa's extra date is the date: quantity 2.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE NRCLI_LS = 1 AND CAB_LINHA = 1"))
                     .toDouble(),
                 2.0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE NRCLI_S = 5")).toDouble(),
                 ModMain::ArredondaValor(7 * 2 * 1.23, 2));
    }

    // The fees of Alfa, Beta and Delta (made monthly) already billed in March, Gama's not: the
    // answers scripted; the standing answers last for the rest of the run.
    void repeticoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<int>>("respostas");
        QTest::addColumn<int>("perguntas");
        QTest::addColumn<QList<qint32>>("gerados");
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(nome))); };
            linha("sim") << t << QList<int>{Sim, Sim, Sim} << 3 << QList<qint32>{1, 2, 3, 4};
            linha("sempre sim") << t << QList<int>{SempreSim} << 1 << QList<qint32>{1, 2, 3, 4};
            linha("nao sim nao") << t << QList<int>{Nao, Sim, Nao} << 3 << QList<qint32>{2, 3};
            linha("sempre nao") << t << QList<int>{SempreNao} << 1 << QList<qint32>{3};
            linha("sim sempre nao") << t << QList<int>{Sim, SempreNao} << 2 << QList<qint32>{1, 3};
            linha("fechada") << t << QList<int>{-1, -1, -1} << 3 << QList<qint32>{3};
        }
    }
    void repeticoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, respostas);
        QFETCH(int, perguntas);
        QFETCH(QList<qint32>, gerados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelave SET Ave_Tipo = 4 WHERE Ave_Codter = 4"));
        Escolhas e = escolhasMensal();
        for (const auto& [de, ate] : {std::pair{1, 2}, std::pair{4, 4}}) {
            e.lDoCliente = de;
            e.lAoCliente = ate;
            QVERIFY(gera(db, e, contextoAve()));
        }
        e.lDoCliente = 1;
        e.lAoCliente = 4;
        QStringList textos;
        Chamadas c;
        c.pergunta = [&](const QString& texto) {
            textos << texto;
            return respostas.value(textos.size() - 1, Nao);
        };
        const ResultadoGeracao r = gera(db, e, contextoAve(), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(textos.size(), perguntas);
        QCOMPARE(textos[0], QString::fromUtf8("Já existem avenças lançadas para o terceiro 1 no período indicado.\r"
                                              "Deseja lançar novamente?\r(As avenças existentes não serão eliminadas)"));
        QCOMPARE(clientesGerados(r), gerados);
    }

    // The type decides the posting: a credit note credits, a cash sale does not post.
    void lancamento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tipoDoc");
        QTest::addColumn<int>("movimentos");
        QTest::addColumn<int>("lado");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/factura"))) << t << kFt << 1 << 0;
            QTest::newRow(qPrintable(t + QStringLiteral("/nota de credito"))) << t << kNc << 1 << 1;
            QTest::newRow(qPrintable(t + QStringLiteral("/venda a dinheiro"))) << t << kVd << 0 << 0;
        }
    }
    void lancamento()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tipoDoc);
        QFETCH(int, movimentos);
        QFETCH(int, lado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        Escolhas e = escolhasMensal(tipoDoc);
        e.lAoCliente = 1;
        const ResultadoGeracao r = gera(db, e, contextoAve());
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.documentos.size(), std::size_t(1));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        if (movimentos) {
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT MV_TRG FROM vrelmov WHERE MV_CDL = ?"), {tipoDoc + 1000}), lado);
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 12.3);
        }
    }

    // A fee of a customer whose currency has no row, and one whose article no longer exists (its
    // VAT rate unknown: never billed at 0 %), are skipped with a message and a log entry, nothing
    // written for them; the others are billed.
    void avencaSaltada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("falta");
        QTest::addColumn<QString>("texto");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": currency"))) << t << QStringLiteral("moeda")
                << QString::fromUtf8("O cliente 2 Beta não tem uma moeda válida (9): a avença não foi lançada.");
            QTest::newRow(qPrintable(t + QStringLiteral(": article"))) << t << QStringLiteral("artigo")
                << QString::fromUtf8("A avença do cliente 2 Beta é do artigo SRV2, que já não existe: a avença não foi "
                                     "lançada. Corrija o artigo da avença na ficha do cliente.");
        }
    }
    void avencaSaltada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, falta);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        if (falta == QLatin1String("moeda"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CODMOEDATER = 9 WHERE TIPOTER = 'CLI' AND CODTER = 2"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelave SET Ave_Codart = 'SRV2' WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 2"));
        QStringList avisos;
        Chamadas c;
        c.aviso = [&](const QString& s) { avisos << s; };
        const ResultadoGeracao r = gera(db, escolhasMensal(), contextoAve(), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(clientesGerados(r), (QList<qint32>{1, 3}));
        QCOMPARE(avisos, QStringList{texto});
        QCOMPARE(r.registo, (QStringList{QString::fromUtf8("Doc nº 2024000001 Alfa"), texto,
                                         QString::fromUtf8("Doc nº 2024000002 Gama")}));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE NRCLI_LS = 2")), 0);
    }

    // A fee whose customer's card names no article at all (an empty code, or none, as older
    // companies may hold) is skipped like one whose article is gone, and its message names the
    // customer without naming an article that is not there.
    void avencaSemArtigo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("codigo");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": empty code"))) << t << QVariant(QStringLiteral(""));
            QTest::newRow(qPrintable(t + QStringLiteral(": no code"))) << t << QVariant(QMetaType(QMetaType::QString));
        }
    }
    void avencaSemArtigo()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, codigo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelave SET Ave_Codart = ? WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 2"),
                        {codigo});
        QStringList avisos;
        Chamadas c;
        c.aviso = [&](const QString& s) { avisos << s; };
        const ResultadoGeracao r = gera(db, escolhasMensal(), contextoAve(), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(clientesGerados(r), (QList<qint32>{1, 3}));
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos.at(0).contains(QStringLiteral("2 Beta")), qPrintable(avisos.at(0)));
        QVERIFY2(!avisos.at(0).contains(QStringLiteral("do artigo ,")) && !avisos.at(0).contains(QStringLiteral("já não existe")),
                 qPrintable(avisos.at(0)));
    }

    // Beta, billed in March with a text line and its fee's article gone or cleared since: the
    // fee cannot be billed, so it is skipped with its message and never asked about as a repeat
    // (an empty code would count the text line as a fee already billed, and a "Não" would skip
    // it unexplained).
    void avencaSemArtigoNaoPergunta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": article gone"))) << t << QStringLiteral("SRV2")
                << QString::fromUtf8("A avença do cliente 2 Beta é do artigo SRV2, que já não existe: a avença não foi "
                                     "lançada. Corrija o artigo da avença na ficha do cliente.");
            QTest::newRow(qPrintable(t + QStringLiteral(": empty code"))) << t << QStringLiteral("")
                << QString::fromUtf8("A avença do cliente 2 Beta não tem artigo, e o cliente não está isento de IVA "
                                     "(\"Isenção\" na sua ficha): a avença não foi lançada. Indique o artigo da avença "
                                     "na ficha do cliente.");
        }
    }
    void avencaSemArtigoNaoPergunta()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        Escolhas e = escolhasMensal();
        e.lDoCliente = e.lAoCliente = 2;
        e.sTexto = QString::fromUtf8("Assistência de Março");
        OVINTRA_VERIFICA(gera(db, e, contextoAve()));
        // The lines billed so far carry the code the fee names now.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET CODART_LS = ? WHERE CODART_LS = 'SRV'"), {codigo});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelave SET Ave_Codart = ? WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 2"),
                        {codigo});
        int perguntas = 0;
        QStringList avisos;
        Chamadas c;
        c.pergunta = [&](const QString&) { ++perguntas; return int(Sim); };
        c.aviso = [&](const QString& s) { avisos << s; };
        const ResultadoGeracao r = gera(db, escolhasMensal(), contextoAve(), c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(perguntas, 0);
        QCOMPARE(avisos, QStringList{texto});
        QCOMPARE(clientesGerados(r), (QList<qint32>{1, 3}));
    }

    // The fee's VAT rate is its article's in either form the card keeps it: the rate of prices
    // without VAT (ART_IVA), or, when that is 0, the rate its prices include (ART_IVA_INC), as the
    // editor takes it for the same article. The fee's amount is net either way: Alfa's 10,00
    // bears 2,30 of VAT. Billed at 0 % it would leave the VAT out, and the tax audit file would
    // refuse the line for want of an exemption reason the article cannot have.
    void taxaDoArtigo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("iva");
        QTest::addColumn<int>("ivaIncluido");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": prices without VAT"))) << t << 23 << 0;
            QTest::newRow(qPrintable(t + QStringLiteral(": prices with VAT"))) << t << 0 << 23;
        }
    }
    void taxaDoArtigo()
    {
        QFETCH(QString, tipo);
        QFETCH(int, iva);
        QFETCH(int, ivaIncluido);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA = ?, ART_IVA_INC = ? WHERE ART_COD = 'SRV'"),
                        {iva, ivaIncluido});
        Escolhas e = escolhasMensal();
        e.lAoCliente = 1;
        const ResultadoGeracao r = gera(db, e, contextoAve());
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.documentos.size(), std::size_t(1));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT IVA_LS FROM vrellinstk WHERE CODART_LS = 'SRV'")).toDouble(), 23.0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT TOTIVA_TD FROM vrelcabstk")).toDouble(), 2.3);
    }

    // The second line of Beta's document refused by the database: Beta's document leaves no
    // header, line, posting or counter move; the run ends with a failure naming Beta, Alfa's
    // document stays and Gama is not billed.
    void falhaNaLinha2_data() { linhasTiposGuid(); }
    void falhaNaLinha2()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        if (tipo == QLatin1String("sqlite"))
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_ave BEFORE INSERT ON vrellinstk "
                                               "WHEN NEW.NRCLI_LS = 2 AND NEW.CAB_LINHA = 2 "
                                               "BEGIN SELECT RAISE(ABORT, 'falha injectada'); END"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_ave BEFORE INSERT ON vrellinstk FOR EACH ROW BEGIN "
                                               "IF NEW.NRCLI_LS = 2 AND NEW.CAB_LINHA = 2 THEN SIGNAL SQLSTATE '45000' "
                                               "SET MESSAGE_TEXT = 'falha injectada'; END IF; END"));
        Escolhas e = escolhasMensal();
        e.sTexto = QStringLiteral("Texto");
        const ResultadoGeracao r = gera(db, e, contextoAve(guid));
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QStringLiteral("2 Beta")) && r.mensagem.contains(QStringLiteral("falha injectada")),
                 qPrintable(r.mensagem));
        QCOMPARE(clientesGerados(r), QList<qint32>{1});
        QCOMPARE(cabecalhos(db), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE NRCLI_LS <> 1")), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = 2024"),
                                    {kFt}),
                 2024000001);
    }

    // The refusals before a run, each writing nothing.
    void verificacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        const struct {
            const char* caso;
            const char* mensagem;
            const char* titulo;
        } casos[] = {
            {"data de fecho", "A data está abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"sem tipo", "Não indicou o tipo de avença!", "Protector do software"},
            {"semestre", "Não indicou um semestre válido!", "Protector do software"},
            {"sem documento", "Não indicou o documento a gerar!", ""},
            {"documento inexistente", "O tipo de documento a gerar não existe, impossível continuar.", ""},
            {"sem tipo cliente", "Não indicou o tipo de cliente!", ""},
            {"sem permissao", "Você não tem permissão para fazer movimentos!", "Acesso negado"},
            {"tipo vedado", "Você não tem permissão para usar esse tipo de documento!", "Acesso negado"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QString::fromUtf8(c.caso)))
                    << t << QString::fromUtf8(c.caso) << QString::fromUtf8(c.mensagem) << QString::fromUtf8(c.titulo);
    }
    void verificacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        Escolhas e = escolhasMensal();
        Contexto ctx = contextoAve();
        if (caso == QLatin1String("data de fecho"))
            QVERIFY(testsupport::defineDataFecho(db, kData));
        else if (caso == QLatin1String("sem tipo"))
            e.iTipoAvenca = Nenhum;
        else if (caso == QLatin1String("semestre"))
            e.iTipoAvenca = Semestral;
        else if (caso == QLatin1String("sem documento"))
            e.iTipoDoc = 0;
        else if (caso == QLatin1String("documento inexistente"))
            e.iTipoDoc = 999;
        else if (caso == QLatin1String("sem tipo cliente"))
            e.sTipoTer.clear();
        else if (caso == QLatin1String("sem permissao"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, 0, 4, 1, 0, 0)"));
        else if (caso == QLatin1String("tipo vedado"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, ?, 0, 0, 0, 0)"),
                            {kFt});
        bool perguntou = false;
        Chamadas c;
        c.inicio = [&](int) { perguntou = true; };
        const ResultadoGeracao r = gera(db, e, ctx, c);
        OVINTRA_RECUSA(r, mensagem);
        QCOMPARE(r.recusa->titulo, titulo);
        QVERIFY(!perguntou);
        QCOMPARE(cabecalhos(db), 0);
        // The day after the closing date passes.
        if (caso == QLatin1String("data de fecho")) {
            QVERIFY(testsupport::defineDataFecho(db, kData.addDays(-1)));
            QCOMPARE(gera(db, e, ctx).documentos.size(), std::size_t(3));
        }
    }

    // Another desk bills the same fees, or sets the closing date, between this run's selection
    // and its documents: the fees billed meanwhile are skipped and told once at the end; the
    // date closed meanwhile refuses the run's first document, nothing written by it.
    void outroPostoDuranteGeracao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("fecho");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/billed"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/closed"))) << t << true;
        }
    }
    void outroPostoDuranteGeracao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, fecho);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        QStringList avisos;
        int perguntas = 0;
        Chamadas c;
        c.pergunta = [&](const QString&) { ++perguntas; return int(Sim); };
        c.aviso = [&](const QString& texto) { avisos << texto; };
        c.inicio = [&](int) {
            testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
            QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
            if (fecho)
                QVERIFY(testsupport::defineDataFecho(outra.bd(), kData));
            else
                QCOMPARE(gera(outra.bd(), escolhasMensal(), contextoAve()).documentos.size(), std::size_t(3));
        };
        const ResultadoGeracao r = gera(db, escolhasMensal(), contextoAve(), c);
        QCOMPARE(perguntas, 0);
        if (fecho) {
            OVINTRA_RECUSA(r, QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar."));
            QCOMPARE(cabecalhos(db), 0);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
            return;
        }
        OVINTRA_VERIFICA(r);
        QVERIFY(r.documentos.empty());
        QCOMPARE(r.facturadosNoutroPosto, (QStringList{QStringLiteral("1 Alfa"), QStringLiteral("2 Beta"),
                                                       QStringLiteral("3 Gama")}));
        QCOMPARE(avisos, QStringList{textoFacturadosNoutroPosto(r.facturadosNoutroPosto)});
        QCOMPARE(r.registo.last(), avisos.first());
        QCOMPARE(cabecalhos(db), 3);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 3);
    }

    // Two desks run the same monthly billing at once, each through its own connection: every
    // customer is billed once, whatever desk billed it, and neither run fails.
    void duasGeracoesAoMesmoTempo_data() { testsupport::linhasTiposBD(); }
    void duasGeracoesAoMesmoTempo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        constexpr int kClientes = 40;
        for (int n = 10; n < 10 + kClientes - 3; ++n)
            QVERIFY(cliente(db, QStringLiteral("CLI"), n, QStringLiteral("Cliente %1").arg(n), Mensal, n));
        QStringList erros[2];
        std::size_t feitos[2] = {0, 0};
        QList<std::function<void()>> postos;
        for (int p = 0; p < 2; ++p)
            postos << [&, p] {
                testsupport::OutraSecretaria outra(QStringLiteral("posto%1").arg(p));
                if (!outra.aberta()) {
                    erros[p] << outra.erro();
                    return;
                }
                Chamadas c;
                c.pergunta = [](const QString&) { return int(SempreNao); };
                // The second desk bills a cash sale: another counter, the same fees.
                const ResultadoGeracao r = gera(outra.bd(), escolhasMensal(p == 0 ? kFt : kVd), contextoAve(), c);
                if (!r)
                    erros[p] << r.mensagem;
                feitos[p] = r.documentos.size();
            };
        QVERIFY(testsupport::emParalelo(postos));
        QVERIFY2(erros[0].isEmpty() && erros[1].isEmpty(), qPrintable((erros[0] + erros[1]).join(QLatin1Char('\n'))));
        QCOMPARE(int(feitos[0] + feitos[1]), kClientes);
        QCOMPARE(cabecalhos(db), kClientes);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT NRCLI_S FROM vrelcabstk "
                                                       "GROUP BY NRCLI_S HAVING COUNT(*) > 1) x")),
                 0);
    }

    // The range by name with a quote in it, in name order; the name list takes "%" and "_"
    // literally.
    void porNome_data() { testsupport::linhasTiposBD(); }
    void porNome()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        QVERIFY(cliente(db, QStringLiteral("CLI"), 6, QStringLiteral("D'Ouro 50%"), Mensal, 5));
        QVERIFY(cliente(db, QStringLiteral("CLI"), 7, QStringLiteral("D'Ouro 50x"), Mensal, 5));
        Escolhas e = escolhasMensal();
        e.ordem = Ordem::Nome;
        e.sDoNome = QStringLiteral("Beta");
        e.sAoNome = QStringLiteral("D'Ouro 50%");
        const ResultadoGeracao r = gera(db, e, contextoAve());
        OVINTRA_VERIFICA(r);
        QCOMPARE(clientesGerados(r), (QList<qint32>{2, 6}));

        const ResultadoDe<QList<Cliente>> l = clientesPorNome(db, QStringLiteral("CLI"), QStringLiteral("D'Ouro 50%"));
        OVINTRA_VERIFICA(l);
        QCOMPARE(l->size(), 1);
        QCOMPARE(l->at(0).lCodigo, 6);
        QCOMPARE(clientesPorNome(db, QStringLiteral("CLI"), QStringLiteral("d"))->size(), 3);
        QCOMPARE(clientesPorNome(db, QStringLiteral("FOR"), QString())->size(), 1);

        const ResultadoDe<QList<TipoDocumento>> tipos = tiposDocumento(db, 1);
        OVINTRA_VERIFICA(tipos);
        QStringList textos;
        for (const TipoDocumento& t : *tipos)
            textos << t.sTexto;
        QCOMPARE(textos, (QStringList{QStringLiteral("( FT) Factura"), QStringLiteral("(FTG) Factura de Guias"),
                                      QString::fromUtf8("( NC) Nota de Crédito"),
                                      QString::fromUtf8("( ND) Nota de Débito"), QStringLiteral("( VD) Venda a Dinheiro")}));
        QCOMPARE(*tiposCliente(db), QStringList{QStringLiteral("CLI")});
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstAvencas)

} // namespace tst_avencas
#include "tst_avencas.moc"
