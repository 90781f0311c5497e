// The article journal: the document lines of a date range whose article lies in a range of
// codes or of descriptions, optionally of one movement type, per article (with a total per
// article) or per article and third party (with a total per third party as well). No line
// changes sign by document kind and none is left out; cancelled documents are listed, marked
// and added nowhere; a document without a rate prints "Erro" and counts its quantity only.
#pragma once

#include "data/listagens/Diarios.h"

namespace Listagens {

// The grouping list of the window: "Detalhe/Artigo", "Detalhe/Terceiro", "Total/Artigo",
// "Total/Terceiro"; and the movement list ("Todos", "Compra", "Venda"...).
QStringList textosAgrupamentosDiarioArtigos();
QStringList textosMovimentosDiarioArtigos();

struct FiltroDiarioArtigos {
    int agrupamento = 0;        // 0 to 3: by third party for 1 and 3, totals only for 2 and 3
    bool porDescricao = false;  // the range, order and groups by the lines' descriptions
    QDate de;
    QDate ate;
    QString doCodigo;           // empty bound: no bound
    QString aoCodigo;
    QString doNome;
    QString aoNome;
    int movimento = 0;          // index into textosMovimentosDiarioArtigos()
    EscolhaMoeda moeda;
    bool imprimeData = true;
    QString empresa;
    QDate hoje;
};

Consulta consultaDiarioArtigos(const FiltroDiarioArtigos& f);

// The journal of the grouping chosen: per article (0 and 2) or per article and third party
// (1 and 3).
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDiarioArtigos(QSqlDatabase db, const FiltroDiarioArtigos& f);

} // namespace Listagens
