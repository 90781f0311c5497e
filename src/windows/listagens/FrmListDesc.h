// "Listagem descontos": the discount conditions of the third parties of one type, by code,
// name, country, zone or salesman within a range, of one kind ("Cliente", "Família",
// "Artigo"), optionally a page for each country, zone or salesman. The type list is read again
// every time the window becomes active; Enter in a name box fills its list with the names that
// begin with its text; F9 in a code box opens the third party search.
#pragma once

#include "data/listagens/ListagemDescontos.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class FrmListDesc : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    FrmListDesc(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The filter value of the controls, as "Ver" captures it.
    Listagens::FiltroDescontos filtro() const;
    // "Ver": the listing, or the refusal of a range without bounds.
    ResultadoDe<Relatorios::PreparacaoRelatorio> prepara();
    // Enter in a name box (0 or 1): its list becomes the names that begin with its text.
    void procuraNomes(int caixa);
    // A code chosen in the search for a code box (0 or 1).
    void escolheCodigo(int caixa, qint32 codigo);

    QComboBox *CmbTipo = nullptr, *CmbList = nullptr, *CmbListDe = nullptr;
    QCheckBox* Check1 = nullptr;
    QSpinBox* TxtCod[2] = {};
    QComboBox* TxtNome[2] = {};
    QComboBox* CmbPais[2] = {};
    QComboBox* CmbZona[2] = {};
    QComboBox* CmbVend[2] = {};
    QLabel* Label4[10] = {};

protected:
    void activada() override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void carrega();
    void CmbList_Click();

    QSqlDatabase m_db;
};
