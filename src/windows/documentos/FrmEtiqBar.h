// "Impressão de etiquetas": barcode labels of the lines of the document open in an editor,
// sent to a label printer. The port and the label template are kept in "Etiq.cfg"; "&Ok"
// prints a label per line with an article, saves the settings and closes; "&Cancel" closes
// without printing or saving. Modal over the editor that opened it.
#pragma once

#include "data/documentos/EtiquetasBarras.h"

#include <QDialog>
#include <QSqlDatabase>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

class FrmEtiqBar : public QDialog {
    Q_OBJECT
public:
    // ficheiroConfig: empty for the user's own (Movimentos::caminhoConfigEtiqBar).
    FrmEtiqBar(QSqlDatabase db, std::vector<Movimentos::LinhaEtiqBar> linhas, const QString& ficheiroConfig = {},
               QWidget* pai = nullptr);

    // The editor's lines it prints.
    const std::vector<Movimentos::LinhaEtiqBar>& linhas() const { return m_linhas; }

    // Prints, saves the settings and closes; a failure is shown and the window stays.
    void cmdOk_Click();
    void cmdProcura_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSqlDatabase m_db;
    std::vector<Movimentos::LinhaEtiqBar> m_linhas;
    QString m_ficheiro;
    QComboBox* cmbPort;
    QLineEdit* txtEtiq;
    QPushButton* cmdProcura;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
