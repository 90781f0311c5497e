// The salesmen's commissions by article, "Comissões de vendedores (por artigos)": dates, the
// movement type that narrows the type lists, the type, salesman and article ranges, the
// grouping by article, "Só totais", the currency and the print date, over the journal frame.
#pragma once

#include "data/listagens/Comissoes.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;

class FrmDVendArt : public Janelas::JanelaDiario {
    Q_OBJECT
public:
    FrmDVendArt(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // Fills the lists and sets the defaults.
    void Carrega();
    Listagens::FiltroComissoesArtigos filtro() const;

    QComboBox* CmbDoNome = nullptr;
    QComboBox* CmbAoNome = nullptr;
    QComboBox* TxtDoArt = nullptr;
    QComboBox* TxtAoArt = nullptr;
    QComboBox* cmbAgrupar = nullptr;
    QCheckBox* CkTot = nullptr;
    QCheckBox* CImp = nullptr;
};
