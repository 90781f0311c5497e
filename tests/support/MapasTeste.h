// Data of the tax map tests: six customers (two of one name, one deactivated, two without a
// taxpayer number) and a supplier, with current-account movements of 2025 and 2026 for the
// recapitulative map and document headers of May 2026 for the withholding map, written straight
// into their tables.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "data/letras/Letras.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>
#include <QSqlDatabase>

namespace mapasteste {

using testsupport::executa;

// Customers 1 to 6 (two named "Beta", one deactivated, two without a taxpayer number) and a
// supplier.
inline bool preparaTerceirosMapas(QSqlDatabase db)
{
    struct T {
        const char* tipo;
        int codigo;
        const char* nome;
        const char* contribuinte;
        bool desactivado;
    } const ts[] = {
        {"CLI", 1, "Alfa", "500000003", false}, {"CLI", 2, "Beta", "500000001", false},
        {"CLI", 3, "Gama", "500000002", true},  {"CLI", 4, "Beta", "", false},
        {"CLI", 5, "Delta", "", false},         {"CLI", 6, "Epsilon", "500000009", false},
        {"FOR", 1, "Fornecedor", "500000100", false},
    };
    for (const T& t : ts) {
        Terceiros::Ficha f = testsupport::terceiro(QString::fromLatin1(t.tipo), t.codigo, QString::fromUtf8(t.nome));
        f.contribuinte = QString::fromLatin1(t.contribuinte);
        if (t.desactivado)
            f.desactivado = QDate(2025, 6, 1);
        if (!testsupport::gravaTerceiro(db, f))
            return false;
    }
    return true;
}

// Current-account movements of 2025 and 2026 (working date 15 March 2026): types 1001 (FT) and
// 1003 (NC) are marked for the map, 1 (SI) and the bill type 9001 are not.
inline bool preparaMovimentosMapa(QSqlDatabase db)
{
    if (!preparaTerceirosMapas(db) || !Letras::garanteTiposLetra(db))
        return false;
    const QVariant nulo;
    struct M {
        const char* tipo;
        int codigo;
        QDate data;
        int cdl;
        const char* doc;
        QVariant lado, valor;
    } const ms[] = {
        // Alfa: 600 - 100 = 500.00
        {"CLI", 1, QDate(2026, 1, 1), 1001, "FT 1", 0, 600.0},
        {"CLI", 1, QDate(2026, 3, 15), 1003, "NC 1", 1, 100.0},
        // Beta (2): -500.01, around the other Beta's movements
        {"CLI", 2, QDate(2026, 2, 1), 1003, "NC 2", 1, 300.01},
        {"CLI", 2, QDate(2026, 3, 10), 1003, "NC 3", 1, 200.0},
        // Gama, deactivated: 500.01
        {"CLI", 3, QDate(2026, 3, 15), 1001, "FT 2", 0, 500.01},
        // Beta (4): 10 - 510 = -500.00
        {"CLI", 4, QDate(2026, 2, 15), 1001, "FT 3", 0, 10.0},
        {"CLI", 4, QDate(2026, 2, 20), 1003, "NC 4", 1, 510.0},
        // Delta: a Null side is a debit, a Null value adds 0; the rest never counts.
        {"CLI", 5, QDate(2026, 3, 1), 1001, "FT 4", nulo, 50.0},
        {"CLI", 5, QDate(2026, 3, 2), 1001, "FT 5", 0, nulo},
        {"CLI", 5, QDate(2026, 3, 3), 9001, "L 1", 0, 1000.0},
        {"CLI", 5, QDate(2026, 3, 4), 1, "SI 1", 0, 77.0},
        {"CLI", 5, QDate(2026, 3, 16), 1001, "FT 6", 0, 99.0},
        {"CLI", 5, QDate(2025, 12, 31), 1001, "FT 7", 0, 88.0},
        // Epsilon: nets to 0
        {"CLI", 6, QDate(2026, 1, 10), 1001, "FT 8", 0, 100.0},
        {"CLI", 6, QDate(2026, 1, 11), 1003, "NC 5", 1, 100.0},
        {"FOR", 1, QDate(2026, 3, 3), 1003, "NCF 1", 1, 200.0},
    };
    int n = 0;
    for (const M& m : ms)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                               QStringLiteral("MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, "
                                                              "MV_DO, MV_TRG, MV_VAL"),
                                               QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?")),
                     {++n, QString::fromLatin1(m.tipo), m.codigo, m.data.month(), m.data, m.cdl,
                      QString::fromLatin1(m.doc), m.lado, m.valor}))
            return false;
    return true;
}

// Document headers of May 2026 (working date 17 May): 2 VD, 7 RC, 1 FT, 3 NC, 4 ND, 5 GR.
inline bool preparaDocumentosRetencao(QSqlDatabase db)
{
    if (!preparaTerceirosMapas(db))
        return false;
    struct D {
        int tipoDoc;
        const char* numero;
        QDate data;
        int codigo;
        int marca;
        double retido;
    } const ds[] = {
        {2, "VD 1", QDate(2026, 5, 2), 1, 0, 10},      // Alfa: 15.50
        {7, "RC 1", QDate(2026, 5, 17), 1, 0, 5.5},
        {1, "FT 1", QDate(2026, 5, 3), 1, 0, 99},      // an invoice
        {7, "RC 2", QDate(2026, 5, 4), 1, 0, 0},       // nothing withheld
        {7, "RC 3", QDate(2026, 4, 30), 1, 0, 7},      // before the range
        {7, "RC 4", QDate(2026, 5, 18), 1, 0, 8},      // after it
        {7, "RC 5", QDate(2026, 5, 10), 2, 0, 20},     // Beta (2): 21.00
        {7, "RC 6", QDate(2026, 5, 11), 2, 1, 30},     // cancelled
        {2, "VD 2", QDate(2026, 5, 12), 2, 2, 1},      // closed: counts
        {7, "RC 7", QDate(2026, 5, 11), 4, 0, 3},      // Beta (4): 3.00, between the other Beta's
        {4, "ND 1", QDate(2026, 5, 6), 3, 0, 50},      // Gama: a debit note,
        {3, "NC 1", QDate(2026, 5, 6), 3, 0, 50},      // a credit note
        {5, "GR 1", QDate(2026, 5, 6), 3, 0, 50},      // and a delivery note never count
    };
    int n = 0;
    for (const D& d : ds)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, ValRet"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', ?, ?, 1, 1, ?")),
                     {++n, d.tipoDoc, QString::fromLatin1(d.numero), d.data, d.codigo, d.marca, d.retido}))
            return false;
    return true;
}

} // namespace mapasteste
