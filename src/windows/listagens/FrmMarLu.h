// "Margens Lucro": the filter window of the profit-margin listing. Two grouping lists (the
// second for the sub-limits), the period, the name ranges of each level with a search on Enter,
// "Sub-Limites", the base of the percentage and the fixed cost; "Ver" captures the controls into
// the margin filter and previews the margin report in the window's viewer.
#pragma once

#include "data/listagens/MargensLucro.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

class FrmMarLu : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    FrmMarLu(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroMargens filtro() const;
    // The names of the combo's grouping that begin with its text become its list, the first
    // chosen; nothing found leaves the typed text.
    void procuraNomes(int indice);

    QComboBox* CmbTipo[2] = {};
    QDateEdit* TxtData[2] = {};
    QComboBox* CmbNome[4] = {};
    QCheckBox* Check1 = nullptr;
    QComboBox* cmbTipoP = nullptr;
    QCheckBox* ckPCF = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void CmbTipo_Click();

    QSqlDatabase m_db;
};
