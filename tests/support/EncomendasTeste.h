// Orders and their deliveries for the order query and the delivery deviations, written straight
// into the documents' tables (cancelled and closed documents, deliveries of other third parties
// and types, and dates that no save would write together).
//
// Customers CLI 1 "Alfa Lda" (zone Norte, salesman Ana) and CLI 2 "O'Brien & Filhos" (no zone);
// supplier FOR 3. Order types 801 "ENC" and 802 "ENF" (both orders), sales 803 "FAC", purchases
// 804 "VFA". Orders, all of CLI 1 unless said:
//   E1/801 (1 Feb 2026, promised 10 Feb, Ana): line 1 A1 10 at 2 less 10% and 50%; line 2 B2 5 at 1;
//          line 3 A1 4 at 2. A1 delivered 12 (F1, 14 Feb, type recorded 801) and 1 (F5, 8 Feb,
//          no type recorded): 13 shared, 10 to line 1 and 3 to line 3. B2: only a cancelled
//          delivery (F2) and a supplier's line (C1) carrying the number: nothing delivered.
//   E1/802 (2 Feb 2026, Ana): A1 7; F5 counts (no type recorded), F1 does not (type 801): 1.
//   E2/801 (1 Mar 2026, closed, no promised date): A1 3, delivered 1 on 5 Jan 2027.
//   E3/801 (5 Mar 2026, CLI 2, promised 4 Mar): B2 2 at 1, delivered 5 in a closed document on
//          4 Mar (early).
//   E4/801 (1 Apr 2026, cancelled, promised 2 Apr): A1 2 at 4 delivered by two equal lines of 1
//          (F6, 5 Apr, type 0: not recorded); B2 3 nothing.
//   E6/801 (1 Dec 2025): out of the period of 2026.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"

#include <QDate>
#include <QSqlDatabase>
#include <QVariant>

namespace encomendasteste {

using testsupport::executa;

struct Cab {
    int chave;
    int tipo;
    const char* numero;
    QDate data;
    const char* tipoTer;
    int codTer;
    const char* nome;
    int marca;
    QVariant dataent;
    int vendedor;
};

struct Lin {
    int cab;
    int linha;
    const char* artigo;
    const char* designacao;
    double qtd;
    double preco;
    double desc1 = 0;
    double desc2 = 0;
    const char* encomenda = nullptr;
    QVariant tipoEncomenda = QVariant();
};

inline bool cabecalho(QSqlDatabase db, const Cab& c)
{
    return executa(db,
                   Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                             QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                            "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, MARCA_S, dataent, "
                                                            "NRVEND_S, CONDPAG_S, LOCAL_DESCARGA_S, MOEDA_S, CAMBIO_S"),
                                             QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 'Armazém Porto', 1, 1")),
                   {c.chave, c.tipo, QString::fromLatin1(c.numero), c.data, QString::fromLatin1(c.tipoTer), c.codTer,
                    QString::fromUtf8(c.nome), c.marca, c.dataent, c.vendedor});
}

inline bool linha(QSqlDatabase db, const Lin& l, const Cab& c)
{
    return executa(db,
                   QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                  "TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                  "DESC2_LS, Encom_LS, Encomt_ls) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {l.cab, l.linha, c.data, c.tipo, QString::fromLatin1(c.numero), QString::fromLatin1(c.tipoTer),
                    c.codTer, QString::fromLatin1(l.artigo), QString::fromUtf8(l.designacao), l.qtd, l.preco, l.desc1,
                    l.desc2, l.encomenda ? QVariant(QString::fromLatin1(l.encomenda)) : QVariant(QMetaType(QMetaType::QString)),
                    l.tipoEncomenda.isValid() ? l.tipoEncomenda : QVariant(QMetaType(QMetaType::Int))});
}

inline bool prepara(QSqlDatabase db)
{
    if (!executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Ana')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODZONATER, VENDTER) VALUES "
                                       "('CLI', 1, 'Alfa Lda', 1, 1), ('CLI', 2, 'O''Brien & Filhos', 0, 0), "
                                       "('FOR', 3, 'Fornecedor Um', 1, 0)")))
        return false;
    const struct {
        int cod;
        const char* tipo;
        const char* tipo2;
        const char* abrv;
    } ts[] = {{801, "N", "E", "ENC"}, {802, "N", "E", "ENF"}, {803, "V", "F", "FAC"}, {804, "C", "F", "VFA"}};
    for (const auto& t : ts)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (?, ?, ?, ?, ?, 0, 'N', 0)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.tipo2), QString::fromLatin1(t.abrv),
                      QString::fromLatin1(t.abrv)}))
            return false;
    const QVariant semData(QMetaType(QMetaType::QDate));
    const Cab cabs[] = {
        {1, 801, "E1", QDate(2026, 2, 1), "CLI", 1, "Alfa Lda", 0, QDate(2026, 2, 10), 1},
        {2, 802, "E1", QDate(2026, 2, 2), "CLI", 1, "Alfa Lda", 0, QDate(2026, 2, 10), 1},
        {3, 801, "E2", QDate(2026, 3, 1), "CLI", 1, "Alfa Lda", 2, semData, 0},
        {4, 801, "E3", QDate(2026, 3, 5), "CLI", 2, "O'Brien & Filhos", 0, QDate(2026, 3, 4), 0},
        {5, 801, "E4", QDate(2026, 4, 1), "CLI", 1, "Alfa Lda", 1, QDate(2026, 4, 2), 0},
        {6, 801, "E6", QDate(2025, 12, 1), "CLI", 1, "Alfa Lda", 0, QDate(2025, 12, 2), 0},
        // Deliveries.
        {10, 803, "F1", QDate(2026, 2, 14), "CLI", 1, "Alfa Lda", 0, semData, 0},
        {11, 803, "F2", QDate(2026, 2, 8), "CLI", 1, "Alfa Lda", 1, semData, 0},
        {12, 804, "C1", QDate(2026, 2, 9), "FOR", 3, "Fornecedor Um", 0, semData, 0},
        {13, 803, "F3", QDate(2027, 1, 5), "CLI", 1, "Alfa Lda", 0, semData, 0},
        {14, 803, "F4", QDate(2026, 3, 4), "CLI", 2, "O'Brien & Filhos", 2, semData, 0},
        {15, 803, "F5", QDate(2026, 2, 8), "CLI", 1, "Alfa Lda", 0, semData, 0},
        {16, 803, "F6", QDate(2026, 4, 5), "CLI", 1, "Alfa Lda", 0, semData, 0},
    };
    for (const Cab& c : cabs)
        if (!cabecalho(db, c))
            return false;
    const Lin lins[] = {
        {1, 1, "A1", "Parafuso", 10, 2, 10, 50},
        {1, 2, "B2", "Porca", 5, 1},
        {1, 3, "A1", "Parafuso", 4, 2},
        {2, 1, "A1", "Parafuso", 7, 2},
        {3, 1, "A1", "Parafuso", 3, 2},
        {4, 1, "B2", "Porca", 2, 1},
        {5, 1, "A1", "Parafuso", 2, 4},
        {5, 2, "B2", "Porca", 3, 1},
        {6, 1, "A1", "Parafuso", 1, 1},
        {10, 1, "A1", "Parafuso", 12, 2, 0, 0, "E1", 801},
        {11, 1, "B2", "Porca", 5, 1, 0, 0, "E1", 801},
        {12, 1, "B2", "Porca", 100, 1, 0, 0, "E1"},
        {13, 1, "A1", "Parafuso", 1, 2, 0, 0, "E2", 801},
        {14, 1, "B2", "Porca", 5, 1, 0, 0, "E3"},
        {15, 1, "A1", "Parafuso", 1, 2, 0, 0, "E1"},
        {16, 1, "A1", "Parafuso", 1, 4, 0, 0, "E4", 0},
        {16, 2, "A1", "Parafuso", 1, 4, 0, 0, "E4", 0},
    };
    for (const Lin& l : lins) {
        const Cab* c = nullptr;
        for (const Cab& x : cabs)
            if (x.chave == l.cab)
                c = &x;
        if (!c || !linha(db, l, *c))
            return false;
    }
    return true;
}

} // namespace encomendasteste
