// "Clientes Inactivos": the customers of one type whose last sale lies at least a number of
// days before the working date, each on one line with the date of that sale, the days since,
// and its sales in the year before the working date's year and in that year.
//
// A sale is a document whose type moves as a sale ("V") and is an invoice, a sale or a debit
// note (kinds "F", "V", "D"); credit notes, other documents and cancelled documents count for
// nothing. One aggregate per customer gives the last sale and the two yearly sums, and the days
// asked for are a condition of the statement itself. Each document's total is converted by its
// rate into the company's currency, which the report names ("Valores em EUR").
#pragma once

#include "base/Resultado.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace Listagens {

struct FiltroInactivos {
    QString tipo;                      // TIPOTER (a type of kind customer)
    bool porNome = false;              // "Listar por:" "Nome" (else "Código")
    qint32 doCodigo = 0, aoCodigo = 99999999;
    QString doNome, aoNome;            // an empty bound is no bound
    int dias = 0;                      // "Dias:": at least so many days without a sale
    bool ordenarData = false;          // "Ordenar por data": by the last sale, oldest first
    QDate dataTrabalho;                // the working date: the days and the years count from it
    QString empresa;
    QDate hoje = QDate::currentDate();
};

// The sums in the currency of the rate cambioAlvo (1: the base currency).
Consulta consultaInactivos(QSqlDatabase db, const FiltroInactivos& f, double cambioAlvo = 1);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioInactivos(QSqlDatabase db, const FiltroInactivos& f);

} // namespace Listagens
