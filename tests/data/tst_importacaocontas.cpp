// The data exchange keeps the books whole: an import replays every document of a file through
// the save that writes it. A company of sales and purchases, receipts and payments saved by the
// program is exported; the file's documents are taken out of the company and others saved in
// their place. Each forged copy of the export (a posting that is not the one its document's save
// makes, or none; a settling movement of no receipt, of a receipt that does not settle that item,
// or of a negative amount; a manual entry that settles more than is open, another party's
// document or a negative amount; header totals that are not their lines') is refused naming the
// document or the movement, and leaves every row of the company as it was; the export untouched
// then imports whole. A company of every kind of row (a sale, a purchase, a receipt, a payment,
// a settlement document, a manual entry, an opening balance, a bill, a stock exit) exported:
// every column of each of its rows changed in turn is refused naming its document, or stored as
// the file gives it; the forged files (and a party disabled, a right denied, a party's
// currency changed) each refused with the file's side told from the program's; an older
// program's opening balance taken as the entry window writes it. Exported and imported into the
// company emptied, receipts, settlement documents, an immediate settlement, manual entries and
// bills come back as they were, and so do balances, open items, stock and the documents journal
// after the currency table's rate and a party's currency changed. A user from whom a document
// type is hidden gets no file.
// OVINTRA_USES_MARIADB
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"
#include "TrocaTeste.h"
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/Esquema.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/VerificacaoStock.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/listagens/DiarioDocumentos.h"
#include "platform/relatorios/Documento.h"
#include "support/ListagensTeste.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/letras/Letras.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "data/regras/Permissao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

namespace tst_importacaocontas {

using namespace ExportacaoDados;
using testetroca::canonicas;
using testetroca::coluna;
using testetroca::comColuna;
using testetroca::Elemento;
using testetroca::elementos;
using testetroca::exportado;
using testetroca::expressaoColuna;
using testetroca::ficheiroDe;
using testetroca::le;
using testetroca::mudado;

// ---- A company saved by the program ------------------------------------------------------------

// One side of the books: sales (customers, invoices of type 1, receipts of type 7) or purchases
// (suppliers, invoices of type 11, payments of type 14).
struct Lado {
    QString tipoTer;
    int factura = 0;
    int recibo = 0;
    QString textoRecibo;
};

const Lado& lado(bool compra)
{
    static const Lado vendas{QStringLiteral("CLI"), 1, 7, QStringLiteral("(RC ) Recibo")};
    static const Lado compras{QStringLiteral("FOR"), 11, 14, QStringLiteral("(PG ) Pagamento")};
    return compra ? compras : vendas;
}

// The numbers of one side: in the file an invoice and a receipt settling 20,00 of it; saved in
// the company afterwards two invoices and a receipt settling the first of them whole.
struct Numeros {
    QString factura, recibo;
    QString guardada1, guardada2, reciboGuardado;
};

const QDate kDataFacturas(2024, 3, 1);

// An invoice of 75,82 (61,64 at 23 %) of party 1, saved as the editor saves it.
bool guardaFactura(QSqlDatabase db, const Lado& l, bool guid, QString& numero)
{
    testsupport::DocumentoTeste d{l.factura, kDataFacturas, l.tipoTer, 1};
    d.chavesGuid = guid;
    d.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 61.64}};
    if (!testsupport::gravaDocumento(db, d))
        return false;
    numero = d.numeroGuardado;
    return true;
}

// A receipt (or payment) of party 1 settling the amount given of the invoice, saved as the
// receipt window saves it.
bool guardaRecibo(QSqlDatabase db, const Lado& l, bool guid, const QString& factura, double recebido, QString& numero)
{
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, l.tipoTer, 1);
    if (!itens) {
        QTest::qFail(qPrintable(itens.texto()), __FILE__, __LINE__);
        return false;
    }
    for (const Recibos::ItemPendente& i : *itens) {
        if (i.id.sNumero != factura)
            continue;
        Recibos::LinhaRecibo linha = Recibos::linhaDeItem(i);
        linha.dblRecebido = recebido;
        Recibos::ReciboAGravar r = testerec::recibo(1, {linha}, l.tipoTer);
        r.iTipoDoc = l.recibo;
        r.sTextoTipo = l.textoRecibo;
        r.bChavesGuid = guid;
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), r);
        if (!g) {
            QTest::qFail(qPrintable(QStringLiteral("receipt: ") + g.mensagem), __FILE__, __LINE__);
            return false;
        }
        numero = r.sNumero;
        return true;
    }
    QTest::qFail("the invoice is not open", __FILE__, __LINE__);
    return false;
}

// Customers and suppliers 1 and 2; both sides' file documents saved and exported to caminho;
// the exchanged tables emptied; both sides' company documents saved.
bool montaLivros(QSqlDatabase db, bool guid, const QString& caminho, Numeros numeros[2])
{
    for (const QString& t : {QStringLiteral("CLI"), QStringLiteral("FOR")})
        for (int cod : {1, 2})
            testerec::defineTerceiro(db, t, cod);
    for (int c = 0; c < 2; ++c) {
        Numeros& n = numeros[c];
        if (!guardaFactura(db, lado(c), guid, n.factura) || !guardaRecibo(db, lado(c), guid, n.factura, 20, n.recibo))
            return false;
    }
    const ResultadoDe<Contagem> ex = exporta(db, caminho, ModMain::ctx().iCodUtil);
    if (!ex) {
        QTest::qFail(qPrintable(QStringLiteral("export: ") + ex.mensagem), __FILE__, __LINE__);
        return false;
    }
    testetroca::esvazia(db);
    for (int c = 0; c < 2; ++c) {
        Numeros& n = numeros[c];
        if (!guardaFactura(db, lado(c), guid, n.guardada1) || !guardaFactura(db, lado(c), guid, n.guardada2)
            || !guardaRecibo(db, lado(c), guid, n.guardada1, 75.82, n.reciboGuardado))
            return false;
    }
    return true;
}

// A bill of party 1 of the side's kind (c.sKind) of the type, number and date, settling that much
// of the pending document pago, saved as the bill window saves it.
bool guardaLetra(QSqlDatabase db, const Lado& parte, int tipo, const QString& numero, const QDate& data,
                          const QString& pago, double recebido, const Letras::ContextoLetra& c)
{
    Letras::Letra l;
    l.iTipo = tipo;
    l.sNumero = numero;
    l.dData = data;
    l.dVencimento = data.addMonths(3);
    l.sTipoTer = parte.tipoTer;
    l.lCodTer = 1;
    l.sObs = QStringLiteral("Letra d'Ouro");
    const ResultadoDe<QList<Letras::PendenteLetra>> p = Letras::pendentesLetra(db, c.sKind, 1, {});
    if (!p) {
        QTest::qFail(qPrintable(p.texto()), __FILE__, __LINE__);
        return false;
    }
    for (const Letras::PendenteLetra& x : *p)
        if (x.sNumero == pago) {
            l.linhas << Letras::linhaDePendente(x);
            l.linhas.last().dblRecebido = recebido;
        }
    l.dblValor = Letras::valorLetra(l.linhas);
    if (l.linhas.size() != 1) {
        QTest::qFail("the bill's document is not pending", __FILE__, __LINE__);
        return false;
    }
    if (const Letras::ResultadoLetra r = Letras::gravaLetra(db, l, c); !r) {
        QTest::qFail(qPrintable(QStringLiteral("bill: ") + r.mensagem), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// ---- A company of every kind of row, and every column of each changed ---------------------

// The numbers of the documents of every kind, saved by the program: a sale of two rates (2 x 50,00
// at 23 % and 50,00 at 6 %: 176,00) and a purchase (75,82) of party 1; a receipt of 20,00 of the
// sale, a payment of 30,00 of the purchase, an opening balance (type 1, SI1) of 100,00, a
// settlement document of 10,00 of the sale and 5,00 of the opening balance, a manual entry (type
// 502, PAG1) of 5,00 of the sale, a customer's bill (9001, L1) of 15,00 of the sale, and a stock
// exit (type 22) of 6 of article A1. The sale is left open 126,00.
struct Livros {
    QString venda, compra, recibo, pagamento, liquidacao, saida;
};

const QDate kDataLetra(2024, 4, 15);

// Saves a manual entry as the entry window does.
bool guardaEntrada(QSqlDatabase db, bool guid, int tipo, const QString& numero, const QDate& data, double debito,
                   double credito, const QString& pago = {})
{
    ContasCorrentes::EntradaManual e;
    e.sTipoTer = QStringLiteral("CLI");
    e.lCodTer = 1;
    e.dData = data;
    e.iCdl = tipo;
    e.sNumero = numero;
    e.sNumInterno = QStringLiteral("int-") + numero;
    if (!pago.isEmpty()) {
        e.iCdlPago = 1001;
        e.sNumPago = pago;
    }
    e.dblDebito = debito;
    e.dblCredito = credito;
    e.dVencimento = data.addDays(30);
    e.sObs = QString::fromUtf8("à mão");
    ContasCorrentes::ContextoEntrada c;
    c.iCodUtil = ModMain::ctx().iCodUtil;
    c.bChavesGuid = guid;
    const ContasCorrentes::GravacaoEntrada g = ContasCorrentes::gravaEntrada(db, e, c);
    if (!g.ok || !g.bGravado) {
        QStringList textos{g.mensagem};
        for (const Prompt::Mensagem& m : g.verificacao.mensagens)
            textos << m.texto;
        QTest::qFail(qPrintable(QStringLiteral("entry: ") + textos.join(QLatin1Char(' '))), __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool montaTodos(QSqlDatabase db, bool guid, Livros& n)
{
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
    testeliq::defineTipo(db);
    testsupport::DocumentoTeste venda{1, kDataFacturas, QStringLiteral("CLI"), 1};
    venda.chavesGuid = guid;
    venda.linhas = {{QString(), QString::fromUtf8("Serviço"), 2, 50, 23}, {QString(), QStringLiteral("Livro"), 1, 50, 6}};
    if (!testsupport::gravaDocumento(db, venda))
        return false;
    n.venda = venda.numeroGuardado;
    if (!guardaFactura(db, lado(true), guid, n.compra) || !guardaRecibo(db, lado(false), guid, n.venda, 20, n.recibo)
        || !guardaRecibo(db, lado(true), guid, n.compra, 30, n.pagamento))
        return false;
    if (!guardaEntrada(db, guid, 1, QStringLiteral("SI1"), QDate(2024, 1, 1), 100, 0))
        return false;
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
    if (!itens) {
        QTest::qFail(qPrintable(itens.texto()), __FILE__, __LINE__);
        return false;
    }
    QList<Liquidacoes::LinhaLiquidacao> linhas;
    for (const Recibos::ItemPendente& i : *itens)
        if (i.id.sNumero == n.venda || i.id.sNumero == QLatin1String("SI1")) {
            linhas << Liquidacoes::linhaDeItem(i);
            linhas.last().dblCredito = i.id.sNumero == n.venda ? 10 : 5;
        }
    if (linhas.size() != 2) {
        QTest::qFail("the settlement's documents are not open", __FILE__, __LINE__);
        return false;
    }
    Liquidacoes::LiquidacaoAGravar liq = testeliq::documento(linhas);
    liq.bChavesGuid = guid;
    if (const Liquidacoes::ResultadoLiquidacao r = Liquidacoes::gravaLiquidacao(db, liq); !r) {
        QTest::qFail(qPrintable(QStringLiteral("settlement: ") + r.mensagem), __FILE__, __LINE__);
        return false;
    }
    n.liquidacao = liq.sNumero;
    testsupport::executa(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) "
                                            "VALUES (502, 'PAG', 'Pagamento', 'N')"));
    if (!guardaEntrada(db, guid, 502, QStringLiteral("PAG1"), kDataFacturas.addDays(10), 0, 5, n.venda))
        return false;
    testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso")));
    testsupport::DocumentoTeste saida{22, kDataFacturas, QStringLiteral("CLI"), 1};
    saida.chavesGuid = guid;
    saida.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 6, 1.5}};
    if (!testsupport::gravaDocumento(db, saida))
        return false;
    n.saida = saida.numeroGuardado;
    if (Resultado r = Letras::garanteTiposLetra(db); !r) {
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
        return false;
    }
    Letras::ContextoLetra c;
    c.bChavesGuid = guid;
    c.iCodUtil = ModMain::ctx().iCodUtil;
    c.dHoje = kDataLetra.addDays(5);
    return guardaLetra(db, lado(false), Letras::kTipoLetra, QStringLiteral("L1"), kDataLetra, n.venda, 15, c);
}

// The kinds of row of a file, each as the save that writes it makes it.
enum Genero { Venda, Compra, Recibo, Pagamento, Liquidacao, Manual, SaldoInicial, Letra };
// A row of a kind: its header, a line, its current-account movement (a bill's own row), a bill's
// settling row.
enum Papel { Cabecalho, Linha, Movimento, LiquidacaoLetra };

const char* nomeGenero(int g)
{
    static const char* const nomes[] = {"venda", "compra", "recibo", "pagamento", "documento de liquidação",
                                        "lançamento manual", "saldo inicial", "letra"};
    return nomes[g];
}

// The document's type and number of a kind, as the refusals name it, and its current-account
// type.
struct Identidade {
    int tipo = 0;      // the document type; 0: a movement of no document
    QString numero;
    int cdl = 0;       // MV_CDL of its movement
};

Identidade identidade(int g, const Livros& n)
{
    switch (g) {
    case Venda:
        return {1, n.venda, 1001};
    case Compra:
        return {11, n.compra, 1011};
    case Recibo:
        return {7, n.recibo, 1007};
    case Pagamento:
        return {14, n.pagamento, 1014};
    case Liquidacao:
        return {testeliq::kLiquidacao, n.liquidacao, testeliq::kLiquidacao + 1000};
    case Manual:
        return {0, QStringLiteral("PAG1"), 502};
    case SaldoInicial:
        return {0, QStringLiteral("SI1"), 1};
    default:
        return {0, QStringLiteral("L1"), Letras::kTipoLetra};
    }
}

// The rows of a kind that the table changes, and where the export holds them (-1: none).
QList<QPair<int, qsizetype>> linhasDoGenero(int g, const QList<Elemento>& els, const Livros& n)
{
    const Identidade id = identidade(g, n);
    qsizetype cabecalho = -1, linha = -1, movimento = -1, liquidacao = -1;
    QString chave;
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Elemento& e = els.at(i);
        if (id.tipo && e.tabela == QLatin1String("vrelcabstk") && coluna(e, QStringLiteral("TIPO_DOC_S")) == QString::number(id.tipo)
            && coluna(e, QStringLiteral("NRDOC_S")) == id.numero) {
            cabecalho = i;
            chave = coluna(e, QStringLiteral("CHAVE_CABECALHO"));
        }
    }
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Elemento& e = els.at(i);
        if (id.tipo && e.tabela == QLatin1String("vrellinstk") && coluna(e, QStringLiteral("CAB_NUMERO")) == chave
            && coluna(e, QStringLiteral("CAB_LINHA")) == QLatin1String("1"))
            linha = i;
        if (e.tabela != QLatin1String("vrelmov") || coluna(e, QStringLiteral("MV_CDL")) != QString::number(id.cdl)
            || coluna(e, QStringLiteral("MV_DO")) != id.numero)
            continue;
        if (coluna(e, QStringLiteral("MV_NDOC_AB")).isEmpty() || g != Letra)
            movimento = i;
        else
            liquidacao = i;
    }
    QList<QPair<int, qsizetype>> r;
    if (id.tipo)
        r << qMakePair(int(Cabecalho), cabecalho) << qMakePair(int(Linha), linha);
    r << qMakePair(int(Movimento), movimento);
    if (g == Letra)
        r << qMakePair(int(LiquidacaoLetra), liquidacao);
    return r;
}

// The columns of a row whose changed value the import stores as the file gives it (what the
// save writes, given that value: a fact typed or chosen, a snapshot of the day it was saved, a
// note, a key or a column the company keeps for itself); a change of any other column is refused.
// A header's treasury link (dorsacab) is neither: a number of the treasury of the installation
// the file came from, which here may be another document's, it is stored as a new document's
// save stores it whatever the file gives (testetroca::colunasComoGravacao).
QStringList inofensivas(int g, int papel)
{
    const bool documento = g == Venda || g == Compra;
    const bool recibo = g == Recibo || g == Pagamento || g == Liquidacao;
    const QStringList notas{QStringLiteral("MV_NR"), QStringLiteral("MV_DI"), QStringLiteral("ObsCCO"),
                            QStringLiteral("MV_ALTERACOES"), QStringLiteral("MV_ORDEM")};
    // A sale's or purchase's header: what was typed, and the snapshot of its party; the codes it
    // names of the company's lists (warehouse, salesperson, shipping means) changed to codes the
    // company lacks are refused.
    if (papel == Cabecalho && documento)
        return {QStringLiteral("COMV_S"), QStringLiteral("GREM_S"),
                QStringLiteral("NENC_S"), QStringLiteral("HORA_SAIDA_S"),
                QStringLiteral("HORA_CHEGADA_S"), QStringLiteral("LOCAL_CARGA_S"), QStringLiteral("LOCAL_DESCARGA_S"),
                QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"), QStringLiteral("ENDERECO1_CLIENTE_S"),
                QStringLiteral("ENDERECO2_CLIENTE_S"), QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("MARCA_S"),
                QStringLiteral("UTILIZADOR_S"), QStringLiteral("Obs"), QStringLiteral("PerRet"), QStringLiteral("ValRet"),
                QStringLiteral("dataent"), QStringLiteral("matricula"), QStringLiteral("datcria"),
                QStringLiteral("ALTERACOES_S"), QStringLiteral("GRAVACAO_S"), QStringLiteral("GRAVACOES_S"), QStringLiteral("ORDEM_S")};
    if (papel == Cabecalho && recibo)
        return {QStringLiteral("NRVEND_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"), QStringLiteral("CONDPAG_S"),
                QStringLiteral("MEIOEXP_S"), QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"),
                QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S"), QStringLiteral("CONTRIBUINTE_S"),
                QStringLiteral("UTILIZADOR_S"), QStringLiteral("Obs"), QStringLiteral("PerRet"), QStringLiteral("ALTERACOES_S"),
                QStringLiteral("GRAVACAO_S"), QStringLiteral("GRAVACOES_S"), QStringLiteral("ORDEM_S")};
    // A sale's or purchase's line: what was typed (its withholding rate only gives the amount
    // shown, which the user may type over), and the delivery note it came from (which an
    // integration records); its warehouse and article changed to codes the company lacks are
    // refused, and so is a VAT exemption reason on its line at 23 %.
    if (papel == Linha && documento)
        return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Ret"),
                QStringLiteral("COMV_LS"), QStringLiteral("Encom_LS"), QStringLiteral("Encomt_ls"), QStringLiteral("nserie"),
                QStringLiteral("tiva"), QStringLiteral("Cor"), QStringLiteral("Tamanho"), QStringLiteral("Custo"),
                QStringLiteral("DOCPAGO_LS"), QStringLiteral("DOCPAGONUM_LS"), QStringLiteral("DOCPAGODAT_LS"),
                QStringLiteral("DOCPAGOVP_LS")};
    // A receipt's or settlement's line: its save keeps no VAT exemption reason.
    if (papel == Linha && g == Liquidacao)
        return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("DOCPAGOVP_LS"), QStringLiteral("tiva")};
    if (papel == Linha)
        return {QStringLiteral("DESC1_LS"), QStringLiteral("tiva")};
    // An entry's date (in its month), number, amount and due date are typed; an opening
    // balance's side too.
    if (g == Manual)
        return notas + QStringList{QStringLiteral("MV_DTV"), QStringLiteral("MV_DATA"), QStringLiteral("MV_DO"),
                                   QStringLiteral("MV_VAL")};
    // An opening balance's too, and its side, but its date and number: a settlement document
    // settles it, named by them.
    if (g == SaldoInicial)
        return notas + QStringList{QStringLiteral("MV_DTV"), QStringLiteral("MV_VAL"), QStringLiteral("MV_TRG")};
    if (papel == LiquidacaoLetra)
        return notas + QStringList{QStringLiteral("MV_VALI_AB"), QStringLiteral("MV_DTVC_AB")};
    return notas;
}

// ---- The forged files ----------------------------------------------------------------------------

enum Caso {
    ValorDoLancamento,
    TerceiroDoLancamento,
    MoedaELadoDoLancamento,
    DataEVencimentoDoLancamento,
    SemLancamento,
    LiquidacaoTipo1099,
    LiquidacaoTipo7,
    LiquidacaoForaDasLinhas,
    LiquidacaoNegativa,
    LiquidacaoNoutraMoedaEDoOutroLado,
    LiquidacaoDoOutroLado,
    LiquidacaoDeOutraData,
    ManualAcimaDoAberto,
    ManualDeOutroTerceiro,
    ManualNegativo,
    TotaisDoCabecalho,
};

const QString kNada = QString::fromUtf8(" Nada foi importado.");

// The export with the case's change, and the refusal it must meet.
bool falsifica(Caso caso, const QByteArray& original, const Lado& l, const Numeros& n, QByteArray& forjado, QString& esperado)
{
    QList<Elemento> els = elementos(original);
    const QString cdlFactura = QString::number(l.factura + 1000);
    const QString cdlRecibo = QString::number(l.recibo + 1000);
    const QString terceiro = l.tipoTer + QStringLiteral(" 1");
    const QString factura = QStringLiteral("%1/%2").arg(l.factura).arg(n.factura);
    qsizetype lancamento = -1, liquidacao = -1, cabecalho = -1;
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Elemento& e = els.at(i);
        if (e.tabela == QLatin1String("vrelcabstk") && coluna(e, QStringLiteral("TIPO_DOC_S")) == QString::number(l.factura)
            && coluna(e, QStringLiteral("NRDOC_S")) == n.factura)
            cabecalho = i;
        if (e.tabela != QLatin1String("vrelmov"))
            continue;
        if (coluna(e, QStringLiteral("MV_CDL")) == cdlFactura && coluna(e, QStringLiteral("MV_DO")) == n.factura
            && coluna(e, QStringLiteral("MV_NDOC_AB")).isNull())
            lancamento = i;
        if (coluna(e, QStringLiteral("MV_CDL")) == cdlRecibo && coluna(e, QStringLiteral("MV_DO")) == n.recibo)
            liquidacao = i;
    }
    if (lancamento < 0 || liquidacao < 0 || cabecalho < 0) {
        QTest::qFail("the export lacks the invoice's header, its posting or its receipt's movement", __FILE__, __LINE__);
        return false;
    }
    // A settling movement of the party (1 unless given) added, made from the receipt's own.
    const auto liquida = [&](const QString& cdl, const QString& numero, const QString& item, const QString& valor,
                             const QString& codTer = QStringLiteral("1")) {
        Elemento m = els.at(liquidacao);
        m = comColuna(m, QStringLiteral("MV_CDL"), cdl);
        m = comColuna(m, QStringLiteral("MV_DO"), numero);
        m = comColuna(m, QStringLiteral("MV_NDOC_AB"), item);
        m = comColuna(m, QStringLiteral("MV_VAL"), valor);
        m = comColuna(m, QStringLiteral("MV_COD"), codTer);
        els << m;
    };
    const QString diferente = QString::fromUtf8("O lançamento do documento %1 no ficheiro não é o que a gravação do documento "
                                                "faz: %2.")
                              + kNada;
    switch (caso) {
    case ValorDoLancamento:
        els[lancamento] = comColuna(els.at(lancamento), QStringLiteral("MV_VAL"), QStringLiteral("999999"));
        // The program's posting is the invoice's total, in the party's currency here.
        esperado = QString::fromUtf8("O lançamento do documento %1 no ficheiro não é o que a gravação do documento faz: "
                                     "valor 999\u00a0999,00 no ficheiro, 75,82 pelo programa. A gravação lança o total do "
                                     "documento, na moeda do documento, que é a do terceiro %2 nesta empresa.")
                       .arg(factura, terceiro)
                   + kNada;
        break;
    case TerceiroDoLancamento:
        els[lancamento] = comColuna(els.at(lancamento), QStringLiteral("MV_COD"), QStringLiteral("2"));
        esperado = diferente.arg(factura, QStringLiteral("terceiro %1 2 no ficheiro, %1 1 pelo programa").arg(l.tipoTer));
        break;
    case MoedaELadoDoLancamento: {
        // Another currency, on the other side.
        const Elemento& e = els.at(lancamento);
        const int moeda = coluna(e, QStringLiteral("MV_MOEDA")).toInt();
        const bool credito = coluna(e, QStringLiteral("MV_TRG")).toInt() != 0;
        els[lancamento] = comColuna(comColuna(e, QStringLiteral("MV_MOEDA"), QString::number(moeda + 1)),
                                    QStringLiteral("MV_TRG"), credito ? QStringLiteral("0") : QStringLiteral("1"));
        const QString debito = QString::fromUtf8("débito"), cred = QString::fromUtf8("crédito");
        esperado = diferente.arg(factura, QString::fromUtf8("lado %1 no ficheiro, %2 pelo programa; moeda %3 no ficheiro, %4 pelo programa")
                                              .arg(credito ? debito : cred, credito ? cred : debito)
                                              .arg(moeda + 1)
                                              .arg(moeda));
        break;
    }
    case DataEVencimentoDoLancamento: {
        // Dated four days later in the same month, due three months on.
        const Elemento& e = els.at(lancamento);
        const QDate data = kDataFacturas.addDays(4), vencimento = kDataFacturas.addMonths(3);
        const QString dtv = coluna(e, QStringLiteral("MV_DTV"));
        const QDate vencimentoGuardado = QDate::fromString(dtv.left(10), Qt::ISODate);
        els[lancamento] = comColuna(comColuna(e, QStringLiteral("MV_DATA"), data.toString(Qt::ISODate)),
                                    QStringLiteral("MV_DTV"), vencimento.toString(Qt::ISODate));
        esperado = diferente.arg(factura, QString::fromUtf8("data %1 no ficheiro, %2 pelo programa; vencimento %3 no ficheiro, %4 pelo programa")
                                              .arg(ModMain::TextoData(data), ModMain::TextoData(kDataFacturas),
                                                   ModMain::TextoData(vencimento),
                                                   vencimentoGuardado.isValid() ? ModMain::TextoData(vencimentoGuardado)
                                                                                : QStringLiteral("(nenhuma)")));
        break;
    }
    case SemLancamento:
        els.removeAt(lancamento);
        esperado = QString::fromUtf8("O ficheiro não traz o lançamento em conta corrente que a gravação destes documentos "
                                     "faz:\n%1\nNada foi importado.")
                       .arg(factura);
        break;
    case LiquidacaoTipo1099:
    case LiquidacaoTipo7: {
        const QString cdl = caso == LiquidacaoTipo7 ? QStringLiteral("7") : QStringLiteral("1099");
        liquida(cdl, QStringLiteral("R1"), n.factura, QStringLiteral("10"));
        esperado = QString::fromUtf8("O movimento %1/R1 do terceiro %2 liquida o documento %3, mas não é de um recibo, "
                                     "de um documento de liquidação, de uma letra nem de um tipo de lançamento manual da "
                                     "empresa.")
                       .arg(cdl, terceiro, factura)
                   + kNada;
        break;
    }
    case LiquidacaoForaDasLinhas:
        // The stored receipt settles the first stored invoice; the movement, the second.
        liquida(cdlRecibo, n.reciboGuardado, n.guardada2, QStringLiteral("10"));
        esperado = QString::fromUtf8("O movimento %1/%2 do terceiro %3 liquida o documento %4/%5, que não está nas linhas "
                                     "do documento %6/%2.")
                       .arg(cdlRecibo, n.reciboGuardado, terceiro)
                       .arg(l.factura)
                       .arg(n.guardada2)
                       .arg(l.recibo)
                   + kNada;
        break;
    case LiquidacaoNegativa:
        liquida(cdlRecibo, n.reciboGuardado, n.guardada1, QStringLiteral("-500"));
        esperado = QString::fromUtf8("O movimento %1/%2 do terceiro %3 liquida um valor negativo (-500,00) do documento "
                                     "%4/%5.")
                       .arg(cdlRecibo, n.reciboGuardado, terceiro)
                       .arg(l.factura)
                       .arg(n.guardada1)
                   + kNada;
        break;
    // The file's receipt's own movement, as the receipt's save would not write it: in another
    // currency than its party's (which the party would have had where the file comes from), on
    // the other side, or another date in another month.
    case LiquidacaoNoutraMoedaEDoOutroLado: {
        const Elemento& e = els.at(liquidacao);
        const int moeda = coluna(e, QStringLiteral("MV_MOEDA")).toInt();
        const bool credito = coluna(e, QStringLiteral("MV_TRG")).toInt() != 0;
        els[liquidacao] = comColuna(comColuna(e, QStringLiteral("MV_MOEDA"), QString::number(moeda + 1)),
                                    QStringLiteral("MV_TRG"), credito ? QStringLiteral("0") : QStringLiteral("1"));
        esperado = QString::fromUtf8("O terceiro %1 tem nesta empresa a moeda %2, e o movimento %3/%4 do ficheiro foi feito "
                                     "com o terceiro na moeda %5: as contas correntes de um terceiro não mudam de moeda.")
                       .arg(terceiro)
                       .arg(moeda)
                       .arg(cdlRecibo, n.recibo)
                       .arg(moeda + 1)
                   + kNada;
        break;
    }
    case LiquidacaoDoOutroLado:
    case LiquidacaoDeOutraData: {
        const Elemento& e = els.at(liquidacao);
        QString diferencas;
        if (caso == LiquidacaoDoOutroLado) {
            const bool credito = coluna(e, QStringLiteral("MV_TRG")).toInt() != 0;
            els[liquidacao] = comColuna(e, QStringLiteral("MV_TRG"), credito ? QStringLiteral("0") : QStringLiteral("1"));
            const QString debito = QString::fromUtf8("débito"), cred = QString::fromUtf8("crédito");
            diferencas = QString::fromUtf8("lado %1 no ficheiro, %2 pelo programa")
                             .arg(credito ? debito : cred, credito ? cred : debito);
        } else {
            const QDate data = QDate::fromString(coluna(e, QStringLiteral("MV_DATA")).left(10), Qt::ISODate);
            const QDate outra = data.addMonths(1);
            els[liquidacao] = comColuna(comColuna(e, QStringLiteral("MV_DATA"), outra.toString(Qt::ISODate)),
                                        QStringLiteral("MV_MES"), QString::number(outra.month()));
            diferencas = QString::fromUtf8("data %1 no ficheiro, %2 pelo programa; mês %3 no ficheiro, %4 pelo programa")
                             .arg(ModMain::TextoData(outra), ModMain::TextoData(data))
                             .arg(outra.month())
                             .arg(data.month());
        }
        esperado = QString::fromUtf8("O movimento %1/%2 do terceiro %3 no ficheiro não é o que a gravação do documento "
                                     "%4/%2 faz: %5.")
                       .arg(cdlRecibo, n.recibo, terceiro)
                       .arg(l.recibo)
                       .arg(diferencas)
                   + kNada;
        break;
    }
    // Manual entries of the opening balance's type (1): the file's receipt leaves 55,82 of the
    // invoice open when they are read.
    case ManualAcimaDoAberto:
        liquida(QStringLiteral("1"), QStringLiteral("M1"), n.factura, QStringLiteral("60"));
        esperado = QString::fromUtf8("O movimento 1/M1 do terceiro %1 liquida 60,00 do documento %2, mais do que está em "
                                     "aberto (55,82).")
                       .arg(terceiro, factura)
                   + kNada;
        break;
    case ManualDeOutroTerceiro:
        liquida(QStringLiteral("1"), QStringLiteral("M1"), n.factura, QStringLiteral("10"), QStringLiteral("2"));
        esperado = QString::fromUtf8("O movimento 1/M1 do terceiro %1 2 liquida o documento %2, que não existe na empresa "
                                     "nem no ficheiro.")
                       .arg(l.tipoTer, factura)
                   + kNada;
        break;
    case ManualNegativo:
        liquida(QStringLiteral("1"), QStringLiteral("M1"), n.factura, QStringLiteral("-5"));
        esperado = QString::fromUtf8("O movimento 1/M1 do terceiro %1 liquida um valor negativo (-5,00) do documento %2.")
                       .arg(terceiro, factura)
                   + kNada;
        break;
    case TotaisDoCabecalho:
        els[cabecalho] = comColuna(comColuna(els.at(cabecalho), QStringLiteral("TOTINC_TD"), QStringLiteral("70")),
                                   QStringLiteral("TOTIVA_TD"), QStringLiteral("5.82"));
        esperado = QString::fromUtf8("O cabeçalho do documento %1 no ficheiro não é o que a gravação do documento escreve: "
                                     "incidência 70,00 no ficheiro, 61,64 pelo programa; IVA 5,82 no ficheiro, 14,18 pelo "
                                     "programa.")
                       .arg(factura)
                   + kNada;
        break;
    }
    forjado = ficheiroDe(els);
    return true;
}

// ---- The forged files of the kinds ------------------------------------------------------

enum CasoForjado {
    TotaisDoRecibo,
    TotaisDoPagamento,
    TotaisDaLiquidacao,
    ReciboSemMovimento,
    LiquidacaoSemUmMovimento,
    EscaloesTrocados,
    TotalForjadoComLancamento,
    TerceiroInexistente,
    TerceiroDesactivado,
    TerceiroDesactivadoNaVespera,
    MoedaInexistente,
    TipoInexistente,
    TaxaInexistente,
    CambioNaMoedaDaEmpresa,
    CambioGrandeNaMoedaDaEmpresa,
    LinhaDeOutraData,
    SaidaDeOutraData,
    ManualSemDireito,
    LetraSemDireito,
    ManualDeTerceiroInexistente,
    ManualDeTipo0,
    ManualDeTipoNegativo,
    ManualDeTipo77,
    ManualDeTipoDeTerceiroXYZ,
    ManualNegativo2,
    MoedaDoTerceiroMudada,
    SaldoDeProgramaAntigo,
    SaldoAntigoDeTerceiroInexistente,
    SaldoAntigoDeTipoInexistente,
};

// The row of the table whose columns match, -1 when there is none.
qsizetype acha(const QList<Elemento>& els, const QString& tabela, const QList<QPair<QString, QString>>& colunas)
{
    for (qsizetype i = 0; i < els.size(); ++i) {
        if (els.at(i).tabela != tabela)
            continue;
        bool todas = true;
        for (const auto& [c, v] : colunas)
            todas = todas && coluna(els.at(i), c) == v;
        if (todas)
            return i;
    }
    return -1;
}

// The rows of a document of the file: its header, its lines and its own movements (those of its
// type and number that settle nothing, or every one of a receipt's or settlement document's).
struct RowsDocumento {
    qsizetype cabecalho = -1;
    QList<qsizetype> linhas;
    QList<qsizetype> movimentos;
};

RowsDocumento documentoDe(const QList<Elemento>& els, int tipo, const QString& numero)
{
    RowsDocumento r;
    r.cabecalho = acha(els, QStringLiteral("vrelcabstk"), {{QStringLiteral("TIPO_DOC_S"), QString::number(tipo)},
                                                            {QStringLiteral("NRDOC_S"), numero}});
    const QString chave = r.cabecalho >= 0 ? coluna(els.at(r.cabecalho), QStringLiteral("CHAVE_CABECALHO")) : QString();
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Elemento& e = els.at(i);
        if (e.tabela == QLatin1String("vrellinstk") && coluna(e, QStringLiteral("CAB_NUMERO")) == chave)
            r.linhas << i;
        if (e.tabela == QLatin1String("vrelmov") && coluna(e, QStringLiteral("MV_CDL")) == QString::number(tipo + 1000)
            && coluna(e, QStringLiteral("MV_DO")) == numero)
            r.movimentos << i;
    }
    return r;
}

// The file with the case's change, the refusal it must meet (empty: taken) and what the case
// changes of the company first (a party disabled, a right denied).
struct Forjado {
    QList<Elemento> els;
    QString esperado;
    std::function<void(QSqlDatabase)> empresa;
};

Forjado forja(CasoForjado caso, const QList<Elemento>& original, const Livros& n)
{
    Forjado f{original, {}, {}};
    QList<Elemento>& els = f.els;
    const RowsDocumento venda = documentoDe(els, 1, n.venda);
    const QString nomeVenda = QStringLiteral("1/") + n.venda;
    const auto muda = [&](qsizetype i, const QString& c, const QString& v) { els[i] = comColuna(els.at(i), c, v); };
    const auto cabecalhoDe = [&](const QString& nome) {
        return QString::fromUtf8("O cabeçalho do documento %1 no ficheiro não é o que a gravação do documento escreve: ").arg(nome);
    };
    const auto recusado = [&](const QString& nome, const QString& porque) {
        return QString::fromUtf8("O documento %1 do ficheiro é recusado pela sua gravação: %2").arg(nome, porque) + kNada;
    };
    const qsizetype saldo = acha(els, QStringLiteral("vrelmov"), {{QStringLiteral("MV_CDL"), QStringLiteral("1")},
                                                                  {QStringLiteral("MV_DO"), QStringLiteral("SI1")}});
    const auto manual = [&](const QString& movimento, const QString& porque) {
        return QString::fromUtf8("O movimento %1 é um lançamento manual que a sua gravação recusa: %2").arg(movimento, porque)
             + kNada;
    };
    const auto negaContas = [](QSqlDatabase db) {
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                "VALUES (?, 0, 5, 1, 0, 0)"),
                             {ModMain::ctx().iCodUtil});
    };
    switch (caso) {
    // A receipt's, a payment's and a settlement document's header totals not their lines'.
    case TotaisDoRecibo:
    case TotaisDoPagamento:
    case TotaisDaLiquidacao: {
        const int tipo = caso == TotaisDoRecibo ? 7 : caso == TotaisDoPagamento ? 14 : testeliq::kLiquidacao;
        const QString numero = caso == TotaisDoRecibo ? n.recibo : caso == TotaisDoPagamento ? n.pagamento : n.liquidacao;
        const QString total = caso == TotaisDoRecibo ? QStringLiteral("20,00") : caso == TotaisDoPagamento ? QStringLiteral("30,00")
                                                                                                              : QStringLiteral("-15,00");
        muda(documentoDe(els, tipo, numero).cabecalho, QStringLiteral("LIQU_TD"), QStringLiteral("999.99"));
        f.esperado = cabecalhoDe(QStringLiteral("%1/%2").arg(tipo).arg(numero))
                   + QString::fromUtf8("total 999,99 no ficheiro, %1 pelo programa.").arg(total) + kNada;
        break;
    }
    // A receipt without its settling movement; a settlement document with one of its two lines'.
    case ReciboSemMovimento: {
        const RowsDocumento r = documentoDe(els, 7, n.recibo);
        els.removeAt(r.movimentos.at(0));
        f.esperado = QString::fromUtf8("O ficheiro não traz o movimento que a gravação do documento 7/%1 faz pela sua linha 1, "
                                       "que liquida 20,00 do documento %2.")
                         .arg(n.recibo, nomeVenda)
                   + kNada;
        break;
    }
    case LiquidacaoSemUmMovimento: {
        const RowsDocumento r = documentoDe(els, testeliq::kLiquidacao, n.liquidacao);
        QString linha;
        for (qsizetype i : r.linhas)
            if (coluna(els.at(i), QStringLiteral("DOCPAGONUM_LS")) == QLatin1String("SI1"))
                linha = coluna(els.at(i), QStringLiteral("CAB_LINHA"));
        for (qsizetype i : r.movimentos)
            if (coluna(els.at(i), QStringLiteral("MV_NDOC_AB")) == QLatin1String("SI1")) {
                els.removeAt(i);
                break;
            }
        f.esperado = QString::fromUtf8("O ficheiro não traz o movimento que a gravação do documento %1/%2 faz pela sua linha "
                                       "%3, que liquida 5,00 do documento SI1.")
                         .arg(testeliq::kLiquidacao)
                         .arg(n.liquidacao, linha)
                   + kNada;
        break;
    }
    // The sale's VAT by rate moved between its rates, its totals as they were.
    case EscaloesTrocados:
        muda(venda.cabecalho, QStringLiteral("TBINC_TD_1"), QStringLiteral("50"));
        muda(venda.cabecalho, QStringLiteral("TBINC_TD_2"), QStringLiteral("100"));
        f.esperado = cabecalhoDe(nomeVenda)
                   + QString::fromUtf8("incidência do escalão 1 de IVA 50,00 no ficheiro, 100,00 pelo programa; incidência do "
                                       "escalão 2 de IVA 100,00 no ficheiro, 50,00 pelo programa.")
                   + kNada;
        break;
    // A forged total with the posting untouched: the total is named, the file's and the program's.
    case TotalForjadoComLancamento:
        muda(venda.cabecalho, QStringLiteral("LIQU_TD"), QStringLiteral("999.99"));
        f.esperado = cabecalhoDe(nomeVenda) + QString::fromUtf8("total 999,99 no ficheiro, 176,00 pelo programa.") + kNada;
        break;
    // The sale of a party that does not exist (each of its rows so), or is disabled.
    case TerceiroInexistente:
        muda(venda.cabecalho, QStringLiteral("NRCLI_S"), QStringLiteral("9"));
        for (qsizetype i : venda.linhas)
            muda(i, QStringLiteral("NRCLI_LS"), QStringLiteral("9"));
        for (qsizetype i : venda.movimentos)
            muda(i, QStringLiteral("MV_COD"), QStringLiteral("9"));
        f.esperado = recusado(nomeVenda, QStringLiteral("Código de cliente não existe! Verifique o código de cliente."));
        break;
    case TerceiroDesactivado:
        f.empresa = [](QSqlDatabase db) {
            testsupport::executa(db, QStringLiteral("UPDATE vrelter SET desactivado = ? WHERE TIPOTER = 'CLI' AND CODTER = 1"),
                                 {QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        };
        f.esperado = recusado(nomeVenda, QStringLiteral("Atenção terceiro desactivado!\r\nNão é possivel movimentar o terceiro."));
        break;
    case TerceiroDesactivadoNaVespera: {
        // The card keeps the day only: a sale of the day after was saved with the party deactivated.
        const QDate vespera =
            QDate::fromString(coluna(els.at(venda.cabecalho), QStringLiteral("DATA_DOC_S")).left(10), Qt::ISODate).addDays(-1);
        f.empresa = [vespera](QSqlDatabase db) {
            testsupport::executa(db, QStringLiteral("UPDATE vrelter SET desactivado = ? WHERE TIPOTER = 'CLI' AND CODTER = 1"),
                                 {vespera});
        };
        f.esperado = recusado(nomeVenda, QStringLiteral("Atenção terceiro desactivado!\r\nNão é possivel movimentar o terceiro."));
        break;
    }
    // In a currency the company lacks, of a type it lacks, at a VAT rate not in its table.
    case MoedaInexistente:
        muda(venda.cabecalho, QStringLiteral("MOEDA_S"), QStringLiteral("9"));
        for (qsizetype i : venda.movimentos)
            muda(i, QStringLiteral("MV_MOEDA"), QStringLiteral("9"));
        f.esperado = recusado(nomeVenda, Movimentos::textoMoedaEmFalta(9));
        break;
    case TipoInexistente:
        muda(venda.cabecalho, QStringLiteral("TIPO_DOC_S"), QStringLiteral("8"));
        for (qsizetype i : venda.linhas)
            muda(i, QStringLiteral("TIPO_DOC_LS"), QStringLiteral("8"));
        for (qsizetype i : venda.movimentos)
            muda(i, QStringLiteral("MV_CDL"), QStringLiteral("1008"));
        f.esperado = QString::fromUtf8("O documento 8/%1 do ficheiro é de um tipo de documento que a empresa não tem.").arg(n.venda)
                   + kNada;
        break;
    case TaxaInexistente:
        // 100,00 at 21 %: the figures of a rate the company does not have.
        muda(venda.linhas.at(0), QStringLiteral("IVA_LS"), QStringLiteral("21"));
        muda(venda.cabecalho, QStringLiteral("TBTAX_TD_1"), QStringLiteral("21"));
        muda(venda.cabecalho, QStringLiteral("TBIVA_TD_1"), QStringLiteral("21"));
        muda(venda.cabecalho, QStringLiteral("TOTIVA_TD"), QStringLiteral("24"));
        muda(venda.cabecalho, QStringLiteral("LIQU_TD"), QStringLiteral("174"));
        for (qsizetype i : venda.movimentos)
            muda(i, QStringLiteral("MV_VAL"), QStringLiteral("174"));
        f.esperado = recusado(nomeVenda, QString::fromUtf8("IVA (linha 1): a taxa de IVA 21 não existe na tabela de IVA."));
        break;
    case CambioNaMoedaDaEmpresa:
        muda(venda.cabecalho, QStringLiteral("CAMBIO_S"), QStringLiteral("2"));
        f.esperado = QString::fromUtf8("O documento %1 do ficheiro está na moeda da empresa (1) ao câmbio 2: um documento na "
                                       "moeda da empresa tem câmbio 1.")
                         .arg(nomeVenda)
                   + kNada;
        break;
    // The rate written as every number the program shows, its thousands grouped.
    case CambioGrandeNaMoedaDaEmpresa:
        muda(venda.cabecalho, QStringLiteral("CAMBIO_S"), QStringLiteral("1234567.5"));
        f.esperado = QString::fromUtf8("O documento %1 do ficheiro está na moeda da empresa (1) ao câmbio 1\u00a0234\u00a0567,5: "
                                       "um documento na moeda da empresa tem câmbio 1.")
                         .arg(nomeVenda)
                   + kNada;
        break;
    // Lines dated otherwise than their header: of a sale, of a stock exit.
    case LinhaDeOutraData:
    case SaidaDeOutraData: {
        const int tipo = caso == LinhaDeOutraData ? 1 : 22;
        const QString numero = caso == LinhaDeOutraData ? n.venda : n.saida;
        muda(documentoDe(els, tipo, numero).linhas.at(0), QStringLiteral("DATA_DOC_LS"),
             kDataFacturas.addDays(1).toString(Qt::ISODate));
        f.esperado = QString::fromUtf8("A linha 1 do documento %1/%2 no ficheiro não é a que a gravação do documento escreve: "
                                       "data %3 no ficheiro, %4 pelo programa.")
                         .arg(tipo)
                         .arg(numero, ModMain::TextoData(kDataFacturas.addDays(1)), ModMain::TextoData(kDataFacturas))
                   + kNada;
        break;
    }
    // Manual entries and bills by a user denied current-account entries.
    case ManualSemDireito:
        f.empresa = negaContas;
        f.esperado = QString::fromUtf8("Você não tem permissão para lançar contas correntes!\nO ficheiro traz o lançamento em "
                                       "conta corrente 1/SI1 do terceiro CLI 1.")
                   + kNada;
        break;
    case LetraSemDireito: {
        f.empresa = negaContas;
        // A file of no manual entries: the opening balance and the entry gone, and what settles
        // the opening balance.
        QList<Elemento> semManuais;
        for (const Elemento& e : els) {
            const QString cdl = coluna(e, QStringLiteral("MV_CDL"));
            if (e.tabela == QLatin1String("vrelmov")
                && (cdl == QLatin1String("1") || cdl == QLatin1String("502") || coluna(e, QStringLiteral("MV_NDOC_AB")) == QLatin1String("SI1")))
                continue;
            semManuais << e;
        }
        els = semManuais;
        f.esperado = QString::fromUtf8("Você não tem permissão para lançar contas correntes!\nO ficheiro traz o lançamento em "
                                       "conta corrente %1/L1 do terceiro CLI 1.")
                         .arg(Letras::kTipoLetra)
                   + kNada;
        break;
    }
    // A movement that settles nothing: of a party that does not exist, of type 0, -7 or 77, of
    // party type "XYZ", negative.
    case ManualDeTerceiroInexistente:
        muda(saldo, QStringLiteral("MV_COD"), QStringLiteral("9"));
        muda(saldo, QStringLiteral("MV_VAL"), QStringLiteral("999999"));
        f.esperado = manual(QStringLiteral("1/SI1 do terceiro CLI 9"), QString::fromUtf8("o terceiro CLI 9 não existe na empresa."));
        break;
    case ManualDeTipo0:
    case ManualDeTipoNegativo:
    case ManualDeTipo77: {
        const QString tipo = caso == ManualDeTipo0 ? QStringLiteral("0") : caso == ManualDeTipoNegativo ? QStringLiteral("-7")
                                                                                                        : QStringLiteral("77");
        muda(saldo, QStringLiteral("MV_CDL"), tipo);
        f.esperado = manual(QStringLiteral("%1/SI1 do terceiro CLI 1").arg(tipo),
                            QString::fromUtf8("o tipo %1 não é um tipo de lançamento manual da empresa.").arg(tipo));
        break;
    }
    case ManualDeTipoDeTerceiroXYZ:
        muda(saldo, QStringLiteral("MV_TIPO"), QStringLiteral("XYZ"));
        f.esperado = manual(QStringLiteral("1/SI1 do terceiro XYZ 1"), QString::fromUtf8("o terceiro XYZ 1 não existe na empresa."));
        break;
    case ManualNegativo2:
        muda(saldo, QStringLiteral("MV_VAL"), QStringLiteral("-100"));
        f.esperado = manual(QStringLiteral("1/SI1 do terceiro CLI 1"),
                            QString::fromUtf8("o valor (-100,00) é negativo; o lado do lançamento diz se é a débito ou a crédito."));
        break;
    // A party whose currency is another in the company than where the file was made: its sale,
    // in the currency it had then, keeps the rate it was made at; its receipt, in that currency,
    // is refused naming the cause.
    case MoedaDoTerceiroMudada:
        f.empresa = [](QSqlDatabase db) {
            testsupport::executa(db, QStringLiteral("UPDATE vrelter SET CODMOEDATER = 2 WHERE TIPOTER = 'CLI' AND CODTER = 1"));
        };
        f.esperado = QString::fromUtf8("O terceiro CLI 1 tem nesta empresa a moeda 2, e o documento 7/%1 do ficheiro foi feito "
                                       "com o terceiro na moeda 1: as contas correntes de um terceiro não mudam de moeda.")
                         .arg(n.recibo)
                   + kNada;
        break;
    // An older program's opening balance: its month, side, currency, internal number, due date and
    // settled-document columns Null. Taken for a party and a manual type the company has; not for
    // others.
    case SaldoDeProgramaAntigo:
    case SaldoAntigoDeTerceiroInexistente:
    case SaldoAntigoDeTipoInexistente: {
        Elemento& e = els[saldo];
        for (const char* c : {"MV_MES", "MV_TRG", "MV_MOEDA", "MV_DI", "MV_DTV", "MV_NCDL_AB", "MV_NDOC_AB", "MV_DATA_AB",
                              "MV_VALI_AB", "MV_DTVC_AB", "MV_TREG_AB"})
            e.texto.replace(expressaoColuna(QString::fromLatin1(c)), QStringLiteral("<%1 nulo=\"1\"/>").arg(QLatin1String(c)));
        if (caso == SaldoAntigoDeTerceiroInexistente) {
            muda(saldo, QStringLiteral("MV_COD"), QStringLiteral("9"));
            f.esperado = manual(QStringLiteral("1/SI1 do terceiro CLI 9"), QString::fromUtf8("o terceiro CLI 9 não existe na empresa."));
        } else if (caso == SaldoAntigoDeTipoInexistente) {
            muda(saldo, QStringLiteral("MV_CDL"), QStringLiteral("77"));
            f.esperado = manual(QStringLiteral("77/SI1 do terceiro CLI 1"),
                                QString::fromUtf8("o tipo 77 não é um tipo de lançamento manual da empresa."));
        }
        break;
    }
    }
    return f;
}

class TstImportacaoContas : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void falsificacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("compra");
        QTest::addColumn<int>("caso");
        const QList<QPair<Caso, const char*>> casos{{ValorDoLancamento, "lançamento de outro valor"},
                                                    {TerceiroDoLancamento, "lançamento noutro terceiro"},
                                                    {MoedaELadoDoLancamento, "lançamento noutra moeda e do outro lado"},
                                                    {DataEVencimentoDoLancamento, "lançamento de outra data e outro vencimento"},
                                                    {SemLancamento, "sem lançamento"},
                                                    {LiquidacaoTipo1099, "liquidação de tipo 1099"},
                                                    {LiquidacaoTipo7, "liquidação de tipo 7"},
                                                    {LiquidacaoForaDasLinhas, "liquidação fora das linhas do recibo"},
                                                    {LiquidacaoNegativa, "liquidação negativa"},
                                                    {LiquidacaoNoutraMoedaEDoOutroLado, "liquidação do recibo noutra moeda e do outro lado"},
                                                    {LiquidacaoDoOutroLado, "liquidação do recibo do outro lado"},
                                                    {LiquidacaoDeOutraData, "liquidação do recibo de outra data"},
                                                    {ManualAcimaDoAberto, "lançamento manual acima do aberto"},
                                                    {ManualDeOutroTerceiro, "lançamento manual de outro terceiro"},
                                                    {ManualNegativo, "lançamento manual negativo"},
                                                    {TotaisDoCabecalho, "totais do cabeçalho"}};
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool compra : {false, true})
                for (const auto& [caso, nome] : casos)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3").arg(t, compra ? QStringLiteral("compra") : QStringLiteral("venda"),
                                                                           QString::fromUtf8(nome))))
                        << t << compra << int(caso);
    }
    void falsificacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, compra);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QTemporaryDir dir;
        const QString exportado = dir.filePath(QStringLiteral("exportado.xml"));
        Numeros numeros[2];
        QVERIFY(montaLivros(db, false, exportado, numeros));
        const QByteArray original = le(exportado);
        QByteArray forjado;
        QString esperado;
        QVERIFY(falsifica(Caso(caso), original, lado(compra), numeros[compra], forjado, esperado));

        const QStringList antes = testetroca::instantaneo(db);
        const QString caminho = dir.filePath(QStringLiteral("forjado.xml"));
        QVERIFY(testetroca::escreve(caminho, forjado));
        OVINTRA_RECUSA(importa(db, caminho, testetroca::contexto(e)), esperado);
        QCOMPARE(testetroca::instantaneo(db), antes);

        // The export as it was written still imports whole, beside what the company holds.
        const ResultadoDe<Contagem> inteiro = importa(db, exportado, testetroca::contexto(e));
        OVINTRA_VERIFICA(inteiro);
        QCOMPARE(inteiro->total(), qint64(elementos(original).size()));
        const Lado& l = lado(compra);
        const QString& factura = numeros[compra].factura;
        QCOMPARE(testsupport::valor(db,
                                    QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_CDL = ? AND MV_DO = ? AND "
                                                   "MV_NDOC_AB IS NULL AND MV_TIPO = ? AND MV_COD = 1"),
                                    {l.factura + 1000, factura, l.tipoTer})
                     .toDouble(),
                 75.82);
        QCOMPARE(testsupport::valor(db,
                                    QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_NCDL_AB = ? AND MV_NDOC_AB = ? "
                                                   "AND MV_TIPO = ?"),
                                    {l.factura + 1000, factura, l.tipoTer})
                     .toDouble(),
                 20.0);
    }

    // Every column of every kind of row of the program's own export changed, one at a time: of a
    // sale, a purchase, a receipt, a payment, a settlement document, a manual entry, an opening
    // balance and a bill, each row the save writes (its header, a line, its current-account
    // movement; a bill's own and settling rows). A change of a column the save derives or checks
    // is refused naming the document (or the movement) and leaves every row of the company as it
    // was; a change of what was typed or chosen is stored as the file gives it, every other row
    // as the export has it. With GUID keys, the keys of each row. The untouched export imports
    // whole first.
    void colunas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("genero");   // -1: every kind, only its keys (GUID form)
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            for (int g = Venda; g <= Letra; ++g)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(t, QString::fromUtf8(nomeGenero(g))))) << t << false << g;
            QTest::newRow(qPrintable(t + QStringLiteral(" guid: chaves"))) << t << true << -1;
            // Every column of each kind of row again in a company of GUID keys.
            for (int g = Venda; g <= Letra; ++g)
                QTest::newRow(qPrintable(QStringLiteral("%1 guid %2").arg(t, QString::fromUtf8(nomeGenero(g))))) << t << true << g;
        }
    }
    void colunas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, genero);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        Livros n;
        QVERIFY(montaTodos(db, guid, n));
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xml"));
        const QString reexportado = dir.filePath(QStringLiteral("reexportado.xml"));
        OVINTRA_VERIFICA(exporta(db, original, ModMain::ctx().iCodUtil));
        const QList<Elemento> els = elementos(le(original));
        testetroca::esvazia(db);
        OVINTRA_VERIFICA(importa(db, original, testetroca::contexto(e)));
        QCOMPARE(exportado(db, reexportado), canonicas(els));
        testetroca::esvazia(db);

        QList<int> generos;
        for (int g = Venda; g <= Letra; ++g)
            if (genero < 0 || g == genero)
                generos << g;
        testetroca::ColunasForjadas forjadas;
        for (const int g : generos) {
            const Identidade id = identidade(g, n);
            // A movement of no document is named by its number.
            const QString nomeDoc = id.tipo ? QStringLiteral("%1/%2").arg(id.tipo).arg(id.numero) : id.numero;
            for (const auto& [papel, i] : linhasDoGenero(g, els, n)) {
                QVERIFY2(i >= 0, nomeGenero(g));
                testetroca::forjaColunas(
                    db, testetroca::contexto(e), els, i, guid, inofensivas(g, papel), nomeDoc,
                    QString::fromUtf8("%1, linha %2 (%3), ").arg(QString::fromUtf8(nomeGenero(g))).arg(papel).arg(els.at(i).tabela),
                    [&] { testetroca::esvazia(db); }, forjadas, [&](const QString& nome) {
                        // In a company of GUID keys, every kind's keys alone.
                        const QString n0 = nome.toUpper();
                        return !(guid && genero < 0) || n0 == QLatin1String("CHAVE_CABECALHO")
                            || n0 == QLatin1String("CAB_NUMERO") || n0 == QLatin1String("MV_NR");
                    });
            }
        }
        QVERIFY2(forjadas.erros.isEmpty(), qPrintable(forjadas.erros.join(QLatin1Char('\n'))));
        QVERIFY(forjadas.recusadas > 0);
        QVERIFY(forjadas.guardadas > 0);
    }

    // The program's own export of every kind of row, forged as the cases forge it (or the
    // company changed under it): each refused with its document named and the file's side told
    // from the program's, every row of the company as it was; an older program's opening balance
    // taken, stored as the entry window's save writes it.
    void casos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        const QList<QPair<CasoForjado, const char*>> casos{
            {TotaisDoRecibo, "totais do recibo"},
            {TotaisDoPagamento, "totais do pagamento"},
            {TotaisDaLiquidacao, "totais do documento de liquidação"},
            {ReciboSemMovimento, "recibo sem o seu movimento"},
            {LiquidacaoSemUmMovimento, "liquidação sem o movimento de uma linha"},
            {EscaloesTrocados, "IVA por taxa trocado"},
            {TotalForjadoComLancamento, "total forjado e lançamento intacto"},
            {TerceiroInexistente, "terceiro inexistente"},
            {TerceiroDesactivado, "terceiro desactivado"},
            {TerceiroDesactivadoNaVespera, "terceiro desactivado na véspera da venda"},
            {MoedaInexistente, "moeda inexistente"},
            {TipoInexistente, "tipo inexistente"},
            {TaxaInexistente, "taxa de IVA inexistente"},
            {CambioNaMoedaDaEmpresa, "câmbio 2 na moeda da empresa"},
            {CambioGrandeNaMoedaDaEmpresa, "câmbio 1234567,5 na moeda da empresa"},
            {LinhaDeOutraData, "linha de outra data"},
            {SaidaDeOutraData, "saída de stock com linha de outra data"},
            {ManualSemDireito, "lançamento manual sem direito"},
            {LetraSemDireito, "letra sem direito"},
            {ManualDeTerceiroInexistente, "lançamento de terceiro inexistente"},
            {ManualDeTipo0, "lançamento de tipo 0"},
            {ManualDeTipoNegativo, "lançamento de tipo -7"},
            {ManualDeTipo77, "lançamento de tipo 77"},
            {ManualDeTipoDeTerceiroXYZ, "lançamento de tipo de terceiro XYZ"},
            {ManualNegativo2, "lançamento negativo"},
            {MoedaDoTerceiroMudada, "moeda do terceiro mudada"},
            {SaldoDeProgramaAntigo, "saldo inicial de um programa antigo"},
            {SaldoAntigoDeTerceiroInexistente, "saldo antigo de terceiro inexistente"},
            {SaldoAntigoDeTipoInexistente, "saldo antigo de tipo inexistente"}};
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& [caso, nome] : casos)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(t, QString::fromUtf8(nome)))) << t << int(caso);
    }
    void casos()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        Livros n;
        QVERIFY(montaTodos(db, false, n));
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xml"));
        OVINTRA_VERIFICA(exporta(db, original, ModMain::ctx().iCodUtil));
        testetroca::esvazia(db);
        const Forjado f = forja(CasoForjado(caso), elementos(le(original)), n);
        if (f.empresa)
            f.empresa(db);
        const QString caminho = dir.filePath(QStringLiteral("forjado.xml"));
        QVERIFY(testetroca::escreve(caminho, ficheiroDe(f.els)));
        const QStringList antes = testetroca::instantaneo(db);
        const ResultadoDe<Contagem> r = importa(db, caminho, testetroca::contexto(e));
        if (!f.esperado.isEmpty()) {
            OVINTRA_RECUSA(r, f.esperado);
            QCOMPARE(testetroca::instantaneo(db), antes);
            return;
        }
        OVINTRA_VERIFICA(r);
        // Stored as the entry's save writes it: the month of its date, a debit, the party's
        // currency, settling nothing (its settled document's number and internal number Null, as
        // the file has them and the save writes them); no due date.
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT MV_MES, MV_TRG, MV_MOEDA, MV_DI, MV_NDOC_AB, MV_NCDL_AB, MV_VALI_AB, MV_DATA_AB, "
                               "MV_DTV, MV_VAL FROM vrelmov WHERE MV_CDL = 1 AND MV_DO = 'SI1'"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toInt(), 0);
        QVERIFY(!q->value(1).isNull());
        QCOMPARE(q->value(2).toInt(), 1);
        QVERIFY(q->value(3).isNull());
        QVERIFY(q->value(4).isNull());
        QCOMPARE(q->value(5).toInt(), 0);
        QVERIFY(!q->value(5).isNull());
        QCOMPARE(q->value(6).toDouble(), 0.0);
        QVERIFY(q->value(7).isNull());
        QVERIFY(q->value(8).isNull());
        QCOMPARE(q->value(9).toDouble(), 100.0);
    }

    // Sales of a euro customer (one of two rates with article A1, one in dollars at 1,1), of a
    // dollar customer (one in dollars, one in euros) and of a euro customer whose currency later
    // becomes the dollar, and a receipt, all saved by the program and exported. Then the dollar's
    // rate in the currency table becomes 1,25 and the third customer's currency the dollar; the
    // company emptied, the untouched export imports whole, each document at the rate it was made
    // at: every party's balance and open items, the stock of A1 and the documents journal (its VAT
    // by rate) are what the company had under the same table.
    void idaEVoltaAposCambio_data() { testetroca::linhasTiposEChaves(); }
    void idaEVoltaAposCambio()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                           "VALUES (3, 'USD', 1.1, 2)"));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        Terceiros::Ficha dolar = testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Bravo Inc"));
        dolar.moeda = 3;
        QVERIFY(testsupport::gravaTerceiro(db, dolar));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 3);
        QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"))));
        const auto venda = [&](qint32 terceiro, int moeda, double cambio, const QList<testsupport::LinhaDocumentoTeste>& linhas,
                               QString& numero) {
            testsupport::DocumentoTeste d{1, kDataFacturas, QStringLiteral("CLI"), terceiro};
            d.chavesGuid = guid;
            d.moeda = moeda;
            d.cambio = cambio;
            d.linhas = linhas;
            const bool ok = testsupport::gravaDocumento(db, d);
            numero = d.numeroGuardado;
            return ok;
        };
        QString v1, v2, v3, v4, v5, recibo;
        QVERIFY(venda(1, 1, 1, {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 50, 23}, {QString(), QStringLiteral("Livro"), 1, 50, 6}}, v1));
        QVERIFY(venda(1, 3, 1.1, {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 110, 23}}, v2));
        QVERIFY(venda(2, 3, 1.1, {{QString(), QString::fromUtf8("Serviço"), 1, 100, 23}}, v3));
        QVERIFY(venda(2, 1, 1, {{QString(), QString::fromUtf8("Serviço"), 1, 100, 23}}, v4));
        QVERIFY(venda(3, 1, 1, {{QString(), QStringLiteral("Livro"), 1, 40, 6}}, v5));
        QVERIFY(guardaRecibo(db, lado(false), guid, v1, 20, recibo));
        // The dollar customer's sale in euros is posted at the dollar's rate then: 123,00 x 1,1.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"), {v4})
                     .toDouble(),
                 135.3);

        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("livros.xml"));
        OVINTRA_VERIFICA(exporta(db, caminho, ModMain::ctx().iCodUtil));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.25 WHERE MOEDAS_COD = 3"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CODMOEDATER = 3 WHERE TIPOTER = 'CLI' AND CODTER = 3"));

        // What the company shows: each party's statement and open items, the stock of A1, the
        // sales journal.
        const auto figuras = [&]() {
            QStringList r;
            for (int codigo : {1, 2, 3}) {
                const auto ex = ContasCorrentes::extracto(db, QStringLiteral("CLI"), codigo, QDate(2024, 1, 1), QDate(2024, 12, 31));
                if (!ex)
                    return QStringList{ex.mensagem};
                for (const ContasCorrentes::LinhaExtracto& l : *ex)
                    r << QStringLiteral("extracto %1: %2 %3 %4 %5 %6").arg(codigo).arg(l.numero).arg(l.debito).arg(l.credito).arg(l.saldo)
                             .arg(l.docPagoNumero);
                const auto p = ContasCorrentes::pendentes(db, QStringLiteral("CLI"), codigo, QDate(2024, 12, 31));
                if (!p)
                    return QStringList{p.mensagem};
                for (const ContasCorrentes::LinhaPendente& l : *p)
                    r << QStringLiteral("pendente %1: %2 %3 %4").arg(codigo).arg(l.numero).arg(l.valor).arg(l.pendente);
            }
            Movimentos::PedidoStock s;
            s.artigo = QStringLiteral("A1");
            s.iControloStock = 1;
            s.iTipoMov = 1;
            s.armazem = 1;
            s.data = QDate(2024, 12, 31);
            const auto stock = Movimentos::verificaStock(db, s);
            if (!stock)
                return QStringList{stock.mensagem};
            r << QStringLiteral("stock A1: %1").arg(stock->existencia);
            Listagens::FiltroDiarioDocumentos f;
            f.de = QDate(2024, 1, 1);
            f.ate = QDate(2024, 12, 31);
            f.temTipos = true;
            f.doTipo = f.aoTipo = 1;
            f.movimento = 1;
            f.moedaActiva = 1;
            f.cambioActivo = 1;
            f.empresa = QStringLiteral("Empresa Teste");
            f.hoje = QDate(2024, 12, 31);
            const auto doc = listagensteste::corre(Listagens::relatorioDiarioDocumentos(db, f));
            if (doc)
                r << listagensteste::textos(*doc);
            return r;
        };
        const QStringList antes = figuras();
        QVERIFY(antes.contains(QStringLiteral("stock A1: -3")));
        testetroca::esvazia(db);
        OVINTRA_VERIFICA(importa(db, caminho, testetroca::contexto(e)));
        QCOMPARE(figuras(), antes);
    }

    // Sales and purchases with a receipt, a payment, a settlement document, a sale settled at once,
    // a manual opening balance, a manual entry settling part of an invoice, a customer's bill of
    // another part with its renewal settling part of it and a supplier's bill of part of a
    // purchase, all saved by the program: exported, the company emptied and the file imported,
    // every row comes back the same but for its key.
    void idaEVoltaDosLivros_data() { testetroca::linhasTiposEChaves(); }
    void idaEVoltaDosLivros()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
        testeliq::defineTipo(db);
        QString f1, f2, recibo, compra, pagamento;
        QVERIFY(guardaFactura(db, lado(false), guid, f1));
        QVERIFY(guardaFactura(db, lado(false), guid, f2));
        QVERIFY(guardaRecibo(db, lado(false), guid, f1, 30, recibo));
        QVERIFY(guardaFactura(db, lado(true), guid, compra));
        QVERIFY(guardaRecibo(db, lado(true), guid, compra, 75.82, pagamento));
        // 10,00 of the second invoice settled by a settlement document.
        const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        Liquidacoes::LiquidacaoAGravar liq;
        for (const Recibos::ItemPendente& i : *itens)
            if (i.id.sNumero == f2) {
                Liquidacoes::LinhaLiquidacao linha = Liquidacoes::linhaDeItem(i);
                linha.dblCredito = 10;
                liq = testeliq::documento({linha});
            }
        QCOMPARE(liq.linhas.size(), 1);
        liq.bChavesGuid = guid;
        OVINTRA_VERIFICA(Liquidacoes::gravaLiquidacao(db, liq));
        // A sale settled at once with the opening balance's type.
        testsupport::DocumentoTeste vd{1, kDataFacturas, QStringLiteral("CLI"), 1};
        vd.chavesGuid = guid;
        vd.liquidacaoImediata = 1;
        vd.linhas = {{QString(), QStringLiteral("Venda a dinheiro"), 2, 12.5}};
        QVERIFY(testsupport::gravaDocumento(db, vd));
        // An opening balance entered by hand, as the entry window saves it, and the texts of its and
        // the receipt's movements as the statement keeps them.
        const QString obs = QString::fromUtf8("saldo & <inicial>\r\nsegunda linha");
        {
            ContasCorrentes::EntradaManual saldo;
            saldo.sTipoTer = QStringLiteral("CLI");
            saldo.lCodTer = 1;
            saldo.dData = QDate(2024, 1, 1);
            saldo.iCdl = 1;
            saldo.sNumero = QStringLiteral("SI1");
            saldo.dblDebito = 100;
            ContasCorrentes::ContextoEntrada c;
            c.iCodUtil = ModMain::ctx().iCodUtil;
            c.bChavesGuid = guid;
            const ContasCorrentes::GravacaoEntrada g = ContasCorrentes::gravaEntrada(db, saldo, c);
            QVERIFY2(g.ok && g.bGravado, qPrintable(g.mensagem));
        }
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET ObsCCO = ? WHERE MV_CDL = 1007 OR MV_DO = 'SI1'"), {obs});
        // 5,00 of the second invoice settled by a manual entry, as the entry window saves it.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) "
                                           "VALUES (502, 'PAG', 'Pagamento', 'N')"));
        ContasCorrentes::EntradaManual manual;
        manual.sTipoTer = QStringLiteral("CLI");
        manual.lCodTer = 1;
        manual.dData = kDataFacturas.addDays(10);
        manual.iCdl = 502;
        manual.sNumero = QStringLiteral("PAG1");
        manual.sNumInterno = QStringLiteral("int-1");
        manual.iCdlPago = lado(false).factura + 1000;
        manual.sNumPago = f2;
        manual.dblCredito = 5;
        manual.dVencimento = kDataFacturas.addDays(40);
        manual.sObs = QString::fromUtf8("pago à mão d'Ávila");
        ContasCorrentes::ContextoEntrada ctxManual;
        ctxManual.bChavesGuid = guid;
        const ContasCorrentes::GravacaoEntrada gravada = ContasCorrentes::gravaEntrada(db, manual, ctxManual);
        QVERIFY2(gravada.ok && gravada.bGravado, qPrintable(gravada.mensagem));
        // A customer's bill of 20,00 of the first invoice and its renewal settling 8,00 of the
        // bill, and a supplier's bill of 30,00 of a second purchase, as the bill window saves them.
        OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
        Letras::ContextoLetra ctxLetra;
        ctxLetra.bChavesGuid = guid;
        ctxLetra.dHoje = QDate(2024, 4, 20);
        const QDate dataLetra(2024, 4, 15);
        QVERIFY(guardaLetra(db, lado(false), Letras::kTipoLetra, QStringLiteral("L1"), dataLetra, f1, 20, ctxLetra));
        QVERIFY(guardaLetra(db, lado(false), Letras::kTipoReforma, QStringLiteral("R1"), dataLetra.addMonths(1), QStringLiteral("L1"), 8,
                            ctxLetra));
        QString compra2;
        QVERIFY(guardaFactura(db, lado(true), guid, compra2));
        ctxLetra.sKind = QStringLiteral("F");
        QVERIFY(guardaLetra(db, lado(true), Letras::kTipoLetra, QStringLiteral("L2"), dataLetra, compra2, 30, ctxLetra));

        QStringList antes[3];
        for (int i = 0; i < 3; ++i)
            antes[i] = testetroca::linhasDaTroca(db, tabelas().at(i));
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("livros.xml"));
        const ResultadoDe<Contagem> ex = exporta(db, caminho, ModMain::ctx().iCodUtil);
        OVINTRA_VERIFICA(ex);
        testetroca::esvazia(db);
        const ResultadoDe<Contagem> im = importa(db, caminho, testetroca::contexto(e));
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testetroca::linhasDaTroca(db, tabelas().at(i)), antes[i]);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE ObsCCO = ?"), {obs}), 2);
    }

    // A user from whom the administrator hides a document type may not take the company's
    // documents out: refused as the tax audit file is, and no file is written; a user who sees
    // every type gets the file.
    void exportacaoSemDireito_data() { testsupport::linhasTiposBD(); }
    void exportacaoSemDireito()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        QString numero;
        QVERIFY(guardaFactura(db, lado(false), false, numero));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 11, 0, 0, 0, 0)"));
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        const ResultadoDe<Contagem> recusada = exporta(db, caminho, 5);
        OVINTRA_RECUSA(recusada, Regras::kTextoSemPermissaoExportar);
        QCOMPARE(recusada.recusa->titulo, QStringLiteral("Acesso negado"));
        QVERIFY(!QFileInfo::exists(caminho));
        const ResultadoDe<Contagem> feita = exporta(db, caminho, 6);
        OVINTRA_VERIFICA(feita);
        QCOMPARE(feita->cabecalhos, 1);
        QVERIFY(QFileInfo(caminho).size() > 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstImportacaoContas)

} // namespace tst_importacaocontas
#include "tst_importacaocontas.moc"
