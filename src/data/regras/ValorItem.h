// The side of a current-account movement and what is open of a set of items, signed: the one
// routine every report and letter that totals items goes through, so that a debt and a credit
// never add alike. A movement's MV_TRG 0 is a debit (what the party owes a customer's account,
// an invoice), any other value a credit (a credit note, a receipt). An item's settled sum is
// the sum of the rows that settle it (ItensAbertosSql), a positive amount against the item's
// own side.
#pragma once

#include <QString>
#include <QVariant>

namespace Regras {

// Whether a movement's side (MV_TRG) is a credit; Null counts as a debit.
bool ladoCredito(const QVariant& lado);
// The sign of a side: 1 for a debit, -1 for a credit.
int sinalLado(const QVariant& lado);
// The same rule in a statement, over the side column given (a plain or qualified column name):
// the condition that the movement is a debit, "(c IS NULL OR c = 0)", or a credit, "c <> 0".
QString sqlLadoDebito(const QString& coluna);
QString sqlLadoCredito(const QString& coluna);

// A movement's amount with its side's sign, rounded to casas: a debit as it is, a credit
// negative. Null gives 0.
double valorAssinado(const QVariant& valor, const QVariant& lado, int casas = 2);

// One item's values signed by its side: its amount, what settles it and what is left open
// (amount less settled, each rounded, the difference rounded).
struct ValorItem {
    double valor = 0;
    double liquidado = 0;
    double aberto = 0;
};
ValorItem valorItem(const QVariant& valor, const QVariant& pago, const QVariant& lado, int casas = 2);

// The open amount of a set of items, signed: the items added one by one as valorItem signs
// them (a debit adds, a credit takes off), each term rounded, the total rounded.
class SomaItens
{
public:
    explicit SomaItens(int casas = 2) : m_casas(casas) {}
    void adiciona(const QVariant& valor, const QVariant& pago, const QVariant& lado);
    double valor() const { return m_valor; }
    double liquidado() const { return m_liquidado; }
    double aberto() const { return m_aberto; }

private:
    int m_casas;
    double m_valor = 0, m_liquidado = 0, m_aberto = 0;
};

} // namespace Regras
