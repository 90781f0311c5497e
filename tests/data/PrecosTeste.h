// Fixtures of the line filling and pricing suites over a company (testsupport::EmpresaTeste):
// articles, barcodes, special conditions of third parties, discount levels and past documents
// with one line each. A statement that fails fails the current test.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace testeprecos {

// An article; the values not given are Null.
struct Artigo {
    QString cod;
    QString nome;
    QVariant prc1, prc2, prc3, desc1, desc2, iva, ivaInc, comis, fam, tipoA, prcf{}, desa{}, dtconf{};
};

inline void insereArtigo(QSqlDatabase db, const Artigo& a)
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_PRC1, ART_PRC2, ART_PRC3, ART_DESC1, "
                                        "ART_DESC2, ART_IVA, ART_IVA_INC, ART_COMIS, ART_FAM, TipoA, ART_PRCF, ART_DESA, dtconf) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {a.cod, a.nome, a.prc1, a.prc2, a.prc3, a.desc1, a.desc2, a.iva, a.ivaInc, a.comis, a.fam,
                          a.tipoA, a.prcf, a.desa, a.dtconf});
}

inline void insereCodigoBarras(QSqlDatabase db, const QString& barras, const QString& artigo)
{
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES (?, ?)"), {artigo, barras});
}

// A row of special conditions of a third party: its own (familia 0, no article), a family's or
// an article's.
struct Condicao {
    QString tipoTer = QStringLiteral("CLI");
    int codTer = 0;
    int familia = 0;
    QString artigo;
    QString terd1, terd2, famd1, famd2, artd1, artd2;
    QVariant preco;
};

inline void insereCondicao(QSqlDatabase db, const Condicao& c)
{
    // DTE_ART is never Null: the third party's and the families' rows hold an empty text.
    const QString artigo = c.artigo.isNull() ? QStringLiteral("") : c.artigo;
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, "
                                        "DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {c.tipoTer, c.codTer, c.familia, artigo, c.terd1, c.terd2, c.famd1, c.famd2, c.artd1, c.artd2,
                          c.preco});
}

inline void insereNivel(QSqlDatabase db, const QString& cod, const QString& tipo, double valor)
{
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES (?, ?, ?)"),
                         {cod, tipo, valor});
}

// A past document of one line of the article: header and line with the type, date, currency
// and rate given.
inline void insereDocumento(QSqlDatabase db, int chave, int tipoDoc, const QDate& data, const QString& artigo,
                            double preco, int moeda = 1, double cambio = 1)
{
    testsupport::executa(db,
                         Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                   QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                                  "TIPTER_S, NRCLI_S, MOEDA_S, CAMBIO_S, MARCA_S"),
                                                   QStringLiteral("?, ?, ?, ?, 'FOR', 1, ?, ?, 0")),
                         {chave, tipoDoc, QString::number(chave), data, moeda, cambio});
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, DATA_DOC_LS, "
                                        "CODART_LS, QUANTIDADE_LS, PRECO_LS, IVA_LS) VALUES (?, 1, ?, ?, ?, ?, 1, ?, 23)"),
                         {chave, tipoDoc, QString::number(chave), data, artigo, preco});
}

// A document type of the test's own, of a kind letter, whose lines default to the fixed cost
// price when precoCusto is set.
inline void insereTipo(QSqlDatabase db, int cod, const QString& letra, bool precoCusto)
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_AUTONUM, DOC_QTDSTK, "
                                        "DOC_PRMSTK, doc_preco) VALUES (?, ?, ?, 'N', 'N', 'N', ?)"),
                         {cod, letra, QStringLiteral("Tipo %1").arg(cod), precoCusto ? 1 : 0});
}

inline const QVariant N;   // an empty cell

// The company of the suites: articles A1 (levels 10, 9, 8, family 7), B2 (prices with VAT), C3
// (fixed cost 7.5), D4 (withholding), X9 (deactivated), V5 (verified on 2024-03-10), E7, F8,
// G9, H1; barcodes; past documents; special conditions of customers 5, 6 and 7 and supplier 5.
inline void insereDados(QSqlDatabase db)
{
    insereArtigo(db, {QStringLiteral("A1"), QStringLiteral("Parafuso"), 10.0, 9.0, 8.0, 5.0, 2.0, 23, 0, 3.0, 7, 0});
    insereArtigo(db, {QStringLiteral("B2"), QStringLiteral("Garrafa"), 12.3, N, N, N, N, 0, 23, N, 7, 0});
    insereArtigo(db, {QStringLiteral("C3"), QStringLiteral("Bucha"), 10.0, N, N, N, N, 23, 0, N, 0, 0, 7.5});
    insereArtigo(db, {QStringLiteral("D4"), QStringLiteral("Serviço"), 100.0, N, N, N, N, 23, 0, N, 0, 1});
    insereArtigo(db, {QStringLiteral("X9"), QStringLiteral("Velho"), 1.0, N, N, N, N, 23, 0, N, 0, 0, N, QDate(2020, 1, 1)});
    insereArtigo(db, {QStringLiteral("V5"), QStringLiteral("Contado"), 2.0, N, N, N, N, 23, 0, N, 0, 0, N, N, QDate(2024, 3, 10)});
    insereArtigo(db, {QStringLiteral("E7"), QStringLiteral("Importado"), 50.0, N, N, N, N, 23, 0, N, 0, 0});
    insereArtigo(db, {QStringLiteral("F8"), QStringLiteral("Anilha"), 4.0, N, N, N, 1.0, 23, 0, N, 7, 0});
    insereArtigo(db, {QStringLiteral("G9"), QStringLiteral("Prego"), 1.0, N, N, 0.0, N, 13, 0, N, 0, 0});
    insereArtigo(db, {QStringLiteral("H1"), QStringLiteral("Cola"), 6.0, N, N, N, N, 23, 0, N, 0, 0});
    insereCodigoBarras(db, QStringLiteral("5601234567890"), QStringLiteral("A1"));
    insereCodigoBarras(db, QStringLiteral("5609999999999"), QStringLiteral("X9"));
    insereCodigoBarras(db, QStringLiteral("999"), QStringLiteral("ZZ"));

    // A1 bought at 5 (purchase), sold at 9 later, entered at 6 later still; E7 bought in
    // escudos; C3 bought at 6.
    insereDocumento(db, 1, 11, QDate(2024, 1, 10), QStringLiteral("A1"), 5);
    insereDocumento(db, 2, 1, QDate(2024, 2, 1), QStringLiteral("A1"), 9);
    insereDocumento(db, 3, 21, QDate(2024, 2, 5), QStringLiteral("A1"), 6);
    insereDocumento(db, 4, 11, QDate(2024, 1, 15), QStringLiteral("E7"), 2004.82, 2, 200.482);
    insereDocumento(db, 5, 11, QDate(2024, 1, 20), QStringLiteral("C3"), 6);
    insereTipo(db, 31, QStringLiteral("V"), true);
    insereTipo(db, 32, QStringLiteral("C"), true);
    insereTipo(db, 33, QStringLiteral("T"), false);

    // Customer 5: its own levels A1 and B2, family 7's second level C3, article A1's first
    // level D4 and special price 20, article H1 with no special price. Customer 6: a level that
    // does not exist. Customer 7: a special price in hundredths. Supplier 5: rows of its own.
    Condicao c;
    c.codTer = 5;
    c.terd1 = QStringLiteral("A1");
    c.terd2 = QStringLiteral("B2");
    insereCondicao(db, c);
    c = {};
    c.codTer = 5;
    c.familia = 7;
    c.famd2 = QStringLiteral("C3");
    insereCondicao(db, c);
    c = {};
    c.codTer = 5;
    c.artigo = QStringLiteral("A1");
    c.artd1 = QStringLiteral("D4");
    c.preco = 20.0;
    insereCondicao(db, c);
    c = {};
    c.codTer = 5;
    c.artigo = QStringLiteral("H1");
    c.preco = 0.0;
    insereCondicao(db, c);
    c = {};
    c.codTer = 6;
    c.terd1 = QStringLiteral("Z9");
    insereCondicao(db, c);
    c = {};
    c.codTer = 7;
    c.artigo = QStringLiteral("A1");
    c.preco = 1250.0;
    insereCondicao(db, c);
    c = {};
    c.tipoTer = QStringLiteral("FOR");
    c.codTer = 5;
    c.terd1 = QStringLiteral("D4");
    insereCondicao(db, c);
    c.terd1.clear();
    c.artigo = QStringLiteral("A1");
    c.preco = 99.0;
    insereCondicao(db, c);
    insereNivel(db, QStringLiteral("D4"), QStringLiteral("P"), 10);
    insereNivel(db, QStringLiteral("C3"), QStringLiteral("V"), 1.5);
    insereNivel(db, QStringLiteral("A1"), QStringLiteral("P"), 3);
    insereNivel(db, QStringLiteral("B2"), QStringLiteral("P"), 4);
}

} // namespace testeprecos
