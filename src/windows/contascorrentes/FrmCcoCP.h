// "Balancete de cobranças/pagamentos": the open items of one type of third party at a day,
// what is still pending of each placed in five day columns by its age ("Todos ", "Vencidos",
// "A vencer"), with a running balance, party totals and a grand total, converted to one
// currency; "Só totais" prints only the headings and totals.
#pragma once

#include "data/listagens/RelatoriosContas.h"
#include "windows/contascorrentes/JanelaContas.h"

class QCheckBox;

class FrmCcoCP : public Janelas::JanelaContas {
    Q_OBJECT
public:
    FrmCcoCP(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The analysis ("Todos "), the type, the working date, the key and the lists; the
    // currency, "Só totais" and the day limits keep their values.
    void Limpar() override;
    Listagens::FiltroCobrancas filtro() const;

    QComboBox* cmbAn = nullptr;
    QSpinBox* TxtDias[4] = {};
    QCheckBox* CkTot = nullptr;
};
