// The stock check of a line's quantity in the document editor: the stock of the article in the
// document's origin warehouse at the document's date, by the shared stock routine (the last
// closing on or before that date, then the lines of documents that are not cancelled), leaving
// out the stored lines of the document being edited, whose new figures replace them. The
// article's minimum stock comes with it. The service answers the figures and the decision; the
// editor shows them, the warning (titled "ALERTA") and, when refused, puts 0 in the quantity.
//
//   PedidoStock p{QStringLiteral("A1"), -5, 2, TipoMovimento::Vendas, 1, data, doc.vChave};
//   const auto v = Movimentos::verificaStock(db, p);
//   if (v && v->aviso != AvisoStock::Nenhum)
//       ... the editor shows textoAvisoStock(v->aviso) through the prompt service ...
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace Movimentos {

struct PedidoStock {
    QString artigo;
    double quantidade = 0;      // the signed change of stock the line makes (sign x typed quantity)
    int iControloStock = 0;     // 0 no check, 1 warn, 2 or more warn and refuse
    int iTipoMov = 0;           // the editor's kind: only sales, exits, transfers and orders count
    qint32 armazem = 0;         // the origin warehouse
    QDate data;                 // the document's date
    QVariant chaveCabecalho;    // the stored document being edited (Null: a new one)
};

enum class AvisoStock { Nenhum, Insuficiente, Minimo };

struct VerificacaoStock {
    bool contado = false;       // a count was made (the editor shows the figures)
    double existencia = 0;      // the stock before the line, 3 decimals
    double minimo = 0;          // the article's minimum stock
    AvisoStock aviso = AvisoStock::Nenhum;
    bool recusa = false;        // the quantity must not be accepted
};

// No count (and no warning) when the mode is not above 0 or the kind is not 1, 4, 5 or 6. A new
// stock below 0 is short (refused in mode 2 or more); else one strictly below the minimum
// warns only.
ResultadoDe<VerificacaoStock> verificaStock(QSqlDatabase db, const PedidoStock& pedido);

// "Não existe quantidade suficiente para esta operação!" or "Stock mínimo atingido!".
QString textoAvisoStock(AvisoStock aviso);
// "ALERTA".
QString tituloAvisoStock();

} // namespace Movimentos
