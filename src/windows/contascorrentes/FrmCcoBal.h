// "Balancete Contas correntes": debit, credit and balance per third party for a month, the
// year up to a month or everything up to a month, with group and report totals, converted to
// one currency; balanced parties and parties without amounts may be left unprinted.
#pragma once

#include "data/listagens/RelatoriosContas.h"
#include "windows/contascorrentes/JanelaContas.h"

class QCheckBox;

class FrmCcoBal : public Janelas::JanelaContas {
    Q_OBJECT
public:
    FrmCcoBal(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The mode ("Acumulado ano"), the type, the key, the working month and the lists.
    void Limpar() override;
    Listagens::FiltroBalancete filtro() const;

    QComboBox* cmbMes = nullptr;
    QCheckBox* chkSald = nullptr;
    QCheckBox* chkSMov = nullptr;
};
