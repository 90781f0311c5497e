// "Documento": one stored document rendered through its type's layout in the report viewer,
// with "Exportar" (the export and e-mail dialog) and "&Fechar". The document is given as
// values; the window reads nothing else of its opener. The report runs through the report
// window helper: a failure of the layout or of its rows is told, never an empty page.
#pragma once

#include "data/documentos/PreVisualizacao.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;

namespace Janelas {
class JanelaRelatorio;
}
namespace Relatorios {
class VisorRelatorio;
}

class FrmTerceirosPreview : public QDialog {
    Q_OBJECT
public:
    FrmTerceirosPreview(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido, QWidget* pai = nullptr);

    // Shows the document modally, maximised.
    static void mostra(QWidget* dono, QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido);
    // Shows the document of the working context's preview inputs (its current-account type
    // and number) modally; the inputs are left as the opener set them.
    static void mostraDoContexto(QWidget* dono);
    // The request of the working context's preview inputs.
    static Movimentos::PedidoPreVisualizacao pedidoDoContexto();

    // The viewer is empty when there is nothing to show; the failure of a load, if any.
    Relatorios::VisorRelatorio* visor() const;
    Janelas::JanelaRelatorio* relatorio() const { return m_relatorio; }
    QString erro() const;
    QString layout() const { return sLayout; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void carrega(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido);

    Janelas::JanelaRelatorio* m_relatorio = nullptr;
    QPushButton* CmdEmail = nullptr;
    QPushButton* CmdClose = nullptr;
    QString sLayout;
};
