#include "data/documentos/IntegracaoGuias.h"

#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"

#include "data/RepeticaoConflitos.h"
#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ModBD.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/dialogos/Pesquisa.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/LinhaGravada.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/PreenchimentoLinha.h"
#include "data/documentos/TotaisDocumento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "data/terceiros/TiposTerceiro.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/MotivoIsencao.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace IntegracaoGuias {

namespace {

using Grelhas::Coluna;
using Grelhas::TipoColuna;

const QString kTituloBloqueio = QStringLiteral("Bloqueio");
const QString kTituloAcesso = QStringLiteral("Acesso negado");

// Keys in one IN list: well within the bound values a statement may carry on every kind.
constexpr int kChavesPorLeitura = 500;
// Link rows per insert (four values each).
constexpr int kLigacoesPorInsercao = 200;

using Recusas::mensagem;

Verificacao recusa(const Prompt::Mensagem& m)
{
    return Recusas::recusa<Verificacao>(m);
}

Verificacao falhaVerificacao(const Resultado& r)
{
    return Recusas::falha<Verificacao>(r);
}

Prompt::Mensagem recusaDataFinal()
{
    return mensagem(QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar."),
                    Prompt::Icone::Exclamacao, kTituloBloqueio);
}

Prompt::Mensagem recusaGuiasBloqueadas()
{
    return mensagem(QString::fromUtf8("Existem documentos abaixo da data de bloqueio, impossível continuar."),
                    Prompt::Icone::Exclamacao, kTituloBloqueio);
}

// A text as it is written: a Null as the empty text (bound as a text, never as Null).
QString textoDe(const QVariant& v)
{
    const QString t = v.isNull() ? QString() : v.toString();
    return t.isNull() ? QStringLiteral("") : t;
}

QString naoNulo(const QString& t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

// The whole number of a field: its numeric value rounded, 0 when Null or empty.
qint64 inteiroDe(const QVariant& v) { return Campos::codigoDeCampo(v); }

QDate dataDe(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// The condition of the candidates on the headers "h", with its bound values: the notes a run
// integrates and the list shows.
QString condicaoCandidatos(const Escolhas& e, QVariantList& v)
{
    if (e.iTipoOrigem == 0 || e.sTipoTer.trimmed().isEmpty())
        return QStringLiteral("1 = 0");
    v << e.iTipoOrigem << e.sTipoTer.trimmed() << e.lDoTerceiro << e.lAoTerceiro << dataOuNula(e.dDe)
      << dataOuNula(e.dAte.isValid() ? e.dAte.addDays(1) : QDate());
    // The whole last day, whatever time a date carries.
    return QStringLiteral("h.TIPO_DOC_S = ? AND h.TIPTER_S = ? AND h.NRCLI_S >= ? AND h.NRCLI_S <= ? "
                          "AND h.DATA_DOC_S >= ? AND h.DATA_DOC_S < ? AND ")
           + Regras::sqlNormal(u"h")
           + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM vreltrf t WHERE t.TIPODOC_ORG1 = h.TIPO_DOC_S "
                            "AND t.NRDOC_ORG1 = h.NRDOC_S)");
}

// Whether a candidate is dated on or before the closing date.
ResultadoDe<bool> guiasBloqueadas(QSqlDatabase db, const Escolhas& e, const std::optional<QDate>& fecho)
{
    if (!fecho || !fecho->isValid())
        return false;
    QVariantList v;
    const QString cond = condicaoCandidatos(e, v);
    const QString fechada = Regras::condicaoDataFechada(QStringLiteral("h.DATA_DOC_S"), *fecho, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE ") + cond + QStringLiteral(" AND ") + fechada,
                      v))
        return ModBD::falhaDe(q, db);
    return q.next() && q.value(0).toLongLong() > 0;
}

Coluna coluna(const char* nome, const QString& legenda, TipoColuna tipo = TipoColuna::Texto, const char* formato = "")
{
    Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.legenda = legenda;
    c.tipo = tipo;
    c.formato = QString::fromLatin1(formato);
    return c;
}

// ---- The run's rows ----------------------------------------------------------------------------

// A candidate note with its third party and that party's currency.
struct Guia {
    QVariant vChave;          // as stored: a number or a GUID text
    QString sNumero;
    QDate dData;
    qint32 lCodTer = 0;
    QVariant armazem, vendedor, comissao, guiaRemessa, encomenda, condPag;
    QVariant nome, morada, endereco1, endereco2, contribuinte;
    QVariant liquido;
    std::array<QVariant, 9> bases, taxas;
    bool bTerceiro = false;   // its third party exists
    QVariant desc1Ter, desc2Ter, retencaoTer, nivelPreco, condicoesTer;
    // The note's currency (the party's when the note names none) and rate, as stored: the
    // document made keeps both, so that no amount changes its value.
    QVariant moeda, moedaGuia, cambioGuia;
    bool bMoeda = false;      // that currency exists
    QVariant casas, cambio;   // its decimals, and the rate the document is written with
    bool bImportada = false;  // an import brought it (Esquema::kMarcaImportado)
};

// Whether two notes go into one document: one third party, one currency at one rate.
bool mesmoDocumento(const Guia& a, const Guia& b)
{
    return a.lCodTer == b.lCodTer && inteiroDe(a.moedaGuia) == inteiroDe(b.moedaGuia)
        && Dinheiro::valorGuardado(a.cambioGuia) == Dinheiro::valorGuardado(b.cambioGuia);
}

ResultadoDe<std::vector<Guia>> leGuias(QSqlDatabase db, const Escolhas& e)
{
    QVariantList v;
    const QString cond = condicaoCandidatos(e, v);
    QString colunas = QStringLiteral(
        "h.CHAVE_CABECALHO, h.NRDOC_S, h.DATA_DOC_S, h.NRCLI_S, h.ARMAZEM_S, h.NRVEND_S, h.COMV_S, h.GREM_S, h.NENC_S, "
        "h.CONDPAG_S, h.NOME_CLIENTE_S, h.MORADA_CLIENTE_S, h.ENDERECO1_CLIENTE_S, h.ENDERECO2_CLIENTE_S, "
        "h.CONTRIBUINTE_S, h.LIQU_TD, t.CODTER, t.DESC1TER, t.DESC2TER, COALESCE(NULLIF(h.MOEDA_S, 0), t.CODMOEDATER), "
        "t.PRet, t.PRECOTER, m.MOEDAS_COD, m.MOEDAS_ARRD, m.MOEDAS_CAMB");
    for (int i = 1; i <= 9; ++i)
        colunas += QStringLiteral(", h.TBINC_TD_%1, h.TBTAX_TD_%1").arg(i);
    colunas += QStringLiteral(", t.CONDTER, h.MOEDA_S, h.CAMBIO_S, h.%1").arg(QLatin1String(Esquema::kMarcaImportado));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT %1 FROM vrelcabstk h "
                                     "LEFT JOIN vrelter t ON t.TIPOTER = h.TIPTER_S AND t.CODTER = h.NRCLI_S "
                                     "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = COALESCE(NULLIF(h.MOEDA_S, 0), t.CODMOEDATER) "
                                     "WHERE %2 ORDER BY h.NRCLI_S, h.MOEDA_S, h.CAMBIO_S, h.NRDOC_S, h.CHAVE_CABECALHO")
                          .arg(colunas, cond),
                      v))
        return ModBD::falhaDe(q, db);
    std::vector<Guia> r;
    while (q.next()) {
        Guia g;
        g.vChave = q.value(0);
        g.sNumero = textoDe(q.value(1));
        g.dData = dataDe(q.value(2));
        g.lCodTer = qint32(inteiroDe(q.value(3)));
        g.armazem = q.value(4);
        g.vendedor = q.value(5);
        g.comissao = q.value(6);
        g.guiaRemessa = q.value(7);
        g.encomenda = q.value(8);
        g.condPag = q.value(9);
        g.nome = q.value(10);
        g.morada = q.value(11);
        g.endereco1 = q.value(12);
        g.endereco2 = q.value(13);
        g.contribuinte = q.value(14);
        g.liquido = q.value(15);
        g.bTerceiro = !q.value(16).isNull();
        g.desc1Ter = q.value(17);
        g.desc2Ter = q.value(18);
        g.moeda = q.value(19);
        g.retencaoTer = q.value(20);
        g.nivelPreco = q.value(21);
        g.bMoeda = !q.value(22).isNull();
        g.casas = q.value(23);
        for (int i = 0; i < 9; ++i) {
            g.bases[std::size_t(i)] = q.value(25 + 2 * i);
            g.taxas[std::size_t(i)] = q.value(26 + 2 * i);
        }
        g.condicoesTer = q.value(43);
        g.moedaGuia = q.value(44);
        g.cambioGuia = q.value(45);
        // The note's own rate; the currency's when the note holds none.
        g.cambio = Dinheiro::valorGuardado(g.cambioGuia) > 0 ? g.cambioGuia : q.value(24);
        g.bImportada = Esquema::importado(q.value(46));
        r.push_back(std::move(g));
    }
    return r;
}

// A line of a note, as the run reads it.
struct LinhaOrigem {
    QVariant armazem, codArt, docPago, docPagoNum, docPagoDat, designacao;
    QVariant quantidade, medida1, medida2, preco, iva, desc1, desc2, comissao, encomenda, nserie, ret;
    QVariant motivo;   // the VAT exemption reason it was issued with
};

// The lines of the notes, by key (as text) and in line order.
ResultadoDe<QHash<QString, std::vector<LinhaOrigem>>> leLinhas(QSqlDatabase db, const QList<const Guia*>& guias)
{
    QHash<QString, std::vector<LinhaOrigem>> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (qsizetype inicio = 0; inicio < guias.size(); inicio += kChavesPorLeitura) {
        const qsizetype n = std::min<qsizetype>(kChavesPorLeitura, guias.size() - inicio);
        QVariantList chaves;
        for (qsizetype i = 0; i < n; ++i)
            chaves << guias.at(inicio + i)->vChave;
        const QString marcas = QStringLiteral("?, ").repeated(int(n) - 1) + QStringLiteral("?");
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT CAB_NUMERO, ARMAZEM_LS, CODART_LS, DOCPAGO_LS, DOCPAGONUM_LS, "
                                         "DOCPAGODAT_LS, DESIGNACAO_LS, QUANTIDADE_LS, MEDIDA1_LS, MEDIDA2_LS, PRECO_LS, "
                                         "IVA_LS, DESC1_LS, DESC2_LS, COMV_LS, Encom_LS, nserie, Ret, %2 FROM vrellinstk "
                                         "WHERE CAB_NUMERO IN (%1) ORDER BY CAB_NUMERO, CAB_LINHA")
                              .arg(marcas, QLatin1String(Esquema::kMotivoIsencaoLinha)),
                          chaves))
            return ModBD::falhaDe(q, db);
        while (q.next()) {
            LinhaOrigem l;
            l.armazem = q.value(1);
            l.codArt = q.value(2);
            l.docPago = q.value(3);
            l.docPagoNum = q.value(4);
            l.docPagoDat = q.value(5);
            l.designacao = q.value(6);
            l.quantidade = q.value(7);
            l.medida1 = q.value(8);
            l.medida2 = q.value(9);
            l.preco = q.value(10);
            l.iva = q.value(11);
            l.desc1 = q.value(12);
            l.desc2 = q.value(13);
            l.comissao = q.value(14);
            l.encomenda = q.value(15);
            l.nserie = q.value(16);
            l.ret = q.value(17);
            l.motivo = q.value(18);
            r[q.value(0).toString()].push_back(std::move(l));
        }
    }
    return r;
}

// A line of the final document.
struct LinhaFinal {
    qint64 iArmazem = 0;
    QString sCodArt;
    // The document a line names (its type, number, date and value); all Null on the lines
    // summed per article, which name none.
    QVariant docPago, docPagoNum, docPagoDat, docPagoVp;
    QString sDesignacao;
    double dblQuantidade = 0, dblMedida1 = 0, dblMedida2 = 0, dblPreco = 0, dblIva = 0;
    double dblDesc1 = 0, dblDesc2 = 0, dblComissao = 0;
    QString sEncomenda, sNSerie;
    double dblRet = 0;
    // The VAT exemption reason it brings from the note's line (Null: none; the cards give it).
    QVariant motivo;
};

// The longest text a line's description holds.
int tamanhoDesignacao()
{
    static const int n = [] {
        const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("vrellinstk"));
        const Esquema::Campo* c = t ? t->campo(QStringLiteral("DESIGNACAO_LS")) : nullptr;
        return c && c->tamanho > 0 ? c->tamanho : 255;
    }();
    return n;
}

// The final document of one third party, ready to be written.
struct DocumentoFinal {
    const Guia* primeira = nullptr;   // the party's first note: its record and the header's texts
    QList<const Guia*> guias;
    double dblDesc1 = 0, dblDesc2 = 0;
    int iCasas = 2;
    std::vector<LinhaFinal> linhas;
    Movimentos::TotaisDocumento totais;
};

// What re-pricing reads once per run: the articles and the discount levels met so far.
struct Precario {
    QHash<QString, std::optional<Movimentos::ArtigoLinha>> artigos;
    QHash<QString, std::optional<Terceiros::NivelDesconto>> niveis;

    ResultadoDe<std::optional<Movimentos::ArtigoLinha>> artigo(QSqlDatabase db, const QString& codigo)
    {
        const auto it = artigos.constFind(codigo);
        if (it != artigos.cend())
            return *it;
        ResultadoDe<std::optional<Movimentos::ArtigoLinha>> a = Movimentos::leArtigoLinha(db, codigo);
        if (a)
            artigos.insert(codigo, *a);
        return a;
    }

    Resultado conheceNiveis(QSqlDatabase db, const Terceiros::CondicoesEspeciais& c)
    {
        for (const QString& codigo : c.sNiveis) {
            if (codigo.isEmpty() || niveis.contains(codigo))
                continue;
            const ResultadoDe<std::optional<Terceiros::NivelDesconto>> n = Terceiros::leNivelDesconto(db, codigo);
            if (!n)
                return n;
            niveis.insert(codigo, *n);
        }
        return {};
    }
};

// The party's price level picks the article's price: levels 1 to 3 their price, any other
// level (0, Null) none. A price stored with VAT is taken back to net, as lines keep it.
double precoDoNivel(const Movimentos::ArtigoLinha& a, const QVariant& nivel)
{
    const qint64 n = inteiroDe(nivel);
    if (n < 1 || n > 3)
        return 0;
    const double p = a.dblPrecos[std::size_t(n - 1)];
    if (a.dblIvaIncluido != 0)
        return ModMain::ArredondaValor(p / (1 + a.dblIvaIncluido / 100), 4);
    return p;
}

// A line priced again from its article at the party's level and the party's special
// conditions, as the document editor prices a line; a line whose code names no article keeps
// its own price and discounts.
Resultado repreca(QSqlDatabase db, Precario& precario, const Terceiros::CondicoesTerceiro& condicoes,
                  const QVariant& nivel, const QString& codArt, double& preco, double& desc1, double& desc2)
{
    if (codArt.trimmed().isEmpty())
        return {};
    const ResultadoDe<std::optional<Movimentos::ArtigoLinha>> a = precario.artigo(db, codArt);
    if (!a)
        return a;
    if (!*a)
        return {};
    const Movimentos::ArtigoLinha& art = **a;
    const Terceiros::CondicoesEspeciais c = Terceiros::condicoesPara(condicoes, art.lFamilia, codArt);
    if (Resultado r = precario.conheceNiveis(db, c); !r)
        return r;
    Terceiros::PrecoDescontos base;
    base.dblPreco = precoDoNivel(art, nivel);
    base.dblDescontos = {art.dblDesc1, art.dblDesc2};
    const Terceiros::PrecoDescontos p = Terceiros::aplicaCondicoes(c, precario.niveis, base, false, 0);
    preco = p.dblPreco;
    desc1 = p.dblDescontos[0];
    desc2 = p.dblDescontos[1];
    return {};
}

// The text that names a note in the final document.
QString descricaoGuia(const Guia& g, const QString& textoOrigem, const std::optional<Formato>& formato)
{
    if (!formato)
        return QStringLiteral("");
    QString t = textoOrigem + QLatin1Char(' ') + g.sNumero;
    if (*formato == Formato::DataTipoNumero)
        t = g.dData.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char(' ') + t;
    return t.left(tamanhoDesignacao());
}

// The line that names a note before its own lines or rates.
LinhaFinal linhaNota(const Guia& g, int iTipoOrigem, const QString& descricao)
{
    LinhaFinal l;
    l.iArmazem = inteiroDe(g.armazem);
    l.docPago = iTipoOrigem;
    l.docPagoNum = g.sNumero;
    l.docPagoDat = dataOuNula(g.dData);
    l.docPagoVp = 0;
    l.sDesignacao = descricao;
    return l;
}

// The list of the notes' numbers, each followed by two blanks, over as many lines as the
// description needs.
QStringList textosNumeros(const QList<const Guia*>& guias)
{
    QStringList r;
    QString actual;
    const int max = tamanhoDesignacao();
    for (const Guia* g : guias) {
        const QString parte = (g->sNumero + QStringLiteral("  ")).left(max);
        if (!actual.isEmpty() && actual.size() + parte.size() > max) {
            r << actual;
            actual.clear();
        }
        actual += parte;
    }
    r << naoNulo(actual);
    return r;
}

// Whether a note has a base at 0 %.
bool temBaseIsenta(const Guia& g)
{
    for (std::size_t i = 0; i < 9; ++i)
        if (Dinheiro::valorGuardado(g.bases[i]) != 0 && Dinheiro::valorGuardado(g.taxas[i]) == 0)
            return true;
    return false;
}

// A share of a note's base at 0 %: the lines of one exemption reason, written as a line of value
// without article (the notes' quantities of several articles are no quantity of one) with that
// reason; or, those that have none, the lines of one article (none: the lines without article),
// whose reason the run asks (perguntaMotivos) naming that article, never as a quantity of it.
struct ParteIsenta {
    QString motivo;
    QString artigo;   // only on a share without a reason
    double valor = 0;
};

// A note's base at 0 % shared among the VAT exemption reasons of its lines at 0 % (the one each
// was issued with, else the one its cards give now), and the lines that have none among their
// articles, in proportion to their amounts: one share per reason or article in the order they
// first appear, each rounded to the currency's decimals, the last taking what rounding leaves,
// so that the shares add up to the base. Lines of one reason, or of one article without any,
// give one share.
ResultadoDe<std::vector<ParteIsenta>> partesIsentas(QSqlDatabase db, const QString& tipoTer, const Guia& g,
                                                    const std::vector<LinhaOrigem>& linhas, double base, int casas)
{
    std::vector<Regras::LinhaMotivo> isentas;
    std::vector<double> pesos;
    for (const LinhaOrigem& o : linhas) {
        if (Dinheiro::valorGuardado(o.iva) != 0)
            continue;
        pesos.push_back(Dinheiro::valorGuardado(o.quantidade) * Dinheiro::valorGuardado(o.preco)
                        * (1 - Dinheiro::valorGuardado(o.desc1) / 100) * (1 - Dinheiro::valorGuardado(o.desc2) / 100));
        isentas.push_back({textoDe(o.codArt), 0, o.motivo, pesos.back() != 0});
    }
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, tipoTer, g.lCodTer, isentas);
    if (!motivos)
        return Resultado(motivos);
    std::vector<std::pair<ParteIsenta, double>> somas;   // each share with the amount of its lines
    double total = 0;
    for (std::size_t i = 0; i < isentas.size(); ++i) {
        ParteIsenta k;
        k.motivo = Regras::motivoDe(motivos->at(qsizetype(i)));
        if (k.motivo.isEmpty())
            k.artigo = isentas[i].artigo;
        auto it = std::find_if(somas.begin(), somas.end(),
                               [&](const auto& x) { return x.first.motivo == k.motivo && x.first.artigo == k.artigo; });
        if (it == somas.end())
            it = somas.insert(somas.end(), {k, 0.0});
        it->second += pesos[i];
        total += pesos[i];
    }
    if (somas.size() <= 1 || total == 0) {
        ParteIsenta unica = somas.empty() ? ParteIsenta{} : somas.front().first;
        unica.valor = base;
        return std::vector<ParteIsenta>{unica};
    }
    std::vector<ParteIsenta> r;
    double resto = base;
    for (std::size_t k = 0; k + 1 < somas.size(); ++k) {
        ParteIsenta p = somas[k].first;
        p.valor = ModMain::ArredondaValor(base * somas[k].second / total, casas);
        resto -= p.valor;
        r.push_back(p);
    }
    ParteIsenta ultima = somas.back().first;
    ultima.valor = ModMain::ArredondaValor(resto, casas);
    r.push_back(ultima);
    return r;
}

struct ChaveGrupo {
    QString codArt;
    bool codNulo = false;
    double preco = 0, desc1 = 0, desc2 = 0, iva = 0;
    QString motivo;   // the VAT exemption reason the lines bring
    bool operator==(const ChaveGrupo&) const = default;
};
size_t qHash(const ChaveGrupo& k, size_t semente = 0)
{
    return qHashMulti(semente, k.codArt, k.codNulo, k.preco, k.desc1, k.desc2, k.iva, k.motivo);
}

// What the run needs besides the choices.
struct Corrida {
    QSqlDatabase db;
    const Escolhas& e;
    const Contexto& ctx;
    bool bRecibo = false;
    QString sTextoOrigem;
    Precario precario;
    // The final type is a sales one (DOC_TIPO "V"): only its lines at 0 % of a value must have a
    // reason, as the editor's save of each type keeps them.
    bool bVendas = true;
};

// The lines of the party's document in the run's mode, and its totals.
Resultado preparaDocumento(Corrida& c, DocumentoFinal& d)
{
    const Guia& p = *d.primeira;
    const Escolhas& e = c.e;
    d.iCasas = p.casas.isNull() ? 2 : int(inteiroDe(p.casas));
    if (e.modo == Modo::Detalhada && !c.bRecibo) {
        d.dblDesc1 = Dinheiro::valorGuardado(p.desc1Ter);
        d.dblDesc2 = Dinheiro::valorGuardado(p.desc2Ter);
    }

    if (c.bRecibo) {
        // One line per note that the document settles: its current-account type, number, date
        // and value; the document totals the values it settles.
        double total = 0;
        for (const Guia* g : std::as_const(d.guias)) {
            LinhaFinal l;
            const double valor = Dinheiro::valorGuardado(g->liquido);
            l.docPago = e.iTipoOrigem + 1000;
            l.docPagoNum = g->sNumero;
            l.docPagoDat = dataOuNula(g->dData);
            l.docPagoVp = valor;
            l.sDesignacao = QStringLiteral("");
            l.dblQuantidade = 1;
            l.dblPreco = valor;
            l.dblIva = Dinheiro::valorGuardado(g->taxas[0]);
            d.linhas.push_back(l);
            total += valor;
        }
        Movimentos::TotaisDocumento& t = d.totais;
        t.iDecimais = d.iCasas;
        t.dblTotalMercadoria = t.dblTotalIncidencia = t.dblTotalDocumento = ModMain::ArredondaValor(total, d.iCasas);
        return {};
    }

    const bool reprecar = e.bAlteraPrecos && e.modo != Modo::Global;
    Terceiros::CondicoesTerceiro condicoes;
    if (reprecar) {
        ResultadoDe<Terceiros::CondicoesTerceiro> lidas =
            Terceiros::leCondicoesTerceiro(c.db, e.sTipoTer.trimmed(), p.lCodTer, c.ctx.bPrecoCentesimos);
        if (!lidas)
            return lidas;
        condicoes = std::move(*lidas);
    }

    // The notes' lines; in the global mode only those of the notes with a base at 0 %, whose
    // exemption reasons their lines give.
    QList<const Guia*> comLinhas;
    for (const Guia* g : std::as_const(d.guias))
        if (e.modo != Modo::Global || temBaseIsenta(*g))
            comLinhas << g;
    QHash<QString, std::vector<LinhaOrigem>> origem;
    if (!comLinhas.isEmpty()) {
        ResultadoDe<QHash<QString, std::vector<LinhaOrigem>>> l = leLinhas(c.db, comLinhas);
        if (!l)
            return l;
        origem = std::move(*l);
    }

    switch (e.modo) {
    case Modo::Detalhada:
        for (const Guia* g : std::as_const(d.guias)) {
            d.linhas.push_back(linhaNota(*g, e.iTipoOrigem, descricaoGuia(*g, c.sTextoOrigem, e.formato)));
            for (const LinhaOrigem& o : origem.value(g->vChave.toString())) {
                LinhaFinal l;
                l.iArmazem = inteiroDe(o.armazem);
                l.sCodArt = textoDe(o.codArt);
                l.docPago = inteiroDe(o.docPago);
                l.docPagoNum = textoDe(o.docPagoNum);
                l.docPagoDat = dataOuNula(dataDe(o.docPagoDat));
                l.docPagoVp = 0;
                l.sDesignacao = textoDe(o.designacao);
                l.dblQuantidade = Dinheiro::valorGuardado(o.quantidade);
                l.dblMedida1 = Dinheiro::valorGuardado(o.medida1);
                l.dblMedida2 = Dinheiro::valorGuardado(o.medida2);
                l.dblPreco = Dinheiro::valorGuardado(o.preco);
                l.dblIva = Dinheiro::valorGuardado(o.iva);
                l.dblDesc1 = Dinheiro::valorGuardado(o.desc1);
                l.dblDesc2 = Dinheiro::valorGuardado(o.desc2);
                l.dblComissao = Dinheiro::valorGuardado(o.comissao);
                l.sEncomenda = textoDe(o.encomenda);
                l.sNSerie = textoDe(o.nserie);
                l.dblRet = Dinheiro::valorGuardado(o.ret);
                l.motivo = o.motivo;
                if (reprecar) {
                    if (Resultado r = repreca(c.db, c.precario, condicoes, p.nivelPreco, l.sCodArt, l.dblPreco,
                                              l.dblDesc1, l.dblDesc2);
                        !r)
                        return r;
                }
                d.linhas.push_back(l);
            }
        }
        break;
    case Modo::Global:
        // Every rate the note holds, a negative base too (returns), so that the document totals
        // what the notes total; the base at 0 % in one line of value per exemption reason of the
        // note's lines, without article, with that reason; lines without any make a share of
        // their article, whose reason the run asks before writing (perguntaMotivos). A note
        // whose every base is 0 still gets its line, at 0, so that it shows where it went and the
        // document is never without lines.
        for (const Guia* g : std::as_const(d.guias)) {
            const QString descricao = descricaoGuia(*g, c.sTextoOrigem, e.formato);
            bool escrita = false;
            for (std::size_t i = 0; i < 9; ++i) {
                const double base = Dinheiro::valorGuardado(g->bases[i]);
                if (base == 0)
                    continue;
                const double taxa = Dinheiro::valorGuardado(g->taxas[i]);
                std::vector<ParteIsenta> partes{{QString(), QString(), base}};
                if (taxa == 0) {
                    ResultadoDe<std::vector<ParteIsenta>> p =
                        partesIsentas(c.db, e.sTipoTer.trimmed(), *g, origem.value(g->vChave.toString()), base, d.iCasas);
                    if (!p)
                        return p;
                    partes = std::move(*p);
                }
                for (const ParteIsenta& parte : partes) {
                    if (parte.valor == 0)
                        continue;
                    LinhaFinal l = linhaNota(*g, e.iTipoOrigem, descricao);
                    // A share without a reason names its article only for a sales document, whose
                    // run refuses it naming that article; a document of another kind keeps it as
                    // a line of value without article, never as one unit of the article.
                    l.sCodArt = c.bVendas ? parte.artigo : QString();
                    l.dblQuantidade = 1;
                    l.dblPreco = parte.valor;
                    l.dblIva = taxa;
                    l.motivo = parte.motivo.isEmpty() ? QVariant() : QVariant(parte.motivo);
                    d.linhas.push_back(l);
                }
                escrita = true;
            }
            if (!escrita) {
                LinhaFinal l = linhaNota(*g, e.iTipoOrigem,
                                         descricao.isEmpty() ? descricaoGuia(*g, c.sTextoOrigem, Formato::TipoNumero)
                                                             : descricao);
                l.dblQuantidade = 1;
                l.dblIva = Dinheiro::valorGuardado(g->taxas[0]);
                d.linhas.push_back(l);
            }
        }
        break;
    case Modo::PorArtigo: {
        // The lines of the notes this document takes in, each note once, summed per article,
        // price, discounts and rate, in the order the groups first appear.
        QHash<ChaveGrupo, std::size_t> grupos;
        std::vector<std::pair<ChaveGrupo, double>> somas;
        for (const Guia* g : std::as_const(d.guias))
            for (const LinhaOrigem& o : origem.value(g->vChave.toString())) {
                const ChaveGrupo k{textoDe(o.codArt), o.codArt.isNull(), Dinheiro::valorGuardado(o.preco), Dinheiro::valorGuardado(o.desc1),
                                   Dinheiro::valorGuardado(o.desc2), Dinheiro::valorGuardado(o.iva), Regras::motivoDe(o.motivo)};
                const auto it = grupos.constFind(k);
                if (it == grupos.cend()) {
                    grupos.insert(k, somas.size());
                    somas.emplace_back(k, Dinheiro::valorGuardado(o.quantidade));
                } else {
                    somas[*it].second += Dinheiro::valorGuardado(o.quantidade);
                }
            }
        for (const auto& [k, quantidade] : somas) {
            LinhaFinal l;
            l.sCodArt = k.codArt;
            l.dblQuantidade = quantidade;
            l.dblPreco = k.preco;
            l.dblDesc1 = k.desc1;
            l.dblDesc2 = k.desc2;
            l.dblIva = k.iva;
            l.motivo = k.motivo.isEmpty() ? QVariant() : QVariant(k.motivo);
            l.sDesignacao = QStringLiteral("");
            if (!k.codArt.trimmed().isEmpty()) {
                const ResultadoDe<std::optional<Movimentos::ArtigoLinha>> a = c.precario.artigo(c.db, k.codArt);
                if (!a)
                    return a;
                if (*a)
                    l.sDesignacao = naoNulo((*a)->sNome);
            }
            if (reprecar) {
                if (Resultado r =
                        repreca(c.db, c.precario, condicoes, p.nivelPreco, l.sCodArt, l.dblPreco, l.dblDesc1, l.dblDesc2);
                    !r)
                    return r;
            }
            d.linhas.push_back(l);
        }
        // The closing lines: an empty one, the heading and the numbers of the notes.
        QStringList textos{QStringLiteral(""), QStringLiteral("Guias incluidas neste documento")};
        textos << textosNumeros(d.guias);
        for (const QString& t : std::as_const(textos)) {
            LinhaFinal l;
            l.sDesignacao = t;
            d.linhas.push_back(l);
        }
        break;
    }
    }

    // The figures of the document totals, from the lines as they are written.
    std::vector<LinhaValores> valores;
    valores.reserve(d.linhas.size());
    for (const LinhaFinal& l : d.linhas)
        valores.push_back({l.dblQuantidade, l.dblPreco, l.dblDesc1, l.dblDesc2, l.dblIva, l.dblRet});
    d.totais = totais(valores, d.dblDesc1, d.dblDesc2, d.iCasas);
    return {};
}

// Writes the header, the lines and the links of the party's document under the key and number
// the save unit took.
// The notes of the list that a link names now: integrated by another desk since this run read
// them.
ResultadoDe<QStringList> guiasLigadas(QSqlDatabase db, int iTipoOrigem, const QList<const Guia*>& guias)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList r;
    for (const Guia* g : guias) {
        if (!ModBD::corre(q, QStringLiteral("SELECT 1 FROM vreltrf WHERE TIPODOC_ORG1 = ? AND NRDOC_ORG1 = ?"),
                          {iTipoOrigem, g->sNumero}))
            return ModBD::falhaDe(q, db);
        if (q.next())
            r << g->sNumero;
        q.finish();
    }
    return r;
}

QString textoTerceiro(const QString& tipo, qint32 codigo)
{
    return tipo + QLatin1Char(' ') + QString::number(codigo);
}

QString numerosGuias(const QList<const Guia*>& guias)
{
    QStringList n;
    for (const Guia* g : guias)
        n << g->sNumero;
    return n.join(QStringLiteral(", "));
}

// The lines of the final document at 0 % of a value that neither bring a reason from their note
// nor get one from their article's or their third party's card: such a sales document is not
// written as it stands (a receipt's lines, which name the notes they settle, take no reason; a
// document of another kind keeps them with an empty reason, as its own save does). Their
// positions in the document's lines.
ResultadoDe<std::vector<std::size_t>> linhasSemMotivo(QSqlDatabase db, const Corrida& c, const DocumentoFinal& d)
{
    if (c.bRecibo || !c.bVendas)
        return std::vector<std::size_t>{};
    std::vector<Regras::LinhaMotivo> paraMotivos;
    paraMotivos.reserve(d.linhas.size());
    for (const LinhaFinal& l : d.linhas)
        paraMotivos.push_back({l.sCodArt, l.dblIva, l.motivo, l.dblQuantidade * l.dblPreco != 0,
                               Regras::descontoTotal({l.dblDesc1, l.dblDesc2, d.dblDesc1, d.dblDesc2})});
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, c.e.sTipoTer.trimmed(), d.primeira->lCodTer, paraMotivos);
    if (!motivos)
        return Resultado(motivos);
    return Regras::linhasSemMotivo(paraMotivos, *motivos);
}

// What names a line in the messages: its article ("do artigo A1"), else its text ("\"Portes\""),
// else "sem artigo" (a share of the notes' lines without article, whose text names its note; the
// lines without article summed per article, which keep no text).
QString nomeLinha(const Corrida& c, const LinhaFinal& l)
{
    if (!l.sCodArt.trimmed().isEmpty())
        return QString::fromUtf8("do artigo %1").arg(l.sCodArt.trimmed());
    if (c.e.modo == Modo::Global || l.sDesignacao.trimmed().isEmpty())
        return QStringLiteral("sem artigo");
    return QStringLiteral("\"%1\"").arg(l.sDesignacao.trimmed());
}

// The lines without a reason by what names them, each name once, in the order met.
QStringList nomesLinhas(const Corrida& c, const DocumentoFinal& d, const std::vector<std::size_t>& sem)
{
    QStringList r;
    for (const std::size_t i : sem)
        if (const QString t = nomeLinha(c, d.linhas[i]); !r.contains(t))
            r << t;
    return r;
}

// Why the party's notes are not integrated when such lines keep no reason.
QString textoSemMotivo(const Corrida& c, const DocumentoFinal& d, const std::vector<std::size_t>& sem)
{
    return QString::fromUtf8("as linhas %1 estão à taxa de IVA de 0% sem motivo de isenção (nem a linha da guia, nem o "
                             "artigo, nem o terceiro indicam um); integre de novo e escolha então o motivo de isenção, "
                             "ou indique-o na ficha do artigo ou do terceiro")
        .arg(nomesLinhas(c, d, sem).join(QStringLiteral(", ")));
}

// Asks the reason of such lines through the caller, once for the lines of one name (an article,
// a text), which all keep the reason chosen; a share of a note's base at 0 % given a reason is a
// line of value without article, as the shares of a reason are. False when the caller gives no
// reason to one of them: the party's document is then not made.
bool perguntaMotivos(const Corrida& c, DocumentoFinal& d, const std::vector<std::size_t>& sem,
                     const Regras::EscolhaMotivo& escolhe)
{
    if (!escolhe)
        return false;
    for (const QString& nome : nomesLinhas(c, d, sem)) {
        std::vector<std::size_t> estas;
        for (const std::size_t i : sem)
            if (nomeLinha(c, d.linhas[i]) == nome)
                estas.push_back(i);
        const bool uma = estas.size() == 1;
        const std::optional<QString> motivo = escolhe(
            QString::fromUtf8("%1 %2 %3 do terceiro %4 %5 à taxa de IVA de 0% e nem a guia, nem o artigo, nem o "
                              "terceiro indicam o motivo da isenção. Escolha o motivo da isenção (tabela \"Isenções de "
                              "Iva\"), que só o documento integrado guarda, ou cancele e as guias deste terceiro não são "
                              "integradas:")
                .arg(uma ? QStringLiteral("A linha") : QStringLiteral("As linhas"), nome,
                     (d.guias.size() == 1 ? QStringLiteral("da guia ") : QStringLiteral("das guias ")) + numerosGuias(d.guias),
                     textoTerceiro(c.e.sTipoTer.trimmed(), d.primeira->lCodTer),
                     uma ? QString::fromUtf8("está") : QString::fromUtf8("estão")));
        if (!motivo || motivo->trimmed().isEmpty())
            return false;
        for (const std::size_t i : estas) {
            d.linhas[i].motivo = motivo->trimmed();
            if (c.e.modo == Modo::Global)
                d.linhas[i].sCodArt.clear();
        }
    }
    return true;
}

Resultado escreveDocumento(QSqlDatabase db, const Corrida& c, const DocumentoFinal& d, const QVariant& chave,
                           const QString& numero, const QDateTime& agora)
{
    const Escolhas& e = c.e;
    // The closing date as it stands now: set on another desk since the checks, it refuses.
    const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, e.dDataInt);
    if (!fecho)
        return fecho;
    if (*fecho)
        return Resultado::recusada(recusaDataFinal());
    const Guia& p = *d.primeira;
    const Movimentos::TotaisDocumento& t = d.totais;
    const int casas = d.iCasas;
    const QString tipoTer = e.sTipoTer.trimmed();

    QStringList colunas;
    QVariantList valores;
    auto par = [&](const char* col, const QVariant& v) {
        colunas << QString::fromLatin1(col);
        valores << v;
    };
    par("CHAVE_CABECALHO", chave);
    par("DATA_DOC_S", e.dDataInt);
    par("ARMAZEM_S", inteiroDe(p.armazem));
    par("TIPO_DOC_S", e.iTipoFinal);
    par("NRDOC_S", numero);
    par("TIPTER_S", tipoTer);
    par("NRCLI_S", p.lCodTer);
    par("ARMAZEM_2", 0);
    par("NRVEND_S", inteiroDe(p.vendedor));
    par("COMV_S", Dinheiro::valorGuardado(p.comissao));
    par("MOEDA_S", inteiroDe(p.moeda));
    par("GREM_S", textoDe(p.guiaRemessa));
    par("NENC_S", textoDe(p.encomenda));
    par("DESC1_S", d.dblDesc1);
    par("DESC2_S", d.dblDesc2);
    par("PORTES_S", 0);
    par("CONDPAG_S", inteiroDe(p.condPag));
    par("MEIOEXP_S", 0);
    par("DATA_DOCUMENTO_S", e.dDataInt);
    par("NOME_CLIENTE_S", textoDe(p.nome));
    par("MORADA_CLIENTE_S", textoDe(p.morada));
    par("ENDERECO1_CLIENTE_S", textoDe(p.endereco1));
    par("ENDERECO2_CLIENTE_S", textoDe(p.endereco2));
    par("CONTRIBUINTE_S", textoDe(p.contribuinte));
    par("MARCA_S", 0);
    // The notes' rate, copied: an import's when one of them was.
    par(Esquema::kMarcaImportado,
        std::any_of(d.guias.cbegin(), d.guias.cend(), [](const Guia* g) { return g->bImportada; }) ? 1 : 0);
    par("UTILIZADOR_S", c.ctx.iCodUtil);
    par("PerRet", ModMain::ArredondaValor(Dinheiro::valorGuardado(p.retencaoTer), 2));
    par("ValRet", ModMain::ArredondaValor(t.dblRetencao, 2));
    par("datcria", agora);
    for (int i = 0; i < Movimentos::kEscaloesIva; ++i) {
        const Movimentos::EscalaoIva& s = t.escaloes[std::size_t(i)];
        colunas << QStringLiteral("TBINC_TD_%1").arg(i + 1) << QStringLiteral("TBTAX_TD_%1").arg(i + 1)
                << QStringLiteral("TBIVA_TD_%1").arg(i + 1);
        valores << s.dblIncidencia << s.dblTaxa << s.dblIVA;
    }
    par("CAMBIO_S", ModMain::ArredondaValor(Dinheiro::cambioEfectivo(p.cambio), 7));
    par("ILIQ_TD", ModMain::ArredondaValor(t.dblTotalMercadoria, casas));
    par("TOTINC_TD", ModMain::ArredondaValor(t.dblTotalIncidencia, casas));
    par("TOTIVA_TD", ModMain::ArredondaValor(t.dblTotalIVA, casas));
    par("DSCFIN_TD", ModMain::ArredondaValor(t.dblDescontoGlobal, casas));
    par("DSCLIN_TD", ModMain::ArredondaValor(t.dblDescontoLinhas, casas));
    par("LIQU_TD", ModMain::ArredondaValor(t.dblTotalDocumento, casas));

    if (Resultado r = Regras::insereCabecalho(db, colunas, valores); !r)
        return r;

    // Each line at 0 % with the exemption reason it brings from its note, else its cards'.
    std::vector<Regras::LinhaMotivo> paraMotivos;
    paraMotivos.reserve(d.linhas.size());
    for (const LinhaFinal& l : d.linhas)
        paraMotivos.push_back({l.sCodArt, l.dblIva, l.motivo, l.dblQuantidade * l.dblPreco != 0,
                               Regras::descontoTotal({l.dblDesc1, l.dblDesc2, d.dblDesc1, d.dblDesc2})});
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, tipoTer, p.lCodTer, paraMotivos);
    if (!motivos)
        return motivos;
    // A card changed since the run's own check (linhasSemMotivo) on another desk: not written.
    if (!c.bRecibo && c.bVendas && !Regras::linhasSemMotivo(paraMotivos, *motivos).empty())
        return Resultado::falha(QString::fromUtf8("Um artigo ou o terceiro deixou de indicar o motivo de isenção de uma "
                                                  "linha à taxa de IVA de 0% durante a integração."));
    if (Resultado r = Movimentos::insereLinhasGravadas(
            db, d.linhas.size(),
            [&](std::size_t i, Movimentos::LinhaGravada& g) {
                const LinhaFinal& l = d.linhas[i];
                g = Movimentos::LinhaGravada::doDocumento(chave, int(i) + 1, e.dDataInt, l.iArmazem, e.iTipoFinal, numero,
                                                          tipoTer, p.lCodTer);
                g.artigo = naoNulo(l.sCodArt);
                g.docPago = l.docPago;
                g.docPagoNumero = l.docPagoNum;
                g.docPagoData = l.docPagoDat;
                g.docPagoValor = l.docPagoVp;
                g.designacao = naoNulo(l.sDesignacao);
                g.quantidade = l.dblQuantidade;
                g.medida1 = l.dblMedida1;
                g.medida2 = l.dblMedida2;
                g.preco = l.dblPreco;
                g.iva = l.dblIva;
                g.desc1 = l.dblDesc1;
                g.desc2 = l.dblDesc2;
                g.comissao = l.dblComissao;
                g.encomenda = naoNulo(l.sEncomenda);
                g.serie = naoNulo(l.sNSerie);
                g.retencao = l.dblRet;
                g.motivoIsencao = motivos->at(qsizetype(i));
            });
        !r)
        return r;

    // One link per note: it leaves the candidates for good once this document is stored.
    const QStringList colunasLigacao{QStringLiteral("TIPODOC_ORG1"), QStringLiteral("NRDOC_ORG1"),
                                     QStringLiteral("TIPODOC_DES2"), QStringLiteral("NRDOC_DES2")};
    QSqlQuery q(db);
    for (qsizetype inicio = 0; inicio < d.guias.size(); inicio += kLigacoesPorInsercao) {
        const int n = int(std::min<qsizetype>(kLigacoesPorInsercao, d.guias.size() - inicio));
        QVariantList v;
        for (int i = 0; i < n; ++i)
            v << e.iTipoOrigem << d.guias.at(inicio + i)->sNumero << e.iTipoFinal << numero;
        if (!ModBD::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vreltrf"), colunasLigacao, n), v))
            return ModBD::falhaDe(q, db);
    }
    return {};
}

} // namespace

// ---- The window's lists ------------------------------------------------------------------------

ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil)
{
    QVariantList v;
    const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), iCodUtil, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_COD, DOC_ABRV, DOC_NOME FROM vreldocstk WHERE %1 ORDER BY DOC_COD").arg(cond),
                      v))
        return ModBD::falhaDe(q, db);
    QList<TipoDocumento> r;
    while (q.next())
        r << TipoDocumento{int(inteiroDe(q.value(0))), Manutencao::textoTipo(textoDe(q.value(1)), textoDe(q.value(2)))};
    return r;
}

ResultadoDe<QList<TipoTerceiro>> tiposTerceiro(QSqlDatabase db)
{
    QString erro;
    const std::optional<QList<TiposTerceiro::Linha>> l = TiposTerceiro::lista(db, &erro);
    if (!l)
        return Resultado::falha(erro);
    QList<TipoTerceiro> r;
    for (const TiposTerceiro::Linha& t : *l)
        if (t.tipo.trimmed().toUpper() == QLatin1String("C"))
            r << TipoTerceiro{t.abrv, t.nome};
    std::stable_sort(r.begin(), r.end(), [](const TipoTerceiro& a, const TipoTerceiro& b) { return a.sAbrv < b.sAbrv; });
    return r;
}

Lista candidatos(const Escolhas& escolhas)
{
    Lista l;
    const QString cond = condicaoCandidatos(escolhas, l.comando.valores);
    // One document per party, currency and rate, as the run makes them.
    l.comando.sql = QStringLiteral("SELECT h.CHAVE_CABECALHO, h.DATA_DOC_S, h.NRDOC_S, "
                                   "DENSE_RANK() OVER (ORDER BY h.NRCLI_S, h.MOEDA_S, h.CAMBIO_S) - 1 AS ORDEM_TERCEIRO, "
                                   "h.TIPTER_S, h.NRCLI_S, h.NOME_CLIENTE_S, h.LIQU_TD FROM vrelcabstk h WHERE ")
                  + cond;
    l.colunas = {coluna("CHAVE_CABECALHO", QStringLiteral("Chave")),
                 coluna("DATA_DOC_S", QStringLiteral("Data"), TipoColuna::Data, "dd-mm-yyyy"),
                 coluna("NRDOC_S", QString::fromUtf8("Número")),
                 coluna("ORDEM_TERCEIRO", QString::fromUtf8("Nº Novo Doc")),
                 coluna("TIPTER_S", QStringLiteral("tipo")),
                 coluna("NRCLI_S", QString::fromUtf8("Código"), TipoColuna::Numero, "0"),
                 coluna("NOME_CLIENTE_S", QStringLiteral("Nome")),
                 coluna("LIQU_TD", QStringLiteral("Valor"), TipoColuna::Numero, "#,##0.00")};
    l.chave = {CandCodigo, CandData, CandChave};
    return l;
}

namespace {

// The condition of a delivery note's type on the types "d": goods out, moving the stock, and
// no current-account posting.
const QString kCondicaoGuiaRemessa = QStringLiteral(
    "UPPER(d.DOC_TIPO) = 'S' AND UPPER(COALESCE(d.DOC_QTDSTK, 'N')) <> 'N' AND COALESCE(d.DOC_MOVCCO, 0) = 0");

// The first type by code of the condition on the types "d" that the user may use (0: none).
ResultadoDe<int> primeiroTipoIntegracao(QSqlDatabase db, const QString& condicao, QVariantList valores, qint16 iCodUtil)
{
    const QString permitidos = Pesquisa::condicaoTiposPermitidos(QStringLiteral("d.DOC_COD"), iCodUtil, valores);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MIN(d.DOC_COD) FROM vreldocstk d WHERE d.DOC_COD < 1000 AND %1 AND %2")
                          .arg(condicao, permitidos),
                      valores))
        return ModBD::falhaDe(q, db);
    return q.next() && !q.value(0).isNull() ? int(inteiroDe(q.value(0))) : 0;
}

} // namespace

ResultadoDe<int> tipoFinalPara(QSqlDatabase db, int iTipoOrigem, qint16 iCodUtil)
{
    const ResultadoDe<int> guia =
        primeiroTipoIntegracao(db, kCondicaoGuiaRemessa + QStringLiteral(" AND d.DOC_COD = ?"), {iTipoOrigem}, iCodUtil);
    if (!guia || *guia == 0)
        return guia;
    return primeiroTipoIntegracao(db,
                        QStringLiteral("UPPER(d.DOC_TIPO) = 'V' AND UPPER(d.DOC_TIPO2) = 'F' "
                                       "AND UPPER(COALESCE(d.DOC_QTDSTK, 'N')) = 'N' AND d.DOC_MOVCCO > 1000"),
                        {}, iCodUtil);
}

ResultadoDe<TiposPropostos> tiposPropostos(QSqlDatabase db, qint16 iCodUtil)
{
    TiposPropostos t;
    const ResultadoDe<int> guia = primeiroTipoIntegracao(db, kCondicaoGuiaRemessa, {}, iCodUtil);
    if (!guia)
        return guia;
    t.iOrigem = *guia;
    if (t.iOrigem != 0) {
        const ResultadoDe<int> final = tipoFinalPara(db, t.iOrigem, iCodUtil);
        if (!final)
            return final;
        t.iFinal = *final;
    }
    return t;
}

ResultadoDe<Previsao> previsao(QSqlDatabase db, int iTipoFinal, const QDate& dData)
{
    Previsao p;
    if (Resultado r = ModBD::BuscaProximoNumero(db, iTipoFinal, dData, p.sNumero, p.sSerie); !r)
        return r;
    p.bAutomatico = ModBD::valorNumerico(ModBD::partNumero(p.sNumero, p.sSerie)) > 0;
    return p;
}

QString numeroPrevisto(const Previsao& p, qint64 iOrdem)
{
    if (!p.bAutomatico)
        return p.sNumero;
    return QString::number(ModBD::valorNumerico(ModBD::partNumero(p.sNumero, p.sSerie)) + iOrdem) + p.sSerie;
}

// ---- The totals --------------------------------------------------------------------------------

Movimentos::TotaisDocumento totais(const std::vector<LinhaValores>& linhas, double dblDesc1, double dblDesc2, int iCasas)
{
    std::vector<Movimentos::LinhaMovimento> m;
    m.reserve(linhas.size());
    for (const LinhaValores& l : linhas) {
        Movimentos::LinhaMovimento x;
        x.celulas[Movimentos::ColQuantidade] = l.dblQuantidade;
        x.celulas[Movimentos::ColPreco] = l.dblPreco;
        x.celulas[Movimentos::ColDesconto1] = l.dblDesc1;
        x.celulas[Movimentos::ColDesconto2] = l.dblDesc2;
        x.celulas[Movimentos::ColIva] = l.dblIva;
        x.celulas[Movimentos::ColRetencao] = l.dblRet;
        m.push_back(std::move(x));
    }
    Movimentos::ParametrosTotais p;
    p.iDecimais = iCasas;
    p.dblDesc1 = dblDesc1;
    p.dblDesc2 = dblDesc2;
    return Movimentos::CalculaValorTotal(m, p);
}

// ---- Checks ------------------------------------------------------------------------------------

Verificacao verificaCarga(QSqlDatabase db, const Escolhas& e, const Contexto&)
{
    if (e.iTipoOrigem == 0)
        return recusa(mensagem(QString::fromUtf8("Não escolheu o tipo de documento a integrar!"), Prompt::Icone::Critico));
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return falhaVerificacao(fecho);
    if (Regras::dataFechada(e.dDataInt, *fecho))
        return recusa(recusaDataFinal());
    const ResultadoDe<bool> bloqueadas = guiasBloqueadas(db, e, *fecho);
    if (!bloqueadas)
        return falhaVerificacao(bloqueadas);
    if (*bloqueadas)
        return recusa(recusaGuiasBloqueadas());
    return {};
}

Verificacao verifica(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return falhaVerificacao(fecho);
    if (Regras::dataFechada(e.dDataInt, *fecho))
        return recusa(recusaDataFinal());
    if (e.sTipoTer.trimmed().isEmpty())
        return recusa(mensagem(QString::fromUtf8("Tem que escolher o tipo de cliente, impossível continuar."),
                               Prompt::Icone::Exclamacao));
    if (e.iTipoOrigem == 0 || e.iTipoFinal == 0 || e.iTipoOrigem == e.iTipoFinal)
        return recusa(mensagem(QString::fromUtf8("Tem que escolher os tipos de documento origem e final correctamente, "
                                                 "impossível continuar."),
                               Prompt::Icone::Exclamacao));

    Verificacao v;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO2, DOC_QTDSTK FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoFinal}))
            return falhaVerificacao(ModBD::falhaDe(q, db));
        if (!q.next())
            return recusa(mensagem(QString::fromUtf8("Documento de destino não existe!?!? Integração interrompida."),
                                   Prompt::Icone::Critico));
        v.bRecibo = textoDe(q.value(0)).trimmed().toUpper() == QLatin1String("R");
        v.bMoveStock = textoDe(q.value(1)).trimmed().toUpper() != QLatin1String("N");
    }

    // The right to create documents, and both types open to the user.
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhaVerificacao(falhaPermissao);
        return recusa(mensagem(QString::fromUtf8("Você não tem permissão para fazer movimentos!"),
                               Prompt::Icone::Exclamacao, kTituloAcesso));
    }
    {
        QVariantList valores{e.iTipoOrigem, e.iTipoFinal};
        const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), ctx.iCodUtil, valores);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD IN (?, ?) AND ") + cond, valores))
            return falhaVerificacao(ModBD::falhaDe(q, db));
        if (!q.next() || q.value(0).toLongLong() < 2) {
            // The origin type may be gone too: that is no permission to name.
            return recusa(mensagem(QString::fromUtf8("Você não tem permissão para usar esse tipo de documento!"),
                                   Prompt::Icone::Exclamacao, kTituloAcesso));
        }
    }

    const ResultadoDe<bool> bloqueadas = guiasBloqueadas(db, e, *fecho);
    if (!bloqueadas)
        return falhaVerificacao(bloqueadas);
    if (*bloqueadas)
        return recusa(recusaGuiasBloqueadas());
    return v;
}

Prompt::Mensagem perguntaMoveStock()
{
    return mensagem(QString::fromUtf8("O tipo de documento final movimenta stock, e as guias a integrar já o "
                                      "movimentaram: as quantidades vão ser movimentadas outra vez.\n"
                                      "Pretende continuar a integração?"),
                    Prompt::Icone::Pergunta, QString::fromUtf8("Integração de guias"), Prompt::Botoes::SimNao);
}

QStringList ResultadoIntegracao::naoIntegradas() const
{
    QStringList l = registo;
    l.removeIf([this](const QString& linha) { return porConfirmar.contains(linha); });
    return l;
}

QString textoConcluida()
{
    return QStringLiteral("Integração concluida!");
}

// ---- The run -----------------------------------------------------------------------------------

ResultadoIntegracao integra(QSqlDatabase db, const Escolhas& e, const Contexto& ctx, const Chamadas& chamadas)
{
    ResultadoIntegracao r;
    const auto regista = [&](const QString& linha) {
        r.registo << linha;
        if (chamadas.registo)
            chamadas.registo(linha);
    };

    const Verificacao v = verifica(db, e, ctx);
    static_cast<Verificacao&>(r) = v;
    if (!v)
        return r;

    Corrida c{db, e, ctx, v.bRecibo, {}, {}};
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoFinal})) {
            static_cast<Resultado&>(r) = ModBD::falhaDe(q, db);
            return r;
        }
        c.bVendas = q.next() && textoDe(q.value(0)).trimmed().toUpper() == QLatin1String("V");
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_ABRV, DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoOrigem})) {
            static_cast<Resultado&>(r) = ModBD::falhaDe(q, db);
            return r;
        }
        if (q.next())
            c.sTextoOrigem = Manutencao::textoTipo(textoDe(q.value(0)), textoDe(q.value(1)));
    }
    const ResultadoDe<Previsao> proposta = previsao(db, e.iTipoFinal, e.dDataInt);
    if (!proposta) {
        static_cast<Resultado&>(r) = proposta;
        return r;
    }
    const ResultadoDe<std::vector<Guia>> lidas = leGuias(db, e);
    if (!lidas) {
        static_cast<Resultado&>(r) = lidas;
        return r;
    }
    const std::vector<Guia>& guias = *lidas;
    if (chamadas.inicio)
        chamadas.inicio(int(guias.size()));

    const QString tipoTer = e.sTipoTer.trimmed();
    int feitas = 0;
    std::size_t i = 0;
    QStringList jaIntegradas;   // notes another desk integrated since they were read
    const auto conclui = [&]() -> ResultadoIntegracao& {
        if (!jaIntegradas.isEmpty()) {
            r.guiasJaIntegradas = jaIntegradas;
            const QString texto = textoJaIntegradas(jaIntegradas);
            regista(texto);
            if (chamadas.aviso)
                chamadas.aviso(texto);
        }
        return r;
    };
    while (i < guias.size()) {
        // The notes of one third party in one currency at one rate.
        std::size_t fim = i;
        while (fim < guias.size() && mesmoDocumento(guias[fim], guias[i]))
            ++fim;
        const Guia& primeira = guias[i];
        const int nGuias = int(fim - i);
        const auto avanca = [&] {
            feitas += nGuias;
            if (chamadas.progresso)
                chamadas.progresso(feitas);
        };

        if (!primeira.bTerceiro || !primeira.bMoeda) {
            for (std::size_t k = i; k < fim; ++k) {
                const Guia& g = guias[k];
                const QString falta =
                    !g.bTerceiro ? QString::fromUtf8("o terceiro %1 não existe").arg(textoTerceiro(tipoTer, g.lCodTer))
                                 : QString::fromUtf8("a moeda %1 da guia não existe").arg(textoDe(g.moeda));
                regista(QString::fromUtf8("Guia %1 de %2 não integrada: %3.")
                            .arg(g.sNumero, g.dData.toString(QStringLiteral("dd-MM-yyyy")), falta));
            }
            avanca();
            i = fim;
            continue;
        }

        DocumentoFinal d;
        d.primeira = &primeira;
        for (std::size_t k = i; k < fim; ++k)
            d.guias << &guias[k];
        // A save whose commit is in doubt is never said not done.
        const auto qual = [&](bool porConfirmar) {
            return (porConfirmar ? QString::fromUtf8("Terceiro %1 por confirmar (guias %2): ")
                                 : QString::fromUtf8("Terceiro %1 não integrado (guias %2): "))
                .arg(textoTerceiro(tipoTer, primeira.lCodTer), numerosGuias(d.guias));
        };

        Resultado estado = preparaDocumento(c, d);
        if (estado) {
            // Lines that would go without a reason: asked of the user before the save; without
            // an answer the party's notes are not integrated.
            const ResultadoDe<std::vector<std::size_t>> sem = linhasSemMotivo(db, c, d);
            if (!sem) {
                estado = sem;
            } else if (!sem->empty() && !perguntaMotivos(c, d, *sem, chamadas.motivo)) {
                regista(qual(false) + textoSemMotivo(c, d, *sem) + QLatin1Char('.'));
                avanca();
                i = fim;
                continue;
            }
        }
        if (estado && d.totais.excedeEscaloes()) {
            regista(qual(false) + Movimentos::textoEscaloesExcedidos(d.totais).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            avanca();
            i = fim;
            continue;
        }

        ModBD::DocumentoAGravar doc;
        doc.iTipoDoc = e.iTipoFinal;
        doc.dData = e.dDataInt;
        doc.sNumero = proposta->sNumero;   // kept only by a type without automatic numbering
        doc.bChavesGuid = ctx.bChavesGuid;
        doc.bLancaCco = true;
        if (estado) {
            // Due by the third party's payment terms, as a document of the editor is by its own.
            const ResultadoDe<QDate> vencimento =
                Movimentos::dataVencimento(db, e.dDataInt, inteiroDe(primeira.condicoesTer));
            if (vencimento)
                doc.dVencimento = *vencimento;
            else
                estado = vencimento;
        }
        if (estado) {
            const QDateTime agora = ctx.dtAgora.isValid() ? ctx.dtAgora : QDateTime::currentDateTime();
            estado = ModBD::GravaDocumento(db, doc, [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) {
                return escreveDocumento(bd, c, d, chave, numero, agora);
            });
        }
        avanca();
        i = fim;

        // A failure because another desk integrated these notes meanwhile (their links clash, or
        // are there): told once at the end, with no question.
        if (!estado && !estado.recusado()) {
            const ResultadoDe<QStringList> ligadas = guiasLigadas(db, e.iTipoOrigem, d.guias);
            if (ligadas && !ligadas->isEmpty()) {
                jaIntegradas << *ligadas;
                continue;
            }
        }
        if (estado.recusado()) {
            static_cast<Resultado&>(r) = estado;
            return conclui();
        }
        if (!estado) {
            estado.mensagem = ModBD::textoFalhaDocumentoCorrida(estado, db);
            regista(qual(estado.porConfirmar()) + estado.mensagem.simplified());
            if (estado.porConfirmar())
                r.porConfirmar << r.registo.constLast();
            if (chamadas.continua) {
                const Prompt::Mensagem pergunta =
                    mensagem(QString::fromUtf8("Ocorreu um erro durante a transformação!\n") + estado.mensagem
                                 + QString::fromUtf8("\nPretende continuar a integração?"),
                             Prompt::Icone::Critico, QString::fromUtf8("Erro na integração"), Prompt::Botoes::SimNao);
                if (!chamadas.continua(pergunta)) {
                    r.bInterrompida = true;
                    return conclui();
                }
            }
            continue;
        }

        ++r.iDocumentos;
        for (const Guia* g : std::as_const(d.guias)) {
            ++r.iGuias;
            if (chamadas.resultado)
                chamadas.resultado(LinhaResultado{e.dDataInt, doc.sNumero, tipoTer, g->lCodTer, textoDe(g->nome), g->liquido});
        }
    }
    return conclui();
}

QString textoJaIntegradas(const QStringList& guias)
{
    return QString::fromUtf8("As guias seguintes foram integradas noutro posto enquanto esta integração decorria e "
                             "não foram integradas de novo: %1.")
        .arg(guias.join(QStringLiteral(", ")));
}

} // namespace IntegracaoGuias
