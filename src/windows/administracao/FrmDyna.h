// The dynamic tables' windows, child windows of the main one, each over a grid held in memory:
// "Editor Tabelas Dinâmicas" (FrmDynaToc) keeps the catalogue of tables, "Manutenção Tabelas
// Dinâmicas" (FrmDynaTab) the entries of the table chosen in its list. Nothing reaches the
// database until "&Guardar", which replaces the stored rows by the grid's (the rules are the
// service's, data/administracao/TabelasDinamicas.h). A header click sorts the rows (numbers as
// numbers); Enter in the last column moves to the next row.
#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <memory>

class QComboBox;
class QPushButton;
class QToolButton;

namespace Janelas {
class Alteracoes;
}
namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Relatorios {
class Documento;
}

class FrmDynaToc : public QWidget {
    Q_OBJECT
public:
    explicit FrmDynaToc(QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmDynaToc() override;

    void Carrega();
    // Replaces the catalogue by the grid's rows; false when refused (the user was told why).
    bool GravaTabelas();
    // Sorts the rows by a column, as a header click does.
    void ordena(int coluna);

    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

    Grelhas::Grelha* Grid = nullptr;
    QPushButton* CmdMenu[2] = {nullptr, nullptr};

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSqlDatabase m_db;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    Janelas::Alteracoes* m_alteracoes = nullptr;
};

class FrmDynaTab : public QWidget {
    Q_OBJECT
public:
    explicit FrmDynaTab(QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmDynaTab() override;

    // Reads the entries of the table chosen in CmbTab.
    void CarregaCodigos();
    // Replaces the chosen table's entries by the grid's rows; false when refused (the user was
    // told why) or when no table is chosen.
    bool GravaCodigos();
    void ordena(int coluna);

    // The grid as printed: "Tabela de " and the chosen table's name.
    QString tituloImpressao() const;
    std::shared_ptr<Relatorios::Documento> documento(QString* erro = nullptr) const;

    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

    QComboBox* CmbTab = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QPushButton* CmdMenu[2] = {nullptr, nullptr};
    QToolButton* imgPrint = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void verificaCodigo(int linha);

    QSqlDatabase m_db;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    bool m_aCarregar = false;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    int m_tabelaCarregada = -1;   // the entry of CmbTab whose rows the grid holds
};
