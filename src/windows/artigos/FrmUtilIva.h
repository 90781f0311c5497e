// "Alteração de taxas de IVA": replaces one VAT rate by another in every article that carries
// it (SubstituicaoIva). Modal.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class FrmUtilIva : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilIva(QSqlDatabase empresa, QWidget* pai = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void CmdSinc_Click();

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QLineEdit* txtIvaOld = nullptr;
    QLineEdit* txtIvaNew = nullptr;
    QPushButton* CmdSinc = nullptr;
    QPushButton* CmdClose = nullptr;
    QProgressBar* PBar = nullptr;
    QPlainTextEdit* TxtErros = nullptr;
};
