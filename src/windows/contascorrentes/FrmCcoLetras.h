// FrmCcoLetras: "Letras", the list of the bills of exchange of customers or of suppliers, shown
// as a report in the report viewer, with its filters (party code or name range, issue dates,
// pending only or all, ordered by due date) and the print settings that the bill window uses
// (the layout file and the number of copies). "&Novo" opens the bill window for a new bill; a
// click on a bill's line opens it loaded. Loading the window makes sure the bill types exist.
//
// The window is thin: the list (statement, layout, totals) is Letras::ListaLetras, the
// bills themselves Letras::Letras.
#pragma once

#include "data/letras/ListaLetras.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class FrmCcoLetrasMan;

namespace Janelas {
class JanelaRelatorio;
class Principal;
}
namespace Relatorios {
class VisorRelatorio;
}

class FrmCcoLetras : public QWidget {
    Q_OBJECT
public:
    // principal: the main window the bill window opens in (nullptr: a free window).
    explicit FrmCcoLetras(QSqlDatabase db, Janelas::Principal* principal = nullptr, QWidget* pai = nullptr);
    ~FrmCcoLetras() override;

    // "&Actualizar": the list runs again with the filters shown (between events, through the
    // report window helper).
    void CmdVer_Click();
    // "&Novo": the bill window for a new bill.
    FrmCcoLetrasMan* CmdNovo_Click();
    // Opens the bill whose own row has the key as stored (a link of the list).
    FrmCcoLetrasMan* abreLetra(const QString& chave);

    // What the bill window reads.
    QString kind() const;          // "C" customers, "F" suppliers
    QString layout() const;        // the layout chosen (a file name, or empty)
    int copias() const;            // the copies of a printed bill

    // The filters as the list runs with them.
    Letras::FiltroLetras filtro() const;

    // Fills a name combo with the parties of the kind whose name begins with its text.
    void procuraNomes(int indice);

    FrmCcoLetrasMan* janelaLetra() const;
    QString erro() const;
    Janelas::JanelaRelatorio* relatorio() const { return m_relatorio; }

    // Controls, named as objectName.
    QComboBox* CmbListar = nullptr;
    QComboBox* cmbTip = nullptr;
    std::array<QLabel*, 2> LabRange{};
    std::array<QLineEdit*, 2> TxtCod{};
    std::array<QComboBox*, 2> TxtNome{};
    std::array<QDateEdit*, 2> TxtData{};
    std::array<QRadioButton*, 2> optLetras{};
    QCheckBox* CKData = nullptr;
    QComboBox* CmbFmt = nullptr;
    QSpinBox* TxtVias = nullptr;
    QPushButton* CmdVer = nullptr;
    QPushButton* CmdSair = nullptr;
    QPushButton* CmdNovo = nullptr;
    QPushButton* CmdEmail = nullptr;
    Relatorios::VisorRelatorio* ARV = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CmbListar_Click();
    void cmbTip_Click();
    void CmbFmt_Click();
    FrmCcoLetrasMan* mostraLetra(FrmCcoLetrasMan* w);

    QSqlDatabase m_db;
    Janelas::Principal* m_principal = nullptr;
    QPointer<FrmCcoLetrasMan> m_letra;
    Janelas::JanelaRelatorio* m_relatorio = nullptr;
};
