// "Documento": one stored document rendered through its type's layout in the report viewer,
// with "Exportar" (the export and e-mail dialog) and "&Fechar". The document is given as
// values; the window reads nothing else of its opener.
#pragma once

#include "data/documentos/PreVisualizacao.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;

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
    Relatorios::VisorRelatorio* visor() const { return ARV; }
    QString erro() const { return m_erro; }
    QString layout() const { return sLayout; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void carrega(QSqlDatabase db, const Movimentos::PedidoPreVisualizacao& pedido);
    void CmdEmail_Click();

    Relatorios::VisorRelatorio* ARV = nullptr;
    QPushButton* CmdEmail = nullptr;
    QPushButton* CmdClose = nullptr;
    QString sLayout;
    QString m_erro;
};
