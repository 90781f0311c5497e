// Receipts: the open current-account items of a third party, the lines a receipt takes from
// them, the rules of the line editor, and the settling movement each line posts. Plain rules
// over a database handle; nothing here writes (the save is GravacaoRecibo).
//
// The open items and their open amounts are the current accounts' (ContasCorrentes, see
// ItensAbertos.h). Here the open amount is signed: positive when it is owed in the direction in
// which receipts of that kind of third party settle.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/contascorrentes/ItensAbertos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace Recibos {

// What names a settled item: its current-account type, number and date.
using IdentidadeItem = ContasCorrentes::IdentidadeItem;

// One open item of a third party (one movement: identical movements stay apart).
struct ItemPendente : ContasCorrentes::ItemAberto {
    double dblPendente = 0;   // the signed open amount
};

} // namespace Recibos

Q_DECLARE_TYPEINFO(Recibos::ItemPendente, Q_RELOCATABLE_TYPE);

namespace Recibos {

// The open amount of an item, signed: A = MV_VAL and B = the settled sum, each rounded to 2
// decimals; "C" parties (compared upper-cased) owe a debit, every other kind a credit.
double pendenteAssinado(const QString& tiposTipo, int iLado, double dblValor, double dblPago);

// The open items of a third party, in the order of date, type and number; the items named in
// excluidos (those already in the receipt's lines) are left out.
ResultadoDe<QList<ItemPendente>> lePendentes(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                             const QList<IdentidadeItem>& excluidos = {});

// One line of a receipt: the settled item and how it is settled. Its amounts carry the sign of
// its open amount.
struct LinhaRecibo {
    QString sAbreviatura;                 // "Doc"
    IdentidadeItem item;                  // "Número", "Data" and the type code (column 9)
    std::optional<double> pendente;       // "Val. Pendente": the open amount when it was taken
    double dblPercDesconto = 0;           // "% Desc."
    double dblDesconto = 0;               // "Val.Desc."
    double dblRegIva = 0;                 // "Reg.IVA"
    std::optional<double> retencao;       // "Ret.Irs": empty until proposed or typed
    double dblRecebido = 0;               // "Valor Rec."

    bool operator==(const LinhaRecibo&) const = default;
};

// The line an open item becomes: its open amount received, no discount, no regularisation and
// an empty withholding.
LinhaRecibo linhaDeItem(const ItemPendente& item);

// Proposes the withholding of a line taken from an item, when the party's withholding rate is
// above 0: the ValRet of the settled document's header (type = the item's type minus 1000, its
// number and date, the party's type and code). No header: the line is unchanged. ValRet Null:
// withholding 0. Otherwise withholding ValRet (negated for a negative open amount) and the
// received amount the open amount minus ValRet.
Resultado propoeRetencao(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, LinhaRecibo& linha);

// The receipt total: the sum of the received amounts, each added to the running total rounded
// to 2 decimals (as the window has always kept it).
double totalRecibo(const QList<LinhaRecibo>& linhas);

// ---- The line editor -----------------------------------------------------------------------

// Discount value from a percentage of the open amount O. With porMercadoria the percentage
// applies to the goods' share of O: O x TOTINC_TD / LIQU_TD of the settled document, read by
// lePartesDocumento.
double descontoDePercentagem(double dblPerc, double dblPendente);
// The received value: O minus discount minus withholding, unrounded.
double recebidoDe(double dblPendente, double dblDesconto, double dblRetencao);
// The VAT contained in the discount value at the rate: discount - round2(discount / (1 + rate/100)).
// Nothing when the rate is -100 (no VAT can be taken out).
std::optional<double> regularizacaoDe(double dblDesconto, double dblTaxa);

// The taxable base and the total of the settled document (TOTINC_TD, LIQU_TD); nothing when the
// item is no document of the company (a manual entry, a bill).
struct PartesDocumento {
    QVariant vIncidencia;   // TOTINC_TD (may be Null)
    QVariant vTotal;        // LIQU_TD (may be Null)
};
ResultadoDe<std::optional<PartesDocumento>> lePartesDocumento(QSqlDatabase db, const IdentidadeItem& item);
// The discount on the goods only: Null parts give 0, a zero total leaves the discount as it is
// (nothing), otherwise perc/100 x O x TOTINC_TD / LIQU_TD.
std::optional<double> descontoSobreMercadoria(double dblPerc, double dblPendente, const PartesDocumento& partes);

// Whether the editor may write the amounts into the line: discount + received + withholding,
// rounded, may not go beyond the open value (for a credit item, in the negative direction).
bool alteracaoAceite(double dblPendente, double dblDesconto, double dblRecebido, double dblRetencao);
extern const QString kTextoRecebidoSuperior;   // "ATENÇÃO! Valor recebido não pode ser superior ..."

// ---- Settling movement of a line -------------------------------------------------------------

// The value a line settles: |discount| + |received| + |withholding| (the withholding subtracted
// when it is negative), unrounded.
double valorLiquidado(const LinhaRecibo& linha);

// MV_TRG and MV_TREG_AB of a line's settling row, from the party kind (TIPOS_TIPO; nothing when
// the party's type has no vreltip row) and the received amount.
struct Lados {
    int iTrg = 0;
    int iTregAb = 0;
    bool operator==(const Lados&) const = default;
};
Lados ladosLiquidacao(const std::optional<QString>& tiposTipo, double dblRecebido);

// The kind of a type of third party (TIPOS_TIPO upper-cased); nothing when the type has no row.
ResultadoDe<std::optional<QString>> leTipoTerceiro(QSqlDatabase db, const QString& sTipoTer);

// ---- The window's third party and types -----------------------------------------------------

// The third party of a receipt as the window shows it: its name, its currency's text and rate,
// and its withholding rate.
struct TerceiroRecibo {
    QString sNome;
    QString sMoeda;          // MOEDAS_TER (empty when none)
    double dblCambio = 0;    // MOEDAS_CAMB (0 when none)
    double dblPRet = 0;      // PRet (0 when Null)
};
// Nothing when the party does not exist.
ResultadoDe<std::optional<TerceiroRecibo>> leTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer);

// The parties of a type whose name begins with the text typed (taken literally): name, code
// and type. Without a type every type is searched.
struct NomeTerceiro {
    QString sNome;
    qint32 lCodigo = 0;
    QString sTipo;
};
ResultadoDe<QList<NomeTerceiro>> procuraNomes(QSqlDatabase db, const std::optional<QString>& sTipoTer,
                                              const QString& sInicio);

// The receipt types (document kind "R", movement type other than "B"): code, the text the
// register lists them by ("(ABR) name") and the movement type.
struct TipoRecibo {
    int iCodigo = 0;
    QString sTexto;
    QString sDocTipo;
};
ResultadoDe<QList<TipoRecibo>> tiposRecibo(QSqlDatabase db);
// The movement type (DOC_TIPO) of a document type; empty when it has none.
ResultadoDe<QString> movimentoDoTipo(QSqlDatabase db, int iTipoDoc);

} // namespace Recibos
