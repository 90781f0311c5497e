// The order query: its filters as a plain value, the types of third party its type list offers
// for each second grouping, the names its range fields offer when Enter is pressed in them, and
// its two reports over one statement (quantities only, or valued).
//
// An order line is a document line whose type is of the order kind ("N"). It is delivered by
// the document lines that carry its order number (Encom_LS) and its article, for the order's own
// third party (type and code), and for the order's document type when the delivering line
// records one (Encomt_ls); a delivery in a cancelled document (mark 1) does not count, whatever
// its date. What is delivered against one order and article is shared among the order's lines
// of that article in line order, each taking up to what it ordered and the last the rest.
#pragma once

#include "base/Resultado.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Listagens {

// The second grouping ("2ª Ordenação:"), in the window's order.
enum class ListarEncomendas { Clientes, Fornecedores, Artigos };
// The first grouping ("1ª Ordenação:"), in the window's order.
enum class OrdenacaoEncomendas { Nenhuma, Vendedores, Zonas };

struct FiltroConsultaEncomendas {
    bool entregues = false;        // "Entregues:" "Sim", else "Não"
    QDate de;
    QDate ate;
    QString tipoTerceiro;          // TIPOS_ABRV of the order lines' third parties
    OrdenacaoEncomendas ordenacao = OrdenacaoEncomendas::Nenhuma;
    QString doNome1;               // first grouping's name range
    QString aoNome1;               // empty: no bound
    bool valorizada = true;        // "Valorizada", else "Só quantidades"
    ListarEncomendas listar = ListarEncomendas::Clientes;
    QString doNome2;               // second grouping's name range
    QString aoNome2;
    bool soTotais = false;
    QString empresa;
    QDate hoje;
};

// The kind letter of the type list for a second grouping: "C" customers, "F" suppliers, "Z" all.
QChar letraTiposEncomendas(ListarEncomendas listar);
// The types of third party of a kind letter ("Z": every type), in the table's order; a missing
// abbreviation as an empty text.
ResultadoDe<QStringList> tiposTerceiroEncomendas(QSqlDatabase db, QChar letra);

// The names a range field offers: those that begin with the text typed (taken literally).
// The second grouping's fields: third parties of the type given (customers, suppliers) or
// articles; the first grouping's: salesmen or zones, nothing under "Nenhuma".
ResultadoDe<QStringList> nomesSegundaOrdenacao(QSqlDatabase db, ListarEncomendas listar, const QString& tipo,
                                               const QString& inicio);
ResultadoDe<QStringList> nomesPrimeiraOrdenacao(QSqlDatabase db, OrdenacaoEncomendas ordenacao,
                                                const QString& inicio);

// The condition (SQL text) that the document line aliased entrega delivers the order line
// aliased encomenda; the lines' own columns only, so that it serves a join and a subquery alike.
QString condicaoEntregaEncomenda(const QString& entrega, const QString& encomenda);

// One row per order line of the type and period chosen, with what was delivered against its
// order and article (QUANTIDADE_ENTREGUE, VALOR_ENTREGUE: Null when nothing), what the order's
// earlier lines of that article ordered (QTD_ANTERIOR) and how many later lines it has
// (LINHAS_SEGUINTES), in the order of the groupings. Under "Não" only normal orders (mark 0).
Consulta consultaEncomendas(const FiltroConsultaEncomendas& f);

// What one order line received of its order and article's deliveries.
struct EntregaLinha {
    double quantidade = 0;
    double valor = 0;
};
// The share of an order line: the deliveries go to the lines in line order, each up to what it
// ordered (nothing for a line that ordered nothing or less), the last line taking whatever is
// left (also more than it ordered, or a negative total); the value follows the quantity.
EntregaLinha parteEntregue(double pedida, double anteriores, bool ultima, double entregue, double valorEntregue);

// "Consulta de encomendas": quantities only (AREncConsulta) or valued (AREncConsultaV), by the
// filter's choice; the rows listed are the pending ones under "Não", and under "Sim" the ones
// fully delivered or of a closed order (mark 2).
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioEncomendas(QSqlDatabase db, const FiltroConsultaEncomendas& f);

} // namespace Listagens
