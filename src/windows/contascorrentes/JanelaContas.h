// The frame of the current-account report windows (statement, pending items, trial balance,
// collections and payments): the type of third party, the key of the range ("Código", "Nome",
// "País", "Zona", "Vendedor") with only its pair of bounds shown, the currency (the active
// one chosen when the window opens), the dates, and the report viewer with "&Ver", "Exportar"
// and "&Sair". The "..." buttons search the third parties of the chosen type and write the
// code into their box; a first code typed or chosen is copied into the last. "Limpar" from
// the record toolbar puts the filters back (codes, names and currency keep their values).
#pragma once

#include "data/listagens/FiltroContas.h"
#include "windows/Chamadores.h"
#include "windows/Interfaces.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Janelas {

class JanelaContas : public JanelaListagem, public CamposPesquisa, public ComandosRegisto {
    Q_OBJECT
public:
    // codigoPesquisa: the caller code of the first "..." (the second is the next one); 0: none;
    // below 0: the search hands back the chosen party, whose code goes into the box.
    JanelaContas(QSqlDatabase db, const QString& titulo, QSize principal, int margemAltura, qint16 codigoPesquisa,
                 const QString& legendaMoeda, QWidget* pai = nullptr);

    // Hides every range control.
    void AllFalse();
    // Shows the range pair of the chosen key.
    void CmbList_Click();

    void Novo() override {}
    void Abrir() override {}
    void Eliminar() override {}
    void Gravar() override {}
    // The shared part: type, key, the dates (the first of the working month to the working
    // date), and the country, zone, salesman and document type lists ("from" on the first
    // entry, "to" on the last).
    void Limpar() override;

    // The shared part of the filter, as "Ver" captures it.
    Listagens::FiltroContas filtroContas() const;

    QComboBox* CmbModo = nullptr;
    QComboBox* CmbList = nullptr;
    QComboBox* CmbTipo = nullptr;
    QComboBox* CmbCamb = nullptr;
    QDateEdit* TxtData[2] = {};
    QLabel* LabelData[2] = {};
    QSpinBox* TxtCod[2] = {};
    QPushButton* CmdCod[2] = {};
    QComboBox* TxtNome[2] = {};
    QComboBox* CmbPais[2] = {};
    QComboBox* CmbZona[2] = {};
    QComboBox* CmbVendedor[2] = {};
    QComboBox* CmbDoc[2] = {};   // with acrescentaDocumentos only

protected:
    QSqlDatabase m_db;
    // Room for a window's own controls, right of the ranges.
    QGridLayout* grelhaFiltros() const { return m_grelha; }
    void carregaListas();
    // A sixth key, "Documentos": a range of current-account document types (CmbDoc).
    void acrescentaDocumentos();

private:
    void procura(int i);

    QGridLayout* m_grelha = nullptr;
    QList<QWidget*> m_intervalo[6];
    qint16 m_codigoPesquisa = 0;
};

} // namespace Janelas
