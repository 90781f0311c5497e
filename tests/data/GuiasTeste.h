// Fixtures of the integration of delivery notes: customers CLI 1 "Alfa" (discounts 10 and 5,
// payment terms 2 of 30 days, price level 2), CLI 2 "Beta" and CLI 3 "Gama"; articles A1
// "Parafuso" (23 %, prices 10, 12 and 14, family 1) and B2 "Anilha" (6 %, prices 4, 5 and 6);
// delivery notes (type 5, "(GR ) Guia de Remessa") written by the editor's save, in March 2024:
//   notes[0] CLI 1, 04-03: A1 2 x 10, B2 1 x 4          (slots 23 % then 6 %)
//   notes[1] CLI 1, 06-03: B2 2 x 4, A1 1 x 10          (slots 6 % then 23 %)
//   notes[2] CLI 2, 05-03: A1 3 x 10
//   notes[3] CLI 3, 07-03: B2 5 x 4
// and notes that are no candidates: a cancelled one of CLI 1, a closed one of CLI 2 and one of
// CLI 3 already linked to an invoice. Final documents of type 1 (invoice, series text "/F").
#pragma once

#include "data/documentos/IntegracaoGuias.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

namespace testeguias {

inline constexpr int kGuia = 5;
inline constexpr int kFactura = 1;
inline constexpr int kRecibo = 7;
inline const QDate kDataInt(2024, 3, 31);
inline const QString kTextoGuia = QStringLiteral("(GR ) Guia de Remessa");

struct Guias {
    QList<testsupport::DocumentoTeste> notas;     // the four candidates, in the order above
    testsupport::DocumentoTeste anulada, fechada, ligada;

    QStringList numeros() const
    {
        QStringList n;
        for (const testsupport::DocumentoTeste& d : notas)
            n << d.numeroGuardado;
        return n;
    }
};

inline testsupport::DocumentoTeste nota(qint32 terceiro, QDate data, QList<testsupport::LinhaDocumentoTeste> linhas,
                                        bool guid)
{
    testsupport::DocumentoTeste d{kGuia, data, QStringLiteral("CLI"), terceiro};
    d.linhas = std::move(linhas);
    d.chavesGuid = guid;
    return d;
}

inline bool preparaTerceirosArtigos(QSqlDatabase db)
{
    Terceiros::Ficha alfa = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Alfa"));
    alfa.desconto1 = 10;
    alfa.desconto2 = 5;
    alfa.condicoes = 2;
    alfa.nivelPreco = 2;
    if (!testsupport::gravaTerceiro(db, alfa)
        || !testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Beta")))
        || !testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 3, QStringLiteral("Gama"))))
        return false;
    Artigos::Artigo a1 = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    a1.iva = 23;
    a1.precos = {10, 12, 14};
    a1.familia = 1;
    Artigos::Artigo b2 = testsupport::artigo(QStringLiteral("B2"), QStringLiteral("Anilha"));
    b2.iva = 6;
    b2.precos = {4, 5, 6};
    b2.familia = 1;
    return testsupport::gravaArtigo(db, a1) && testsupport::gravaArtigo(db, b2)
        && testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_EXT = ? WHERE DOC_COD = ?"),
                                {QStringLiteral("/F"), kFactura});
}

inline bool prepara(QSqlDatabase db, bool guid, Guias& g)
{
    using L = testsupport::LinhaDocumentoTeste;
    if (!preparaTerceirosArtigos(db))
        return false;
    const L a1{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23};
    const L b2{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6};
    g.notas = {nota(1, QDate(2024, 3, 4), {a1, b2}, guid),
               nota(1, QDate(2024, 3, 6), {L{QStringLiteral("B2"), QStringLiteral("Anilha"), 2, 4, 6},
                                           L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 10, 23}}, guid),
               nota(2, QDate(2024, 3, 5), {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 3, 10, 23}}, guid),
               nota(3, QDate(2024, 3, 7), {L{QStringLiteral("B2"), QStringLiteral("Anilha"), 5, 4, 6}}, guid)};
    g.anulada = nota(1, QDate(2024, 3, 8), {a1}, guid);
    g.fechada = nota(2, QDate(2024, 3, 8), {a1}, guid);
    g.ligada = nota(3, QDate(2024, 3, 8), {a1}, guid);
    for (testsupport::DocumentoTeste& d : g.notas)
        if (!testsupport::gravaDocumento(db, d))
            return false;
    for (testsupport::DocumentoTeste* d : {&g.anulada, &g.fechada, &g.ligada})
        if (!testsupport::gravaDocumento(db, *d))
            return false;
    const QString marca = QStringLiteral("UPDATE vrelcabstk SET MARCA_S = ? WHERE CHAVE_CABECALHO = ?");
    return testsupport::executa(db, marca, {1, g.anulada.chave}) && testsupport::executa(db, marca, {2, g.fechada.chave})
        && testsupport::executa(db,
                                QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) "
                                               "VALUES (?, ?, ?, ?)"),
                                {kGuia, g.ligada.numeroGuardado, kFactura, QStringLiteral("99/F")});
}

// The choices of a run over March 2024 of CLI 1 to 3, dated kDataInt.
inline IntegracaoGuias::Escolhas escolhas(IntegracaoGuias::Modo modo, int tipoFinal = kFactura)
{
    IntegracaoGuias::Escolhas e;
    e.iTipoOrigem = kGuia;
    e.iTipoFinal = tipoFinal;
    e.sTipoTer = QStringLiteral("CLI");
    e.lDoTerceiro = 1;
    e.lAoTerceiro = 99999999;
    e.dDe = QDate(2024, 3, 1);
    e.dAte = QDate(2024, 3, 31);
    e.dDataInt = kDataInt;
    e.modo = modo;
    return e;
}

inline IntegracaoGuias::Contexto contexto(bool guid)
{
    IntegracaoGuias::Contexto c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.dtAgora = QDateTime(kDataInt, QTime(18, 0));
    return c;
}

} // namespace testeguias
