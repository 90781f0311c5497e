// The bills list ("Letras"): the bills of exchange of customers or of suppliers issued in a
// period, by party code or name range, only those that nothing settles or all, grouped by party
// with "Total terceiro" and "Total geral", or ordered by due date without groups. Each detail
// field links to its bill's own row key as stored, so that a click opens the bill.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "platform/relatorios/Relatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace Letras {

// The list's filters, as the window holds them when the list is asked for.
struct FiltroLetras {
    QString sKind = QStringLiteral("C");   // "C" customers, "F" suppliers
    bool bPorNome = false;                 // the name range applies, else the code range
    qint32 lCodDe = 0;
    qint32 lCodAte = 99999999;
    QString sNomeDe;
    QString sNomeAte = QStringLiteral("zzzzzzzzzz");
    QDate dDe;                             // issue dates, inclusive
    QDate dAte;
    bool bSoPendentes = true;              // only the bills that no row of their party settles
    bool bPorVencimento = false;           // ordered by due date, without party groups
    QString sEmpresa;                      // the company's name for the page header
    QDate dHoje = QDate::currentDate();    // the print date of the page header
};

// The list's statement for the kind of database, with its named values; one row per bill.
struct ConsultaLetras {
    QString sql;
    QVariantMap parametros;
};
ConsultaLetras consultaLetras(TipoBD tipo, const FiltroLetras& f);

// The report's layout for the filter: each party's total in its currency, the general total in
// the company's (moeda, its name), each bill converted on its own (XVALOR).
Relatorios::Relatorio definicaoLetras(const FiltroLetras& f, const QString& moeda);

// The report and its data source, ready for the report window to run; a failure without dates.
ResultadoDe<Relatorios::PreparacaoRelatorio> preparaLetras(QSqlDatabase db, const FiltroLetras& f);

// Runs the list to its end; the failure of the run otherwise.
ResultadoDe<std::shared_ptr<Relatorios::Documento>> executaLetras(QSqlDatabase db, const FiltroLetras& f);

} // namespace Letras
