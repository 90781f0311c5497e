// A table model over a row source (FonteLinhas), read in chunks: the model holds the rows
// fetched so far and asks the source for the next chunk only when a view needs it
// (canFetchMore/fetchMore). Changing the filters or the order starts again from the first
// chunk, which is read at once, so that the failure of a bad filter is known on return.
// The model is read-only; its cells show values by their column's kind.
#pragma once

#include "platform/grelhas/FonteLinhas.h"
#include "platform/grelhas/ModeloColunas.h"

#include <memory>

namespace Grelhas {

class ModeloConsulta : public ModeloColunas {
    Q_OBJECT
public:
    explicit ModeloConsulta(std::unique_ptr<FonteLinhas> fonte, QObject* pai = nullptr);
    ~ModeloConsulta() override;

    FonteLinhas& fonte() const { return *m_fonte; }

    // Rows asked of the source at a time (at least 1; 256 by default).
    void defineTamanhoBloco(int linhas);
    int tamanhoBloco() const { return m_tamanhoBloco; }

    // Filters and order; a change reads the first chunk again.
    void defineFiltros(const Filtros& filtros);
    const Filtros& filtros() const { return m_filtros; }
    void defineOrdem(const Ordem& ordem);
    const Ordem& ordem() const { return m_ordem; }
    // Reads the first chunk again with the same filters and order.
    void recarrega();

    // The failure of the last read, empty after a read that worked.
    QString erro() const { return m_erro; }
    // Every row that passes the filters is held.
    bool completo() const { return m_fim; }

    // The stored value of a cell (rows held only).
    QVariant valor(int linha, int coluna) const;

    // Rows beyond those held, read with the current filters and order and not kept (printing
    // a long list streams them chunk by chunk).
    Bloco leBloco(qint64 inicio, int quantidade) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;
    // Sorting asked by a view: the order of the source.
    void sort(int coluna, Qt::SortOrder direccao = Qt::AscendingOrder) override;

signals:
    // A read failed; the rows held stay as they were.
    void falhou(const QString& erro);

private:
    bool leProximo();

    std::unique_ptr<FonteLinhas> m_fonte;
    std::vector<QVariantList> m_linhas;
    Filtros m_filtros;
    Ordem m_ordem;
    int m_tamanhoBloco = 256;
    bool m_fim = false;
    QString m_erro;
};

} // namespace Grelhas
