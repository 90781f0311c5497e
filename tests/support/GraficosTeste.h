// The documents of the sales and purchase charts tests, written straight into the tables: the
// listing fixture's third parties and articles, a cash sale, a debit note, an exit, the types of
// third party by kind, and documents from 2023 to 2026 (a cancelled one, a receipt, a purchase,
// rates of 0, empty and 2, empty and integer discounts), for the working date 15 March 2026.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/AnaliseTeste.h"

namespace graficosteste {

using testsupport::executa;

// A document written straight into the tables, with its lines.
struct LinhaGr {
    const char* artigo;
    double quantidade, preco;
    QVariant desc1, desc2, iva;
};
struct CabGr {
    int chave, tipo;
    const char* tipoTer;
    int terceiro, vendedor;
    QDate data;
    double total;
    QVariant cambio;
    int marca;
    QList<LinhaGr> linhas;
};

inline bool prepara(QSqlDatabase db)
{
    if (!listagensteste::preparaTerceiros(db) || !listagensteste::preparaArtigos(db) || !diariosteste::tipos(db))
        return false;
    // A cash sale, a debit note and an exit; the types of third party by kind.
    if (!executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (907, 'V', 'V', 'VD', 'Venda', 0, 'N', 0), "
                                    "(908, 'V', 'D', 'ND', 'Debito', 0, 'N', 0), (909, 'S', 'F', 'SAI', 'Saida', 0, 'N', 0)"))
        || !executa(db, QStringLiteral("DELETE FROM vreltip"))
        || !executa(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES "
                                       "('CLI', 'Clientes', 'C'), ('FOR', 'Fornecedores', 'F')")))
        return false;
    const QVariant nulo;
    const CabGr cs[] = {
        {1, 901, "CLI", 1, 1, QDate(2026, 1, 10), 100, 1.0, 0, {{"A1", 2, 40, nulo, nulo, 25}}},
        {2, 907, "CLI", 1, 1, QDate(2026, 1, 20), 50, 1.0, 0, {{"B2", 1, 40, 0, 0, 25}}},
        {3, 902, "CLI", 2, 2, QDate(2026, 2, 5), 30, 1.0, 0, {{"A1", 1, 24, 0, 0, 25}}},
        // Another currency: the total and the line divided by 2; integer discounts.
        {4, 901, "CLI", 1, 1, QDate(2026, 3, 15), 200, 2.0, 0, {{"A1", 4, 50, 10, nulo, 0}}},
        {5, 901, "CLI", 1, 1, QDate(2026, 3, 16), 999, 1.0, 0, {{"A1", 9, 111, 0, 0, 0}}},   // after the date
        {6, 901, "CLI", 1, 1, QDate(2026, 2, 11), 1000, 1.0, 1, {{"A1", 20, 50, 0, 0, 0}}},  // cancelled
        {7, 903, "CLI", 1, 1, QDate(2026, 1, 10), 77, 1.0, 0, {}},                           // a receipt
        {8, 909, "CLI", 1, 1, QDate(2026, 1, 10), 66, 1.0, 0, {{"A1", 1, 66, 0, 0, 0}}},     // an exit
        {9, 905, "FOR", 1, 0, QDate(2026, 1, 12), 40, 1.0, 0, {{"A1", 1, 40, 0, 0, 0}}},     // a purchase
        {10, 901, "CLI", 1, 1, QDate(2025, 6, 30), 300, 0.0, 0, {{"A1", 3, 100, 0, 0, 0}}},  // rate 0
        {11, 908, "CLI", 3, 2, QDate(2024, 12, 31), 10, nulo, 0, {}},                        // no rate
        {12, 901, "CLI", 1, 1, QDate(2023, 12, 31), 500, 1.0, 0, {{"A1", 5, 100, 0, 0, 0}}}, // before
    };
    for (const CabGr& c : cs) {
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, NRVEND_S, LIQU_TD, CAMBIO_S, "
                                                              "MARCA_S, MOEDA_S"),
                                               QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1")),
                     {c.chave, c.tipo, QString::number(c.chave), c.data, QString::fromLatin1(c.tipoTer), c.terceiro,
                      c.vendedor, c.total, c.cambio, c.marca}))
            return false;
        int n = 0;
        for (const LinhaGr& l : c.linhas)
            if (!executa(db,
                         QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                        "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                        "DESC2_LS, IVA_LS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {c.chave, ++n, c.data, c.tipo, QString::number(c.chave), QString::fromLatin1(c.tipoTer),
                          c.terceiro, QString::fromLatin1(l.artigo), l.quantidade, l.preco, l.desc1, l.desc2, l.iva}))
                return false;
    }
    return true;
}

} // namespace graficosteste
