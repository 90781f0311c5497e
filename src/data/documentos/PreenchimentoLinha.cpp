/*
 * Fills one line of a document from an article, reading the database and returning a new line
 * instead of changing the caller's. The article is looked up by code or description, then by
 * barcode, and may be refused. Its own fields are written next, and the letter of the document
 * type then decides where price, discounts, commission and cost come from. Prices pass through two
 * adjustments, the VAT mode and the document's currency, and each path must apply each of them
 * once. Database failures end the filling at once, while a refusal also carries the line to show.
 */
#include "data/documentos/PreenchimentoLinha.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/artigos/Artigos.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/terceiros/CondicoesTerceiro.h"

#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

// The article's columns, in the order artigoDe reads them, then its deactivation and
// verification dates.
const char* const kColunasArtigo = "a.ART_COD, a.ART_NOME, a.ART_PRC1, a.ART_PRC2, a.ART_PRC3, a.ART_DESC1, a.ART_DESC2, "
                                   "a.ART_IVA, a.ART_IVA_INC, a.ART_COMIS, a.ART_FAM, a.TipoA, a.ART_PRCF, a.ART_DESA, "
                                   "a.dtconf";

// An empty cell and one without a number both count as 0; where the difference matters, callers
// test vazio first.
double numeroOuZero(const QVariant& v)
{
    return numeroCelula(v).value_or(0);
}

// Handles dates delivered as text as well as typed ones. For text the first ten characters, the
// ISO date, are parsed and any time part is dropped. Null or unparsable input gives an invalid
// date, which callers test with isValid.
QDate dataLida(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// A stored 0 is not empty, but null and blank text are.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Keeps what the refusal checks need beside the article, so that the public ArtigoLinha stays free
// of it.
struct ArtigoLido {
    ArtigoLinha artigo;
    bool bDesactivado = false;
    QDate dConferido;
};

// Reads by position: a column added to or moved in kColunasArtigo must change the indexes here
// too.
ArtigoLido artigoDe(const QSqlQuery& q)
{
    ArtigoLido l;
    ArtigoLinha& a = l.artigo;
    a.sCodigo = textoDeCampo(q.value(0));
    a.sNome = textoDeCampo(q.value(1));
    for (int i = 0; i < 3; ++i)
        a.dblPrecos[std::size_t(i)] = numeroOuZero(q.value(2 + i));
    a.dblDesc1 = numeroOuZero(q.value(5));
    a.dblDesc2 = numeroOuZero(q.value(6));
    a.dblIva = numeroOuZero(q.value(7));
    a.dblIvaIncluido = numeroOuZero(q.value(8));
    a.dblComissao = numeroOuZero(q.value(9));
    // Rounded instead of truncated, so a family delivered as 11.9999 becomes 12 and not 11.
    a.lFamilia = qint32(std::llround(numeroOuZero(q.value(10))));
    a.iTipoA = int(std::llround(numeroOuZero(q.value(11))));
    // Left unset when the column is empty, so that a fixed cost of 0 remains distinct from having
    // none.
    if (!vazio(q.value(12)))
        a.dblPrecoCusto = numeroOuZero(q.value(12));
    // Any non-blank content deactivates the article; the value is not parsed as a date.
    l.bDesactivado = !vazio(q.value(13));
    l.dConferido = dataLida(q.value(14));
    return l;
}

// The first article a statement over vrelart "a" finds; nothing when none.
ResultadoDe<std::optional<ArtigoLido>> leArtigo(QSqlDatabase db, const QString& sql, const QVariant& valor)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The shared column list replaces %1, so a statement passed here must name vrelart "a" and
    // hold one placeholder for valor.
    if (!ModBD::corre(q, sql.arg(QLatin1String(kColunasArtigo)), {valor}))
        return ModBD::falhaDe(q, db);
    if (!q.next() || q.value(0).isNull())
        return std::optional<ArtigoLido>();
    return std::optional<ArtigoLido>(artigoDe(q));
}

// By code: as typed (trimmed), then upper-cased, as codes are kept.
ResultadoDe<std::optional<ArtigoLido>> artigoPorCodigo(QSqlDatabase db, const QString& codigo)
{
    const QString sql = QStringLiteral("SELECT %1 FROM vrelart a WHERE a.ART_COD = ?");
    ResultadoDe<std::optional<ArtigoLido>> r = leArtigo(db, sql, codigo);
    // The second query runs just when the first succeeded, found nothing and the code has
    // something to upper-case: "ab1" is tried as "ab1", then as "AB1".
    if (r && !*r && codigo.toUpper() != codigo)
        r = leArtigo(db, sql, codigo.toUpper());
    return r;
}

// Matches the whole description exactly. No order is given, so among articles sharing a
// description the database decides which comes first.
ResultadoDe<std::optional<ArtigoLido>> artigoPorNome(QSqlDatabase db, const QString& nome)
{
    return leArtigo(db, QStringLiteral("SELECT %1 FROM vrelart a WHERE a.ART_NOME = ?"), nome);
}

// A barcode whose article is gone finds nothing.
ResultadoDe<std::optional<ArtigoLido>> artigoPorBarras(QSqlDatabase db, const QString& codigo)
{
    return leArtigo(db,
                    QStringLiteral("SELECT %1 FROM vrelcodbar b INNER JOIN vrelart a ON b.BAR_CODART = a.ART_COD "
                                   "WHERE b.BAR_COD = ? ORDER BY a.ART_COD"),
                    codigo);
}

struct TipoLinha {
    QString sLetra;    // DOC_TIPO upper-cased; empty when the type is missing
    int iPreco = 0;    // DOC_PRECO
};

ResultadoDe<TipoLinha> leTipo(QSqlDatabase db, int tipoDoc)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO, DOC_PRECO FROM vreldocstk WHERE DOC_COD = ?"), {tipoDoc}))
        return ModBD::falhaDe(q, db);
    TipoLinha t;
    // A missing type is no failure: the letter stays empty and matches none of the price branches
    // in preenche.
    if (q.next()) {
        t.sLetra = textoDeCampo(q.value(0)).trimmed().toUpper();
        t.iPreco = int(std::llround(numeroOuZero(q.value(1))));
    }
    return t;
}

// The article's last price in documents of the kind letter, newest document date first, and of
// one date the document stored last (any third party, cancelled documents too), net and in the document's currency: a price of another
// currency goes through its document's rate and the document's. 0 when it was never in one.
ResultadoDe<double> ultimoPreco(QSqlDatabase db, const QString& codigo, const QString& letra, const ContextoLinha& c)
{
    const QString sql = Dialecto::primeiras(
        Dialecto::tipoDe(db),
        QStringLiteral("SELECT l.PRECO_LS, h.MOEDA_S, h.CAMBIO_S "
                       "FROM (vrellinstk l LEFT OUTER JOIN vreldocstk d ON l.TIPO_DOC_LS = d.DOC_COD) "
                       "LEFT OUTER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
                       "WHERE l.CODART_LS = ? AND d.DOC_TIPO = ? "
                       "ORDER BY l.DATA_DOC_LS DESC, h.%1 DESC, l.CAB_LINHA DESC")
            .arg(QLatin1String(Esquema::kOrdemCabecalho)),
        1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, {codigo, letra}))
        return ModBD::falhaDe(q, db);
    if (!q.next() || vazio(q.value(0)))
        return 0.0;
    const double preco = numeroOuZero(q.value(0));
    // A price already in the document's currency returns as stored, with no rate applied even if
    // the two documents' rates differ.
    if (!vazio(q.value(1)) && std::llround(numeroOuZero(q.value(1))) == c.iMoeda)
        return preco;
    // From the earlier document's rate to this one's, as its header stores it (7 decimals).
    const double cambio = ModMain::ArredondaValor(Dinheiro::cambioEfectivo(c.vCambio), 7);
    return *Dinheiro::converte(preco, q.value(2), Dinheiro::SemCambio::ContaUm, 4, cambio);
}

// A price of the article's own (its price levels, its fixed cost, a special price), kept in the
// base currency, in the document's currency at the document's rate (as its header stores it):
// 18,50 in a document at 1,1 is 20,35.
double naMoedaDocumento(const ContextoLinha& c, double preco)
{
    // Rounds the rate exactly as ultimoPreco does, so prices from either path rest on the same
    // rate.
    const double cambio = ModMain::ArredondaValor(Dinheiro::cambioEfectivo(c.vCambio), 7);
    return *Dinheiro::converte(preco, 1.0, Dinheiro::SemCambio::ContaUm, 4, cambio);
}

// A price without VAT as the document shows it.
double noModo(const ContextoLinha& c, double preco, double taxa)
{
    // At a rate of 23, a net 10 becomes 12.3. In a net document the price passes through without
    // rounding.
    return c.bPrecoComIva ? ModMain::ArredondaValor(preco * (1 + taxa / 100), 4) : preco;
}

void defineNumero(LinhaMovimento& l, int coluna, double valor)
{
    l.celulas[std::size_t(coluna)] = valor;
}

} // namespace

// Looks for the code exactly as given, without the trimming or upper-casing that preenche applies,
// and does not test whether the article is deactivated.
ResultadoDe<std::optional<ArtigoLinha>> leArtigoLinha(QSqlDatabase db, const QString& codigo)
{
    const ResultadoDe<std::optional<ArtigoLido>> a = leArtigo(db, QStringLiteral("SELECT %1 FROM vrelart a WHERE a.ART_COD = ?"), codigo);
    if (!a)
        return Resultado(a);
    if (!*a)
        return std::optional<ArtigoLinha>();
    return std::optional<ArtigoLinha>((*a)->artigo);
}

ResultadoDe<QList<double>> precosEscolha(QSqlDatabase db, const QString& codigo, bool bIsentoIVA, bool bPrecoComIva)
{
    const ResultadoDe<std::optional<ArtigoLinha>> a = leArtigoLinha(db, codigo);
    if (!a)
        return Resultado(a);
    QList<double> r;
    if (!*a)
        return r;
    // Exemption sets both rates to 0, so the loop falls through to plain rounding or multiplies by
    // 1.
    const double taxa = bIsentoIVA ? 0 : (*a)->dblIva;
    const double incluida = bIsentoIVA ? 0 : (*a)->dblIvaIncluido;
    for (const double p : (*a)->dblPrecos) {
        double v;
        // A stored 12.3 that includes 23 becomes 10. This branch comes first, so the document's
        // price mode has no effect on such an article.
        if (incluida != 0)
            v = ModMain::ArredondaValor(p / (1 + incluida / 100), 4);
        else if (bPrecoComIva)
            v = ModMain::ArredondaValor(p * (1 + taxa / 100), 4);
        else
            v = ModMain::ArredondaValor(p, 4);
        // Because zeros are dropped, a position in the list does not identify a price level: 10, 0
        // and 8 give a list of 10 and 8.
        if (v != 0)
            r << v;
    }
    return r;
}

// Separates three outcomes: a failed statement, no such article (an empty optional) and the flag
// itself. Any value other than S, empty included, reads as false.
ResultadoDe<std::optional<bool>> descricaoAlteravel(QSqlDatabase db, const QString& codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_DES_ALTERA FROM vrelart WHERE ART_COD = ?"), {codigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<bool>();
    return std::optional<bool>(textoDeCampo(q.value(0)).toUpper() == QLatin1String("S"));
}

QString textoArtigoDesactivado()
{
    return QStringLiteral("Este artigo foi desactivado e não pode ser processado!");
}

QString textoArtigoConferido()
{
    return QStringLiteral("Este artigo está conferido nessa data e não pode ser movimentado!");
}

QString textoArtigoInexistente(const QString& codigo)
{
    return QStringLiteral("Atenção! Código de Artigo (") + codigo + QStringLiteral(") não existe!");
}

QString tituloRecusaArtigo()
{
    return QStringLiteral("Protector da base de dados");
}

namespace {

// A refused line: the refusal, with the line as the refusal leaves it.
ResultadoDe<LinhaPreenchida> linhaRecusada(LinhaPreenchida linha, Prompt::Mensagem m)
{
    // The result holds both the refusal and a value, so a caller that sees it fail can still read
    // the line from valor.
    ResultadoDe<LinhaPreenchida> r(Resultado::recusada(std::move(m)));
    r.valor = std::move(linha);
    return r;
}

} // namespace

// Works on a copy in a fixed order: find the article, refuse it if need be, read the document
// type, write the article's fields, choose the price, then compute the value. Later steps read
// cells written by earlier ones, so the order matters.
ResultadoDe<LinhaPreenchida> preenche(QSqlDatabase db, const ContextoLinha& c, const LinhaMovimento& linha, int coluna,
                                      bool verificaArtigo, const ArtigoDinamico& dinamico)
{
    LinhaPreenchida r;
    r.linha = linha;
    // Dropped at the start, so the copied line's precoLiquido does not survive beside a newly
    // chosen price.
    r.linha.precoLiquido.reset();
    auto& cel = r.linha.celulas;
    // The trimmed code serves the lookups; the text as typed is kept for the message of an unknown
    // code.
    const QString codigo = textoDeCampo(cel[ColCodigo]).trimmed();
    const QString codigoEscrito = textoDeCampo(cel[ColCodigo]);

    // The article: by code or by description, else the code as a barcode.
    std::optional<ArtigoLido> lido;
    bool porBarras = false;
    {
        ResultadoDe<std::optional<ArtigoLido>> a = coluna == ColCodigo
            ? (codigo.isEmpty() ? ResultadoDe<std::optional<ArtigoLido>>(std::optional<ArtigoLido>())
                                : artigoPorCodigo(db, codigo))
            : artigoPorNome(db, textoDeCampo(cel[ColDescricao]));
        if (!a)
            return Resultado(a);
        lido = *a;
        // The barcode attempt follows a failed search by code or by description, provided the code
        // cell has text.
        if (!lido && !codigo.isEmpty()) {
            a = artigoPorBarras(db, codigo);
            if (!a)
                return Resultado(a);
            lido = *a;
            // Remembers that the code cell holds a barcode, which has to be replaced by the
            // article's own code further down.
            porBarras = lido.has_value();
        }
    }

    // An article typed in the code column that may not be moved.
    if (lido && verificaArtigo) {
        QString recusa;
        // Deactivation is tested first and wins when both apply. A document dated on the
        // verification day is refused too, and a missing date on either side skips that test.
        if (lido->bDesactivado)
            recusa = textoArtigoDesactivado();
        else if (lido->dConferido.isValid() && c.dData.isValid() && c.dData <= lido->dConferido)
            recusa = textoArtigoConferido();
        if (!recusa.isEmpty()) {
            cel[ColCodigo] = QString();
            cel[ColDescricao] = QString();
            return linhaRecusada(r, {recusa, tituloRecusaArtigo(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        }
    }

    std::optional<ArtigoLinha> artigo;
    if (lido)
        artigo = lido->artigo;
    else if (coluna == ColCodigo && !codigo.isEmpty()) {
        // An unset callback tests false here, and the code is then refused directly.
        if (dinamico) {
            const ResultadoDe<std::optional<ArtigoLinha>> d = dinamico(codigo);
            if (!d)
                return Resultado(d);
            artigo = *d;
        }
        if (!artigo) {
            r.bCodigoInexistente = true;
            cel[ColCodigo] = QString();
            cel[ColDescricao] = QString();
            cel[ColRetencao] = QVariant();
            return linhaRecusada(r, {textoArtigoInexistente(codigoEscrito), QString(), Prompt::Botoes::Ok,
                                     Prompt::Icone::Critico, 0});
        }
    }

    // Read after the refusals and outside the article block, because the price step below needs
    // the type as well.
    const ResultadoDe<TipoLinha> tipo = leTipo(db, c.iTipoDoc);
    if (!tipo)
        return Resultado(tipo);

    if (artigo) {
        const ArtigoLinha& a = *artigo;
        r.bArtigo = true;
        // Clears the old price first, so a document kind without a price branch ends with 0 and
        // not with the previous article's price.
        defineNumero(r.linha, ColPreco, 0);
        // The cell the user typed in is kept and the other one filled. After a barcode match both
        // are written, since neither can be relied on to name the article.
        if (coluna == ColCodigo || porBarras)
            cel[ColDescricao] = a.sNome;
        if (coluna != ColCodigo || porBarras)
            cel[ColCodigo] = a.sCodigo;
        // The line's VAT rate: the article's, else the one its prices include; none when exempt.
        const double ivaIncluido = c.bIsentoIVA ? 0 : a.dblIvaIncluido;
        const double taxa = c.bIsentoIVA ? 0 : Artigos::taxaIva(a.dblIva, a.dblIvaIncluido);
        defineNumero(r.linha, ColIva, taxa);
        r.lFamiliaArt = a.lFamilia;
        r.dblComissaoArt = a.dblComissao;
        // The price at the third party's level, net; or the fixed cost for a type that asks it.
        const int nivel = c.iNivelPreco >= 1 && c.iNivelPreco <= 3 ? c.iNivelPreco : 1;
        double preco = a.dblPrecos[std::size_t(nivel - 1)];
        // With 23 included, a stored 12.3 becomes a net 10, to which noModo adds VAT again if the
        // document shows it.
        if (ivaIncluido != 0)
            preco = ModMain::ArredondaValor(preco / (1 + ivaIncluido / 100), 4);
        // The first test asks whether a fixed cost exists, not whether it differs from 0, so a
        // cost of 0 is used. Coming after the division above, the cost is taken as net.
        if (a.dblPrecoCusto && tipo->iPreco == 1)
            preco = *a.dblPrecoCusto;
        // In the document's price mode but still in the base currency; the conversion waits until
        // the price branches have used it.
        r.dblPrecoArt = noModo(c, preco, taxa);
        defineNumero(r.linha, ColDesconto1, a.dblDesc1);
        defineNumero(r.linha, ColDesconto2, a.dblDesc2);
        cel[ColCodigo] = textoDeCampo(cel[ColCodigo]).trimmed().toUpper();
        // For other articles the cell is emptied explicitly, or the withholding of a previously
        // chosen article would stay on the line.
        if (a.iTipoA == 1)
            defineNumero(r.linha, ColRetencao, c.dblRetencao);
        else
            cel[ColRetencao] = QVariant();
    }

    // Price and discounts by the kind of the document.
    const QString codigoLinha = textoDeCampo(cel[ColCodigo]);
    if (!codigoLinha.isEmpty()) {
        const QString& letra = tipo->sLetra;
        const double taxa = numeroOuZero(cel[ColIva]);
        if (letra == QLatin1String("E") || letra == QLatin1String("C") || letra == QLatin1String("T")) {
            // The price mode was applied above, so just the currency is left. An article without a
            // fixed cost arrives here with its level price.
            if (tipo->iPreco == 1) {
                defineNumero(r.linha, ColPreco, naMoedaDocumento(c, r.dblPrecoArt));
            } else {
                // The reverse case: ultimoPreco already returns the document's currency, so just
                // the VAT mode is applied and converting again would be wrong.
                const ResultadoDe<double> ultimo = ultimoPreco(db, codigoLinha, letra, c);
                if (!ultimo)
                    return Resultado(ultimo);
                defineNumero(r.linha, ColPreco, noModo(c, *ultimo, taxa));
            }
        } else if (letra == QLatin1String("V") || letra == QLatin1String("S") || letra == QLatin1String("N")) {
            Terceiros::PedidoCondicoes pedido;
            pedido.sTipoTer = c.sTipoTer;
            pedido.lCodTer = c.lCodTer;
            pedido.lFamilia = r.lFamiliaArt;
            pedido.sArtigo = codigoLinha;
            pedido.bPrecoCentesimos = c.bPrecoCentesimos;
            // The starting price and discounts go in as the article gave them; what comes back
            // replaces all three cells.
            Terceiros::PrecoDescontos base;
            base.dblPreco = r.dblPrecoArt;
            base.dblDescontos = {numeroOuZero(cel[ColDesconto1]), numeroOuZero(cel[ColDesconto2])};
            const ResultadoDe<Terceiros::PrecoDescontos> p =
                Terceiros::aplicaCondicoesEspeciais(db, pedido, base, c.bPrecoComIva, taxa);
            if (!p)
                return Resultado(p);
            // The article's prices and the special ones are in the base currency.
            defineNumero(r.linha, ColPreco, naMoedaDocumento(c, p->dblPreco));
            defineNumero(r.linha, ColDesconto1, p->dblDescontos[0]);
            defineNumero(r.linha, ColDesconto2, p->dblDescontos[1]);
            defineNumero(r.linha, ColComissao, r.dblComissaoArt);
            const ResultadoDe<double> custo = ModBD::BuscaUltimoCusto(db, codigoLinha, c.dData);
            if (!custo)
                return Resultado(custo);
            defineNumero(r.linha, ColCusto, *custo);
        }
    }

    // Must stay after the branches, which convert this price themselves. At a rate of 1.1,
    // converting 10 earlier would make it 11 here and 12.1 in the price cell.
    r.dblPrecoArt = naMoedaDocumento(c, r.dblPrecoArt);

    // The line's value.
    const std::optional<double> quantidade = numeroCelula(cel[ColQuantidade]);
    const std::optional<double> preco = numeroCelula(cel[ColPreco]);
    // Quantity times price, without the discounts: 3 at 1.111 with two decimals gives 3.33. A
    // missing quantity or price gives 0, and this runs even when no article was found.
    defineNumero(r.linha, ColValor,
                 quantidade && preco ? ModMain::ArredondaValor(*quantidade * *preco, c.iDecimais) : 0.0);
    return r;
}

} // namespace Movimentos
