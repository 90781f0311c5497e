/*
 * Serves a list's SQL statement to a grid in chunks, filtered and sorted by the server. The
 * constructor first reads the statement's columns with a query that yields no rows, filling two
 * parallel lists: the columns as the grid shows them and the quoted generated names that SQL uses.
 * Static builders then compose statement text and bound values from a server kind alone, while the
 * instance methods run the result on the connection. Placeholders are positional, so each builder
 * must extend the values in the same order as the text. A failed column read stays in m_erro,
 * which is checked before any chunk or count is attempted.
 */
#include "data/ConsultaGrelha.h"

#include "data/DialectoInstrucoes.h"
#include "data/DialectoColacao.h"
#include "data/ResultadoBD.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ModBD {

namespace {

// The type comes from what the driver reports for the field, not from its contents. Anything not
// listed, such as a boolean or a number the driver delivers as text, is treated as Texto.
Grelhas::TipoColuna tipoDoCampo(const QSqlField& campo)
{
    switch (campo.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Grelhas::TipoColuna::Numero;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Grelhas::TipoColuna::Data;
    default:
        return Grelhas::TipoColuna::Texto;
    }
}

QString textoErroBaseDados(const QSqlError& e)
{
    // The server's own message is preferred; text() is the fallback when the server gave none. The
    // result can still be empty, so a caller that takes an empty text as success has to supply its
    // own.
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// The bound conditions of the filters on the wrapped columns, joined by AND (empty: none);
// nothing for a filter on a column that is not there.
std::optional<QString> condicoesFiltros(TipoBD tipo, const QStringList& colunasCitadas, const Grelhas::Filtros& filtros,
                                        QVariantList& valores, QString* erro)
{
    QStringList condicoes;
    for (const Grelhas::Filtro& f : filtros) {
        // An empty filter is skipped before its column is checked, so it never fails, even on a
        // column that does not exist.
        if (f.texto.isEmpty())
            continue;
        // Values of earlier filters may already be in valores when this fails; both builders then
        // drop the whole Instrucao that holds them.
        if (f.coluna < 0 || f.coluna >= colunasCitadas.size()) {
            if (erro)
                *erro = QStringLiteral("Filtro numa coluna que não existe (%1).").arg(f.coluna);
            return std::nullopt;
        }
        condicoes << Dialecto::condicaoTexto(tipo, colunasCitadas.at(f.coluna), f.texto,
                                             f.modo == Grelhas::ModoFiltro::Prefixo, valores);
    }
    return condicoes.join(QStringLiteral(" AND "));
}

} // namespace

FonteConsulta::FonteConsulta(const QSqlDatabase& bd, const QString& sql, const QVariantList& valores)
    : m_bd(bd)
    , m_sql(sql)
    , m_valores(valores)
{
    // The filter functions come with the collation on every connection of the program; a
    // connection opened elsewhere gets them here.
    Dialecto::registaFuncoesTexto(m_bd);

    // The statement's columns, from a read that returns no row.
    QSqlQuery q(m_bd);
    q.setForwardOnly(true);
    // The statement keeps its own column names here, because they become the grid's captions. Its
    // placeholders are still in the text, so its values must be bound even though no row comes
    // back.
    const QString vazia = QStringLiteral("SELECT * FROM (%1) %2 WHERE 1 = 0")
                              .arg(m_sql, Dialecto::citaIdentificador(m_bd, QStringLiteral("grelha")));
    if (!corre(q, vazia, m_valores)) {
        m_erro = textoErroBaseDados(q.lastError());
        // An empty m_erro means the columns were read, so a failure without a message must still
        // leave some text here.
        if (m_erro.isEmpty())
            m_erro = QStringLiteral("Não foi possível ler as colunas da lista.");
        return;
    }
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        Grelhas::Coluna c;
        c.nome = r.fieldName(i);
        c.legenda = c.nome;
        c.tipo = tipoDoCampo(r.field(i));
        m_colunas << c;
        // Kept at the same index as m_colunas: a filter on column 2 names c2, whatever the
        // statement calls that column.
        m_citadas << Dialecto::citaIdentificador(m_bd, nomeGerado(i));
    }
    if (m_colunas.isEmpty())
        m_erro = QStringLiteral("A instrução da lista não devolve colunas.");
}

std::optional<FonteConsulta::Instrucao> FonteConsulta::instrucaoBloco(
    TipoBD tipo, const QString& sql, const QVariantList& valores, const QStringList& colunasCitadas, int chave,
    qint64 inicio, int quantidade, const Grelhas::Filtros& filtros, const Grelhas::Ordem& ordem, QString* erro)
{
    // A negative key becomes an empty list, while 0 is a real key, the first column. No columns
    // follow the sort column in this form.
    return instrucaoBloco(tipo, sql, valores, colunasCitadas, chave >= 0 ? QList<int>{chave} : QList<int>{}, {},
                          inicio, quantidade, filtros, ordem, erro);
}

std::optional<FonteConsulta::Instrucao> FonteConsulta::instrucaoBloco(
    TipoBD tipo, const QString& sql, const QVariantList& valores, const QStringList& colunasCitadas,
    const QList<int>& chave, const QList<int>& desempate, qint64 inicio, int quantidade,
    const Grelhas::Filtros& filtros, const Grelhas::Ordem& ordem, QString* erro)
{
    auto falha = [erro](const QString& t) -> std::optional<Instrucao> {
        if (erro)
            *erro = t;
        return std::nullopt;
    };
    const int n = static_cast<int>(colunasCitadas.size());
    auto valida = [n](int c) { return c >= 0 && c < n; };
    if (n == 0)
        return falha(QStringLiteral("A lista não tem colunas."));
    for (const QString& c : colunasCitadas)
        if (c.isEmpty())
            return falha(QStringLiteral("Nome de coluna inválido."));
    if (quantidade <= 0 || inicio < 0)
        return falha(QStringLiteral("Bloco de linhas inválido."));

    Instrucao r;
    // The statement's own values come first because its placeholders sit inside the WITH, ahead of
    // those of the filters and of the row limits.
    r.valores = valores;
    const QString tabela = Dialecto::citaIdentificador(tipo, QStringLiteral("grelha"));
    // The three texts go in through one arg() call, which replaces all markers in a single pass.
    // With chained calls, a statement containing LIKE '%1' would have that text replaced too.
    r.sql = QStringLiteral("WITH %1 (%2) AS (%3) SELECT * FROM %1")
                .arg(tabela, colunasCitadas.join(QStringLiteral(", ")), sql);

    const std::optional<QString> condicoes = condicoesFiltros(tipo, colunasCitadas, filtros, r.valores, erro);
    if (!condicoes)
        return std::nullopt;
    if (!condicoes->isEmpty())
        r.sql += QStringLiteral(" WHERE ") + *condicoes;

    // The sort column, the columns that follow it, then the key's columns not named yet: all in
    // the sort's direction (ascending when no column is chosen).
    QStringList ordens;
    QList<int> ordenadas;
    // A descending direction counts only with a chosen column; with column -1 the key is sorted
    // ascending.
    const QString direccao = ordem.coluna >= 0 && ordem.direccao == Qt::DescendingOrder ? QStringLiteral(" DESC")
                                                                                       : QStringLiteral(" ASC");
    // Skips repeated columns, which SQL Server refuses in ORDER BY, and silently ignores followers
    // or key columns out of range. Sorting by 2 descending with followers {1, 2} and key {0, 1}
    // gives c2 DESC, c1 DESC, c0 DESC.
    auto acrescenta = [&](int c) {
        if (!valida(c) || ordenadas.contains(c))
            return;
        ordenadas << c;
        ordens << colunasCitadas.at(c) + direccao;
    };
    if (ordem.coluna >= 0) {
        if (!valida(ordem.coluna))
            return falha(QStringLiteral("Ordem por uma coluna que não existe (%1).").arg(ordem.coluna));
        acrescenta(ordem.coluna);
        for (int c : desempate)
            acrescenta(c);
    }
    for (int c : chave)
        acrescenta(c);
    if (!ordens.isEmpty())
        r.sql += QStringLiteral(" ORDER BY ") + ordens.join(QStringLiteral(", "));
    // Must come last, in text and in values. The dialect is told whether an ORDER BY was written
    // because SQL Server accepts OFFSET ... FETCH only after one.
    r.sql += Dialecto::blocoLinhas(tipo, inicio, quantidade, !ordens.isEmpty(), r.valores);
    return r;
}

Grelhas::Bloco FonteConsulta::bloco(qint64 inicio, int quantidade, const Grelhas::Filtros& filtros,
                                    const Grelhas::Ordem& ordem)
{
    if (!m_erro.isEmpty())
        return Grelhas::Bloco::falha(m_erro);
    QString erro;
    // value() answers an empty list for a sort column without defined followers, so only the key
    // then breaks ties.
    const auto instrucao = instrucaoBloco(Dialecto::tipoDe(m_bd), m_sql, m_valores, m_citadas, m_chave,
                                          m_desempates.value(ordem.coluna), inicio, quantidade, filtros, ordem,
                                          &erro);
    if (!instrucao)
        return Grelhas::Bloco::falha(erro);
    QSqlQuery q(m_bd);
    q.setForwardOnly(true);
    if (!corre(q, instrucao->sql, instrucao->valores))
        return Grelhas::Bloco::falha(textoErroBaseDados(q.lastError()));
    Grelhas::Bloco b;
    const int colunas = static_cast<int>(m_colunas.size());
    b.linhas.reserve(static_cast<size_t>(quantidade));
    while (q.next()) {
        QVariantList linha;
        linha.reserve(colunas);
        for (int c = 0; c < colunas; ++c)
            linha << q.value(c);
        b.linhas.push_back(std::move(linha));
    }
    // next() returns false both at the end and on a failure. Without this check a read cut short
    // would pass for a final, shorter chunk; the rows already read are dropped instead.
    if (q.lastError().isValid())
        return Grelhas::Bloco::falha(textoErroBaseDados(q.lastError()));
    return b;
}

// Uses the same WITH and the same conditions as instrucaoBloco, so the count matches the rows that
// the chunks deliver under equal filters. Order and key are left out, since they cannot change a
// count.
std::optional<FonteConsulta::Instrucao> FonteConsulta::instrucaoContagem(TipoBD tipo, const QString& sql,
                                                                        const QVariantList& valores,
                                                                        const QStringList& colunasCitadas,
                                                                        const Grelhas::Filtros& filtros, QString* erro)
{
    if (colunasCitadas.isEmpty() || colunasCitadas.contains(QString())) {
        if (erro)
            *erro = QStringLiteral("A lista não tem colunas.");
        return std::nullopt;
    }
    Instrucao r;
    r.valores = valores;
    const QString tabela = Dialecto::citaIdentificador(tipo, QStringLiteral("grelha"));
    r.sql = QStringLiteral("WITH %1 (%2) AS (%3) SELECT COUNT(*) FROM %1")
                .arg(tabela, colunasCitadas.join(QStringLiteral(", ")), sql);
    const std::optional<QString> condicoes = condicoesFiltros(tipo, colunasCitadas, filtros, r.valores, erro);
    if (!condicoes)
        return std::nullopt;
    if (!condicoes->isEmpty())
        r.sql += QStringLiteral(" WHERE ") + *condicoes;
    return r;
}

ResultadoDe<qint64> FonteConsulta::contaLinhas(const Grelhas::Filtros& filtros) const
{
    if (!m_erro.isEmpty())
        return Resultado::falha(m_erro);
    QString erro;
    const auto instrucao = instrucaoContagem(Dialecto::tipoDe(m_bd), m_sql, m_valores, m_citadas, filtros, &erro);
    if (!instrucao)
        return Resultado::falha(erro);
    QSqlQuery q(m_bd);
    q.setForwardOnly(true);
    // COUNT(*) yields one row even when nothing matches, so a missing row is a failure and not a
    // count of zero.
    if (!corre(q, instrucao->sql, instrucao->valores) || !q.next())
        return falhaDe(q, m_bd);
    return q.value(0).toLongLong();
}

} // namespace ModBD
