// Shared data of the profit-margin tests: sales types that subtract stock or not, purchase
// types that alter the average cost price or not, and documents written straight into the
// tables: purchases of A1 through 2026 (discounts, rates of 2, 0 and none, a price of 0, ties on
// one date, a cancelled one) with a sale after each, and customer 2's sales of V3 (never
// purchased) and B2 (fixed cost 10).
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/ListagensTeste.h"

namespace margensteste {

using testsupport::executa;

// Sales type 910 subtracts stock, 911 does not; purchases 920 and 921 alter the average cost
// price, 922 does not.
inline bool tiposMargens(QSqlDatabase db)
{
    const struct {
        int cod;
        const char* tipo;
        const char* qtd;
        const char* prm;
    } ts[] = {{910, "V", "S", "N"}, {911, "V", "N", "N"}, {920, "C", "E", "A"}, {921, "C", "E", "A"},
              {922, "C", "E", "N"}};
    for (const auto& t : ts)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO, DOC_QTDSTK, DOC_PRMSTK) "
                                    "VALUES (?, ?, 'F', ?, ?, 0, 'N', 0, ?, ?)"),
                     {t.cod, QString::fromLatin1(t.tipo), QStringLiteral("T%1").arg(t.cod),
                      QStringLiteral("Tipo %1").arg(t.cod), QString::fromLatin1(t.qtd), QString::fromLatin1(t.prm)}))
            return false;
    return true;
}

struct LinhaM {
    const char* artigo;
    double quantidade, preco, d1 = 0, d2 = 0;
};
struct CabM {
    int chave, tipo;
    const char* numero;
    QDate data;
    int cliente;
    QVariant cambio = 1.0;
    int marca = 0;
    int vendedor = 1;
    QList<LinhaM> linhas = {};
};

// With GUID keys each header's key is a GUID text that sorts the other way round from its number
// (testsupport::chaveTeste): the headers are stored in the order of their numbers all the same.
inline bool grava(QSqlDatabase db, const CabM& c, bool guid = false)
{
    const QVariant chave = testsupport::chaveTeste(c.chave, guid);
    if (!executa(db,
                 Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                           QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                          "TIPTER_S, NRCLI_S, CAMBIO_S, MARCA_S, MOEDA_S, NRVEND_S"),
                                           QStringLiteral("?, ?, ?, ?, 'CLI', ?, ?, ?, 1, ?")),
                 {chave, c.tipo, QString::fromLatin1(c.numero), c.data, c.cliente, c.cambio, c.marca, c.vendedor}))
        return false;
    int n = 0;
    for (const LinhaM& l : c.linhas)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                    "TIPTER_LS, NRCLI_LS, LINHA_DOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                    "DESC2_LS) VALUES (?, ?, ?, ?, ?, 'CLI', ?, ?, ?, ?, ?, ?, ?)"),
                     {chave, ++n, c.data, c.tipo, QString::fromLatin1(c.numero), c.cliente, n,
                      QString::fromLatin1(l.artigo), l.quantidade, l.preco, l.d1, l.d2}))
            return false;
    return true;
}

inline QDate dia(int mes, int d)
{
    return QDate(2026, mes, d);
}

// Purchases of A1 through the year and one sale of it after each; customer 2 buys V3, which
// was never purchased, and B2, whose fixed cost is 10.
inline bool prepara(QSqlDatabase db, bool guid = false)
{
    if (!listagensteste::preparaTerceiros(db) || !listagensteste::preparaArtigos(db) || !tiposMargens(db)
        || !executa(db, QStringLiteral("UPDATE vrelart SET ART_PRCF = 10 WHERE ART_COD = 'B2'")))
        return false;
    const CabM cs[] = {
        {101, 920, "5", dia(1, 10), 1, 1.0, 0, 1, {{"A1", 1, 40}}},
        {102, 920, "6", dia(2, 1), 1, 2.0, 0, 1, {{"A1", 1, 200, 10, 5}}},   // net 85.5
        {103, 920, "7", dia(3, 1), 1, 1.0, 0, 1, {{"A1", 1, 0}}},            // a price of 0
        {104, 921, "1", dia(4, 1), 1, 1.0, 0, 1, {{"A1", 1, 50}}},           // the higher type
        {105, 920, "9", dia(4, 1), 1, 1.0, 0, 1, {{"A1", 1, 30}}},
        {106, 920, "10", dia(4, 1), 1, 1.0, 0, 1, {{"A1", 1, 20}}},          // the highest key
        {107, 920, "9", dia(5, 1), 1, 0.0, 0, 1, {{"A1", 1, 30}}},           // "9" before "10"; rate 0
        {108, 920, "10", dia(5, 1), 1, QVariant(), 0, 1, {{"A1", 1, 20}}},   // no rate
        {109, 920, "11", dia(6, 1), 1, 1.0, 0, 1, {{"A1", 1, 30}}},
        {110, 920, "11", dia(6, 1), 1, 1.0, 0, 1, {{"A1", 1, 25}}},          // same number, lower price
        {111, 920, "12", dia(7, 1), 1, 1.0, 0, 1, {{"A1", 1, 12}, {"A1", 1, 14}}},
        {112, 922, "13", dia(8, 1), 1, 1.0, 0, 1, {{"A1", 1, 999}}},         // does not alter the cost
        {113, 920, "14", dia(9, 1), 1, 1.0, 1, 1, {{"A1", 1, 999}}},         // cancelled
        {114, 920, "15", dia(10, 2), 1, 1.0, 0, 1, {{"A1", 1, 77}}},         // the sale's own day

        {201, 910, "1", dia(1, 5), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {202, 910, "2", dia(1, 10), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {203, 910, "3", dia(2, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {204, 910, "4", dia(3, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {205, 910, "5", dia(4, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {206, 910, "6", dia(5, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {207, 910, "7", dia(6, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {208, 910, "8", dia(7, 15), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {209, 910, "9", dia(10, 1), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {210, 910, "10", dia(10, 2), 1, 1.0, 0, 1, {{"A1", 1, 100}}},
        {211, 910, "11", dia(10, 3), 1, 1.0, 1, 1, {{"A1", 1, 100}}},        // cancelled
        {212, 911, "1", dia(11, 1), 2, 1.0, 0, 2, {{"V3", 2, 100}}},         // never purchased
        {213, 911, "2", dia(11, 2), 2, 2.0, 0, 2, {{"B2", 2, 200, 10, 10}}}, // 81 % of 2 x 100
    };
    for (const CabM& c : cs)
        if (!grava(db, c, guid))
            return false;
    return true;
}

} // namespace margensteste
