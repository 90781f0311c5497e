// The saved queries ("Consultas"): the company database's views, for the administrator. Opens
// the wizard to make or change one, drops one after asking, and shows one's rows.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QListWidget;
class QPushButton;
class QTabBar;

class FrmConsultasPer : public QDialog {
    Q_OBJECT
public:
    FrmConsultasPer(QSqlDatabase db, QString perfil, QWidget* pai = nullptr);

    QListWidget* List1 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdRemover = nullptr;
    QPushButton* cmdEditar = nullptr;
    QPushButton* cmdVerNet = nullptr;   // "&Ver .Net"
    QPushButton* cmdVer = nullptr;      // "&Ver"
    QPushButton* cmdSair = nullptr;

    // The name of the chosen query (empty: none chosen).
    QString ListaNome;

    void Adicionar();
    void Remover();
    void Editar();
    void Ver(bool mostra);

private:
    void carrega();
    bool temEscolha();

    QSqlDatabase m_db;
    QString m_perfil;
    int m_indice = -1;
};
