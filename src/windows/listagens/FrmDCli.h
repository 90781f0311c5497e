// The journal of third parties "Diário de terceiros": type of third party, movement type and
// document types, a range of codes or of names, dates, currency, the print date, and the
// external layout (a file in the layouts folder, kept per company when the window closes).
#pragma once

#include "data/listagens/DiarioTerceiros.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmDCli : public Janelas::JanelaDiario, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDCli(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    // Fills the lists and sets the defaults.
    void Carrega(const QDate& trabalho);
    Listagens::FiltroDiarioTerceiros filtro() const;
    // "Ver": the built-in report, or the external layout named in txtRPX.
    ResultadoDe<Relatorios::PreparacaoRelatorio> prepara();
    // Stores the layout's name for the company; a failure is told to the user.
    bool guardaFormato();

    QComboBox* CmbTipo = nullptr;
    QComboBox* CmbListar = nullptr;
    QSpinBox* TxtDoNumero = nullptr;
    QSpinBox* TxtAoNumero = nullptr;
    QLineEdit* CmbDoNome = nullptr;
    QLineEdit* CmbAoNome = nullptr;
    QCheckBox* CImp = nullptr;
    QLineEdit* txtRPX = nullptr;
    QPushButton* cmdSelect = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CmbListar_Click();
    void cmdSelect_Click();

    QDate m_trabalho;
    QList<QWidget*> m_porNumero;
    QList<QWidget*> m_porNome;
    bool m_guardado = false;
};
