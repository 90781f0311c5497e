// Shared data of the commission tests: salesmen (two of one name, one holding a quote), third
// parties with their salesman, a currency of 0 places, and sales documents, their lines and the
// lines of the receipts that settle them, written straight into the tables (cancelled
// documents and rates of 0 that no save would write).
#pragma once

#include "support/DiariosTeste.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace comissoesteste {

using testsupport::executa;

inline bool insere(QSqlDatabase db, const QString& tabela, const QVariantMap& v)
{
    QStringList marcas;
    QVariantList valores;
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    return executa(db,
                   QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabela, QStringList(v.keys()).join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   valores);
}

// The types of the journals, salesmen 1 "Ana", 2 "O'Neil" and 3 "Ana", clients 1 (salesman 1)
// and 2 (salesman 2), the current-account type of invoices, and currency 3 "KZ" of rate 1 and
// 0 places.
inline bool base(QSqlDatabase db)
{
    if (!diariosteste::tipos(db))
        return false;
    const struct {
        int cod;
        const char* nome;
    } vs[] = {{1, "Ana"}, {2, "O'Neil"}, {3, "Ana"}};
    for (const auto& v : vs)
        if (!insere(db, QStringLiteral("vrelvend"), {{QStringLiteral("VENDE_COD"), v.cod}, {QStringLiteral("VENDE_TER"), QString::fromUtf8(v.nome)}}))
            return false;
    for (int c : {1, 2})
        if (!insere(db, QStringLiteral("vrelter"),
                    {{QStringLiteral("TIPOTER"), QStringLiteral("CLI")}, {QStringLiteral("CODTER"), c},
                     {QStringLiteral("NOMETER"), QStringLiteral("Cliente %1").arg(c)}, {QStringLiteral("VENDTER"), c}}))
            return false;
    return insere(db, QStringLiteral("vreldoccco"),
                  {{QStringLiteral("DESCR_COD"), 1901}, {QStringLiteral("DESCR_ABRV"), QStringLiteral("FT")},
                   {QStringLiteral("DESCR_NOME"), QStringLiteral("Facturas")}})
        && insere(db, QStringLiteral("vrelmoe"),
                  {{QStringLiteral("MOEDAS_COD"), 3}, {QStringLiteral("MOEDAS_TER"), QStringLiteral("KZ")},
                   {QStringLiteral("MOEDAS_CAMB"), 1.0}, {QStringLiteral("MOEDAS_ARRD"), 0}});
}

struct Doc {
    int chave;
    int tipo;
    const char* numero;
    int dia;
    int vendedor;
    double iliq;
    double totinc;
    double comv;
    QVariant cambio = 1.0;
    int marca = 0;
    int cliente = 1;
    double dscfin = 0;
    double dsclin = 0;
    double desc1 = 0;
    double desc2 = 0;
};

inline bool documento(QSqlDatabase db, const Doc& d)
{
    return insere(db, QStringLiteral("vrelcabstk"),
                  {{QStringLiteral("CHAVE_CABECALHO"), d.chave}, {QStringLiteral("TIPO_DOC_S"), d.tipo},
                   {QStringLiteral("NRDOC_S"), QString::fromLatin1(d.numero)}, {QStringLiteral("DATA_DOC_S"), QDate(2026, 3, d.dia)},
                   {QStringLiteral("TIPTER_S"), QStringLiteral("CLI")}, {QStringLiteral("NRCLI_S"), d.cliente},
                   {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Cliente %1").arg(d.cliente)},
                   {QStringLiteral("NRVEND_S"), d.vendedor}, {QStringLiteral("COMV_S"), d.comv},
                   {QStringLiteral("ILIQ_TD"), d.iliq}, {QStringLiteral("TOTINC_TD"), d.totinc},
                   {QStringLiteral("DSCFIN_TD"), d.dscfin}, {QStringLiteral("DSCLIN_TD"), d.dsclin},
                   {QStringLiteral("DESC1_S"), d.desc1}, {QStringLiteral("DESC2_S"), d.desc2},
                   {QStringLiteral("CAMBIO_S"), d.cambio}, {QStringLiteral("MARCA_S"), d.marca},
                   {QStringLiteral("MOEDA_S"), 1}});
}

struct Linha {
    int cab;
    int linha;
    const char* codigo;
    const char* designacao;
    double quantidade;
    double preco;
    double comv;
    // A settling line: the current-account type and number of what it settles, and its date.
    int docPago = 0;
    const char* numPago = "";
    int diaPago = 0;
    double medida1 = 0;
    double medida2 = 0;
};

inline bool linha(QSqlDatabase db, const Linha& l)
{
    return insere(db, QStringLiteral("vrellinstk"),
                  {{QStringLiteral("CAB_NUMERO"), l.cab}, {QStringLiteral("CAB_LINHA"), l.linha},
                   {QStringLiteral("CODART_LS"), QString::fromUtf8(l.codigo)},
                   {QStringLiteral("DESIGNACAO_LS"), QString::fromUtf8(l.designacao)},
                   {QStringLiteral("QUANTIDADE_LS"), l.quantidade}, {QStringLiteral("PRECO_LS"), l.preco},
                   {QStringLiteral("COMV_LS"), l.comv}, {QStringLiteral("DOCPAGO_LS"), l.docPago},
                   {QStringLiteral("DOCPAGONUM_LS"), QString::fromLatin1(l.numPago)},
                   {QStringLiteral("DOCPAGODAT_LS"), l.diaPago ? QVariant(QDate(2026, 3, l.diaPago)) : QVariant(QMetaType::fromType<QDate>())},
                   {QStringLiteral("MEDIDA1_LS"), l.medida1}, {QStringLiteral("MEDIDA2_LS"), l.medida2}});
}

} // namespace comissoesteste
