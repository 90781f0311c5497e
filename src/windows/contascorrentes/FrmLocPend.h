// "Documentos pendentes": the open documents of the entry window's third party, each with its
// first and its open amount; "&Mostra documento" previews the current one, "&Seleciona" writes it
// into the entry window's paid-document fields. Modal.
#pragma once

#include "data/contascorrentes/MovimentosManuais.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class frmCcoMov2;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Movimentos {
struct PedidoPreVisualizacao;
}

class FrmLocPend : public QDialog {
    Q_OBJECT
public:
    FrmLocPend(QSqlDatabase db, frmCcoMov2* entrada, QWidget* pai = nullptr);
    ~FrmLocPend() override;

    void Carrega();
    void MostraDocumento();
    void cmdOk_Click();

    Grelhas::Grelha* grelha() const { return TDBGrid1; }
    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }
    const QList<ContasCorrentes::DocumentoPendente>& pendentes() const { return xaPendentes; }

    // Shows the preview (a test replaces it).
    std::function<void(QWidget*, const Movimentos::PedidoPreVisualizacao&)> preVisualiza;

private:
    QSqlDatabase m_db;
    QPointer<frmCcoMov2> m_entrada;
    QList<ContasCorrentes::DocumentoPendente> xaPendentes;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    Grelhas::Grelha* TDBGrid1 = nullptr;
    QPushButton* cmdMostra = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdSair = nullptr;
};
