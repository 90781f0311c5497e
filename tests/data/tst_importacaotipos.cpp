// The data exchange judges every document type by the save that writes it. A company with a
// document of every type of its own table (the model's sales, purchases, receipts, payments,
// delivery notes, orders, stock entries and exits and opening stock, and a transfer type and a
// settlement type of its own), each saved by its save, a production follow-up's document of the
// stock exit type, and the stock closed, is exported: imported into the company emptied, every
// row comes back and so do the stock of each warehouse, the parties' balances and open items and
// the journals' VAT by rate. For every type of the company's table (and the production launch's
// document of its type), every column of its document's header and of a line, changed in turn,
// is refused naming the document or stored as the file gives it, in a file of that document and
// what it settles. The issue's forged files (a closing's count changed, a line for an article
// without stock or a line missing; a stock entry's total, VAT rate or rate; a posting in the
// company's currency or in a third one; a warehouse the company lacks; a line twice) are refused
// naming the document, the file's side told from the program's; a document whose lines come
// apart in the file, a posting in a third currency at a rate the file gives or near the table's,
// and a blank warehouse are taken. Both kinds of database and both key forms.
// OVINTRA_USES_MARIADB
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"
#include "TrocaTeste.h"
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "data/artigos/PosicaoStock.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/Actualizacao.h"
#include "data/Esquema.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Producao.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/listagens/DiarioDocumentos.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "data/regras/DocumentoMostrado.h"
#include "platform/relatorios/Documento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace tst_importacaotipos {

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
using testetroca::linhasTiposChavesCasos;
using testetroca::mudado;

constexpr int kTransferencia = 24;
constexpr int kSaida = 22;
const QDate kFecho(2024, 6, 30);
const QDate kHoje(2024, 7, 1);
const QString kSenhaAdministrador = QStringLiteral("Chave do Fecho");

// Beside the model company's: warehouse 2, a transfer type and the settlement type, the stock exit
// as the invoices' production type, customer and supplier 1, and articles A1, A2 and A3 (A3 never
// moves).
void preparaEmpresa(QSqlDatabase db)
{
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, ?)"),
                         {QString::fromUtf8("Armazém dois")});
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_NUM, DOC_AUTONUM, "
                                        "DOC_VALSTK, DOC_QTDSTK, DOC_PRMSTK, DOC_MOVCCO, DOC_DRIVER, DOC_TIPO2, DOC_VIAS, DOC_EXT, "
                                        "doc_iva, doc_stkqtd, doc_stkval, doc_preco, Doc_Prod) VALUES (?, 'T', ?, 'TR', 0, 'A', "
                                        "'A', 'A', 'N', 0, '', 'O', 1, '', 0, 0, 0, 0, 0)"),
                         {kTransferencia, QString::fromUtf8("Transferência")});
    testeliq::defineTipo(db);
    testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET Doc_Prod = ? WHERE DOC_COD = ?"), {kSaida, testerec::kFactura});
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
    for (const char* codigo : {"A1", "A2", "A3"}) {
        Artigos::Artigo a = testsupport::artigo(QString::fromLatin1(codigo), QStringLiteral("Artigo %1").arg(QLatin1String(codigo)));
        a.iva = 23;
        testsupport::gravaArtigo(db, a);
    }
}

// A type of the company's table.
struct Tipo {
    int codigo = 0;
    QString docTipo, docTipo2;
};

QList<Tipo> tiposDaEmpresa(QSqlDatabase db)
{
    QList<Tipo> r;
    ResultadoDe<QSqlQuery> q =
        testsupport::consulta(db, QStringLiteral("SELECT DOC_COD, DOC_TIPO, DOC_TIPO2 FROM vreldocstk ORDER BY DOC_COD"));
    if (!q) {
        QTest::qFail(qPrintable(q.texto()), __FILE__, __LINE__);
        return r;
    }
    while (q->next())
        r << Tipo{q->value(0).toInt(), q->value(1).toString().trimmed().toUpper(), q->value(2).toString().trimmed().toUpper()};
    return r;
}

// Which save writes a type's documents.
enum class Escritor { Editor, Recibo, Liquidacao, Fecho, Producao };

Escritor escritorDe(const Tipo& t)
{
    if (t.codigo == EncerramentoStock::kTipo)
        return Escritor::Fecho;
    if (t.docTipo == QLatin1String("B"))
        return Escritor::Liquidacao;
    if (t.docTipo2 == QLatin1String("R"))
        return Escritor::Recibo;
    return Escritor::Editor;
}

// A document the company made: its type, number and the save that wrote it.
struct Documento {
    int tipo = 0;
    QString numero;
    Escritor escritor = Escritor::Editor;
};

// A receipt (or payment) of party 1 of the kind settling 10,00 of the document numero.
bool guardaRecibo(QSqlDatabase db, int tipo, const QString& tipoTer, const QString& numero, bool guid, QString& guardado)
{
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, tipoTer, 1);
    if (!itens) {
        QTest::qFail(qPrintable(itens.texto()), __FILE__, __LINE__);
        return false;
    }
    for (const Recibos::ItemPendente& i : *itens) {
        if (i.id.sNumero != numero)
            continue;
        Recibos::LinhaRecibo linha = Recibos::linhaDeItem(i);
        linha.dblRecebido = 10;
        Recibos::ReciboAGravar r = testerec::recibo(1, {linha}, tipoTer);
        r.iTipoDoc = tipo;
        r.sTextoTipo = tipoTer == QLatin1String("FOR") ? QStringLiteral("(PG ) Pagamento") : QStringLiteral("(RC ) Recibo");
        r.bChavesGuid = guid;
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), r);
        if (!g) {
            QTest::qFail(qPrintable(QStringLiteral("receipt: ") + g.mensagem), __FILE__, __LINE__);
            return false;
        }
        guardado = r.sNumero;
        return true;
    }
    QTest::qFail("the document is not open", __FILE__, __LINE__);
    return false;
}

// The stock closed at kFecho, or the date given (its quantities and costs) by the administrator,
// on the day given.
bool encerra(QSqlDatabase db, QSqlDatabase principal, bool guid, const QDate& hoje, const QDate& data = kFecho)
{
    if (!testsupport::defineAdministrador(principal, kSenhaAdministrador))
        return false;
    EncerramentoStock::Escolhas e;
    e.data = data;
    e.cambio = 1;
    e.casas = 2;
    e.quantidade = true;
    e.custo = true;
    EncerramentoStock::Contexto c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.iMoeda = 1;
    c.hoje = hoje;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    c.principal = principal;
    c.senhaAdministrador = [](const Prompt::Mensagem&) { return std::optional<QString>(kSenhaAdministrador); };
    const ResultadoDe<EncerramentoStock::Resumo> fecho = EncerramentoStock::encerra(db, e, c);
    if (!fecho)
        QTest::qFail(qPrintable(QStringLiteral("closing: ") + fecho.texto()), __FILE__, __LINE__);
    return fecho.ok;
}

// The company made ready (preparaEmpresa), and a document of every type of its table, each by the
// save that writes it (a type's editor document of two lines of A1 and A2 with cents; a transfer
// from warehouse 1 to 2; a receipt, a payment and a settlement document of the invoice and the
// purchase), the production follow-up's document of the invoice, and the stock closed at kFecho
// (its quantities and costs).
bool montaEmpresa(QSqlDatabase db, QSqlDatabase principal, bool guid, QList<Documento>& feitos)
{
    preparaEmpresa(db);
    const QList<Tipo> tipos = tiposDaEmpresa(db);
    QHash<int, QString> numeros;
    QVariant chaveFactura;
    int dia = 0;
    for (const Tipo& t : tipos) {
        if (escritorDe(t) != Escritor::Editor)
            continue;
        const int kind = Movimentos::tipoMovimentoDe(t.docTipo).value_or(0);
        testsupport::DocumentoTeste d{t.codigo, QDate(2024, 3, 1).addDays(dia++),
                                      Movimentos::letraTipoTerceiro(kind) == QLatin1String("F") ? QStringLiteral("FOR")
                                                                                                : QStringLiteral("CLI"),
                                      1};
        d.chavesGuid = guid;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 3, 12.34, 23}, {QStringLiteral("A2"), QStringLiteral("Porca"), 2, 5.67, 23}};
        if (kind == Movimentos::MovTransferencias)
            d.armazemDestino = 2;
        if (!testsupport::gravaDocumento(db, d))
            return false;
        numeros.insert(t.codigo, d.numeroGuardado);
        feitos << Documento{t.codigo, d.numeroGuardado, Escritor::Editor};
        if (t.codigo == testerec::kFactura)
            chaveFactura = d.chave;
    }
    for (const Tipo& t : tipos) {
        QString numero;
        if (escritorDe(t) == Escritor::Recibo) {
            const bool pagamento = t.docTipo == QLatin1String("C");
            if (!guardaRecibo(db, t.codigo, pagamento ? QStringLiteral("FOR") : QStringLiteral("CLI"), numeros.value(pagamento ? 11 : 1),
                              guid, numero))
                return false;
        } else if (escritorDe(t) == Escritor::Liquidacao) {
            const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
            if (!itens)
                return false;
            QList<Liquidacoes::LinhaLiquidacao> linhas;
            for (const Recibos::ItemPendente& i : *itens)
                if (i.id.sNumero == numeros.value(testerec::kFactura) && i.id.iCdl == testerec::kFactura + 1000) {
                    linhas << Liquidacoes::linhaDeItem(i);
                    linhas.last().dblCredito = 5;
                }
            Liquidacoes::LiquidacaoAGravar l = testeliq::documento(linhas);
            l.iTipoDoc = t.codigo;
            l.bChavesGuid = guid;
            if (const Liquidacoes::ResultadoLiquidacao r = Liquidacoes::gravaLiquidacao(db, l); !r) {
                QTest::qFail(qPrintable(QStringLiteral("settlement: ") + r.mensagem), __FILE__, __LINE__);
                return false;
            }
            numero = l.sNumero;
        } else {
            continue;
        }
        feitos << Documento{t.codigo, numero, escritorDe(t)};
    }
    // The invoice's production follow-up: one component of its own.
    Producao::Pedido p;
    p.vChaveOrigem = chaveFactura;
    p.iTipoDoc = kSaida;
    p.sNumero = QStringLiteral("0");
    p.dData = QDate(2024, 4, 10);
    p.iArmazem = 1;
    p.sGuia = numeros.value(testerec::kFactura);
    Producao::Linha componente;
    componente.sCodigo = QStringLiteral("A1");
    componente.sDescricao = QStringLiteral("Componente");
    componente.dQuantidade = 2;
    componente.dCusto = 1.5;
    componente.dIva = 23;
    p.linhas = {componente};
    p.bChavesGuid = guid;
    p.iCodUtil = 1;
    p.dtAgora = QDateTime(QDate(2024, 4, 10), QTime(10, 0));
    const Producao::ResultadoProducao producao = Producao::geraDoc(db, p);
    if (!producao) {
        QTest::qFail(qPrintable(QStringLiteral("production: ") + producao.texto()), __FILE__, __LINE__);
        return false;
    }
    feitos << Documento{kSaida, producao.sNumero, Escritor::Producao};
    // The stock closed, by the administrator.
    if (!encerra(db, principal, guid, kHoje))
        return false;
    const ResultadoDe<QList<EncerramentoStock::Historico>> h = EncerramentoStock::historico(db);
    if (!h || h->isEmpty())
        return false;
    feitos << Documento{EncerramentoStock::kTipo, h->first().numero, Escritor::Fecho};
    return true;
}

// The company emptied of what the file brings, its closing date none.
void esvazia(QSqlDatabase db)
{
    testetroca::esvazia(db);
    testsupport::defineDataFecho(db, std::nullopt);
}

// The test's company made ready (preparaEmpresa), and the company of every type exported, once
// per kind and key form in a run (each later test's company is made ready afresh and left
// empty); the documents made.
struct Exportacao {
    QByteArray ficheiro;
    QList<Documento> documentos;

    // The first document made that pred takes; none when no document is.
    const Documento* documento(const std::function<bool(const Documento&)>& pred) const
    {
        const auto d = std::find_if(documentos.cbegin(), documentos.cend(), pred);
        return d == documentos.cend() ? nullptr : &*d;
    }
};

const Exportacao* exportacao(testsupport::EmpresaTeste& e, const QString& tipo, bool guid)
{
    static QHash<QString, Exportacao> feitas;
    const QString k = tipo + (guid ? QStringLiteral(" guid") : QString());
    if (const auto it = feitas.constFind(k); it != feitas.cend()) {
        preparaEmpresa(e.bd());
        return &*it;
    }
    Exportacao x;
    if (!montaEmpresa(e.bd(), e.principal(), guid, x.documentos))
        return nullptr;
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("todos.xml"));
    if (const ResultadoDe<Contagem> r = exporta(e.bd(), caminho, ModMain::ctx().iCodUtil); !r) {
        QTest::qFail(qPrintable(r.texto()), __FILE__, __LINE__);
        return nullptr;
    }
    x.ficheiro = le(caminho);
    esvazia(e.bd());
    return &*feitas.insert(k, x);
}

// The rows of the file's document of the type and number: its header, its lines and its own
// movements.
struct Linhas {
    qsizetype cabecalho = -1;
    QList<qsizetype> linhas;
    QList<qsizetype> movimentos;
};

Linhas linhasDe(const QList<Elemento>& els, int tipo, const QString& numero)
{
    Linhas r;
    QString chave;
    for (qsizetype i = 0; i < els.size(); ++i)
        if (els.at(i).tabela == QLatin1String("vrelcabstk") && coluna(els.at(i), QStringLiteral("TIPO_DOC_S")) == QString::number(tipo)
            && coluna(els.at(i), QStringLiteral("NRDOC_S")) == numero) {
            r.cabecalho = i;
            chave = coluna(els.at(i), QStringLiteral("CHAVE_CABECALHO"));
        }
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

// A file of the document and what it needs: the documents its lines settle (a receipt's or
// settlement document's), or every document (a stock closing counts them all).
QList<Elemento> ficheiroDoDocumento(const QList<Elemento>& els, const Documento& d)
{
    if (d.escritor == Escritor::Fecho)
        return els;
    QSet<qsizetype> escolhidas;
    const auto junta = [&](int tipo, const QString& numero) {
        const Linhas l = linhasDe(els, tipo, numero);
        escolhidas.insert(l.cabecalho);
        for (qsizetype i : l.linhas)
            escolhidas.insert(i);
        for (qsizetype i : l.movimentos)
            escolhidas.insert(i);
        return l;
    };
    const Linhas proprias = junta(d.tipo, d.numero);
    if (d.escritor == Escritor::Recibo || d.escritor == Escritor::Liquidacao)
        for (qsizetype i : proprias.linhas)
            if (const int pago = coluna(els.at(i), QStringLiteral("DOCPAGO_LS")).toInt(); pago > 1000)
                junta(pago - 1000, coluna(els.at(i), QStringLiteral("DOCPAGONUM_LS")));
    QList<Elemento> r;
    for (qsizetype i = 0; i < els.size(); ++i)
        if (escolhidas.contains(i))
            r << els.at(i);
    return r;
}

// The columns of a header (papel 0) or a line (1) of a document whose changed value is stored as
// the file gives it: what its save takes as typed or chosen, a snapshot of the day it was saved,
// a note, a key of the file or a column the company keeps for itself. A change of any other
// column is refused. The treasury link (dorsacab) is neither: a number of the treasury of the
// installation the file came from, which here may be another document's, it is stored as a new
// document's save stores it whatever the file gives (testetroca::colunasComoGravacao).
QStringList inofensivas(const Documento& d, bool posta, int papel)
{
    const QStringList daEmpresa{QStringLiteral("ALTERACOES_S"), QStringLiteral("GRAVACAO_S"), QStringLiteral("GRAVACOES_S"),
                                QStringLiteral("ORDEM_S")};
    switch (d.escritor) {
    case Escritor::Editor:
        if (papel == 0) {
            QStringList c = daEmpresa
                          + QStringList{QStringLiteral("GREM_S"), QStringLiteral("NENC_S"), QStringLiteral("COMV_S"),
                                        QStringLiteral("HORA_SAIDA_S"), QStringLiteral("HORA_CHEGADA_S"),
                                        QStringLiteral("LOCAL_CARGA_S"), QStringLiteral("LOCAL_DESCARGA_S"),
                                        QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"),
                                        QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S"),
                                        QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("MARCA_S"), QStringLiteral("UTILIZADOR_S"),
                                        QStringLiteral("Obs"), QStringLiteral("PerRet"), QStringLiteral("ValRet"),
                                        QStringLiteral("dataent"), QStringLiteral("matricula"), QStringLiteral("datcria")};
            // Another payment condition of the company's list: only a posting's due date follows it.
            if (!posta)
                c << QStringLiteral("CONDPAG_S");
            return c;
        }
        // A line's withholding rate only gives the amount the editor shows, which the user may
        // type over.
        return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("COMV_LS"), QStringLiteral("Encom_LS"), QStringLiteral("Encomt_ls"),
                QStringLiteral("nserie"), QStringLiteral("Ret"), QStringLiteral("tiva"), QStringLiteral("Cor"),
                QStringLiteral("Tamanho"), QStringLiteral("Custo"), QStringLiteral("DOCPAGO_LS"), QStringLiteral("DOCPAGONUM_LS"),
                QStringLiteral("DOCPAGODAT_LS"), QStringLiteral("DOCPAGOVP_LS")};
    case Escritor::Producao:
        // The launch takes the source's party, currency, rate and user, and the components' rows.
        if (papel == 0)
            return daEmpresa + QStringList{QStringLiteral("GREM_S"), QStringLiteral("NOME_CLIENTE_S"),
                                           QStringLiteral("MORADA_CLIENTE_S"), QStringLiteral("ENDERECO1_CLIENTE_S"),
                                           QStringLiteral("ENDERECO2_CLIENTE_S"), QStringLiteral("CONTRIBUINTE_S"),
                                           QStringLiteral("MARCA_S"), QStringLiteral("UTILIZADOR_S"), QStringLiteral("MOEDA_S"),
                                           QStringLiteral("CAMBIO_S"), QStringLiteral("datcria")};
        return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                QStringLiteral("IVA_LS"), QStringLiteral("tiva"), QStringLiteral("Cor"), QStringLiteral("Tamanho")};
    case Escritor::Fecho:
        // The active currency, the user and the time it ran; an article's name then, and the
        // valuation chosen.
        if (papel == 0)
            return daEmpresa + QStringList{QStringLiteral("MOEDA_S"), QStringLiteral("UTILIZADOR_S"), QStringLiteral("datcria")};
        return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("PRECO_LS"), QStringLiteral("tiva")};
    case Escritor::Recibo:
    case Escritor::Liquidacao:
        if (papel == 0)
            return daEmpresa + QStringList{QStringLiteral("NRVEND_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
                                           QStringLiteral("CONDPAG_S"), QStringLiteral("MEIOEXP_S"),
                                           QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"),
                                           QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S"),
                                           QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("UTILIZADOR_S"), QStringLiteral("Obs"),
                                           QStringLiteral("PerRet")};
        if (d.escritor == Escritor::Liquidacao)
            return {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("DOCPAGOVP_LS"), QStringLiteral("tiva")};
        return {QStringLiteral("DESC1_LS"), QStringLiteral("tiva")};
    }
    return {};
}

QString nomeEscritor(Escritor e)
{
    switch (e) {
    case Escritor::Editor: return QStringLiteral("documento");
    case Escritor::Recibo: return QStringLiteral("recibo");
    case Escritor::Liquidacao: return QString::fromUtf8("liquidação");
    case Escritor::Fecho: return QStringLiteral("encerramento");
    case Escritor::Producao: return QString::fromUtf8("produção");
    }
    return {};
}

// What the company shows: the stock of each article in each warehouse with its average cost,
// each party's statement and open items, and the documents journal of every movement type (its
// totals and VAT by rate).
QStringList figuras(QSqlDatabase db)
{
    QStringList r;
    for (const qint32 armazem : {1, 2}) {
        PosicaoStock::Pedido p;
        p.data = QDate(2024, 12, 31);
        p.armazem = armazem;
        p.series = false;
        const auto stock = PosicaoStock::calculaVarios(db, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}, p);
        if (!stock)
            return {stock.mensagem};
        for (const QString& a : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")})
            r << QStringLiteral("stock %1 %2: %3 a %4").arg(armazem).arg(a).arg(stock->value(a).existencia).arg(stock->value(a).custoMedio);
    }
    for (const QString& tipo : {QStringLiteral("CLI"), QStringLiteral("FOR")}) {
        const auto ex = ContasCorrentes::extracto(db, tipo, 1, QDate(2024, 1, 1), QDate(2024, 12, 31));
        if (!ex)
            return {ex.mensagem};
        for (const ContasCorrentes::LinhaExtracto& l : *ex)
            r << QStringLiteral("extracto %1: %2 %3 %4 %5 %6").arg(tipo, l.numero).arg(l.debito).arg(l.credito).arg(l.saldo).arg(l.docPagoNumero);
        const auto p = ContasCorrentes::pendentes(db, tipo, 1, QDate(2024, 12, 31));
        if (!p)
            return {p.mensagem};
        for (const ContasCorrentes::LinhaPendente& l : *p)
            r << QStringLiteral("pendente %1: %2 %3 %4").arg(tipo, l.numero).arg(l.valor).arg(l.pendente);
    }
    for (int movimento = 0; movimento < Listagens::movimentosDiarioDocumentos().size(); ++movimento) {
        Listagens::FiltroDiarioDocumentos f;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 12, 31);
        f.temTipos = true;
        f.doTipo = 1;
        f.aoTipo = EncerramentoStock::kTipo;
        f.movimento = movimento;
        f.moedaActiva = 1;
        f.cambioActivo = 1;
        f.empresa = QStringLiteral("Empresa Teste");
        f.hoje = QDate(2024, 12, 31);
        if (const auto doc = listagensteste::corre(Listagens::relatorioDiarioDocumentos(db, f)))
            r << listagensteste::textos(*doc);
    }
    return r;
}

// ---- The issue's forged files ---------------------------------------------------------------------

enum Caso {
    FechoContagem,
    FechoArtigoSemExistencia,
    FechoSemLinha,
    EntradaTotal,
    EntradaTaxa17,
    EntradaCambio2,
    LancamentoMoedaEmpresa,
    LancamentoOutraMoeda2070,
    LancamentoOutraMoeda021,
    LancamentoOutraMoedaIntacto,
    LancamentoOutraMoedaCambioMudado,
    LancamentoOutraMoedaCambioLonge,
    LancamentoOutraMoedaCambioDoFicheiro,
    LancamentoOutraMoedaCambio22,
    LancamentoOutraMoedaCambioDobroNoFicheiro,
    LancamentoOutraMoedaCambioDaEmpresa,
    FechoAoLadoDeOutro,
    ArmazemInexistente,
    ArmazemNegativo,
    ArmazemEmBranco,
    LinhaDuasVezes,
    LinhasSeparadas,
    MotivoTaxa23,
    // The cases of the currency company from here on.
    MotivoTaxa0,
    MotivoLinhaDeTexto,
    MotivoFicheiroAntigo,
    // A purchase's line at 0 % of a value that no card gives a reason: its save keeps an empty
    // one (only a sales line is refused without one).
    CompraSemMotivo,
};

// The reason the currency cases' lines at 0 % are saved with.
const QString kMotivoMoedas = QString::fromUtf8("Isento artigo 14.º do RITI");

// The company of the currency cases: the dollar (3, at 1,1) and the escudo of Cabo Verde (4, at
// 110,265), customer 1 in euros and customer 2 in dollars; an invoice of 76 CVE of customer 1
// (0,69 € posted) and one of 18,82 € of customer 2 (20,70 USD posted), and with emDolares one of
// 10,00 USD of customer 2 at 1,1. Their numbers.
bool montaMoedas(QSqlDatabase db, bool guid, bool emDolares, QString& cve, QString& eur)
{
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES "
                                            "(3, 'USD', 1.1, 2)"));
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES "
                                            "(4, 'CVE', 110.265, 2)"));
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    Terceiros::Ficha dolar = testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Bravo Inc"));
    dolar.moeda = 3;
    if (!testsupport::gravaTerceiro(db, dolar))
        return false;
    testsupport::DocumentoTeste a{testerec::kFactura, QDate(2024, 3, 1), QStringLiteral("CLI"), 1};
    a.chavesGuid = guid;
    a.moeda = 4;
    a.cambio = 110.265;
    a.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 76, 0, kMotivoMoedas}};
    testsupport::DocumentoTeste b{testerec::kFactura, QDate(2024, 3, 2), QStringLiteral("CLI"), 2};
    b.chavesGuid = guid;
    b.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 18.82, 0, kMotivoMoedas}};
    if (!testsupport::gravaDocumento(db, a) || !testsupport::gravaDocumento(db, b))
        return false;
    cve = a.numeroGuardado;
    eur = b.numeroGuardado;
    if (!emDolares)
        return true;
    testsupport::DocumentoTeste c{testerec::kFactura, QDate(2024, 3, 3), QStringLiteral("CLI"), 2};
    c.chavesGuid = guid;
    c.moeda = 3;
    c.cambio = 1.1;
    c.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 10, 0, kMotivoMoedas}};
    return testsupport::gravaDocumento(db, c);
}

// The warehouses forged on an editor document's rows.
enum ForjaArmazem { LinhaNoDois, CabecalhoNoDois, TransferenciaLinhaNoZero, TransferenciaComNotaNoutraLinha };
// What changed in the company after its documents were saved.
enum MudancaTerceiro { DesactivadoDepois, DesactivadoNoDia, DolarSobe, NumeroDeDoisFornecedores, NumeroDeDoisDias };

// A hand-numbered document of the file beside one of the same number.
enum NumeroAMao { EmpresaComOutroFornecedor, EmpresaComOutroDia, EmpresaComOMesmo, FicheiroComOMesmo };
// What the administrator did after the stock was closed.
enum MudancaFecho {
    FacturaNaData,
    TransferenciaAnulada,
    TransferenciaAlterada,
    FacturaNaDataSemOrdem,
    FacturaAntesDoFecho,
    FacturaAntesDoFechoRestaurada,
    FechoRefeitoAposOutro,
    // A closing of an older version, which wrote no creation time.
    FacturaAntesDoFechoRestauradaSemHora,
    FacturaAntesDoFechoSemOrdemSemHora
};

class TstImportacaoTipos : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The untouched export of a company with a document of every type imports whole into it
    // emptied: every row, the stock of each warehouse, the balances and open items, the journals.
    void idaEVolta_data() { testetroca::linhasTiposEChaves(); }
    void idaEVolta()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        QList<Documento> feitos;
        QVERIFY(montaEmpresa(db, e.principal(), guid, feitos));
        // Every type of the company's table has its document.
        for (const Tipo& t : tiposDaEmpresa(db))
            QVERIFY2(std::any_of(feitos.cbegin(), feitos.cend(), [&](const Documento& d) { return d.tipo == t.codigo; }),
                     qPrintable(QString::number(t.codigo)));
        const QStringList antes = figuras(db);
        QStringList linhas[3];
        for (int i = 0; i < 3; ++i)
            linhas[i] = testetroca::linhasDaTroca(db, tabelas().at(i));
        const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("todos.xml"));
        OVINTRA_VERIFICA(ex);
        esvazia(db);
        const ResultadoDe<Contagem> im = e.importa(e.caminho(QStringLiteral("todos.xml")));
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testetroca::linhasDaTroca(db, tabelas().at(i)), linhas[i]);
        QCOMPARE(figuras(db), antes);
        // The transfer's quantity is in warehouse 2.
        QVERIFY(std::any_of(antes.cbegin(), antes.cend(), [](const QString& f) { return f.startsWith(QStringLiteral("stock 2 A1: 3 a")); }));
    }

    // Every column of the header and of a line of the document of each type of the company's
    // table (and of the production launch's document), changed in turn in a file of that document
    // and what it settles: refused naming the document, every row of the company as it was, or
    // stored as the file gives it. The file untouched imports whole first.
    void colunas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("tipoDoc");
        QTest::addColumn<int>("escritor");
        // The types as the company's table has them once the test's are added.
        QList<QPair<int, Escritor>> tipos;
        {
            testsupport::EmpresaTeste e;
            if (!e.aberta())
                return;
            preparaEmpresa(e.bd());
            for (const Tipo& t : tiposDaEmpresa(e.bd())) {
                tipos << qMakePair(t.codigo, escritorDe(t));
                if (t.codigo == kSaida)
                    tipos << qMakePair(t.codigo, Escritor::Producao);
            }
        }
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool guid : {false, true})
                for (const auto& [codigo, escritor] : tipos)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: tipo %3 (%4)")
                                                 .arg(t, guid ? QStringLiteral(" guid") : QString())
                                                 .arg(codigo)
                                                 .arg(nomeEscritor(escritor))))
                        << t << guid << codigo << int(escritor);
    }
    void colunas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, tipoDoc);
        QFETCH(int, escritor);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const Exportacao* x = exportacao(e, tipo, guid);
        QVERIFY(x);
        const Documento* d = x->documento([&](const Documento& d) { return d.tipo == tipoDoc && int(d.escritor) == escritor; });
        QVERIFY(d);
        const QList<Elemento> els = ficheiroDoDocumento(elementos(x->ficheiro), *d);
        const Linhas proprias = linhasDe(els, d->tipo, d->numero);
        QVERIFY(proprias.cabecalho >= 0 && !proprias.linhas.isEmpty());
        const bool posta = !proprias.movimentos.isEmpty() && d->escritor == Escritor::Editor;
        OVINTRA_VERIFICA(e.importa(e.escreve(QStringLiteral("documento.xml"), ficheiroDe(els))));
        QCOMPARE(exportado(db, e.caminho(QStringLiteral("reexportado.xml"))), canonicas(els));
        esvazia(db);

        testetroca::ColunasForjadas forjadas;
        for (int papel = 0; papel < 2; ++papel) {
            const qsizetype i = papel == 0 ? proprias.cabecalho : proprias.linhas.first();
            testetroca::forjaColunas(db, testetroca::contexto(e), els, i, guid, inofensivas(*d, posta, papel),
                                     QStringLiteral("%1/%2").arg(d->tipo).arg(d->numero),
                                     QStringLiteral("%1 (%2), ").arg(els.at(i).tabela, nomeEscritor(d->escritor)),
                                     [&] { esvazia(db); }, forjadas);
        }
        QVERIFY2(forjadas.erros.isEmpty(), qPrintable(forjadas.erros.join(QLatin1Char('\n'))));
        QVERIFY(forjadas.recusadas > 0);
        QVERIFY(forjadas.guardadas > 0);
    }

    // The issue's forged files, each refused with its document named and the file's side told from
    // the program's, every row of the company as it was; a closing beside the company's own at its
    // date, refused; a VAT exemption reason on a line at 23 % or on a text line, refused; and the
    // files that are the program's own (a document's lines apart in the file, a posting in a third
    // currency near the table's rate, a blank warehouse, a reason on a line at 0 %, a file of a
    // version without the reasons, a purchase's line at 0 % of a value kept with an empty reason,
    // which stays empty, not Null), taken. A posting in a third currency is judged by the rates
    // the company recorded for the sale's day (its table's, or a dollar invoice it saved before),
    // never by a rate a document of the file gives, which is judged itself: the genuine file after
    // the rate moved far is refused naming, once the file is read, every rate it needs with its
    // document and what to do, and imports once that is done.
    void casos_data()
    {
        linhasTiposChavesCasos("caso", {{FechoContagem, "contagem do encerramento mudada"},
                                        {FechoArtigoSemExistencia, "encerramento com um artigo sem existência"},
                                        {FechoSemLinha, "encerramento sem a linha de um artigo"},
                                        {EntradaTotal, "entrada de stock com o total mudado"},
                                        {EntradaTaxa17, "entrada de stock com IVA a 17 %"},
                                        {EntradaCambio2, "entrada de stock em euros ao câmbio 2"},
                                        {LancamentoMoedaEmpresa, "lançamento na moeda da empresa de 999"},
                                        {LancamentoOutraMoeda2070, "lançamento em dólares de 2 070"},
                                        {LancamentoOutraMoeda021, "lançamento em dólares de 0,21"},
                                        {LancamentoOutraMoedaIntacto, "lançamento em dólares intacto"},
                                        {LancamentoOutraMoedaCambioMudado, "lançamento em dólares após o câmbio mudar para 1,25"},
                                        {LancamentoOutraMoedaCambioLonge, "lançamento em dólares após o câmbio mudar para 2"},
                                        {LancamentoOutraMoedaCambioDoFicheiro, "lançamento em dólares ao câmbio de um documento do ficheiro"},
                                        {LancamentoOutraMoedaCambio22, "lançamento em dólares após o câmbio subir 2,2 vezes"},
                                        {LancamentoOutraMoedaCambioDobroNoFicheiro, "lançamento em dólares a 2,55 vezes com um documento do ficheiro ao dobro do câmbio"},
                                        {LancamentoOutraMoedaCambioDaEmpresa, "lançamento em dólares ao câmbio de um documento da empresa"},
                                        {FechoAoLadoDeOutro, "encerramento numa data em que a empresa tem outro"},
                                        {ArmazemInexistente, "armazém 3"},
                                        {ArmazemNegativo, "armazém -1"},
                                        {ArmazemEmBranco, "armazém em branco"},
                                        {LinhaDuasVezes, "linha duas vezes"},
                                        {LinhasSeparadas, "linhas de um documento separadas"},
                                        {MotivoTaxa23, "motivo de isenção numa linha a 23 %"},
                                        {MotivoTaxa0, "motivo de isenção numa linha a 0 %"},
                                        {MotivoLinhaDeTexto, "motivo de isenção numa linha de texto"},
                                        {MotivoFicheiroAntigo, "ficheiro sem a coluna do motivo de isenção"},
                                        {CompraSemMotivo, "compra à taxa de 0 % sem motivo de isenção"}});
    }
    void casos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const QString nada = QString::fromUtf8(" Nada foi importado.");
        QList<Elemento> els;
        QString esperado;   // empty: taken
        const auto muda = [&](qsizetype i, const QString& c, const QString& v) { els[i] = comColuna(els.at(i), c, v); };
        const Exportacao* x = nullptr;   // the company of every type's export, in the cases of that company
        const auto numeroDe = [&](int t) {
            for (const Documento& d : x->documentos)
                if (d.tipo == t && d.escritor != Escritor::Producao)
                    return d.numero;
            return QString();
        };
        const QString motivo = QString::fromUtf8("Isento artigo 9.º do CIVA");
        QString vendaEmEuros;   // the cases of the currencies: the euro sale of the dollar customer
        if (caso <= EntradaCambio2 || (caso >= FechoAoLadoDeOutro && caso < MotivoTaxa0)) {
            x = exportacao(e, tipo, guid);
            QVERIFY(x);
            els = elementos(x->ficheiro);
        } else {
            QString cve, eur;
            QVERIFY(montaMoedas(db, guid,
                                caso == LancamentoOutraMoedaCambioDoFicheiro || caso == LancamentoOutraMoedaCambioDobroNoFicheiro,
                                cve, eur));
            vendaEmEuros = eur;
            // Its lines at 0 % kept with the reason they were issued with.
            if (caso == MotivoFicheiroAntigo)
                testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = ?"), {motivo});
            if (caso == CompraSemMotivo) {
                testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
                testsupport::DocumentoTeste c{11, QDate(2024, 3, 4), QStringLiteral("FOR"), 1};
                c.chavesGuid = guid;
                c.linhas = {{QString(), QStringLiteral("Portes"), 1, 10, 0}};
                QVERIFY(testsupport::gravaDocumento(db, c));
                const QVariant guardado =
                    testsupport::valor(db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ?"), {c.chave});
                QVERIFY(!guardado.isNull());
                QCOMPARE(guardado.toString(), QString());
            }
            QVERIFY(e.exportaEEsvazia(QStringLiteral("moedas.xml"), els));
            const Linhas a = linhasDe(els, testerec::kFactura, cve);
            const Linhas b = linhasDe(els, testerec::kFactura, eur);
            QCOMPARE(coluna(els.at(a.movimentos.value(0)), QStringLiteral("MV_VAL")).toDouble(), 0.69);
            QCOMPARE(coluna(els.at(b.movimentos.value(0)), QStringLiteral("MV_VAL")).toDouble(), 20.7);
            const QString diferente = QString::fromUtf8("O lançamento do documento 1/%1 no ficheiro não é o que a gravação do "
                                                        "documento faz: valor %2 no ficheiro, %3 pelo programa.");
            // The rate the file's amount gives against those the company has for the sale's day,
            // with what the user may do (the refusal that ends the file, the file read through).
            const auto lancamento = [&](const QString& cambio, const QString& daEmpresa) {
                return testetroca::linhaCambioLancamento(QStringLiteral("1/") + eur, QStringLiteral("02-03-2024"), QStringLiteral("CLI 2"),
                                                         3, QStringLiteral("18,82"), cambio, daEmpresa);
            };
            // The file's dollar document (of the cases that have one).
            qsizetype cabecalhoDolares = -1;
            for (qsizetype i = 0; i < els.size(); ++i)
                if (els.at(i).tabela == QLatin1String("vrelcabstk") && coluna(els.at(i), QStringLiteral("MOEDA_S")) == QLatin1String("3"))
                    cabecalhoDolares = i;
            const auto documentoDolares = [&](const QString& cambio, const QString& daEmpresa) {
                return testetroca::linhaCambioDocumento(QStringLiteral("1/") + coluna(els.at(cabecalhoDolares), QStringLiteral("NRDOC_S")),
                                                        QStringLiteral("03-03-2024"), 3, cambio, daEmpresa);
            };
            switch (caso) {
            case LancamentoMoedaEmpresa:
                muda(a.movimentos.at(0), QStringLiteral("MV_VAL"), QStringLiteral("999"));
                esperado = diferente.arg(cve, QStringLiteral("999,00"), QStringLiteral("0,69"))
                         + QString::fromUtf8(" O terceiro CLI 1 tem a conta corrente na moeda da empresa: a gravação lança o "
                                             "total do documento ao câmbio do documento.")
                         + nada;
                break;
            case LancamentoOutraMoeda2070:
            case LancamentoOutraMoeda021: {
                const bool grande = caso == LancamentoOutraMoeda2070;
                muda(b.movimentos.at(0), QStringLiteral("MV_VAL"), grande ? QStringLiteral("2070") : QStringLiteral("0.21"));
                esperado = testetroca::recusaCambios({lancamento(grande ? QStringLiteral("110") : QStringLiteral("0,01116"), QStringLiteral("1,1"))});
                break;
            }
            case LancamentoOutraMoedaCambioMudado:
                // Not the table's rate, but within 30 % of it.
                testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.25 WHERE MOEDAS_COD = 3"));
                break;
            // The rate moved far since the sales were made: the file's dollar document made at 1,1
            // does not vouch for the rate, any more than a forged one would; it is judged itself.
            case LancamentoOutraMoedaCambioDoFicheiro:
            case LancamentoOutraMoedaCambioLonge:
                testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 2 WHERE MOEDAS_COD = 3"));
                esperado = caso == LancamentoOutraMoedaCambioLonge
                               ? testetroca::recusaCambios({lancamento(QStringLiteral("1,1"), QStringLiteral("2"))})
                               : testetroca::recusaCambios({documentoDolares(QStringLiteral("1,1"), QStringLiteral("2")),
                                                            lancamento(QStringLiteral("1,1"), QStringLiteral("2"))});
                break;
            // The rate far from the table's, but a dollar invoice the company saved earlier was made
            // at 1,1.
            case LancamentoOutraMoedaCambioDaEmpresa: {
                testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 2 WHERE MOEDAS_COD = 3"));
                testsupport::DocumentoTeste d{testerec::kFactura, QDate(2024, 1, 5), QStringLiteral("CLI"), 2};
                d.chavesGuid = guid;
                d.moeda = 3;
                d.cambio = 1.1;
                d.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 10, 0, kMotivoMoedas}};
                QVERIFY(testsupport::gravaDocumento(db, d));
                break;
            }
            // The genuine file after the rate rose 2,2 times: refused naming what to do (done below).
            case LancamentoOutraMoedaCambio22:
                testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 2.42 WHERE MOEDAS_COD = 3"));
                esperado = testetroca::recusaCambios({lancamento(QStringLiteral("1,1"), QStringLiteral("2,42"))});
                break;
            // The file's dollar document at twice the table's rate, and the euro sale's posting at
            // 52,78 USD (2,55 times the 20,70 its save posted): both named.
            case LancamentoOutraMoedaCambioDobroNoFicheiro:
                QVERIFY(cabecalhoDolares >= 0);
                muda(cabecalhoDolares, QStringLiteral("CAMBIO_S"), QStringLiteral("2.2"));
                muda(b.movimentos.at(0), QStringLiteral("MV_VAL"), QStringLiteral("52.78"));
                esperado = testetroca::recusaCambios({documentoDolares(QStringLiteral("2,2"), QStringLiteral("1,1")),
                                                      lancamento(QStringLiteral("2,804"), QStringLiteral("1,1"))});
                break;
            case MotivoTaxa0:
                muda(a.linhas.at(0), QStringLiteral("ISENCAO_LS"), motivo);
                break;
            case MotivoLinhaDeTexto: {
                // A second line of no article and no value, at 0 %.
                Elemento texto = els.at(a.linhas.at(0));
                for (const auto& [c, v] : {std::pair{"CAB_LINHA", "2"}, std::pair{"LINHA_DOC_LS", "2"},
                                          std::pair{"DESIGNACAO_LS", "Nota"}, std::pair{"QUANTIDADE_LS", "0"},
                                          std::pair{"PRECO_LS", "0"}})
                    texto = comColuna(texto, QLatin1String(c), QLatin1String(v));
                els.insert(a.linhas.at(0) + 1, comColuna(texto, QStringLiteral("ISENCAO_LS"), motivo));
                esperado = QString::fromUtf8("A linha 2 do documento 1/%1 no ficheiro não é a que a gravação do documento "
                                             "escreve: motivo de isenção de IVA \"%2\" no ficheiro, nenhum (linha sem artigo "
                                             "nem valor) pelo programa.")
                               .arg(cve, motivo)
                         + nada;
                break;
            }
            case MotivoFicheiroAntigo:
                QCOMPARE(coluna(els.at(a.linhas.at(0)), QStringLiteral("ISENCAO_LS")), motivo);
                for (Elemento& x : els)
                    x.texto.remove(expressaoColuna(QStringLiteral("ISENCAO_LS")));
                break;
            default:
                break;
            }
        }
        const QString cabecalhoDe = QString::fromUtf8("O cabeçalho do documento %1 no ficheiro não é o que a gravação do "
                                                      "documento escreve: %2.");
        switch (caso) {
        case FechoContagem:
        case FechoArtigoSemExistencia:
        case FechoSemLinha: {
            // The closing of warehouse 1, its first line's article and count.
            const QString numero = numeroDe(EncerramentoStock::kTipo);
            const Linhas f = linhasDe(els, EncerramentoStock::kTipo, numero);
            QVERIFY(!f.linhas.isEmpty());
            const QString documento = QStringLiteral("1002/%1").arg(numero);
            const QString inicio = QString::fromUtf8("O encerramento de stock a 30-06-2024 do ficheiro não é o que o "
                                                     "encerramento calcula a essa data: ");
            const QString refazer = QString::fromUtf8(" Se na empresa de origem foi alterado um documento dessa data ou "
                                                      "anterior depois de encerrado o stock, refaça lá o encerramento a essa "
                                                      "data e exporte de novo.");
            const Elemento primeira = els.at(f.linhas.first());
            const QString artigo = coluna(primeira, QStringLiteral("CODART_LS"));
            const QString contagem = Dinheiro::textoGeral(coluna(primeira, QStringLiteral("QUANTIDADE_LS")).toDouble());
            QVERIFY(contagem != QStringLiteral("0"));
            if (caso == FechoContagem) {
                // A count of seven digits, grouped as the money module groups every number.
                muda(f.linhas.first(), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("1234567.5"));
                esperado = inicio
                         + QString::fromUtf8("artigo %1 no armazém 1 (documento %2): quantidade %3 no ficheiro, %4 pelo "
                                             "programa.")
                               .arg(artigo, documento, QStringLiteral("1\u00a0234\u00a0567,5"), contagem)
                         + refazer + nada;
            } else if (caso == FechoArtigoSemExistencia) {
                // A line of article A3, which never moved.
                const Elemento a3 = comColuna(comColuna(comColuna(comColuna(primeira, QStringLiteral("CODART_LS"), QStringLiteral("A3")),
                                                                  QStringLiteral("QUANTIDADE_LS"), QStringLiteral("500")),
                                                        QStringLiteral("CAB_LINHA"), QString::number(f.linhas.size() + 1)),
                                              QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Artigo A3"));
                els.insert(f.linhas.last() + 1, a3);
                esperado = inicio
                         + QString::fromUtf8("artigo A3 no armazém 1 (documento %1): quantidade 500 no ficheiro, nenhuma linha "
                                             "(sem existência) pelo programa.")
                               .arg(documento)
                         + refazer + nada;
            } else {
                els.removeAt(f.linhas.first());
                // The document's lines numbered again from 1, as a run numbers them.
                for (qsizetype i = f.linhas.first(); i < f.linhas.last(); ++i)
                    els[i] = comColuna(els.at(i), QStringLiteral("CAB_LINHA"), QString::number(i - f.linhas.first() + 1));
                esperado = inicio
                         + QString::fromUtf8("artigo %1 no armazém 1: quantidade nenhuma linha no ficheiro, %2 pelo programa.")
                               .arg(artigo, contagem)
                         + refazer + nada;
            }
            break;
        }
        case EntradaTotal:
        case EntradaTaxa17:
        case EntradaCambio2: {
            const QString numero = numeroDe(21);
            const Linhas entrada = linhasDe(els, 21, numero);
            const QString nome = QStringLiteral("21/%1").arg(numero);
            if (caso == EntradaTotal) {
                muda(entrada.cabecalho, QStringLiteral("LIQU_TD"), QStringLiteral("999999"));
                esperado = cabecalhoDe.arg(nome, QString::fromUtf8("total 999\u00a0999,00 no ficheiro, 59,48 pelo programa")) + nada;
            } else if (caso == EntradaTaxa17) {
                muda(entrada.linhas.at(0), QStringLiteral("IVA_LS"), QStringLiteral("17"));
                esperado = QString::fromUtf8("O documento %1 do ficheiro é recusado pela sua gravação: IVA (linha 1): a taxa de "
                                             "IVA 17 não existe na tabela de IVA.")
                               .arg(nome)
                         + nada;
            } else {
                muda(entrada.cabecalho, QStringLiteral("CAMBIO_S"), QStringLiteral("2"));
                esperado = QString::fromUtf8("O documento %1 do ficheiro está na moeda da empresa (1) ao câmbio 2: um documento na "
                                             "moeda da empresa tem câmbio 1.")
                               .arg(nome)
                         + nada;
            }
            break;
        }
        case FechoAoLadoDeOutro:
            // The company closed its stock at the same date (a run on another day), its closing
            // date put back.
            QVERIFY(encerra(db, e.principal(), guid, kHoje.addDays(1)));
            QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            esperado = QString::fromUtf8("O ficheiro traz um encerramento de stock a 30-06-2024, e a empresa já tem um "
                                         "encerramento a essa data: um encerramento substitui o da sua data, o que a "
                                         "importação não faz.")
                     + nada;
            break;
        case ArmazemInexistente:
        case ArmazemNegativo:
        case ArmazemEmBranco: {
            const QString numero = numeroDe(testerec::kFactura);
            const Linhas venda = linhasDe(els, testerec::kFactura, numero);
            if (caso == ArmazemEmBranco) {
                // The window's blank entry: no warehouse, on the header and so on every line.
                els[venda.cabecalho].texto.replace(expressaoColuna(QStringLiteral("ARMAZEM_S")),
                                                   QStringLiteral("<ARMAZEM_S nulo=\"1\"/>"));
                for (qsizetype i : venda.linhas)
                    els[i].texto.replace(expressaoColuna(QStringLiteral("ARMAZEM_LS")), QStringLiteral("<ARMAZEM_LS nulo=\"1\"/>"));
                break;
            }
            const QString armazem = caso == ArmazemInexistente ? QStringLiteral("3") : QStringLiteral("-1");
            muda(venda.cabecalho, QStringLiteral("ARMAZEM_S"), armazem);
            esperado = QString::fromUtf8("O documento 1/%1 do ficheiro tem o armazém %2, que a empresa não tem.").arg(numero, armazem)
                     + nada;
            break;
        }
        case LinhaDuasVezes: {
            const QString numero = numeroDe(kSaida);
            const Linhas saida = linhasDe(els, kSaida, numero);
            els.insert(saida.linhas.last() + 1, els.at(saida.linhas.first()));
            esperado = QString::fromUtf8("A linha 1 do documento %1/%2 vem duas vezes no ficheiro.").arg(kSaida).arg(numero) + nada;
            break;
        }
        case MotivoTaxa23: {
            const QString numero = numeroDe(testerec::kFactura);
            muda(linhasDe(els, testerec::kFactura, numero).linhas.at(0), QStringLiteral("ISENCAO_LS"), motivo);
            esperado = QString::fromUtf8("A linha 1 do documento 1/%1 no ficheiro não é a que a gravação do documento escreve: "
                                         "motivo de isenção de IVA \"%2\" no ficheiro, nenhum (IVA a 23 %) pelo programa.")
                           .arg(numero, motivo)
                     + nada;
            break;
        }
        case LinhasSeparadas: {
            // A line of the invoice after the lines of the stock exit.
            const Linhas venda = linhasDe(els, testerec::kFactura, numeroDe(testerec::kFactura));
            const Linhas saida = linhasDe(els, kSaida, numeroDe(kSaida));
            const Elemento segunda = els.at(venda.linhas.at(1));
            els.insert(saida.linhas.last() + 1, segunda);
            els.removeAt(venda.linhas.at(1));
            break;
        }
        default:
            break;
        }
        auto [r, antes] = e.importaLinhas(QStringLiteral("forjado.xml"), els);
        if (!esperado.isEmpty()) {
            OVINTRA_RECUSA(r, esperado);
            QCOMPARE(testetroca::instantaneo(db), antes);
            if (caso != LancamentoOutraMoedaCambio22)
                return;
            // What the refusal asks: the rate the sales were made at put back for the import.
            testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.1 WHERE MOEDAS_COD = 3"));
            r = e.importaLinhas(QStringLiteral("forjado.xml"), els).resultado;
        }
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->total(), qint64(els.size()));
        if (caso == LancamentoOutraMoedaCambioDaEmpresa) {
            // The sale's posting as the file gives it, the total at the company's invoice's 1,1.
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001 AND MV_COD = 2 AND MV_TIPO = 'CLI' "
                                                           "AND MV_DO = ?"),
                                        {vendaEmEuros})
                         .toDouble(),
                     20.7);
            return;
        }
        if (caso == MotivoFicheiroAntigo) {
            // Every line without a reason: the tax audit file takes its cards'.
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE ISENCAO_LS IS NULL")).toInt(),
                     testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")).toInt());
            QVERIFY(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")).toInt() > 0);
            return;
        }
        if (caso == CompraSemMotivo) {
            // Imported as it was saved: an empty reason, not a line older than the column.
            const QVariant importado = testsupport::valor(db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk l JOIN vrelcabstk h "
                                                                             "ON h.CHAVE_CABECALHO = l.CAB_NUMERO WHERE h.TIPTER_S = 'FOR'"));
            QVERIFY(!importado.isNull());
            QCOMPARE(importado.toString(), QString());
        }
        QCOMPARE(exportado(db, e.caminho(QStringLiteral("reexportado.xml"))), canonicas(els));
    }

    // Outside test: a warehouse the company has, forged on a line or on the header of each
    // document an editor save wrote. The save writes every line at its header's warehouse
    // (an integration keeps the notes' own, and names them in DOCPAGO_LS), so a line at another
    // warehouse, or a header moved to another warehouse over its lines, is no document the save
    // makes: refused naming the document, every row as it was. Stored today: the stock by
    // warehouse and the article statements read the line's warehouse, other figures the
    // header's. A transfer's line is its origin: the same holds for its line at warehouse 0 (the
    // integration by article's, which no typed transfer writes: warehouse 1 then keeps what left
    // it), and for its second line at warehouse 2 beside a first line naming a note in
    // DOCPAGO_LS (a column the file may change alone: no typed document's line is judged by it),
    // which leaves warehouse 2 in place of reaching it.
    void forjadoArmazemQueAEmpresaTem_data()
    {
        linhasTiposChavesCasos("forja", {{LinhaNoDois, "linha no armazém 2"},
                                         {CabecalhoNoDois, "cabeçalho no armazém 2"},
                                         {TransferenciaLinhaNoZero, "linha da transferência no armazém 0"},
                                         {TransferenciaComNotaNoutraLinha,
                                          "linha da transferência no armazém 2, outra com DOCPAGO_LS"}});
    }
    void forjadoArmazemQueAEmpresaTem()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, forja);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const Exportacao* x = exportacao(e, tipo, guid);
        QVERIFY(x);
        const QList<Elemento> todos = elementos(x->ficheiro);
        QSet<int> transferencias;
        for (const Tipo& t : tiposDaEmpresa(db))
            if (t.docTipo == QLatin1String("T"))
                transferencias.insert(t.codigo);
        const bool soTransferencias = forja == TransferenciaLinhaNoZero || forja == TransferenciaComNotaNoutraLinha;
        const bool naLinha = forja != CabecalhoNoDois;
        QStringList erros;
        int vistos = 0;
        for (const Documento& d : x->documentos) {
            if (d.escritor != Escritor::Editor || (soTransferencias && !transferencias.contains(d.tipo)))
                continue;
            QList<Elemento> els = ficheiroDoDocumento(todos, d);
            const Linhas proprias = linhasDe(els, d.tipo, d.numero);
            QVERIFY(proprias.cabecalho >= 0 && proprias.linhas.size() >= 2);
            const qsizetype i = forja == TransferenciaComNotaNoutraLinha ? proprias.linhas.at(1)
                              : naLinha                                  ? proprias.linhas.first()
                                                                         : proprias.cabecalho;
            const QString coluna = naLinha ? QStringLiteral("ARMAZEM_LS") : QStringLiteral("ARMAZEM_S");
            // The documents of the model are all of warehouse 1 (the transfer's destination is 2).
            if (testetroca::coluna(els.at(i), coluna) != QLatin1String("1"))
                continue;
            ++vistos;
            const QString armazem = forja == TransferenciaLinhaNoZero ? QStringLiteral("0") : QStringLiteral("2");
            els[i] = comColuna(els.at(i), coluna, armazem);
            if (forja == TransferenciaComNotaNoutraLinha)
                els[proprias.linhas.first()] = comColuna(els.at(proprias.linhas.first()), QStringLiteral("DOCPAGO_LS"),
                                                         QStringLiteral("1005"));
            const auto [r, antes] = e.importaLinhas(QStringLiteral("forjado.xml"), els);
            const QString nome = QStringLiteral("%1/%2").arg(d.tipo).arg(d.numero);
            if (r.ok) {
                erros << nome + QString::fromUtf8(": guardado com %1 = %2").arg(coluna, armazem);
                esvazia(db);
            } else if (!r.recusado() || !r.texto().contains(nome)) {
                erros << nome + QStringLiteral(": ") + r.texto();
            } else if (testetroca::instantaneo(db) != antes) {
                erros << nome + QString::fromUtf8(": a empresa mudou");
            }
        }
        QVERIFY(vistos >= (soTransferencias ? 1 : 6));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
    }

    // Outside test: the untouched export of a company whose parties and rates moved on after
    // their documents were saved, as the program lets them, imports whole into it emptied. A
    // customer deactivated since (its card's "desactivado"), whose invoices, delivery notes and
    // orders the file holds: on a later day, or on the day of its last document (the card writes
    // the day it is saved, so a document of that day was saved while the customer was active);
    // and the dollar's rate in the table raised from 1,1 to 1,45 after a sale of 18,82 EUR was
    // posted at 20,70 USD in a dollar customer's account: 27,29 at the new rate, 20,70 within
    // 30 % of it and a unit (6,59 off, 8,20 allowed), the margin the import's refusal states
    // ("nem está a menos de 30 % desse valor"). And a type of the company numbered by hand
    // (numbering "N", the type window's "Nenhuma": a supplier's invoice keeps the supplier's
    // number), whose save refuses a number only given again with the same party and date: two
    // suppliers' invoices under one number, or one supplier's on two days.
    void genuinoAposMudancas_data()
    {
        linhasTiposChavesCasos("mudanca", {{DesactivadoDepois, "cliente desactivado depois"},
                                           {DesactivadoNoDia, "cliente desactivado no dia do seu último documento"},
                                           {DolarSobe, "dólar a 1,45 depois"},
                                           {NumeroDeDoisFornecedores, "tipo numerado à mão, o mesmo número de dois fornecedores"},
                                           {NumeroDeDoisDias, "tipo numerado à mão, o mesmo número de um fornecedor em dois dias"}});
    }
    void genuinoAposMudancas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, mudanca);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const QString caminho = e.caminho(QStringLiteral("genuino.xml"));
        qint64 linhas = 0;
        if (mudanca == NumeroDeDoisFornecedores || mudanca == NumeroDeDoisDias) {
            constexpr int kCompra = 11;
            testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = ?"), {kCompra});
            testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
            testerec::defineTerceiro(db, QStringLiteral("FOR"), 2);
            for (int i = 0; i < 2; ++i) {
                const bool outro = mudanca == NumeroDeDoisFornecedores && i == 1;
                testsupport::DocumentoTeste d{kCompra, QDate(2024, 3, 1).addDays(mudanca == NumeroDeDoisDias ? i : 0),
                                              QStringLiteral("FOR"), outro ? 2 : 1};
                d.chavesGuid = guid;
                d.numero = QStringLiteral("123");
                d.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 10.0 + i, 23}};
                QVERIFY(testsupport::gravaDocumento(db, d));
                QCOMPARE(d.numeroGuardado, QStringLiteral("123"));
            }
            const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("genuino.xml"));
            OVINTRA_VERIFICA(ex);
            linhas = ex->total();
            testetroca::esvazia(db);
        } else if (mudanca != DolarSobe) {
            const Exportacao* x = exportacao(e, tipo, guid);
            QVERIFY(x);
            QVERIFY(testetroca::escreve(caminho, x->ficheiro));
            const QList<Elemento> els = elementos(x->ficheiro);
            linhas = els.size();
            // The day of the customer's last document an editor saved.
            QDate ultimo;
            for (const Documento& d : x->documentos) {
                if (d.escritor != Escritor::Editor)
                    continue;
                const Linhas l = linhasDe(els, d.tipo, d.numero);
                QVERIFY(l.cabecalho >= 0);
                const Elemento& c = els.at(l.cabecalho);
                if (coluna(c, QStringLiteral("TIPTER_S")) == QLatin1String("CLI") && coluna(c, QStringLiteral("NRCLI_S")) == QLatin1String("1"))
                    ultimo = std::max(ultimo, QDate::fromString(coluna(c, QStringLiteral("DATA_DOC_S")).left(10), Qt::ISODate));
            }
            QVERIFY(ultimo.isValid());
            const QVariant dia = mudanca == DesactivadoNoDia ? QVariant(ultimo) : QVariant(QDateTime(QDate(2024, 8, 1), QTime(9, 0)));
            testsupport::executa(db, QStringLiteral("UPDATE vrelter SET desactivado = ? WHERE TIPOTER = 'CLI' AND CODTER = 1"), {dia});
        } else {
            QString cve, eur;
            QVERIFY(montaMoedas(db, guid, false, cve, eur));
            const ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("genuino.xml"));
            OVINTRA_VERIFICA(ex);
            linhas = ex->total();
            testetroca::esvazia(db);
            testsupport::executa(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.45 WHERE MOEDAS_COD = 3"));
        }
        const ResultadoDe<Contagem> r = e.importa(caminho);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->total(), linhas);
    }

    // A type numbered by hand: a supplier's invoice 123 is one the company has already, or one
    // the file brings twice, only as its save sees one (the same number, supplier and day); the
    // company's invoice 123 of another supplier or of another day is no obstacle.
    void numeroAMao_data()
    {
        linhasTiposChavesCasos("caso", {{EmpresaComOutroFornecedor, "a empresa tem o número de outro fornecedor"},
                                        {EmpresaComOutroDia, "a empresa tem o número do fornecedor noutro dia"},
                                        {EmpresaComOMesmo, "a empresa tem o documento"},
                                        {FicheiroComOMesmo, "o ficheiro traz o documento duas vezes"}});
    }
    void numeroAMao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        constexpr int kCompra = 11;
        testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = ?"), {kCompra});
        testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
        testerec::defineTerceiro(db, QStringLiteral("FOR"), 2);
        const QDate dia(2024, 3, 1);
        const auto grava = [&](int fornecedor, const QDate& data) {
            testsupport::DocumentoTeste d{kCompra, data, QStringLiteral("FOR"), fornecedor};
            d.chavesGuid = guid;
            d.numero = QStringLiteral("123");
            d.linhas = {{QString(), QString::fromUtf8("Serviço"), 1, 10.0, 23}};
            return testsupport::gravaDocumento(db, d) && d.numeroGuardado == QLatin1String("123");
        };
        const QString caminho = e.caminho(QStringLiteral("compra.xml"));
        QVERIFY(grava(caso == EmpresaComOutroFornecedor ? 2 : 1, caso == EmpresaComOutroDia ? dia.addDays(1) : dia));
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("compra.xml"), els));
        if (caso == FicheiroComOMesmo) {
            // Its header again under another key, its lines after it.
            const Linhas proprias = linhasDe(els, kCompra, QStringLiteral("123"));
            QVERIFY(proprias.cabecalho >= 0 && !proprias.linhas.isEmpty());
            const QString chave = guid ? QStringLiteral("{0A0B0C0D-0000-4000-8000-0000000000AC}") : QStringLiteral("987655");
            qsizetype depois = proprias.linhas.last() + 1;
            for (qsizetype i : proprias.linhas)
                els.insert(depois++, comColuna(els.at(i), QStringLiteral("CAB_NUMERO"), chave));
            els.insert(proprias.cabecalho + 1, comColuna(els.at(proprias.cabecalho), QStringLiteral("CHAVE_CABECALHO"), chave));
            QVERIFY(testetroca::escreve(caminho, ficheiroDe(els)));
        } else {
            QVERIFY(grava(1, dia));
        }
        const QStringList antes = testetroca::instantaneo(db);
        const ResultadoDe<Contagem> r = e.importa(caminho);
        if (caso == EmpresaComOMesmo || caso == FicheiroComOMesmo) {
            OVINTRA_RECUSA(r, caso == EmpresaComOMesmo
                                  ? QString::fromUtf8("A empresa já tem documentos com estes tipos e números:\n11/123\nNada foi importado.")
                                  : QString::fromUtf8("O documento 11/123 vem duas vezes no ficheiro. Nada foi importado."));
            QCOMPARE(testetroca::instantaneo(db), antes);
            return;
        }
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->total(), qint64(els.size()));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                                    {kCompra, QStringLiteral("123")})
                     .toInt(),
                 2);
    }

    // Outside test: a settlement document of a type numbered by hand, beside one of its number
    // the company has on another day or of another party. Its save takes a number as the
    // document's alone within its type (whatever the numbering), so the import must refuse it as
    // a document the company has; stored, neither document can be saved again.
    void liquidacaoNumeroAMao_data()
    {
        linhasTiposChavesCasos("caso", {{EmpresaComOutroFornecedor, "a empresa tem o número de outro cliente"},
                                        {EmpresaComOutroDia, "a empresa tem o número noutro dia"}});
    }
    void liquidacaoNumeroAMao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const Exportacao* x = exportacao(e, tipo, guid);
        QVERIFY(x);
        const Documento* d = x->documento([](const Documento& d) { return d.escritor == Escritor::Liquidacao; });
        QVERIFY(d);
        const QList<Elemento> els = ficheiroDoDocumento(elementos(x->ficheiro), *d);
        const Linhas proprias = linhasDe(els, d->tipo, d->numero);
        QVERIFY(proprias.cabecalho >= 0);
        const Elemento& cab = els.at(proprias.cabecalho);
        testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = ?"), {d->tipo});
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 2);
        // The company's own settlement document of that number.
        const QDate doFicheiro = QDate::fromString(coluna(cab, QStringLiteral("DATA_DOC_S")).left(10), Qt::ISODate);
        QVERIFY2(doFicheiro.isValid(), qPrintable(coluna(cab, QStringLiteral("DATA_DOC_S"))));
        const QVariant chave = guid ? QVariant(QStringLiteral("{0A0B0C0D-0000-4000-8000-0000000000AD}")) : QVariant(987656);
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, "
                                            "DATA_DOC_S) VALUES (?, ?, ?, 'CLI', ?, ?)"),
                             {chave, d->tipo, d->numero, caso == EmpresaComOutroFornecedor ? 2 : 1,
                              caso == EmpresaComOutroDia ? doFicheiro.addDays(-1) : doFicheiro});
        const auto [r, antes] = e.importaLinhas(QStringLiteral("liquidacao.xml"), els);
        QVERIFY2(!r.ok && r.recusado(), "the file's settlement document was stored beside one of its number");
        // Refused as a document the company has, not for a line of the company's header taken
        // for the file's (a settling movement's own document looked up without its date).
        QCOMPARE(r.texto(), QString::fromUtf8("A empresa já tem documentos com estes tipos e números:\n%1/%2\nNada foi importado.")
                                .arg(d->tipo)
                                .arg(d->numero));
        QCOMPARE(testetroca::instantaneo(db), antes);
    }

    // Outside test: a file that brings an invoice twice, under a second header key or the same
    // one, into the company emptied, is refused naming the document as the file's twice, not as
    // one the company has ("A empresa já tem documentos com estes tipos e números", untrue: the
    // company has none) nor by the file's key alone.
    void documentoDuasVezes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("outraChave");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool guid : {false, true})
                for (bool outraChave : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3").arg(t, guid ? QStringLiteral(" guid") : QString(),
                                                                           outraChave ? QStringLiteral("outra chave")
                                                                                      : QStringLiteral("a mesma chave"))))
                        << t << guid << outraChave;
    }
    void documentoDuasVezes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, outraChave);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        const Exportacao* x = exportacao(e, tipo, guid);
        QVERIFY(x);
        const Documento* d =
            x->documento([](const Documento& d) { return d.tipo == testerec::kFactura && d.escritor == Escritor::Editor; });
        QVERIFY(d);
        QList<Elemento> els = ficheiroDoDocumento(elementos(x->ficheiro), *d);
        const Linhas proprias = linhasDe(els, d->tipo, d->numero);
        QVERIFY(proprias.cabecalho >= 0 && !proprias.linhas.isEmpty());
        const QString chave = outraChave ? (guid ? QStringLiteral("{0A0B0C0D-0000-4000-8000-0000000000AB}") : QStringLiteral("987654"))
                                         : coluna(els.at(proprias.cabecalho), QStringLiteral("CHAVE_CABECALHO"));
        // The document's lines again after its own, and its header again after its own.
        QList<Elemento> copia;
        for (qsizetype i : proprias.linhas)
            copia << comColuna(els.at(i), QStringLiteral("CAB_NUMERO"), chave);
        qsizetype depois = proprias.linhas.last() + 1;
        for (const Elemento& c : copia)
            els.insert(depois++, c);
        els.insert(proprias.cabecalho + 1, comColuna(els.at(proprias.cabecalho), QStringLiteral("CHAVE_CABECALHO"), chave));
        const auto [r, antes] = e.importaLinhas(QStringLiteral("duas.xml"), els);
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.texto()));
        QCOMPARE(testetroca::instantaneo(db), antes);
        const QString nome = QStringLiteral("%1/%2").arg(d->tipo).arg(d->numero);
        QVERIFY2(r.texto().contains(nome), qPrintable(r.texto()));
        QVERIFY2(!r.texto().startsWith(QString::fromUtf8("A empresa já tem")), qPrintable(r.texto()));
    }

    // Two documents of the file under one header key: refused naming both, as the file's, every
    // row as it was.
    void documentosNumaChave_data() { testetroca::linhasTiposEChaves(); }
    void documentosNumaChave()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        QString cve, eur;
        QVERIFY(montaMoedas(db, guid, false, cve, eur));
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("chave.xml"), els));
        const Linhas a = linhasDe(els, testerec::kFactura, cve);
        const Linhas b = linhasDe(els, testerec::kFactura, eur);
        QVERIFY(a.cabecalho >= 0 && b.cabecalho >= 0);
        els[b.cabecalho] = comColuna(els.at(b.cabecalho), QStringLiteral("CHAVE_CABECALHO"),
                                     coluna(els.at(a.cabecalho), QStringLiteral("CHAVE_CABECALHO")));
        const auto [r, antes] = e.importaLinhas(QStringLiteral("chave.xml"), els);
        QVERIFY2(!r.ok && r.recusado(), r.ok ? "importado" : qPrintable(r.texto()));
        const QString primeiro = QStringLiteral("%1/%2").arg(testerec::kFactura).arg(a.cabecalho < b.cabecalho ? cve : eur);
        const QString segundo = QStringLiteral("%1/%2").arg(testerec::kFactura).arg(a.cabecalho < b.cabecalho ? eur : cve);
        QCOMPARE(r.texto(), QString::fromUtf8("Os documentos %1 e %2 vêm no mesmo cabeçalho do ficheiro. Nada foi importado.")
                                .arg(primeiro, segundo));
        QCOMPARE(testetroca::instantaneo(db), antes);
    }

    // Outside test: the rates a file's documents give a third currency bound nothing when any of
    // them may be forged. The dollar invoice of the file (10,00 USD of the dollar customer, which
    // posts 10,00 whatever its rate) at the rate 100, and the euro sale's posting in the dollar
    // account at 1 882,00 (its 18,82 EUR at that rate, 91 times the 20,70 its save posted at the
    // table's 1,1): refused naming the sale, every row as it was. Stored today, an open item of
    // 1 882,00 USD.
    void forjadoCambioDoFicheiro_data() { testetroca::linhasTiposEChaves(); }
    void forjadoCambioDoFicheiro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        QString cve, eur;
        QVERIFY(montaMoedas(db, guid, true, cve, eur));
        const QString dolares =
            testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE MOEDA_S = 3")).toString();
        QList<Elemento> els;
        QVERIFY(e.exportaEEsvazia(QStringLiteral("moedas.xml"), els));
        const Linhas d = linhasDe(els, testerec::kFactura, dolares);
        const Linhas b = linhasDe(els, testerec::kFactura, eur);
        QVERIFY(d.cabecalho >= 0 && !b.movimentos.isEmpty());
        els[d.cabecalho] = comColuna(els.at(d.cabecalho), QStringLiteral("CAMBIO_S"), QStringLiteral("100"));
        els[b.movimentos.at(0)] = comColuna(els.at(b.movimentos.at(0)), QStringLiteral("MV_VAL"), QStringLiteral("1882"));
        const auto [r, antes] = e.importaLinhas(QStringLiteral("moedas.xml"), els);
        QVERIFY2(!r.ok && r.recusado(), r.ok ? "importado" : qPrintable(r.texto()));
        QVERIFY2(r.texto().contains(QStringLiteral("1/") + eur), qPrintable(r.texto()));
        QCOMPARE(testetroca::instantaneo(db), antes);
    }

    // Outside test: a closing the company's later saves made stale. The stock closed at kFecho,
    // the administrator puts the closing date back and changes the company as the program lets
    // him: an invoice of 1 A1 saved at kFecho after the closing ran; the transfer (dated before
    // kFecho, counted by the closing) cancelled, or saved again with 4 A1 in place of 3 (the
    // closing then run again at kFecho, as the import's refusal of the export before asks); or the
    // invoice at kFecho in a file of an older version, which carries no creation
    // order (ORDEM_S, MV_ORDEM). The untouched export imports whole into the company emptied: the
    // closing's counts are those the program wrote, so a rule that holds them against the stock
    // the file's documents give now refuses the program's own file. And an invoice at kFecho
    // saved before the stock was closed again at kFecho (the closing of a date replaces the one
    // before), in the company as it stands or restored from an older version (its headers in the
    // order an upgrade gives rows stored without one: with GUID keys by date, then creation time,
    // which a closing of an older version did not write). And the stock closed at the end of the
    // year, then the closing at kFecho run again over the same stock: the year's closing, counted
    // from the closing it replaced, counts the same. And the invoice saved before the closing ran
    // again, the closing of an older version, which wrote no creation time: restored (GUID keys),
    // or in a file that carries no creation order. With the transfer cancelled, the same file with
    // a closing's count forged is refused.
    void genuinoFechoReaberto_data()
    {
        // A company of number keys restored takes the keys' order, the order it was stored in.
        linhasTiposChavesCasos(
            "mudanca",
            {{FacturaNaData, "factura à data do encerramento gravada depois"},
             {TransferenciaAnulada, "transferência anterior anulada depois"},
             {TransferenciaAlterada, "transferência anterior alterada depois"},
             {FacturaNaDataSemOrdem, "factura à data do encerramento, ficheiro sem ordem de criação"},
             {FacturaAntesDoFecho, "factura à data do encerramento gravada antes de encerrar de novo"},
             {FacturaAntesDoFechoRestaurada, "factura à data do encerramento gravada antes, restaurada de versão anterior"},
             {FechoRefeitoAposOutro, "encerramento refeito depois de um encerramento posterior"},
             {FacturaAntesDoFechoRestauradaSemHora,
              "factura à data do encerramento gravada antes, restaurada de versão anterior, encerramento sem hora de criação"},
             {FacturaAntesDoFechoSemOrdemSemHora,
              "factura à data do encerramento gravada antes, ficheiro sem ordem de criação nem hora do encerramento"}},
            [](bool guid, int m) { return guid || (m != FacturaAntesDoFechoRestaurada && m != FacturaAntesDoFechoRestauradaSemHora); });
    }
    void genuinoFechoReaberto()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, mudanca);
        OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
        QList<Documento> feitos;
        QVERIFY(montaEmpresa(db, e.principal(), guid, feitos));
        QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
        // The transfer: the last document of the closing's stock (the opening stock, type 23, before
        // it sets the stock afresh).
        const QVariant transferencia = testsupport::valor(
            db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kTransferencia});
        const QString numeroTransferencia =
            testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kTransferencia})
                .toString();
        switch (mudanca) {
        case FacturaNaData:
        case FacturaNaDataSemOrdem:
        case FacturaAntesDoFecho:
        case FacturaAntesDoFechoRestaurada:
        case FacturaAntesDoFechoRestauradaSemHora:
        case FacturaAntesDoFechoSemOrdemSemHora: {
            testsupport::DocumentoTeste d{testerec::kFactura, kFecho, QStringLiteral("CLI"), 1};
            d.chavesGuid = guid;
            d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 12.34, 23}};
            QVERIFY(testsupport::gravaDocumento(db, d));
            if (mudanca != FacturaNaData && mudanca != FacturaNaDataSemOrdem) {
                QVERIFY(encerra(db, e.principal(), guid, kHoje.addDays(1)));
                QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            }
            if (mudanca == FacturaAntesDoFechoRestauradaSemHora)
                testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET datcria = NULL WHERE TIPO_DOC_S = ?"),
                                     {EncerramentoStock::kTipo});
            if (mudanca == FacturaAntesDoFechoRestaurada || mudanca == FacturaAntesDoFechoRestauradaSemHora)
                OVINTRA_VERIFICA(ModBD::ordenaGuardadas(db, QStringLiteral("vrelcabstk"), 0));
            break;
        }
        case TransferenciaAnulada: {
            Movimentos::PedidoAnulacao p;
            p.vChave = transferencia;
            p.iTipoDoc = kTransferencia;
            p.sNumero = numeroTransferencia;
            p.iCodUtil = 1;
            const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
            QVERIFY2(a.ok && a.bAnulado, qPrintable(a.mensagem));
            break;
        }
        case TransferenciaAlterada: {
            // Opened in its editor as stored and saved again with its first line's quantity 4.
            Movimentos::DocumentoMovimento d;
            d.iTipoDoc = kTransferencia;
            const auto abertura = Movimentos::leTipoAbertura(db, kTransferencia);
            QVERIFY(abertura && *abertura && (*abertura)->tipoMov);
            d.iTipoMov = *(*abertura)->tipoMov;
            d.vChave = transferencia;
            const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), Regras::mostradoDe(db, transferencia, kTransferencia, numeroTransferencia),
                                                      false, 2);
            QVERIFY2(lido && *lido, qPrintable(lido.mensagem));
            d.aplica(**lido);
            std::vector<Movimentos::LinhaMovimento> linhas = d.linhas().linhas();
            QVERIFY(!linhas.empty());
            linhas.front().celulas[Movimentos::ColQuantidade] = 4;
            d.linhas().defineLinhas(std::move(linhas));
            Movimentos::ContextoGravacao ctx;
            ctx.bChavesGuid = guid;
            ctx.iCodUtil = 1;
            ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, ctx);
            QVERIFY2(g.ok, qPrintable(g.mensagem));
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND "
                                                           "CAB_LINHA = 1"),
                                        {transferencia})
                         .toDouble(),
                     4.0);
            break;
        }
        case FechoRefeitoAposOutro:
            // The stock closed at the end of the year, then the closing at kFecho run again (the
            // company's stock as it was): the later closing counted from the one it replaced.
            QVERIFY(encerra(db, e.principal(), guid, QDate(2025, 1, 2), QDate(2024, 12, 31)));
            QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            QVERIFY(encerra(db, e.principal(), guid, QDate(2025, 1, 3)));
            QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            break;
        default:
            QFAIL("mudança desconhecida");
        }
        QString caminho = e.caminho(QStringLiteral("reaberto.xml"));
        ResultadoDe<Contagem> ex = e.exporta(QStringLiteral("reaberto.xml"));
        OVINTRA_VERIFICA(ex);
        if (mudanca == TransferenciaAlterada) {
            // What the closing counted of the transfer is in no file now: the import refuses the
            // closing, naming the count and how the company the file came from makes it true
            // again (running the closing again at its date), and takes the file exported after.
            const QString desactualizado = caminho;
            QVERIFY(encerra(db, e.principal(), guid, kHoje.addDays(1)));
            QVERIFY(testsupport::defineDataFecho(db, std::nullopt));
            caminho = e.caminho(QStringLiteral("refeito.xml"));
            ex = e.exporta(QStringLiteral("refeito.xml"));
            OVINTRA_VERIFICA(ex);
            esvazia(db);
            const QStringList antes = testetroca::instantaneo(db);
            const ResultadoDe<Contagem> r = e.importa(desactualizado);
            QVERIFY2(!r.ok && r.recusado(), r.ok ? "importado" : qPrintable(r.texto()));
            QVERIFY2(r.texto().startsWith(QString::fromUtf8("O encerramento de stock a 30-06-2024 do ficheiro não é o que o "
                                                            "encerramento calcula a essa data: artigo "))
                         && r.texto().endsWith(QString::fromUtf8("Se na empresa de origem foi alterado um documento dessa data "
                                                                 "ou anterior depois de encerrado o stock, refaça lá o "
                                                                 "encerramento a essa data e exporte de novo. Nada foi "
                                                                 "importado.")),
                     qPrintable(r.texto()));
            QCOMPARE(testetroca::instantaneo(db), antes);
        }
        if (mudanca == FacturaNaDataSemOrdem || mudanca == FacturaAntesDoFechoSemOrdemSemHora) {
            QList<Elemento> els = elementos(le(caminho));
            for (Elemento& x : els) {
                for (const char* c : {Esquema::kOrdemCabecalho, Esquema::kOrdemMovimento})
                    x.texto.remove(expressaoColuna(QLatin1String(c)));
                if (mudanca == FacturaAntesDoFechoSemOrdemSemHora && x.tabela == QLatin1String("vrelcabstk")
                    && coluna(x, QStringLiteral("TIPO_DOC_S")) == QString::number(EncerramentoStock::kTipo))
                    x.texto.remove(expressaoColuna(QStringLiteral("datcria")));
            }
            QVERIFY(testetroca::escreve(caminho, ficheiroDe(els)));
        }
        esvazia(db);
        if (mudanca == TransferenciaAnulada) {
            // The closing's count of the cancelled transfer's article is what the closing computes
            // with the transfer or without it, and nothing else: A1's in warehouse 1 at 1 000 is
            // refused, every row as it was.
            QList<Elemento> els = elementos(le(caminho));
            const QString numero = feitos.last().numero;
            const Linhas f = linhasDe(els, EncerramentoStock::kTipo, numero);
            const auto a1 = std::find_if(f.linhas.cbegin(), f.linhas.cend(), [&](qsizetype i) {
                return coluna(els.at(i), QStringLiteral("CODART_LS")) == QLatin1String("A1");
            });
            QVERIFY(a1 != f.linhas.cend());
            els[*a1] = comColuna(els.at(*a1), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("1000"));
            const auto [r, antes] = e.importaLinhas(QStringLiteral("forjado.xml"), els);
            QVERIFY2(!r.ok && r.recusado(), r.ok ? "importado" : qPrintable(r.texto()));
            QVERIFY2(r.texto().contains(QString::fromUtf8("artigo A1 no armazém 1 (documento 1002/%1): quantidade 1000 no ficheiro")
                                            .arg(numero)),
                     qPrintable(r.texto()));
            QCOMPARE(testetroca::instantaneo(db), antes);

            // The cancelled transfer's A1 line rewritten 1 000 x 0,03702 (its value as it was), the
            // closing's A1 in warehouse 1 what a run counts with that transfer, and in warehouse 2
            // what it counts without it (no line: nothing of A1 there): each count is one the
            // closing may make, the closing as a whole none. Refused, every row as it was.
            QList<Elemento> mistos = elementos(le(caminho));
            const Linhas t = linhasDe(mistos, kTransferencia, numeroTransferencia);
            // The closing's documents, one for each warehouse, by their header's key.
            QHash<QString, QString> armazemDoFecho;
            for (const Elemento& x : mistos)
                if (x.tabela == QLatin1String("vrelcabstk")
                    && coluna(x, QStringLiteral("TIPO_DOC_S")) == QString::number(EncerramentoStock::kTipo))
                    armazemDoFecho.insert(coluna(x, QStringLiteral("CHAVE_CABECALHO")), coluna(x, QStringLiteral("ARMAZEM_S")));
            qsizetype linhaA1 = -1;
            for (qsizetype i : t.linhas)
                if (coluna(mistos.at(i), QStringLiteral("CODART_LS")) == QLatin1String("A1"))
                    linhaA1 = i;
            QVERIFY(linhaA1 >= 0);
            QCOMPARE(coluna(mistos.at(linhaA1), QStringLiteral("QUANTIDADE_LS")).toDouble(), 3.0);
            mistos[linhaA1] = comColuna(comColuna(mistos.at(linhaA1), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("1000")),
                                        QStringLiteral("PRECO_LS"), QStringLiteral("0.03702"));
            qsizetype noDois = -1;
            for (qsizetype i = 0; i < mistos.size(); ++i) {
                const QString armazem = armazemDoFecho.value(coluna(mistos.at(i), QStringLiteral("CAB_NUMERO")));
                if (mistos.at(i).tabela != QLatin1String("vrellinstk") || armazem.isEmpty()
                    || coluna(mistos.at(i), QStringLiteral("CODART_LS")) != QLatin1String("A1"))
                    continue;
                const double contada = coluna(mistos.at(i), QStringLiteral("QUANTIDADE_LS")).toDouble();
                if (armazem == QLatin1String("1"))
                    mistos[i] = comColuna(mistos.at(i), QStringLiteral("QUANTIDADE_LS"), QString::number(contada - 997));
                else if (armazem == QLatin1String("2") && contada == 3)
                    noDois = i;
            }
            QVERIFY(noDois >= 0);
            // Warehouse 2's closing without its A1 line, its lines numbered again from 1.
            const QString fechoDois = coluna(mistos.at(noDois), QStringLiteral("CAB_NUMERO"));
            const int linhaRemovida = coluna(mistos.at(noDois), QStringLiteral("CAB_LINHA")).toInt();
            mistos.removeAt(noDois);
            for (Elemento& x : mistos)
                if (x.tabela == QLatin1String("vrellinstk") && coluna(x, QStringLiteral("CAB_NUMERO")) == fechoDois
                    && coluna(x, QStringLiteral("CAB_LINHA")).toInt() > linhaRemovida)
                    x = comColuna(x, QStringLiteral("CAB_LINHA"), QString::number(coluna(x, QStringLiteral("CAB_LINHA")).toInt() - 1));
            const auto [rm, antesMistos] = e.importaLinhas(QStringLiteral("misto.xml"), mistos);
            QVERIFY2(!rm.ok && rm.recusado(), rm.ok ? "importado" : qPrintable(rm.texto()));
            QVERIFY2(rm.texto().contains(QString::fromUtf8("artigo A1 no armazém ")), qPrintable(rm.texto()));
            QCOMPARE(testetroca::instantaneo(db), antesMistos);
        }
        const ResultadoDe<Contagem> im = e.importa(caminho);
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
    }
};

OVINTRA_PRAZOS(300, 1500)
OVINTRA_SUITE_SEM_JANELAS(TstImportacaoTipos)

} // namespace tst_importacaotipos
#include "tst_importacaotipos.moc"
