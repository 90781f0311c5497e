// The salesmen's commissions by document, "Comissões de vendedores (por documentos)": currency,
// dates, the sales types (used in the invoiced mode only), the salesman range, the mode
// ("Facturados" or "Cobrados") and the print date, over the journal frame.
#pragma once

#include "data/listagens/Comissoes.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;

class FrmDVend : public Janelas::JanelaDiario {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDVend(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    // Fills the lists and sets the defaults.
    void Carrega(const QDate& trabalho);
    Listagens::FiltroComissoesDocumentos filtro() const;

    QComboBox* CmbDoNome = nullptr;
    QComboBox* CmbAoNome = nullptr;
    QCheckBox* CImp = nullptr;
};
