#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/MotivoIsencao.h"
#include "data/DialectoLeitura.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/saft/EscritorLinhas.h"
#include "data/saft/FormatoSaft.h"
#include "data/saft/MotivosLinhas.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/saft/SeccoesSaft.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace Saft {

namespace {

using ModMain::ArredondaValor;

// The kinds of sales document that the file holds, as stored (a kind in lower case is none of
// them, on every database kind).
bool tipoExportado(const QString& tipoMovimento, const QString& tipoDocumento)
{
    return tipoMovimento == QLatin1String("V")
        && (tipoDocumento == QLatin1String("F") || tipoDocumento == QLatin1String("V")
            || tipoDocumento == QLatin1String("D") || tipoDocumento == QLatin1String("C"));
}

bool notaCredito(const QString& tipoDocumento)
{
    return tipoDocumento == QLatin1String("C");
}

const char16_t* tipoFactura(const QString& tipoDocumento)
{
    if (tipoDocumento == QLatin1String("V"))
        return u"VD";
    if (tipoDocumento == QLatin1String("D"))
        return u"ND";
    if (tipoDocumento == QLatin1String("C"))
        return u"NC";
    return u"FT";
}

// A document as messages name it: its type's name and its number.
QString nomeDocumento(const QString& nomeTipo, const QString& numero)
{
    return nomeTipo.trimmed() + QLatin1Char(' ') + numero.trimmed();
}

Resultado pareDocumento(const QString& documento, const QString& razao)
{
    return Resultado::falha(QString::fromUtf8("O documento %1 %2. Corrija-o antes de exportar o ficheiro SAF-T.")
                                .arg(documento, razao));
}

// The first reading: the headers of the period's sales documents.
enum ColunaCabecalho { CbTipoDoc, CbNumero, CbCambio, CbIliquido, CbMoeda, CbTipoMov, CbTipo2, CbSerie, CbNomeTipo,
                       CbTipoTer, CbCodTer, CbMoedaTexto };

const QString kSqlCabecalhos = QStringLiteral(
    "SELECT c.TIPO_DOC_S, c.NRDOC_S, c.CAMBIO_S, c.TOTINC_TD, c.MOEDA_S, d.DOC_TIPO, d.DOC_TIPO2, d.DOC_EXT, "
    "d.DOC_NOME, t.TIPOTER, t.CODTER, m.MOEDAS_TER FROM vrelcabstk c "
    "INNER JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S "
    "LEFT JOIN vrelter t ON t.TIPOTER = c.TIPTER_S AND t.CODTER = c.NRCLI_S "
    "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = c.MOEDA_S "
    "WHERE d.DOC_TIPO = 'V' AND c.DATA_DOC_S >= ? AND c.DATA_DOC_S <= ?");

// The second reading: each line joined to its header, in the file's order. A header without
// lines comes once, with a Null line.
// The header's nine VAT buckets close the row: their bases, then their rates.
enum ColunaLinha { LChave, LTipoDoc, LNumero, LData, LCriacao, LMarca, LTipoTer, LCodTer, LCambio, LDesc1, LDesc2,
                   LIva, LIliquido, LTotal, LDescFin, LCondPag, LTipoMov, LTipo2, LSerie, LNomeTipo, LTerceiro,
                   LAutofac, LMoedaTexto, LDiasCond, LCondExiste, LLinha, LArtigoLinha, LDesignacao, LQuantidade,
                   LPreco, LDesc1L, LDesc2L, LTaxa, LEncomenda, LArtigo, LNomeArtigo, LUnidade, LMoeda,
                   LIsencaoTerceiro, LIsencaoArtigo, LMotivoLinha, LIncidencia1, LTaxaEscalao1 = LIncidencia1 + 9 };

constexpr int kEscaloes = 9;

QString colunasEscaloes()
{
    QString r;
    for (const char* c : {"TBINC_TD_", "TBTAX_TD_"})
        for (int k = 1; k <= kEscaloes; ++k)
            r += QStringLiteral(", c.") + QLatin1String(c) + QString::number(k);
    return r;
}

const QString kSqlLinhas = QStringLiteral(
    "SELECT c.CHAVE_CABECALHO, c.TIPO_DOC_S, c.NRDOC_S, c.DATA_DOC_S, c.datcria, c.MARCA_S, c.TIPTER_S, c.NRCLI_S, "
    "c.CAMBIO_S, c.DESC1_S, c.DESC2_S, c.TOTIVA_TD, c.TOTINC_TD, c.LIQU_TD, c.DSCFIN_TD, c.CONDPAG_S, "
    "d.DOC_TIPO, d.DOC_TIPO2, d.DOC_EXT, d.DOC_NOME, t.CODTER, t.AUTOFAC, m.MOEDAS_TER, p.CONDE_DIA, p.CONDE_COD, "
    "l.CAB_LINHA, l.CODART_LS, l.DESIGNACAO_LS, l.QUANTIDADE_LS, l.PRECO_LS, l.DESC1_LS, l.DESC2_LS, l.IVA_LS, "
    "l.Encom_LS, a.ART_COD, a.ART_NOME, u.ART_UNIDADE, c.MOEDA_S, t.IVATER, a.ART_IVA_ISENCAO, l.")
    + QLatin1String(Esquema::kMotivoIsencaoLinha) + colunasEscaloes() + QStringLiteral(" FROM vrelcabstk c "
    "INNER JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S "
    "LEFT JOIN vrelter t ON t.TIPOTER = c.TIPTER_S AND t.CODTER = c.NRCLI_S "
    "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = c.MOEDA_S "
    "LEFT JOIN vrelcond p ON p.CONDE_COD = c.CONDPAG_S "
    "LEFT JOIN vrellinstk l ON l.CAB_NUMERO = c.CHAVE_CABECALHO "
    "LEFT JOIN vrelart a ON a.ART_COD = l.CODART_LS "
    "LEFT JOIN vreluni u ON u.COD_UNIDADE = a.ART_UNI "
    "WHERE d.DOC_TIPO = 'V' AND d.DOC_TIPO2 IN ('F', 'V', 'D', 'C') AND c.DATA_DOC_S >= ? AND c.DATA_DOC_S <= ? "
    "ORDER BY c.TIPO_DOC_S, c.DATA_DOC_S, c.NRDOC_S, c.CHAVE_CABECALHO, l.CAB_LINHA");

// Checks what every Invoice needs of its header: a rate, and, in a foreign currency, a currency
// that the schema lists.
Resultado verificaCabecalho(const Dialecto::Leitura& l, int cambio, int moeda, int moedaTexto, const QString& documento)
{
    if (l.nulo(cambio) || !Dinheiro::cambio(l.numero(cambio)))
        return pareDocumento(documento, QString::fromUtf8("não tem câmbio (a taxa de câmbio é 0 ou está vazia)"));
    if (l.numero(cambio) != 1) {
        const QString codigo = l.texto(moedaTexto).trimmed();
        if (!moedaValida(codigo))
            return pareDocumento(documento,
                                 QString::fromUtf8("está na moeda %1 (\"%2\"), que não é um código ISO 4217 que o ficheiro "
                                                   "SAF-T aceite")
                                     .arg(l.texto(moeda).trimmed(), codigo));
    }
    return {};
}

// An amount of a document in euros (its rate checked before: a document without one stops the
// file).
double emEuros(double valor, double cambio, int casas)
{
    return Dinheiro::converte(valor, cambio, Dinheiro::SemCambio::DeixaDeFora, casas).value_or(0);
}

// The NetTotal of a document as the file writes it.
double totalLiquido(double iliquido, double cambio)
{
    return emEuros(iliquido, cambio, 2);
}

// The documents whose InvoiceNo is one of the given hashes, by InvoiceNo: the names of the first
// two documents that give one InvoiceNo, or nothing.
ResultadoDe<QStringList> procuraRepetidos(QSqlDatabase empresa, const Pedido& pedido, const QSet<size_t>& hashes)
{
    Dialecto::Leitura l(empresa);
    if (!l.executa(kSqlCabecalhos, {pedido.inicio, pedido.fim}))
        return ModBD::falhaDe(l.erro(), empresa);
    QHash<QString, QString> vistos;
    QStringList r;
    while (l.proxima()) {
        if (!tipoExportado(l.texto(CbTipoMov), l.texto(CbTipo2)))
            continue;
        const QString numero = numeroFactura(l.inteiro(CbTipoDoc), l.texto(CbSerie), l.texto(CbNumero));
        if (!hashes.contains(qHash(numero)))
            continue;
        const QString documento = nomeDocumento(l.texto(CbNomeTipo), l.texto(CbNumero));
        if (const auto i = vistos.constFind(numero); i != vistos.cend() && r.isEmpty())
            r = QStringList{*i, documento, numero};
        vistos.insert(numero, documento);
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return r;
}

// ---- The invoices ----------------------------------------------------------------------------

// The tax identification of a line's rate: the first rate of the table (by code) with that
// percentage, or the rate's own code when the table has none.
struct TaxasPorPercentagem {
    explicit TaxasPorPercentagem(const QList<TaxaIva>& t)
        : taxas(t)
    {
    }
    const TaxaIva& da(double percentagem)
    {
        for (const TaxaIva& t : taxas)
            if (std::fabs(t.taxa - percentagem) < 1e-9)
                return t;
        avulsa.taxa = percentagem;
        avulsa.tipo = QStringLiteral("IVA");
        avulsa.regiao = QStringLiteral("PT");
        avulsa.codigoImposto = codigoDaTaxa(percentagem);
        return avulsa;
    }
    const QList<TaxaIva>& taxas;
    TaxaIva avulsa;
};

// A line of a document as the file writes it: what it stores, and what the writer works out
// before the document's lines are written (all of them once the document is read, so that they
// can be made to add to its totals).
struct LinhaFactura {
    qint64 numero = 0;
    QString codigo;              // empty: the generic product
    QString descricaoProduto;    // escaped; empty on a line without article
    QString unidade;             // escaped
    QString texto;               // DESIGNACAO_LS as stored
    double quantidade = 0;
    double preco = 0;
    double desc1 = 0;
    double desc2 = 0;
    double taxa = 0;
    QString encomenda;
    QString codigoLinha;         // CODART_LS trimmed, for messages
    bool artigoExiste = false;   // the line's article has a row
    // The exemption reason the line was issued with (trimmed; empty: it keeps none), whether the
    // line is older than the column (Null there: Regras::anteriorAoMotivo), and the exemption
    // codes of the document's third party (IVATER, when it exists) and of the line's article
    // (ART_IVA_ISENCAO); 0 or none: no exemption. Only an older line reads the cards.
    QString motivoGuardado;
    bool anteriorAoMotivo = false;
    qint64 isencaoTerceiro = 0;
    qint64 isencaoArtigo = 0;
    // Worked out: the net unit price, the line discounts of one unit, the amount and the
    // exemption reason (escaped) of a line at 0 %.
    double precoLiquido = 0;
    double descontoLinha = 0;
    double valor = 0;
    QString motivoIsencao;
    // An older line that takes a reason (Regras::levaMotivo), whose reason this file decides
    // from its cards: the reason as stored once the file is written (a line of no amount whose
    // cards give none, which the file writes as not taxed: empty when it is of no value, the
    // file's text when its value rounds to no amount).
    bool motivoDecidido = false;
    QString motivoADecidir;
};

// The reason an older line takes in the file, to be stored on it (vrellinstk by its key and line).
struct MotivoDecidido {
    QVariant chave;
    qint64 linha = 0;
    QString motivo;
};

// The document being written: what its lines and its totals need of its header.
struct Documento {
    QString chave;
    QVariant chaveGuardada;   // CHAVE_CABECALHO as stored
    QString nome;          // for messages and the progress label
    QString terceiro;      // its third party's type and code ("CLI 5"); empty when it has none
    QString tipo2;         // DOC_TIPO2
    QDate data;
    double cambio = 1;
    double desc1 = 0;      // the header's discounts
    double desc2 = 0;
    // The header's totals and terms, for the end of the document.
    double iva = 0;
    double iliquido = 0;
    double total = 0;
    double descontoFinanceiro = 0;
    QString moeda;
    bool temVencimento = false;
    qint64 diasVencimento = 0;
    // The header's VAT buckets: each one's base (after the line and global discounts) and rate,
    // in the document's currency.
    std::array<double, kEscaloes> incidencias{};
    std::array<double, kEscaloes> taxasEscalao{};
    std::vector<LinhaFactura> linhas;   // the lines to write
    bool temPrimeira = false;   // the first line, written when no other is
    LinhaFactura primeira;
    bool primeiraNula = false;  // its quantity or price is Null
};

// The lines of a document made to add up to its totals: for each VAT rate, the amounts of its
// lines add up to the document's base at that rate, and the rates' bases to its NetTotal, all in
// euros. Each line's amount is its own: its quantity times its net unit price (the line's and
// the header's discounts taken off the unit price), rounded to the cent. The rule of the cents:
// where a rate's lines do not add up to its base, the difference goes to one line of that rate,
// the one of the largest amount (in absolute value; the first of them in the document's order
// when several are equal), as far as it stays on its side with a cent at least (a sale never
// turns into a return, nor a line of an amount into one of none); what it cannot take goes to
// the next largest, and so on; only when the rate's lines cannot take it all so (lines of a cent
// whose base is less), they go, from the largest down, as far as no amount, never past it to the
// other side. What converting each rate's base on its own leaves between the rates and the
// NetTotal goes to the rate of the largest base (in absolute value; the first when several are
// equal), by the same rule. So the fewest lines of each rate are written otherwise than their own
// amount, mostly one, and only by the cents that rounding each line leaves. A rate whose lines
// add up to nothing has no bucket (a line sold and returned, whose bucket a later rate took
// over; a line free of charge): its lines keep their amounts, which cancel. A document whose
// buckets do not account for its lines (no bucket, buckets that do not add up to its total
// without VAT, lines adding up to an amount at a rate with no bucket, a bucket whose lines cannot
// take its cents even so) keeps every line's own amount.
void ajustaAosTotais(Documento& d)
{
    struct Taxa {
        double taxa = 0;
        double base = 0;
        std::vector<size_t> linhas;
    };
    std::vector<Taxa> taxas;
    double soma = 0;
    for (int k = 0; k < kEscaloes; ++k) {
        const double inc = d.incidencias[size_t(k)];
        if (inc == 0)
            continue;
        soma += inc;
        const double t = d.taxasEscalao[size_t(k)];
        auto it = std::find_if(taxas.begin(), taxas.end(), [t](const Taxa& x) { return std::fabs(x.taxa - t) < 1e-9; });
        if (it == taxas.end())
            taxas.push_back({t, inc, {}});
        else
            it->base += inc;
    }
    if (taxas.empty() || Dinheiro::emCentimos(soma) != Dinheiro::emCentimos(d.iliquido))
        return;
    std::vector<std::pair<double, qint64>> semEscalao;   // each rate without a bucket, with its lines' cents
    for (size_t i = 0; i < d.linhas.size(); ++i) {
        const double t = d.linhas[i].taxa;
        auto it = std::find_if(taxas.begin(), taxas.end(), [t](const Taxa& x) { return std::fabs(x.taxa - t) < 1e-9; });
        if (it == taxas.end()) {
            auto s = std::find_if(semEscalao.begin(), semEscalao.end(),
                                  [t](const auto& x) { return std::fabs(x.first - t) < 1e-9; });
            if (s == semEscalao.end())
                s = semEscalao.insert(semEscalao.end(), {t, 0});
            s->second += Dinheiro::emCentimos(d.linhas[i].valor);
            continue;
        }
        it->linhas.push_back(i);
    }
    for (const auto& [taxa, centimos] : semEscalao)
        if (centimos != 0)
            return;
    // The rates' bases in euros, and the rate of the largest base, which takes what they leave
    // to the NetTotal.
    std::vector<qint64> alvos;
    qint64 somaAlvos = 0;
    size_t maior = 0;
    for (size_t r = 0; r < taxas.size(); ++r) {
        if (taxas[r].linhas.empty())
            return;
        alvos.push_back(Dinheiro::emCentimos(emEuros(taxas[r].base, d.cambio, 2)));
        somaAlvos += alvos.back();
        if (std::fabs(taxas[r].base) > std::fabs(taxas[maior].base))
            maior = r;
    }
    alvos[maior] += Dinheiro::emCentimos(totalLiquido(d.iliquido, d.cambio)) - somaAlvos;
    // Each rate's cents, on its lines from the largest amount down: a line takes what leaves it
    // on its side and of a cent at least, and what it cannot take goes to the next; only when
    // they cannot take it all so, the lines from the largest down go as far as no amount.
    std::vector<qint64> novos(d.linhas.size());
    for (size_t i = 0; i < d.linhas.size(); ++i)
        novos[i] = Dinheiro::emCentimos(d.linhas[i].valor);
    for (size_t r = 0; r < taxas.size(); ++r) {
        qint64 diferenca = alvos[r];
        for (size_t i : taxas[r].linhas)
            diferenca -= novos[i];
        if (diferenca == 0)
            continue;
        std::vector<size_t> ordem = taxas[r].linhas;
        std::stable_sort(ordem.begin(), ordem.end(),
                         [&](size_t a, size_t b) { return std::llabs(novos[a]) > std::llabs(novos[b]); });
        for (const qint64 minimo : {1, 0})
            for (size_t i : ordem) {
                if (diferenca == 0 || novos[i] == 0)
                    break;
                const qint64 parte =
                    (novos[i] > 0) == (diferenca > 0)
                        ? diferenca
                        : (diferenca > 0 ? 1 : -1) * std::min(std::llabs(diferenca), std::llabs(novos[i]) - minimo);
                novos[i] += parte;
                diferenca -= parte;
            }
        if (diferenca != 0)
            return;
    }
    for (size_t i = 0; i < d.linhas.size(); ++i)
        d.linhas[i].valor = double(novos[i]) / 100;
}

// The reason the file writes for a line at 0 % of no amount that has none of its own: such a
// line exempts nothing, and the file names a reason for every line at 0 %.
const QString kMotivoSemValor = QString::fromUtf8("Não sujeito ou não tributado");

// A line at 0 % of an amount without an exemption reason, and what is to be filled in for it.
struct MotivoEmFalta {
    enum class Causa {
        TextoEmFalta,        // a card names a code that has no text in "Isenções de Iva"
        Artigo,              // the article's card names no exemption
        ArtigoInexistente,   // the line's article no longer exists
        Terceiro,            // a line without article: its third party's card names no exemption
        SemTerceiro,         // a line without article of a document without third party
        Linha,               // a line stored without a reason by this program: the line's own
    };
    Causa causa = Causa::Terceiro;
    qint64 codigo = 0;   // TextoEmFalta: the code
    QString ficha;       // the card: "do terceiro CLI 2", "do artigo A1", the article's or the party's code
    QString documento;
    qint64 linha = 0;
};

// The corrections that the refusal of the lines without a reason names at most, and the
// documents it names of each: its message box stays within the screen, and a correction mends
// every document of its kind at once.
constexpr std::size_t kMaximoCorreccoes = 6;
constexpr qsizetype kMaximoDocumentos = 5;

// "Factura 28 (linha 1), Factura 30 (linhas 1 e 2)": the documents of the lines, each once, in
// the order met; past kMaximoDocumentos, how many more.
QString documentosDasLinhas(const std::vector<const MotivoEmFalta*>& linhas)
{
    QStringList documentos;
    QHash<QString, QStringList> numeros;
    for (const MotivoEmFalta* m : linhas) {
        if (!numeros.contains(m->documento))
            documentos << m->documento;
        numeros[m->documento] << QString::number(m->linha);
    }
    QStringList r;
    for (const QString& d : documentos.mid(0, kMaximoDocumentos)) {
        QStringList n = numeros.value(d);
        const QString ultima = n.takeLast();
        r << (n.isEmpty() ? QStringLiteral("%1 (linha %2)").arg(d, ultima)
                          : QStringLiteral("%1 (linhas %2 e %3)").arg(d, n.join(QStringLiteral(", ")), ultima));
    }
    QString t = r.join(QStringLiteral(", "));
    if (const qsizetype alem = documentos.size() - kMaximoDocumentos; alem > 0)
        t += alem == 1 ? QStringLiteral(" e mais 1 documento") : QStringLiteral(" e mais %1 documentos").arg(alem);
    return t;
}

// The refusal of the lines at 0 % without a reason: what to fill in and where, each with the
// documents and lines it mends, every one of them named.
Resultado recusaMotivos(const std::vector<MotivoEmFalta>& emFalta)
{
    using Causa = MotivoEmFalta::Causa;
    struct Grupo {
        const MotivoEmFalta* primeira;
        std::vector<const MotivoEmFalta*> linhas;
    };
    std::vector<Grupo> grupos;
    for (const MotivoEmFalta& m : emFalta) {
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo& x) {
            return x.primeira->causa == m.causa && x.primeira->codigo == m.codigo && x.primeira->ficha == m.ficha;
        });
        if (g == grupos.end())
            g = grupos.insert(grupos.end(), Grupo{&m, {}});
        g->linhas.push_back(&m);
    }
    QStringList itens;
    for (const Grupo& g : std::span(grupos).first(std::min(grupos.size(), kMaximoCorreccoes))) {
        const MotivoEmFalta& m = *g.primeira;
        QString o;
        switch (m.causa) {
        case Causa::TextoEmFalta:
            o = QString::fromUtf8("a isenção %1 da ficha %2 não tem texto na tabela").arg(m.codigo).arg(m.ficha);
            break;
        case Causa::Artigo:
            o = QString::fromUtf8("a ficha do artigo %1 não tem \"Isenção de I.V.A.\"").arg(m.ficha);
            break;
        case Causa::ArtigoInexistente:
            o = QString::fromUtf8("o artigo %1 já não existe (crie-o com a sua \"Isenção de I.V.A.\")").arg(m.ficha);
            break;
        case Causa::Terceiro:
            o = QString::fromUtf8("linhas sem artigo, e a ficha do terceiro %1 não tem \"Isenção\"").arg(m.ficha);
            break;
        case Causa::SemTerceiro:
            o = QString::fromUtf8("linhas sem artigo de um documento sem terceiro");
            break;
        case Causa::Linha:
            o = QString::fromUtf8("linhas gravadas sem motivo");
            break;
        }
        itens << QStringLiteral("- ") + o + QStringLiteral(": ") + documentosDasLinhas(g.linhas) + QLatin1Char(';');
    }
    if (grupos.size() > kMaximoCorreccoes) {
        QSet<QString> documentos;
        for (std::size_t k = kMaximoCorreccoes; k < grupos.size(); ++k)
            for (const MotivoEmFalta* l : grupos[k].linhas)
                documentos.insert(l->documento);
        const std::size_t mais = grupos.size() - kMaximoCorreccoes;
        itens << QString::fromUtf8("- e mais %1, em %2;")
                     .arg(mais == 1 ? QString::fromUtf8("1 correcção como estas")
                                    : QString::fromUtf8("%1 correcções como estas").arg(mais),
                          documentos.size() == 1 ? QStringLiteral("1 documento")
                                                 : QStringLiteral("%1 documentos").arg(documentos.size()));
    }
    return Resultado::falha(
        QString::fromUtf8("O ficheiro SAF-T indica o motivo da isenção de IVA de cada linha à taxa de 0%: o da ficha do "
                          "terceiro (\"Isenção\", que torna isentas todas as suas linhas) ou, senão, o da ficha do artigo "
                          "(\"Isenção de I.V.A.\"), com o texto que lhe dá a tabela \"Isenções de Iva\" (menu "
                          "Ficheiros, \"Tabelas auxiliares\"), ou o que a linha guarda. Estas linhas não têm nenhum:\n")
        + itens.join(QLatin1Char('\n'))
        + QString::fromUtf8("\nPreencha o que falta nas fichas, ou dê a cada linha o seu motivo na janela \"%1\" (que o "
                            "guarda só na linha, sem mudar valores, fichas nem artigos), e exporte o ficheiro SAF-T de novo.")
              .arg(tituloJanelaMotivos()));
}

// Works out a line's net unit price, discounts and amount in euros, and, at 0 %, its exemption
// reason (escaped): false for a line at 0 % of an amount without one.
bool calculaLinha(const Documento& d, LinhaFactura& li, const QHash<qint64, QString>& motivos)
{
    double preco = emEuros(li.preco, d.cambio, 4);
    const double desconto1 = ArredondaValor(li.desc1 * (preco / 100), 4);
    preco -= desconto1;
    const double desconto2 = ArredondaValor(li.desc2 * (preco / 100), 4);
    preco -= desconto2;
    preco -= ArredondaValor(d.desc1 * (preco / 100), 4);
    preco -= ArredondaValor(d.desc2 * (preco / 100), 4);
    li.precoLiquido = preco;
    li.descontoLinha = desconto1 + desconto2;
    li.valor = ArredondaValor(li.quantidade * preco, 2);
    if (li.taxa != 0)
        return true;
    // A line this program stored keeps what it was stored with, an empty reason too: a card
    // changed since never changes the file of a line. Only a line stored before the column
    // (Null there) takes its cards' reason, noted to be stored on it (decided once); one that
    // takes no reason (a text line, of no article and no amount) exempts nothing, as a line
    // stored now, and reads no card either.
    const bool comValor = li.quantidade * li.preco != 0;
    QString motivo = li.motivoGuardado;
    const bool decide = motivo.isEmpty() && li.anteriorAoMotivo && Regras::levaMotivo({li.codigoLinha, 0, {}, comValor});
    if (decide)
        motivo = Regras::motivoDasFichas(Regras::motivoDoCodigo(motivos, li.isencaoTerceiro),
                                         Regras::motivoDoCodigo(motivos, li.isencaoArtigo));
    const bool dasFichas = !motivo.isEmpty();
    if (motivo.isEmpty() && Dinheiro::emCentimos(li.valor) == 0)
        motivo = kMotivoSemValor;
    if (motivo.isEmpty())
        return false;
    // Stored as a save stores it: a line of no value with the empty reason; one of a value
    // that rounds to no amount with the reason the file names, which every writer keeps.
    if (decide) {
        li.motivoDecidido = true;
        li.motivoADecidir = dasFichas || comValor ? motivo : QString();
    }
    li.motivoIsencao = texto(motivo, kMax60);
    return true;
}

class EscritorFacturas {
public:
    EscritorFacturas(EscritorLinhas& f, const QList<TaxaIva>& taxas, const QString& tipoCliente,
                     const QHash<qint64, QString>& motivosIsencao)
        : m_f(f)
        , m_taxas(taxas)
        , m_tipoCliente(tipoCliente)
        , m_motivos(motivosIsencao)
    {
    }

    // The Invoice's own elements, before its lines.
    void abre(const Dialecto::Leitura& l, Documento& d)
    {
        d.chave = l.texto(LChave);
        d.chaveGuardada = l.valor(LChave);
        d.nome = nomeDocumento(l.texto(LNomeTipo), l.texto(LNumero));
        d.tipo2 = l.texto(LTipo2);
        d.data = l.data(LData);
        d.cambio = l.numero(LCambio);
        d.desc1 = l.numero(LDesc1);
        d.desc2 = l.numero(LDesc2);
        d.iva = l.numero(LIva);
        d.iliquido = l.numero(LIliquido);
        d.total = l.numero(LTotal);
        d.descontoFinanceiro = l.numero(LDescFin);
        d.moeda = l.texto(LMoedaTexto).trimmed();
        for (int k = 0; k < kEscaloes; ++k) {
            d.incidencias[size_t(k)] = l.numero(LIncidencia1 + k);
            d.taxasEscalao[size_t(k)] = l.numero(LTaxaEscalao1 + k);
        }
        // Payment terms without a row give no date.
        d.temVencimento = l.numero(LCondPag) > 0 && !l.nulo(LCondExiste);
        d.diasVencimento = l.inteiro(LDiasCond);
        const bool terceiro = !l.nulo(LTerceiro);
        const bool autofacturacao = terceiro && !l.nulo(LAutofac) && l.numero(LAutofac) != 0;
        d.terceiro = terceiro ? l.texto(LTipoTer).trimmed() + QLatin1Char(' ') + QString::number(l.inteiro(LCodTer)) : QString();
        m_f.abreTag("Invoice");
        m_f.elemento("InvoiceNo", numeroFactura(l.inteiro(LTipoDoc), l.texto(LSerie), l.texto(LNumero)));
        m_f.elemento("InvoiceStatus", Regras::anulado(l.valor(LMarca)) ? u"A" : autofacturacao ? u"S" : u"N");
        m_f.linha("<Hash>0</Hash>");
        m_f.elemento("Period", QString::number(d.data.month()));
        const QString dataDoc = data(d.data);
        m_f.elemento("InvoiceDate", dataDoc);
        m_f.elemento("InvoiceType", tipoFactura(d.tipo2));
        m_f.elemento("SelfBillingIndicator", autofacturacao ? u"1" : u"0");
        const QDateTime criacao = l.nulo(LCriacao) ? QDateTime() : Campos::dataHoraDeCampo(l.valor(LCriacao));
        m_f.elemento("SystemEntryDate",
                     criacao.isValid() ? dataHora(criacao) : dataDoc + QStringLiteral("T00:00:00"));
        m_f.elemento("CustomerID", idCliente(terceiro, l.texto(LTipoTer), l.inteiro(LCodTer), m_tipoCliente));
        m_dataDoc = dataDoc;
    }

    // One line of the reading: kept to be written when it has an article or a price; the first
    // is kept in case no line of the document is written.
    Resultado linha(const Dialecto::Leitura& l, Documento& d)
    {
        const QString codigo = l.texto(LArtigoLinha).trimmed();
        const bool artigo = !codigo.isEmpty();
        const bool escrita = artigo || (!l.nulo(LPreco) && l.numero(LPreco) != 0);
        LinhaFactura li;
        li.numero = l.inteiro(LLinha);
        li.texto = l.texto(LDesignacao);
        li.quantidade = l.numero(LQuantidade);
        li.preco = l.numero(LPreco);
        li.desc1 = l.numero(LDesc1L);
        li.desc2 = l.numero(LDesc2L);
        li.taxa = l.numero(LTaxa);
        li.encomenda = l.texto(LEncomenda);
        li.codigoLinha = codigo;
        li.motivoGuardado = Regras::motivoDe(l.valor(LMotivoLinha));
        li.anteriorAoMotivo = Regras::anteriorAoMotivo(l.valor(LMotivoLinha));
        li.isencaoTerceiro = l.nulo(LTerceiro) ? 0 : l.inteiro(LIsencaoTerceiro);
        if (!escrita) {
            if (d.linhas.empty() && !d.temPrimeira) {
                d.temPrimeira = true;
                d.primeira = std::move(li);
                d.primeiraNula = l.nulo(LQuantidade) || l.nulo(LPreco);
            }
            return {};
        }
        if (l.nulo(LQuantidade) || l.nulo(LPreco))
            return pareDocumento(d.nome, QString::fromUtf8("tem a linha %1 sem quantidade ou sem preço")
                                             .arg(l.inteiro(LLinha)));
        // A line whose article is gone is a line without article.
        if (artigo && !l.nulo(LArtigo)) {
            li.codigo = texto(l.texto(LArtigo), kMax30);
            li.descricaoProduto = texto(l.texto(LNomeArtigo), kMax60);
            if (li.descricaoProduto.isEmpty())
                li.descricaoProduto = li.codigo;
            li.unidade = texto(l.texto(LUnidade), kMax20);
            li.artigoExiste = true;
            li.isencaoArtigo = Campos::codigoDeCampo(l.valor(LIsencaoArtigo));
        }
        if (const Resultado r = prepara(d, li); !r)
            return r;
        d.linhas.push_back(std::move(li));
        return {};
    }

    // The end of the document: its first line when none was kept, the lines made to add up to
    // the totals, the totals, the end tag.
    Resultado fecha(Documento& d)
    {
        if (d.linhas.empty()) {
            if (!d.temPrimeira)
                return pareDocumento(d.nome, QString::fromUtf8("não tem linhas"));
            if (d.primeiraNula)
                return pareDocumento(d.nome, QString::fromUtf8("tem a linha %1 sem quantidade ou sem preço")
                                                 .arg(d.primeira.numero));
            if (const Resultado r = prepara(d, d.primeira); !r)
                return r;
            d.linhas.push_back(d.primeira);
        }
        ajustaAosTotais(d);
        for (const LinhaFactura& li : d.linhas)
            escreveLinha(d, li);
        escreveTotais(d);
        m_f.fechaTag("Invoice");
        return {};
    }

    // The lines at 0 % of an amount found without an exemption reason so far.
    const std::vector<MotivoEmFalta>& emFalta() const { return m_emFalta; }
    // The older lines whose reasons the file decided, to be stored on them.
    const std::vector<MotivoDecidido>& decididos() const { return m_decididos; }

private:
    // The unit price in euros, less the line's discounts and then the header's, each step
    // rounded to 4 decimals; the line's discounts of one unit are its SettlementAmount. A line
    // at 0 % carries the reason of its exemption: the one it was issued with, else the one its
    // cards give (Regras::MotivoIsencao); one of no amount that has none, kMotivoSemValor. A line
    // of an amount with none is noted, to stop the file once every such line is known.
    Resultado prepara(const Documento& d, LinhaFactura& li)
    {
        if (calculaLinha(d, li, m_motivos)) {
            if (li.motivoDecidido)
                m_decididos.push_back({d.chaveGuardada, li.numero, li.motivoADecidir});
            return {};
        }
        using Causa = MotivoEmFalta::Causa;
        MotivoEmFalta f;
        f.documento = d.nome;
        f.linha = li.numero;
        if (!li.anteriorAoMotivo) {
            f.causa = Causa::Linha;
        } else if (li.isencaoTerceiro != 0) {
            f.causa = Causa::TextoEmFalta;
            f.codigo = li.isencaoTerceiro;
            f.ficha = QStringLiteral("do terceiro ") + d.terceiro;
        } else if (li.artigoExiste && li.isencaoArtigo != 0) {
            f.causa = Causa::TextoEmFalta;
            f.codigo = li.isencaoArtigo;
            f.ficha = QStringLiteral("do artigo ") + li.codigoLinha;
        } else if (li.artigoExiste) {
            f.causa = Causa::Artigo;
            f.ficha = li.codigoLinha;
        } else if (!li.codigoLinha.isEmpty()) {
            f.causa = Causa::ArtigoInexistente;
            f.ficha = li.codigoLinha;
        } else if (!d.terceiro.isEmpty()) {
            f.causa = Causa::Terceiro;
            f.ficha = d.terceiro;
        } else {
            f.causa = Causa::SemTerceiro;
        }
        m_emFalta.push_back(std::move(f));
        return {};
    }

    void escreveLinha(const Documento& d, const LinhaFactura& li)
    {
        const QString descricao = texto(li.texto, kMax60);
        const QString descricaoProduto = !li.codigo.isEmpty() ? li.descricaoProduto
                                       : !descricao.isEmpty() ? descricao
                                                              : QStringLiteral("Diversos");
        m_f.abreTag("Line");
        m_f.elemento("LineNumber", QString::number(li.numero));
        m_f.abreTag("OrderReferences");
        if (const QString encomenda = texto(li.encomenda, kMax30); !encomenda.isEmpty())
            m_f.elemento("OriginatingON", encomenda);
        m_f.fechaTag("OrderReferences");
        if (li.codigo.isEmpty())
            m_f.linha("<ProductCode> </ProductCode>");
        else
            m_f.elemento("ProductCode", li.codigo);
        m_f.elemento("ProductDescription", descricaoProduto);
        m_f.elemento("Quantity", decimal(li.quantidade));
        if (li.unidade.isEmpty())
            m_f.linha("<UnitOfMeasure>Unidade</UnitOfMeasure>");
        else
            m_f.elemento("UnitOfMeasure", li.unidade);
        m_f.elemento("UnitPrice", decimal(li.precoLiquido));
        m_f.elemento("TaxPointDate", m_dataDoc);
        m_f.elemento("Description", descricao.isEmpty() ? descricaoProduto : descricao);
        // The amount on the side of the document's kind (a credit note's in the debit, the other
        // kinds' in the credit); a line against it (a return in an invoice, a charge in a credit
        // note) on the other side, each as a positive amount.
        const bool debito = notaCredito(d.tipo2) != (li.valor < 0);
        m_f.elemento(debito ? "DebitAmount" : "CreditAmount", decimal(std::fabs(li.valor)));
        const TaxaIva& t = m_taxas.da(li.taxa);
        m_f.abreTag("Tax");
        m_f.elemento("TaxType", t.tipo);
        m_f.elemento("TaxCountryRegion", t.regiao);
        m_f.elemento("TaxCode", t.codigoImposto);
        m_f.elemento("TaxPercentage", decimal(li.taxa));
        m_f.fechaTag("Tax");
        if (!li.motivoIsencao.isEmpty())
            m_f.elemento("TaxExemptionReason", li.motivoIsencao);
        m_f.elemento("SettlementAmount", decimal(li.descontoLinha));
        m_f.fechaTag("Line");
    }

    void escreveTotais(const Documento& d)
    {
        m_f.abreTag("DocumentTotals");
        m_f.elemento("TaxPayable", decimal(emEuros(d.iva, d.cambio, 2)));
        m_f.elemento("NetTotal", decimal(totalLiquido(d.iliquido, d.cambio)));
        m_f.elemento("GrossTotal", decimal(emEuros(d.total, d.cambio, 2)));
        if (d.cambio != 1) {
            // The amount in the document's own currency.
            m_f.abreTag("Currency");
            m_f.elemento("CurrencyCode", d.moeda);
            m_f.elemento(notaCredito(d.tipo2) ? "CurrencyDebitAmount" : "CurrencyCreditAmount",
                         decimal(ArredondaValor(d.total, 2)));
            m_f.fechaTag("Currency");
        }
        m_f.abreTag("Settlement");
        if (d.desc1 > 0) {
            QString desconto = QLatin1Char(' ') + decimal(d.desc1) + QLatin1Char('%');
            if (d.desc2 > 0)
                desconto += QStringLiteral(" + ") + QLatin1Char(' ') + decimal(d.desc2) + QLatin1Char('%');
            m_f.elemento("SettlementDiscount", texto(desconto, kMax30));
            m_f.elemento("SettlementAmount", decimal(emEuros(d.descontoFinanceiro, d.cambio, 2)));
        }
        if (d.temVencimento)
            m_f.elemento("SettlementDate", data(d.data.addDays(d.diasVencimento)));
        m_f.fechaTag("Settlement");
        m_f.fechaTag("DocumentTotals");
    }

    EscritorLinhas& m_f;
    TaxasPorPercentagem m_taxas;
    QString m_tipoCliente;
    const QHash<qint64, QString>& m_motivos;
    QString m_dataDoc;
    std::vector<MotivoEmFalta> m_emFalta;
    std::vector<MotivoDecidido> m_decididos;
};

// The (key, line) pairs an update names at once: two bound values each, well within what a
// statement may carry on every kind; and the documents whose counters one update raises.
constexpr std::size_t kLinhasPorActualizacao = 100;
constexpr std::size_t kDocumentosPorActualizacao = 200;

// A document or a line as the reasons decided name it, whatever type its key's value is read in.
QString chaveTexto(const QVariant& chave)
{
    return Campos::textoDeCampo(chave).trimmed();
}

QString chaveLinha(const QVariant& chave, qint64 linha)
{
    return chaveTexto(chave) + QLatin1Char('/') + QString::number(linha);
}

QString textoAlteradosDuranteExportacao()
{
    return QString::fromUtf8("Os documentos do período foram alterados durante a exportação. Exporte o ficheiro SAF-T de novo.");
}

// Stores on each older line the reason the file decided for it, all in one transaction, once the
// whole file is written: the file of the period then reads the same whatever the cards say
// afterwards, and a period that exported is never refused for a card changed since. Only a line
// still at 0 % without a reason (Null) takes it. The documents' change counters go up first, as
// every write of a document raises its own: a desk that has one of them open saves over it only
// after opening it again, so that it keeps the reasons stored here; and two desks that store the
// reasons of one document meet on its row. Each line is then read again: one that holds another
// reason than the file names (stored meanwhile by another desk's export, or by a save of its
// document), or is no longer at 0 %, means the file is not the period's, and nothing is stored.
// A desk whose account may not write (or whose file or server is read only) exports as a desk
// did before the reasons were stored: it stores none, and the first desk that may write stores
// them with its file.
Resultado guardaMotivosDecididos(QSqlDatabase empresa, const std::vector<MotivoDecidido>& decididos)
{
    if (decididos.empty())
        return {};
    QHash<QString, std::vector<const MotivoDecidido*>> porMotivo;
    QStringList ordem;
    QVariantList documentos;
    QSet<QString> vistos;
    for (const MotivoDecidido& m : decididos) {
        if (!porMotivo.contains(m.motivo))
            ordem << m.motivo;
        porMotivo[m.motivo].push_back(&m);
        if (const QString k = chaveTexto(m.chave); !vistos.contains(k)) {
            vistos.insert(k);
            documentos << m.chave;
        }
    }
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(empresa);
    const auto semPermissao = [tipo](const QSqlError& erro) {
        return Dialecto::causaEscrita(erro, tipo) == Dialecto::CausaEscrita::SemPermissao;
    };
    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return semPermissao(t.erroBD()) ? Resultado() : ModBD::falhaDaTransacao(empresa, t);
    QSqlQuery q(empresa);
    for (qsizetype inicio = 0; inicio < documentos.size(); inicio += qsizetype(kDocumentosPorActualizacao)) {
        const QVariantList parte = documentos.mid(inicio, qsizetype(kDocumentosPorActualizacao));
        QStringList marcas;
        for (qsizetype k = 0; k < parte.size(); ++k)
            marcas << QStringLiteral("?");
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE vrelcabstk SET %1 = %1 + 1 WHERE CHAVE_CABECALHO IN (%2)")
                              .arg(QLatin1String(Esquema::kContadorCabecalho), marcas.join(QStringLiteral(", "))),
                          parte))
            return inicio == 0 && semPermissao(q.lastError()) ? Resultado() : ModBD::falhaDe(q, empresa);
    }
    for (const QString& motivo : std::as_const(ordem)) {
        const std::vector<const MotivoDecidido*>& linhas = porMotivo[motivo];
        for (std::size_t inicio = 0; inicio < linhas.size(); inicio += kLinhasPorActualizacao) {
            const std::size_t n = std::min(kLinhasPorActualizacao, linhas.size() - inicio);
            QStringList pares;
            QVariantList chaves;
            QSet<QString> porVer;
            for (std::size_t k = inicio; k < inicio + n; ++k) {
                pares << QStringLiteral("(CAB_NUMERO = ? AND CAB_LINHA = ?)");
                chaves << linhas[k]->chave << linhas[k]->linha;
                porVer.insert(chaveLinha(linhas[k]->chave, linhas[k]->linha));
            }
            const QString onde = pares.join(QStringLiteral(" OR "));
            if (!ModBD::corre(q,
                              QStringLiteral("UPDATE vrellinstk SET %1 = ? WHERE %1 IS NULL AND IVA_LS = 0 AND (%2)")
                                  .arg(QLatin1String(Esquema::kMotivoIsencaoLinha), onde),
                              QVariantList{motivo.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(motivo)} + chaves))
                return ModBD::falhaDe(q, empresa);
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT CAB_NUMERO, CAB_LINHA, %1 FROM vrellinstk WHERE IVA_LS = 0 AND (%2)")
                                  .arg(QLatin1String(Esquema::kMotivoIsencaoLinha), onde),
                              chaves))
                return ModBD::falhaDe(q, empresa);
            while (q.next())
                if (!q.value(2).isNull() && Regras::motivoDe(q.value(2)) == motivo)
                    porVer.remove(chaveLinha(q.value(0), Campos::codigoDeCampo(q.value(1))));
            if (q.lastError().isValid())
                return ModBD::falhaDe(q, empresa);
            q.finish();
            if (!porVer.isEmpty())
                return Resultado::falha(textoAlteradosDuranteExportacao());
        }
    }
    if (!t.confirma())
        return ModBD::falhaDaTransacao(empresa, t);
    return {};
}

} // namespace

QString numeroFactura(qint64 tipoDoc, const QString& serie, const QString& numero)
{
    const QString extensao = serie.trimmed();
    QString s = extensao;
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('/'));
    if (s.isEmpty())
        s = QString::number(tipoDoc);
    QString resto = numero;
    if (!extensao.isEmpty())
        resto.remove(extensao);
    QString digitos;
    for (const QChar c : std::as_const(resto))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    return QString::number(tipoDoc) + QLatin1Char(' ') + s + QLatin1Char('/') + digitos;
}

Resultado lePeriodo(QSqlDatabase empresa, const Pedido& pedido, Periodo& periodo, const Progresso& progresso)
{
    if (progresso)
        progresso(QStringLiteral("A calcular valores totais ... "));
    Dialecto::Leitura l(empresa);
    if (!l.executa(kSqlCabecalhos, {pedido.inicio, pedido.fim}))
        return ModBD::falhaDe(l.erro(), empresa);
    const QString tipoCliente = pedido.tipoCliente.trimmed();
    // The InvoiceNo of every document, as a hash: those that meet are read again by name.
    std::vector<size_t> numeros;
    while (l.proxima()) {
        const QString tipo2 = l.texto(CbTipo2);
        if (!tipoExportado(l.texto(CbTipoMov), tipo2))
            continue;
        if (const Resultado r = verificaCabecalho(l, CbCambio, CbMoeda, CbMoedaTexto,
                                                  nomeDocumento(l.texto(CbNomeTipo), l.texto(CbNumero)));
            !r)
            return r;
        ++periodo.documentos;
        (notaCredito(tipo2) ? periodo.debito : periodo.credito) += totalLiquido(l.numero(CbIliquido), l.numero(CbCambio));
        numeros.push_back(qHash(numeroFactura(l.inteiro(CbTipoDoc), l.texto(CbSerie), l.texto(CbNumero))));
        if (!l.nulo(CbCodTer)) {
            const Terceiro t{l.texto(CbTipoTer).trimmed(), l.inteiro(CbCodTer)};
            if (t.codigo > 0 && t.tipo != tipoCliente)
                periodo.terceirosOutros.insert(t);
        }
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);

    std::sort(numeros.begin(), numeros.end());
    QSet<size_t> repetidos;
    for (size_t i = 1; i < numeros.size(); ++i)
        if (numeros[i] == numeros[i - 1])
            repetidos.insert(numeros[i]);
    if (repetidos.isEmpty())
        return {};
    const ResultadoDe<QStringList> iguais = procuraRepetidos(empresa, pedido, repetidos);
    if (!iguais)
        return iguais;
    if (iguais->isEmpty())
        return {};
    return Resultado::falha(QString::fromUtf8("Os documentos %1 e %2 têm o mesmo número no ficheiro SAF-T (%3). Corrija "
                                              "a numeração de um deles antes de exportar o ficheiro SAF-T.")
                                .arg(iguais->at(0), iguais->at(1), iguais->at(2)));
}

Resultado escreveDocumentos(QSqlDatabase empresa, EscritorLinhas& f, const Pedido& pedido, const Periodo& periodo,
                            const QList<TaxaIva>& taxas, const Progresso& progresso)
{
    f.abreTag("SourceDocuments");
    // The schema wants at least one Invoice in SalesInvoices: a period without documents has
    // no SalesInvoices at all.
    if (periodo.documentos == 0) {
        f.fechaTag("SourceDocuments");
        return {};
    }
    f.abreTag("SalesInvoices");
    f.elemento("NumberOfEntries", QString::number(periodo.documentos));
    f.elemento("TotalDebit", decimal(ArredondaValor(periodo.debito, 2)));
    f.elemento("TotalCredit", decimal(ArredondaValor(periodo.credito, 2)));

    // The VAT exemption reasons, by code: a line at 0 % that keeps none takes its cards'.
    const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(empresa);
    if (!motivos)
        return motivos;
    EscritorFacturas facturas(f, taxas, pedido.tipoCliente.trimmed(), *motivos);
    Documento d;
    bool aberto = false;
    qint64 escritos = 0;
    double debito = 0;
    double credito = 0;
    // The reading ends before the reasons decided are stored on the same connection.
    std::optional<Dialecto::Leitura> leitura(std::in_place, empresa);
    Dialecto::Leitura& l = *leitura;
    if (!l.executa(kSqlLinhas, {pedido.inicio, pedido.fim}))
        return ModBD::falhaDe(l.erro(), empresa);
    while (l.proxima()) {
        if (!tipoExportado(l.texto(LTipoMov), l.texto(LTipo2)))
            continue;
        if (!aberto || l.texto(LChave) != d.chave) {
            if (aberto)
                if (const Resultado r = facturas.fecha(d); !r)
                    return r;
            d = Documento();
            const QString nome = nomeDocumento(l.texto(LNomeTipo), l.texto(LNumero));
            if (const Resultado r = verificaCabecalho(l, LCambio, LMoeda, LMoedaTexto, nome); !r)
                return r;
            if (progresso && escritos % 100 == 0)
                progresso(QStringLiteral("A exportar documentos de venda ... ") + l.texto(LNomeTipo).trimmed()
                          + QLatin1Char(' ') + l.texto(LNumero));
            ++escritos;
            (notaCredito(l.texto(LTipo2)) ? debito : credito) += totalLiquido(l.numero(LIliquido), l.numero(LCambio));
            facturas.abre(l, d);
            aberto = true;
        }
        if (l.nulo(LLinha))
            continue;
        if (const Resultado r = facturas.linha(l, d); !r)
            return r;
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    leitura.reset();
    if (aberto)
        if (const Resultado r = facturas.fecha(d); !r)
            return r;
    if (!facturas.emFalta().empty())
        return recusaMotivos(facturas.emFalta());
    // The control totals were written from the first reading: a document saved, cancelled or
    // deleted meanwhile would make them disagree with the invoices.
    if (escritos != periodo.documentos || ArredondaValor(debito, 2) != ArredondaValor(periodo.debito, 2)
        || ArredondaValor(credito, 2) != ArredondaValor(periodo.credito, 2))
        return Resultado::falha(textoAlteradosDuranteExportacao());
    if (const Resultado r = guardaMotivosDecididos(empresa, facturas.decididos()); !r)
        return r;
    f.fechaTag("SalesInvoices");
    f.fechaTag("SourceDocuments");
    return {};
}

QString tituloJanelaMotivos()
{
    return QString::fromUtf8("Motivos de isenção das linhas");
}

ResultadoDe<std::vector<LinhaSemMotivo>> linhasSemMotivo(QSqlDatabase empresa, const QDate& inicio, const QDate& fim)
{
    const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(empresa);
    if (!motivos)
        return Resultado(motivos);
    Dialecto::Leitura l(empresa);
    if (!l.executa(kSqlLinhas, {inicio, fim}))
        return ModBD::falhaDe(l.erro(), empresa);
    std::vector<LinhaSemMotivo> r;
    while (l.proxima()) {
        if (!tipoExportado(l.texto(LTipoMov), l.texto(LTipo2)) || l.nulo(LLinha))
            continue;
        // A document without a rate stops the export before its lines: none of its lines is
        // listed.
        if (l.nulo(LCambio) || !Dinheiro::cambio(l.numero(LCambio)))
            continue;
        // The lines the file writes: of an article or of a price, with a quantity and a price.
        const QString codigo = l.texto(LArtigoLinha).trimmed();
        if (codigo.isEmpty() && (l.nulo(LPreco) || l.numero(LPreco) == 0))
            continue;
        if (l.nulo(LQuantidade) || l.nulo(LPreco) || l.numero(LTaxa) != 0)
            continue;
        Documento d;
        d.cambio = l.numero(LCambio);
        d.desc1 = l.numero(LDesc1);
        d.desc2 = l.numero(LDesc2);
        LinhaFactura li;
        li.quantidade = l.numero(LQuantidade);
        li.preco = l.numero(LPreco);
        li.desc1 = l.numero(LDesc1L);
        li.desc2 = l.numero(LDesc2L);
        li.taxa = 0;
        li.codigoLinha = codigo;
        li.motivoGuardado = Regras::motivoDe(l.valor(LMotivoLinha));
        li.anteriorAoMotivo = Regras::anteriorAoMotivo(l.valor(LMotivoLinha));
        li.isencaoTerceiro = l.nulo(LTerceiro) ? 0 : l.inteiro(LIsencaoTerceiro);
        if (!codigo.isEmpty() && !l.nulo(LArtigo))
            li.isencaoArtigo = Campos::codigoDeCampo(l.valor(LIsencaoArtigo));
        if (calculaLinha(d, li, *motivos))
            continue;
        LinhaSemMotivo x;
        x.chave = l.valor(LChave);
        x.linha = l.inteiro(LLinha);
        x.documento = nomeDocumento(l.texto(LNomeTipo), l.texto(LNumero));
        x.data = l.data(LData);
        x.terceiro = l.nulo(LTerceiro) ? QString()
                                       : l.texto(LTipoTer).trimmed() + QLatin1Char(' ') + QString::number(l.inteiro(LCodTer));
        x.artigo = codigo;
        x.descricao = l.texto(LDesignacao);
        x.valor = li.valor;
        r.push_back(std::move(x));
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return r;
}

ResultadoDe<int> gravaMotivos(QSqlDatabase empresa, const std::vector<MotivoEscolhido>& escolhas)
{
    if (escolhas.empty())
        return 0;
    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return ModBD::falhaDaTransacao(empresa, t);
    const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(empresa);
    if (!motivos)
        return Resultado(motivos);
    QSqlQuery q(empresa);
    int gravadas = 0;
    QList<QVariant> documentos;
    for (const MotivoEscolhido& e : escolhas) {
        const QString motivo = Regras::motivoDoCodigo(*motivos, e.codigo);
        if (motivo.isEmpty())
            return Resultado::falha(QString::fromUtf8("O motivo de isenção %1 não tem texto na tabela \"Isenções de Iva\": "
                                                      "escolha outro, ou dê-lhe o seu texto na tabela.")
                                        .arg(e.codigo));
        // Only a line still without a reason at 0 % takes it, whatever it was when listed.
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE vrellinstk SET %1 = ? WHERE CAB_NUMERO = ? AND CAB_LINHA = ? AND IVA_LS = 0 "
                                         "AND (%1 IS NULL OR TRIM(%1) = '')")
                              .arg(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                          {motivo, e.chave, e.linha}))
            return ModBD::falhaDe(q, empresa);
        if (q.numRowsAffected() > 0) {
            ++gravadas;
            if (!documentos.contains(e.chave))
                documentos << e.chave;
        }
    }
    // A desk that has one of these documents open saves it over a changed document only after
    // reloading it, so that it keeps the reasons given here.
    for (const QVariant& chave : std::as_const(documentos))
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE vrelcabstk SET %1 = %1 + 1 WHERE CHAVE_CABECALHO = ?")
                              .arg(QLatin1String(Esquema::kContadorCabecalho)),
                          {chave}))
            return ModBD::falhaDe(q, empresa);
    if (!t.confirma())
        return ModBD::falhaDaTransacao(empresa, t);
    return gravadas;
}

} // namespace Saft
