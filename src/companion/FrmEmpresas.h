// The companion program's company maintenance: the list of companies and the details of the
// chosen one over the main database.
#pragma once

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class FrmEmpresas : public QDialog {
    Q_OBJECT
public:
    explicit FrmEmpresas(QSqlDatabase db, QWidget* parent = nullptr);

    bool carregaLista();
    // Shows a company of the list (offering to delete a list row without details).
    void Abrir(int codigo);
    void Novo();
    bool Gravar();
    void Eliminar();
    int codigoActual() const;

private:
    void limpa();
    QVariantMap leControlos(QString* erro) const;
    void mostra(const QVariantMap& dados);

    QSqlDatabase m_db;
    QListWidget* m_lista;
    QLineEdit* m_codigo;
    QHash<QString, QLineEdit*> m_campos;   // by column name
    QLineEdit* m_cp1;
    QLineEdit* m_cp2;
    QLineEdit* m_localidade;
    QComboBox* m_mesFisco;
    QComboBox* m_regiao;
    bool m_nova = false;
    bool m_aCarregar = false;
};
