// frmCcoTextos: "Manutenção de textos", the letter templates and the merged letters. The user
// picks a template (".doc", ".docx", ".odt", ".rtf", ".txt"), opens it or starts a new one in
// the word processor of the user's settings (chosen with "..." beside it; with none, each
// letter opens in the desktop's application for its kind), and prints a letter per third party of one type
// and range, merged with the party's pending items or its movements of the period
// (Listagens::correCartas). Each letter is a file of its own in a private folder of the
// window, removed when the window closes; the word processor is started on it to print and is
// not waited for.
#pragma once

#include "platform/cartas/EditorCartas.h"
#include "windows/Chamadores.h"

#include <QSqlDatabase>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QDateTime;
class QTemporaryDir;
class QTreeView;
class QFileSystemModel;

namespace Listagens {
struct PedidoCartas;
}

class FrmCcoTextos : public QWidget, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    explicit FrmCcoTextos(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmCcoTextos() override;

    // The template chosen: the folder shown and the file selected in it (the folder alone,
    // with a separator, when no file is selected).
    QString caminhoModelo() const;
    // Shows a folder and selects a file of it (for the window's callers and tests).
    void escolheModelo(const QString& caminho);
    // The folder of this window's letters (made on the first print).
    QString pastaCartas() const;
    // Where the merged letters of every run are kept (a folder of the user's cache), and the
    // removal of the runs' folders last changed before a time. A run's folder stays this many
    // days after the window closed.
    static QString pastaBaseCartas();
    static void limpaCartasAntigas(const QString& base, const QDateTime& antesDe);
    static constexpr int kDiasCartas = 7;
    // The editor shown in LPath.
    const Cartas::Editor& editor() const { return m_editor; }
    // Makes a program the user's editor of letters (kept in the user's settings); an empty one
    // leaves the letters to the desktop's application for their kind.
    void defineEditor(const QString& programa);
    // "...": the user picks the editor's program.
    void CmdEditor_Click();

    // The run's request as the controls stand.
    Listagens::PedidoCartas pedido() const;

    void cmbAbrir_Click();
    void cmdNovo_Click();
    void CmdPrint_Click();
    void cmdAjuda_Click();
    void CmbList_Click();
    void AllFalse();

    // Controls, named as objectName.
    QComboBox* CmbDoc = nullptr;
    QLabel* LPath = nullptr;
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* lstAjuda = nullptr;
    QComboBox* cmbLista = nullptr;
    QComboBox* CmbCamb = nullptr;
    QComboBox* CmbTipo = nullptr;
    QComboBox* CmbList = nullptr;
    std::array<QLabel*, 14> Label1{};      // 4 to 13: the range labels
    std::array<QLineEdit*, 2> TxtCod{};
    std::array<QPushButton*, 2> CmdCod{};
    std::array<QComboBox*, 2> TxtNome{};
    std::array<QComboBox*, 2> CmbPais{};
    std::array<QComboBox*, 2> CmbZona{};
    std::array<QComboBox*, 2> CmbVendedor{};
    std::array<QDateEdit*, 2> TxtData{};
    QProgressBar* PBar = nullptr;
    QPushButton* cmbAbrir = nullptr;
    QPushButton* cmdNovo = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* cmdAjuda = nullptr;
    QPushButton* CmdFechar = nullptr;
    QPushButton* CmdEditor = nullptr;

private:
    void mostraPasta(const QString& pasta);
    void mostraEditor();
    void CmdCod_Click(int i);

    QSqlDatabase m_db;
    Cartas::Editor m_editor;
    QFileSystemModel* m_pastas = nullptr;
    QString m_pasta;
    std::unique_ptr<QTemporaryDir> m_cartas;
};
