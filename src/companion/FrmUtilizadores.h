// The companion program's user maintenance: a grid of the users (code, name, password, group)
// over the main database, held in memory and edited in place; "Gravar" writes them all at once.
// An unsaved change of the grid (a cell still being typed in too) is not dropped by "Sair", Esc
// or the frame's X without the question every window asks.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;

namespace Janelas {
class Alteracoes;
}

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmUtilizadores : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilizadores(QSqlDatabase db, QWidget* parent = nullptr);

    // Columns of the grid: the four shown, then the new password typed (kept aside, never
    // shown) and whether the row is new (its code may then be typed).
    enum Coluna { ColCodigo = 0, ColNome, ColPassword, ColGrupo, ColNovaPassword, ColNova };

    bool carrega();
    bool Novo();
    void Eliminar();
    bool Gravar();
    bool alterado() const;

    Grelhas::Grelha* grelha() const { return m_grelha; }

private:
    // Whether the row may go: the administrator stays; any other user goes once confirmed.
    bool podeEliminar(int linha);

    QSqlDatabase m_db;
    Grelhas::Grelha* m_grelha;
    Grelhas::ModeloMemoria* m_modelo;
    QPushButton* m_novo;
    QPushButton* m_eliminar;
    QPushButton* m_gravar;
    QPushButton* m_sair;
    // The grid's changes not yet written: rows added, edited or removed.
    Janelas::Alteracoes* m_alteracoes = nullptr;
    bool m_aCarregar = false;
};
