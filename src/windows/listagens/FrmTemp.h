// The wait box of a window that reads its lists while it opens: "A obter informações da base
// de dados..." and the step being done, centred on the screen, without title-bar buttons.
#pragma once

#include <QDialog>

class QLabel;

namespace Janelas {

class FrmTemp : public QDialog {
    Q_OBJECT
public:
    explicit FrmTemp(QWidget* pai = nullptr);
    // Shows the step ("A ler países...") and draws it at once.
    void passo(const QString& texto);
    QLabel* LbAFazer = nullptr;
};

} // namespace Janelas
