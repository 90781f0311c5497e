// Every document the program writes passes its own tax audit file. The table's dimension is every
// way a document comes to exist: typed in the editor (to a customer, and to an exempt customer
// with a line without article), delivery notes integrated line by line, by their totals and by
// article, an order transformed, a recurring fee billed, a document imported from the data
// exchange file, lines picked in the editor from a delivery note without their code, a document
// of no value, one of text only, one with a line free of charge at a VAT rate of its own beside
// lines whose rounding the spreading of cents mends, and one with every one of the nine VAT
// rates, a text row and the grid's empty row; a customer not exempt charged expenses at 0 %
// without article (the save refuses the line until the user chooses its reason), an exempt
// customer's fee that names no article, a line sold and returned whose bucket another rate took;
// and, as an older version left them (the reason column empty, Null), notes integrated
// globally and a cancelled invoice with a line without article, which the export refuses until
// the user gives each line its reason once; each in euros, dollars
// and escudos, on each kind of database and key form; and a line sold and returned at 23 %
// whose bucket the 13 % lines take, under two global discounts, and one sold and returned at 23 %
// and at 0 % (a document of 0); an older version's invoice whose reason its article's card gives;
// carriage without article on a delivery note (an order) of a customer not exempt, its reason
// asked by the integration (the transformation); a line at 0 % discounted to nothing; a credit
// note with a charge it takes back; twelve lines of 0,05 under a global discount, whose cents
// one line cannot take without turning into a return, and ten of 0,01, whose cents only lines
// going to 0 can take. Each
// exports; the file is valid against the published schema; every line of every invoice is its
// hand figure (amount in euros, side, rate, reason), the lines add up to the NetTotal and every
// line at 0 % names its exemption reason, the one it was issued with (an older line's, decided
// and stored by the first file): changing afterwards every reason and exemption on the cards
// gives the same file, and so does exporting again. A line whose article
// the editor changes, by its code or by its description, takes its new article's reason; and an
// older note's line at 0 % whose article has no reason is not integrated, in any mode, until the
// article's card names one.
// The demo company exports as the installation fills it. An older line's reason, stored by the
// first file, stays beside a desk that had its invoice open, an export of another desk, and a
// desk that may only read (which stores none).
// A note integrated by its totals shares its base at 0 % by reason, and by article among the
// lines without one, to the cent; a line's code finds its article's reason as the database
// matches codes.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "data/Alteracoes.h"
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Avencas.h"
#include "data/documentos/ConteudoDemo.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/IntegracaoGuias.h"
#include "data/documentos/IntegracaoLinhas.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/PreenchimentoLinha.h"
#include "data/documentos/Transformacao.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/regras/MotivoIsencao.h"
#include "data/saft/ExportacaoSaft.h"
#include "data/saft/MotivosLinhas.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/EsquemaSaft.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "TrocaTeste.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace tst_saftorigens {

namespace {

// The ways a document comes to exist.
enum class Origem {
    Digitado,
    ClienteIsento,
    GuiaDetalhada,
    GuiaGlobal,
    GuiaPorArtigo,
    Transformado,
    Avenca,
    Importado,
    ValorZero,
    SoTexto,
    LinhaGratuita,
    NoveTaxas,
    EscolhidasSemCodigo,
    SemArtigoNaoIsento,
    AvencaSemArtigo,
    VendidoDevolvido,
    GuiaGlobalAntiga,
    SemArtigoAntiga,
    Takeover,
    ParSimples,
    AntigaDasFichas,
    GuiaPerguntada,
    EncomendaPerguntada,
    DescontoTotal,
    NotaCredito,
    MiudosComDesconto,
    CentimosComDesconto,
};
constexpr int kUltimaOrigem = int(Origem::CentimosComDesconto);

// The ways whose lines are stored as an older version left them: the export refuses them until
// the user gives each line its reason once (Saft::gravaMotivos).
bool antiga(Origem o)
{
    return o == Origem::GuiaGlobalAntiga || o == Origem::SemArtigoAntiga;
}

const char* nomeOrigem(Origem o)
{
    switch (o) {
    case Origem::Digitado: return "typed";
    case Origem::ClienteIsento: return "typed, exempt customer";
    case Origem::GuiaDetalhada: return "notes integrated by line";
    case Origem::GuiaGlobal: return "notes integrated by totals";
    case Origem::GuiaPorArtigo: return "notes integrated by article";
    case Origem::Transformado: return "transformed";
    case Origem::Avenca: return "recurring fee";
    case Origem::Importado: return "imported";
    case Origem::ValorZero: return "zero value";
    case Origem::SoTexto: return "text only";
    case Origem::LinhaGratuita: return "free line";
    case Origem::NoveTaxas: return "nine rates and a text row";
    case Origem::EscolhidasSemCodigo: return "lines picked without their code";
    case Origem::SemArtigoNaoIsento: return "typed, a line without article of a customer not exempt";
    case Origem::AvencaSemArtigo: return "recurring fee without article, exempt customer";
    case Origem::VendidoDevolvido: return "sold and returned, their bucket taken by another rate";
    case Origem::GuiaGlobalAntiga: return "older version's global integration";
    case Origem::SemArtigoAntiga: return "older version's line without article, cancelled";
    case Origem::Takeover: return "sold and returned at 23 %, their bucket taken by 13 %, two global discounts";
    case Origem::ParSimples: return "sold and returned at 23 % and at 0 %";
    case Origem::AntigaDasFichas: return "older version's invoice, its reasons from the cards";
    case Origem::GuiaPerguntada: return "note with a line without article, its reason asked by the integration";
    case Origem::EncomendaPerguntada: return "order with a line without article, its reason asked by the transformation";
    case Origem::DescontoTotal: return "a line at 0 % discounted to nothing";
    case Origem::NotaCredito: return "credit note with a charge";
    case Origem::MiudosComDesconto: return "many small lines under a global discount";
    case Origem::CentimosComDesconto: return "lines of a cent under a global discount";
    }
    return "";
}

// The exemption reasons of "Isenções de Iva": of the articles ISE1 and ISE2, and of the exempt
// customers.
const QString kMotivo91 = QString::fromUtf8("Isento artigo 9.º, n.º 1, do CIVA");
const QString kMotivo92 = QString::fromUtf8("Isento artigo 14.º do RITI");
const QString kMotivo93 = QString::fromUtf8("Artigo 16.º, n.º 6, do CIVA");
// What a line at 0 % of no amount names.
const QString kSemValor = QString::fromUtf8("Não sujeito ou não tributado");

struct Moeda {
    int codigo;
    double cambio;
    int casas;
    const char* nome;
};
const Moeda kMoedas[] = {{1, 1.0, 2, "EUR"}, {3, 1.1, 2, "USD"}, {4, 110.265, 0, "CVE"}};

// The customer of a currency, and the exempt one.
qint32 cliente(const Moeda& m) { return 10 + m.codigo; }
qint32 clienteIsento(const Moeda& m) { return 20 + m.codigo; }

// A price in euros in the currency's own (whole escudos).
double preco(const Moeda& m, double euros)
{
    return m.casas == 0 ? std::round(euros * m.cambio) : euros;
}

// The cards' exemptions, as the company is set up; changed afterwards and put back.
bool exempcoes(QSqlDatabase db, bool doCenario)
{
    const QString t91 = doCenario ? kMotivo91 : QStringLiteral("Outro motivo 91");
    const QString t92 = doCenario ? kMotivo92 : QStringLiteral("Outro motivo 92");
    const QString t93 = doCenario ? kMotivo93 : QStringLiteral("Outro motivo 93");
    return testsupport::executa(db, QStringLiteral("DELETE FROM vrelisiva"))
        && testsupport::executa(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, ?), (93, ?)"),
                                {t91, t92, t93})
        && testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = ? WHERE ART_COD = 'ISE1'"),
                                {doCenario ? QStringLiteral("91") : QStringLiteral("0")})
        && testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = ? WHERE ART_COD = 'ISE2'"),
                                {doCenario ? QStringLiteral("92") : QStringLiteral("0")})
        && testsupport::executa(db, QStringLiteral("UPDATE vrelter SET IVATER = ? WHERE TIPOTER = 'CLI' AND CODTER > 20"),
                                {doCenario ? 93 : 0});
}

// The company of the table: its row in the main database, the dollar and the escudo, the
// exemption reasons, the articles (NOR1 at 23 %, INT1 at 13 %, ISE1 and ISE2 exempt with their
// reasons, GRA1 at 6 %, given away, ISE3 at 0 % without a reason on its card) and, in each
// currency, a customer with a monthly fee of ISE1 and an exempt customer.
bool preparaEmpresa(testsupport::EmpresaTeste& e)
{
    QSqlDatabase db = e.bd();
    if (!testsupport::executa(e.principal(), QStringLiteral("DELETE FROM mainempresa"))
        || !testsupport::executa(e.principal(),
                                 QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB) "
                                                "VALUES (?, 'Empresa Teste, Lda', 'Rua Um, 1', '4000-123 Porto', 501234567)"),
                                 {e.codigo()})
        || !testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                                    "VALUES (3, 'USD', 1.1, 2), (4, 'CVE', 110.265, 0)")))
        return false;
    struct A {
        const char* codigo;
        const char* nome;
        int iva;
    } const artigos[] = {{"NOR1", "Parafuso", 23}, {"INT1", "Montagem", 13}, {"ISE1", "Consulta médica", 0},
                         {"ISE2", "Exportação", 0}, {"GRA1", "Brinde", 6}, {"ISE3", "Serviço isento", 0}};
    for (const A& a : artigos) {
        Artigos::Artigo x = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromUtf8(a.nome));
        x.iva = a.iva;
        if (!testsupport::gravaArtigo(db, x))
            return false;
    }
    for (const Moeda& m : kMoedas) {
        Terceiros::Ficha c = testsupport::terceiro(QStringLiteral("CLI"), cliente(m), QStringLiteral("Cliente %1").arg(m.nome));
        c.moeda = m.codigo;
        c.avenca.periodo = Avencas::Mensal;
        c.avenca.valor = preco(m, 30);
        c.avenca.artigo = QStringLiteral("ISE1");
        Terceiros::Ficha i = testsupport::terceiro(QStringLiteral("CLI"), clienteIsento(m), QStringLiteral("Isento %1").arg(m.nome));
        i.moeda = m.codigo;
        // A fee that names no article (the card refuses one now; an older card kept it, below):
        // billed at 0 % with the customer's reason.
        i.avenca.periodo = Avencas::Mensal;
        i.avenca.valor = preco(m, 45);
        i.avenca.artigo = QStringLiteral("ISE1");
        if (!testsupport::gravaTerceiro(db, c) || !testsupport::gravaTerceiro(db, i))
            return false;
    }
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelave SET Ave_Codart = '' WHERE Ave_Tipoter = 'CLI' AND Ave_Codter > 20")))
        return false;
    return exempcoes(db, true);
}

// One company per kind and key form, kept across the rows: each row dates its documents in a
// year of its own and exports that year.
class Empresas {
public:
    testsupport::EmpresaTeste* para(const QString& tipo, bool guid)
    {
        const QString chave = tipo + (guid ? QStringLiteral("/guid") : QString());
        if (m_chave != chave) {
            m_empresa.reset();
            m_empresa = std::make_unique<testsupport::EmpresaTeste>(tipo, guid);
            m_chave = chave;
            m_pronta = m_empresa->aberta() && preparaEmpresa(*m_empresa);
        }
        return m_pronta ? m_empresa.get() : nullptr;
    }
    void fecha()
    {
        m_empresa.reset();
        m_chave.clear();
    }

private:
    std::unique_ptr<testsupport::EmpresaTeste> m_empresa;
    QString m_chave;
    bool m_pronta = false;
};

struct Linha {
    QString artigo;
    QString texto;
    QVariant quantidade;
    QVariant preco;   // in euros
    QVariant iva;
    double desc1 = 0;
    double desc2 = 0;
    QVariant motivo = {};   // the reason the user chose for the line in the editor
};

// A document as the editor holds it before its save: the lines in the document's currency, the
// grid's empty last row, the global discount.
bool documento(Movimentos::DocumentoMovimento& d, QSqlDatabase db, int tipoDoc, const QDate& data, qint32 terceiro,
               const Moeda& m, const QList<Linha>& linhas, double desconto = 0,
               const QList<Movimentos::LinhaEscolhida>& escolhidas = {}, double desconto2 = 0)
{
    const auto tipo = Movimentos::leTipoAbertura(db, tipoDoc);
    if (!tipo || !*tipo || !(*tipo)->tipoMov)
        return false;
    d.iTipoDoc = tipoDoc;
    d.iTipoMov = *(*tipo)->tipoMov;
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = QStringLiteral("1");
    c.dData = data;
    c.sTipoTer = QStringLiteral("CLI");
    c.lCodTer = terceiro;
    c.sNome = QStringLiteral("Cliente %1").arg(terceiro);
    c.iMoeda = m.codigo;
    c.vCambio = m.cambio;
    c.iArmazem = 1;
    c.dblDesc1 = desconto;
    c.dblDesc2 = desconto2;
    d.definePrecoComIva(false);
    d.defineDecimais(m.casas);
    std::vector<Movimentos::LinhaMovimento> v;
    for (const Linha& l : linhas) {
        Movimentos::LinhaMovimento x;
        x.celulas[Movimentos::ColCodigo] = l.artigo;
        x.celulas[Movimentos::ColDescricao] = l.texto;
        x.celulas[Movimentos::ColQuantidade] = l.quantidade;
        x.celulas[Movimentos::ColPreco] = l.preco.isNull() ? QVariant() : QVariant(preco(m, l.preco.toDouble()));
        x.celulas[Movimentos::ColIva] = l.iva;
        x.celulas[Movimentos::ColDesconto1] = l.desc1;
        x.celulas[Movimentos::ColDesconto2] = l.desc2;
        x.motivoIsencao = l.motivo;
        v.push_back(std::move(x));
    }
    d.linhas().defineLinhas(std::move(v));
    // The lines the editor's line picker hands back, as the editor appends them.
    d.linhas().acrescentaEscolhidas(escolhidas);
    d.linhas().novaLinha();
    return true;
}

// The editor's save of a document.
Movimentos::ResultadoGravacaoMovimento gravaDocumento(QSqlDatabase db, bool guid, Movimentos::DocumentoMovimento& d)
{
    Movimentos::ContextoGravacao ctx;
    ctx.bChavesGuid = guid;
    ctx.iCodUtil = ModMain::ctx().iCodUtil;
    ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
    return Movimentos::gravaMovimento(db, d, ctx);
}

// A document saved as the editor saves it. Its key, or Null when it was refused (the test
// failing).
QVariant grava(QSqlDatabase db, bool guid, int tipoDoc, const QDate& data, qint32 terceiro, const Moeda& m,
               const QList<Linha>& linhas, double desconto = 0, const QList<Movimentos::LinhaEscolhida>& escolhidas = {},
               double desconto2 = 0)
{
    Movimentos::DocumentoMovimento d;
    if (!documento(d, db, tipoDoc, data, terceiro, m, linhas, desconto, escolhidas, desconto2)) {
        QTest::qFail("document type", __FILE__, __LINE__);
        return {};
    }
    const Movimentos::ResultadoGravacaoMovimento r = gravaDocumento(db, guid, d);
    if (!r) {
        QTest::qFail(qPrintable(QStringLiteral("save: ") + r.texto()), __FILE__, __LINE__);
        return {};
    }
    return d.vChave;
}

// The lines of an invoice: NOR1 at 23 % and ISE1 at 0 %, with line discounts.
QList<Linha> linhasFactura()
{
    return {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 3.0, 12.35, 23, 5},
            {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 2.0, 26.23, 0, 10, 2}};
}

// The lines of a delivery note or an order: NOR1 at 23 %, ISE1 and ISE2 at 0 %.
QList<Linha> linhasGuia()
{
    return {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
            {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 50.0, 0},
            {QStringLiteral("ISE2"), QString::fromUtf8("Exportação"), 3.0, 7.5, 0}};
}

// The customer's delivery notes of the day integrated into one invoice (type 15) in the mode given,
// the user answering the question of a line's missing reason, if any, through motivo.
void integraGuias(QSqlDatabase db, bool guid, qint32 cliente, const QDate& dia, IntegracaoGuias::Modo modo,
                  const Regras::EscolhaMotivo& motivo = {})
{
    IntegracaoGuias::Escolhas esc;
    esc.iTipoOrigem = 5;
    esc.iTipoFinal = 15;
    esc.sTipoTer = QStringLiteral("CLI");
    esc.lDoTerceiro = esc.lAoTerceiro = cliente;
    esc.dDe = esc.dAte = esc.dDataInt = dia;
    esc.modo = modo;
    IntegracaoGuias::Contexto ctx;
    ctx.iCodUtil = ModMain::ctx().iCodUtil;
    ctx.bChavesGuid = guid;
    IntegracaoGuias::Chamadas chamadas;
    chamadas.motivo = motivo;
    const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(db, esc, ctx, chamadas);
    if (!r || r.iDocumentos != 1)
        QTest::qFail(qPrintable(QStringLiteral("integration: ") + r.texto() + r.registo.join(QLatin1Char('\n'))), __FILE__,
                     __LINE__);
}

// The documents of a row, dated in its year. The reasons its lines at 0 % must name.
QSet<QString> criaDocumentos(testsupport::EmpresaTeste& e, Origem o, const Moeda& m, const QDate& dia)
{
    QSqlDatabase db = e.bd();
    const bool guid = e.chavesGuid();
    const qint32 c = cliente(m);
    switch (o) {
    case Origem::Digitado:
        grava(db, guid, 1, dia, c, m, linhasFactura(), 2);
        return {kMotivo91};
    case Origem::ClienteIsento:
        // The editor gives an exempt customer's lines the rate 0: an article line, and expenses
        // charged on without article.
        grava(db, guid, 1, dia, clienteIsento(m), m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 0},
               {QString(), QString::fromUtf8("Despesas de deslocação"), 1.0, 15.5, 0}});
        return {kMotivo93};
    case Origem::GuiaDetalhada:
    case Origem::GuiaGlobal:
    case Origem::GuiaPorArtigo: {
        grava(db, guid, 5, dia, c, m, linhasGuia());
        integraGuias(db, guid, c, dia,
                     o == Origem::GuiaGlobal      ? IntegracaoGuias::Modo::Global
                     : o == Origem::GuiaPorArtigo ? IntegracaoGuias::Modo::PorArtigo
                                                  : IntegracaoGuias::Modo::Detalhada);
        return {kMotivo91, kMotivo92};
    }
    case Origem::Transformado: {
        const QVariant encomenda = grava(db, guid, 6, dia, c, m, linhasGuia().mid(0, 2));
        Transformacao::Escolhas esc;
        esc.iTipoOrigem = 6;
        esc.iTipoDestino = 1;
        esc.dDe = esc.dAte = dia;
        esc.bColocaGuia = true;
        esc.sLinhaExtra = QStringLiteral("Obrigado");
        Transformacao::Contexto ctx;
        ctx.dDataTrabalho = dia;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        const auto r = Transformacao::transformaDoc(db, encomenda, esc, ctx);
        if (!r || !*r)
            QTest::qFail(qPrintable(QStringLiteral("transformation: ") + r.texto()), __FILE__, __LINE__);
        return {kMotivo91};
    }
    case Origem::Avenca: {
        Avencas::Escolhas esc;
        esc.dData = dia;
        esc.iTipoAvenca = Avencas::Mensal;
        esc.iTipoDoc = 1;
        esc.sTipoTer = QStringLiteral("CLI");
        esc.lDoCliente = esc.lAoCliente = c;
        esc.sTexto = QStringLiteral("Avença do mês");
        Avencas::Contexto ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        const Avencas::ResultadoGeracao r = Avencas::gera(db, esc, ctx);
        if (!r || r.documentos.size() != 1)
            QTest::qFail(qPrintable(QStringLiteral("fees: ") + r.texto() + r.registo.join(QLatin1Char('\n'))), __FILE__,
                         __LINE__);
        return {kMotivo91};
    }
    case Origem::Importado: {
        // Written in another company (this one, emptied), with the reason of that day; the
        // reason's text changed by the time the file is read here.
        testetroca::esvazia(db);
        grava(db, guid, 1, dia, c, m, linhasFactura(), 2);
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        const ResultadoDe<ExportacaoDados::Contagem> ex = ExportacaoDados::exporta(db, caminho, ModMain::ctx().iCodUtil);
        if (!ex)
            QTest::qFail(qPrintable(QStringLiteral("exchange export: ") + ex.texto()), __FILE__, __LINE__);
        testetroca::esvazia(db);
        if (!exempcoes(db, false))
            return {};
        const ResultadoDe<ExportacaoDados::Contagem> im = ExportacaoDados::importa(db, caminho, testetroca::contexto(e));
        if (!im)
            QTest::qFail(qPrintable(QStringLiteral("exchange import: ") + im.texto()), __FILE__, __LINE__);
        exempcoes(db, true);
        return {kMotivo91};
    }
    case Origem::ValorZero:
        grava(db, guid, 1, dia, c, m, {{QString(), QStringLiteral("Oferta de amostras"), 1.0, 0.0, 0}});
        return {kSemValor};
    case Origem::SoTexto:
        grava(db, guid, 1, dia, c, m,
              {{QString(), QStringLiteral("Conforme combinado"), {}, {}, {}}, {QString(), QStringLiteral("Obrigado"), {}, {}, {}}});
        return {kSemValor};
    case Origem::LinhaGratuita:
        // Rounding each 13 % line on its own gives more than their base: the cents are spread
        // over them, with the free line at its own rate beside them.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("INT1"), QStringLiteral("Montagem"), 7.0, 34.70, 13, 5, 2},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 1.0, 33.32, 13, 0, 5},
               {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 26.23, 0},
               {QStringLiteral("GRA1"), QStringLiteral("Brinde"), 2.0, 0.0, 6}},
              2);
        return {kMotivo91};
    case Origem::NoveTaxas:
        // Every rate of the table, a text row, and the grid's empty row.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 1.0, 10.0, 23},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 1.0, 10.0, 13},
               {QStringLiteral("GRA1"), QStringLiteral("Brinde"), 1.0, 10.0, 6},
               {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 10.0, 0},
               {QString(), QString::fromUtf8("Serviço nos Açores"), 1.0, 10.0, 16},
               {QString(), QString::fromUtf8("Serviço nos Açores"), 1.0, 10.0, 9},
               {QString(), QString::fromUtf8("Serviço nas ilhas"), 1.0, 10.0, 4},
               {QString(), QString::fromUtf8("Serviço na Madeira"), 1.0, 10.0, 22},
               {QString(), QString::fromUtf8("Serviço na Madeira"), 1.0, 10.0, 12},
               {QString(), QStringLiteral("Fim do documento"), {}, {}, {}}});
        return {kMotivo91};
    case Origem::EscolhidasSemCodigo: {
        // The editor's line picker, asked for the lines without their article code: the note's
        // lines at 0 % come without the article their reason was decided by.
        const QVariant guia = grava(db, guid, 5, dia, c, m, linhasGuia());
        Integracao::OpcoesInsercao o;
        o.bSemCodigo = true;
        const ResultadoDe<Movimentos::EscolhaLinhas> e =
            Integracao::escolhe(db, {{guia, 1, true}, {guia, 2, true}, {guia, 3, true}}, o);
        if (!e) {
            QTest::qFail(qPrintable(QStringLiteral("picker: ") + e.texto()), __FILE__, __LINE__);
            return {};
        }
        grava(db, guid, 1, dia, c, m, {}, 0, e->linhas);
        return {kMotivo91, kMotivo92};
    }
    case Origem::SemArtigoNaoIsento: {
        // Expenses charged on at 0 % to a customer who is not exempt: neither the line nor its
        // cards give a reason, and the save refuses it, naming the line, until the user chooses
        // one; the customer's card is not touched.
        QList<Linha> linhas{{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                            {QString(), QString::fromUtf8("Despesas de deslocação"), 1.0, 15.5, 0}};
        Movimentos::DocumentoMovimento d;
        if (!documento(d, db, 1, dia, c, m, linhas)) {
            QTest::qFail("document type", __FILE__, __LINE__);
            return {};
        }
        const ResultadoDe<std::vector<int>> sem = Movimentos::linhasSemMotivo(db, d);
        if (!sem || *sem != std::vector<int>{1})
            QTest::qFail("the line without a reason, before the save", __FILE__, __LINE__);
        const Movimentos::ResultadoGravacaoMovimento r = gravaDocumento(db, guid, d);
        if (r || !r.recusado() || !r.texto().contains(QStringLiteral("A linha 2 ")))
            QTest::qFail(qPrintable(QStringLiteral("not refused as it should: ") + r.texto()), __FILE__, __LINE__);
        if (testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE DATA_DOC_S = ?"), {dia}).toInt() != 0)
            QTest::qFail("a refused document was stored", __FILE__, __LINE__);
        linhas[1].motivo = kMotivo92;
        grava(db, guid, 1, dia, c, m, linhas);
        return {kMotivo92};
    }
    case Origem::AvencaSemArtigo: {
        // The exempt customer's fee names no article: billed at 0 % with the customer's reason.
        Avencas::Escolhas esc;
        esc.dData = dia;
        esc.iTipoAvenca = Avencas::Mensal;
        esc.iTipoDoc = 1;
        esc.sTipoTer = QStringLiteral("CLI");
        esc.lDoCliente = esc.lAoCliente = clienteIsento(m);
        Avencas::Contexto ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        const Avencas::ResultadoGeracao r = Avencas::gera(db, esc, ctx);
        if (!r || r.documentos.size() != 1)
            QTest::qFail(qPrintable(QStringLiteral("fees: ") + r.texto() + r.registo.join(QLatin1Char('\n'))), __FILE__,
                         __LINE__);
        return {kMotivo93};
    }
    case Origem::VendidoDevolvido:
        // A line sold and returned at 23 %: their bucket, at 0, is taken by the 13 % lines that
        // follow, whose rounding the spreading of cents mends.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 1.0, 10.0, 23},
               {QStringLiteral("NOR1"), QStringLiteral("Parafuso"), -1.0, 10.0, 23},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 7.0, 34.70, 13, 5, 2},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 1.0, 33.32, 13, 0, 5}},
              2);
        return {};
    case Origem::GuiaGlobalAntiga: {
        // Notes of exempt articles integrated globally by an older version: its lines at 0 %
        // kept no reason and no article (the column added empty by the upgrade); the customer is
        // not exempt, so no card gives them one.
        grava(db, guid, 5, dia, c, m, linhasGuia());
        integraGuias(db, guid, c, dia, IntegracaoGuias::Modo::Global);
        if (!testsupport::executa(db,
                                  QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL, CODART_LS = '' WHERE TIPO_DOC_LS = 15 "
                                                 "AND DATA_DOC_LS = ? AND IVA_LS = 0"),
                                  {dia}))
            QTest::qFail("older rows", __FILE__, __LINE__);
        return {kMotivo91};
    }
    case Origem::SemArtigoAntiga: {
        // An older version's invoice with expenses charged on at 0 % without article, cancelled
        // since: no reason on any line.
        const QVariant chave = grava(db, guid, 1, dia, c, m,
                                     {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                      {QString(), QString::fromUtf8("Despesas de deslocação"), 1.0, 15.5, 0, 0, 0, kMotivo92}});
        if (!chave.isValid())
            return {};
        if (!testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {chave}))
            QTest::qFail("older rows", __FILE__, __LINE__);
        Movimentos::PedidoAnulacao p;
        p.vChave = chave;
        p.iTipoDoc = 1;
        p.iCodUtil = ModMain::ctx().iCodUtil;
        if (const Resultado r = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; }); !r)
            QTest::qFail(qPrintable(QStringLiteral("cancellation: ") + r.texto()), __FILE__, __LINE__);
        return {kMotivo91};
    }
    case Origem::Takeover:
        // A line sold and returned at 23 % beside two lines at 13 % under two global discounts:
        // the 13 % lines take the bucket the 23 % ones left at 0, and their rounding leaves a cent
        // off their base.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 1.0, 10.0, 23},
               {QStringLiteral("NOR1"), QStringLiteral("Parafuso"), -1.0, 10.0, 23},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 97.0, 0.07, 13},
               {QStringLiteral("INT1"), QStringLiteral("Montagem"), 3.0, 0.33, 13}},
              2, {}, 1.5);
        return {};
    case Origem::ParSimples:
        // A line sold and returned at 23 %, and another at 0 %: no discount, a document of 0.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 15.0, 23},
               {QStringLiteral("NOR1"), QStringLiteral("Parafuso"), -2.0, 15.0, 23},
               {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 5.0, 0},
               {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), -1.0, 5.0, 0}});
        return {kMotivo91};
    case Origem::AntigaDasFichas: {
        // An invoice as a version before the reason column left it (the upgrade adds the column
        // empty): its line at 0 % takes the reason its article's card gives when the file is
        // first written, and keeps it whatever the card says afterwards.
        const QVariant chave = grava(db, guid, 1, dia, c, m, linhasFactura(), 2);
        if (!chave.isValid())
            return {};
        if (!testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {chave}))
            QTest::qFail("older rows", __FILE__, __LINE__);
        return {kMotivo91};
    }
    case Origem::GuiaPerguntada:
    case Origem::EncomendaPerguntada: {
        // Carriage charged on at 0 % without article on a delivery note (an order) of a customer
        // who is not exempt: the note's own save keeps the line with no reason; the integration
        // (the transformation) into an invoice asks it, and the invoice's line keeps the answer.
        const bool guia = o == Origem::GuiaPerguntada;
        const QVariant origem = grava(db, guid, guia ? 5 : 6, dia, c, m,
                                      {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                       {QString(), QStringLiteral("Portes"), 1.0, 4.99, 0}});
        QStringList perguntas;
        const Regras::EscolhaMotivo responde = [&](const QString& pergunta) -> std::optional<QString> {
            perguntas << pergunta;
            return kMotivo92;
        };
        if (guia) {
            integraGuias(db, guid, c, dia, IntegracaoGuias::Modo::Detalhada, responde);
        } else {
            Transformacao::Escolhas esc;
            esc.iTipoOrigem = 6;
            esc.iTipoDestino = 1;
            esc.dDe = esc.dAte = dia;
            Transformacao::Contexto ctx;
            ctx.dDataTrabalho = dia;
            ctx.iCodUtil = ModMain::ctx().iCodUtil;
            ctx.bChavesGuid = guid;
            const auto r = Transformacao::transformaDoc(db, origem, esc, ctx, responde);
            if (!r || !*r)
                QTest::qFail(qPrintable(QStringLiteral("transformation: ") + r.texto()), __FILE__, __LINE__);
        }
        if (perguntas.size() != 1 || !perguntas.constFirst().contains(QStringLiteral("\"Portes\"")))
            QTest::qFail(qPrintable(QStringLiteral("questions: ") + perguntas.join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return {kMotivo92};
    }
    case Origem::DescontoTotal:
        // A line at 0 % of an article whose card names no reason, discounted to nothing: of no
        // value, it is saved without one, and the file writes it as not taxed.
        grava(db, guid, 1, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
               {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 1.0, 20.0, 0, 100}});
        return {kSemValor};
    case Origem::NotaCredito:
        // A credit note: the goods and the service it credits, and a charge it takes back (a
        // negative line) at the goods' rate.
        grava(db, guid, 3, dia, c, m,
              {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
               {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0},
               {QStringLiteral("NOR1"), QString::fromUtf8("Portes cobrados"), -1.0, 5.0, 23}});
        return {kMotivo91};
    case Origem::MiudosComDesconto: {
        // Twelve lines of 0,05 under a global discount of 10 %: each line's own amount rounds
        // up (0,045 to 0,05) and together they pass the base by more than one line holds.
        QList<Linha> linhas;
        for (int i = 0; i < 12; ++i)
            linhas << Linha{QStringLiteral("NOR1"), QStringLiteral("Anilha"), 1.0, 0.05, 23};
        grava(db, guid, 1, dia, c, m, linhas, 10);
        return {};
    }
    case Origem::CentimosComDesconto: {
        // Ten lines of 0,01 under 40 %: each still a cent (0,006), their base 0,06; no line can
        // give a cent and stay one.
        QList<Linha> linhas;
        for (int i = 0; i < 10; ++i)
            linhas << Linha{QStringLiteral("NOR1"), QStringLiteral("Prego"), 1.0, 0.01, 23};
        grava(db, guid, 1, dia, c, m, linhas, 40);
        return {};
    }
    }
    return {};
}

// A line of a row's invoice as worked out by hand: its amount in euros, in cents, for the row's
// currency (EUR, USD at 1,1, CVE at 110,265: the document's prices in escudos are the euros'
// rounded to whole escudos), signed as it counts towards the NetTotal; the side it stands on
// (CreditAmount, DebitAmount); its rate; its reason (Null: none). Each amount is the line's own:
// its quantity times its unit price in euros less its discounts and the global ones, each step
// rounded to 4 decimals, the product to the cent; where a rate's lines do not add up to the
// document's base at that rate in euros, the cents go to that rate's line of the largest amount
// as far as it keeps a cent on its side, the rest to the next largest, and what the rates' bases
// leave to the NetTotal to the rate of the largest base. Of the sold
// and returned rows: 1 x 10,00 and -1 x 10,00 at 23 %, 97 x 0,07 and 3 x 0,33 at 13 %, global
// 2 % and 1,5 %: 10 - 2 % = 9,80, - 1,5 % (0,147 to 0,1470) = 9,653, so 9,65 and -9,65 (a
// return, in the debit); 0,0676 x 97 = 6,56 and 0,3185 x 3 = 0,96 add up to 7,52 against the
// bucket's 7,51 (7,78 - 0,16 - 0,11), and the 6,56 line gives the cent: 6,55. Of the twelve
// lines of 0,05 under 10 %: each 0,045, so 0,05, and 0,60 against the base's 0,54; the first line
// gives 4 cents (0,01: it stays a sale), the second the other 2 (0,03). In dollars each is
// 0,0455 - 0,0046 = 0,0409, so 0,04, and 0,48 against 0,54 USD = 0,49; in escudos 6 CVE each,
// 0,0544 - 0,0054 = 0,049, so 0,05, and 0,60 against 72 - 7 = 65 CVE = 0,59. Of the ten lines
// of 0,01 under 40 %: each 0,006, so 0,01, against a base of 0,06 (0,10 USD - 0,04 = 0,06 USD,
// 0,05; 10 - 4 = 6 CVE, 0,05): no line gives a cent and keeps one, so the first lines go to 0.
struct LinhaEsperada {
    qint64 centimos[3];
    char lado;
    int taxa;
    QString motivo;
};

QList<LinhaEsperada> esperadas(Origem o)
{
    switch (o) {
    case Origem::Digitado:
        return {{3450, 3136, 3450, 'C', 23, {}},
                {4534, 4122, 4534, 'C', 0, kMotivo91}};
    case Origem::ClienteIsento:
        return {{2000, 1818, 2001, 'C', 0, kMotivo93},
                {1550, 1409, 1550, 'C', 0, kMotivo93}};
    case Origem::GuiaDetalhada:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91},
                {2250, 2045, 2250, 'C', 0, kMotivo92}};
    case Origem::GuiaGlobal:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91},
                {2250, 2045, 2250, 'C', 0, kMotivo92}};
    case Origem::GuiaPorArtigo:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91},
                {2250, 2045, 2250, 'C', 0, kMotivo92}};
    case Origem::Transformado:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91}};
    case Origem::Avenca:
        return {{3000, 2727, 3000, 'C', 0, kMotivo91}};
    case Origem::Importado:
        return {{3450, 3136, 3450, 'C', 23, {}},
                {4534, 4122, 4534, 'C', 0, kMotivo91}};
    case Origem::ValorZero:
        return {{0, 0, 0, 'C', 0, kSemValor}};
    case Origem::SoTexto:
        return {{0, 0, 0, 'C', 0, kSemValor}};
    case Origem::LinhaGratuita:
        return {{22160, 20146, 22161, 'C', 13, {}},
                {3102, 2820, 3102, 'C', 13, {}},
                {2571, 2337, 2570, 'C', 0, kMotivo91},
                {0, 0, 0, 'C', 6, {}}};
    case Origem::NoveTaxas:
        return {{1000, 910, 1003, 'C', 23, {}},
                {1000, 909, 1000, 'C', 13, {}},
                {1000, 909, 1000, 'C', 6, {}},
                {1000, 909, 1000, 'C', 0, kMotivo91},
                {1000, 909, 1000, 'C', 16, {}},
                {1000, 909, 1000, 'C', 9, {}},
                {1000, 909, 1000, 'C', 4, {}},
                {1000, 909, 1000, 'C', 22, {}},
                {1000, 909, 1000, 'C', 12, {}}};
    case Origem::EscolhidasSemCodigo:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91},
                {2250, 2045, 2250, 'C', 0, kMotivo92}};
    case Origem::SemArtigoNaoIsento:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {1550, 1409, 1550, 'C', 0, kMotivo92}};
    case Origem::AvencaSemArtigo:
        return {{4500, 4091, 4500, 'C', 0, kMotivo93}};
    case Origem::VendidoDevolvido:
        return {{980, 891, 980, 'C', 23, {}},
                {-980, -891, -980, 'D', 23, {}},
                {22160, 20145, 22161, 'C', 13, {}},
                {3102, 2820, 3102, 'C', 13, {}}};
    case Origem::GuiaGlobalAntiga:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {5000, 4546, 4999, 'C', 0, kMotivo91},
                {2250, 2045, 2250, 'C', 0, kMotivo91}};
    case Origem::SemArtigoAntiga:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {1550, 1409, 1550, 'C', 0, kMotivo91}};
    case Origem::Takeover:
        return {{965, 878, 966, 'C', 23, {}},
                {-965, -878, -966, 'D', 23, {}},
                {655, 596, 679, 'C', 13, {}},
                {96, 87, 95, 'C', 13, {}}};
    case Origem::ParSimples:
        return {{3000, 2727, 3000, 'C', 23, {}},
                {-3000, -2727, -3000, 'D', 23, {}},
                {500, 455, 500, 'C', 0, kMotivo91},
                {-500, -455, -500, 'D', 0, kMotivo91}};
    case Origem::AntigaDasFichas:
        return {{3450, 3136, 3450, 'C', 23, {}},
                {4534, 4122, 4534, 'C', 0, kMotivo91}};
    case Origem::GuiaPerguntada:
        return {{2000, 1818, 2000, 'C', 23, {}},
                {499, 454, 499, 'C', 0, kMotivo92}};
    case Origem::EncomendaPerguntada:
        return {{2000, 1818, 2000, 'C', 23, {}},
                {499, 454, 499, 'C', 0, kMotivo92}};
    case Origem::DescontoTotal:
        return {{2000, 1818, 2001, 'C', 23, {}},
                {0, 0, 0, 'C', 0, kSemValor}};
    case Origem::NotaCredito:
        return {{2000, 1819, 2001, 'D', 23, {}},
                {2000, 1818, 2000, 'D', 0, kMotivo91},
                {-500, -455, -500, 'C', 23, {}}};
    case Origem::MiudosComDesconto: {
        QList<LinhaEsperada> r{{{1, 5, 4}, 'C', 23, {}}, {{3, 4, 5}, 'C', 23, {}}};
        for (int i = 2; i < 12; ++i)
            r << LinhaEsperada{{5, 4, 5}, 'C', 23, {}};
        return r;
    }
    case Origem::CentimosComDesconto: {
        QList<LinhaEsperada> r;
        for (int i = 0; i < 10; ++i)
            r << LinhaEsperada{{i < 4 ? 0 : 1, i < 5 ? 0 : 1, i < 5 ? 0 : 1}, 'C', 23, {}};
        return r;
    }
    }
    return {};
}

// The lines of an invoice as the test compares them: amount in euros, side, rate and reason.
QString textoLinha(qint64 centimos, char lado, const QString& taxa, const QString& motivo)
{
    return QStringLiteral("%1 %2 %3% %4")
        .arg(QString::number(double(centimos) / 100, 'f', 2), QString(QLatin1Char(lado)), taxa,
             motivo.isNull() ? QStringLiteral("(no reason)") : motivo);
}

// The rows of a test over the integration's modes: each kind of database, key form and mode,
// with a year of its own from the first given.
void linhasModos(int ano)
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("ano");
    const std::pair<IntegracaoGuias::Modo, const char*> modos[] = {{IntegracaoGuias::Modo::Detalhada, "by line"},
                                                                  {IntegracaoGuias::Modo::Global, "by totals"},
                                                                  {IntegracaoGuias::Modo::PorArtigo, "by article"}};
    for (const QString& t : testsupport::tiposBD())
        for (const bool guid : {false, true})
            for (const auto& [modo, nome] : modos)
                QTest::newRow(qPrintable(QStringLiteral("%1%2: %3")
                                             .arg(t, guid ? QStringLiteral("/guid") : QString(), QString::fromLatin1(nome))))
                    << t << guid << int(modo) << ano++;
}

Saft::Pedido pedido(const testsupport::EmpresaTeste& e, int ano, const QString& caminho);

// The lines an older version left without a reason, as the export's refusal sends the user to
// them: each given the reason of code 91 once, in the window's service. Nothing else changes.
void daMotivos(testsupport::EmpresaTeste& e, int ano, const QString& caminho)
{
    QSqlDatabase db = e.bd();
    const Resultado recusa = Saft::exporta(e.principal(), db, pedido(e, ano, caminho));
    if (recusa || !recusa.mensagem.contains(Saft::tituloJanelaMotivos())) {
        QTest::qFail(qPrintable(QStringLiteral("not refused as it should: ") + recusa.mensagem), __FILE__, __LINE__);
        return;
    }
    const auto totais = [&] {
        return testsupport::valor(db, QStringLiteral("SELECT SUM(QUANTIDADE_LS * PRECO_LS) FROM vrellinstk")).toDouble();
    };
    const double antes = totais();
    const ResultadoDe<std::vector<Saft::LinhaSemMotivo>> sem = Saft::linhasSemMotivo(db, QDate(ano, 1, 1), QDate(ano, 12, 31));
    if (!sem || sem->empty()) {
        QTest::qFail(qPrintable(QStringLiteral("no lines listed: ") + sem.texto()), __FILE__, __LINE__);
        return;
    }
    std::vector<Saft::MotivoEscolhido> escolhas;
    for (const Saft::LinhaSemMotivo& l : *sem)
        escolhas.push_back({l.chave, l.linha, 91});
    const ResultadoDe<int> r = Saft::gravaMotivos(db, escolhas);
    if (!r || *r != int(sem->size()))
        QTest::qFail(qPrintable(QStringLiteral("reasons not stored: ") + r.texto()), __FILE__, __LINE__);
    const ResultadoDe<std::vector<Saft::LinhaSemMotivo>> depois = Saft::linhasSemMotivo(db, QDate(ano, 1, 1), QDate(ano, 12, 31));
    if (!depois || !depois->empty())
        QTest::qFail("lines still listed", __FILE__, __LINE__);
    if (totais() != antes)
        QTest::qFail("an amount changed", __FILE__, __LINE__);
}

Saft::Pedido pedido(const testsupport::EmpresaTeste& e, int ano, const QString& caminho)
{
    Saft::Pedido p;
    p.empresa = e.codigo();
    p.tipoCliente = QStringLiteral("CLI");
    p.ano = ano;
    p.inicio = QDate(ano, 1, 1);
    p.fim = QDate(ano, 12, 31);
    p.caminho = caminho;
    p.dataCriacao = QDate(2025, 1, 15);
    p.versao = QStringLiteral("2010.0.20");
    return p;
}

// The typed invoice of the table (its line at 0 % of ISE1) dated in the year given, as a version
// before the reason column left it (Null there); its key, or Null when it was refused.
QVariant facturaAntiga(QSqlDatabase db, bool guid, int ano)
{
    const QVariant chave = grava(db, guid, 1, QDate(ano, 2, 3), cliente(kMoedas[0]), kMoedas[0], linhasFactura(), 2);
    if (chave.isValid()
        && !testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {chave}))
        return {};
    return chave;
}

// The reason stored on that invoice's line at 0 %.
QVariant motivoGuardado(QSqlDatabase db, const QVariant& chave)
{
    return testsupport::valor(db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND IVA_LS = 0"), {chave});
}

} // namespace

class TstSaftOrigens : public QObject {
    Q_OBJECT

    Empresas empresas;

private slots:
    void cleanupTestCase() { empresas.fecha(); }

    void origens_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("origem");
        QTest::addColumn<int>("moeda");
        QTest::addColumn<int>("ano");
        int ano = 3001;
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (int o = int(Origem::Digitado); o <= kUltimaOrigem; ++o)
                    for (int m = 0; m < 3; ++m)
                        QTest::newRow(qPrintable(QStringLiteral("%1%2: %3, %4")
                                                     .arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                          QString::fromLatin1(nomeOrigem(Origem(o))),
                                                          QString::fromLatin1(kMoedas[m].nome))))
                            << t << guid << o << m << ano++;
    }
    void origens()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, origem);
        QFETCH(int, moeda);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const QSet<QString> motivos = criaDocumentos(*e, Origem(origem), kMoedas[moeda], QDate(ano, 3, 15));
        if (QTest::currentTestFailed())
            return;

        QTemporaryDir pasta;
        const QString antes = pasta.filePath(QStringLiteral("antes.xml"));
        if (antiga(Origem(origem))) {
            daMotivos(*e, ano, antes);
            if (QTest::currentTestFailed())
                return;
        }
        const Resultado r = Saft::exporta(e->principal(), db, pedido(*e, ano, antes));
        QVERIFY2(r, qPrintable(r.mensagem));
        const QStringList erros = testsupport::errosEsquemaSaft(antes);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.mid(0, 10).join(QLatin1Char('\n'))));
        const QList<testsupport::FacturaSaft> fs = testsupport::facturasSaft(antes);
        QCOMPARE(fs.size(), 1);
        // Every line against its hand figure: amount, side, rate and reason.
        QStringList lidas, maos;
        for (const testsupport::LinhaSaft& l : fs.constFirst().linhas)
            lidas << textoLinha(l.valor, l.debito ? 'D' : 'C', l.taxa, l.motivo);
        for (const LinhaEsperada& l : esperadas(Origem(origem)))
            maos << textoLinha(l.centimos[moeda], l.lado, QString::number(l.taxa), l.motivo);
        QCOMPARE(lidas, maos);
        QSet<QString> lidos;
        for (const testsupport::FacturaSaft& f : fs) {
            qint64 linhas = 0;
            for (const testsupport::LinhaSaft& l : f.linhas) {
                linhas += l.valor;
                if (l.taxa != QLatin1String("0"))
                    continue;
                QVERIFY2(!l.motivo.isEmpty(), qPrintable(f.numero + QStringLiteral(": a line at 0 % without a reason")));
                lidos.insert(l.motivo);
            }
            QVERIFY2(linhas == f.liquido, qPrintable(QStringLiteral("%1: lines %2, NetTotal %3").arg(f.numero).arg(linhas).arg(f.liquido)));
        }
        QCOMPARE(lidos, motivos);

        // Every reason's text and every card's exemption changed: the lines keep theirs.
        QVERIFY(exempcoes(db, false));
        const QString depois = pasta.filePath(QStringLiteral("depois.xml"));
        const Resultado r2 = Saft::exporta(e->principal(), db, pedido(*e, ano, depois));
        QVERIFY(exempcoes(db, true));
        QVERIFY2(r2, qPrintable(r2.mensagem));
        QVERIFY(testsupport::leFicheiro(antes) == testsupport::leFicheiro(depois));
        // And once more, nothing changed.
        const QString outra = pasta.filePath(QStringLiteral("outra.xml"));
        const Resultado r3 = Saft::exporta(e->principal(), db, pedido(*e, ano, outra));
        QVERIFY2(r3, qPrintable(r3.mensagem));
        QVERIFY(testsupport::leFicheiro(antes) == testsupport::leFicheiro(outra));
    }

    // A company upgraded from a version before the reason column: its lines hold Null there. The
    // first file written from them decides each line's reason once, from its cards, and stores it
    // on the line: an article's reason; an empty reason for a line of no amount whose cards give
    // none (the file writes it as not taxed); nothing for a line that takes no reason (at another
    // rate; a text line, which the file writes as not taxed whatever its party's card says). The
    // cards changed afterwards, even to give no reason at all, the period's file stays byte for
    // byte the same. An export refused for a line without any reason stores nothing.
    void motivoDecididoUmaVez_data() { testsupport::linhasTiposBDChaves(); }
    void motivoDecididoUmaVez()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const int ano = 2601;
        const QVariant a = grava(db, guid, 1, QDate(ano, 2, 3), cliente(m), m,
                                 {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                  {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0},
                                  {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 2.0, 0.0, 0}});
        const QVariant b = grava(db, guid, 1, QDate(ano, 2, 4), clienteIsento(m), m,
                                 {{QStringLiteral("ISE2"), QString::fromUtf8("Exportação"), 1.0, 30.0, 0},
                                  {QString(), QStringLiteral("Nota"), 0.0, 5.0, 0}});
        QVERIFY(a.isValid() && b.isValid());
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO IN (?, ?)"), {a, b});
        const auto guardados = [&] {
            QStringList r;
            for (const QVariant& chave : {a, b}) {
                ResultadoDe<QSqlQuery> q = testsupport::consulta(
                    db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"), {chave});
                while (q && q->next())
                    r << (q->value(0).isNull() ? QStringLiteral("(Null)") : QLatin1Char('"') + q->value(0).toString() + QLatin1Char('"'));
            }
            return r;
        };
        const QString nulo = QStringLiteral("(Null)");
        const auto entre = [](const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); };

        // A third invoice, of the year after, whose line of an amount has no reason anywhere:
        // its export is refused, and stores nothing on its other older line.
        const QVariant c = grava(db, guid, 1, QDate(ano + 1, 2, 3), cliente(m), m,
                                 {{QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0},
                                  {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 1.0, 20.0, 0, 0, 0, kMotivo92}});
        QVERIFY(c.isValid());
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {c});
        QTemporaryDir pasta;
        QVERIFY(!Saft::exporta(e->principal(), db, pedido(*e, ano + 1, pasta.filePath(QStringLiteral("recusado.xml")))));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ? AND ISENCAO_LS IS NULL"),
                                    {c})
                     .toInt(),
                 2);

        const QString antes = pasta.filePath(QStringLiteral("antes.xml"));
        const Resultado r = Saft::exporta(e->principal(), db, pedido(*e, ano, antes));
        QVERIFY2(r, qPrintable(r.mensagem));
        QCOMPARE(guardados(), (QStringList{nulo, entre(kMotivo91), entre(QString()), entre(kMotivo93), nulo}));
        QSet<QString> motivos;
        for (const testsupport::FacturaSaft& f : testsupport::facturasSaft(antes))
            for (const testsupport::LinhaSaft& l : f.linhas)
                motivos.insert(l.motivo);
        QCOMPARE(motivos, (QSet<QString>{QString(), kMotivo91, kMotivo93, kSemValor}));

        // Every reason's text and every card's exemption changed; then no card names any.
        const auto repoe = qScopeGuard([&] { exempcoes(db, true); });
        QVERIFY(exempcoes(db, false));
        const QString depois = pasta.filePath(QStringLiteral("depois.xml"));
        const Resultado r2 = Saft::exporta(e->principal(), db, pedido(*e, ano, depois));
        QVERIFY2(r2, qPrintable(r2.mensagem));
        QVERIFY(testsupport::leFicheiro(antes) == testsupport::leFicheiro(depois));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelisiva"));
        const QString semFichas = pasta.filePath(QStringLiteral("semfichas.xml"));
        const Resultado r3 = Saft::exporta(e->principal(), db, pedido(*e, ano, semFichas));
        QVERIFY2(r3, qPrintable(r3.mensagem));
        QVERIFY(testsupport::leFicheiro(antes) == testsupport::leFicheiro(semFichas));
        QCOMPARE(guardados(), (QStringList{nulo, entre(kMotivo91), entre(QString()), entre(kMotivo93), nulo}));
    }

    // The reason the first file decides for an older line, beside another desk. A desk that
    // had the invoice open since before that file saves it, unchanged, once the article's card
    // names another reason; a desk whose export began before another desk's exported and stored
    // the period with the card so changed. Either way the period's file stays the one whose
    // reasons the lines store: the saved invoice keeps the reason stored (the save over it is
    // refused until the desk opens it again), and an export that read its lines before another
    // stored other reasons writes no file of its own.
    void motivoDecididoNoutroPosto_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("exportacao");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const bool exportacao : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3")
                                                 .arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                      exportacao ? QStringLiteral("another desk's export")
                                                                 : QStringLiteral("open on another desk"))))
                        << t << guid << exportacao;
    }
    void motivoDecididoNoutroPosto()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, exportacao);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const int ano = 2551 + (tipo == QLatin1String("mariadb") ? 4 : 0) + (guid ? 2 : 0) + (exportacao ? 1 : 0);
        const QVariant chave = facturaAntiga(db, guid, ano);
        QVERIFY(chave.isValid());
        const auto repoe = qScopeGuard([&] { exempcoes(db, true); });
        const auto mudaFicha = [](QSqlDatabase bd) {
            return testsupport::executa(bd, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '92' WHERE ART_COD = 'ISE1'"));
        };
        const auto guardado = [&] { return motivoGuardado(db, chave); };
        QTemporaryDir pasta;
        const QString primeiro = pasta.filePath(QStringLiteral("primeiro.xml"));
        const QString depois = pasta.filePath(QStringLiteral("depois.xml"));

        if (!exportacao) {
            // The other desk opens the invoice before the file is written.
            const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), chave, 1, false, 2);
            QVERIFY(lido && *lido);
            Movimentos::DocumentoMovimento d;
            d.iTipoDoc = 1;
            d.iTipoMov = 1;
            d.vChave = chave;
            d.aplica(**lido);
            OVINTRA_VERIFICA(Saft::exporta(e->principal(), db, pedido(*e, ano, primeiro)));
            QCOMPARE(guardado().toString(), kMotivo91);
            QVERIFY(mudaFicha(db));
            const Movimentos::ResultadoGravacaoMovimento g = gravaDocumento(db, guid, d);
            QVERIFY2(!g || guardado().toString() == kMotivo91, qPrintable(guardado().toString()));
            if (!g)
                QVERIFY2(g.recusado() && g.texto().contains(ModBD::kTextoAlteradoNoutroPosto), qPrintable(g.texto()));
        } else {
            // Desk A's export has read the period's lines when, on desk B, the card changes and
            // B's export writes and stores the period.
            const QString nome = QStringLiteral("tst_saftorigens_posto_b");
            Resultado deB;
            {
                QSqlDatabase b = QSqlDatabase::cloneDatabase(db, nome);
                QVERIFY2(b.open(), qPrintable(b.lastError().text()));
                QVERIFY(Dialecto::preparaSessao(b));
                Dialecto::registaColacao(b);
                bool feito = false;
                const Saft::Progresso aMeio = [&](const QString& texto) {
                    if (feito || !texto.startsWith(QStringLiteral("A exportar documentos de venda")))
                        return;
                    feito = true;
                    if (!mudaFicha(b))
                        return;
                    deB = Saft::exporta(e->principal(), b, pedido(*e, ano, pasta.filePath(QStringLiteral("b.xml"))));
                };
                const Resultado deA = Saft::exporta(e->principal(), db, pedido(*e, ano, primeiro), aMeio);
                b.close();
                QVERIFY(feito);
                OVINTRA_VERIFICA(deB);
                QCOMPARE(guardado().toString(), kMotivo92);
                if (!deA) {
                    QCOMPARE(deA.mensagem, QString::fromUtf8("Os documentos do período foram alterados durante a exportação. "
                                                             "Exporte o ficheiro SAF-T de novo."));
                    QVERIFY(!QFile::exists(primeiro));
                    QVERIFY(QFile::copy(pasta.filePath(QStringLiteral("b.xml")), primeiro));
                }
            }
            QSqlDatabase::removeDatabase(nome);
        }
        // The period's file now: the one written first, whatever the cards say.
        OVINTRA_VERIFICA(Saft::exporta(e->principal(), db, pedido(*e, ano, depois)));
        QVERIFY2(testsupport::leFicheiro(primeiro) == testsupport::leFicheiro(depois),
                 qPrintable(QStringLiteral("stored: ") + guardado().toString()));
    }

    // A desk whose account may only read the company (on MariaDB; its file opened read-only on
    // SQLite) exports an upgraded company's period as before, with the reasons its cards give,
    // storing none; the first desk that may write stores them with its file, the same.
    void motivoDecididoSemPoderGravar_data() { testsupport::linhasTiposBDChaves(); }
    void motivoDecididoSemPoderGravar()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const int ano = 2561 + (tipo == QLatin1String("mariadb") ? 2 : 0) + (guid ? 1 : 0);
        const QVariant chave = facturaAntiga(db, guid, ano);
        QVERIFY(chave.isValid());
        const auto guardado = [&] { return motivoGuardado(db, chave); };
        const bool servidor = Dialecto::tipoDe(db) == Dialecto::TipoBD::MySQL;
        const QString conta = QStringLiteral("ovsaftleitura");
        const auto semConta = qScopeGuard([&] {
            if (servidor)
                testsupport::executa(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(conta));
        });
        if (servidor) {
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%1'").arg(conta));
            OVINTRA_EXECUTA(db, QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(db.databaseName(), conta));
        }
        QTemporaryDir pasta;
        const QString lido = pasta.filePath(QStringLiteral("lido.xml"));
        const QString nome = QStringLiteral("tst_saftorigens_leitura");
        {
            QSqlDatabase l = QSqlDatabase::cloneDatabase(db, nome);
            if (servidor) {
                l.setUserName(conta);
                l.setPassword(conta);
            } else {
                l.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY"));
            }
            QVERIFY2(l.open(), qPrintable(l.lastError().text()));
            QVERIFY(Dialecto::preparaSessao(l));
            Dialecto::registaColacao(l);
            const Resultado r = Saft::exporta(e->principal(), l, pedido(*e, ano, lido));
            l.close();
            QVERIFY2(r, qPrintable(r.mensagem));
        }
        QSqlDatabase::removeDatabase(nome);
        QVERIFY(testsupport::errosEsquemaSaft(lido).isEmpty());
        QVERIFY(guardado().isNull());
        const QString escrito = pasta.filePath(QStringLiteral("escrito.xml"));
        OVINTRA_VERIFICA(Saft::exporta(e->principal(), db, pedido(*e, ano, escrito)));
        QCOMPARE(guardado().toString(), kMotivo91);
        QVERIFY(testsupport::leFicheiro(lido) == testsupport::leFicheiro(escrito));
    }

    // A customer's delivery notes whose lines at 0 % have no reason (carriage without article,
    // an article whose card names none), integrated into an invoice in each mode: the run asks
    // the reason once for the lines of one name, through its caller, before it writes anything.
    // An answer withheld leaves the party's notes out, nothing written, with a line in the log
    // that names the lines and no window; both answered, the invoice's lines keep them (by totals,
    // the share of the article as a line of value without article).
    void perguntaNaIntegracao_data() { linhasModos(2701); }
    void perguntaNaIntegracao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, modo);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(ano, 6, 10);
        for (int n = 0; n < 2; ++n)
            QVERIFY(grava(db, guid, 5, dia, cliente(m), m,
                          {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                           {QString(), QStringLiteral("Portes"), 1.0, 4.99, 0},
                           {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 4.0, 2.5, 0}})
                        .isValid());
        IntegracaoGuias::Escolhas esc;
        esc.iTipoOrigem = 5;
        esc.iTipoFinal = 15;
        esc.sTipoTer = QStringLiteral("CLI");
        esc.lDoTerceiro = esc.lAoTerceiro = cliente(m);
        esc.dDe = esc.dAte = esc.dDataInt = dia;
        esc.modo = IntegracaoGuias::Modo(modo);
        IntegracaoGuias::Contexto ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        QStringList perguntas;
        QList<std::optional<QString>> respostas;
        IntegracaoGuias::Chamadas chamadas;
        chamadas.motivo = [&](const QString& pergunta) -> std::optional<QString> {
            perguntas << pergunta;
            return respostas.isEmpty() ? std::nullopt : respostas.takeFirst();
        };
        const auto finais = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 15 AND DATA_DOC_S = ?"), {dia})
                .toInt();
        };

        respostas = {kMotivo92, std::nullopt};
        const IntegracaoGuias::ResultadoIntegracao recusa = IntegracaoGuias::integra(db, esc, ctx, chamadas);
        OVINTRA_VERIFICA(recusa);
        QCOMPARE(recusa.iDocumentos, 0);
        // Line by line each note's carriage is named by its text; by totals and by article the
        // lines without article are one share, or one line, of no text.
        const bool detalhada = IntegracaoGuias::Modo(modo) == IntegracaoGuias::Modo::Detalhada;
        const bool porArtigo = IntegracaoGuias::Modo(modo) == IntegracaoGuias::Modo::PorArtigo;
        const QString linhas = porArtigo ? QStringLiteral("A linha ") : QStringLiteral("As linhas ");
        const QString semArtigo = detalhada ? QStringLiteral("\"Portes\"") : QStringLiteral("sem artigo");
        QCOMPARE(perguntas.size(), 2);
        QVERIFY2(perguntas.at(0).startsWith(linhas + semArtigo + QStringLiteral(" das guias ")), qPrintable(perguntas.at(0)));
        QVERIFY2(perguntas.at(1).startsWith(linhas + QStringLiteral("do artigo ISE3 das guias ")), qPrintable(perguntas.at(1)));
        const QString registo = recusa.registo.join(QLatin1Char('\n'));
        QVERIFY2(registo.contains(QStringLiteral("as linhas ") + semArtigo + QStringLiteral(", do artigo ISE3 "))
                     && !registo.contains(QStringLiteral("na guia")),
                 qPrintable(registo));
        QCOMPARE(finais(), 0);

        perguntas.clear();
        respostas = {kMotivo92, kMotivo93};
        const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(db, esc, ctx, chamadas);
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.iDocumentos == 1, qPrintable(r.registo.join(QLatin1Char('\n'))));
        QCOMPARE(perguntas.size(), 2);
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT l.CODART_LS, l.ISENCAO_LS FROM vrellinstk l JOIN vrelcabstk c ON c.CHAVE_CABECALHO = l.CAB_NUMERO "
                               "WHERE c.TIPO_DOC_S = 15 AND c.DATA_DOC_S = ? AND l.IVA_LS = 0 AND l.PRECO_LS <> 0 ORDER BY l.CAB_LINHA"),
            {dia});
        OVINTRA_VERIFICA(q);
        QStringList gravadas;
        while (q->next())
            gravadas << q->value(0).toString().trimmed() + QLatin1Char('/') + q->value(1).toString();
        const QString portes = QStringLiteral("/") + kMotivo92;
        const QString ise3 = (IntegracaoGuias::Modo(modo) == IntegracaoGuias::Modo::Global ? QString() : QStringLiteral("ISE3"))
                           + QLatin1Char('/') + kMotivo93;
        switch (IntegracaoGuias::Modo(modo)) {
        case IntegracaoGuias::Modo::Detalhada: QCOMPARE(gravadas, (QStringList{portes, ise3, portes, ise3})); break;
        case IntegracaoGuias::Modo::Global: QCOMPARE(gravadas, (QStringList{portes, ise3, portes, ise3})); break;
        case IntegracaoGuias::Modo::PorArtigo: QCOMPARE(gravadas, (QStringList{portes, ise3})); break;
        }
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado x = Saft::exporta(e->principal(), db, pedido(*e, ano, caminho));
        QVERIFY2(x, qPrintable(x.mensagem));
        QVERIFY(testsupport::errosEsquemaSaft(caminho).isEmpty());
    }

    // An order whose two lines at 0 % have no reason, transformed into an invoice: the run asks
    // each line's reason before it writes anything; the second withheld, the order is refused,
    // nothing written, the message naming its lines and what to do (no window); both answered,
    // each line of the invoice keeps its own.
    void perguntaNaTransformacao_data() { testsupport::linhasTiposBDChaves(); }
    void perguntaNaTransformacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(2801 + (tipo == QLatin1String("mariadb") ? 2 : 0) + (guid ? 1 : 0), 6, 10);
        const QVariant encomenda = grava(db, guid, 6, dia, cliente(m), m,
                                         {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                          {QString(), QStringLiteral("Portes"), 1.0, 4.99, 0},
                                          {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 4.0, 2.5, 0}});
        QVERIFY(encomenda.isValid());
        Transformacao::Escolhas esc;
        esc.iTipoOrigem = 6;
        esc.iTipoDestino = 1;
        esc.dDe = esc.dAte = dia;
        Transformacao::Contexto ctx;
        ctx.dDataTrabalho = dia;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        QStringList perguntas;
        QList<std::optional<QString>> respostas{kMotivo92, std::nullopt};
        const Regras::EscolhaMotivo responde = [&](const QString& pergunta) -> std::optional<QString> {
            perguntas << pergunta;
            return respostas.isEmpty() ? std::nullopt : respostas.takeFirst();
        };
        const auto facturas = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1 AND DATA_DOC_S = ?"), {dia})
                .toInt();
        };
        const auto recusa = Transformacao::transformaDoc(db, encomenda, esc, ctx, responde);
        QVERIFY(!recusa && recusa.recusado());
        QCOMPARE(perguntas.size(), 2);
        QVERIFY2(perguntas.at(0).startsWith(QStringLiteral("A linha 2 (\"Portes\") de Encomenda de Cliente Nº ")), qPrintable(perguntas.at(0)));
        QVERIFY2(perguntas.at(1).startsWith(QStringLiteral("A linha 3 (do artigo ISE3) de Encomenda de Cliente Nº ")), qPrintable(perguntas.at(1)));
        QVERIFY2(recusa.texto().startsWith(QStringLiteral("As linhas 2 e 3 de Encomenda de Cliente Nº "))
                     && recusa.texto().contains(QStringLiteral("Transforme o documento de novo")),
                 qPrintable(recusa.texto()));
        QCOMPARE(facturas(), 0);

        perguntas.clear();
        respostas = {kMotivo92, kMotivo93};
        const auto r = Transformacao::transformaDoc(db, encomenda, esc, ctx, responde);
        QVERIFY2(r && *r, qPrintable(r.texto()));
        QCOMPARE(perguntas.size(), 2);
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"), {(*r)->vChave});
        OVINTRA_VERIFICA(q);
        QStringList motivos;
        while (q->next())
            motivos << (q->value(0).isNull() ? QStringLiteral("(Null)") : q->value(0).toString());
        QCOMPARE(motivos.mid(0, 3), (QStringList{QStringLiteral("(Null)"), kMotivo92, kMotivo93}));
    }

    // A stored document loaded and saved again keeps the reason each line was issued with,
    // though the article's card names another by then; a line whose article the user changes
    // takes the reason of its new article's card.
    void gravadoDeNovo_data() { testsupport::linhasTiposBDChaves(); }
    void gravadoDeNovo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QVariant chave = grava(db, guid, 1, QDate(2020, 5, 4), cliente(m), m,
                                     {{QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0},
                                      {QStringLiteral("ISE2"), QString::fromUtf8("Exportação"), 1.0, 30.0, 0}});
        QVERIFY(chave.isValid());
        // The cards swap their reasons.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '92' WHERE ART_COD = 'ISE1'"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '91' WHERE ART_COD = 'ISE2'"));
        const auto motivos = [&] {
            QStringList r;
            ResultadoDe<QSqlQuery> q = testsupport::consulta(
                db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"), {chave});
            while (q && q->next())
                r << q->value(0).toString();
            return r;
        };
        const auto gravaDeNovo = [&](const std::function<void(Movimentos::ModeloLinhas&)>& edita) {
            const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), chave, 1, false, 2);
            if (!lido || !*lido)
                return Resultado::falha(QStringLiteral("not loaded: ") + lido.texto());
            Movimentos::DocumentoMovimento d;
            d.iTipoDoc = 1;
            d.iTipoMov = 1;
            d.vChave = chave;
            d.aplica(**lido);
            edita(d.linhas());
            Movimentos::ContextoGravacao ctx;
            ctx.bChavesGuid = guid;
            ctx.iCodUtil = ModMain::ctx().iCodUtil;
            ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
            return Resultado(Movimentos::gravaMovimento(db, d, ctx));
        };
        OVINTRA_VERIFICA(gravaDeNovo([](Movimentos::ModeloLinhas&) {}));
        QCOMPARE(motivos(), (QStringList{kMotivo91, kMotivo92}));
        // ISE1's card names a third reason: the second line, its article changed to ISE1, takes
        // it; the first keeps its own.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '93' WHERE ART_COD = 'ISE1'"));
        OVINTRA_VERIFICA(gravaDeNovo([](Movimentos::ModeloLinhas& l) {
            QVERIFY(l.defineCelula(1, Movimentos::ColCodigo, QStringLiteral("ISE1")));
        }));
        QCOMPARE(motivos(), (QStringList{kMotivo91, kMotivo93}));
        QVERIFY(exempcoes(db, true));
    }

    // A line at 0 % of an article whose card names no reason, under discounts: saved without a
    // reason only where they take its whole value (one of them is 100 %), as a line of no value
    // that the tax audit file writes as not taxed; a line they leave a value is refused (for its
    // reason; past 100 %, for the discount itself). Whatever the save stores exports.
    void descontoDaLinhaIsenta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<double>("linha1");
        QTest::addColumn<double>("linha2");
        QTest::addColumn<double>("global");
        QTest::addColumn<bool>("semValor");
        QTest::addColumn<int>("ano");
        struct Caso {
            const char* nome;
            double linha1, linha2, global;
            bool semValor;
        } const casos[] = {{"line 100 %", 100, 0, 0, true},
                           {"line 60 % and 100 %", 60, 100, 0, true},
                           {"global 100 %", 0, 0, 100, true},
                           {"line 150 %", 150, 0, 0, false},
                           {"line 99 %", 99, 0, 0, false}};
        int ano = 2951;
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const Caso& c : casos)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3")
                                                 .arg(t, guid ? QStringLiteral("/guid") : QString(), QString::fromLatin1(c.nome))))
                        << t << guid << c.linha1 << c.linha2 << c.global << c.semValor << ano++;
    }
    void descontoDaLinhaIsenta()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(double, linha1);
        QFETCH(double, linha2);
        QFETCH(double, global);
        QFETCH(bool, semValor);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(ano, 4, 5);
        Movimentos::DocumentoMovimento d;
        QVERIFY(documento(d, db, 1, dia, cliente(m), m,
                          {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                           {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 1.0, 20.0, 0, linha1, linha2}},
                          global));
        const Movimentos::ResultadoGravacaoMovimento g = gravaDocumento(db, guid, d);
        if (!semValor) {
            QVERIFY2(!g && g.recusado() && g.texto().contains(QStringLiteral("linha 2")), qPrintable(g.texto()));
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE DATA_DOC_S = ?"), {dia}).toInt(), 0);
            return;
        }
        OVINTRA_VERIFICA(g);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado x = Saft::exporta(e->principal(), db, pedido(*e, ano, caminho));
        QVERIFY2(x, qPrintable(x.mensagem));
        const QList<testsupport::FacturaSaft> fs = testsupport::facturasSaft(caminho);
        QCOMPARE(fs.size(), 1);
        QCOMPARE(fs.constFirst().linhas.size(), 2);
        const testsupport::LinhaSaft& isenta = fs.constFirst().linhas.at(1);
        QCOMPARE(textoLinha(isenta.valor, isenta.debito ? 'D' : 'C', isenta.taxa, isenta.motivo),
                 textoLinha(0, 'C', QStringLiteral("0"), kSemValor));
    }

    // A line keeps the reason it brings (from the line it was made from, or as stored before it
    // is saved again) only where it takes a reason at all: at 0 %, of an article or of a value. A
    // line saved again as a text line, or at another rate, lets it go.
    void motivoTrazido_data()
    {
        QTest::addColumn<QString>("artigo");
        QTest::addColumn<double>("iva");
        QTest::addColumn<bool>("comValor");
        QTest::addColumn<QVariant>("esperado");
        const QVariant motivo(QStringLiteral("Isento"));
        QTest::newRow("article at 0 %") << QStringLiteral("ISE1") << 0.0 << false << motivo;
        QTest::newRow("no article, of a value, at 0 %") << QString() << 0.0 << true << motivo;
        QTest::newRow("text line at 0 %") << QString() << 0.0 << false << QVariant();
        QTest::newRow("article at 23 %") << QStringLiteral("ISE1") << 23.0 << true << QVariant();
    }
    void motivoTrazido()
    {
        QFETCH(QString, artigo);
        QFETCH(double, iva);
        QFETCH(bool, comValor);
        QFETCH(QVariant, esperado);
        // Every line brings a reason or takes none: the cards are not read.
        const ResultadoDe<QVariantList> r =
            Regras::motivosDasLinhas(QSqlDatabase(), QStringLiteral("CLI"), 1, {{artigo, iva, QStringLiteral(" Isento "), comValor}});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->size(), 1);
        QCOMPARE(r->at(0).isNull(), esperado.isNull());
        QCOMPARE(r->at(0).toString(), esperado.toString());
    }

    // The editor changes a stored line's article by the code typed in its code column, or by an
    // article's name typed in its description column: the window then fills the line from the
    // article named (Movimentos::preenche) and puts it back whole (FrmStkMov::linhaEditada).
    // Either way the line is of another article, and saved it takes that article's reason, not
    // the one its former article gave it.
    void artigoMudado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("coluna");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const int coluna : {int(Movimentos::ColCodigo), int(Movimentos::ColDescricao)})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: by its %3")
                                                 .arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                      coluna == Movimentos::ColCodigo ? QStringLiteral("code")
                                                                                      : QStringLiteral("description"))))
                        << t << guid << coluna;
    }
    void artigoMudado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, coluna);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(2021, 5, 4);
        const QVariant chave =
            grava(db, guid, 1, dia, cliente(m), m, {{QStringLiteral("ISE2"), QString::fromUtf8("Exportação"), 1.0, 30.0, 0}});
        QVERIFY(chave.isValid());
        // ISE1's card names a reason of its own by now.
        const auto repoe = qScopeGuard([&] { exempcoes(db, true); });
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '93' WHERE ART_COD = 'ISE1'"));

        const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), chave, 1, false, 2);
        QVERIFY(lido && *lido);
        Movimentos::DocumentoMovimento d;
        d.iTipoDoc = 1;
        d.iTipoMov = 1;
        d.vChave = chave;
        d.aplica(**lido);
        Movimentos::ModeloLinhas& l = d.linhas();
        QVERIFY(l.defineCelula(0, coluna,
                               coluna == Movimentos::ColCodigo ? QStringLiteral("ISE1") : QString::fromUtf8("Consulta médica")));
        Movimentos::ContextoLinha c;
        c.iTipoDoc = 1;
        c.sTipoTer = QStringLiteral("CLI");
        c.lCodTer = cliente(m);
        c.iNivelPreco = 1;
        c.dData = dia;
        c.iMoeda = m.codigo;
        c.vCambio = m.cambio;
        c.iDecimais = m.casas;
        const ResultadoDe<Movimentos::LinhaPreenchida> p =
            Movimentos::preenche(db, c, l.linha(0), coluna, coluna == Movimentos::ColCodigo, {});
        OVINTRA_VERIFICA(p);
        QVERIFY(p->bArtigo);
        QVERIFY(l.defineLinha(0, p->linha));
        QCOMPARE(l.celula(0, Movimentos::ColCodigo).toString(), QStringLiteral("ISE1"));

        Movimentos::ContextoGravacao ctx;
        ctx.bChavesGuid = guid;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
        OVINTRA_VERIFICA(Resultado(Movimentos::gravaMovimento(db, d, ctx)));
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT CODART_LS, ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"), {chave});
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("ISE1"));
        QCOMPARE(q->value(1).toString(), kMotivo93);
    }

    // A delivery note's line at 0 % that no card gives a reason, integrated into a type that is no
    // sales document (the customer's order): that type's own save keeps the line with an empty
    // reason, and so does the integration, which refuses only a sales document's such line.
    void integradaNumaEncomendaSemMotivo_data() { linhasModos(2501); }
    // By totals the share at 0 % is a line of its value without article, never one unit of the
    // article at the share's price (the notes' 4 x 2,50 is no 1 x 10,00 of the article).
    void integradaNumaEncomendaSemMotivo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, modo);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(ano, 6, 10);
        const QVariant guia = grava(db, guid, 5, dia, cliente(m), m,
                                    {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                     {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 4.0, 2.5, 0}});
        QVERIFY(guia.isValid());
        IntegracaoGuias::Escolhas esc;
        esc.iTipoOrigem = 5;
        esc.iTipoFinal = 6;
        esc.sTipoTer = QStringLiteral("CLI");
        esc.lDoTerceiro = esc.lAoTerceiro = cliente(m);
        esc.dDe = esc.dAte = esc.dDataInt = dia;
        esc.modo = IntegracaoGuias::Modo(modo);
        IntegracaoGuias::Contexto ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(db, esc, ctx);
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.iDocumentos == 1, qPrintable(r.registo.join(QLatin1Char('\n'))));
        if (IntegracaoGuias::Modo(modo) == IntegracaoGuias::Modo::Global) {
            QCOMPARE(testsupport::valor(db,
                                        QStringLiteral("SELECT COUNT(*) FROM vrellinstk l JOIN vrelcabstk c ON c.CHAVE_CABECALHO = "
                                                       "l.CAB_NUMERO WHERE c.TIPO_DOC_S = 6 AND c.DATA_DOC_S = ? AND l.CODART_LS = 'ISE3'"),
                                        {dia})
                         .toInt(),
                     0);
            const QVariant valor = testsupport::valor(
                db, QStringLiteral("SELECT l.QUANTIDADE_LS * l.PRECO_LS FROM vrellinstk l JOIN vrelcabstk c ON c.CHAVE_CABECALHO = "
                                   "l.CAB_NUMERO WHERE c.TIPO_DOC_S = 6 AND c.DATA_DOC_S = ? AND l.IVA_LS = 0"),
                {dia});
            QCOMPARE(valor.toDouble(), 10.0);
            return;
        }
        const QVariant guardado = testsupport::valor(
            db, QStringLiteral("SELECT l.ISENCAO_LS FROM vrellinstk l JOIN vrelcabstk c ON c.CHAVE_CABECALHO = l.CAB_NUMERO "
                               "WHERE c.TIPO_DOC_S = 6 AND c.DATA_DOC_S = ? AND l.CODART_LS = 'ISE3'"),
            {dia});
        QVERIFY(!guardado.isNull());
        QCOMPARE(guardado.toString(), QString());
    }

    // An older version's note whose line at 0 % is of an article without a reason on its card
    // (the note's line kept none): its integration, in every mode, is refused for that customer,
    // naming the article, and nothing is written; once the card names a reason the notes are
    // integrated, and their invoice exports with it whatever the cards say afterwards.
    void integradaSemMotivo_data() { linhasModos(2301); }
    void integradaSemMotivo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, modo);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        const QDate dia(ano, 6, 10);
        const auto repoe = qScopeGuard(
            [&] { testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '0' WHERE ART_COD = 'ISE3'")); });
        const QVariant guia = grava(db, guid, 5, dia, cliente(m), m,
                                    {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                     {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 4.0, 2.5, 0, 0, 0, kMotivo92}});
        QVERIFY(guia.isValid());
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {guia});

        IntegracaoGuias::Escolhas esc;
        esc.iTipoOrigem = 5;
        esc.iTipoFinal = 15;
        esc.sTipoTer = QStringLiteral("CLI");
        esc.lDoTerceiro = esc.lAoTerceiro = cliente(m);
        esc.dDe = esc.dAte = esc.dDataInt = dia;
        esc.modo = IntegracaoGuias::Modo(modo);
        IntegracaoGuias::Contexto ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        const IntegracaoGuias::ResultadoIntegracao recusa = IntegracaoGuias::integra(db, esc, ctx);
        OVINTRA_VERIFICA(recusa);
        QCOMPARE(recusa.iDocumentos, 0);
        QVERIFY2(recusa.registo.join(QLatin1Char('\n')).contains(QStringLiteral("do artigo ISE3")),
                 qPrintable(recusa.registo.join(QLatin1Char('\n'))));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 15 AND DATA_DOC_S = ?"),
                                    {dia})
                     .toInt(),
                 0);
        // The card the user is sent to.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '91' WHERE ART_COD = 'ISE3'"));
        integraGuias(db, guid, cliente(m), dia, IntegracaoGuias::Modo(modo));
        if (QTest::currentTestFailed())
            return;
        // A quantity of the article is the notes' own, never one made up from their amount.
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT l.CODART_LS, l.QUANTIDADE_LS FROM vrellinstk l JOIN vrelcabstk c ON c.CHAVE_CABECALHO = l.CAB_NUMERO "
                               "WHERE c.TIPO_DOC_S = 15 AND c.DATA_DOC_S = ? AND l.IVA_LS = 0 AND l.PRECO_LS <> 0"),
            {dia});
        OVINTRA_VERIFICA(q);
        while (q->next())
            if (q->value(0).toString().trimmed() == QLatin1String("ISE3"))
                QCOMPARE(q->value(1).toDouble(), 4.0);

        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado r = Saft::exporta(e->principal(), db, pedido(*e, ano, caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        const QStringList erros = testsupport::errosEsquemaSaft(caminho);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.mid(0, 10).join(QLatin1Char('\n'))));
        QSet<QString> motivos;
        for (const testsupport::FacturaSaft& f : testsupport::facturasSaft(caminho))
            for (const testsupport::LinhaSaft& l : f.linhas)
                if (l.taxa == QLatin1String("0"))
                    motivos.insert(l.motivo);
        QCOMPARE(motivos, QSet<QString>{kMotivo91});
        // The card changed afterwards: the invoice's file stays as it was.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '92' WHERE ART_COD = 'ISE3'"));
        const QString depois = pasta.filePath(QStringLiteral("depois.xml"));
        OVINTRA_VERIFICA(Saft::exporta(e->principal(), db, pedido(*e, ano, depois)));
        QVERIFY(testsupport::leFicheiro(caminho) == testsupport::leFicheiro(depois));
    }

    // A note integrated by its totals whose base at 0 % comes from lines of a reason from its
    // card (ISE1), of an article without one (ISE3) and without article (recharged carriage), the
    // last two with the reasons the user chose for them, under a global discount: the base is
    // shared by reason in that order, each share a line of value without article (no quantity
    // of an article is made up) with its reason, each rounded to the currency's decimals, and
    // the shares add up to the note's base exactly.
    void integradaPorTotais_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("moeda");
        QTest::addColumn<int>("ano");
        int ano = 2401;
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (int m = 0; m < 3; ++m)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3")
                                                 .arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                      QString::fromLatin1(kMoedas[m].nome))))
                        << t << guid << m << ano++;
    }
    void integradaPorTotais()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, moeda);
        QFETCH(int, ano);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[moeda];
        const QDate dia(ano, 6, 10);
        const QVariant guia = grava(db, guid, 5, dia, cliente(m), m,
                                    {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                     {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 3.0, 7.77, 0},
                                     {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 1.0, 10.01, 0, 0, 0, kMotivo92},
                                     {QString(), QStringLiteral("Portes"), 1.0, 4.99, 0, 0, 0, kMotivo93}},
                                    3);
        QVERIFY(guia.isValid());
        integraGuias(db, guid, cliente(m), dia, IntegracaoGuias::Modo::Global);
        if (QTest::currentTestFailed())
            return;

        double base = 0;
        for (int i = 1; i <= 9; ++i) {
            ResultadoDe<QSqlQuery> q = testsupport::consulta(
                db, QStringLiteral("SELECT TBINC_TD_%1, TBTAX_TD_%1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?").arg(i), {guia});
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            if (q->value(1).toDouble() == 0)
                base += q->value(0).toDouble();
        }
        QVERIFY(base != 0);
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT l.CODART_LS, l.ISENCAO_LS, l.QUANTIDADE_LS, l.PRECO_LS FROM vrellinstk l "
                               "JOIN vrelcabstk c ON c.CHAVE_CABECALHO = l.CAB_NUMERO "
                               "WHERE c.TIPO_DOC_S = 15 AND c.DATA_DOC_S = ? AND l.IVA_LS = 0 AND l.PRECO_LS <> 0 "
                               "ORDER BY l.CAB_LINHA"),
            {dia});
        OVINTRA_VERIFICA(q);
        QStringList partes;
        double soma = 0;
        while (q->next()) {
            const double valor = q->value(2).toDouble() * q->value(3).toDouble();
            QCOMPARE(Dinheiro::ArredondaValor(valor, m.casas), valor);
            soma += valor;
            partes << q->value(0).toString() + QLatin1Char('/') + (q->value(1).isNull() ? QStringLiteral("Null") : q->value(1).toString());
        }
        QCOMPARE(partes, (QStringList{QStringLiteral("/") + kMotivo91, QStringLiteral("/") + kMotivo92,
                                      QStringLiteral("/") + kMotivo93}));
        QCOMPARE(Dinheiro::ArredondaValor(soma, m.casas), Dinheiro::ArredondaValor(base, m.casas));
    }

    // A line whose code names its article otherwise than the card writes it (in small letters,
    // with a blank after it) takes the article's reason where the database finds the article by
    // that code, as every statement that joins a line to its article does (MariaDB's collation
    // ignores case and trailing blanks), and none where it does not (SQLite compares codes
    // exactly: there, as for the tax audit file, no article has that code, and the save refuses
    // the line for want of a reason).
    void codigoDoArtigo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("codigo");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const char* codigo : {"ise1", "ISE1 "})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: '%3'")
                                                 .arg(t, guid ? QStringLiteral("/guid") : QString(), QString::fromLatin1(codigo))))
                        << t << guid << QString::fromLatin1(codigo);
    }
    void codigoDoArtigo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, codigo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste* e = empresas.para(tipo, guid);
        QVERIFY(e);
        QSqlDatabase db = e->bd();
        const Moeda& m = kMoedas[0];
        Movimentos::DocumentoMovimento d;
        QVERIFY(documento(d, db, 1, QDate(2022, 5, 4), cliente(m), m, {{codigo, QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0}}));
        const Movimentos::ResultadoGravacaoMovimento r = gravaDocumento(db, guid, d);
        const QVariant esperado = tipo == QLatin1String("mariadb") ? QVariant(kMotivo91) : QVariant();
        QCOMPARE(bool(r), !esperado.isNull());
        if (r) {
            const QVariant motivo =
                testsupport::valor(db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.vChave});
            QCOMPARE(motivo.toString(), esperado.toString());
        } else {
            QVERIFY2(r.recusado() && r.texto().contains(QStringLiteral("A linha 1 ")), qPrintable(r.texto()));
        }
        // The database's own match, which the line's reason follows.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = ?"), {codigo}).toInt(),
                 esperado.isNull() ? 0 : 1);
    }

    // The demo company, as the installation fills it (its "Isenções de Iva" empty): its period
    // exports, valid, every sales line at its own amount on the credit side.
    void empresaDemo_data() { testsupport::linhasTiposBDChaves(); }
    void empresaDemo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        empresas.fecha();
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        OVINTRA_EXECUTA(e.principal(), QStringLiteral("DELETE FROM mainempresa"));
        OVINTRA_EXECUTA(e.principal(),
                        QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB) "
                                       "VALUES (?, 'Empresa Demo, Lda', 'Rua Um, 1', '4000-123 Porto', 501234567)"),
                        {e.codigo()});
        const QDate hoje(2031, 6, 15);
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(e.bd(), guid, hoje));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(e, hoje.year(), caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        const QStringList erros = testsupport::errosEsquemaSaft(caminho);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.mid(0, 10).join(QLatin1Char('\n'))));
        QStringList lidas;
        for (const testsupport::FacturaSaft& f : testsupport::facturasSaft(caminho)) {
            qint64 soma = 0;
            for (const testsupport::LinhaSaft& l : f.linhas) {
                lidas << f.tipo + QLatin1Char(' ') + textoLinha(l.valor, l.debito ? 'D' : 'C', l.taxa, l.motivo);
                soma += l.valor;
            }
            QCOMPARE(soma, f.liquido);
        }
        const QString semMotivo = QStringLiteral(" (no reason)");
        QCOMPARE(lidas, (QStringList{QStringLiteral("FT 29.80 C 6%") + semMotivo, QStringLiteral("FT 11.90 C 6%") + semMotivo,
                                     QStringLiteral("FT 10.68 C 6%") + semMotivo, QStringLiteral("FT 22.50 C 23%") + semMotivo,
                                     QStringLiteral("FT 12.00 C 23%") + semMotivo, QStringLiteral("VD 5.70 C 23%") + semMotivo,
                                     QStringLiteral("VD 2.70 C 6%") + semMotivo}));
    }

    // An upgraded company's period exported (the first file storing its older lines' reasons:
    // an article's, and, on a line of a value that rounds to no amount, the one the file names
    // for it, as a save keeps a line of a value only with a reason) goes through the data
    // exchange: exported untouched, imported into the company emptied, whole; and the period's
    // file is the same byte for byte.
    void motivoDecididoNaTroca_data() { testsupport::linhasTiposBDChaves(); }
    void motivoDecididoNaTroca()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        empresas.fecha();
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QVERIFY(preparaEmpresa(e));
        QSqlDatabase db = e.bd();
        const Moeda& m = kMoedas[0];
        const int ano = 2571;
        const QVariant chave = grava(db, guid, 1, QDate(ano, 2, 3), cliente(m), m,
                                     {{QStringLiteral("NOR1"), QStringLiteral("Parafuso"), 2.0, 10.0, 23},
                                      {QStringLiteral("ISE1"), QString::fromUtf8("Consulta médica"), 1.0, 20.0, 0},
                                      {QStringLiteral("ISE3"), QString::fromUtf8("Serviço isento"), 1.0, 0.004, 0, 0, 0, kMotivo92}});
        QVERIFY(chave.isValid());
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET ISENCAO_LS = NULL WHERE CAB_NUMERO = ?"), {chave});
        QTemporaryDir pasta;
        const QString antes = pasta.filePath(QStringLiteral("antes.xml"));
        OVINTRA_VERIFICA(Saft::exporta(e.principal(), db, pedido(e, ano, antes)));
        QStringList guardados;
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"), {chave});
        OVINTRA_VERIFICA(q);
        while (q->next())
            guardados << (q->value(0).isNull() ? QStringLiteral("(Null)") : q->value(0).toString());
        QCOMPARE(guardados.mid(0, 3), (QStringList{QStringLiteral("(Null)"), kMotivo91, kSemValor}));
        const QString troca = pasta.filePath(QStringLiteral("troca.xml"));
        const ResultadoDe<ExportacaoDados::Contagem> ex = ExportacaoDados::exporta(db, troca, ModMain::ctx().iCodUtil);
        OVINTRA_VERIFICA(ex);
        testetroca::esvazia(db);
        const ResultadoDe<ExportacaoDados::Contagem> im = ExportacaoDados::importa(db, troca, testetroca::contexto(e));
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
        const QString depois = pasta.filePath(QStringLiteral("depois.xml"));
        OVINTRA_VERIFICA(Saft::exporta(e.principal(), db, pedido(e, ano, depois)));
        QVERIFY(testsupport::leFicheiro(antes) == testsupport::leFicheiro(depois));
    }

    // Outside test: the data exchange's import meets every producer. A company with a document of
    // every way of the table (but the import itself) in euros, dollars and escudos, exported to
    // the exchange file untouched, imported into it emptied: whole, every row the same but for its
    // key.
    void trocaDeTodasAsOrigens_data() { testsupport::linhasTiposBDChaves(); }
    void trocaDeTodasAsOrigens()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        empresas.fecha();
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QVERIFY(preparaEmpresa(e));
        QSqlDatabase db = e.bd();
        // A month for each way (a monthly fee is billed once a month), a day for each currency.
        QDate dia;
        for (int o = int(Origem::Digitado); o <= kUltimaOrigem; ++o) {
            if (Origem(o) == Origem::Importado)
                continue;
            dia = QDate(2040, 1, 2).addMonths(o);
            for (const Moeda& m : kMoedas) {
                criaDocumentos(e, Origem(o), m, dia);
                if (QTest::currentTestFailed())
                    return;
                dia = dia.addDays(1);
            }
        }
        // And an invoice in dollars cancelled after its save.
        {
            const QVariant chave = grava(db, guid, 1, dia, cliente(kMoedas[1]), kMoedas[1], linhasFactura());
            QVERIFY(chave.isValid());
            Movimentos::PedidoAnulacao p;
            p.vChave = chave;
            p.iTipoDoc = 1;
            p.iCodUtil = ModMain::ctx().iCodUtil;
            OVINTRA_VERIFICA(Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; }));
        }
        QStringList antes[3];
        for (int i = 0; i < 3; ++i)
            antes[i] = testetroca::linhasDaTroca(db, ExportacaoDados::tabelas().at(i));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("troca.xml"));
        const ResultadoDe<ExportacaoDados::Contagem> ex = ExportacaoDados::exporta(db, caminho, ModMain::ctx().iCodUtil);
        OVINTRA_VERIFICA(ex);
        QVERIFY2(ex->total() > 150, qPrintable(QString::number(ex->total())));
        testetroca::esvazia(db);
        const ResultadoDe<ExportacaoDados::Contagem> im = ExportacaoDados::importa(db, caminho, testetroca::contexto(e));
        OVINTRA_VERIFICA(im);
        QCOMPARE(im->total(), ex->total());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(testetroca::linhasDaTroca(db, ExportacaoDados::tabelas().at(i)), antes[i]);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstSaftOrigens)

} // namespace tst_saftorigens
#include "tst_saftorigens.moc"
