// "Extracto de movimentos": the statement of account of the chosen third parties over a
// period, by movement ("Detalhado") or by document ("Sintético"), in their own currency or
// converted to the one chosen.
#pragma once

#include "data/listagens/RelatoriosContas.h"
#include "windows/contascorrentes/JanelaContas.h"

class FrmCcoExt : public Janelas::JanelaContas {
    Q_OBJECT
public:
    FrmCcoExt(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroExtracto filtro() const;
};
