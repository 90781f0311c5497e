/*
 * Shows the rows of a source as a table that grows chunk by chunk. A view asks canFetchMore and
 * then fetchMore, which reads from the number of rows already held and appends what comes. New
 * filters or a new order empty the table and ask for the first chunk before returning. A short
 * chunk or a failed read sets the end flag, which stops further fetching until the next reload.
 */
#include "platform/grelhas/ModeloConsulta.h"

namespace Grelhas {

// The base is initialised before the members, so the columns are taken from fonte while it still
// owns the source; only then is it moved.
ModeloConsulta::ModeloConsulta(std::unique_ptr<FonteLinhas> fonte, QObject* pai)
    : ModeloColunas(fonte ? fonte->colunas() : QList<Coluna>(), pai)
    , m_fonte(std::move(fonte))
{
    Q_ASSERT(m_fonte);
}

ModeloConsulta::~ModeloConsulta() = default;

void ModeloConsulta::defineTamanhoBloco(int linhas)
{
    m_tamanhoBloco = std::max(1, linhas);
}

void ModeloConsulta::defineFiltros(const Filtros& filtros)
{
    // Empty texts filter nothing: they do not count as a change.
    Filtros uteis;
    for (const Filtro& f : filtros)
        if (!f.texto.isEmpty() && f.coluna >= 0 && f.coluna < m_colunas.size())
            uteis << f;
    // After a failure equal filters are not skipped, so setting them again retries the read.
    if (uteis == m_filtros && m_erro.isEmpty())
        return;
    m_filtros = uteis;
    recarrega();
}

void ModeloConsulta::defineOrdem(const Ordem& ordem)
{
    Ordem o = ordem;
    // A column out of range, such as the -1 a view sends for no sorting, becomes the default
    // order.
    if (o.coluna < 0 || o.coluna >= m_colunas.size())
        o = Ordem{};
    m_ordem = o;
    recarrega();
}

void ModeloConsulta::sort(int coluna, Qt::SortOrder direccao)
{
    defineOrdem(Ordem{coluna, direccao});
}

void ModeloConsulta::recarrega()
{
    beginResetModel();
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_fim = false;
    m_erro.clear();
    endResetModel();
    fetchMore({});
}

bool ModeloConsulta::leProximo()
{
    // The count of rows held is the offset of the next chunk: with 256 held, reading resumes at
    // row 256.
    Bloco b = m_fonte->bloco(static_cast<qint64>(m_linhas.size()), m_tamanhoBloco, m_filtros, m_ordem);
    if (!b.ok()) {
        m_erro = b.erro;
        m_fim = true;   // no more attempts until the filters, the order or a reload change
        emit falhou(m_erro);
        return false;
    }
    m_erro.clear();
    // A chunk shorter than asked is the last: 600 rows in chunks of 256 end with one of 88. With
    // exactly 512, a third, empty chunk marks the end.
    if (static_cast<int>(b.linhas.size()) < m_tamanhoBloco)
        m_fim = true;
    // Without rows the inserted range would end before it starts, which Qt does not accept.
    if (b.linhas.empty())
        return true;
    const int primeira = static_cast<int>(m_linhas.size());
    beginInsertRows({}, primeira, primeira + static_cast<int>(b.linhas.size()) - 1);
    m_linhas.reserve(m_linhas.size() + b.linhas.size());
    for (QVariantList& l : b.linhas)
        m_linhas.push_back(std::move(l));
    endInsertRows();
    return true;
}

bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const
{
    return !pai.isValid() && !m_fim;
}

void ModeloConsulta::fetchMore(const QModelIndex& pai)
{
    if (pai.isValid() || m_fim)
        return;
    leProximo();
}

Bloco ModeloConsulta::leBloco(qint64 inicio, int quantidade) const
{
    return m_fonte->bloco(inicio, quantidade, m_filtros, m_ordem);
}

QVariant ModeloConsulta::valor(int linha, int coluna) const
{
    if (linha < 0 || linha >= rowCount() || coluna < 0)
        return {};
    return m_linhas[static_cast<size_t>(linha)].value(coluna);
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

QVariant ModeloConsulta::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount())
        return {};
    const Coluna& c = m_colunas.at(indice.column());
    // Rows are kept as the source gave them; value() answers an invalid QVariant where a row is
    // too short.
    const QVariant v = m_linhas[static_cast<size_t>(indice.row())].value(indice.column());
    switch (papel) {
    case Qt::DisplayRole:
        return textoValor(v, c);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (c.tipo == TipoColuna::Caixa)
            return valorMarcado(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alinhamento(c));
    default:
        return {};
    }
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace Grelhas
