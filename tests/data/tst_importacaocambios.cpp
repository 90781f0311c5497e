// An import judges a file's rates only by what the company itself recorded: its currency table's
// rate, the rate the table was saved with for a date, and the rates of its own documents that
// post to the current accounts, not cancelled. The company of the issue holds the dollar at 0,92
// (75,82 euros make 69,75 dollars); the two files of the issue come in that order: the genuine
// export of a dollar invoice of a dollar customer made at 50, and a 75,82 euro sale to that
// customer with its posting forged to 4 890,39 dollars (the total at 64,5). The first is refused
// for its rate, and the second after it; once the first is taken (its rate near the table's at
// the time), the rate it brought widens nothing. A dollar order typed at 50, and a dollar invoice
// typed at 50 and cancelled, widen nothing either; an invoice at 50 the company keeps does. A
// genuine file whose party's rate doubled between two sales imports whole where the company's
// table holds each rate with its date, and is refused where it does not, naming every rate the
// file needs with what to do, which done, imports it. A document's own rate is held within 30 %
// of the company's at both edges, and one the file leaves out is judged at the 1 it is read at;
// a document the company makes from an imported one (transformed, integrated) widens nothing
// either. Every file the program writes of the demo company imports. Both kinds of database and
// both key forms.
// OVINTRA_USES_MARIADB
#include "RecibosTeste.h"
#include "TrocaTeste.h"
#include "data/administracao/TabelasAuxiliares.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/ConteudoDemo.h"
#include "data/documentos/IntegracaoGuias.h"
#include "data/documentos/Transformacao.h"
#include "data/exportacao/ExportacaoDados.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>
#include <tuple>

namespace tst_importacaocambios {

using testetroca::canonicas;
using testetroca::coluna;
using testetroca::comColuna;
using testetroca::Elemento;
using testetroca::elementos;
using testetroca::exportado;
using testetroca::ficheiroDe;
using testetroca::le;

const QString kMotivo = QString::fromUtf8("Isento artigo 14.º do RITI");
constexpr int kDolar = 3;
constexpr int kEncomenda = 6;   // "Encomenda de Cliente": posts nothing
constexpr int kGuia = 5;        // "Guia de Remessa": posts nothing
const QDate kHoje(2024, 12, 31);

// The company's dollar in the currency table at the rate given, and its customers: CLI 1 in
// euros, CLI 2 with its current account in dollars.
void preparaMoedas(QSqlDatabase db, double cambio)
{
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_DATA, MOEDAS_ARRD) "
                                            "VALUES (?, 'USD', ?, ?, 2)"),
                         {kDolar, cambio, QDate(2024, 1, 1)});
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    Terceiros::Ficha dolar = testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Bravo Inc"));
    dolar.moeda = kDolar;
    QVERIFY(testsupport::gravaTerceiro(db, dolar));
}

// A document of CLI 2 of one line of the value given, at 0 %, saved as the editor saves it; its
// number, empty when it was not saved.
QString grava(QSqlDatabase db, bool guid, int tipo, const QDate& data, int moeda, double cambio, double valor, QVariant* chave = nullptr)
{
    testsupport::DocumentoTeste d{tipo, data, QStringLiteral("CLI"), 2};
    d.chavesGuid = guid;
    d.moeda = moeda;
    d.cambio = cambio;
    d.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, valor, 0, kMotivo}};
    if (!testsupport::gravaDocumento(db, d))
        return {};
    if (chave)
        *chave = d.chave;
    return d.numeroGuardado;
}

// The rows of the file that are the invoice of that number's: its header, its lines, its posting.
QList<Elemento> daFactura(const QList<Elemento>& els, const QString& numero)
{
    QString chave;
    for (const Elemento& e : els)
        if (e.tabela == QLatin1String("vrelcabstk") && coluna(e, QStringLiteral("NRDOC_S")) == numero)
            chave = coluna(e, QStringLiteral("CHAVE_CABECALHO"));
    QList<Elemento> r;
    for (const Elemento& e : els)
        if ((e.tabela == QLatin1String("vrelcabstk") && coluna(e, QStringLiteral("NRDOC_S")) == numero)
            || (e.tabela == QLatin1String("vrellinstk") && coluna(e, QStringLiteral("CAB_NUMERO")) == chave)
            || (e.tabela == QLatin1String("vrelmov") && coluna(e, QStringLiteral("MV_DO")) == numero))
            r << e;
    return r;
}

// The two files of the issue, from the company's own saves, the company emptied after: the
// dollar invoice made at 50 (100 dollars, 1 March), and the 75,82 euro sale of 2 March with its
// posting of 69,75 dollars forged to 4 890,39.
struct Ficheiros {
    QList<Elemento> dolares, forjado;
    QString factura, venda;
};
bool ficheirosDoCaso(testetroca::EmpresaTroca& e, Ficheiros& f)
{
    QSqlDatabase db = e.bd();
    f.factura = grava(db, e.chavesGuid(), testerec::kFactura, QDate(2024, 3, 1), kDolar, 50, 100);
    f.venda = grava(db, e.chavesGuid(), testerec::kFactura, QDate(2024, 3, 2), 1, 1, 75.82);
    QList<Elemento> els;
    if (f.factura.isEmpty() || f.venda.isEmpty() || !e.exportaEEsvazia(QStringLiteral("empresa.xml"), els))
        return false;
    f.dolares = daFactura(els, f.factura);
    f.forjado = daFactura(els, f.venda);
    for (Elemento& x : f.forjado)
        if (x.tabela == QLatin1String("vrelmov")) {
            if (coluna(x, QStringLiteral("MV_VAL")).toDouble() != 69.75)
                return false;
            x = comColuna(x, QStringLiteral("MV_VAL"), QStringLiteral("4890.39"));
        }
    return f.dolares.size() == 3 && f.forjado.size() == 3;
}

QString linhaFactura(const Ficheiros& f, const QString& daEmpresa = QStringLiteral("0,92"))
{
    return testetroca::linhaCambioDocumento(QStringLiteral("1/") + f.factura, QStringLiteral("01-03-2024"), kDolar, QStringLiteral("50"),
                                            daEmpresa);
}
QString linhaForjado(const Ficheiros& f, const QString& daEmpresa = QStringLiteral("0,92"))
{
    return testetroca::linhaCambioLancamento(QStringLiteral("1/") + f.venda, QStringLiteral("02-03-2024"), QStringLiteral("CLI 2"), kDolar,
                                             QStringLiteral("75,82"), QStringLiteral("64,5"), daEmpresa);
}

// The dollar's row of the currency table saved as the table window saves it: the rate and its
// date.
Resultado poeCambio(QSqlDatabase db, double cambio, const QDate& data)
{
    return Resultado(TabelasAuxiliares::altera(db, TabelasAuxiliares::kSeparadorMoedas, {kDolar},
                                               {kDolar, QStringLiteral("USD"), cambio, data, 2}));
}

// How a document the company keeps comes from one an import brought.
enum DeImportado { Transformado, Integrado };

// The rows of the file that are the document of that type and number: its header, its lines and
// its posting.
QList<Elemento> doDocumento(const QList<Elemento>& els, int tipo, const QString& numero)
{
    const auto eDele = [&](const Elemento& e) {
        return e.tabela == QLatin1String("vrelcabstk") && coluna(e, QStringLiteral("TIPO_DOC_S")) == QString::number(tipo)
            && coluna(e, QStringLiteral("NRDOC_S")) == numero;
    };
    QString chave;
    for (const Elemento& e : els)
        if (eDele(e))
            chave = coluna(e, QStringLiteral("CHAVE_CABECALHO"));
    QList<Elemento> r;
    for (const Elemento& e : els)
        if (eDele(e) || (e.tabela == QLatin1String("vrellinstk") && coluna(e, QStringLiteral("CAB_NUMERO")) == chave)
            || (e.tabela == QLatin1String("vrelmov") && coluna(e, QStringLiteral("MV_DO")) == numero
                && coluna(e, QStringLiteral("MV_CDL")) == QString::number(1000 + tipo)))
            r << e;
    return r;
}

// What a typed dollar document at 50 of the day before the forged sale leaves behind.
enum Tecleado { Encomenda, FacturaAnulada, Factura };

// How the genuine file whose customer's rate doubled between its sales meets the company.
enum Historico { ComDatas, SoAtual, Terceiro };

class TstImportacaoCambios : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The two files in the order: the first refused for its own rate (50 where the
    // company has 0,92 for its day), then the second for the rate its posting gives (64,5),
    // each leaving every row of the company as it was. Then the first taken once the table says
    // 45 (its rate within 30 % of it), marked as an import; the table back at 0,92, the second is
    // refused still: the 50 the first brought counts for nothing.
    void doisFicheiros_data() { testetroca::linhasTiposEChaves(); }
    void doisFicheiros()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        preparaMoedas(db, 0.92);
        Ficheiros f;
        QVERIFY(ficheirosDoCaso(e, f));

        auto primeiro = e.importaLinhas(QStringLiteral("dolares.xml"), f.dolares);
        OVINTRA_RECUSA(primeiro.resultado, testetroca::recusaCambios({linhaFactura(f)}));
        QCOMPARE(testetroca::instantaneo(db), primeiro.antes);
        auto segundo = e.importaLinhas(QStringLiteral("forjado.xml"), f.forjado);
        OVINTRA_RECUSA(segundo.resultado, testetroca::recusaCambios({linhaForjado(f)}));
        QCOMPARE(testetroca::instantaneo(db), segundo.antes);

        testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 45 WHERE MOEDAS_COD = ?"), {kDolar});
        OVINTRA_VERIFICA(e.importaLinhas(QStringLiteral("dolares.xml"), f.dolares).resultado);
        const QVariant marca = testsupport::valor(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE NRDOC_S = ?")
                                                          .arg(QLatin1String(Esquema::kMarcaImportado)),
                                                  {f.factura});
        QCOMPARE(marca, QVariant(qint64(1)));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CAMBIO_S FROM vrelcabstk WHERE NRDOC_S = ?"), {f.factura}).toDouble(), 50.0);
        testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 0.92 WHERE MOEDAS_COD = ?"), {kDolar});
        segundo = e.importaLinhas(QStringLiteral("forjado.xml"), f.forjado);
        OVINTRA_RECUSA(segundo.resultado, testetroca::recusaCambios({linhaForjado(f)}));
        QCOMPARE(testetroca::instantaneo(db), segundo.antes);
        // The party's account holds the invoice the first file brought, and no more.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_TIPO = 'CLI' AND MV_COD = 2")), 1);
    }

    // A dollar document typed at 50 the day before the forged sale: an order (it posts nothing)
    // and an invoice then cancelled leave the second file refused as before; an invoice the
    // company keeps is its own record of the rate that day, and takes the file.
    void documentoTecleado_data()
    {
        testetroca::linhasTiposChavesCasos("caso", {{Encomenda, "encomenda em dólares a 50"},
                                                    {FacturaAnulada, "factura em dólares a 50 anulada"},
                                                    {Factura, "factura em dólares a 50"}});
    }
    void documentoTecleado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        preparaMoedas(db, 0.92);
        Ficheiros f;
        QVERIFY(ficheirosDoCaso(e, f));
        QVariant chave;
        QVERIFY(!grava(db, guid, caso == Encomenda ? kEncomenda : testerec::kFactura, QDate(2024, 3, 1), kDolar, 50, 10, &chave).isEmpty());
        if (caso == FacturaAnulada) {
            Movimentos::PedidoAnulacao p;
            p.vChave = chave;
            p.iTipoDoc = testerec::kFactura;
            p.iCodUtil = 1;
            const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
            OVINTRA_VERIFICA(a);
            QVERIFY(a.bAnulado);
        }
        auto r = e.importaLinhas(QStringLiteral("forjado.xml"), f.forjado);
        if (caso != Factura) {
            OVINTRA_RECUSA(r.resultado, testetroca::recusaCambios({linhaForjado(f)}));
            QCOMPARE(testetroca::instantaneo(db), r.antes);
            return;
        }
        OVINTRA_VERIFICA(r.resultado);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"), {f.venda}).toDouble(),
                 4890.39);
    }

    // A document the company makes from one an import brought takes that one's rate, which the
    // file gave: it is no rate the company recorded either. A dollar order (a delivery note) of
    // the dollar customer imported at 1,19 (within 30 % of the table's 0,92), then transformed
    // (integrated) into an invoice of its day: a second file's dollar invoice of that day at 1,5
    // (within 30 % of 1,19, not of 0,92) is refused after it as before it, the invoice made
    // marked as the import's.
    void documentoDeImportado_data()
    {
        testetroca::linhasTiposChavesCasos("caso", {{Transformado, "encomenda importada transformada em factura"},
                                                    {Integrado, "guia importada integrada numa factura"}});
    }
    void documentoDeImportado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        preparaMoedas(db, 0.92);
        const QDate dia(2024, 3, 1);
        const int tipoOrigem = caso == Transformado ? kEncomenda : kGuia;
        const QString origem = grava(db, guid, tipoOrigem, dia, kDolar, 1.19, 100);
        const QString factura = grava(db, guid, testerec::kFactura, dia, kDolar, 1.5, 100);
        QVERIFY(!origem.isEmpty() && !factura.isEmpty());
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("empresa.xml"), els));
        const QList<Elemento> primeiro = doDocumento(els, tipoOrigem, origem);
        const QList<Elemento> segundo = doDocumento(els, testerec::kFactura, factura);
        QCOMPARE(primeiro.size(), 2);
        QCOMPARE(segundo.size(), 3);
        const QString recusa = testetroca::recusaCambios({testetroca::linhaCambioDocumento(
            QStringLiteral("1/") + factura, QStringLiteral("01-03-2024"), kDolar, QStringLiteral("1,5"), QStringLiteral("0,92"))});

        auto r = e.importaLinhas(QStringLiteral("segundo.xml"), segundo);
        OVINTRA_RECUSA(r.resultado, recusa);
        OVINTRA_VERIFICA(e.importaLinhas(QStringLiteral("primeiro.xml"), primeiro).resultado);
        if (caso == Transformado) {
            Transformacao::Escolhas x;
            x.iTipoOrigem = kEncomenda;
            x.iTipoDestino = testerec::kFactura;
            x.dDe = x.dAte = dia;
            Transformacao::Contexto c;
            c.dDataTrabalho = dia;
            c.iCodUtil = 1;
            c.bChavesGuid = guid;
            const Transformacao::ResultadoTransformacao t = Transformacao::transforma(
                db, {testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kEncomenda})},
                x, c);
            OVINTRA_VERIFICA(t);
            QCOMPARE(t.iDocumentos, 1);
        } else {
            IntegracaoGuias::Escolhas x;
            x.iTipoOrigem = kGuia;
            x.iTipoFinal = testerec::kFactura;
            x.sTipoTer = QStringLiteral("CLI");
            x.dDe = x.dAte = x.dDataInt = dia;
            IntegracaoGuias::Contexto c;
            c.iCodUtil = 1;
            c.bChavesGuid = guid;
            const IntegracaoGuias::ResultadoIntegracao i = IntegracaoGuias::integra(db, x, c);
            OVINTRA_VERIFICA(i);
            QCOMPARE(i.iDocumentos, 1);
        }
        r = e.importaLinhas(QStringLiteral("segundo.xml"), segundo);
        OVINTRA_RECUSA(r.resultado, recusa);
        QCOMPARE(testetroca::instantaneo(db), r.antes);
        // The invoice made, at the imported rate, on its day, marked as the import's.
        auto q = testsupport::consulta(db, QStringLiteral("SELECT CAMBIO_S, DATA_DOC_S, %1 FROM vrelcabstk WHERE TIPO_DOC_S = ?")
                                               .arg(QLatin1String(Esquema::kMarcaImportado)),
                                       {testerec::kFactura});
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toDouble(), 1.19);
        QCOMPARE(q->value(1).toDate(), dia);
        QVERIFY(!q->isNull(2));
        QCOMPARE(q->value(2).toLongLong(), qint64(1));
        QVERIFY(!q->next());
    }

    // A document's own rate within 30 % of the company's either way, the edges included (to the
    // 7 decimals a rate is stored with), and one the file leaves out (0, a negative rate, Null:
    // what an older version may have stored) read at 1, as every reader of a header takes it,
    // and judged alike: the dollar at 0,5 takes a dollar invoice of the dollar customer at 0,35
    // and at 0,65, and refuses it a ten-thousandth beyond either and without a rate, naming the
    // rate it is read at.
    void cambioDoDocumento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("cambio");   // Null: none
        QTest::addColumn<QString>("recusado");   // the rate named, or none: taken
        const QList<std::tuple<const char*, QString, QString>> casos{
            {"70 %", QStringLiteral("0.35"), QString()},         {"abaixo de 70 %", QStringLiteral("0.3499"), QStringLiteral("0,3499")},
            {"130 %", QStringLiteral("0.65"), QString()},        {"acima de 130 %", QStringLiteral("0.6501"), QStringLiteral("0,6501")},
            {"0", QStringLiteral("0"), QStringLiteral("1")},     {"negativo", QStringLiteral("-0.5"), QStringLiteral("1")},
            {"nulo", QString(), QStringLiteral("1")}};
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool guid : {false, true})
                for (const auto& [nome, cambio, recusado] : casos)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3").arg(t, guid ? QStringLiteral(" guid") : QString(), QString::fromUtf8(nome))))
                        << t << guid << cambio << recusado;
    }
    void cambioDoDocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, cambio);
        QFETCH(QString, recusado);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        preparaMoedas(db, 0.5);
        const QString factura = grava(db, guid, testerec::kFactura, QDate(2024, 3, 1), kDolar, 0.5, 100);
        QVERIFY(!factura.isEmpty());
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("factura.xml"), els));
        QList<Elemento> ficheiro = daFactura(els, factura);
        for (Elemento& x : ficheiro) {
            if (x.tabela != QLatin1String("vrelcabstk"))
                continue;
            if (cambio.isNull())
                x.texto.replace(testetroca::expressaoColuna(QStringLiteral("CAMBIO_S")), QStringLiteral("<CAMBIO_S nulo=\"1\"/>"));
            else
                x = comColuna(x, QStringLiteral("CAMBIO_S"), cambio);
        }
        const auto r = e.importaLinhas(QStringLiteral("factura.xml"), ficheiro);
        if (recusado.isEmpty()) {
            OVINTRA_VERIFICA(r.resultado);
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CAMBIO_S FROM vrelcabstk WHERE NRDOC_S = ?"), {factura}).toDouble(),
                     cambio.toDouble());
            return;
        }
        OVINTRA_RECUSA(r.resultado, testetroca::recusaCambios({testetroca::linhaCambioDocumento(
                                        QStringLiteral("1/") + factura, QStringLiteral("01-03-2024"), kDolar, recusado, QStringLiteral("0,5"))}));
        QCOMPARE(testetroca::instantaneo(db), r.antes);
    }

    // The genuine file of two 75,82 euro sales to the dollar customer, the first made on 1
    // February at 0,92 (posted 69,75 dollars), the second on 1 March after the dollar doubled to
    // 1,84 (posted 139,51), the rate changed in the table before this program kept rates by
    // date. Imported into the company emptied: where its table was saved with each rate and its
    // day, whole at once; where it holds only today's 1,84, or a third rate, 1,36, refused naming
    // each sale whose rate it lacks for its day, with what to do, which done through the table
    // (each rate with its document's date, then today's), imports the file whole, every row as
    // the file gives it.
    void cambioMovido_data()
    {
        testetroca::linhasTiposChavesCasos("caso", {{ComDatas, "tabela com os câmbios das datas"},
                                                    {SoAtual, "tabela só com o câmbio de hoje"},
                                                    {Terceiro, "tabela com um terceiro câmbio"}});
    }
    void cambioMovido()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        preparaMoedas(db, 0.92);
        const QString primeira = grava(db, guid, testerec::kFactura, QDate(2024, 2, 1), 1, 1, 75.82);
        testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.84 WHERE MOEDAS_COD = ?"), {kDolar});
        const QString segunda = grava(db, guid, testerec::kFactura, QDate(2024, 3, 1), 1, 1, 75.82);
        QVERIFY(!primeira.isEmpty() && !segunda.isEmpty());
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = ?"), {primeira}).toDouble(), 69.75);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = ?"), {segunda}).toDouble(), 139.51);
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("vendas.xml"), els));

        const auto linha = [&](const QString& numero, const QString& dia, const QString& cambio, const QString& daEmpresa) {
            return testetroca::linhaCambioLancamento(QStringLiteral("1/") + numero, dia, QStringLiteral("CLI 2"), kDolar, QStringLiteral("75,82"),
                                                     cambio, daEmpresa);
        };
        if (caso == ComDatas) {
            OVINTRA_VERIFICA(poeCambio(db, 0.92, QDate(2024, 2, 1)));
            OVINTRA_VERIFICA(poeCambio(db, 1.84, QDate(2024, 3, 1)));
        } else {
            if (caso == Terceiro)
                testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.36 WHERE MOEDAS_COD = ?"), {kDolar});
            auto r = e.importaLinhas(QStringLiteral("vendas.xml"), els);
            // 69,75 dollars are the 75,82 euros at 0,9199 (to four figures).
            QStringList linhas{linha(primeira, QStringLiteral("01-02-2024"), QStringLiteral("0,9199"),
                                     caso == SoAtual ? QStringLiteral("1,84") : QStringLiteral("1,36"))};
            if (caso == Terceiro)
                linhas << linha(segunda, QStringLiteral("01-03-2024"), QStringLiteral("1,84"), QStringLiteral("1,36"));
            OVINTRA_RECUSA(r.resultado, testetroca::recusaCambios(linhas));
            QCOMPARE(testetroca::instantaneo(db), r.antes);
            // What the refusal asks, through the currency table.
            OVINTRA_VERIFICA(poeCambio(db, 0.92, QDate(2024, 2, 1)));
            if (caso == Terceiro)
                OVINTRA_VERIFICA(poeCambio(db, 1.84, QDate(2024, 3, 1)));
            OVINTRA_VERIFICA(poeCambio(db, caso == SoAtual ? 1.84 : 1.36, kHoje));
        }
        const auto r = e.importaLinhas(QStringLiteral("vendas.xml"), els);
        OVINTRA_VERIFICA(r.resultado);
        QCOMPARE(r.resultado->total(), qint64(els.size()));
        QCOMPARE(exportado(db, e.caminho(QStringLiteral("reexportado.xml"))), canonicas(els));
    }

    // The currency table keeps the rate each save gives with its date, the last of a date
    // standing; a rate or a date left empty keeps none.
    void cambiosPorData_data() { testsupport::linhasTiposBD(); }
    void cambiosPorData()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        preparaMoedas(db, 0.92);
        OVINTRA_VERIFICA(poeCambio(db, 0.9, QDate(2024, 2, 1)));
        OVINTRA_VERIFICA(poeCambio(db, 0.95, QDate(2024, 2, 1)));
        OVINTRA_VERIFICA(poeCambio(db, 1.84, QDate(2024, 3, 1)));
        OVINTRA_VERIFICA(poeCambio(db, 2, QDate()));
        OVINTRA_VERIFICA(TabelasAuxiliares::altera(db, TabelasAuxiliares::kSeparadorMoedas, {kDolar},
                                                   {kDolar, QStringLiteral("USD"), QVariant(), QDate(2024, 4, 1), 2}));
        OVINTRA_VERIFICA(TabelasAuxiliares::insere(db, TabelasAuxiliares::kSeparadorMoedas,
                                                   {9, QStringLiteral("GBP"), 0.85, QDate(2024, 2, 1), 2}));
        QStringList lidos;
        auto q = testsupport::consulta(db, QStringLiteral("SELECT CAMBIO_COD, CAMBIO_DATA, %1 FROM vrelcamb ORDER BY CAMBIO_COD, CAMBIO_DATA")
                                               .arg(QLatin1String(Esquema::kCambioDaData)));
        OVINTRA_VERIFICA(q);
        while (q->next())
            lidos << QStringLiteral("%1 %2 %3").arg(q->value(0).toInt()).arg(q->value(1).toDate().toString(Qt::ISODate)).arg(q->value(2).toDouble());
        QCOMPARE(lidos, (QStringList{QStringLiteral("3 2024-02-01 0.95"), QStringLiteral("3 2024-03-01 1.84"),
                                     QStringLiteral("9 2024-02-01 0.85")}));
    }

    // Every file the program writes of the demo company (its documents dated about a day, its
    // currency table as it is) imports whole into it emptied, every row as the file gives it.
    void demo_data() { testetroca::linhasTiposEChaves(); }
    void demo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(db, guid, QDate(2024, 5, 15)));
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("demo.xml"), els));
        QVERIFY(!els.isEmpty());
        const auto r = e.importaLinhas(QStringLiteral("demo.xml"), els);
        OVINTRA_VERIFICA(r.resultado);
        QCOMPARE(r.resultado->total(), qint64(els.size()));
        QCOMPARE(exportado(db, e.caminho(QStringLiteral("reexportado.xml"))), canonicas(els));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstImportacaoCambios)

} // namespace tst_importacaocambios
#include "tst_importacaocambios.moc"
