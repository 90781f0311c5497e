// The companion program's update window: shown while an update archive is installed.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

class FrmActualizacao : public QDialog {
    Q_OBJECT
public:
    explicit FrmActualizacao(QWidget* parent = nullptr);

    void defineEstado(const QString& texto);
    void defineProgresso(double fraccao);

private:
    QLabel* m_estado;
    QProgressBar* m_progresso;
};
