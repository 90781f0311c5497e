// "Análise de compras/vendas": third parties or articles, one of nine groupings with its range
// (codes with the search dialog beside them, or names, countries, zones, salesmen, families or
// groups), the type of third party, the period, a family, values or quantities, a minimum,
// credits left out, the comparison with the previous year and the currency. "Ver" captures the
// controls into the analysis filter and previews the analysis.
#pragma once

#include "data/listagens/AnaliseComprasVendas.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;

class FrmAnCV : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmAnCV(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroAnalise filtro() const;
    // Fills the name lists of the grouping chosen (countries, zones, salesmen, families, groups).
    void PreencheCombos();

    QComboBox* cmbLista = nullptr;
    QListWidget* CmbListar = nullptr;
    QComboBox* CmbTipo2 = nullptr;
    QComboBox* CmbTipo = nullptr;       // the abbreviations, never shown
    QSpinBox* TxtCod[2] = {};
    QLineEdit* TxtCodArt[2] = {};
    QComboBox* CmbNome[2] = {};
    QToolButton* cmdCod[2] = {};
    QDateEdit* TxtData[2] = {};
    QComboBox* CmbFam = nullptr;
    QComboBox* cmbValQtd = nullptr;
    QLineEdit* TxtMin = nullptr;
    QCheckBox* ckCre = nullptr;
    QCheckBox* CKC = nullptr;
    QComboBox* CmbCamb = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void Carrega(const QDate& trabalho);
    void CmbListar_Click();
    void completaNomes(QComboBox* lista);
    void cmdCod_Click(int i);
    double minimo() const;

    QSqlDatabase m_db;
};
