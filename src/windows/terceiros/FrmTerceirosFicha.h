// FrmTerceirosFicha ("Terceiros"): the record of one third party (customer, supplier or other
// type) with its recurring fee, on four pages. Every opening makes a new top-level instance,
// which places itself inside the main window when the navigation panel is hidden at load.
//
// The window is thin: loading, the next code, deleting and saving are services of
// data/terceiros/FichaTerceiro.h; the window reads its controls into a Terceiros::Ficha, calls
// them and shows what they answer. The search dialogs write into it by caller code (1: F9 in
// the code box, third parties; 3: the fee article).
#pragma once

#include "data/terceiros/FichaTerceiro.h"
#include "windows/Chamadores.h"
#include "windows/Interfaces.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace Barras {
class Barra;
}
namespace Janelas {
class Alteracoes;
}

class FrmTerceirosFicha : public QMainWindow, public Janelas::ComandosRegisto, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // principal: the main window (nullptr: always a free window).
    explicit FrmTerceirosFicha(QSqlDatabase db, Janelas::Principal* principal = nullptr);
    ~FrmTerceirosFicha() override;

    // Fills the nine code lists (each keeps the entry of the code chosen before), the two type
    // lists (keeping the type by its abbreviation) and the price levels.
    void Carrega();
    // Chooses the type of that abbreviation in both type lists; none leaves them as they are.
    void MudaTipo(const QString& st);

    // The record operations.
    void Limpar() override;
    // Puts a code into the code box (the list window, before Existe).
    void defineCodigo(qint32 codigo);
    // Loads the third party of the type and code the window shows; a code without a third
    // party leaves the window cleared, showing the code.
    void Existe();
    // Clears the window and offers the next code of the type (lowest free or highest plus 1,
    // by the option box CKP).
    void Novo() override;
    // Clears the window for a code to be typed.
    void Abrir() override;
    void Eliminar() override { EliminaTerceiro(); }
    // Deletes the third party shown; true when it was deleted.
    bool EliminaTerceiro();
    void Gravar() override;
    // Warns about a taxpayer number whose check digit fails.
    void VerificaContribuinte();

    // Shows the window: inside the main window when the navigation panel was hidden at load.
    void mostra();

    void escolhaEscrita(qint16 codigo) override;

    // The code and type last loaded or offered.
    qint32 TempCodigo = 0;
    QString TempTipo;
    // The postal boxes when the first one last received the focus.
    qint32 TempCp1 = 0;
    qint32 TempCp2 = 0;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void constroiBarra();
    void ligaControlos();
    void Abar_ToolClick(int id, const QString& nome);
    void mostraFicha(const Terceiros::Ficha& f);
    Terceiros::Ficha leFicha() const;
    void escolheMoeda(int indice);
    void CmbMoeda_Click();
    void CmbTipo2_Click();
    void TxtPostal1_GotFocus();
    void TxtPostal1_LostFocus();
    void TxtLocalidade_LostFocus();
    void TxtCodigo_LostFocus();
    void picProcuraTer_Click();
    void picProcuraArt_Click();
    void enviaEMail();
    void abreDescontos();
    void actualizaLegenda();
    void falhaBD(const Resultado& r);

    QSqlDatabase m_db;
    Janelas::Principal* m_principal = nullptr;
    bool m_dentroPrincipal = false;
    int m_moedaAnterior = -1;   // the currency entry before the user's change
    // The type of the record shown (loaded or offered), and the user's edits of it since.
    QString m_tipoMostrado;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    bool m_carregando = false;  // the window's own writes: no change handler runs

public:
    // Controls, by their names.
    Barras::Barra* Abar = nullptr;
    QComboBox* CmbTipo = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    int iTabActual = 1;
    // Page 1, "Geral".
    QComboBox* CmbTipo2 = nullptr;
    QLineEdit* TxtCodigo = nullptr;
    QToolButton* picProcuraTer = nullptr;
    QLineEdit *TxtNome = nullptr, *TxtContacto = nullptr, *TxtMorada1 = nullptr, *TxtMorada2 = nullptr;
    QLineEdit *TxtPostal1 = nullptr, *TxtPostal2 = nullptr, *TxtLocalidade = nullptr;
    QLineEdit *TxtContrib = nullptr, *TxtTel1 = nullptr, *TxtTel2 = nullptr, *TxtTelex = nullptr, *TxtFax = nullptr;
    QLineEdit* TxtEMail = nullptr;
    QComboBox *CmbPagamentos = nullptr, *CmbMoeda = nullptr, *CmbTipoPreco = nullptr;
    QLineEdit *TxtDesc1 = nullptr, *TxtDesc2 = nullptr, *TxtPlafond = nullptr, *txtRet = nullptr;
    QCheckBox* CKDes = nullptr;
    QLabel* labDDesactivado = nullptr;
    QCheckBox* ckAutoFac = nullptr;
    QCheckBox* CKP = nullptr;
    QLabel* Label26 = nullptr;
    // Page 2, "Detalhes".
    QComboBox *CmbPais = nullptr, *CmbBanco = nullptr, *CmbZona = nullptr, *CmbExp = nullptr, *CmbVend = nullptr;
    QComboBox *CmbIsis = nullptr, *CmbCobs = nullptr;
    QLineEdit *TxtConta = nullptr, *TxtSegCre = nullptr;
    // Page 3, "Avença".
    QLineEdit* txtArtAv = nullptr;
    QToolButton* picProcuraArt = nullptr;
    QLabel* labArtAvNome = nullptr;
    QComboBox* CmbTipoA = nullptr;
    QLineEdit *TxtValAv = nullptr, *TxtDiaAv = nullptr;
    std::array<QCheckBox*, 2> CKEx{};
    std::array<QDateEdit*, 2> TxtData{};
    // Page 4, "Observações".
    QLineEdit *TxtOb1 = nullptr, *TxtOb2 = nullptr, *TxtOb3 = nullptr;
    QCheckBox* CKObs = nullptr;
};
