// Shared data of the trial balance tests: document types of each movement with the stock
// effects the cases need, a second warehouse, families in groups, customers and suppliers,
// articles, and documents in March 2026 whose lines show each rule (discounts compounded,
// rates of 0 and none, cancelled documents, transfers, opening stock and closing, orders with
// their deliveries), written straight into the tables.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>
#include <QSqlDatabase>
#include <QVariant>
#include <tuple>

namespace balancetesteste {

using testsupport::executa;

struct CabBal {
    int chave;
    int tipo;
    const char* numero;
    QDate data;
    const char* tipoTer;
    int terceiro;
    const char* nome;
    double d1 = 0, d2 = 0;
    QVariant cambio = 1.0;
    int marca = 0;
    int armS = 1;
    int arm2 = 0;
};

struct LinBal {
    int cab;
    const char* artigo;
    double quantidade, preco;
    double d1 = 0, d2 = 0;
    const char* encomenda = "";
};

// Document types of each movement with the stock effects the cases need; warehouses 1 and 2;
// two families in two groups; customers and suppliers; articles (ab1 and AB1 differ only in
// case, AB1 and E5 share a name, C3 has no family, D4 is deactivated, Z9 nets to zero).
inline bool prepara(QSqlDatabase db, const QString& tipoBd)
{
    const struct {
        int cod;
        const char* tipo;
        const char* abrv;
        const char* qtd;
        const char* val;
    } tipos[] = {{801, "C", "VFA", "A", "A"}, {802, "V", "FAC", "S", "S"}, {803, "C", "DEV", "S", "S"},
                 {804, "E", "ENT", "A", "A"}, {805, "S", "SAI", "S", "S"}, {806, "T", "TRF", "A", "A"},
                 {807, "A", "ABE", "A", "A"}, {808, "N", "ENC", "N", "N"}, {809, "V", "GUI", "S", "S"},
                 {810, "N", "ENF", "N", "N"}, {811, "E", "GRF", "A", "A"}, {812, "V", "VDA", "S", "A"},
                 {813, "V", "VNS", "N", "N"}};
    for (const auto& t : tipos)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                                    "DOC_MOVCCO, DOC_QTDSTK, DOC_VALSTK) VALUES (?, ?, ?, ?, 0, 'N', 0, ?, ?)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.abrv), QString::fromLatin1(t.abrv),
                      QString::fromLatin1(t.qtd), QString::fromLatin1(t.val)}))
            return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Loja')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (1, 'Metal'), (2, 'Químicos')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (2, 'Ferragens', 1), "
                                       "(3, 'Tintas', 2)")))
        return false;
    for (const auto& [t, c, n] : {std::tuple{"CLI", 1, "Cliente Um"}, std::tuple{"FOR", 1, "Zeta Fornecedor"},
                                  std::tuple{"FOR", 2, "Alfa Fornecedor"}})
        if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QString::fromLatin1(t), c, QString::fromLatin1(n))))
            return false;
    struct Art {
        const char* codigo;
        const char* nome;
        int familia;
        bool desactivado = false;
    };
    QList<Art> artigos = {{"A1", "Parafuso", 2}, {"AB1", "Anilha", 2},   {"C3", "Zinco", 0},  {"D4", "Descontinuado", 3, true},
                          {"E5", "Anilha", 3},   {"F6", "Prego", 2},     {"Z9", "Zero", 3},   {"G7", "Grampo", 2}};
    // On the server codes compare without case: ab1 is AB1 there.
    if (tipoBd == QLatin1String("sqlite"))
        artigos << Art{"ab1", "Anilha", 2};
    for (const Art& a : artigos) {
        Artigos::Artigo x = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromUtf8(a.nome));
        x.familia = a.familia;
        if (a.desactivado)
            x.desactivado = QDate(2026, 1, 1);
        if (!testsupport::gravaArtigo(db, x))
            return false;
    }
    const QDate m(2026, 3, 1);
    const CabBal cs[] = {
        {1, 801, "1", m.addDays(1), "FOR", 1, "Zeta Fornecedor", 5, 0},          // purchase, 10/10/5
        {2, 802, "1", m.addDays(4), "CLI", 1, "Cliente Um"},                     // sale
        {3, 801, "2", m.addDays(2), "FOR", 2, "Alfa Fornecedor", 0, 0, 0.0},      // rate 0
        {4, 801, "3", m.addDays(6), "FOR", 2, "Alfa Fornecedor", 0, 0, QVariant()},  // no rate
        {5, 812, "2", m.addDays(5), "CLI", 1, "Cliente Um"},                     // sale keeping its value sign
        {6, 801, "4", m.addDays(3), "FOR", 1, "Zeta Fornecedor", 0, 0, 1.0, 1},   // cancelled
        {7, 806, "1", m.addDays(7), "", 0, "", 0, 0, 1.0, 0, 1, 2},              // transfer 1 -> 2
        {8, 806, "2", m.addDays(7), "", 0, "", 0, 0, 1.0, 0, 2, 2},              // transfer within 2
        {9, 807, "1", m.addDays(1), "", 0, ""},                                  // opening stock
        {10, 1002, "1", m.addDays(8), "", 0, ""},                                // stock closing
        {11, 808, "E1", m.addDays(9), "CLI", 1, "Cliente Um"},                   // customer order
        {12, 809, "1", m.addDays(10), "CLI", 1, "Cliente Um"},                   // its delivery
        {13, 809, "2", m.addDays(10), "CLI", 1, "Cliente Um", 0, 0, 1.0, 1},     // a cancelled delivery
        {14, 810, "F1", m.addDays(9), "FOR", 1, "Zeta Fornecedor"},              // supplier order
        {15, 811, "1", m.addDays(11), "FOR", 1, "Zeta Fornecedor"},              // its delivery
        {16, 801, "5", QDate(2026, 2, 28), "FOR", 1, "Zeta Fornecedor"},         // before March
        {17, 801, "6", QDate(2026, 3, 16), "FOR", 1, "Zeta Fornecedor"},         // after the 15th
        {18, 803, "1", m.addDays(3), "FOR", 2, "Alfa Fornecedor"},               // purchase return
        {19, 813, "3", m.addDays(3), "CLI", 1, "Cliente Um"},                    // no stock effect
        {20, 808, "E2", m.addDays(9), "CLI", 1, "Cliente Um"},                   // order without deliveries
    };
    for (const CabBal& c : cs)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, "
                                                              "CAMBIO_S, MARCA_S, MOEDA_S, ARMAZEM_S, ARMAZEM_2"),
                                               QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?")),
                     {c.chave, c.tipo, QString::fromLatin1(c.numero), c.data, QString::fromLatin1(c.tipoTer),
                      c.terceiro, QString::fromLatin1(c.nome), c.d1, c.d2, c.cambio, c.marca, c.armS, c.arm2}))
            return false;
    const LinBal ls[] = {
        {1, "A1", 10, 10, 10, 10},  // 100 x 0.9 x 0.9 x 0.95 = 76.95
        {2, "A1", 4, 25},           // -4, -100
        {3, "C3", 2, 10},           // 20 at rate 1
        {4, "C3", 1, 10},           // 10 at rate 1
        {3, "F6", 10, 10},          // 100
        {5, "F6", 10, 13},          // -10, +130
        {6, "A1", 99, 1},           // cancelled
        {1, "D4", 7, 1},            // deactivated
        {7, "A1", 3, 10},           // transfer out of 1 into 2
        {8, "A1", 2, 10},           // transfer within 2
        {9, "A1", 50, 5},           // opening stock
        {10, "A1", 60, 5},          // closing
        {11, "G7", 5, 20},          // two order lines of one article
        {11, "G7", 5, 20},
        {12, "G7", 7, 20, 0, 0, "E1"},
        {13, "G7", 3, 20, 0, 0, "E1"},
        {14, "G7", 6, 10},
        {15, "G7", 6, 10, 0, 0, "F1"},
        {16, "A1", 1, 1},
        {17, "A1", 1, 1},
        {3, "Z9", 5, 10},
        {18, "Z9", 5, 12},          // Z9 nets to 0 in quantity, -10 in value
        {3, "ab1", 1, 1},
        {3, "AB1", 2, 1},
        {2, "E5", 1, 3},
        {19, "A1", 8, 8},
        {20, "C3", 4, 10},
    };
    int n = 0;
    for (const LinBal& l : ls) {
        const CabBal& c = cs[l.cab - 1];
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                    "PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, DATA_DOC_LS, TIPO_DOC_LS, "
                                    "Encom_LS, ARMAZEM_LS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {l.cab, ++n, QString::fromLatin1(l.artigo), QString::fromLatin1(l.artigo), l.quantidade, l.preco,
                      l.d1, l.d2, QString::fromLatin1(c.tipoTer), c.terceiro, QString::fromLatin1(c.numero), c.data,
                      c.tipo, QString::fromLatin1(l.encomenda), c.armS}))
            return false;
    }
    return true;
}

} // namespace balancetesteste
