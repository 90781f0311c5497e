// FrmAve, "Avenças": the user chooses the billing date, the fee type, the document type to
// generate and the customers' type, gives the range of customers by code (with the search
// dialog, caller codes 23 and 24) or by name (the name list filled on Enter) and an optional
// text for a second line; "&Gerar documentos" bills the due fees (Avencas::gera), answering the
// question about fees already billed with the four-answer box, and shows each document in the
// log list and the run in the progress bar. Modal.
#pragma once

#include "data/documentos/Avencas.h"
#include "windows/Chamadores.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class FrmAve : public QDialog, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    explicit FrmAve(QSqlDatabase db, QWidget* pai = nullptr);

    // The choices as the controls hold them.
    Avencas::Escolhas escolhas() const;

    // Runs one generation with the current choices and shows its messages.
    void Gera();
    void CmdCli_Click(int i);
    // Fills the name list of CmbCli(i) with the customers whose name starts with its text.
    void CarregaNomes(int i);

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void CarregaListas();
    void CmbOrd_Click();

    QSqlDatabase m_db;
    QPixmap m_fundo;

    QDateEdit* TxtData = nullptr;
    QComboBox* CmbTipoA = nullptr;
    QComboBox* CmbDoc = nullptr;
    QComboBox* cmbTip = nullptr;
    QComboBox* CmbOrd = nullptr;
    std::array<QLineEdit*, 2> TxtCli{};
    std::array<QPushButton*, 2> CmdCli{};
    std::array<QComboBox*, 2> CmbCli{};
    QLineEdit* TxtDesc = nullptr;
    QProgressBar* PBar = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
};
