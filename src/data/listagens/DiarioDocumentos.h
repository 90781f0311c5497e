// The documents journal: the headers of a range of document types, dates and numbers of one
// movement type, type by type, each with its gross amount, discounts, VAT buckets and total in
// the listing currency; a total and a VAT summary by rate per type, and final totals in which
// credit notes count negative and receipts and other kinds count nothing.
#pragma once

#include "data/Dialecto.h"
#include "data/listagens/Diarios.h"

namespace Listagens {

struct FiltroDiarioDocumentos {
    EscolhaMoeda moeda;
    bool porNumero = false;        // within a type: by number, else by date
    QString doNumero;              // number range, compared as text; empty: no bound
    QString aoNumero;
    QDate de;
    QDate ate;
    bool temTipos = false;         // both type lists have a selection
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    int movimento = 1;             // index into movimentosDiarioDocumentos() ("Venda")
    bool soTotais = false;
    // The working context's active currency (code and rate).
    qint64 moedaActiva = 0;
    double cambioActivo = 0;
    QString empresa;
    QDate hoje;
};

// "Compra", "Venda", "Entrada", "Saída", "Encomenda", "Transferência", "Abertura", "Produção".
QStringList movimentosDiarioDocumentos();

// The headers in the journal's order: the types in code order, each type's documents read
// from the headers' index by type and date, so that only one day's documents are sorted.
Consulta consultaDiarioDocumentos(const FiltroDiarioDocumentos& f, Dialecto::TipoBD tipo);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDiarioDocumentos(QSqlDatabase db,
                                                                        const FiltroDiarioDocumentos& f);

} // namespace Listagens
