// "Análise ABC/Saldos": the ranking of the third parties of one type by the value of their
// current-account movements on the type's side or by their balance, for a month or the year up
// to it, over a range by code, name, country, zone or salesman, in a chosen currency, cut to
// the first N rows on request.
#pragma once

#include "data/listagens/AnaliseAbc.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QSpinBox;

class FrmAnalise : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmAnalise(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroAnaliseTerceiros filtro() const;
    // Fills the lists and sets every default.
    void Carrega();

    QComboBox* CmbListar = nullptr;
    QComboBox* CmbTipo = nullptr;
    QSpinBox* TxtCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QComboBox* CmbPais[2] = {};
    QComboBox* CmbZona[2] = {};
    QComboBox* CmbVend[2] = {};
    QLabel* Label5[2] = {};
    QComboBox* CmbTipoL = nullptr;
    QComboBox* CmbMes = nullptr;
    QSpinBox* TxtTop = nullptr;
    QComboBox* CmbCamb = nullptr;
    QComboBox* CmbModo = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void CmbListar_Click();

    QSqlDatabase m_db;
    QDate m_trabalho;
};

// The currency list of the rankings: every currency in the table's order, the company's current
// currency preselected (the first entry when none matches). A failure to read them is shown.
void preencheMoedasRanking(QSqlDatabase db, QComboBox* lista);
