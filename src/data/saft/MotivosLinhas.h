// The lines the tax audit file cannot write as they are stored: sales lines at 0 % of a value
// that keep no VAT exemption reason (a line stored before the reason column whose cards give
// none, or one an earlier build stored without any). The export refuses them; the user gives
// each one its reason once, from "Isenções de Iva", and the reason is stored on the line only:
// no amount, no third party's card and no article changes, and the same period then exports the
// same file every time.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace Saft {

// The window that gives the lines their reasons, as the export's refusal names it.
QString tituloJanelaMotivos();

// A line without a reason, as the window lists it.
struct LinhaSemMotivo {
    QVariant chave;        // its document's key (vrelcabstk.CHAVE_CABECALHO)
    qint64 linha = 0;      // CAB_LINHA
    QString documento;     // the type's name and the number ("Factura 12")
    QDate data;
    QString terceiro;      // "CLI 5"; empty without one
    QString artigo;        // CODART_LS trimmed
    QString descricao;     // DESIGNACAO_LS
    double valor = 0;      // the amount the file writes, in euros
};

// The lines of the period's sales documents (those the file holds) that the export refuses for
// their missing reason, document by document in the file's order, each line in its order.
ResultadoDe<std::vector<LinhaSemMotivo>> linhasSemMotivo(QSqlDatabase empresa, const QDate& inicio, const QDate& fim);

// A reason chosen for a line: the code of a row of "Isenções de Iva".
struct MotivoEscolhido {
    QVariant chave;
    qint64 linha = 0;
    qint64 codigo = 0;
};

// Stores each chosen reason's text on its line, all in one transaction, and raises the change
// counter of each document touched (a desk that has it open then reloads it before saving). Only
// a line still at 0 % without a reason takes it: a line given one meanwhile, changed or gone is
// left as it is, and so counted. A code without text in the table refuses the whole. How many
// lines took their reason.
ResultadoDe<int> gravaMotivos(QSqlDatabase empresa, const std::vector<MotivoEscolhido>& escolhas);

} // namespace Saft
