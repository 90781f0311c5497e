// "Consulta de encomendas": the order lines delivered or still pending of a period and a type of
// third party, optionally grouped by salesmen or zones, then by customers, suppliers or
// articles, each grouping within a name range; in quantities only or valued, or the group totals
// alone. Enter in a range field fills its list with the names that begin with its text.
#pragma once

#include "data/listagens/ConsultaEncomendas.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

class FrmEncConsulta : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    FrmEncConsulta(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // Fills the type list with the types of a kind ("C", "F", or "Z" for all) and chooses the first.
    void CarregaTip(QChar letra);
    Listagens::FiltroConsultaEncomendas filtro() const;
    // Enter in range field i (0 and 1 the second grouping's, 2 and 3 the first's).
    void procuraNomes(int campo);

    QComboBox *CmbEnt = nullptr, *cmbTip = nullptr, *CmbListP = nullptr, *CmbList = nullptr, *CmbListar = nullptr;
    QDateEdit* TxtData[2] = {};
    QComboBox* CmbNome[4] = {};
    QLabel* Label5[4] = {};
    QCheckBox* CKSTot = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void CmbListar_Click();
    void CmbListP_Click();

    QSqlDatabase m_db;
};
