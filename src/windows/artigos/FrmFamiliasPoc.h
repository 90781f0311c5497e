// "Famílias contabilidade": the accounting accounts of every article family in one grid (code
// and name read-only, the four account columns editable, rows deletable), saved together by
// "&Guardar" or the record band's save; closing with unsaved edits asks first. The rules are
// the accounts' service's (data/artigos/ContasFamilias.h).
#pragma once

#include "data/artigos/ContasFamilias.h"
#include "windows/Interfaces.h"

#include <QSqlDatabase>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmFamiliasPoc : public QWidget, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    explicit FrmFamiliasPoc(QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmFamiliasPoc() override;

    // Fills the grid from the database.
    void Carrega();
    // Rewrites the accounts from the grid, in the grid's order.
    void Gravar() override;
    void Novo() override {}
    void Abrir() override {}
    void Eliminar() override {}
    void Limpar() override {}

    // The rows as the grid shows them (its order).
    QList<ContasFamilias::Linha> linhas() const;
    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

    bool bAlterado = false;

    // Controls, named as objectName.
    QLabel* labDoc = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdSair = nullptr;
    QToolButton* imgPrint = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();

    QSqlDatabase m_db;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
};
