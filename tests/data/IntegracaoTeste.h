// Fixtures of the line picker's suites: documents of customer 12 and of others to pick from.
//   key 101: invoice 15 of CLI 12, 2024-02-10, open, order reference "E-7", lines 1 (A1, 2 x 10,
//            discounts 10+5, commission 12,5) and 2 (B2, 1 x 4, discount 10);
//   key 102: invoice "16/A" of CLI 12, 2024-02-12, open, no order reference, line 1 (C3, 3 x 2);
//   key 103: invoice 14 of CLI 12, 2024-02-12, closed (MARCA_S 2), line 1;
//   key 104: invoice 13 of CLI 12, 2024-02-01, cancelled (MARCA_S 1), line 1;
//   key 105: invoice 20 of CLI 40, 2024-02-05, open, line 1.
// With GUID keys the keys are the texts "{...-101}" and so on.
#pragma once

#include "MovimentosTeste.h"

namespace testeintegracao {

inline QVariant chave(int n, bool guid)
{
    if (!guid)
        return n;
    return QStringLiteral("{00000000-0000-0000-0000-000000000%1}").arg(n);
}

inline void insereOrigens(QSqlDatabase db, bool guid)
{
    using testemov::Cabecalho;
    using testemov::Linha;
    const auto cab = [&](int n, const QString& numero, QDate data, int codTer, int marca, const QVariant& encomenda) {
        Cabecalho c;
        c.chave = chave(n, guid);
        c.iTipo = 1;
        c.sNumero = numero;
        c.dData = data;
        c.lCodTer = codTer;
        c.marca = marca;
        c.encomenda = encomenda;
        c.total = 100.0 + n;
        testemov::insereCabecalho(db, c);
    };
    cab(101, QStringLiteral("15"), QDate(2024, 2, 10), 12, 0, QStringLiteral("E-7"));
    cab(102, QStringLiteral("16/A"), QDate(2024, 2, 12), 12, 0, QVariant());
    cab(103, QStringLiteral("14"), QDate(2024, 2, 12), 12, 2, QVariant());
    cab(104, QStringLiteral("13"), QDate(2024, 2, 1), 12, 1, QVariant());
    cab(105, QStringLiteral("20"), QDate(2024, 2, 5), 40, 0, QVariant());

    Linha a1;
    a1.desc1 = 10.0;
    a1.desc2 = 5.0;
    a1.comissao = 12.5;
    testemov::insereLinha(db, chave(101, guid), a1);
    Linha b2;
    b2.iLinha = 2;
    b2.codArt = QStringLiteral("B2");
    b2.designacao = QStringLiteral("Anilha");
    b2.quantidade = 1.0;
    b2.preco = 4.0;
    b2.desc1 = 10.0;
    testemov::insereLinha(db, chave(101, guid), b2);
    Linha c3;
    c3.codArt = QStringLiteral("C3");
    c3.designacao = QStringLiteral("Porca");
    c3.quantidade = 3.0;
    c3.preco = 2.0;
    testemov::insereLinha(db, chave(102, guid), c3);
    for (int n : {103, 104, 105})
        testemov::insereLinha(db, chave(n, guid), Linha{});
    // The lines carry their document's date and number, as a save writes them.
    testemov::corre(db, QStringLiteral("UPDATE vrellinstk SET DATA_DOC_LS = (SELECT DATA_DOC_S FROM vrelcabstk "
                                       "WHERE CHAVE_CABECALHO = vrellinstk.CAB_NUMERO), LINHA_DOC_LS = CAB_LINHA, "
                                       "NRCLI_LS = 12"));
}

inline int marca(QSqlDatabase db, int n, bool guid)
{
    return testemov::valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                           {chave(n, guid)})
        .toInt();
}

} // namespace testeintegracao
