// "Manutenção de lançamentos Cco": one manual current-account movement of a third party of the
// browser's type, new or opened from the browser, with the document it settles. "Guardar"
// checks and saves through the manual movements service; a new movement saved clears the
// window for the next one, an opened one saved closes it and refreshes the browser. Modeless,
// one instance; the browser is disabled while it is open. Closing it with unsaved edits
// ("&Fechar", Esc, the frame's X, the browser closed, the program's exit, another company)
// asks first.
#pragma once

#include "data/contascorrentes/MovimentosManuais.h"
#include "windows/Chamadores.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class FrmCcoMov;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
namespace Janelas {
class Alteracoes;
}

class frmCcoMov2 : public QDialog, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    frmCcoMov2(QSqlDatabase db, FrmCcoMov* browser, QWidget* pai = nullptr);

    // The type lists from the browser's types: below 1000 for the entry, every one for the paid
    // document.
    void preparaListas(const QList<ContasCorrentes::TipoContaCorrente>& tipos);
    // A new movement dated on the day.
    void novo(const QDate& data);
    // An opened movement.
    void abre(const ContasCorrentes::MovimentoManual& m);

    void BuscaNome();
    bool VerificaLancamento();
    void Gravar();
    void LimpaCampos();
    // Shows the pending-document picker and checks the entry afterwards.
    void cmdPend_Click();
    void CmdCodTer_Click();

    // The entry as the controls hold it.
    ContasCorrentes::EntradaManual entrada() const;

    // Caller code 18 looks the third party's name up once its code is written.
    void escolhaEscrita(qint16 codigo) override;

    // Picker: the browser's type and the window's party.
    QString tipoTerceiro() const;
    qint32 codigoTerceiro() const;
    // The picker writes the chosen document.
    void escolheDocumentoPago(int iCdl, const QString& numero, const QDate& data);

    // Opens the picker (a test replaces it to drive the dialog).
    std::function<void(frmCcoMov2*)> mostraPendentes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void aplicaVerificacao(const ContasCorrentes::VerificacaoEntrada& v, const ContasCorrentes::EntradaManual& e);
    void sincronizaTipo();
    // The amount boxes take the decimals of the party's currency, to which the entry is stored.
    void defineCasas(int casas);

    QSqlDatabase m_db;
    QPointer<FrmCcoMov> m_browser;
    int iDiasPagamento = 0;
    int m_casas = 2;   // the decimals of the party's currency
    qint64 m_alteracoes = 0;
    // The user's edits since the movement was opened, cleared or saved.
    Janelas::Alteracoes* m_edicao = nullptr;
    std::optional<ContasCorrentes::IdentidadeItem> m_pagoAbertura;

    QToolBar* Abar = nullptr;
    QDateEdit* TxtData = nullptr;
    QLineEdit* TxtDoc = nullptr;
    QComboBox* CmbDoc = nullptr;
    QLineEdit* txtDocNum = nullptr;
    QLineEdit* txtNumInt = nullptr;
    QLineEdit* txtCodTer = nullptr;
    QToolButton* CmdCodTer = nullptr;
    QLabel* labNomeTer = nullptr;
    QComboBox* cmbDocPago = nullptr;
    QLineEdit* txtNumDocPago = nullptr;
    QToolButton* cmdPend = nullptr;
    QCheckBox* chkDataPag = nullptr;
    QDateEdit* txtDataPago = nullptr;
    QLineEdit* TxtDeb = nullptr;
    QLineEdit* TxtCre = nullptr;
    QCheckBox* chkDtv = nullptr;
    QDateEdit* TxtDataV = nullptr;
    QPlainTextEdit* TxtObs2 = nullptr;
    QPushButton* cmdSair = nullptr;
    QLineEdit* txtNReg = nullptr;
    QLineEdit* txtValorPago = nullptr;
};
