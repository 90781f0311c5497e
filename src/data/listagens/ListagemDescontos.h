// The listing of the discount conditions of the third parties of one type: their own
// conditions ("Cliente"), their conditions per family ("Família") or per article ("Artigo",
// only those with a special price), selected and ordered by code, name, country, zone or
// salesman within a range. Each condition row names up to two discount scales; a scale prints
// as its figure with " %" (a percentage, type "P" in any case) or with the name of the
// company's active currency (an amount).
//
// A condition belongs to one third party by its type and code. Ranges of names, countries,
// zones and salesmen compare by the columns' collation, and an empty bound is no bound;
// listed by country, zone or salesman, a third party without one is left out and the listing
// is grouped by that key, optionally one group a page.
#pragma once

#include "base/Resultado.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Listagens {

// "Listar por:" (its list index).
enum class ChaveDescontos { Codigo = 0, Nome = 1, Pais = 2, Zona = 3, Vendedor = 4 };
// "Tipo desconto:" (its list index).
enum class TipoDesconto { Cliente = 0, Familia = 1, Artigo = 2 };

struct FiltroDescontos {
    QString tipo;                                      // TIPOTER; empty: every type
    ChaveDescontos por = ChaveDescontos::Codigo;
    TipoDesconto de = TipoDesconto::Cliente;
    bool quebraPagina = false;                         // a page for each country, zone or salesman
    qint32 doCodigo = 0, aoCodigo = 99999999;
    QString doNome, aoNome;                            // the bounds of a name key
    QString empresa;
    QDate hoje = QDate::currentDate();
};

Consulta consultaDescontos(const FiltroDescontos& f);

// A scale's figure as the listing prints it: "" without a figure, else "##0.0000" followed by
// " %" for a percentage or by a blank and the currency's name for an amount.
QString valorEscala(const QVariant& figura, const QVariant& tipo, const QString& moeda);

// The name of the company's active currency ("" when there is none).
ResultadoDe<QString> nomeMoedaActiva(QSqlDatabase db);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDescontos(QSqlDatabase db, const FiltroDescontos& f);

// The names of the third parties that begin with a text (of one type when tipo is given), in
// alphabetical order, the text taken literally.
ResultadoDe<QStringList> nomesIniciados(QSqlDatabase db, const QString& texto, const QString& tipo = {});

} // namespace Listagens
