// Printing a grid through the report engine: a title and the column captions at the top of
// every page, one printed row per grid row, "Página N de M" at the foot. The rows stream
// from a reader, so that a long list is never held whole (neither by the grid nor here).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Relatorios {
class Documento;
}

namespace Grelhas {

struct ColunaImpressa {
    QString legenda;
    int largura = 100;                                   // pixels on screen (15 twips each)
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool numero = false;   // a column of numbers: each printed as a number, the text it reads as
};

// Reads the next printed row into textos (one text per printed column): true for a row,
// false at the end of the rows or on a failure (with erro set).
using LeitorLinhas = std::function<bool(QStringList& textos, QString& erro)>;

// Runs the report: the page turns to landscape when the columns are wider than a portrait
// page, and the columns shrink in proportion when they are wider still. Nothing, and erro,
// on failure.
std::shared_ptr<Relatorios::Documento> documentoGrelha(const QString& titulo, const std::vector<ColunaImpressa>& colunas,
                                                       const LeitorLinhas& leitor, QString* erro = nullptr);

} // namespace Grelhas
