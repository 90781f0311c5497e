// "Grupos": the family groups edited in place. Each row (code, name, picture file name) is
// written when the user leaves it, and deleted with the grid's delete; the last row of the grid
// is the new-row line. The picture of the current group is shown from the pictures folder; the
// button of an "Imagem" cell chooses a file, of which only the bare name is kept. The rules are
// the groups' service's (data/artigos/Grupos.h).
#pragma once

#include "data/artigos/Grupos.h"
#include "windows/Interfaces.h"

#include <QSet>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmGrupos : public QWidget, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    explicit FrmGrupos(QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmGrupos() override;

    // Reads the groups again in an order.
    void Carrega(Grupos::Ordem ordem);
    // Writes the row when it was edited (new or changed); false when it was refused (the
    // user has been told why).
    bool gravaLinha(int linha);
    // The picture button of a row: the chosen file's bare name goes into the row.
    void escolheImagem(int linha);

    void Novo() override {}
    void Abrir() override {}
    void Eliminar() override {}
    void Gravar() override {}
    void Limpar() override {}

    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }
    // The pictures folder (the installation's "gfx").
    QString pastaImagens() const;
    // The file chooser (a test replaces it): answers the chosen path, empty when cancelled.
    std::function<QString(const QString& pasta)> escolheFicheiro;

    // Controls, named as objectName.
    QLabel* labDoc = nullptr;
    QLabel* imGF = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QPushButton* CmdSair = nullptr;
    QToolButton* imgPrint = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void mostraLinha(int linha);
    void mostraImagem(const QString& nome);
    void garanteLinhaNova();

    QSqlDatabase m_db;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    Grupos::Ordem m_ordem = Grupos::Ordem::Codigo;
    QSet<int> m_alteradas;   // rows edited and not yet written
    bool m_aCarregar = false;
};
