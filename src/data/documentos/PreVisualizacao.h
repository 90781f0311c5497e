// A stored commercial or stock document rendered through its document type's layout for the
// screen: the document named by its current-account type (the stock type plus 1000) and its
// number, its rows read in one joined query restricted to its lines.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/ValoresLayout.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace Relatorios {
class Documento;
}

namespace Movimentos {

struct PedidoPreVisualizacao {
    qint32 tipoDocCco = 0;   // the current-account document type: the stock type plus 1000
    QString numero;          // NRDOC_S
    QString pastaLayouts;    // the layouts folder
    // The company's details, copy names and remarks the layout reads; the amount in words is
    // set in the run's own copy of them.
    Movimentos::ValoresLayout valores;
};

struct PreVisualizacao {
    // Nothing to show (a type with no layout, a missing layout file, no header): an empty
    // preview, no failure.
    std::shared_ptr<Relatorios::Documento> documento;
    QString layout;          // DOC_DRIVER of the type
};

// The stock type of a current-account type (1000 less).
inline qint32 tipoStock(qint32 tipoDocCco) { return tipoDocCco - 1000; }

// The run of the document's preview, for the report window helper: the layout, its rows and
// its script object; empty when there is nothing to show (as above). The same conditions and
// failures as preVisualiza, but for those of the run itself.
struct PreparacaoPreVisualizacao {
    std::optional<Relatorios::PreparacaoRelatorio> relatorio;
    QString layout;          // DOC_DRIVER of the type
};
ResultadoDe<PreparacaoPreVisualizacao> preparaPreVisualizacao(QSqlDatabase db, const PedidoPreVisualizacao& pedido);

// Renders the document. The layout's script object reads the company's details and copy names
// from pedido.valores; the amount in words of the document's net total and currency is set
// there before the run. A header without a currency
// name or net total, an unreadable layout or a failed statement is a failure.
ResultadoDe<PreVisualizacao> preVisualiza(QSqlDatabase db, const PedidoPreVisualizacao& pedido);

// The statement of the document's rows, type bound as :tipo and number as :numero.
QString sqlPreVisualizacao();

} // namespace Movimentos
