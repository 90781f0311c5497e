// The companion program's user maintenance: a grid of the users (code, name, password, group)
// over the main database. Changes are written together by "Gravar".
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTableWidget;

class FrmUtilizadores : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilizadores(QSqlDatabase db, QWidget* parent = nullptr);

    enum Coluna { ColCodigo = 0, ColNome, ColPassword, ColGrupo };
    // Item roles: the stored profile of the group cell and the new password of a password cell.
    static constexpr int kPapelValor = Qt::UserRole + 1;

    bool carrega();
    bool Novo();
    void Eliminar();
    bool Gravar();
    bool alterado() const { return m_alterado; }

protected:
    void reject() override;

private:
    QSqlDatabase m_db;
    QTableWidget* m_grelha;
    QPushButton* m_novo;
    QPushButton* m_eliminar;
    QPushButton* m_gravar;
    QPushButton* m_sair;
    bool m_alterado = false;
    bool m_aCarregar = false;
};
