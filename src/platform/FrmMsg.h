// The question box with four answers: "Sim", "Sempre Sim", "Não", "Sempre Não".
#pragma once

#include <QDialog>

class QLabel;

class FrmMsg : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsg(QWidget* pai = nullptr);
    void defineTexto(const QString& texto);
    // Index of the button pressed: 0 "Sim", 1 "Sempre Sim", 2 "Não", 3 "Sempre Não".
    int resposta() const { return m_resposta; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* m_texto = nullptr;
    int m_resposta = 0;
};
