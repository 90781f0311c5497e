// Helpers of the numbering, posting and saving suites over a company database (the company
// fixture, testsupport::EmpresaTeste): set a document type, add third parties and headers, and
// read counters and movements back. A statement that fails fails the current test.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "data/DialectoExecucao.h"
#include "data/GravacaoDocumento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"

#include <QSqlQuery>
#include <QTest>

namespace testedocs {

using testsupport::consulta;
using testsupport::conta;
using testsupport::valor;

// A document type of the test's own (its code free in the model's content).
inline void defineTipo(QSqlDatabase db, int cod, const QString& autonum, const QVariant& docNum, const QString& ext,
                       const QString& docTipo = QStringLiteral("V"), const QString& docTipo2 = QStringLiteral("F"),
                       int movCco = -1)
{
    if (!testsupport::executa(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = ?"), {cod}))
        return;
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_NUM, DOC_AUTONUM, DOC_EXT, "
                                        "DOC_MOVCCO, DOC_TIPO2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {cod, docTipo, QStringLiteral("Tipo %1").arg(cod), docNum, autonum, ext,
                          movCco < 0 ? cod + 1000 : movCco, docTipo2});
}

inline void defineTerceiro(QSqlDatabase db, const QString& tipo, int cod, int moeda = 1)
{
    Terceiros::Ficha f = testsupport::terceiro(tipo, cod, QStringLiteral("Terceiro %1").arg(cod));
    f.moeda = moeda;
    testsupport::gravaTerceiro(db, f);
}

struct Cabecalho {
    QString sTipoTer = QStringLiteral("CLI");
    int lCodTer = 1;
    double dblTotal = 123.45;
    int iMoeda = 1;
    double dblCambio = 1;
};

// Writer of a header for GravaDocumento: inserts a new one, or updates an existing one.
inline ModBD::EscritorDocumento escritor(int iTipoDoc, const QDate& data, const Cabecalho& c, bool novo = true)
{
    return [=](QSqlDatabase db, const QVariant& chave, const QString& numero) -> Resultado {
        QSqlQuery q(db);
        const bool feito =
            novo ? Dialecto::corre(q,
                                   Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                             QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, "
                                                                            "TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, "
                                                                            "MOEDA_S, CAMBIO_S, LIQU_TD, MARCA_S"),
                                                             QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, 0")),
                                   {chave, data, iTipoDoc, numero, c.sTipoTer, c.lCodTer, c.iMoeda, c.dblCambio, c.dblTotal})
                 : Dialecto::corre(q,
                                   QStringLiteral("UPDATE vrelcabstk SET DATA_DOC_S = ?, TIPO_DOC_S = ?, NRDOC_S = ?, "
                                                  "TIPTER_S = ?, NRCLI_S = ?, MOEDA_S = ?, CAMBIO_S = ?, LIQU_TD = ? "
                                                  "WHERE CHAVE_CABECALHO = ?"),
                                   {data, iTipoDoc, numero, c.sTipoTer, c.lCodTer, c.iMoeda, c.dblCambio, c.dblTotal, chave});
        if (!feito)
            return ModBD::falhaDe(q, db);
        return {};
    };
}

// Inserts a header directly (no numbering, no posting).
inline void insereCabecalho(QSqlDatabase db, const QVariant& chave, int iTipoDoc, const QString& numero,
                            const QDate& data, const Cabecalho& c = {})
{
    const Resultado r = escritor(iTipoDoc, data, c)(db, chave, numero);
    if (!r)
        QTest::qFail(qPrintable(QStringLiteral("header %1: %2").arg(numero, r.texto())), __FILE__, __LINE__);
}

// Makes a statement fail on the kind: every insert into vrelmov, or only those that settle an
// item (MV_NDOC_AB given).
inline Resultado injectaFalhaMovimentos(QSqlDatabase db, bool soLiquidacao)
{
    if (Dialecto::tipoDe(db) == TipoBD::SQLite)
        return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_mov BEFORE INSERT ON vrelmov %1 BEGIN "
                                                        "SELECT RAISE(ABORT, 'falha injectada'); END")
                                             .arg(soLiquidacao ? QStringLiteral("WHEN NEW.MV_NDOC_AB IS NOT NULL") : QString()));
    return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_mov BEFORE INSERT ON vrelmov FOR EACH ROW BEGIN %1 "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'; %2 END")
                                         .arg(soLiquidacao ? QStringLiteral("IF NEW.MV_NDOC_AB IS NOT NULL THEN") : QString(),
                                              soLiquidacao ? QStringLiteral("END IF;") : QString()));
}

inline bool retiraFalhaMovimentos(QSqlDatabase db)
{
    return testsupport::executa(db, QStringLiteral("DROP TRIGGER falha_mov"));
}

} // namespace testedocs
