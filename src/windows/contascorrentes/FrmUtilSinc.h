// "Sincronizar contas correntes": compares the documents (or receipt lines) of a period, of one
// type of third party and a range of its codes, with their current-account movements, lists
// those whose movement is missing or carries another amount, prints the list, and posts the
// selected invoices again (SincronizacaoContas). Modal.
#pragma once

#include "data/contascorrentes/SincronizacaoContas.h"
#include "windows/GrelhasJanela.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmUtilSinc : public QDialog {
    Q_OBJECT
public:
    explicit FrmUtilSinc(QSqlDatabase empresa, QWidget* pai = nullptr);
    ~FrmUtilSinc() override;

    // The list of the last check (nothing before the first one) and the mode it was made in.
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    std::optional<SincronizacaoContas::Modo> modoVerificado() const { return m_modoVerificado; }

    // How the printer of a print is set up; by default the print dialog asks.
    Janelas::PreparaImpressora preparaImpressora;

    // The title of the printed list.
    static QString tituloImpressao();
    // The message of a correction asked in the receipts' mode.
    static QString textoRecibos();

    // The handlers, as the controls call them.
    void CmdVerifica_Click();
    void cmdCorrige_Click();
    void imgPrint_Click();
    void picProcuraTer_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void carregaTipos();

    QSqlDatabase m_db;
    QPixmap m_fundo;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    std::optional<SincronizacaoContas::Modo> m_modoVerificado;

    std::array<QDateEdit*, 2> Data{};
    QComboBox* CmbCli2 = nullptr;
    QComboBox* CmbCli = nullptr;
    QLineEdit* txtCod1 = nullptr;
    QToolButton* picProcuraTer = nullptr;
    QLineEdit* txtCod2 = nullptr;
    QComboBox* cmbTipoDoc = nullptr;
    QPushButton* CmdVerifica = nullptr;
    QPushButton* cmdCorrige = nullptr;
    QToolButton* imgPrint = nullptr;
    QLabel* Label3 = nullptr;
    Grelhas::Grelha* Grid1 = nullptr;
};
