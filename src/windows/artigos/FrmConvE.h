// "Conversão para Euro": the company's one conversion of its prices, discounts, movements and
// third parties' currency to the euro (ConversaoEuro). Modal, of a fixed size.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class FrmConvE : public QDialog {
    Q_OBJECT
public:
    explicit FrmConvE(QSqlDatabase empresa, QWidget* pai = nullptr);

    // Runs the conversion with the window's choices, after the user confirms it.
    void converter();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void actualizaExemplo();

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QSpinBox* TxtArred = nullptr;
    QLineEdit* TxtVal0 = nullptr;
    QLineEdit* TxtVal1 = nullptr;
    QCheckBox* CK1 = nullptr;
    QCheckBox* CK3 = nullptr;
    QCheckBox* CK4 = nullptr;
    QPlainTextEdit* TxtE = nullptr;
    QComboBox* CmbMoe = nullptr;
    QProgressBar* PBar = nullptr;
    QPushButton* CmdConv = nullptr;
    QPushButton* CmdClose = nullptr;
};
