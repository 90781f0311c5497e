// Shared data of the tests of the discount listing and of the inactive customers: the third
// parties and articles of ListagensTeste.h, discount scales and conditions of each kind, and
// sales documents of several kinds and years around the working date 2005-06-30.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/ListagensTeste.h"

#include <QDate>

namespace condicoesteste {

// Scales 01 (12.5 %), 02 (5, a lower-case "p"), 03 (an amount of 2), 04 (an amount of 1.5,
// no type). Conditions: CLI 1 its own (01, 03), family Bebidas (02 only, price 3.5), article
// A1 (second scale only, price 1.25), article B2 with price 0; CLI 2 family Vinhos (03);
// CLI 3 family Bebidas (01, 02); FOR 1 its own (01), which shares its code with CLI 1.
inline bool descontos(QSqlDatabase db)
{
    using testsupport::executa;
    if (!listagensteste::preparaTerceiros(db) || !listagensteste::preparaArtigos(db))
        return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES ('01', 'P', 12.5), "
                                    "('02', 'p', 5), ('03', 'V', 2), ('04', '', 1.5)")))
        return false;
    const struct {
        const char* tipo;
        int cod, fam;
        const char* art;
        QVariant t1, t2, f1, f2, a1, a2;
        double preco;
    } ds[] = {
        {"CLI", 1, 0, "", "01", "03", {}, {}, {}, {}, 0},
        {"CLI", 1, 2, "", {}, {}, "02", {}, {}, {}, 3.5},
        {"CLI", 1, 0, "A1", {}, {}, {}, {}, {}, "04", 1.25},
        {"CLI", 1, 0, "B2", {}, {}, {}, {}, "01", {}, 0},
        {"CLI", 2, 3, "", {}, {}, "03", {}, {}, {}, 0},
        {"CLI", 3, 2, "", {}, {}, "01", "02", {}, {}, 0},
        {"FOR", 1, 0, "", "01", {}, {}, {}, {}, {}, 0},
    };
    for (const auto& d : ds)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, "
                                    "DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(d.tipo), d.cod, d.fam, QString::fromLatin1(d.art), d.t1, d.t2, d.f1, d.f2, d.a1,
                      d.a2, d.preco}))
            return false;
    return true;
}

// Document types 911 invoice, 912 credit note, 913 debit note, 914 sale ("V"), 915 purchase.
// Sales of CLI (working date 2005-06-30):
//   1 Álvaro Dias: invoices 2005-03-01 (100) and 2004-05-10 (50), a credit note 2005-05-15 (30);
//   2 Évora Comercial: an invoice 2005-05-01 (70);
//   3 O'Brien Lda: a sale 2005-02-01 (200), a cancelled invoice 2005-05-20 (999), a debit note
//     2003-01-01 (10);
//   5 Bruno: a purchase 2005-01-01; 4 Zeferino: nothing.
inline bool vendas(QSqlDatabase db)
{
    using testsupport::executa;
    if (!listagensteste::preparaTerceiros(db))
        return false;
    const struct {
        int cod;
        const char *tipo, *tipo2, *abrv;
    } ts[] = {{911, "V", "F", "FT"}, {912, "V", "C", "NC"}, {913, "V", "D", "ND"}, {914, "V", "V", "VD"},
              {915, "C", "F", "VFT"}};
    for (const auto& t : ts)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (?, ?, ?, ?, ?, 0, 'N', 0)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.tipo2), QString::fromLatin1(t.abrv),
                      QString::fromLatin1(t.abrv)}))
            return false;
    const struct {
        int tipo, cliente;
        QDate data;
        double valor;
        int marca;
    } cs[] = {{911, 1, QDate(2005, 3, 1), 100, 0},  {911, 1, QDate(2004, 5, 10), 50, 0},
              {912, 1, QDate(2005, 5, 15), 30, 0},  {911, 2, QDate(2005, 5, 1), 70, 0},
              {914, 3, QDate(2005, 2, 1), 200, 0},  {911, 3, QDate(2005, 5, 20), 999, 1},
              {913, 3, QDate(2003, 1, 1), 10, 0},   {915, 5, QDate(2005, 1, 1), 40, 0}};
    int n = 0;
    for (const auto& c : cs) {
        ++n;
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, LIQU_TD, MARCA_S, MOEDA_S, CAMBIO_S"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', ?, ?, ?, 1, 1")),
                     {n, c.tipo, QString::number(n), c.data, c.cliente, c.valor, c.marca}))
            return false;
    }
    return true;
}

} // namespace condicoesteste
