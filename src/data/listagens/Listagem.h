// What the listings of master data share: the page header (title, subtitle, date, company and
// range lines), the range text, and the preparation of a run over one statement with named
// parameters, read row by row, read-only, by the report engine.
//
// A listing is a filter value (captured by its window when the user asks to see it), a
// statement built from that value (every bound a bound parameter), and a report definition
// built with the shared builders. See the listing services beside this file.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace Listagens {

// Printable widths of a listing's page (twips).
inline constexpr double kLarguraRetrato = 11160;
inline constexpr double kLarguraPaisagem = 16000;

// A statement with its named parameters, and the grouping it implies.
struct Consulta {
    QString sql;
    QVariantMap parametros;
};

// The page header of a listing: the two rules, the title (Times New Roman 24), the subtitle
// ("( Completa )"), the date at the right, the company line ("De " and the name, cut to
// corteEmpresa characters when that is above 0) and the range line.
struct Cabecalho {
    QString titulo;
    QString subtitulo;
    QString empresa;
    QString intervalo;
    QDate hoje;
    int corteEmpresa = 0;
    double tamanhoLetra = 14;   // of the company and range lines
};
// Lays the header out across the width given (its controls: Line14, Line15, Label37, Label1,
// LData, FEmpresa, TxtDiz) and sets the section's height to what it holds (1620 twips).
void cabecalhoPadrao(Relatorios::Relatorio& r, const Cabecalho& c, double largura);

// "De " and the company name, cut to corte characters when corte is above 0.
QString textoEmpresa(const QString& nome, int corte = 0);
// The date of the page header ("14-Dez-2026").
QString textoData(const QDate& d);
// A range line: prefix, key text, a blank, the lower bound, the joining word, the key text, a
// blank and the upper bound ("Do Código 0 ao Código 99999999", "Da Zona Norte à Zona Sul").
// An empty key text gives prefix, lower bound, joining word, upper bound ("Da Bebidas à Vinhos").
QString textoIntervalo(const QString& prefixo, const QString& chave, const QString& de, const QString& juncao,
                       const QString& ate);

// A portrait or landscape A4 page whose printable width is the listing's width.
void definePagina(Relatorios::Relatorio& r, bool paisagem);

// The run of a listing over one statement: each row's calculated fields are added by aoBuscar
// and sections are changed while formatting by aoFormatar (both optional). Its address lines
// print trimmed (Regras::aparaMoradas), before aoBuscar reads them.
ResultadoDe<Relatorios::PreparacaoRelatorio>
preparaListagem(QSqlDatabase db, Relatorios::Relatorio r, const Consulta& consulta,
                std::function<void(Relatorios::Execucao&, Relatorios::Linha&)> aoBuscar = {},
                std::function<void(Relatorios::Execucao&, Relatorios::Seccao&)> aoFormatar = {});

// An amount shown with its currency's name after it ("2 776 000,00 EUR"): the control keeps
// the row's value a number, shown through the control's format, so that a spreadsheet gets the
// number; a value that is a text (a cancelled line's currency alone, "Erro EUR") shows as it
// stands. Called while a detail row is formatted.
void valorComMoeda(Relatorios::Seccao& s, const QString& controlo, const QVariant& valor, const QString& moeda);

// The condition of a name range on a column: an empty bound is no bound. The parameters are
// named prefixo + "De" and prefixo + "Ate". The column compares by its own collation (the
// Portuguese one for names).
QString condicaoIntervalo(const QString& coluna, const QString& de, const QString& ate, const QString& prefixo,
                          QVariantMap& parametros);

} // namespace Listagens
