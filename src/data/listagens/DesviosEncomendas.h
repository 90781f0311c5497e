// "Desvios Encomendas": for the order lines (with an article) of the orders of a period, the
// delivery date the order promised (dataent) against the date of each document that delivered
// the line, and the difference in days. One row per order line and delivering line (an order
// line with no delivery: one row without a delivery); a delivery is matched as in the order
// query (ConsultaEncomendas.h). Per third party and order, or only the orders, or only the
// parties, each footer with the average deviation of its own rows that have one.
#pragma once

#include "base/Resultado.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace Listagens {

// "Tipo:", in the window's order.
enum class EstadoDesvios { Todos, Pendentes, Entregues, SoDesvios };
// "Detalhe": one line per party, per order, or every line ("Artigos", also with no choice).
enum class DetalheDesvios { Cliente, Encomenda, Artigos };

struct FiltroDesviosEncomendas {
    QString tipoTerceiro;          // TIPOS_ABRV of the orders' third parties
    bool porNome = false;          // "Listar por:" "Nome", else "Código"
    qint64 doCodigo = 0;
    qint64 aoCodigo = 99999999;
    QString doNome;                // an empty bound is no bound
    QString aoNome = QStringLiteral("zzzzzzzz");
    QDate de;                      // the orders' own dates, both included
    QDate ate;
    EstadoDesvios estado = EstadoDesvios::Todos;
    DetalheDesvios detalhe = DetalheDesvios::Artigos;
    QString empresa;
    QDate hoje;
};

// The deviation of a delivery in days (late positive, early negative); Null without a delivery
// date or without a promised date.
QVariant diasDesvio(const QVariant& prometida, const QVariant& entrega);

Consulta consultaDesvios(const FiltroDesviosEncomendas& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDesvios(QSqlDatabase db, const FiltroDesviosEncomendas& f);

} // namespace Listagens
