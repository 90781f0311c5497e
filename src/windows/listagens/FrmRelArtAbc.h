// "Análise ABC Artigos": the ranking of articles by their sales value (credit notes subtracted)
// for a month or the year up to it, as one list or within each family or family group, over a
// range by code or by name, in a chosen currency, cut to the first N rows on request.
#pragma once

#include "data/listagens/AnaliseAbc.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class FrmRelArtAbc : public Janelas::JanelaListagem {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmRelArtAbc(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroAnaliseArtigos filtro() const;

    QComboBox* CmbListar = nullptr;
    QComboBox* CmbOrdem = nullptr;
    QLineEdit* TxtCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QLabel* Label5[2] = {};
    QComboBox* CmbTipoL = nullptr;
    QComboBox* CmbMes = nullptr;
    QSpinBox* TxtTop = nullptr;
    QComboBox* CmbCamb = nullptr;

private:
    void CmbListar_Click();
    void CmbOrdem_Click();

    QSqlDatabase m_db;
    QDate m_trabalho;
};
