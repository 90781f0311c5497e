// The XML exchange of documents and movements: a company's rows exported and imported into an
// empty company come back the same but for their keys, texts kept exactly; an import is all or
// nothing (a clash of numbers, a broken or foreign file, a value that does not fit, a closing
// date on any row, a posting or settling row that is not what the program's saves make (a
// document's posting, a receipt's line, an immediate settlement, a manual entry, a bill), a
// missing right each leave the company untouched); beside a desk saving invoices no number is
// shared; a file that cannot be opened or made is told in Portuguese.
// OVINTRA_USES_MARIADB
#include "GuiasTeste.h"
#include "TrocaTeste.h"
#include "base/ModMain.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/Numeracao.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/Avencas.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Reciclagem.h"
#include "data/documentos/IntegracaoGuias.h"
#include "data/documentos/Transformacao.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Paralelo.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace tst_exportacaodados {

using namespace ExportacaoDados;
using testetroca::contexto;
using testetroca::escreve;
using testetroca::esvazia;

// What became of an integrated note after its invoice.
enum CasoNota { NotaIntacta, NotaMudada, NotaEliminada, NotaMudadaComFacturaEmVigor };

// A delivery note of customer 1 (one line of A1), numbered as typed when its type is numbered by hand.
testsupport::DocumentoTeste notaA1(qint32 terceiro, const QDate& data, const QString& numero, int armazem, bool guid)
{
    testsupport::DocumentoTeste d =
        testeguias::nota(terceiro, data, {testsupport::LinhaDocumentoTeste{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23}},
                         guid);
    d.numero = numero;
    d.armazem = armazem;
    return d;
}

// Customer 1's notes (10 on 2024-03-04 in warehouse 1, 11 on 2024-03-06 in warehouse 2, their
// type numbered by hand or not) integrated into one invoice in the detailed mode: its header at
// the first note's warehouse, the line naming the second at that note's, as the run writes them.
bool integraNotasDeDoisArmazens(QSqlDatabase db, bool guid, bool aMao, testsupport::DocumentoTeste& primeira,
                                testsupport::DocumentoTeste& segunda)
{
    if (!testeguias::preparaTerceirosArtigos(db)
        || !testsupport::executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, ?)"),
                                 {QString::fromUtf8("Armazém dois")}))
        return false;
    if (aMao && !testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = ?"),
                                      {testeguias::kGuia}))
        return false;
    primeira = notaA1(1, QDate(2024, 3, 4), QStringLiteral("10"), 1, guid);
    segunda = notaA1(1, QDate(2024, 3, 6), QStringLiteral("11"), 2, guid);
    if (!testsupport::gravaDocumento(db, primeira) || !testsupport::gravaDocumento(db, segunda))
        return false;
    IntegracaoGuias::Escolhas escolhas = testeguias::escolhas(IntegracaoGuias::Modo::Detalhada);
    escolhas.lAoTerceiro = 1;
    const IntegracaoGuias::ResultadoIntegracao integrada = IntegracaoGuias::integra(db, escolhas, testeguias::contexto(guid));
    if (!integrada || integrada.iGuias != 2) {
        QTest::qFail(qPrintable(QStringLiteral("integration: ") + integrada.texto()), __FILE__, __LINE__);
        return false;
    }
    return testsupport::valor(db, QStringLiteral("SELECT ARMAZEM_LS FROM vrellinstk WHERE DOCPAGO_LS = ? AND DOCPAGONUM_LS = ?"),
                              {testeguias::kGuia, segunda.numeroGuardado})
               .toInt()
        == 2;
}

const QString kNomeCliente = QString::fromUtf8("Sá & Filhos <Lda> d'Ouro");
const QString kDesignacao = QString::fromUtf8("Parafuso & porca <M8> \"inox\" 'A2'");
const QString kObs = QString::fromUtf8("primeira linha\r\nsegunda & <terceira> 'x'  \n\tfim  ");

struct Contas {
    qint64 cabecalhos = 0, linhas = 0, movimentos = 0;
    bool operator==(const Contas&) const = default;
};

Contas contas(QSqlDatabase db)
{
    return {testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")).toLongLong(),
            testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")).toLongLong(),
            testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")).toLongLong()};
}

char* toString(const Contas& c)
{
    return QTest::toString(QStringLiteral("%1/%2/%3").arg(c.cabecalhos).arg(c.linhas).arg(c.movimentos));
}

// A case's columns in place of the same columns of a row: the case's first, then the row's
// others.
QByteArray junta(const QByteArray& caso, QByteArray linha)
{
    static const QRegularExpression nome(QStringLiteral("<([A-Za-z0-9_-]+)[ >/]"));
    for (auto it = nome.globalMatch(QString::fromUtf8(caso)); it.hasNext();) {
        const QString coluna = QRegularExpression::escape(it.next().captured(1));
        linha = QString::fromUtf8(linha)
                    .remove(QRegularExpression(QStringLiteral("<%1(?: nulo=\"1\"/>|>[^<]*</%1>)").arg(coluna)))
                    .toUtf8();
    }
    return caso + linha;
}

// A small file: invoice 1/900 of customer 1 dated 2024-02-01 (2,5 at 4,20 and no VAT: 10,50),
// its header, its line and its posting as the invoice's save writes them (in currency 1, due on
// its date), and what a case adds after them. A case's columns take the place of the row's own
// and are read first.
struct Ficheiro {
    QByteArray prologo{};
    QByteArray cabecalho{};
    QByteArray totais = "<LIQU_TD>10.5</LIQU_TD><TOTINC_TD>10.5</TOTINC_TD><TOTIVA_TD>0</TOTIVA_TD><ILIQ_TD>10.5</ILIQ_TD>"
                        "<TBINC_TD_1>10.5</TBINC_TD_1><TBTAX_TD_1>0</TBTAX_TD_1><TBIVA_TD_1>0</TBIVA_TD_1>";
    QByteArray linha{};
    QByteArray preco = "<PRECO_LS>4.2</PRECO_LS><IVA_LS>0</IVA_LS>";
    QByteArray lancamento{};
    QByteArray valor = "10.5";   // of the posting
    QByteArray fim{};

    QByteArray xml() const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prologo + "<ExportacaoDados versao=\"1\">\n<vrelcabstk>"
               + junta(cabecalho, "<CHAVE_CABECALHO>50</CHAVE_CABECALHO><DATA_DOC_S>2024-02-01</DATA_DOC_S>"
                                  "<TIPO_DOC_S>1</TIPO_DOC_S><NRDOC_S>900</NRDOC_S><TIPTER_S>CLI</TIPTER_S><NRCLI_S>1</NRCLI_S>"
                                  "<MOEDA_S>1</MOEDA_S><CAMBIO_S>1</CAMBIO_S><DATA_DOCUMENTO_S>2024-02-01</DATA_DOCUMENTO_S>"
                                  "<Obs nulo=\"1\"/>"
                                      + totais)
               + "</vrelcabstk>\n<vrellinstk>"
               + junta(linha, "<CAB_NUMERO>50</CAB_NUMERO><CAB_LINHA>1</CAB_LINHA><DATA_DOC_LS>2024-02-01</DATA_DOC_LS>"
                              "<TIPO_DOC_LS>1</TIPO_DOC_LS><NRDOC_LS>900</NRDOC_LS><TIPTER_LS>CLI</TIPTER_LS><NRCLI_LS>1</NRCLI_LS>"
                              "<LINHA_DOC_LS>1</LINHA_DOC_LS><QUANTIDADE_LS>2.5</QUANTIDADE_LS>"
                                  + preco)
               + "</vrellinstk>\n<vrelmov>"
               + junta(lancamento, "<MV_NR>77</MV_NR><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>2</MV_MES>"
                                   "<MV_DATA>2024-02-01</MV_DATA><MV_CDL>1001</MV_CDL><MV_DO>900</MV_DO><MV_DI></MV_DI>"
                                   "<MV_TRG>0</MV_TRG><MV_VAL>"
                                       + valor + "</MV_VAL><MV_MOEDA>1</MV_MOEDA><MV_DTV>2024-02-01</MV_DTV>")
               + "</vrelmov>\n" + fim + "</ExportacaoDados>\n";
    }
};

QByteArray ficheiro(const Ficheiro& f = {})
{
    return f.xml();
}

// Receipt 7/proprio of customer 1 (header key 60) with one line per amount given, each settling
// that much of invoice numero of 2024-02-01, its header and lines as the receipt's save writes
// them (its lines taken with no open amount recorded: totals of 0).
QByteArray recibo(const QList<QByteArray>& recebidos, const QByteArray& numero = "900", const QByteArray& marca = "0",
                  const QByteArray& proprio = "R1")
{
    QByteArray r = "<vrelcabstk><CHAVE_CABECALHO>60</CHAVE_CABECALHO><DATA_DOC_S>2024-02-02</DATA_DOC_S>"
                   "<TIPO_DOC_S>7</TIPO_DOC_S><NRDOC_S>" + proprio + "</NRDOC_S><TIPTER_S>CLI</TIPTER_S><NRCLI_S>1</NRCLI_S>"
                   "<MOEDA_S>1</MOEDA_S><DATA_DOCUMENTO_S>2024-02-02</DATA_DOCUMENTO_S><MARCA_S>" + marca + "</MARCA_S></vrelcabstk>\n";
    int n = 0;
    for (const QByteArray& v : recebidos) {
        const QByteArray linha = QByteArray::number(++n);
        r += "<vrellinstk><CAB_NUMERO>60</CAB_NUMERO><CAB_LINHA>" + linha + "</CAB_LINHA><DATA_DOC_LS>2024-02-02</DATA_DOC_LS>"
             "<TIPO_DOC_LS>7</TIPO_DOC_LS><NRDOC_LS>" + proprio + "</NRDOC_LS><TIPTER_LS>CLI</TIPTER_LS><NRCLI_LS>1</NRCLI_LS>"
             "<LINHA_DOC_LS>" + linha + "</LINHA_DOC_LS><QUANTIDADE_LS>1</QUANTIDADE_LS><DOCPAGO_LS>1001</DOCPAGO_LS>"
             "<DOCPAGONUM_LS>" + numero + "</DOCPAGONUM_LS><DOCPAGODAT_LS>2024-02-01</DOCPAGODAT_LS><PRECO_LS>" + v
             + "</PRECO_LS></vrellinstk>\n";
    }
    return r;
}

// A settling movement of customer 1 of that much, by the document given, of invoice numero of
// 2024-02-01, as the receipt's save writes it.
QByteArray liquida(const QByteArray& valor, const QByteArray& cdl = "1007", const QByteArray& doProprio = "R1",
                   const QByteArray& numero = "900")
{
    return "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>2</MV_MES><MV_DATA>2024-02-02</MV_DATA><MV_CDL>" + cdl
           + "</MV_CDL><MV_DO>" + doProprio + "</MV_DO><MV_TRG>1</MV_TRG><MV_NCDL_AB>1001</MV_NCDL_AB><MV_NDOC_AB>" + numero
           + "</MV_NDOC_AB><MV_DATA_AB>2024-02-01</MV_DATA_AB><MV_VAL>" + valor + "</MV_VAL><MV_MOEDA>1</MV_MOEDA>"
             "<MV_TREG_AB>0</MV_TREG_AB></vrelmov>\n";
}

// The immediate settlement of invoice 1/900 with the opening balance's type, as the invoice's
// save makes it (its value given).
QByteArray liquidacaoImediata(const QByteArray& valor = "10.5")
{
    return "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>2</MV_MES><MV_DATA>2024-02-01</MV_DATA>"
           "<MV_CDL>1</MV_CDL><MV_DO>900</MV_DO><MV_DI></MV_DI><MV_TRG>1</MV_TRG><MV_VAL>" + valor
           + "</MV_VAL><MV_MOEDA>1</MV_MOEDA><MV_NCDL_AB>1001</MV_NCDL_AB><MV_NDOC_AB>900</MV_NDOC_AB>"
             "<MV_DATA_AB>2024-02-01</MV_DATA_AB><MV_VALI_AB>10.5</MV_VALI_AB><MV_DTVC_AB>2024-02-01</MV_DTVC_AB>"
             "<MV_TREG_AB>0</MV_TREG_AB></vrelmov>\n";
}

// A manual entry of customer 1 with the opening balance's type (1), number M1, dated as given,
// settling that much of invoice 1/900 on the side given, as the entry window saves it.
QByteArray manual(const QByteArray& valor, const QByteArray& data = "2024-02-05", const QByteArray& lado = "1")
{
    const int mes = QDate::fromString(QString::fromLatin1(data), Qt::ISODate).month();
    return "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>" + QByteArray::number(mes) + "</MV_MES><MV_DATA>" + data
           + "</MV_DATA><MV_CDL>1</MV_CDL><MV_DO>M1</MV_DO><MV_DI>m-1</MV_DI><MV_TRG>" + lado + "</MV_TRG><MV_VAL>" + valor
           + "</MV_VAL><MV_MOEDA>1</MV_MOEDA><MV_NCDL_AB>1001</MV_NCDL_AB><MV_NDOC_AB>900</MV_NDOC_AB>"
             "<MV_DATA_AB>2024-02-01</MV_DATA_AB><MV_VALI_AB>10.5</MV_VALI_AB>"
             "<MV_DTVC_AB>2024-02-01</MV_DTVC_AB><MV_TREG_AB>0</MV_TREG_AB><ObsCCO>pago Þ mão</ObsCCO></vrelmov>\n";
}

// A customer's bill of customer 1 of the type and number, dated 2024-02-03 (saved on 2024-02-04,
// due 2024-05-03), as the bill window saves it: its own row of the value, then a settling row of
// each amount given, of item numero (of the type and date given) on a credit.
QByteArray letra(const QByteArray& tipo, const QByteArray& numero, const QByteArray& valor, const QList<QByteArray>& recebidos,
                 const QByteArray& cdlLiquidado = "1001", const QByteArray& liquidado = "900",
                 const QByteArray& dataLiquidado = "2024-02-01", const QByteArray& tipoTer = "CLI")
{
    const QByteArray comum = "<MV_COD>1</MV_COD><MV_MES>2</MV_MES><MV_DATA>2024-02-03</MV_DATA><MV_CDL>" + tipo + "</MV_CDL><MV_DO>"
                             + numero + "</MV_DO><MV_DI></MV_DI><MV_DTV>2024-05-03</MV_DTV><MV_MOEDA>1</MV_MOEDA>"
                                        "<ObsCCO>letra d'Ouro</ObsCCO>";
    QByteArray r = "<vrelmov><MV_TIPO>CLI</MV_TIPO>" + comum + "<MV_TRG>0</MV_TRG><MV_VAL>" + valor
                   + "</MV_VAL><MV_NDOC_AB></MV_NDOC_AB><MV_NCDL_AB>0</MV_NCDL_AB><MV_DATA_AB>2024-02-04</MV_DATA_AB>"
                     "<MV_VALI_AB>0</MV_VALI_AB><MV_DTVC_AB>2024-02-04</MV_DTVC_AB><MV_TREG_AB>1</MV_TREG_AB></vrelmov>\n";
    for (const QByteArray& v : recebidos)
        r += "<vrelmov><MV_TIPO>" + tipoTer + "</MV_TIPO>" + comum + "<MV_TRG>1</MV_TRG><MV_VAL>" + v + "</MV_VAL><MV_NDOC_AB>"
             + liquidado + "</MV_NDOC_AB><MV_NCDL_AB>" + cdlLiquidado + "</MV_NCDL_AB><MV_DATA_AB>" + dataLiquidado
             + "</MV_DATA_AB><MV_VALI_AB>10.5</MV_VALI_AB><MV_DTVC_AB>" + dataLiquidado
             + "</MV_DTVC_AB><MV_TREG_AB>0</MV_TREG_AB></vrelmov>\n";
    return r;
}

class TstExportacaoDados : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Two invoices with their lines and postings, and an opening balance entered by hand,
    // exported; the company emptied and the file imported: the same rows but for their keys (and
    // the company's own change counters and save marks), the lines on their new headers, every
    // text as it was. The same file again is refused, naming both numbers, and leaves the company
    // as it was.
    void idaEVolta_data() { testetroca::linhasTiposEChaves(); }
    void idaEVolta()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, kNomeCliente));
        testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), kDesignacao));
        QStringList numeros;
        for (int n = 0; n < 2; ++n) {
            testsupport::DocumentoTeste d{1, QDate(2024, 1, 10 + n), QStringLiteral("CLI"), 1};
            d.chavesGuid = guid;
            d.linhas = {{QStringLiteral("A1"), kDesignacao, 3, 5.1}, {QStringLiteral("A1"), QStringLiteral("Outra"), 0.1, 0.2}};
            QVERIFY(testsupport::gravaDocumento(db, d));
            numeros << QStringLiteral("1/") + d.numeroGuardado;
        }
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET Obs = ?, NOME_CLIENTE_S = ?"), {kObs, kNomeCliente});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET DESIGNACAO_LS = ? WHERE CAB_LINHA = 1"), {kDesignacao});
        // The opening balance as the entry window saves it, its notes as the statement keeps them.
        ContasCorrentes::EntradaManual saldo;
        saldo.sTipoTer = QStringLiteral("CLI");
        saldo.lCodTer = 1;
        saldo.dData = QDate(2024, 1, 1);
        saldo.iCdl = 1;
        saldo.sNumero = QStringLiteral("SI1");
        saldo.dblDebito = 10.25;
        ContasCorrentes::ContextoEntrada ctxSaldo;
        ctxSaldo.iCodUtil = ModMain::ctx().iCodUtil;
        ctxSaldo.bChavesGuid = guid;
        const ContasCorrentes::GravacaoEntrada gravado = ContasCorrentes::gravaEntrada(db, saldo, ctxSaldo);
        QVERIFY2(gravado.ok && gravado.bGravado, qPrintable(gravado.mensagem));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET ObsCCO = ? WHERE MV_DO = 'SI1'"), {kObs});

        QStringList antes[3];
        for (int i = 0; i < 3; ++i)
            antes[i] = testetroca::linhasDaTroca(db, tabelas().at(i));
        QCOMPARE(antes[1].size(), 4);
        QCOMPARE(antes[2].size(), 3);

        const QString caminho = e.caminho(QStringLiteral("troca.xml"));
        qint64 ultimo = -1, total = -1;
        const ResultadoDe<Contagem> ex =
            exporta(db, caminho, ModMain::ctx().iCodUtil, [&](qint64 f, qint64 t) { ultimo = f; total = t; });
        OVINTRA_VERIFICA(ex);
        QCOMPARE(ex->cabecalhos, 2);
        QCOMPARE(ex->linhas, 4);
        QCOMPARE(ex->movimentos, 3);
        QCOMPARE(ultimo, 9);
        QCOMPARE(total, 9);

        esvazia(db);
        const ResultadoDe<Contagem> im = e.importa(caminho);
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), 9);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testetroca::linhasDaTroca(db, tabelas().at(i)), antes[i]);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE ObsCCO = ?"), {kObs}).toInt(), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE Obs = ? AND NOME_CLIENTE_S = ?"),
                                    {kObs, kNomeCliente}).toInt(), 2);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE DESIGNACAO_LS = ?"), {kDesignacao}).toInt(), 2);

        const Contas depois = contas(db);
        OVINTRA_RECUSA(e.importa(caminho),
                       QString::fromUtf8("A empresa já tem documentos com estes tipos e números:\n") + numeros.join(QStringLiteral(", "))
                           + QString::fromUtf8("\nNada foi importado."));
        QCOMPARE(contas(db), depois);
    }

    // A file the import refuses leaves the company untouched, even where rows before the fault
    // were already read; the same file without the fault is taken.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("esperado");   // the start of the refusal; empty: accepted
        const QString nada = QString::fromUtf8("Nada foi importado.");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            auto linha = [&](const char* nome) { return (t + QLatin1Char(' ') + QLatin1String(nome)).toLocal8Bit(); };
            QTest::newRow(linha("aceite")) << t << ficheiro() << QString();
            const QByteArray inteiro = ficheiro();
            QTest::newRow(linha("truncado")) << t << inteiro.left(inteiro.size() - 30)
                                             << QString::fromUtf8("O ficheiro não é um XML válido");
            QTest::newRow(linha("coluna desconhecida"))
                << t << ficheiro({.linha = "<NAO_EXISTE>1</NAO_EXISTE>"})
                << QString::fromUtf8("A tabela vrellinstk da empresa não tem a coluna NAO_EXISTE. ") + nada;
            QTest::newRow(linha("nome que não é identificador"))
                << t << ficheiro({.lancamento = "<MV_VAL-1>1</MV_VAL-1>"})
                << QString::fromUtf8("A tabela vrelmov da empresa não tem a coluna MV_VAL-1. ") + nada;
            QTest::newRow(linha("número com texto"))
                << t << ficheiro({.lancamento = "<MV_TRG>um</MV_TRG>"})
                << QString::fromUtf8("O valor \"um\" não cabe na coluna MV_TRG da tabela vrelmov. ") + nada;
            QTest::newRow(linha("data inválida"))
                << t << ficheiro({.lancamento = "<MV_DTV>2024-02-30</MV_DTV>"})
                << QString::fromUtf8("O valor \"2024-02-30\" não cabe na coluna MV_DTV da tabela vrelmov. ") + nada;
            QTest::newRow(linha("DTD"))
                << t
                << ficheiro({.prologo = "<!DOCTYPE ExportacaoDados [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n",
                             .cabecalho = "<Obs>&e;</Obs>"})
                << QString::fromUtf8("O ficheiro tem uma declaração de tipo de documento (DTD)");
            QTest::newRow(linha("entidade por declarar"))
                << t << ficheiro({.lancamento = "<ObsCCO>&e;</ObsCCO>"}) << QString::fromUtf8("O ficheiro");
            QTest::newRow(linha("tabela desconhecida"))
                << t << ficheiro({.fim = "<vrelter><CODTER>9</CODTER></vrelter>\n"})
                << QString::fromUtf8("O ficheiro tem linhas da tabela vrelter, que não se importa. ") + nada;
            QTest::newRow(linha("linha sem cabeçalho"))
                << t << ficheiro({.fim = "<vrellinstk><CAB_NUMERO>51</CAB_NUMERO><CAB_LINHA>1</CAB_LINHA></vrellinstk>\n"})
                << QString::fromUtf8("Uma linha de documento do ficheiro não vem depois do seu cabeçalho. ") + nada;
            QTest::newRow(linha("outra raiz")) << t << QByteArray("<?xml version=\"1.0\"?><Outra/>")
                                               << QString::fromUtf8("O ficheiro não é uma exportação de dados deste programa. ") + nada;
            // The same checks on every kind: SQLite would keep these.
            QTest::newRow(linha("texto maior do que a coluna"))
                << t << ficheiro({.lancamento = "<MV_DI>" + QByteArray(51, 'x') + "</MV_DI>"})
                << QString::fromUtf8("O valor \"") + QString(51, QLatin1Char('x')) + QString::fromUtf8("\" não cabe");
            QTest::newRow(linha("montante enorme"))
                << t << ficheiro({.lancamento = "<MV_VALI_AB>-1e30</MV_VALI_AB>"})
                << QString::fromUtf8("O valor \"-1e30\" não cabe na coluna MV_VALI_AB da tabela vrelmov. ") + nada;
            // Refused as it is read, never gathered whole.
            QTest::newRow(linha("texto enorme"))
                << t << ficheiro({.cabecalho = "<NOME_CLIENTE_S>" + QByteArray(4 << 20, 'x') + "</NOME_CLIENTE_S>"})
                << QString::fromUtf8("O ficheiro tem um valor mais longo do que qualquer coluna admite. ") + nada;

            // The invoice's posting is the one its save makes, once.
            QTest::newRow(linha("lançamento de outro vencimento"))
                << t << ficheiro({.lancamento = "<MV_DTV>2024-03-02</MV_DTV>"})
                << QString::fromUtf8("O lançamento do documento 1/900 no ficheiro não é o que a gravação do documento faz: "
                                     "vencimento 02-03-2024 no ficheiro, 01-02-2024 pelo programa. ")
                       + nada;
            // Due by the header's payment condition (2: 30 days).
            QTest::newRow(linha("lançamento a 30 dias"))
                << t << ficheiro({.cabecalho = "<CONDPAG_S>2</CONDPAG_S>", .lancamento = "<MV_DTV>2024-03-02</MV_DTV>"})
                << QString();
            QTest::newRow(linha("lançamento a 30 dias vencido na data"))
                << t << ficheiro({.cabecalho = "<CONDPAG_S>2</CONDPAG_S>"})
                << QString::fromUtf8("O lançamento do documento 1/900 no ficheiro não é o que a gravação do documento faz: "
                                     "vencimento 01-02-2024 no ficheiro, 02-03-2024 pelo programa. ")
                       + nada;
            QTest::newRow(linha("lançamento a crédito noutra moeda"))
                << t << ficheiro({.lancamento = "<MV_TRG>1</MV_TRG><MV_MOEDA>2</MV_MOEDA>"})
                << QString::fromUtf8("O lançamento do documento 1/900 no ficheiro não é o que a gravação do documento faz: "
                                     "lado crédito no ficheiro, débito pelo programa; moeda 2 no ficheiro, 1 pelo programa. ")
                       + nada;
            QTest::newRow(linha("dois lançamentos"))
                << t
                << ficheiro({.fim = "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>2</MV_MES><MV_DATA>2024-02-01"
                                    "</MV_DATA><MV_CDL>1001</MV_CDL><MV_DO>900</MV_DO><MV_TRG>0</MV_TRG><MV_VAL>10.5</MV_VAL>"
                                    "<MV_MOEDA>1</MV_MOEDA><MV_DTV>2024-02-01</MV_DTV></vrelmov>\n"})
                << QString::fromUtf8("O ficheiro tem dois lançamentos do documento 1/900. ") + nada;
            // A row with the invoices' current-account type that names no document of the file
            // (the entry window makes none of that type): a posting no save makes, refused, as is
            // a posting of an invoice the file does not hold, of any amount.
            QTest::newRow(linha("movimento manual do tipo das facturas"))
                << t
                << ficheiro({.fim = "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_DATA>2024-02-01</MV_DATA>"
                                    "<MV_CDL>1001</MV_CDL><MV_DO>901</MV_DO><MV_VAL>3</MV_VAL></vrelmov>\n"})
                << QString::fromUtf8("O movimento 1001/901 do terceiro CLI 1 é um lançamento do documento 1/901, que o "
                                     "ficheiro não traz. ") + nada;
            QTest::newRow(linha("lançamento de uma factura que o ficheiro não traz"))
                << t
                << ficheiro({.fim = "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>1</MV_MES><MV_DATA>2024-01-10"
                                    "</MV_DATA><MV_CDL>1001</MV_CDL><MV_DO>1</MV_DO><MV_TRG>0</MV_TRG><MV_VAL>999999</MV_VAL>"
                                    "<MV_MOEDA>1</MV_MOEDA></vrelmov>\n"})
                << QString::fromUtf8("O movimento 1001/1 do terceiro CLI 1 é um lançamento do documento 1/1, que o "
                                     "ficheiro não traz. ") + nada;
            QTest::newRow(linha("lançamento de documento anulado"))
                << t << ficheiro({.cabecalho = "<MARCA_S>1</MARCA_S>"})
                << QString::fromUtf8("O movimento 1001/900 do terceiro CLI 1 é um lançamento do documento 1/900, que a sua "
                                     "gravação não lança. ")
                       + nada;

            // Settling rows are a receipt's lines', or an immediate settlement, through the open
            // items.
            QTest::newRow(linha("liquidação sem documento"))
                << t
                << ficheiro({.fim = recibo({"1"}) + "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_CDL>1007</MV_CDL>"
                                                    "<MV_DO>R1</MV_DO><MV_NCDL_AB>1001</MV_NCDL_AB><MV_VAL>1</MV_VAL></vrelmov>\n"})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 é de liquidação, mas não indica o documento que liquida. ")
                       + nada;
            QTest::newRow(linha("liquidação de documento inexistente"))
                << t << ficheiro({.fim = recibo({"1"}, "901") + liquida("1", "1007", "R1", "901")})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 liquida o documento 1/901, que não existe na "
                                     "empresa nem no ficheiro. ")
                       + nada;
            QTest::newRow(linha("liquidação acima do aberto"))
                << t << ficheiro({.fim = recibo({"6", "4.51"}) + liquida("6") + liquida("4.51")})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 liquida 4,51 do documento 1/900, mais do que "
                                     "está em aberto (4,50). ")
                       + nada;
            QTest::newRow(linha("liquidação de recibo inexistente"))
                << t << ficheiro({.fim = liquida("1", "1007", "R9")})
                << QString::fromUtf8("O movimento 1007/R9 do terceiro CLI 1 liquida o documento 1/900 pelo documento 7/R9, "
                                     "que não está no ficheiro nem na empresa. ")
                       + nada;
            QTest::newRow(linha("liquidação por recibo anulado"))
                << t << ficheiro({.fim = recibo({"1"}, "900", "1") + liquida("1")})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 liquida o documento 1/900 pelo documento 7/R1, "
                                     "que está anulado. ")
                       + nada;
            QTest::newRow(linha("liquidação de outro valor que a linha"))
                << t << ficheiro({.fim = recibo({"6"}) + liquida("5")})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 liquida 5,00 do documento 1/900, mas nenhuma "
                                     "linha do documento 7/R1 que o liquida tem esse valor sem o seu movimento. ")
                       + nada;
            QTest::newRow(linha("dois movimentos da mesma linha"))
                << t << ficheiro({.fim = recibo({"3"}) + liquida("3") + liquida("3")})
                << QString::fromUtf8("O movimento 1007/R1 do terceiro CLI 1 liquida 3,00 do documento 1/900, mas nenhuma "
                                     "linha do documento 7/R1 que o liquida tem esse valor sem o seu movimento. ")
                       + nada;
            QTest::newRow(linha("liquidação de todo o aberto"))
                << t << ficheiro({.fim = recibo({"6", "4.5"}) + liquida("6") + liquida("4.5")}) << QString();
            QTest::newRow(linha("liquidação imediata")) << t << ficheiro({.fim = liquidacaoImediata()}) << QString();
            // A row with the immediate settlement's type and number that is not the whole invoice on
            // its date is what a manual entry of that type makes, and is judged as one.
            QTest::newRow(linha("liquidação imediata de parte da factura"))
                << t << ficheiro({.fim = liquidacaoImediata("5")}) << QString();
            QTest::newRow(linha("liquidação imediata acima do aberto"))
                << t << ficheiro({.fim = liquidacaoImediata("11")})
                << QString::fromUtf8("O movimento 1/900 do terceiro CLI 1 liquida 11,00 do documento 1/900, mais do que "
                                     "está em aberto (10,50). ")
                       + nada;
            QTest::newRow(linha("liquidação imediata duas vezes"))
                << t << ficheiro({.fim = liquidacaoImediata() + liquidacaoImediata()})
                << QString::fromUtf8("O movimento 1/900 do terceiro CLI 1 liquida 10,50 do documento 1/900, mais do que "
                                     "está em aberto (0,00). ")
                       + nada;
            QTest::newRow(linha("liquidação imediata de outro tipo"))
                << t << ficheiro({.fim = liquidacaoImediata().replace("<MV_CDL>1</MV_CDL>", "<MV_CDL>2</MV_CDL>")})
                << QString::fromUtf8("O movimento 2/900 do terceiro CLI 1 liquida o documento 1/900, mas não é de um recibo, "
                                     "de um documento de liquidação, de uma letra nem de um tipo de lançamento manual da "
                                     "empresa. ")
                       + nada;

            // A manual entry is what the entry window saves: judged by its own check.
            QTest::newRow(linha("lançamento manual de parte da factura")) << t << ficheiro({.fim = manual("4")}) << QString();
            QTest::newRow(linha("lançamento manual antes da factura"))
                << t << ficheiro({.fim = manual("4", "2024-01-31")})
                << QString::fromUtf8("O movimento 1/M1 do terceiro CLI 1 é um lançamento manual que a sua gravação recusa: A "
                                     "data do pagamento que está a lançar é anterior á data do documento a pagar!\n"
                                     "Lançamento não permitido! ")
                       + nada;
            QTest::newRow(linha("lançamento manual sem valor"))
                << t << ficheiro({.fim = manual("0")})
                << QString::fromUtf8("O movimento 1/M1 do terceiro CLI 1 no ficheiro não é o que o lançamento manual grava: "
                                     "valor 0,00 no ficheiro, 10,50 pelo programa. ")
                       + nada;
            QTest::newRow(linha("lançamento manual do lado da factura"))
                << t << ficheiro({.fim = manual("4", "2024-02-05", "0")})
                << QString::fromUtf8("O movimento 1/M1 do terceiro CLI 1 no ficheiro não é o que o lançamento manual grava: "
                                     "lado débito no ficheiro, crédito pelo programa; valor 4,00 no ficheiro, 10,50 pelo programa. ")
                       + nada;

            // A bill is what the bill window saves, whole: its own row and its settling rows.
            QTest::newRow(linha("letra")) << t << ficheiro({.fim = letra("9001", "L1", "4", {"4"})}) << QString();
            QTest::newRow(linha("reforma antes da letra que liquida"))
                << t
                << ficheiro({.fim = letra("9003", "R1", "1.5", {"1.5"}, "9001", "L1", "2024-02-03")
                                    + letra("9001", "L1", "10.5", {"6", "4.5"})})
                << QString();
            QTest::newRow(linha("letra acima do aberto"))
                << t << ficheiro({.fim = letra("9001", "L1", "11", {"6", "5"})})
                << QString::fromUtf8("O movimento 9001/L1 do terceiro CLI 1 é de uma letra que a sua gravação recusa: O valor "
                                     "recebido do documento FT 900 (11,00) é superior ao seu valor pendente (10,50).\r"
                                     "Este documento não será gravado. ")
                       + nada;
            // The bill's settling row alone: its rows after those of the bill without lines.
            QTest::newRow(linha("letra sem movimento próprio"))
                << t << ficheiro({.fim = letra("9001", "L1", "4", {"4"}).mid(letra("9001", "L1", "4", {}).size())})
                << QString::fromUtf8("O movimento 9001/L1 do terceiro CLI 1 é de uma letra cujo movimento próprio não está no "
                                     "ficheiro. ")
                       + nada;
            QTest::newRow(linha("letra de outro mês"))
                << t << ficheiro({.fim = letra("9001", "L1", "4", {"4"}).replace("<MV_MES>2</MV_MES>", "<MV_MES>3</MV_MES>")})
                << QString::fromUtf8("O movimento 9001/L1 do terceiro CLI 1 no ficheiro não é o que a gravação da letra faz: "
                                     "mês 3 no ficheiro, 2 pelo programa. ")
                       + nada;
            QTest::newRow(linha("letra negativa"))
                << t << ficheiro({.fim = letra("9001", "L1", "4", {"-4"})})
                << QString::fromUtf8("O movimento 9001/L1 do terceiro CLI 1 liquida um valor negativo (-4,00) do documento "
                                     "1/900. ")
                       + nada;
            QTest::newRow(linha("letra de clientes que liquida um fornecedor"))
                << t << ficheiro({.fim = letra("9001", "L1", "4", {"4"}, "1001", "900", "2024-02-01", "FOR")})
                << QString::fromUtf8("O movimento 9001/L1 do terceiro FOR 1 liquida o documento 1/900 por uma letra de "
                                     "clientes, mas FOR não é um tipo de terceiro de clientes. ")
                       + nada;

            // A document's totals are its lines': 2.5 x 2.00 at 23 % is 5.00 + 1.15.
            const QByteArray linhaComPreco = "<PRECO_LS>2</PRECO_LS><IVA_LS>23</IVA_LS>";
            const QByteArray escalao23 = "<TOTINC_TD>5</TOTINC_TD><TOTIVA_TD>1.15</TOTIVA_TD><ILIQ_TD>5</ILIQ_TD>"
                                         "<TBINC_TD_1>5</TBINC_TD_1><TBTAX_TD_1>23</TBTAX_TD_1><TBIVA_TD_1>1.15</TBIVA_TD_1>";
            QTest::newRow(linha("total que não é o das linhas"))
                << t
                << ficheiro({.totais = "<LIQU_TD>999999</LIQU_TD>" + escalao23,
                             .preco = linhaComPreco,
                             .valor = "999999"})
                << QString::fromUtf8("O cabeçalho do documento 1/900 no ficheiro não é o que a gravação do documento "
                                     "escreve: total 999\u00a0999,00 no ficheiro, 6,15 pelo programa. ")
                       + nada;
            QTest::newRow(linha("total das linhas"))
                << t
                << ficheiro({.totais = "<LIQU_TD>6.15</LIQU_TD>" + escalao23,
                             .preco = linhaComPreco,
                             .valor = "6.15"})
                << QString();
        }
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, esperado);
        OVINTRA_EMPRESA_TROCA(e, db, tipo);
        testsupport::DocumentoTeste d{1, QDate(2024, 1, 10), QStringLiteral("CLI"), 1};
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente")));
        d.linhas = {{QString(), QStringLiteral("Linha"), 1, 10}};
        QVERIFY(testsupport::gravaDocumento(db, d));
        const QStringList antes = testetroca::instantaneo(db);
        const Contas contasAntes = contas(db);

        const QString caminho = e.escreve(QStringLiteral("f.xml"), conteudo);
        QVERIFY(!caminho.isEmpty());
        const ResultadoDe<Contagem> r = e.importa(caminho);
        if (esperado.isEmpty()) {
            OVINTRA_VERIFICA(r);
            const QString texto = QString::fromLatin1(conteudo);
            QCOMPARE(contas(db), (Contas{contasAntes.cabecalhos + texto.count(QStringLiteral("<vrelcabstk>")),
                                         contasAntes.linhas + texto.count(QStringLiteral("<vrellinstk>")),
                                         contasAntes.movimentos + texto.count(QStringLiteral("<vrelmov>"))}));
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk l JOIN vrelcabstk h "
                                                           "ON h.CHAVE_CABECALHO = l.CAB_NUMERO WHERE h.NRDOC_S = '900'")).toDouble(),
                     2.5);
            return;
        }
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.texto()));
        QVERIFY2(r.recusa->texto.startsWith(esperado), qPrintable(r.recusa->texto));
        QCOMPARE(testetroca::instantaneo(db), antes);
    }

    // A document dated on or before the closing date (as the database holds it when the import
    // runs), a posting dated on or before it under a header after it, a file beyond the size
    // bound, and a user without the right to create documents: refused, nothing written.
    void recusasDoContexto_data() { testsupport::linhasTiposBD(); }
    void recusasDoContexto()
    {
        QFETCH(QString, tipo);
        OVINTRA_EMPRESA_TROCA(e, db, tipo);
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente")));
        const QString caminho = e.escreve(QStringLiteral("f.xml"), ficheiro());
        QVERIFY(!caminho.isEmpty());
        const Contas antes = contas(db);

        ContextoImportacao c = contexto(e);
        QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 2, 1)));
        const ResultadoDe<Contagem> fecho = importa(db, caminho, c);
        QVERIFY(fecho.recusado());
        QVERIFY2(fecho.recusa->texto.endsWith(QString::fromUtf8("\n1/900, movimento 900\nNada foi importado.")),
                 qPrintable(fecho.texto()));
        QCOMPARE(contas(db), antes);
        QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 1, 31)));
        const QString lancamentoAntes =
            e.escreve(QStringLiteral("g.xml"), ficheiro({.fim = "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_DATA>"
                                                               "2024-01-15</MV_DATA><MV_CDL>1001</MV_CDL><MV_DO>17</MV_DO>"
                                                               "<MV_VAL>3</MV_VAL></vrelmov>\n"}));
        QVERIFY(!lancamentoAntes.isEmpty());
        const ResultadoDe<Contagem> movimento = importa(db, lancamentoAntes, c);
        QVERIFY(movimento.recusado());
        QVERIFY2(movimento.recusa->texto.endsWith(QString::fromUtf8("\nmovimento 17\nNada foi importado.")),
                 qPrintable(movimento.texto()));
        QCOMPARE(contas(db), antes);
        c.tamanhoMaximo = 100;
        OVINTRA_RECUSA(importa(db, caminho, c), QString::fromUtf8("O ficheiro é maior do que o admitido. Nada foi importado."));
        QCOMPARE(contas(db), antes);

        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (?, 0, 4, 1, 0, 0)"),
                        {ModMain::ctx().iCodUtil});
        OVINTRA_RECUSA(e.importa(caminho), QString::fromUtf8("Você não tem permissão para criar documentos!"));
        QCOMPARE(contas(db), antes);
    }

    // Receipts imported one after another: the first settles part of the invoice; a second
    // receipt for more than is left open, and the first receipt's movement again (its line has
    // its movement already), are refused, nothing written.
    void liquidacaoDuasVezes_data() { testsupport::linhasTiposBD(); }
    void liquidacaoDuasVezes()
    {
        QFETCH(QString, tipo);
        OVINTRA_EMPRESA_TROCA(e, db, tipo);
        // The customer, whose currency the receipts' movements are in.
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente")));
        const auto soMovimentos = [](const QByteArray& corpo) {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportacaoDados versao=\"1\">\n" + corpo
                   + "</ExportacaoDados>\n";
        };
        const QString documento = e.escreve(QStringLiteral("d.xml"), ficheiro());
        const QString primeiro =
            e.escreve(QStringLiteral("r7.xml"), soMovimentos(recibo({"7.5"}, "900", "0", "R7") + liquida("7.5", "1007", "R7")));
        const QString segundo =
            e.escreve(QStringLiteral("r8.xml"), soMovimentos(recibo({"7.5"}, "900", "0", "R8") + liquida("7.5", "1007", "R8")));
        const QString denovo = e.escreve(QStringLiteral("m7.xml"), soMovimentos(liquida("7.5", "1007", "R7")));
        QVERIFY(!documento.isEmpty() && !primeiro.isEmpty() && !segundo.isEmpty() && !denovo.isEmpty());
        OVINTRA_VERIFICA(e.importa(documento));
        OVINTRA_VERIFICA(e.importa(primeiro));
        const QStringList antes = testetroca::instantaneo(db);
        OVINTRA_RECUSA(e.importa(segundo),
                       QString::fromUtf8("O movimento 1007/R8 do terceiro CLI 1 liquida 7,50 do documento 1/900, mais do "
                                         "que está em aberto (3,00). Nada foi importado."));
        QCOMPARE(testetroca::instantaneo(db), antes);
        OVINTRA_RECUSA(e.importa(denovo),
                       QString::fromUtf8("O movimento 1007/R7 do terceiro CLI 1 liquida 7,50 do documento 1/900, mas nenhuma "
                                         "linha do documento 7/R7 que o liquida tem esse valor sem o seu movimento. Nada foi "
                                         "importado."));
        QCOMPARE(testetroca::instantaneo(db), antes);
    }

    // An import of invoices beside a desk saving invoices of the same type: no number is given
    // twice (the import takes its numbers through the type's counter, or is refused when a
    // number is taken), and every invoice keeps its own posting.
    void importacaoAoLadoDeGravacoes_data() { testsupport::linhasTiposBD(); }
    void importacaoAoLadoDeGravacoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_EMPRESA_TROCA(e, db, tipo);
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente"))));
        // One invoice saved first: its number shows the type's form, which the file follows.
        testsupport::DocumentoTeste primeiro{1, QDate(2024, 1, 10), QStringLiteral("CLI"), 1};
        primeiro.linhas = {{QString(), QStringLiteral("Linha"), 1, 10}};
        QVERIFY(testsupport::gravaDocumento(db, primeiro));
        const qint64 base = ModBD::valorNumerico(primeiro.numeroGuardado);
        const QString prefixo = primeiro.numeroGuardado.left(primeiro.numeroGuardado.size()
                                                              - QString::number(base).size());
        constexpr int kDocumentos = 15;
        QStringList numeros;
        for (int n = 1; n <= kDocumentos; ++n)
            numeros << prefixo + QString::number(base + 2 * n);
        const QString caminho = e.escreve(QStringLiteral("i.xml"), testetroca::ficheiroFacturas(numeros));
        QVERIFY(!caminho.isEmpty());

        QStringList erros;
        Resultado importacao;
        const ContextoImportacao c = contexto(e);
        QVERIFY(testsupport::emParalelo(
            {[&] {
                 testsupport::OutraSecretaria outra(QStringLiteral("importa"));
                 if (!outra.aberta()) {
                     erros << outra.erro();
                     return;
                 }
                 importacao = importa(outra.bd(), caminho, c);
             },
             [&] {
                 testsupport::OutraSecretaria outra(QStringLiteral("grava"));
                 if (!outra.aberta()) {
                     erros << outra.erro();
                     return;
                 }
                 for (int n = 0; n < kDocumentos; ++n) {
                     testsupport::DocumentoTeste d{1, QDate(2024, 1, 10), QStringLiteral("CLI"), 1};
                     d.linhas = {{QString(), QStringLiteral("Linha"), 1, 10}};
                     if (Resultado r = testsupport::tentaGravarDocumento(outra.bd(), d); !r)
                         erros << r.mensagem;
                 }
             }}));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
        QVERIFY2(importacao || (importacao.recusado()
                                && importacao.texto().startsWith(QString::fromUtf8("A empresa já tem documentos"))),
                 qPrintable(importacao.texto()));
        const int cabecalhos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1"));
        QCOMPARE(cabecalhos, 1 + kDocumentos + (importacao ? kDocumentos : 0));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(DISTINCT NRDOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = 1")),
                 cabecalhos);
        // Each invoice has one posting of its own.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE h.TIPO_DOC_S = 1 AND "
                                                       "(SELECT COUNT(*) FROM vrelmov m WHERE m.MV_CDL = 1001 "
                                                       "AND m.MV_DO = h.NRDOC_S) <> 1")),
                 0);
    }

    // Invoices that other routines write, exported and imported into the company emptied: the
    // delivery notes integrated into invoices (lines copied, and one line per VAT rate), a note
    // transformed into an invoice with its note's number and a text line added, and a monthly
    // fee billed. Each is judged through the document save and comes back the same but for its
    // key.
    void idaEVoltaDeOutrasGravacoes_data() { testetroca::linhasTiposEChaves(); }
    void idaEVoltaDeOutrasGravacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        testeguias::Guias g;
        QVERIFY(testeguias::prepara(db, guid, g));
        IntegracaoGuias::Escolhas detalhada = testeguias::escolhas(IntegracaoGuias::Modo::Detalhada);
        detalhada.lAoTerceiro = 1;
        OVINTRA_VERIFICA(IntegracaoGuias::integra(db, detalhada, testeguias::contexto(guid)));
        IntegracaoGuias::Escolhas global = testeguias::escolhas(IntegracaoGuias::Modo::Global);
        global.lDoTerceiro = 2;
        global.lAoTerceiro = 2;
        OVINTRA_VERIFICA(IntegracaoGuias::integra(db, global, testeguias::contexto(guid)));
        Transformacao::Escolhas t;
        t.iTipoOrigem = testeguias::kGuia;
        t.iTipoDestino = testeguias::kFactura;
        t.dDe = QDate(2024, 3, 1);
        t.dAte = QDate(2024, 3, 31);
        t.bColocaGuia = true;
        t.sLinhaExtra = QStringLiteral("Texto acrescentado");
        Transformacao::Contexto ct;
        ct.dDataTrabalho = QDate(2024, 4, 2);
        ct.iCodUtil = 1;
        ct.bChavesGuid = guid;
        ct.dtAgora = QDateTime(QDate(2024, 4, 2), QTime(9, 0));
        const ResultadoDe<std::optional<Transformacao::LinhaResultado>> transformado =
            Transformacao::transformaDoc(db, g.notas[3].chave, t, ct);
        OVINTRA_VERIFICA(transformado);
        QVERIFY(transformado->has_value());
        // A customer's monthly fee of 25,00 (article SRV at 23 %), billed with a text line.
        Artigos::Artigo srv = testsupport::artigo(QStringLiteral("SRV"), QString::fromUtf8("Assistência"));
        srv.iva = 23;
        QVERIFY(testsupport::gravaArtigo(db, srv));
        Terceiros::Ficha cliente = testsupport::terceiro(QStringLiteral("CLI"), 5, QStringLiteral("Epsilon"));
        cliente.condicoes = 2;
        cliente.avenca.periodo = Avencas::Mensal;
        cliente.avenca.valor = 25;
        cliente.avenca.artigo = QStringLiteral("SRV");
        QVERIFY(testsupport::gravaTerceiro(db, cliente));
        Avencas::Escolhas a;
        a.dData = QDate(2024, 4, 15);
        a.iTipoAvenca = Avencas::Mensal;
        a.iTipoDoc = testeguias::kFactura;
        a.sTipoTer = QStringLiteral("CLI");
        a.lDoCliente = 5;
        a.lAoCliente = 5;
        a.sTexto = QString::fromUtf8("Serviços de Abril");
        Avencas::Contexto ca;
        ca.iCodUtil = 1;
        ca.bChavesGuid = guid;
        ca.dtAgora = QDateTime(QDate(2024, 4, 15), QTime(9, 30));
        const Avencas::ResultadoGeracao avencas = Avencas::gera(db, a, ca);
        OVINTRA_VERIFICA(avencas);
        QCOMPARE(avencas.documentos.size(), std::size_t(1));
        QVERIFY(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1")) >= 4);

        QStringList antes[3];
        for (int i = 0; i < 3; ++i)
            antes[i] = testetroca::linhasDaTroca(db, tabelas().at(i));
        const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("outras.xml"));
        OVINTRA_VERIFICA(ex);
        esvazia(db);
        const ResultadoDe<Contagem> im = e.importa(e.caminho(QStringLiteral("outras.xml")));
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testetroca::linhasDaTroca(db, tabelas().at(i)), antes[i]);
    }

    // Outside test: delivery notes numbered by hand (a note's identity is its number with its
    // party and date), customer 1's notes 10 in warehouse 1 and 11 in warehouse 2 integrated
    // into one invoice (its header at 10's warehouse, the line naming 11 at 11's). The file is
    // imported into a company that has a note 11 of its own in warehouse 1, of another customer
    // or of customer 1 on another day: the invoice is the integration's, and its line naming 11
    // stands at the warehouse of the file's 11, not of the company's other note of that number.
    void notaNumeradaAMaoNoutroArmazem_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("outroCliente");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool guid : {false, true})
                for (bool outro : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: 11 %3").arg(t, guid ? QStringLiteral(" guid") : QString(),
                                                                             outro ? QStringLiteral("de outro cliente")
                                                                                   : QStringLiteral("noutro dia"))))
                        << t << guid << outro;
    }
    void notaNumeradaAMaoNoutroArmazem()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, outroCliente);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        testsupport::DocumentoTeste g0, g1;
        QVERIFY(integraNotasDeDoisArmazens(db, guid, true, g0, g1));

        OVINTRA_VERIFICA(e.exporta(QStringLiteral("guias.xml")));
        esvazia(db);
        // The company's own 11 in warehouse 1, ahead of any header the import writes.
        testsupport::DocumentoTeste outra = outroCliente ? notaA1(2, QDate(2024, 3, 6), QStringLiteral("11"), 1, guid)
                                                         : notaA1(1, QDate(2024, 2, 20), QStringLiteral("11"), 1, guid);
        QVERIFY(testsupport::gravaDocumento(db, outra));
        if (guid) {
            const QString baixa = QStringLiteral("{00000000-0000-4000-8000-000000000001}");
            QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET CAB_NUMERO = ? WHERE CAB_NUMERO = ?"),
                                         {baixa, outra.chave}));
            QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET CHAVE_CABECALHO = ? WHERE CHAVE_CABECALHO = ?"),
                                         {baixa, outra.chave}));
        }
        const ResultadoDe<Contagem> im = e.importa(e.caminho(QStringLiteral("guias.xml")));
        QVERIFY2(im.ok, qPrintable(im.texto()));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {testeguias::kFactura}),
                 1);
    }

    // Outside test: customer 1's notes 10 in warehouse 1 and 11 in warehouse 2 integrated into
    // one invoice, which is then cancelled (its links go: the notes are free again). Note 11 is
    // then changed to warehouse 1 by its editor, or cancelled and deleted for good from the
    // recycle bin; or, the invoice standing, note 11 is changed to warehouse 1 by its editor
    // (whose save asks nothing of its links). The invoice keeps its line naming 11 at
    // warehouse 2, as the integration wrote it; the untouched export of that company imports
    // whole into the company emptied (as it does with nothing changed).
    void notaMudadaAposIntegracao_data()
    {
        testetroca::linhasTiposChavesCasos("caso", {{NotaIntacta, "nada mudado"},
                                                    {NotaMudada, "nota mudada de armazém"},
                                                    {NotaEliminada, "nota eliminada"},
                                                    {NotaMudadaComFacturaEmVigor, "nota mudada, factura em vigor"}});
    }
    void notaMudadaAposIntegracao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        testsupport::DocumentoTeste g0, g1;
        QVERIFY(integraNotasDeDoisArmazens(db, guid, false, g0, g1));
        const QVariant factura = testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"),
                                                    {testeguias::kFactura});
        QVERIFY(!factura.isNull());
        const auto anula = [&](const QVariant& chave, int tipoDoc) {
            Movimentos::PedidoAnulacao p;
            p.vChave = chave;
            p.iTipoDoc = tipoDoc;
            p.iCodUtil = 1;
            const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
            return a.ok && a.bAnulado;
        };
        if (caso == NotaMudada || caso == NotaEliminada)
            QVERIFY(anula(factura, testeguias::kFactura));
        if (caso == NotaEliminada) {
            QVERIFY(anula(g1.chave, testeguias::kGuia));
            Reciclagem::Pedido r;
            r.vChave = g1.chave;
            r.perfil = QStringLiteral("ADMIN");
            r.iCodUtil = 1;
            const Reciclagem::ResultadoEliminacao apagada =
                Reciclagem::elimina(db, r, [](const Prompt::Mensagem&) { return true; }, QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
            QVERIFY2(apagada.ok && apagada.bEliminado, qPrintable(apagada.texto()));
        } else if (caso != NotaIntacta) {
            // Its editor: loaded, moved to warehouse 1 and saved.
            Movimentos::DocumentoMovimento d;
            d.iTipoDoc = testeguias::kGuia;
            d.vChave = g1.chave;
            const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), g1.chave, testeguias::kGuia, false, 2);
            QVERIFY(lido && *lido);
            d.aplica(**lido);
            d.iTipoDoc = testeguias::kGuia;
            d.iTipoMov = Movimentos::MovSaidas;
            d.cabecalho.iArmazem = 1;
            Movimentos::ContextoGravacao ctx;
            ctx.iCodUtil = 1;
            ctx.bChavesGuid = guid;
            ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
            OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, ctx));
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ARMAZEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {g1.chave}).toInt(),
                     1);
        }

        const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("anulada.xml"));
        OVINTRA_VERIFICA(ex);
        esvazia(db);
        const ResultadoDe<Contagem> im = e.importa(e.caminho(QStringLiteral("anulada.xml")));
        QVERIFY2(im.ok, qPrintable(im.texto()));
        QCOMPARE(im->total(), ex->total());
    }

    // A file the import cannot open (none, a folder) and a file the export cannot make (in a
    // folder that is not there) are told in the user's words, never the system's.
    void ficheiros_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("importar nenhum") << QStringLiteral("nenhum");
        QTest::newRow("importar uma pasta") << QStringLiteral("pasta");
        QTest::newRow("exportar sem pasta") << QStringLiteral("semPasta");
    }
    void ficheiros()
    {
        QFETCH(QString, caso);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QTemporaryDir dir;
        if (caso == QLatin1String("semPasta")) {
            const QString caminho = dir.filePath(QStringLiteral("nenhuma/troca.xml"));
            const ResultadoDe<Contagem> r = exporta(db, caminho, ModMain::ctx().iCodUtil);
            QVERIFY(!r.ok);
            QCOMPARE(r.mensagem, QString::fromUtf8("Não foi possível criar o ficheiro %1: a pasta não existe.")
                                     .arg(QDir::toNativeSeparators(caminho)));
            return;
        }
        const QString caminho = caso == QLatin1String("pasta") ? dir.path() : dir.filePath(QStringLiteral("nenhum.xml"));
        const ResultadoDe<Contagem> r = importa(db, caminho, contexto(e));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem, QString::fromUtf8("Não foi possível abrir o ficheiro %1: %2.")
                                 .arg(QDir::toNativeSeparators(caminho),
                                      caso == QLatin1String("pasta") ? QString::fromUtf8("é uma pasta, não um ficheiro")
                                                                     : QString::fromUtf8("o ficheiro não existe")));
    }

    // Every line goes to the file once, in its header's creation order and by its own number
    // within its document, however many headers the export reads the lines of at a time; a line
    // that names no header (a statement typed in the SQL console can leave one) goes too, after
    // the others. The headers are stored in an order that is neither their keys' (of either form)
    // nor its opposite, and each document's lines in the opposite order of their numbers.
    void linhasPelaOrdemDosCabecalhos_data() { testetroca::linhasTiposEChaves(); }
    void linhasPelaOrdemDosCabecalhos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        constexpr int kCabecalhos = 1203;   // more than two of the export's readings of lines
        const auto linhasDe = [](int n) { return n % 3 + 1; };
        const auto guardado = [](int i) { return (i * 7) % kCabecalhos + 1; };   // the i-th header stored
        QStringList esperadas;
        {
            Dialecto::Transacao t(db);
            QVERIFY(t.activa());
            for (int i = 0; i < kCabecalhos; ++i)
                OVINTRA_EXECUTA(db,
                                Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                          QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S"),
                                                          QStringLiteral("?, ?, 1, ?")),
                                {testsupport::chaveTeste(guardado(i), guid), QDate(2024, 1, 10), QString::number(guardado(i))});
            QVariantList valores;
            int porInserir = 0;
            const auto insere = [&] {
                if (porInserir > 0)
                    OVINTRA_EXECUTA(db, Dialecto::insercaoMultipla(QStringLiteral("vrellinstk"),
                                                                   {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA")}, porInserir),
                                    valores);
                valores.clear();
                porInserir = 0;
            };
            // Each header's lines, and two of a header that is not there.
            for (int n = 1; n <= kCabecalhos + 1; ++n) {
                for (int l = n > kCabecalhos ? 2 : linhasDe(n); l >= 1; --l) {
                    valores << testsupport::chaveTeste(n, guid) << l;
                    if (++porInserir == 100)
                        insere();
                }
            }
            insere();
            QVERIFY(t.confirma());
        }
        for (int i = 0; i < kCabecalhos; ++i)
            for (int l = 1; l <= linhasDe(guardado(i)); ++l)
                esperadas << QStringLiteral("%1/%2").arg(testsupport::chaveTeste(guardado(i), guid).toString()).arg(l);
        for (int l = 1; l <= 2; ++l)
            esperadas << QStringLiteral("%1/%2").arg(testsupport::chaveTeste(kCabecalhos + 1, guid).toString()).arg(l);

        const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("ordem.xml"));
        OVINTRA_VERIFICA(ex);
        QCOMPARE(ex->cabecalhos, qint64(kCabecalhos));
        QCOMPARE(ex->linhas, qint64(esperadas.size()));
        QStringList lidas;
        for (const testetroca::Elemento& el : testetroca::elementos(testetroca::le(e.caminho(QStringLiteral("ordem.xml")))))
            if (el.tabela == QLatin1String("vrellinstk"))
                lidas << testetroca::coluna(el, QStringLiteral("CAB_NUMERO")) + QLatin1Char('/') + testetroca::coluna(el, QStringLiteral("CAB_LINHA"));
        QCOMPARE(lidas, esperadas);
    }

    // A text holding a character XML cannot carry is refused by the export, which leaves no
    // file and an existing one as it was.
    void exportaCaracterInvalido()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_VAL, ObsCCO) "
                                           "VALUES (1, 'CLI', 1, ?, 1, ?)"),
                        {QDate(2024, 1, 1), QStringLiteral("a\x01z")});
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("f.xml"));
        QVERIFY(escreve(caminho, "anterior"));
        OVINTRA_RECUSA(exporta(db, caminho, ModMain::ctx().iCodUtil),
                       QString::fromUtf8("A coluna ObsCCO de uma linha da tabela vrelmov tem caracteres que o ficheiro XML "
                                         "não admite. Nada foi exportado."));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("anterior"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstExportacaoDados)

} // namespace tst_exportacaodados
#include "tst_exportacaodados.moc"
