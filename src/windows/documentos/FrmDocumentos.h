// "Documentos": the window in which users create, change and delete document types. On the
// left the tree of the types in their four groups; on the right three pages with the fields of
// one type, its numbering counters for a chosen year, its accounting accounts and its further
// settings; a toolbar with "Novo", "Eliminar" and "Guardar". Edits not saved ask before "Novo",
// another type (from the tree or the code box), Esc or the frame's X drop them. The rules of the
// save and the delete are the document-type service's (data/documentos/TiposDocumento.h).
#pragma once

#include "windows/Interfaces.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace Janelas {
class Alteracoes;
}

class FrmDocumentos : public QDialog, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    // On the company's connection.
    explicit FrmDocumentos(QWidget* pai = nullptr);
    ~FrmDocumentos() override;

    // Clears the window and proposes the next free code.
    void Novo() override;
    // As Novo.
    void Abrir() override;
    // Deletes the type whose code is shown.
    void Eliminar() override;
    // Saves the type shown.
    void Gravar() override;
    // Every field back to its empty value but the code and the current-account box.
    void Limpar() override;

    // Loads the type whose code is shown into the pages.
    void Carrega();
    // Rebuilds the tree and the list of production documents; false (and the reason) when the
    // types could not be read.
    bool CarregaL(QString* erro = nullptr);
    // The twelve monthly counters of the type shown for a year.
    void Numers(int ano);

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void constroi();
    void preencheLayouts();
    void carregaContadores();
    void mostraContadores(qint64 anual, const std::array<qint64, 12>& mensais, bool soMensais);
    void escolheNo(QTreeWidgetItem* item);
    void saiDoCodigo();
    void esc();
    void contabilidadeAlterada();
    void editaLayout();
    int codigo() const;
    int ano() const;

    QSqlDatabase m_db;
    QPixmap m_fundo;
    bool m_aCarregar = false;   // the window is filling its own controls
    // The code of the type shown (loaded, or offered by "Novo"), and the user's edits of it.
    int m_codigoMostrado = 0;
    Janelas::Alteracoes* m_alteracoes = nullptr;

    // What the counters held when the window last read or cleared them: a counter is written
    // only when its value differs from it.
    qint64 m_basePerpetuo = 0;
    qint64 m_baseAnual = 0;
    std::array<qint64, 12> m_baseMensais{};

    QToolBar* Abar = nullptr;
    QAction* m_novo = nullptr;
    QAction* m_eliminar = nullptr;
    QAction* m_guardar = nullptr;
    QTreeWidget* tvDocs = nullptr;
    QTabWidget* TabStripS = nullptr;

    QLineEdit* TxtCod = nullptr;
    QLineEdit* TxtNome = nullptr;
    QLineEdit* TxtExt = nullptr;
    QLineEdit* TxtAbrev = nullptr;
    QLineEdit* TxtVias = nullptr;
    QCheckBox* CKCco = nullptr;
    QComboBox* cmbTMov = nullptr;
    QComboBox* CmbTipo = nullptr;
    QListWidget* Lista = nullptr;
    QLineEdit* TxtDriver = nullptr;
    QPushButton* cmdEdit = nullptr;
    QComboBox* CmbValAc = nullptr;
    QComboBox* CmbQuaAc = nullptr;
    QComboBox* CmbPrM = nullptr;
    QComboBox* CmbNum = nullptr;
    QLineEdit* TxtContP = nullptr;
    QLineEdit* TxtAno = nullptr;
    QLineEdit* TxtAnual = nullptr;
    std::array<QLineEdit*, 12> TxtMes{};

    QLineEdit* TxtContab = nullptr;
    std::array<QLineEdit*, 9> TxtConta{};

    QComboBox* cmbStkVal = nullptr;
    QComboBox* cmbStkQtd = nullptr;
    QComboBox* CmbIva = nullptr;
    QComboBox* cmbPreco = nullptr;
    QComboBox* cmbDocProd = nullptr;
};
