// Named column arrangements of grids kept in a file of their own beside the program (such as
// "movimentos.dat" for the lines of the document editor): for each name, the grid's columns in
// the order they stand, each with its width and whether it is shown. Several grids share one
// file; the last to save writes it. The file is a small JSON document of ours, written whole
// to a temporary file and moved into place, so that a failed write never leaves half a file.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QHeaderView;

namespace Grelhas {

struct ColunaDisposta {
    int coluna = 0;       // the model's column
    int largura = 0;      // pixels; 0: the grid's own width
    bool visivel = true;
    bool operator==(const ColunaDisposta&) const = default;
};

// The columns in the order they stand in the grid, from left to right.
struct DisposicaoColunas {
    QList<ColunaDisposta> colunas;
    bool operator==(const DisposicaoColunas&) const = default;
};

class FicheiroDisposicoes {
public:
    explicit FicheiroDisposicoes(QString caminho);

    const QString& caminho() const { return m_caminho; }

    // The arrangement kept under the name; nothing when the file or the name is missing, or the
    // file cannot be read as arrangements.
    std::optional<DisposicaoColunas> le(const QString& nome) const;
    // Keeps the arrangement under the name, beside the others in the file (a file that cannot
    // be read is started again). False when it cannot be written.
    bool grava(const QString& nome, const DisposicaoColunas& disposicao) const;
    // Removes the name from the file (nothing to do when it is not there). False when the file
    // cannot be written.
    bool remove(const QString& nome) const;

private:
    QString m_caminho;
};

// The arrangement of a header as it stands: every column in its visual order (a hidden column
// with width 0: it comes back at the grid's own width).
DisposicaoColunas capturaDisposicao(const QHeaderView* cabecalho);
// Puts an arrangement on a header: the columns it names (those the header has) in its order
// from the left, their widths (0 leaves a width) and visibility; other columns stay after them.
void aplicaDisposicao(QHeaderView* cabecalho, const DisposicaoColunas& disposicao);

} // namespace Grelhas
