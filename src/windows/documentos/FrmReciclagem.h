// FrmReciclagem, "Reciclagem": the cancelled documents of the company, for the administrator,
// and their deletion for good. An MDI child; "Eliminar" on its toolbar, the Delete key and the
// main window's record toolbar delete the document of the current row after a question, and the
// list is read again.
#pragma once

#include "windows/Interfaces.h"

#include <QSqlDatabase>
#include <QWidget>
#include <memory>

class QAction;
class QToolBar;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmReciclagem : public QWidget, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    FrmReciclagem(QSqlDatabase db, QString perfil, QWidget* pai = nullptr);
    ~FrmReciclagem() override;

    // Clears and reads the list again.
    void Carrega();
    // Deletes for good the document of the current row, after the question.
    void Eliminar() override;

    // The record toolbar: only "Eliminar" acts here.
    void Novo() override {}
    void Abrir() override {}
    void Gravar() override {}
    void Limpar() override {}

    Grelhas::Grelha* Grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* accaoEliminar = nullptr;

    // The rows shown (the model's, after the last load).
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

private:
    QSqlDatabase m_db;
    QString m_perfil;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
};
