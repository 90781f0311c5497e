// Data of the ranking tests: the listing fixture's third parties with current-account
// movements of 2025 and 2026 (both sides, a zero balance, a negative one), and its articles
// with sales lines of 2026 (discounts, empty discounts, a credit note, a cancelled document, a
// purchase), written straight into their tables.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/ListagensTeste.h"

namespace rankingsteste {

using testsupport::executa;

// Current-account movements written straight into their table: side 0 a debit, 1 a credit.
inline bool preparaMovimentos(QSqlDatabase db)
{
    if (!listagensteste::preparaTerceiros(db))
        return false;
    struct M {
        const char* tipo;
        int codigo;
        QDate data;
        int lado;
        double valor;
    } const ms[] = {
        {"CLI", 1, QDate(2026, 3, 10), 0, 500}, {"CLI", 1, QDate(2026, 3, 15), 1, 100},
        {"CLI", 2, QDate(2026, 3, 5), 0, 300},  {"CLI", 3, QDate(2026, 3, 2), 0, 50},
        {"CLI", 3, QDate(2026, 3, 20), 1, 50},  {"CLI", 4, QDate(2026, 3, 31), 0, 100},
        {"CLI", 5, QDate(2026, 3, 25), 1, 20},
        {"CLI", 5, QDate(2026, 2, 10), 0, 1000},   // before March: the accumulated ranking only
        {"CLI", 1, QDate(2025, 3, 10), 0, 999},    // the year before
        {"CLI", 2, QDate(2026, 4, 1), 0, 77},      // after the period
        {"FOR", 1, QDate(2026, 3, 3), 1, 200},  {"FOR", 1, QDate(2026, 3, 4), 0, 50},
    };
    int n = 0;
    for (const M& m : ms)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                               QStringLiteral("MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_TRG, "
                                                              "MV_VAL"),
                                               QStringLiteral("?, ?, ?, ?, ?, ?, ?")),
                     {++n, QString::fromLatin1(m.tipo), m.codigo, m.data.month(), m.data, m.lado, m.valor}))
            return false;
    return true;
}

// Sales documents written straight into their tables: kinds 951 an invoice, 952 a credit note
// (both sales), 953 a purchase.
inline bool preparaVendas(QSqlDatabase db)
{
    if (!listagensteste::preparaArtigos(db)
        || !executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                       "DOC_AUTONUM, DOC_MOVCCO) VALUES (951, 'V', 'F', 'FT', 'Factura', 0, 'N', 0), "
                                       "(952, 'V', 'C', 'NC', 'Nota de crédito', 0, 'N', 0), "
                                       "(953, 'C', 'F', 'VFA', 'Compra', 0, 'N', 0)")))
        return false;
    struct L {
        int chave, tipo;
        QDate data;
        int marca;
        const char* artigo;
        double quantidade, preco;
        QVariant d1, d2;
    } const ls[] = {
        {1, 951, QDate(2026, 3, 2), 0, "A1", 2, 100, 10.0, 5.0},               // 171
        {2, 951, QDate(2026, 3, 3), 0, "B2", 1, 50, QVariant(), QVariant()},  // empty discounts: 50
        {3, 952, QDate(2026, 3, 4), 0, "A1", 1, 21, 0.0, 0.0},                // a credit note: -21
        {4, 951, QDate(2026, 3, 5), 1, "V3", 100, 10, 0.0, 0.0},              // cancelled
        {5, 953, QDate(2026, 3, 6), 0, "V3", 1, 1000, 0.0, 0.0},              // a purchase
        {6, 951, QDate(2026, 3, 31), 0, "V3", 1, 1.5, 0.0, 0.0},              // 1.5
        {7, 951, QDate(2026, 2, 10), 0, "B2", 10, 100, 0.0, 0.0},             // February: 1000
        {8, 951, QDate(2026, 4, 1), 0, "A1", 10, 100, 0.0, 0.0},              // April
    };
    for (const L& l : ls)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', 1, ?, 1, 1")),
                     {l.chave, l.tipo, QString::number(l.chave), l.data, l.marca})
            || !executa(db,
                        QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                       "TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS) "
                                       "VALUES (?, 1, ?, ?, ?, 'CLI', 1, ?, ?, ?, ?, ?)"),
                        {l.chave, l.data, l.tipo, QString::number(l.chave), QString::fromLatin1(l.artigo), l.quantidade,
                         l.preco, l.d1, l.d2}))
            return false;
    return true;
}

} // namespace rankingsteste
