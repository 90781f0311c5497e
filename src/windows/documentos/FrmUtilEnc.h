// FrmUtilEnc, "Encerramento Stocks": the user picks the closing date, the valuation (with the
// selling price for "P. V. P."), the currency of the values and whether quantities and costs
// are written (both ticked as it opens: unticked, a box writes zeros and is confirmed first);
// "&Encerrar" closes the stock of every warehouse at that date
// (EncerramentoStock::encerra): when it moves the company's closing date to its own, after the
// administrator's password (checked on the main database), typed into the request that names
// the date; replacing a closing already stored there after a question. The
// history grid lists the closings stored; deleting a row, after the question, deletes every
// closing document of its date. While a run goes the controls and the window's closing are
// blocked. Modal.
#pragma once

#include "data/documentos/EncerramentoStock.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QProgressBar;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
} // namespace Grelhas

class FrmUtilEnc : public QDialog {
    Q_OBJECT
public:
    // db: the company's database; principal: the main one, where the administrator's password is.
    FrmUtilEnc(QSqlDatabase db, QSqlDatabase principal, QWidget* pai = nullptr);

    // The choices as the controls hold them.
    EncerramentoStock::Escolhas escolhas() const;

    // Runs the closing with the current choices and shows its outcome.
    void Encerra();
    // Fills the history grid from the closings stored.
    void CarregaHistorico();
    bool aCorrer() const { return m_correndo; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void antesDeEliminar(int linha, bool* cancelar);
    void bloqueia(bool bloqueado);

    QSqlDatabase m_db;
    QSqlDatabase m_principal;
    bool m_correndo = false;

    QDateEdit* txtdata = nullptr;
    QComboBox* CmbVal = nullptr;
    QComboBox* CmbPVP = nullptr;
    QComboBox* CmbCamb = nullptr;
    QCheckBox* ckquanta = nullptr;
    QCheckBox* ckcusto = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    Grelhas::ModeloMemoria* m_historico = nullptr;
    QProgressBar* PBar = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* CmdClose = nullptr;
};
