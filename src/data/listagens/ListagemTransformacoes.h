// The listing of transformations ("Listagem de documentos transformados"): one line per
// transformation link, with the source's number, date and party and the destination's type and
// number, grouped by the source's type; filtered by the sources' dates, a range of source
// types and a range of source numbers (compared as text; an empty box is no bound), in the
// order of the numbers or of the dates within each type.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace Listagens {

struct FiltroTransformacoes {
    bool bPorData = false;     // "Listar por": "Data", else "Número"
    QDate dDe, dAte;           // the sources' dates, both included
    QString sDoNumero;         // the sources' numbers (empty: no bound)
    QString sAoNumero;
    int iDoTipo = 0;           // the sources' types, both included
    int iAoTipo = 0;
    QString sEmpresa;          // the company's name, for the page header
    QDate dImpressao;          // the print date (invalid: today)
};

// The statement of the listing with its named values.
struct ConsultaTransformacoes {
    QString sql;
    QVariantMap valores;
};
ConsultaTransformacoes consultaTransformacoes(const FiltroTransformacoes& f);

// The report laid out: the page header (title, period, company, print date), a group per source
// type with its name and the column titles, the detail line and "N de M" at the foot.
Relatorios::Relatorio definicaoTransformacoes(const FiltroTransformacoes& f);

// The report ready to run over the company's connection.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTransformacoes(QSqlDatabase db, const FiltroTransformacoes& f);

} // namespace Listagens
