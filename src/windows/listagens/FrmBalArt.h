// "Balancete de artigos": the articles' purchases and sales, entries and exits, or orders and
// deliveries of customers or suppliers, over a month ("Mensal"), the year to a date
// ("Acumulado") or two dates ("Outro"), for every warehouse or one, listed by code, name,
// family or family group within a range, with differences and a percentage.
#pragma once

#include "data/listagens/Balancetes.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace Janelas {
class IntervalosArtigos;
}

class FrmBalArt : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmBalArt(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    // The controls captured; for "Mensal" the hidden first date takes the month's first day.
    Listagens::FiltroBalanceteArtigos filtro();

    QComboBox* CmbListar = nullptr;
    QComboBox* CmbTip = nullptr;
    QLabel* Label7 = nullptr;
    QDateEdit* TxtData[2] = {};
    QComboBox* CmbArm = nullptr;
    QComboBox* CmbBal = nullptr;
    QCheckBox* CKZero = nullptr;
    QCheckBox* CKDet = nullptr;
    QCheckBox* CImp = nullptr;
    QCheckBox* CKSTot = nullptr;
    QComboBox* CmbCamb = nullptr;
    Janelas::IntervalosArtigos* intervalos() const { return m_intervalos; }

private:
    void CmbTip_Click();

    QSqlDatabase m_db;
    QDate m_trabalho;
    Janelas::IntervalosArtigos* m_intervalos = nullptr;
};
