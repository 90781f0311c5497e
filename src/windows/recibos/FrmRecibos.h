// FrmRecibos: the receipt window. It edits one receipt of a third party: the open items of the
// party (FGrid, "Pendentes"), the items taken into the receipt's lines (RGrid, "Documentos a
// liquidar") with their discount, VAT regularisation, withholding and amount received, and
// the treasury fields where the payment is posted. Every opening makes a new instance, so
// several receipts are open at once.
//
// The window is thin: the open items, the line values, the withholding proposal and the save
// (header, counter, lines, settling movements and treasury movement) are services of
// data/recibos; the window holds the lines, shows them and the items, and calls them.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Recibos.h"
#include "windows/Interfaces.h"
#include "windows/recibos/JanelasLiquidacao.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Janelas {
class Alteracoes;
}
namespace Barras {
class Barra;
}
namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmRecibos : public QMainWindow, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    // The lookup of third parties of a type: the chosen code, nothing when none was chosen.
    using ProcuraTerceiro = std::function<std::optional<qint32>(const QString& tipoTer)>;
    // The print dialog of a saved receipt: its type (code and text), its number and the type's
    // layout. Unset: FrmDocPrint, with the options of defineOpcoesImpressao.
    using ImpressaoRecibo =
        std::function<void(int tipoDoc, const QString& textoTipo, const QString& numero, const QString& layout)>;
    // The preview of the document behind an open item (FrmTerceirosPreview).
    using VisualizacaoDocumento = JanelasLiquidacao::VisualizacaoDocumento;

    // empresa, tesouraria: the company and treasury connections (the treasury one may be
    // closed). principal: the main window (nullptr: a free window); origem: the window that
    // opened it, reloaded and enabled again when it closes.
    explicit FrmRecibos(QSqlDatabase empresa, QSqlDatabase tesouraria, Janelas::Principal* principal = nullptr,
                        QWidget* origem = nullptr);
    ~FrmRecibos() override;

    // The register's set-up of a new receipt: the one entry of the type list, and the type of
    // third party its movement type calls for ("F" for purchases "C", else "C"). Without it the
    // window lists every receipt type and takes the first.
    void defineTipoDocumento(int codigo, const QString& texto);
    void defineProcuraTerceiro(ProcuraTerceiro procura) { m_procura = std::move(procura); }
    void defineImpressao(ImpressaoRecibo impressao) { m_impressao = std::move(impressao); }
    void defineVisualizacao(VisualizacaoDocumento visualiza);

    // Shows the window: inside the main window when its navigation panel is hidden, else on
    // its own.
    void mostra();

    // ---- The receipt's operations -------------------------------------------------------------
    void BuscaNome();
    void Pend();
    void Novo() override;
    void Abrir() override;
    void Eliminar() override;
    void Gravar() override;
    void Limpar() override;

    // ---- A stored receipt ---------------------------------------------------------------------
    // The register's opening of a stored receipt: the party controls locked, its number and
    // key put in (the key as stored: a number or the GUID text), then BuscaCab and BuscaLinhas.
    void abreGuardado(const QVariant& chave, const QString& numero);
    // Fills the header, the party's currency and withholding rate and the treasury tab from the
    // header whose key is in LCod; no such header gives the empty header. Ends with Pend.
    void BuscaCab();
    // Fills the lines from the stored lines of the key in LCod (none when LCod is empty).
    void BuscaLinhas();
    // Prints the receipt shown, one job per copy of its type, through the type's layout, on the
    // printer of the registry value that sChaveImpressora names (else the default one).
    void Imprimir();
    // The printer the receipts go to instead (tests; empty: the registry's).
    void defineOpcoesImpressao(const Movimentos::OpcoesEmissao& opcoes, const QString& impressora)
    {
        m_opcoesImpressao = opcoes;
        m_impressora = impressora;
        m_impressoraDefinida = true;
    }
    // Shows the document behind the current open item (toolbar tool "Preview").
    void VisualizaDocumento();

    // Takes the open item of a row of FGrid into the lines (double click).
    void tomaItem(int linha);
    // Removes a line of RGrid; its item goes back among the open items.
    void eliminaLinha(int linha);
    // Opens the line editor on a line (double click on RGrid).
    void abreEditor(int linha);
    // Writes the editor's amounts into a line and recomputes the total.
    void aplicaLinha(int linha, const Recibos::LinhaRecibo& valores);

    const QList<Recibos::LinhaRecibo>& linhas() const { return m_linhas; }
    const QList<Recibos::ItemPendente>& pendentes() const { return m_pendentes; }
    int tipoRecibo() const { return m_iTipoRecibo; }

    // Controls, named as objectName.
    Barras::Barra* Abar = nullptr;
    QComboBox* CmbDocs = nullptr;
    QLineEdit* TxtCod = nullptr;
    QDateEdit* TxtData = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLabel* LblTerceiro = nullptr;   // "Cliente:" or "Fornecedor:", by the kind of CmbTipo's type
    QLineEdit* TxtCli = nullptr;
    QToolButton* CmdCli = nullptr;
    QComboBox* CmbNome = nullptr;
    QLabel* LCod = nullptr;
    QLabel* labDorsa = nullptr;
    QLabel* LAnul = nullptr;
    QLineEdit* txtCambio = nullptr;
    QLineEdit* txtPRet = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    std::array<QWidget*, 2> Frame1{};
    Grelhas::Grelha* RGrid = nullptr;
    QPushButton* cmdEliminarL = nullptr;
    QLineEdit* TxtTot = nullptr;
    QLabel* LMda = nullptr;
    Grelhas::Grelha* FGrid = nullptr;
    QPlainTextEdit* TxtObs = nullptr;
    QComboBox* CmbBan = nullptr;
    QComboBox* CmbConta = nullptr;
    QComboBox* CmbCateg = nullptr;
    QComboBox* CmbSCateg = nullptr;
    QLineEdit* TxtNumChq = nullptr;
    QComboBox* cmbBanC = nullptr;
    QDateEdit* txtDataGte = nullptr;
    QLabel* labConf = nullptr;

    enum : int { IdGuardar = 1, IdPreview = 2 };
    void Abar_ToolClick(int id, const QString& nome);

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void constroi();
    void constroiBarra();
    void carregaListas();
    void proposNumero();
    void actualizaTitulo();
    void mostraLinhas();
    void mostraLinha(int linha);
    void mostraPendentes();
    void mostraTotal();
    void linhaEditada(int linha, int coluna, const QVariant& valor);
    void teclaF9();
    void procuraTerceiro();
    void procuraNome();
    void escolheBanco();
    void escolheCategoria();
    void descreveCheque();
    void bloqueiaTerceiro(bool bloqueia);
    QString textoTipo() const;
    QVariant chaveActual() const;
    void CarregaTesouraria();

    QSqlDatabase m_empresa;
    QSqlDatabase m_tesouraria;
    Janelas::Principal* m_principal = nullptr;
    QPointer<QWidget> m_origem;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    ProcuraTerceiro m_procura;
    ImpressaoRecibo m_impressao;
    VisualizacaoDocumento m_visualiza;
    Movimentos::OpcoesEmissao m_opcoesImpressao;
    QString m_impressora;
    bool m_impressoraDefinida = false;
    Grelhas::ModeloMemoria* m_modeloLinhas = nullptr;
    Grelhas::ModeloMemoria* m_modeloPendentes = nullptr;

    QList<Recibos::LinhaRecibo> m_linhas;
    QList<Recibos::ItemPendente> m_pendentes;
    int m_iTipoRecibo = 0;
    // The number the receipt was loaded with, or the number proposed for a new one.
    QString m_sNumRecibo;
    std::optional<qint16> m_iCodEmpresaRecibo;   // the company the stored receipt was read from
    // The change counter the stored receipt was loaded with (nothing for a new one).
    std::optional<qint64> m_iAlteracoes;
    // The save mark of a save whose commit was in doubt and whose outcome is not known yet.
    QString m_sGravacaoPendente;
    double m_dblTotal = 0;
    double m_dblCategoriaPadrao = 0;
    double m_dblSubCategoriaPadrao = 0;
    bool m_carregando = false;
    QHash<QString, QString> m_tiposTerceiro;   // TIPOS_ABRV -> TIPOS_TIPO ("C", "F")
    bool m_fechado = false;
    bool m_mostrandoLinhas = false;
};
