// FrmIntegracao, "Integração de guias": the user chooses the origin type (delivery notes, as a
// rule), the final type, a customer type, a range of codes, a period, the date of the final
// documents, the mode, the description format and "Altera preços"; the window lists the
// candidate notes with the number each party's document would get (the service's own filter,
// reloaded at every change of a choice), and "&Integra" checks the choices and runs the
// integration (IntegracaoGuias), filling the "Resultado" tab row by row. Either list prints.
// It opens on the company's delivery notes, when it has them, and a delivery-note origin offers
// the final type that does not move the stock again. Modal; one run per opening.
#pragma once

#include "data/documentos/IntegracaoGuias.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
class ModeloMemoria;
}

class FrmIntegracao : public QDialog {
    Q_OBJECT
public:
    explicit FrmIntegracao(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmIntegracao() override;

    // Prints the lists on this printer instead of the system's default one (not owned).
    void defineImpressora(QPrinter* impressora) { m_impressora = impressora; }

    // The choices as the controls hold them.
    IntegracaoGuias::Escolhas escolhas() const;

    void CarregaDocumentos();
    void cmdExe_Click();
    void imgPrint_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class ModeloCandidatos;

    void CarregaListas();
    void origemMudou();
    void TxtDataInt_Change();
    IntegracaoGuias::Contexto contexto() const;

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QPrinter* m_impressora = nullptr;
    bool m_carregando = false;
    std::unique_ptr<ModeloCandidatos> m_candidatos;
    Grelhas::ModeloMemoria* m_resultado = nullptr;

    QTabWidget* TabStrip1 = nullptr;
    QWidget* Frame1_1 = nullptr;
    QWidget* Frame1_2 = nullptr;
    QComboBox* CmbDocOrig = nullptr;
    QComboBox* CmbDocFin = nullptr;
    QComboBox* CmbCli2 = nullptr;
    QComboBox* CmbCli = nullptr;
    QComboBox* CmbTransf = nullptr;
    QComboBox* cmbFLin = nullptr;
    QDateEdit* TxtDataInt = nullptr;
    QDateEdit* DaData = nullptr;
    QDateEdit* AData = nullptr;
    QLineEdit* TxtDoNum = nullptr;
    QLineEdit* TxtAoNum = nullptr;
    QCheckBox* ChkAlt = nullptr;
    Grelhas::Grelha* ListView1 = nullptr;
    Grelhas::Grelha* ListView2 = nullptr;
    QPushButton* cmdExe = nullptr;
    QProgressBar* PBar = nullptr;
    QToolButton* imgPrint = nullptr;
};
