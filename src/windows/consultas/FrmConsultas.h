// The query wizard ("Assistente de Consultas"): a table of the field catalogue, its described
// columns chosen into the query, the statement it gives (which may be edited by hand) and the
// query's name; "&Concluir" saves the query as a view.
#pragma once

#include "data/dialogos/ColunasLista.h"

#include <QDialog>
#include <QSqlDatabase>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

class FrmConsultas : public QDialog {
    Q_OBJECT
public:
    // A saved query to change: its name and the table its statement reads.
    struct Edicao {
        QString nome;
        QString tabela;
    };
    FrmConsultas(QSqlDatabase db, QString perfil, std::optional<Edicao> edicao, QWidget* pai = nullptr);

    // The name the query was saved under (after "&Concluir" accepted the window).
    QString nomeGravado() const { return m_gravado; }

    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* paginas = nullptr;
    // ListView1..ListView6: available and selected lists of "Campos", "Grupos" and "Totais".
    std::array<QListWidget*, 6> ListView{};
    // Per page: ">", ">>", "<", "<<" (cmdP1, cmdPT1, cmdP2, cmdPT2, then pages 2 and 3).
    std::array<std::array<QPushButton*, 4>, 3> mover{};
    QComboBox* cmbTabelas = nullptr;
    QPlainTextEdit* txtSQL = nullptr;
    QCheckBox* ckSQL = nullptr;
    QLineEdit* txtNome = nullptr;
    QPushButton* cmdConcluir = nullptr;
    QPushButton* cmdCancelar = nullptr;

    void GeraSQL();
    void ActualizaBotoes();
    void Concluir();
    // A move of page p (0 to 2) by button b (0 ">", 1 ">>", 2 "<", 3 "<<").
    void move(int p, int b);

private:
    void escolheTabela(int indice);
    bool LeTabela(const QString& nome);
    void mostraPagina(int p);
    static QListWidgetItem* item(const QString& chave, const QString& texto);

    QSqlDatabase m_db;
    QString m_perfil;
    std::optional<Edicao> m_edicao;
    ColunasLista::CatalogoConsultas m_catalogo;
    QString m_sTabela;       // physical table chosen
    QStringList m_aCampos;   // its real columns
    QString m_sTabelaSel;    // catalogue name of the selection's table
    QString m_gravado;
};
