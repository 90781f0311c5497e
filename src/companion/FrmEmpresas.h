// The companion program's company maintenance: the list of companies (a grid over the main
// database's list, read through the grid layer) and the details of the chosen one.
#pragma once

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

namespace Janelas {
class Alteracoes;
}

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmEmpresas : public QDialog {
    Q_OBJECT
public:
    explicit FrmEmpresas(QSqlDatabase db, QWidget* parent = nullptr);

    // Columns of the list.
    enum ColunaLista { ColCodigo = 0, ColNome };

    bool carregaLista();
    // Shows a company of the list (offering to delete a list row without details).
    void Abrir(int codigo);
    // A new company; with an unsaved edit, only when the user drops it.
    void Novo();
    bool Gravar();
    void Eliminar();
    int codigoActual() const;

private:
    void limpa();
    QVariantMap leControlos(QString* erro) const;
    void mostra(const QVariantMap& dados);
    void marcaNaLista(int codigo);

    QSqlDatabase m_db;
    Grelhas::Grelha* m_lista;
    Grelhas::ModeloConsulta* m_modeloLista = nullptr;
    QLineEdit* m_codigo;
    QHash<QString, QLineEdit*> m_campos;   // by column name
    QLineEdit* m_cp1;
    QLineEdit* m_cp2;
    QLineEdit* m_localidade;
    QComboBox* m_mesFisco;
    QComboBox* m_regiao;
    // The unsaved edit of the company shown: "Novo", another company of the list and "Sair"
    // (the frame's X and Esc too) ask before dropping it.
    Janelas::Alteracoes* m_alteracoes = nullptr;
    bool m_nova = false;
    // The code of the new company whose last save was left to confirm (-1: none).
    int m_emDuvida = -1;
    bool m_aCarregar = false;
};
