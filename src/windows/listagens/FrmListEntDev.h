// "Desvios Encomendas": for the orders of a period of one type of third party (by code or by a
// name range), the promised delivery date against each delivery's date and the deviation in
// days; every line, one line per order or one per party, each with its average deviation; all
// lines, the pending, the delivered or the late ones. Enter in a name box fills its list with the
// names of the type that begin with its text.
#pragma once

#include "data/listagens/DesviosEncomendas.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

class FrmListEntDev : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    FrmListEntDev(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroDesviosEncomendas filtro() const;
    void procuraNomes(int caixa);

    QComboBox *CmbTerceiro = nullptr, *CmbPor = nullptr, *CmbTipo = nullptr, *cmbDetalhe = nullptr;
    QSpinBox* TxtCod[2] = {};
    QComboBox* txtNome[2] = {};
    QDateEdit* TxtData[2] = {};
    QCheckBox* CKDetalhes = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    QSqlDatabase m_db;
};
