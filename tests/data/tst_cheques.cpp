// Cheques: the numeric value of a number, the type's text, the sheets of a run (start slot 2
// with five cheques, 3 with one, 1 with three and with four), the records of a sheet as the
// layout reads them (slots, "DATACHEQUE" as eight digits), and the cheques of a range of
// documents on a company (9 to 11 in numeric order and as text, 15A and 15B by payee, the
// document's date, a missing payee, a cancelled document, the document's currency in words,
// no type chosen), printed through cheque.rpx. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/documentos/CMod.h"
#include "data/documentos/Cheques.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_cheques {

using namespace Cheques;

namespace {

constexpr int kTipo = 97;

ModMain::Cheque cheque(const QString& ordem, double valor = 10)
{
    return chequePontual(valor, ordem, QDate(2024, 3, 5), QStringLiteral("Lisboa")).valor;
}

void documento(QSqlDatabase db, int chave, const QString& numero, const QVariant& nome, const QVariant& valor,
               const QDate& data = QDate(2024, 1, 10), int moeda = 1, int marca = 2)
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, NOME_CLIENTE_S,"
                                   " LIQU_TD, MOEDA_S, MARCA_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {chave, kTipo, numero, data, nome, valor, moeda, marca});
}

QStringList ordens(const QList<ModMain::Cheque>& l)
{
    QStringList r;
    for (const ModMain::Cheque& c : l)
        r << c.sOrdem;
    return r;
}

} // namespace

class TstCheques : public QObject {
    Q_OBJECT
private slots:
    void valorNumerico_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::newRow("15A") << QStringLiteral("15A") << 15.0;
        QTest::newRow("A15") << QStringLiteral("A15") << 0.0;
        QTest::newRow("vazio") << QString() << 0.0;
        QTest::newRow("brancos") << QStringLiteral(" 1 2") << 12.0;
        QTest::newRow("sinal e ponto") << QStringLiteral("-3.5x") << -3.5;
        QTest::newRow("dois pontos") << QStringLiteral("1.2.3") << 1.2;
    }
    void valorNumerico()
    {
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QCOMPARE(Cheques::valorNumerico(texto), valor);
    }

    void textoTipo()
    {
        QCOMPARE(Cheques::textoTipo(QStringLiteral("RE"), QStringLiteral("Recibo")), QStringLiteral("(RE ) Recibo"));
        QCOMPARE(Cheques::textoTipo(QStringLiteral("LIQC"), QStringLiteral("Liq")), QStringLiteral("(LIQC) Liq"));
    }

    // The sheets: the slots of each and how many cheques each holds.
    void folhas_data()
    {
        QTest::addColumn<int>("inicial");
        QTest::addColumn<int>("cheques");
        QTest::addColumn<QList<int>>("iniciais");
        QTest::addColumn<QList<int>>("quantos");
        QTest::newRow("2, cinco") << 2 << 5 << QList<int>{2, 1} << QList<int>{2, 3};
        QTest::newRow("3, um") << 3 << 1 << QList<int>{3} << QList<int>{1};
        QTest::newRow("1, tres") << 1 << 3 << QList<int>{1} << QList<int>{3};
        QTest::newRow("1, quatro") << 1 << 4 << QList<int>{1, 1} << QList<int>{3, 1};
        QTest::newRow("nenhum") << 1 << 0 << QList<int>{} << QList<int>{};
    }
    void folhas()
    {
        QFETCH(int, inicial);
        QFETCH(int, cheques);
        QFETCH(QList<int>, iniciais);
        QFETCH(QList<int>, quantos);
        QList<ModMain::Cheque> l;
        for (int i = 0; i < cheques; ++i)
            l << cheque(QString::number(i + 1));
        const QList<Folha> f = planeiaFolhas(l, static_cast<qint16>(inicial));
        QList<int> i2, q2;
        for (const Folha& x : f) {
            i2 << x.inicial;
            q2 << static_cast<int>(x.cheques.size());
        }
        QCOMPARE(i2, iniciais);
        QCOMPARE(q2, quantos);
    }

    // The records of a sheet as the layout reads them: by slot, and in turn; a second sheet of
    // one cheque leaves records 2 and 3 at 0 with the texts of the first.
    void registos()
    {
        ModMain::Contexto& c = ModMain::ctx();
        const QList<Folha> f = planeiaFolhas({cheque(QStringLiteral("A"), 1), cheque(QStringLiteral("B"), 2),
                                              cheque(QStringLiteral("C"), 3), cheque(QStringLiteral("D"), 4)},
                                             1);
        preparaFolha(c, f[0]);
        QCOMPARE(c.iChequeSeguinte, 4);
        preparaFolha(c, f[1]);
        QCOMPARE(c.iChequesFolha, 1);
        QCOMPARE(c.iChequeSeguinte, 2);
        QCOMPARE(c.tCheques[2].dblValor, 0.0);
        QCOMPARE(c.tCheques[2].sOrdem, QStringLiteral("B"));

        // Slot 3 of a sheet that starts there.
        preparaFolha(c, planeiaFolhas({cheque(QStringLiteral("Z"), 12.5)}, 3).first());
        Movimentos::CMod m;
        m.defineValores(Movimentos::valoresLayoutDe(c));
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), 1).toString(), QString());
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), 3).toString(), QStringLiteral("Z"));
        QCOMPARE(m.CampoC(QStringLiteral("DATACHEQUE"), 3).toString(), QStringLiteral("20240305"));
        QCOMPARE(m.CampoC(QStringLiteral("NCHEQUE"), {}).toInt(), 3);
        QCOMPARE(m.CampoC(QStringLiteral("datacheque"), {}).toString(), QStringLiteral("20240305"));
        QVERIFY(m.CampoC(QStringLiteral("EXTENSOCHEQUE"), {}).toString().contains(QStringLiteral("euros")));
    }

    void documentos_data() { testsupport::linhasTiposBD(); }
    void documentos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        documento(db, 9001, QStringLiteral("9"), QStringLiteral("Nove"), 9.0);
        documento(db, 9002, QStringLiteral("10"), QStringLiteral("Dez"), 10.0, QDate(2024, 2, 1));
        documento(db, 9003, QStringLiteral("11"), QStringLiteral("Onze"), 11.0, QDate(2024, 1, 10), 2);
        documento(db, 9004, QStringLiteral("15B"), QStringLiteral("Alfa"), 15.0);
        documento(db, 9005, QStringLiteral("15A"), QStringLiteral("Beta"), 15.0);
        documento(db, 9006, QStringLiteral("12"), QVariant(), 12.0);                                     // no payee
        documento(db, 9007, QStringLiteral("13"), QStringLiteral("Anulado"), 13.0, QDate(2024, 1, 10), 1, 1);
        PedidoCheques p;
        p.tipoDoc = kTipo;
        p.data = QDate(2024, 3, 5);
        p.local = QStringLiteral("Porto");
        p.doNumero = QStringLiteral("9");
        p.aoNumero = QStringLiteral("11");
        auto r = chequesDocumentos(db, p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(ordens(r.valor), (QStringList{QStringLiteral("Nove"), QStringLiteral("Dez"), QStringLiteral("Onze")}));
        QCOMPARE(r.valor[1].dData, QDate(2024, 3, 5));
        QCOMPARE(r.valor[0].sLocal, QStringLiteral("Porto"));
        QVERIFY(r.valor[2].sExtenso.contains(QStringLiteral("escudos")));
        QVERIFY(r.valor[0].sExtenso.contains(QStringLiteral("euros")));
        p.dataDocumento = true;
        r = chequesDocumentos(db, p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.valor[1].dData, QDate(2024, 2, 1));
        // As text, 9 sorts after 11: nothing.
        p.numerica = false;
        r = chequesDocumentos(db, p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.valor.size(), 0);
        // 15A and 15B in 15 to 15, by payee; 12 (no payee) and 13 (cancelled) take none.
        p.numerica = true;
        p.doNumero = QStringLiteral("12");
        p.aoNumero = QStringLiteral("15");
        r = chequesDocumentos(db, p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(ordens(r.valor), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
        p.tipoDoc = 0;
        OVINTRA_RECUSA(chequesDocumentos(db, p), QStringLiteral("Escolha o tipo de documento."));

        // A sheet from slot 2 through the shipped layout.
        preparaFolha(ModMain::ctx(), planeiaFolhas({cheque(QStringLiteral("Maria Silva"), 1234.5)}, 2).first());
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        // The layout reads the sheet handed in: a working context changed afterwards is not read.
        const Movimentos::ValoresLayout valores = Movimentos::valoresLayoutDe(ModMain::ctx());
        ModMain::ctx().tCheques[1].sOrdem = QStringLiteral("Outro Nome");
        auto prep = preparaEmissao(pasta, valores);
        OVINTRA_VERIFICA(prep);
        auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
        OVINTRA_VERIFICA(doc);
        QCOMPARE(doc.valor->paginas(), 1);
        const QStringList linhas = Relatorios::Exportacao::linhasTexto(*doc.valor, 0);
        QVERIFY2(linhas.join(QLatin1Char('\n')).contains(QStringLiteral("Maria Silva")), qPrintable(linhas.join(QLatin1Char('\n'))));
        QVERIFY(linhas.join(QLatin1Char('\n')).contains(QStringLiteral("1234,50")));
        QVERIFY(!linhas.join(QLatin1Char('\n')).contains(QStringLiteral("Outro Nome")));
        OVINTRA_RECUSA(preparaEmissao(QStringLiteral("/nao/existe"), valores),
                       QStringLiteral("Não foi encontrado o formato dos cheques (cheque.rpx)."));
    }
};

OVINTRA_SUITE(TstCheques)

} // namespace tst_cheques

#include "tst_cheques.moc"
