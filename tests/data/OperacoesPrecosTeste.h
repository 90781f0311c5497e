// Fixtures of the price operations' suites: a company whose amounts are in escudos, with
// articles, special prices, discount scales, third parties of several currencies and their
// movements; and another company database file whose prices are imported.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTest>

namespace precosteste {

// The escudo (code 2, 200.482 per euro) becomes the active currency; a third currency, USD (code
// 3, 1.1 per euro), is added.
inline bool moedaEscudo(QSqlDatabase db)
{
    return testsupport::executa(db, QStringLiteral("UPDATE vrelmda SET EURO_ACT = 2, EURO_MDA = 1, EURO_ESC = 2"))
        && testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                                   "VALUES (3, 'USD', 1.1, 2)"));
}

// An article as the price operations find them in older companies: a price may be Null, and
// prices may include VAT (ivaInc), which the article record does not store; written by hand.
inline bool artigo(QSqlDatabase db, const QString& cod, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                   int familia = 1, int iva = 23, int ivaInc = 0)
{
    return testsupport::executa(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_PRC1, ART_PRC2, ART_PRC3, "
                                                   "ART_IVA, ART_IVA_INC) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                {cod, QStringLiteral("Artigo ") + cod, familia, p1, p2, p3, iva, ivaInc});
}

inline bool terceiro(QSqlDatabase db, const QString& tipo, int cod, int moeda)
{
    Terceiros::Ficha f = testsupport::terceiro(tipo, cod, QStringLiteral("Terceiro"));
    f.moeda = moeda;
    return testsupport::gravaTerceiro(db, f);
}

inline bool movimento(QSqlDatabase db, int nr, const QString& tipo, int cod, const QString& doc, const QVariant& valor,
                      const QVariant& aberto = QVariant())
{
    return testsupport::executa(db, Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                                              QStringLiteral("MV_NR, MV_TIPO, MV_COD, MV_CDL, MV_DO, "
                                                                             "MV_TRG, MV_VAL, MV_VALI_AB"),
                                                              QStringLiteral("?, ?, ?, 1001, ?, 0, ?, ?")),
                                {nr, tipo, cod, doc, valor, aberto});
}

// Every amount and currency that a conversion may touch, as one text per row, in key order: what
// a run that fails must leave as it found.
inline QStringList retrato(QSqlDatabase db)
{
    QStringList r;
    const QStringList consultas = {
        QStringLiteral("SELECT ART_COD, ART_PRC1, ART_PRC2, ART_PRC3 FROM vrelart ORDER BY ART_COD"),
        QStringLiteral("SELECT DTE_COD, DTE_ART, DTE_PRECO FROM vreldte ORDER BY DTE_COD, DTE_ART"),
        QStringLiteral("SELECT ESC_COD, ESC_PERC FROM vrelesc ORDER BY ESC_COD"),
        QStringLiteral("SELECT EURO_ACT, EURO_MDA FROM vrelmda"),
        QStringLiteral("SELECT MV_NR, MV_VAL, MV_VALI_AB FROM vrelmov ORDER BY MV_NR"),
        QStringLiteral("SELECT TIPOTER, CODTER, CODMOEDATER FROM vrelter ORDER BY TIPOTER, CODTER"),
        QStringLiteral("SELECT chave, dados FROM param WHERE chave LIKE 'ConversaoEuro%' ORDER BY chave")};
    for (const QString& sql : consultas) {
        auto q = testsupport::consulta(db, sql);
        if (!q) {
            QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
            return {};
        }
        while (q->next()) {
            QStringList campos;
            for (int i = 0; i < q->record().count(); ++i)
            {
                const QVariant v = q->value(i);
                bool numero = false;
                const double d = v.toString().toDouble(&numero);
                campos << (v.isNull() ? QStringLiteral("NULL") : numero ? QString::number(d, 'f', 4) : v.toString());
            }
            r << campos.join(QLatin1Char('|'));
        }
    }
    return r;
}

// A SQLite file with an article table of the company's layout (in write-ahead logging, as the
// program leaves its files), holding the rows given: code, family, first and second price.
struct ArtigoExterno {
    QString codigo;
    int familia;
    QVariant preco1, preco2;
};
inline bool ficheiroExterno(const QString& caminho, const QList<ArtigoExterno>& artigos, bool comArtigos = true)
{
    bool ok = true;
    const QString nome = QStringLiteral("fixture_externa");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        ok = db.open();
        ok = ok && testsupport::executa(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        ok = ok && testsupport::executa(db, comArtigos ? QStringLiteral("CREATE TABLE vrelart (ART_COD TEXT PRIMARY KEY, ART_NOME TEXT, ART_FAM INTEGER, "
                                                      "ART_PRC1 NUMERIC, ART_PRC2 NUMERIC, ART_PRC3 NUMERIC)")
                                     : QStringLiteral("CREATE TABLE outra (x INTEGER)"));
        for (const ArtigoExterno& a : artigos)
            ok = ok && testsupport::executa(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_PRC1, ART_PRC2, "
                                                               "ART_PRC3) VALUES (?, 'Externo', ?, ?, ?, 999)"),
                                            {a.codigo, a.familia, a.preco1, a.preco2});
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

} // namespace precosteste
