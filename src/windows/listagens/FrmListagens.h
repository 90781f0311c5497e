// "Outras consultas": runs a listing kept as a layout in the layouts folder. The first tab
// lists the layouts and opens one in the layout editor ("&Editar"), the second sets the
// limits (period, type and range of third parties), the third shows the report, run afresh
// every time it is reached; "&Seguinte" and "&Anterior" step through the tabs.
#pragma once

#include "data/listagens/ListagensExternas.h"

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace Janelas {
class JanelaRelatorio;
}

class FrmListagens : public QWidget {
    Q_OBJECT
public:
    FrmListagens(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The limits of the controls, as a run captures them.
    Listagens::LimitesListagem limites() const;
    // The layout chosen in the list (empty: none).
    QString layoutEscolhido() const;
    // Builds the texts and runs the chosen layout into the viewer.
    void ExecutaMapa();
    void CmdEditar_Click();
    void cmdSeguinte_Click();
    void cmdAnterior_Click();

    Janelas::JanelaRelatorio* relatorio() const { return m_rel; }

    QTabWidget* SSTab1 = nullptr;
    QListWidget* FileL = nullptr;
    QPushButton *CmdEditar = nullptr, *cmdAnterior = nullptr, *cmdSeguinte = nullptr, *CmdFechar = nullptr,
                *CmdEmail = nullptr;
    QDateEdit* TxtData[2] = {};
    QComboBox *CmbTipo = nullptr, *CmbOrdemTer = nullptr, *cmbOrdemArt = nullptr, *CmbCamb = nullptr;
    QSpinBox* TxtCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QComboBox* CmbVend[2] = {};
    QComboBox* CmbPais[2] = {};
    QComboBox* CmbZona[2] = {};
    QLineEdit* TxtArtCod[2] = {};
    QComboBox* CmbArtNome[2] = {};
    QComboBox* CmbGrupo[2] = {};
    QComboBox* CmbFam[2] = {};
    QComboBox* CmbFor[2] = {};

private:
    void carrega();
    void mudouSeparador(int i);

    QSqlDatabase m_db;
    QString m_pasta;
    Janelas::JanelaRelatorio* m_rel = nullptr;
};
