// FrmTerceirosDesc ("Descontos"): the special prices and discounts of one third party: its family
// rows and article rows in two grids on two sheets, and its own two levels below them. Opened
// modally from the third party's record; the grouped change (FrmTerceirosDescAlt) opens from it
// and reloads it. Choices not stored ask before another row, "&Fechar", Esc or the frame's X
// drop them.
//
// The window is thin: reading and writing the rows are services of
// data/terceiros/CondicoesTerceiro.h, which test the permission to change third parties.
#pragma once

#include "data/terceiros/CondicoesTerceiro.h"

#include <QDialog>
#include <QSqlDatabase>
#include <array>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Janelas {
class Alteracoes;
}

class FrmTerceirosDesc : public QDialog {
    Q_OBJECT
public:
    // sTipo: the type of the third party whose rows the window shows (rows of one type never
    // touch another type's).
    FrmTerceirosDesc(QSqlDatabase db, const QString& sTipo, QWidget* pai = nullptr);
    ~FrmTerceirosDesc() override;

    // The third party's code.
    qint32 CodigoC = 0;
    const QString& tipo() const { return m_tipo; }
    // Sets CodigoC and reloads both grids.
    void CarregaD(qint32 codigo);
    // Loads the personal levels from the third party's own row.
    void CarregaP(qint32 codigo);

    // Controls, by their names.
    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* folhas = nullptr;
    std::array<QWidget*, 2> Folha{};
    QComboBox* TxtFam = nullptr;
    std::array<QComboBox*, 2> CmbFD{};
    QPushButton* CmdSaveF = nullptr;
    Grelhas::Grelha* GridF = nullptr;
    QLineEdit* TxtCodA = nullptr;
    QLineEdit* TxtArt = nullptr;
    QToolButton* picProcuraTer = nullptr;
    std::array<QComboBox*, 2> CmbAD{};
    QDoubleSpinBox* TxtPreco = nullptr;
    QPushButton* CmdSaveA = nullptr;
    Grelhas::Grelha* GridA = nullptr;
    QComboBox* CmbPDesc1 = nullptr;
    QComboBox* CmbPDesc2 = nullptr;
    QPushButton* CmdAgrupada = nullptr;
    QPushButton* cmdSair = nullptr;

    // The steps behind the buttons, for the window's callers and tests.
    void CmdSaveF_Click();
    void CmdSaveA_Click();
    void CmdAgrupada_Click();
    void cmdSair_Click();
    // The personal save; false when it failed or was refused (the user has been told).
    bool GravaDescontosPessoais();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void CarregaCombos();
    void GridF_RowColChange();
    void GridA_RowColChange();
    void picProcuraTer_Click();
    void antesDeEliminarF(int linha, bool* cancelar);
    void antesDeEliminarA(int linha, bool* cancelar);
    // Shows a write's refusal or failure; true when it succeeded.
    bool mostra(const Terceiros::ResultadoCondicoes& r);
    void falhaBD(const Resultado& r);
    Terceiros::TitularCondicoes titular() const;
    // The parts whose choices are not stored yet: each is stored by its own command (a sheet's
    // "Guardar", "&Fechar" for the personal levels) and lost to its own (another row of its
    // grid); Esc and the frame's X lose them all.
    enum Parte { Familia = 1, Artigo = 2, Pessoais = 4 };
    void alterada(int partes);
    void guardada(int partes);
    // Whether the choices of those parts may go: true when none is pending or the user says so.
    bool podeLargar(int partes);

    QSqlDatabase m_db;
    QString m_tipo;
    Grelhas::ModeloMemoria* m_familias = nullptr;
    Grelhas::ModeloMemoria* m_artigos = nullptr;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    int m_porGuardar = 0;   // the Parte flags
    bool m_aCarregar = false;
};
