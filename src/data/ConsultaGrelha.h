// The rows of a list for the grid layer: an area service builds the statement of its list
// (statement text and bound values, placeholders "?" in order); FonteConsulta reads it a
// chunk at a time for a Grelhas::ModeloConsulta, with the grid's filters and order.
//
// The statement is wrapped as a common table expression whose columns are renamed c0, c1...,
// so that filters and order name only generated identifiers (quoted by the driver), never
// text from the user or from the statement:
//   WITH grelha (c0, c1, ...) AS (<statement>)
//   SELECT * FROM grelha WHERE <filters> ORDER BY <column>, <its followers>, <key> LIMIT ? OFFSET ?
// Filters are bound conditions built by the dialect (literal text, case and accents ignored).
// A chunk is read by LIMIT/OFFSET (OFFSET ... FETCH on SQL Server). The statement's columns
// must have distinct names on the servers.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QHash>
#include <QSqlDatabase>
#include <optional>

namespace ModBD {

class FonteConsulta : public Grelhas::FonteLinhas {
public:
    // The columns are read at once (an empty read of the statement); a failure there is kept
    // in erro() and every chunk answers it.
    FonteConsulta(const QSqlDatabase& bd, const QString& sql, const QVariantList& valores = {});

    QList<Grelhas::Coluna> colunas() const override { return m_colunas; }
    Grelhas::Bloco bloco(qint64 inicio, int quantidade, const Grelhas::Filtros& filtros,
                         const Grelhas::Ordem& ordem) override;

    // The failure of reading the statement's columns (empty when it was read).
    QString erro() const { return m_erro; }

    // The column that tells rows apart (a key): it follows the sort column in every ORDER BY
    // and orders the rows when no column is chosen, so that chunks neither repeat nor skip
    // rows. -1 (the default): none, and rows keep the statement's own order.
    void defineChave(int coluna) { m_chave = coluna >= 0 ? QList<int>{coluna} : QList<int>{}; }
    // A key of several columns (a document line: its header and its position), in order.
    void defineChave(const QList<int>& colunas) { m_chave = colunas; }
    int chave() const { return m_chave.isEmpty() ? -1 : m_chave.first(); }
    const QList<int>& colunasChave() const { return m_chave; }

    // The columns that follow a sort column in ORDER BY, before the key, in the same direction:
    // the order a list gives each of its columns (by date, then number, then third party).
    void defineDesempate(int coluna, const QList<int>& seguintes) { m_desempates.insert(coluna, seguintes); }

    struct Instrucao {
        QString sql;
        QVariantList valores;
    };
    // The statement of one chunk for a kind, with the wrapped columns already quoted (one per
    // column of the statement). Nothing, and erro, for a filter or order on a column that is
    // not there.
    static std::optional<Instrucao> instrucaoBloco(TipoBD tipo, const QString& sql, const QVariantList& valores,
                                                   const QStringList& colunasCitadas, int chave, qint64 inicio,
                                                   int quantidade, const Grelhas::Filtros& filtros,
                                                   const Grelhas::Ordem& ordem, QString* erro = nullptr);
    // The same with a key of several columns and the columns that follow the sort column.
    static std::optional<Instrucao> instrucaoBloco(TipoBD tipo, const QString& sql, const QVariantList& valores,
                                                   const QStringList& colunasCitadas, const QList<int>& chave,
                                                   const QList<int>& desempate, qint64 inicio, int quantidade,
                                                   const Grelhas::Filtros& filtros, const Grelhas::Ordem& ordem,
                                                   QString* erro = nullptr);
    // The number of rows under the filters (the count a list shows beside its name).
    ResultadoDe<qint64> contaLinhas(const Grelhas::Filtros& filtros) const;
    // Its statement for a kind: nothing, and erro, for a filter on a column that is not there.
    static std::optional<Instrucao> instrucaoContagem(TipoBD tipo, const QString& sql, const QVariantList& valores,
                                                      const QStringList& colunasCitadas,
                                                      const Grelhas::Filtros& filtros, QString* erro = nullptr);
    // The generated name of a wrapped column.
    static QString nomeGerado(int coluna) { return QStringLiteral("c%1").arg(coluna); }

private:
    QSqlDatabase m_bd;
    QString m_sql;
    QVariantList m_valores;
    QList<Grelhas::Coluna> m_colunas;
    QStringList m_citadas;
    QList<int> m_chave;
    QHash<int, QList<int>> m_desempates;
    QString m_erro;
};

} // namespace ModBD
