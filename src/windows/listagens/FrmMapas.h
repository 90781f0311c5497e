// The tax maps: "Mapas Recapitulativos" (FrmMapRec) and "Mapas Retenções IRS" (FrmMapRet).
// Both choose the type of third party by name (a hidden list beside it holds the abbreviations,
// entry for entry), a range of codes with "..." buttons or F9 opening the third party search
// (deactivated ones listed too; the first code is copied into the last), the order of the
// third parties and the detailed layout. The recapitulative map adds the minimum amount; the
// withholding map the range of dates, the working month by default. Neither exports.
#pragma once

#include "data/listagens/MapasFiscais.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace Janelas {

class JanelaMapaFiscal : public JanelaListagem, public CamposPesquisa {
    Q_OBJECT
public:
    // The "..." or F9 of a code box (0 the first, 1 the last): the third party search.
    void procuraTerceiro(int caixa);

    QComboBox* CmbTipo = nullptr;
    QComboBox* cmbTip = nullptr;        // hidden: the abbreviations of CmbTipo's types
    QLineEdit* txtTerCod[2] = {};
    QPushButton* CmdTerCod[2] = {};
    QComboBox* CmbList = nullptr;
    QCheckBox* CheckDet = nullptr;

protected:
    // ultimoCodigo: the highest code the last box takes; chamador: the caller code of the first box.
    JanelaMapaFiscal(const QString& titulo, const QString& nome, QSqlDatabase db, QSize principal, qint64 ultimoCodigo,
                     qint16 chamador, QWidget* pai);
    bool eventFilter(QObject* objecto, QEvent* evento) override;

    // The grid of the filters: the common ones take columns 0 to 3, a window adds its own after.
    QGridLayout* grelhaFiltros() const { return m_grelha; }
    std::optional<qint64> codigo(int caixa) const;
    Listagens::OrdemMapa ordem() const;

    QSqlDatabase m_db;

private:
    QGridLayout* m_grelha = nullptr;
    qint16 m_chamador;
};

} // namespace Janelas

class FrmMapRec : public Janelas::JanelaMapaFiscal {
    Q_OBJECT
public:
    FrmMapRec(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroMapaRecapitulativo filtro() const;

    QDoubleSpinBox* TxtMin = nullptr;
};

class FrmMapRet : public Janelas::JanelaMapaFiscal {
    Q_OBJECT
public:
    FrmMapRet(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroMapaRetencoes filtro() const;

    QDateEdit* TxtDaData = nullptr;
    QDateEdit* TxtAData = nullptr;
};
