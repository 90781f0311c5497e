// "Importação preços": the first and second prices of one family's articles taken from another
// company database file with a margin on the selling price (ImportacaoPrecos). Modal.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Grelhas {
class Grelha;
class ModeloMemoria;
} // namespace Grelhas

class FrmUtilImpP : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilImpP(QSqlDatabase empresa, QWidget* pai = nullptr);
    ~FrmUtilImpP() override;

    // Opens the chosen file and imports its prices ("&Executar" and F5).
    void Executa();

    // The open-file dialog (tests replace it): the chosen path, empty when cancelled.
    using EscolheFicheiro = std::function<QString(QWidget* pai)>;
    void defineEscolhaFicheiro(EscolheFicheiro f) { m_escolhe = std::move(f); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CmdBox_Click();

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QString m_ultimoFicheiro;
    EscolheFicheiro m_escolhe;
    QLineEdit* txtCmd = nullptr;
    QPushButton* CmdBox = nullptr;
    QComboBox* CmbFamilia = nullptr;
    QLineEdit* txtMargem = nullptr;
    QPushButton* CmdExe = nullptr;
    QPushButton* CmdClose = nullptr;
    QProgressBar* PBar = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
};
