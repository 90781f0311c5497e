// Shared data of the purchase and sales analysis tests: the listing fixture's third parties and
// articles, a second third party of the name "Bruno", a kind of document that counts zero, and
// document headers and lines written straight into the tables (rates of 0 or empty, a cancelled
// document, lines of an article that does not exist) in 2025 and 2026.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/DiariosTeste.h"
#include "support/ListagensTeste.h"

namespace analiseteste {

using testsupport::executa;

// A document header (and its lines) written straight into the tables: rates of 0 and kinds
// of document that no save writes.
struct LinhaAn {
    const char* artigo;
    double quantidade, preco, desconto1 = 0;
};
struct CabAn {
    int chave, tipo, cliente;
    QDate data;
    double total;
    QVariant cambio = 1.0;
    int marca = 0;
    QList<LinhaAn> linhas = {};
};

inline bool preparaAnalise(QSqlDatabase db)
{
    if (!listagensteste::preparaTerceiros(db) || !listagensteste::preparaArtigos(db) || !diariosteste::tipos(db))
        return false;
    // A second third party of the name "Bruno", and a type of document of no counting kind.
    if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 6, QStringLiteral("Bruno")))
        || !executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                       "DOC_AUTONUM, DOC_MOVCCO) VALUES (906, 'V', 'X', 'OUT', 'Outro', 0, 'N', 0)")))
        return false;
    const CabAn cs[] = {
        {1, 901, 1, QDate(2026, 2, 10), 100, 1.0, 0, {{"A1", 2, 50}}},
        {2, 901, 1, QDate(2026, 3, 5), 50, 0.0, 0, {{"B2", 1, 50}}},          // rate 0: counts as 1
        {3, 902, 2, QDate(2026, 3, 20), 30, 1.0, 0, {{"A1", 1, 30}}},         // a credit note
        {4, 906, 3, QDate(2026, 4, 1), 70, 1.0, 0, {{"V3", 1, 70}}},          // a kind that counts zero
        {5, 901, 1, QDate(2025, 7, 15), 150, 1.0, 0, {{"A1", 3, 50}}},        // the previous year
        {6, 901, 1, QDate(2026, 6, 15), 20, 1.0, 0, {{"A1", 1, 20}}},         // after the period
        {7, 901, 5, QDate(2026, 1, 10), 99.99, QVariant(), 0, {{"ZZ9", 1, 99.99}}},   // no such article
        {8, 901, 6, QDate(2026, 1, 12), 100, 1.0, 0, {}},                     // no lines
        {9, 901, 1, QDate(2026, 2, 11), 1000, 1.0, 1, {{"A1", 20, 50}}},     // cancelled
        {10, 901, 1, QDate(2026, 5, 2), 200, 2.0, 0, {{"A1", 4, 50, 10}}},   // rate 2, a line discount
        {11, 901, 4, QDate(2026, 4, 10), 50, 1.0, 0, {{"B2", 1, 50}}},
        {12, 901, 4, QDate(2025, 4, 10), 150, 1.0, 0, {{"B2", 3, 50}}},
        {13, 905, 1, QDate(2026, 2, 20), 500, 1.0, 0, {{"V3", 5, 100}}},     // a purchase of a customer
    };
    for (const CabAn& c : cs) {
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, TOTINC_TD, CAMBIO_S, MARCA_S, "
                                                              "MOEDA_S, NRVEND_S"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', ?, ?, ?, ?, 1, 2")),
                     {c.chave, c.tipo, QString::number(c.chave), c.data, c.cliente, c.total, c.cambio, c.marca}))
            return false;
        int n = 0;
        for (const LinhaAn& l : c.linhas)
            if (!executa(db,
                         QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                        "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                        "DESC2_LS) VALUES (?, ?, ?, ?, ?, 'CLI', ?, ?, ?, ?, ?, 0)"),
                         {c.chave, ++n, c.data, c.tipo, QString::number(c.chave), c.cliente,
                          QString::fromLatin1(l.artigo), l.quantidade, l.preco, l.desconto1}))
                return false;
    }
    return true;
}

} // namespace analiseteste
