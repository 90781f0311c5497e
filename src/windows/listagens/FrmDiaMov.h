// "Diário de movimentos": the dates, the movement type that refills the two document-type
// lists, the warehouse ("Todos" or one), the currency and "Data de impressão" over the journal
// frame.
#pragma once

#include "data/listagens/DiarioMovimentos.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;

class FrmDiaMov : public Janelas::JanelaDiario {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDiaMov(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroDiarioMovimentos filtro() const;

    QComboBox* CmbArm = nullptr;
    QCheckBox* CImp = nullptr;

private:
    void encheArmazens();
};
