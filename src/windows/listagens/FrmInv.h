// "Inventário de artigos": the filters of the stock inventory. The articles by code, name,
// family or group within a range (only the pair of the chosen listing shows; the others keep
// their values), the article type, the warehouse ("Todos" first), monthly or accumulated up to
// a date, the valuation, the kind of listing, the stock limits, zero quantities, a page per
// family, serials and locations, deactivated articles and the currency shown. The "..."
// buttons open the article search for the code bounds; the "from" code is copied into the
// "to" code; Enter in a name box fills its list with the names that begin with its text.
#pragma once

#include "data/listagens/Inventario.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FrmInv : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    FrmInv(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The filter value of the controls, as "Ver" captures it.
    Listagens::FiltroInventario filtro() const;
    // Enter in a name box (0 or 1).
    void procuraNomes(int caixa);

    QComboBox *CmbListar = nullptr, *cmbTipArt = nullptr, *CmbArm = nullptr, *CmbTip = nullptr, *cmbStk = nullptr,
              *CmbCamb = nullptr, *CmbDoG = nullptr, *CmbAoG = nullptr;
    QLabel* Label5[2] = {};
    QLineEdit* TxtCod[2] = {};
    QPushButton* CmdCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QComboBox* CmbFam[2] = {};
    QDateEdit* TxtData = nullptr;
    QListWidget *CmbVal = nullptr, *CmbList = nullptr;
    QCheckBox *CKZero = nullptr, *CKAZero = nullptr, *CKQ = nullptr, *ckLocal = nullptr, *ckDesact = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void carrega();
    void CmbListar_Click();

    QSqlDatabase m_db;
};
