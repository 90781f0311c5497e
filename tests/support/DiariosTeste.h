// Shared data of the journal tests: document types of each kind and movement, and document
// headers with their amounts, VAT buckets, rate and mark written straight into the headers'
// table (cancelled documents, rates of 0 and bucket layouts that no save would write).
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

namespace diariosteste {

using testsupport::executa;

// One VAT bucket as a header stores it: base, rate and tax, for example 50 at 6 % with 3. The tax
// is written as given; nothing here computes it from the other two.
struct Balde {
    double inc, tx, iva;
};

// The lists below fill this by position, so a field added in the middle shifts the values after
// it.
struct CabDiario {
    int chave;
    int tipo;
    const char* numero;
    // Day of March 2026, so 1 to 31; another value gives an invalid date.
    int dia;
    double iliq;
    double liqu;
    QList<Balde> baldes;
    // A QVariant rather than a double, so that a header can hold a Null rate as well as 0.
    QVariant cambio = 1.0;
    int marca = 0;
    double dsclin = 0;
    double totiva = 0;
    int moeda = 1;
    int cliente = 1;
    const char* nome = "Cliente Um";
};

inline bool tipos(QSqlDatabase db)
{
    const struct {
        int cod;
        const char* tipo;
        const char* tipo2;
        const char* abrv;
        const char* nome;
    } ts[] = {{901, "V", "F", "FAC", "Factura"},
              {902, "V", "C", "NC", "Nota de crédito"},
              {903, "V", "R", "REC", "Recibo"},
              {904, "B", "R", "LQ", "Liquidação"},
              {905, "C", "F", "VFA", "Compra"}};
    // Stops at the first failed insert; the types already inserted stay unless the caller rolls
    // back.
    for (const auto& t : ts)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (?, ?, ?, ?, ?, 0, 'N', 0)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.tipo2), QString::fromLatin1(t.abrv),
                      QString::fromUtf8(t.nome)}))
            return false;
    return true;
}

inline bool cabecalho(QSqlDatabase db, const CabDiario& c)
{
    QString colunas = QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, NRCLI_S, NOME_CLIENTE_S, "
                                     "ILIQ_TD, LIQU_TD, DSCFIN_TD, DSCLIN_TD, TOTIVA_TD, CAMBIO_S, MARCA_S, MOEDA_S");
    // Same order as colunas, since the values are bound by position; a column added above needs
    // its value here.
    QVariantList v{c.chave,       c.tipo,  QString::fromLatin1(c.numero), QDate(2026, 3, c.dia), QStringLiteral("CLI"),
                   c.cliente,     QString::fromUtf8(c.nome), c.iliq, c.liqu, 0.0, c.dsclin, c.totiva, c.cambio,
                   c.marca,       c.moeda};
    // Buckets are numbered from 1 and only those given are named, the rest keeping the column
    // defaults. Three buckets add nine columns to the fixed 15, so 24 values.
    for (int b = 0; b < c.baldes.size(); ++b) {
        colunas += QStringLiteral(", TBINC_TD_%1, TBTAX_TD_%1, TBIVA_TD_%1").arg(b + 1);
        v << c.baldes[b].inc << c.baldes[b].tx << c.baldes[b].iva;
    }
    // One marker per value, counted after the buckets are appended.
    QString marcas;
    for (int i = 0; i < v.size(); ++i)
        marcas += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return executa(db, Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"), colunas, marcas), v);
}

inline bool documentos(QSqlDatabase db)
{
    // Keys follow the text order of the invoice numbers (1, 10, 100, 1000, 2), which differs from
    // their numeric order. Key 2 has rate 6 in two separate buckets: 3 + 23 + 0.6 of tax on 160
    // gives 186.6. Key 3 has rate 0 and key 4 has mark 1.
    const CabDiario cs[] = {
        {1, 901, "1", 2, 100, 123, {{100, 23, 23}}},
        {2, 901, "10", 3, 160, 186.6, {{50, 6, 3}, {100, 23, 23}, {10, 6, 0.6}}},
        {3, 901, "100", 4, 80, 98.4, {{80, 23, 18.4}}, 0.0},
        {4, 901, "1000", 5, 500, 615, {{500, 23, 115}}, 1.0, 1},
        {5, 901, "2", 6, 5, 6.15, {{5, 23, 1.15}}},
        {6, 902, "1", 7, 40, 49.2, {{40, 23, 9.2}}},
        {7, 903, "1", 8, 0, 200, {{0, 23, 0}}, 1.0, 0, 5, 1.15},
        {8, 905, "1", 9, 1000, 1230, {{1000, 23, 230}}},
    };
    for (const CabDiario& c : cs)
        if (!cabecalho(db, c))
            return false;
    return true;
}

inline bool documentosTerceiros(QSqlDatabase db)
{
    // Key 13 totals 20048.2 at rate 200.482, which is 100 once divided by the rate; key 15 has a
    // Null rate.
    CabDiario cs[] = {
        {11, 901, "1", 2, 100, 123, {{100, 23, 23}}},
        {12, 902, "1", 3, 40, 49.2, {{40, 23, 9.2}}},
        {13, 901, "2", 4, 16296.74, 20048.2, {{16296.74, 23, 3751.46}}, 200.482},
        {14, 901, "3", 5, 500, 615, {{500, 23, 115}}, 1.0, 1},
        {15, 901, "4", 6, 10, 12.3, {{10, 23, 2.3}}, QVariant()},
    };
    // Set by index because these fields come after defaulted ones; reordering the list above would
    // move them to other documents.
    cs[2].moeda = 2;
    cs[2].cliente = 2;
    // The apostrophe would end a quoted SQL literal; cabecalho binds the name, so it is stored
    // intact.
    cs[2].nome = "O'Brien Lda";
    cs[3].cliente = 2;
    cs[3].nome = "O'Brien Lda";
    cs[4].cliente = 3;
    cs[4].nome = "Zeferino";
    for (const CabDiario& c : cs)
        if (!cabecalho(db, c))
            return false;
    return true;
}

} // namespace diariosteste
