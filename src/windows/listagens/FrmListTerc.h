// "Listagem de terceiros": the third parties of one type listed in one of three layouts, the
// standard listing ("Completa"), a line of chosen columns ("Simples") or their recurring fees
// ("Avenças"), by code, name, country, zone or salesman within a range, active or deactivated.
// The lists of types, countries, salesmen and zones are read when the window opens (with the
// wait box); the list of types again every time the window becomes active. The "..." buttons
// and F9 in the code boxes open the third party search for the bounds.
#pragma once

#include "data/listagens/ListagemTerceiros.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Janelas {
class SeletorColunas;
}

class FrmListTerc : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    FrmListTerc(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The filter value of the controls, as "Ver" captures it.
    Listagens::FiltroTerceiros filtro() const;
    Listagens::ListagemTerceiros tipoListagem() const;
    // Recolours the column counter.
    void MCor();
    Janelas::SeletorColunas* seletor() const { return m_colunas; }

    QComboBox *CmbTerceiro = nullptr, *CmbPor = nullptr, *CmbTipo = nullptr, *cmbPor2 = nullptr;
    QSpinBox *TxtDoCodigo = nullptr, *TxtAoCodigo = nullptr;
    QLineEdit *TxtDoNome = nullptr, *TxtAoNome = nullptr;
    QPushButton *CmdDoNome = nullptr, *CmdAoNome = nullptr;
    QComboBox *CmbDoPais = nullptr, *CmbAoPais = nullptr, *CmbDaZona = nullptr, *CmbAZona = nullptr;
    QComboBox *CmbDoVendedor = nullptr, *CmbAoVendedor = nullptr;
    QCheckBox *ckDesact = nullptr, *ckSepara = nullptr, *CkCor = nullptr;
    QComboBox *CmbFonte = nullptr, *cmbOrienta = nullptr;
    QSpinBox* CmbTam = nullptr;
    QLabel* LabConta = nullptr;

protected:
    void activada() override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void carrega();
    void CmbPor_Click();
    void CmbTipo_Click();
    void procura(qint16 codigo);

    QSqlDatabase m_db;
    Janelas::SeletorColunas* m_colunas = nullptr;
    QList<QWidget*> m_intervalos;   // one per key: code, name, country, zone, salesman
};
