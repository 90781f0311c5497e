// The salesmen's commissions: by document and by article line.
//
// By document, in one of two modes. Invoiced: the headers of the sales documents (the kinds
// "F", "V", "D" and "C") of a range of dates, types and salesmen's names, each with its gross
// amount, discounts, taxable base and the document's commission on that base; credit notes
// count negative. Collected: the lines that settle a sales document (receipts, settlement
// documents), the settling document dated within the range, for the salesman set now on the
// settling document's third party; the commission is the settled document's percentage of the
// amount the line received. The settled document is joined in the same statement by its
// current-account identity (its type plus 1000, its number, third party and date).
//
// By article: the lines of the same sales documents, the line's commission percentage applied
// to its value after the document's two discounts and the line's two, optionally with a
// subtotal per article within each salesman, or the totals alone.
//
// Every amount is converted into the currency chosen (the first of the list included), rounded
// to its places, and the commission sums carry its name. Names and descriptions compare through
// the column's collation; an empty bound is no bound.
#pragma once

#include "data/listagens/Diarios.h"

#include <optional>

namespace Listagens {

// ---- Row maths -------------------------------------------------------------------------------

// The amounts of a row of the commissions by document; calculado false: blank amounts and
// percentage (a cancelled document, a settled document that is not found).
struct ValoresComissao {
    bool calculado = false;
    double iliquido = 0;
    double descontos = 0;
    double incidencia = 0;
    double valor = 0;
    double percentagem = 0;
};

// An invoiced document: its stored amounts, percentage and rate.
struct DocumentoComissao {
    QVariant iliquido;        // ILIQ_TD
    QVariant descFinanceiro;  // DSCFIN_TD
    QVariant descLinhas;      // DSCLIN_TD
    QVariant incidencia;      // TOTINC_TD
    QVariant comissao;        // COMV_S
    QVariant cambio;          // CAMBIO_S
    bool notaCredito = false;
};
// Each amount converted and rounded, then negated on a credit note; the commission from the
// unrounded base. A rate that rounds to 0 (or is missing) gives zeros.
ValoresComissao comissaoFacturada(const MoedaListagem& m, const DocumentoComissao& d);

// A settling line: what it settled, discounted and received, the settling document's rate and
// the settled document's percentage and rate (nothing when that document is not found).
struct LiquidacaoComissao {
    QVariant pendente;        // MEDIDA1_LS
    QVariant desconto;        // MEDIDA2_LS
    QVariant recebido;        // PRECO_LS
    QVariant cambioRecibo;    // CAMBIO_S of the settling document
    bool liquidadoEncontrado = false;
    QVariant comissaoLiquidado;
    QVariant cambioLiquidado;
};
// No sign in this mode. Either rate 0 gives zeros; a settled document not found, blanks.
ValoresComissao comissaoCobrada(const MoedaListagem& m, const LiquidacaoComissao& l);

// The amounts of a line of the commissions by article.
struct ValoresComissaoArtigo {
    double quantidade = 0;
    double preco = 0;
    double incidencia = 0;
    double valor = 0;
};
struct LinhaComissaoArtigo {
    QVariant quantidade;      // QUANTIDADE_LS
    QVariant preco;           // PRECO_LS
    QVariant comissao;        // COMV_LS
    QVariant descontos[4];    // DESC1_S, DESC2_S, DESC1_LS, DESC2_LS
    QVariant cambio;          // CAMBIO_S
    bool notaCredito = false;
    bool anulado = false;
};
// The four discounts compound on price × quantity, unrounded; the commission takes the credit
// note's sign before it is rounded, the price and base after. A cancelled document gives zeros;
// a rate of 0 keeps the stored quantity and zeros the rest.
ValoresComissaoArtigo comissaoArtigo(const MoedaListagem& m, const LinhaComissaoArtigo& l);

// ---- Filter lists ----------------------------------------------------------------------------

// The salesmen (VENDE_TER, code VENDE_COD) and the article names (no code, none empty), in the
// alphabetical order of the names whatever the order read.
ResultadoDe<ModBD::Lista> leVendedores(QSqlDatabase db);
ResultadoDe<QStringList> leNomesArtigos(QSqlDatabase db);
// The sales types of the four kinds, in code order.
ResultadoDe<ModBD::Lista> leTiposComissoes(QSqlDatabase db);

// ---- By document -----------------------------------------------------------------------------

struct FiltroComissoesDocumentos {
    EscolhaMoeda moeda;
    bool cobrados = false;         // collected mode (no type range), else invoiced
    bool temTipos = false;
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    QString doVendedor;            // names; an empty bound is no bound
    QString aoVendedor;
    QDate de;
    QDate ate;
    bool imprimeData = true;
    QString empresa;
    QDate hoje;
};

Consulta consultaComissoesDocumentos(const FiltroComissoesDocumentos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioComissoesDocumentos(QSqlDatabase db,
                                                                         const FiltroComissoesDocumentos& f);

// ---- By article ------------------------------------------------------------------------------

struct FiltroComissoesArtigos {
    EscolhaMoeda moeda;
    bool temTipos = false;
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    QString doVendedor;
    QString aoVendedor;
    QString doArtigo;              // bounds of the line's description; empty: no bound
    QString aoArtigo;
    QDate de;
    QDate ate;
    bool porProdutos = false;      // a subtotal per article within each salesman
    bool soTotais = false;
    bool imprimeData = true;       // today's date in the page footer
    QString empresa;
    QDate hoje;
};

Consulta consultaComissoesArtigos(const FiltroComissoesArtigos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioComissoesArtigos(QSqlDatabase db, const FiltroComissoesArtigos& f);

} // namespace Listagens
