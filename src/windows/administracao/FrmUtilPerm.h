// FrmUtilPerm, "Permissões": for one user at a time, the document types the user sees, the
// create/change/delete operations of five areas (a tick allows, a cross refuses; a click
// changes it) and the companies the user may open. Modal; a white sheet with the
// administrator's password covers every control until the password is accepted, and the save
// takes the same password to the service. Changes not stored ask before another user's rights
// replace them or the window closes.
#pragma once

#include "data/administracao/Permissoes.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Janelas {
class Alteracoes;
}

class FrmUtilPerm : public QDialog {
    Q_OBJECT
public:
    FrmUtilPerm(QSqlDatabase principal, QSqlDatabase empresa, QWidget* pai = nullptr);
    ~FrmUtilPerm() override;

    // Enter in the password box: the gate opens, or "Password incorrecta!".
    void verificaSenha();
    // Shows the stored rights of the user at that index of the list (unsaved changes asked
    // about first: kept, the list goes back to their user).
    void escolheUtilizador(int indice);
    // "Marca Tudo" / "Desmarca Tudo": ticks or unticks every document type.
    void marcaTudo();
    // Changes an area cell (area 0 to 4, operation 0 to 2) between allowed and refused.
    void alternaCelula(int area, int operacao);
    // Stores the rights shown for the chosen user.
    void guardar();

    // The rights as the window shows them.
    Administracao::Permissoes permissoesMostradas() const;
    bool desbloqueada() const { return m_desbloqueada; }

    QWidget* picPas = nullptr;
    QLineEdit* TxtPass = nullptr;
    QComboBox* CmbVend = nullptr;
    QTabWidget* TabF = nullptr;
    QListWidget* Lista = nullptr;
    QPushButton* CmdMarca = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QListWidget* Liste = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdSair = nullptr;

    Grelhas::ModeloMemoria* modeloGrid() const { return m_modelo.get(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void carrega();

    QSqlDatabase m_principal;
    QSqlDatabase m_empresa;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    QPixmap m_fundo;
    QString m_senha;   // the accepted password, for the save
    bool m_desbloqueada = false;
    int m_indiceMostrado = -1;   // the entry of CmbVend whose rights are shown
    Janelas::Alteracoes* m_alteracoes = nullptr;   // the changes since they were read or stored
};
