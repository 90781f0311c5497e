// The merge of one letter: a template's placeholders between # signs replaced by a third
// party's data, and its block lines filled with the party's pending items ("#LIN#") or with
// its movements of the period ("#EXT#"). Two ways of merging:
//  - Documento: the whole text at once. The party's placeholders everywhere; then one block,
//    the pending items when "#LIN#" is there, else the movements when "#EXT#" is: each item
//    takes the first remaining marker and the first remaining column placeholders, what is left
//    of the block is emptied and "#SALDO#" takes the block's total.
//  - Linhas: line by line. A line that holds "#LIN#" (in any letter case) takes the next pending
//    item, one that holds "#EXT#" the next movement; the lines after a marked line keep the
//    values of the last item loaded, so a total line below the block shows the total so far.
// Nothing here reads a database: the items come from the caller, already signed and in order.
#pragma once

#include "base/Resultado.h"
#include "platform/cartas/ModeloCarta.h"

#include <QList>
#include <QString>
#include <functional>

namespace Cartas {

enum class Fusao { Documento = 0, Linhas = 1 };

// The format of the letters' amounts.
inline const QString kFormatoValor = QStringLiteral("### ### ##0.00");
QString formataValor(double valor);

struct DadosTerceiro {
    QString nome, morada1, morada2, morada3, contribuinte;
    QString dataImpressao;   // "#DATAIMP#"
};

// A pending item, open on the letter's day.
struct ItemPendente {
    QString data, doc, numero, vencimento;   // texts as merged
    int diasVencido = 0;                     // 0 when not overdue
    double valor = 0;                        // signed by the party's side rule
    double aberto = 0;                       // signed likewise
};

// A movement of the period.
struct ItemMovimento {
    QString data, doc, numero, vencimento;
    int diasVencido = 0;
    QString docPago;                         // "#DPG#"
    double valor = 0;                        // as stored
    bool credito = false;
};

struct FonteCarta {
    DadosTerceiro terceiro;
    // Asked only when the template has the block, at most once each.
    std::function<ResultadoDe<QList<ItemPendente>>()> pendentes;
    std::function<ResultadoDe<QList<ItemMovimento>>()> movimentos;
};

enum class Bloco { Nenhum = 0, Pendentes = 1, Extracto = 2 };

struct CartaFundida {
    ModeloCarta texto;
    Bloco bloco = Bloco::Nenhum;   // the last block met
    double valor = 0;              // the pending total or the balance of that block

    // Whether the letter is printed: always with "Todos"; with "Só com saldo" when its value,
    // rounded to 2 decimals, is not 0 (a letter without block has none in the whole-text merge
    // and prints in the line merge).
    bool imprime(Fusao fusao, bool soComSaldo) const;
};

ResultadoDe<CartaFundida> funde(const ModeloCarta& modelo, Fusao fusao, const FonteCarta& fonte);

} // namespace Cartas
