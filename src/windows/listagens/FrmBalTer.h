// "Balancete de terceiros": the purchases and sales, entries and exits, or orders and
// deliveries of the third parties of one type (bounded by code or by name), article by
// article, over two dates, with the articles listed by code, description, family or group.
#pragma once

#include "data/listagens/Balancetes.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;

namespace Janelas {
class IntervalosArtigos;
}

class FrmBalTer : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmBalTer(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroBalanceteTerceiros filtro() const;
    // The third parties of the chosen type whose names begin with the box's text, none selected.
    void completaTerceiro(int i);

    QComboBox* CmbListar = nullptr;
    QComboBox* CmbTip = nullptr;
    QDateEdit* TxtData[2] = {};
    QComboBox* cmbTerLimites = nullptr;
    QSpinBox* txtCodTer[2] = {};
    QComboBox* CmbTer[2] = {};
    QComboBox* CmbCamb = nullptr;
    QComboBox* CmbBal = nullptr;
    QCheckBox* CKZero = nullptr;
    QCheckBox* CKSTot = nullptr;
    QCheckBox* CImp = nullptr;
    Janelas::IntervalosArtigos* intervalos() const { return m_intervalos; }

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void cmbTerLimites_Click();

    QSqlDatabase m_db;
    Janelas::IntervalosArtigos* m_intervalos = nullptr;
    bool m_codigoTocado[2] = {false, false};
};
