// Shared data of the article statement tests: document types of each movement with the stock
// settings the cases need, two articles, a second warehouse, and documents with their lines
// written straight into the tables.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

namespace extractoteste {

using testsupport::executa;

struct CabExt {
    int chave;
    int tipo;
    QDate data;
    int marca = 0;
    int armS = 1;
    int arm2 = 0;
};

struct LinExt {
    int cab;
    const char* artigo;
    double quantidade, preco;
};

// Types: purchase, sale (both lowering and raising by their settings as the stock card reads
// them), an order without stock effect, a transfer; the closing type 1002 is the company's.
inline bool preparaExt(QSqlDatabase db, const QList<CabExt>& cabs, const QList<LinExt>& linhas)
{
    const struct {
        int cod;
        const char* tipo;
        const char* abrv;
        const char* qtd;
        const char* prm;
    } tipos[] = {{801, "C", "VFA", "A", "A"}, {802, "V", "FAC", "A", "N"}, {808, "N", "ENC", "N", "N"},
                 {806, "T", "TRF", "A", "N"}};
    for (const auto& t : tipos)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                                    "DOC_MOVCCO, DOC_QTDSTK, DOC_VALSTK, DOC_PRMSTK) VALUES (?, ?, ?, ?, 0, 'N', 0, ?, ?, ?)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.abrv), QString::fromLatin1(t.abrv),
                      QString::fromLatin1(t.qtd), QString::fromLatin1(t.qtd), QString::fromLatin1(t.prm)}))
            return false;
    for (const auto& [c, n] : {std::pair{"A1", "Parafuso"}, std::pair{"B2", "Anilha"}})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(c), QString::fromLatin1(n))))
            return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Loja')")))
        return false;
    for (const CabExt& c : cabs)
        if (!executa(db,
                     Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                               QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                              "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, CAMBIO_S, MARCA_S, "
                                                              "MOEDA_S, ARMAZEM_S, ARMAZEM_2"),
                                               QStringLiteral("?, ?, ?, ?, 'CLI', 1, 'Cliente Um', 1, ?, 1, ?, ?")),
                     {c.chave, c.tipo, QString::number(c.chave), c.data, c.marca, c.armS, c.arm2}))
            return false;
    int n = 0;
    for (const LinExt& l : linhas) {
        const CabExt* c = nullptr;
        for (const CabExt& x : cabs)
            if (x.chave == l.cab)
                c = &x;
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                    "PRECO_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, DATA_DOC_LS, TIPO_DOC_LS, ARMAZEM_LS) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 'CLI', 1, ?, ?, ?, ?)"),
                     {l.cab, ++n, QString::fromLatin1(l.artigo), QString::fromLatin1(l.artigo), l.quantidade, l.preco,
                      QString::number(l.cab), c->data, c->tipo, c->armS}))
            return false;
    }
    return true;
}

// The worked case: a closing of 10 at 5.00 on 28 February, a purchase of 4 at 6.00 on 1 March,
// a sale of 3 (closed) on the 10th, a cancelled purchase, a purchase before the closing.
inline bool casoExemplo(QSqlDatabase db)
{
    return preparaExt(db,
                      {{1, 1002, QDate(2026, 2, 28)}, {2, 801, QDate(2026, 3, 1)}, {3, 802, QDate(2026, 3, 10), 2},
                       {4, 801, QDate(2026, 3, 5), 1}, {5, 801, QDate(2026, 1, 10)}},
                      {{1, "A1", 10, 5}, {2, "A1", 4, 6}, {3, "A1", 3, 8}, {4, "A1", 99, 1}, {5, "A1", 7, 1}});
}

} // namespace extractoteste
