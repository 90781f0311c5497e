// FrmCheques: "Emissão Cheques", cheques on pre-printed sheets of three through the layout
// "cheque.rpx": one for each document of a range of a receipt or settlement type
// ("Documentos"), or one typed by hand ("Pontual"), starting at the slot chosen on the first
// sheet. The sheets and the documents' cheques are Cheques (data/documentos/Cheques.h).
#pragma once

#include "windows/Chamadores.h"

#include <QDialog>
#include <QSqlDatabase>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPrinter;
class QPushButton;

class FrmCheques : public QDialog, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    explicit FrmCheques(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmCheques() override;

    // Each sheet prints on the printer this makes (tests print to PDF files); by default the
    // layout's default printer, without a dialog.
    using CriaImpressora = std::function<std::unique_ptr<QPrinter>()>;
    void defineCriaImpressora(CriaImpressora cria) { m_criaImpressora = std::move(cria); }

    void CmbCheque_Click();
    void CmdBox_Click();
    // Prints the run; the number of sheets printed (a failure is told and stops it).
    int CmdPrint_Click();
    // Prints the sheet in the working context's cheque records.
    bool Emitir();

    QComboBox* CmbCheque = nullptr;
    QComboBox* CmbN = nullptr;
    QLineEdit* TxtLocal = nullptr;
    QComboBox* CmbDoc = nullptr;
    QDateEdit* TxtData = nullptr;
    std::array<QLineEdit*, 2> TxtDoc{};
    QLineEdit* TxtValor = nullptr;
    QLineEdit* TxtOrdem = nullptr;
    QPushButton* CmdBox = nullptr;
    QCheckBox* CKVal = nullptr;
    QCheckBox* CKData = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdClose = nullptr;

private:
    QSqlDatabase m_db;
    CriaImpressora m_criaImpressora;
};
