// "SAFT": the tax audit file (SAF-T PT 1.01_01) of the current company for a fiscal year. The
// user chooses the type of third party whose parties are the customers, the year, the period
// and whether the file holds the whole invoicing; "&Exportar" asks where to save the file and
// writes it (Saft::exporta). Modal; the window stays open after an export.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class FrmSaft : public QDialog {
    Q_OBJECT
public:
    explicit FrmSaft(QWidget* pai = nullptr);

    // Writes the file: the Save dialog, the question before replacing a file, the export and
    // its message.
    void ExportaSaft();
    // Fills the two lists of types of third party (customers and suppliers).
    void CarregaTipos();

    QComboBox* cmbC = nullptr;
    QComboBox* cmbF = nullptr;
    QSpinBox* TxtAno = nullptr;
    QComboBox* cmbDados = nullptr;
    QDateEdit* txtdataInicio = nullptr;   // txtdata(1)
    QDateEdit* txtdataFim = nullptr;      // txtdata(2)
    QLabel* labMsg = nullptr;
    QPushButton* cmdExp = nullptr;
    QPushButton* CmdSair = nullptr;

private:
    void TxtAno_Change(int ano);

    QWidget* PHead = nullptr;
};
