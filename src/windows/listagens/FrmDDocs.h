// The documents journal window "Diário de documentos": currency, order, number range, dates,
// type range, movement type and "Só totais" over the journal frame.
#pragma once

#include "data/listagens/DiarioDocumentos.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;
class QLineEdit;

class FrmDDocs : public Janelas::JanelaDiario {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDDocs(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    // Fills the lists and sets the defaults.
    void Carrega(const QDate& trabalho);
    Listagens::FiltroDiarioDocumentos filtro() const;

    QComboBox* CmbListar = nullptr;
    QLineEdit* TxtDoNumero = nullptr;
    QLineEdit* TxtAoNumero = nullptr;
    QCheckBox* ChkTot = nullptr;
};
