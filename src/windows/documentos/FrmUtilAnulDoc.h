// "Anulação Documentos": deletes for good the last documents of a type, given a range of
// numbers that ends at the last number issued and a range of days of the working month
// (AnulacaoDocumentos). Modal, of fixed size.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmUtilAnulDoc : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilAnulDoc(QSqlDatabase empresa, QWidget* pai = nullptr);

    // Runs the deletion with the window's fields, asking first, and tells how it ended.
    void AnulaDocumentos();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void CarregaTipos();

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QComboBox* CmbTip = nullptr;
    std::array<QSpinBox*, 2> TxtDia{};
    std::array<QLabel*, 4> LblData{};
    std::array<QLineEdit*, 2> TxtDoc{};
    QCheckBox* CkNum = nullptr;
    QPushButton* CmdAnul = nullptr;
    QPushButton* CmdSair = nullptr;
};
