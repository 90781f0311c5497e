// FrmSetup, "Setup": the general parameters of the open company (stock, invoicing, dynamic
// tables, remarks, copy names), its link to the treasury database with the default category
// and sub-category, the document-management export, and the installation's document printer.
// Modal; "Guardar" writes everything and puts the treasury link and the document-management
// settings into force at once; closing it (Esc, the frame's X) with changes not written asks
// first. It is also the issuing window's printer chooser.
#pragma once

#include "data/administracao/ParametrosGerais.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
namespace Janelas {
class Alteracoes;
}

class FrmSetup : public QDialog {
    Q_OBJECT
public:
    // impressoras: the printers to offer; nothing for the ones installed here.
    explicit FrmSetup(QSqlDatabase db, QWidget* pai = nullptr,
                      std::optional<QStringList> impressoras = std::nullopt);
    ~FrmSetup() override;

    // Writes the parameters; false (and told) when they could not be written. A treasury link
    // or a registry value that cannot be put into force is told after the rows are written.
    bool GravaParametros();

    // The window's own link to the treasury database, from the page's kind and database, and
    // the category lists read through it; failures leave the lists as they are.
    void TestaTesouraria();
    void CarregaCategorias();
    void escolheCategoria(int indice);
    void CmdBox_Click();
    void picProcura_Click();

    // The folder of a name the folder chooser returned: every "\*.*" taken away.
    static QString pastaDe(const QString& devolvido);

    // The choosers' dialogs (replaced in tests): the chosen name, empty when cancelled.
    std::function<QString()> dialogoFicheiro;
    std::function<QString()> dialogoPasta;

    QToolBar* ABar = nullptr;
    QAction* Guardar = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* paginas = nullptr;
    std::array<QWidget*, 7> folha{};

    QComboBox* CmbFor2 = nullptr;
    QComboBox* CmbFor = nullptr;
    QComboBox* cmbPrinter = nullptr;
    QComboBox* cmbStk = nullptr;
    QComboBox* cmbA2 = nullptr;
    QComboBox* CmbVnc = nullptr;
    QComboBox* cmbProd = nullptr;
    std::array<QLineEdit*, 5> TxtVia{};
    QCheckBox* CKDyna = nullptr;
    QSpinBox* TxtCodBase = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLineEdit* TxtBase = nullptr;
    QPushButton* CmdBox = nullptr;
    QComboBox* CmbCateg = nullptr;
    QComboBox* CmbSCateg = nullptr;
    QPushButton* CmdRef = nullptr;
    QCheckBox* ckExpPelmora = nullptr;
    QLineEdit* txtPelmoraDir = nullptr;
    QToolButton* picProcura = nullptr;
    QPlainTextEdit* txtObs1 = nullptr;
    QPlainTextEdit* txtObs2 = nullptr;
    QPlainTextEdit* txtObs3 = nullptr;
    std::array<QScrollBar*, 2> VS{};
    std::array<QLabel*, 2> labF{};
    std::array<QLabel*, 2> Pic{};

    // The window's own treasury connection's name.
    QString ligacaoTeste() const { return m_ligacaoTeste; }

private:
    void constroi();
    void carrega();
    void mostraFundo(int i, int posicao);
    ParametrosGerais::Valores valoresDosControlos() const;

    QSqlDatabase m_db;
    QStringList m_impressoras;
    QString m_ligacaoTeste;
    // The values as read: a list the user left without a choice writes back what was stored.
    ParametrosGerais::Valores m_lidos;
    QString m_impressoraLida;
    double m_dblCategoria = 0;
    double m_dblSubCategoria = 0;
    bool m_categoriasLidas = false;   // the category list holds what the treasury database has
    Janelas::Alteracoes* m_alteracoes = nullptr;   // the changes since they were read or stored
};
