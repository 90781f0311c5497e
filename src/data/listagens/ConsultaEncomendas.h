// The order query's filter window, without the window: the filters as a plain value, the
// types of third party its type list offers for each second grouping, and the names its range
// fields offer when Enter is pressed in them.
#pragma once

#include "base/Resultado.h"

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
    QString aoNome1 = QStringLiteral("z");
    bool valorizada = true;        // "Valorizada", else "Só quantidades"
    ListarEncomendas listar = ListarEncomendas::Clientes;
    QString doNome2;               // second grouping's name range
    QString aoNome2 = QStringLiteral("z");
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

} // namespace Listagens
