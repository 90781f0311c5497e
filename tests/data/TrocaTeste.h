// Fixtures of the data exchange suites: the import's context for the test's user, the company's
// exchanged tables emptied, a file written, and the company's rows as they stand (every column
// of every row, keys and counters too), to tell that a refused import changed nothing.
#pragma once

#include "base/ModMain.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/Esquema.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

namespace testetroca {

inline ExportacaoDados::ContextoImportacao contexto(const testsupport::EmpresaTeste& e)
{
    ExportacaoDados::ContextoImportacao c;
    c.iCodUtil = ModMain::ctx().iCodUtil;
    c.bChavesGuid = e.chavesGuid();
    return c;
}

// A row for each kind of database and key form: tipo, guid.
inline void linhasTiposEChaves()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        QTest::newRow(qPrintable(t + QStringLiteral(" numeradas"))) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral(" guid"))) << t << true;
    }
}

inline void esvazia(QSqlDatabase db)
{
    for (const QString& t : ExportacaoDados::tabelas())
        testsupport::executa(db, QStringLiteral("DELETE FROM ") + t);
}

inline bool escreve(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// Every row of the exchanged tables and of the numbering counters, each value with its column
// (Null told from an empty text), sorted within each table.
inline QStringList instantaneo(QSqlDatabase db)
{
    QStringList r;
    for (const QString& t : ExportacaoDados::tabelas() + QStringList{QStringLiteral("vreldocstk"), QStringLiteral("vreldocnum")}) {
        ResultadoDe<QSqlQuery> q = testsupport::consulta(db, QStringLiteral("SELECT * FROM ") + t);
        if (!q)
            return {QStringLiteral("falhou: ") + q.texto()};
        QStringList linhas;
        while (q->next()) {
            const QSqlRecord rec = q->record();
            QStringList valores;
            for (int i = 0; i < rec.count(); ++i)
                valores << rec.fieldName(i) + QLatin1Char('=')
                               + (q->isNull(i) ? QStringLiteral("<nulo>") : QLatin1Char('"') + q->value(i).toString() + QLatin1Char('"'));
            linhas << t + QLatin1Char(':') + valores.join(QLatin1Char('|'));
        }
        linhas.sort();
        r << linhas;
    }
    return r;
}

// Every row of an exchanged table as text, its key left out (a line shows its header's type and
// number in place of the header's key), sorted. The change counters are left out too: the import
// takes each item a settling row settles, as a receipt does, which raises the item's counter.
// With semDaEmpresa, a header's save mark is left out as well: the columns the company keeps for
// itself, which the import writes as a new document's save does.
inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela, bool semDaEmpresa);
inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela)
{
    return linhasSemChaves(db, tabela, false);
}
// The rows as the import stores them from another company's file.
inline QStringList linhasDaTroca(QSqlDatabase db, const QString& tabela)
{
    return linhasSemChaves(db, tabela, true);
}

inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela, bool semDaEmpresa)
{
    QString sql = QStringLiteral("SELECT t.* FROM %1 t").arg(tabela);
    QString chave = tabela == QLatin1String("vrelcabstk") ? QStringLiteral("CHAVE_CABECALHO") : QStringLiteral("MV_NR");
    if (tabela == QLatin1String("vrellinstk")) {
        sql = QStringLiteral("SELECT h.TIPO_DOC_S AS h_tipo, h.NRDOC_S AS h_numero, t.* FROM vrellinstk t "
                             "LEFT JOIN vrelcabstk h ON h.CHAVE_CABECALHO = t.CAB_NUMERO");
        chave = QStringLiteral("CAB_NUMERO");
    }
    ResultadoDe<QSqlQuery> q = testsupport::consulta(db, sql);
    if (!q)
        return {QStringLiteral("falhou: ") + q.texto()};
    QStringList r;
    while (q->next()) {
        QStringList valores;
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i) {
            // Keys and the creation order belong to the company that stored the rows.
            if (rec.fieldName(i).compare(chave, Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kContadorMovimento), Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kOrdemCabecalho), Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kOrdemMovimento), Qt::CaseInsensitive) == 0)
                continue;
            if (semDaEmpresa
                && (rec.fieldName(i).compare(QLatin1String(Esquema::kContadorCabecalho), Qt::CaseInsensitive) == 0
                    || rec.fieldName(i).compare(QLatin1String(Esquema::kMarcaGravacao), Qt::CaseInsensitive) == 0))
                continue;
            valores << rec.fieldName(i) + QLatin1Char('=') + (q->isNull(i) ? QStringLiteral("<nulo>") : q->value(i).toString());
        }
        r << valores.join(QLatin1Char('|'));
    }
    r.sort();
    return r;
}

} // namespace testetroca
