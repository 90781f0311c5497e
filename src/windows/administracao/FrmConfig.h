// FrmConfig, "Configuração de dados": the columns of the document header table, with their
// type, size and the size of their value in one stored header, and the adding and dropping of
// the company's own columns (names beginning with "x"), which the document editor shows in its
// "Avançadas" dialog. Modal, for the administrator; the list is read again after every change.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmConfig : public QDialog {
    Q_OBJECT
public:
    FrmConfig(QSqlDatabase db, QString perfil, QWidget* pai = nullptr);
    ~FrmConfig() override;

    // Reads the columns again.
    void Carrega();
    // Adds the column of the fields below the list.
    void Adicionar();
    // Drops the column of the current row, after the question.
    void Eliminar();
    // Chooses a type: "Tamanho" takes its size (typed only for "Texto").
    void escolheTipo(int indice);

    Grelhas::Grelha* Grid = nullptr;
    QLabel* lblTitulo = nullptr;
    QLineEdit* txtNome = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* txtTamanho = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdEliminar = nullptr;
    QPushButton* cmdSair = nullptr;

    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

private:
    void mostraLinha(int linha);

    QSqlDatabase m_db;
    QString m_perfil;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
};
