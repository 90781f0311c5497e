// "Clientes Inactivos": the customers of one type without a sale for at least a number of days
// before the working date, by code or by name within a range, ordered by code, name or the date
// of the last sale. Enter in a name box fills its list with the names of the type that begin
// with its text; F9 in a code box opens the third party search.
#pragma once

#include "data/listagens/ClientesInactivos.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QSpinBox;

class FrmListInactivos : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    FrmListInactivos(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroInactivos filtro() const;
    void procuraNomes(int caixa);

    QComboBox *CmbPor = nullptr, *CmbTerceiro = nullptr;
    QSpinBox* TxtCod[2] = {};
    QComboBox* txtNome[2] = {};
    QSpinBox* txtdias = nullptr;
    QCheckBox* CKData = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    QSqlDatabase m_db;
};
