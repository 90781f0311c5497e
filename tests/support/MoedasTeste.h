// A company whose parties keep their accounts in three currencies: a euro customer (Alfa) with
// an invoice settled in part, bills (one settled in part) and a credit note, open 203,00; a
// dollar customer (Bravo, rate 1,1) with two invoices and a partial receipt; an escudo customer
// (Cabo, Cabo Verde, no decimals, rate 110,265) with an invoice and a partial receipt; sales of
// one article in the three currencies and a credit note. The suites of the totals in one
// currency and of the layouts' update run their reports and letters on it.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/ContasTeste.h"

#include <QDate>
#include <QSqlDatabase>

namespace moedasteste {

using contasteste::Mov;
using testsupport::executa;

inline constexpr int kFt = 1001;   // the model company's invoice, credit note and receipt account types
inline constexpr int kNc = 1003;
inline constexpr int kRc = 1007;
inline constexpr int kLt = 7201;   // bills
inline constexpr int kUsd = 3;
inline constexpr int kCve = 4;

inline const QDate kDia(2026, 3, 10);
inline const QDate kHoje(2026, 3, 31);

inline bool prepara(QSqlDatabase db)
{
    if (!executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES "
                                    "(3, 'USD', 1.1, 2), (4, 'CVE', 110.265, 0)"))
        || !executa(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) VALUES "
                                       "(7201, 'LT', 'Letra', 'N')"))
        || !contasteste::gravaParte(db, {QStringLiteral("CLI"), 1, QStringLiteral("Alfa Lda"), 1})
        || !contasteste::gravaParte(db, {QStringLiteral("CLI"), 2, QStringLiteral("Bravo Inc"), kUsd})
        || !contasteste::gravaParte(db, {QStringLiteral("CLI"), 3, QStringLiteral("Cabo Lda"), kCve}))
        return false;
    const QString cli = QStringLiteral("CLI");
    const auto liq = [&](int nr, int cod, int cdl, const QString& item, double valor) {
        return Mov{nr, cli, cod, kDia.addDays(5), kRc, QStringLiteral("R%1").arg(nr), 1, valor, {}, cdl, item, kDia};
    };
    const Mov movs[] = {
        // Alfa, in euros: invoice 246,00 (60,00 paid), bills 50,00 / 80,00 (30,00 paid) / 40,00,
        // credit note 123,00. Open: 293,00 - 90,00 = 203,00.
        {1, cli, 1, kDia, kFt, QStringLiteral("FT 1"), 0, 246.0},
        liq(2, 1, kFt, QStringLiteral("FT 1"), 60.0),
        {3, cli, 1, kDia, kLt, QStringLiteral("L1"), 0, 50.0},
        {4, cli, 1, kDia, kLt, QStringLiteral("L2"), 0, 80.0},
        liq(5, 1, kLt, QStringLiteral("L2"), 30.0),
        {6, cli, 1, kDia, kLt, QStringLiteral("L3"), 0, 40.0},
        {7, cli, 1, kDia, kNc, QStringLiteral("NC 1"), 1, 123.0},
        // Bravo, in dollars: 203,50 (185,00 EUR) and 32,47 (29,52), 100,00 received (90,91).
        {8, cli, 2, kDia, kFt, QStringLiteral("FT 2"), 0, 203.5},
        {9, cli, 2, kDia, kFt, QStringLiteral("FT 3"), 0, 32.47},
        liq(10, 2, kFt, QStringLiteral("FT 2"), 100.0),
        // Cabo, in escudos: 74.614 (676,68 EUR), 10.000 received (90,69).
        {11, cli, 3, kDia, kFt, QStringLiteral("FT 4"), 0, 74614.0},
        liq(12, 3, kFt, QStringLiteral("FT 4"), 10000.0),
    };
    for (const Mov& m : movs)
        if (!contasteste::insere(db, m))
            return false;

    // Sales of FAR001 in three currencies and a credit note; FAR002 sold in escudos.
    if (!executa(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM) VALUES "
                                    "('FAR001', 'Farinha', 1), ('FAR002', 'Arroz', 1)")))
        return false;
    struct Doc {
        int chave, tipo, cliente, moeda;
        double cambio;
        const char* artigo;
        double quantidade, preco;
    } const docs[] = {
        {1, 1, 1, 1, 1.0, "FAR001", 2, 100.0},          // 200,00
        {2, 3, 1, 1, 1.0, "FAR001", 1, 21.0},           // credit note: -21,00
        {3, 1, 2, kUsd, 1.1, "FAR001", 10, 20.35},      // 203,50 USD: 185,00
        {4, 1, 3, kCve, 110.265, "FAR002", 1, 11026.5}, // 11.026,5 CVE: 100,00
    };
    for (const Doc& d : docs)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', ?, 0, ?, ?")),
                     {d.chave, d.tipo, QString::number(d.chave), kDia, d.cliente, d.moeda, d.cambio})
            || !executa(db,
                        QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                       "TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS) "
                                       "VALUES (?, 1, ?, ?, ?, 'CLI', ?, ?, ?, ?, 0, 0)"),
                        {d.chave, kDia, d.tipo, QString::number(d.chave), d.cliente, QString::fromLatin1(d.artigo),
                         d.quantidade, d.preco}))
            return false;
    return true;
}

} // namespace moedasteste
