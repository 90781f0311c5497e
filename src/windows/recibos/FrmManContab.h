// FrmManContab: the settlement document window ("Contabilística"). It edits one document of a
// type of movement type "B": a third party, its open current-account items (FGrid,
// "Pendentes") and the document's lines (RGrid), each settling one item on the debit or the
// credit side or carrying a free description and amount, with the total and the total in the
// other of euro and escudo. Every opening from the register makes a new instance.
//
// The window is thin: the proposed number, the open items, the line values, the totals, the
// loading, the save (header, counter, lines and settling movements in one transaction) and the
// cancellation are services of data/recibos (Liquidacoes, Recibos).
#pragma once

#include "data/documentos/ImprimeDocumentos.h"
#include "data/recibos/Liquidacoes.h"
#include "windows/Interfaces.h"
#include "windows/recibos/JanelasLiquidacao.h"

#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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

class FrmManContab : public QMainWindow, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    // The lookup of third parties: the chosen party's type and code; nothing when none was
    // chosen. tipoTer is the type the lookup lists.
    struct TerceiroEscolhido {
        QString sTipo;
        qint32 lCodigo = 0;
    };
    using ProcuraTerceiro = std::function<std::optional<TerceiroEscolhido>(const QString& tipoTer)>;
    // The preview of the document behind an open item (FrmTerceirosPreview).
    using VisualizacaoDocumento = JanelasLiquidacao::VisualizacaoDocumento;

    // empresa: the company connection. principal: the main window (nullptr: a free window);
    // origem: the window that opened it, reloaded and enabled again when it closes.
    explicit FrmManContab(QSqlDatabase empresa, Janelas::Principal* principal = nullptr, QWidget* origem = nullptr);
    ~FrmManContab() override;

    // The register's set-up: the one entry of the type list (its text "(ABR ) name"), which
    // gives the caption. Without it the window lists every settlement type and takes the first.
    void defineTipoDocumento(int codigo, const QString& texto);
    void defineProcuraTerceiro(ProcuraTerceiro procura) { m_procura = std::move(procura); }
    void defineVisualizacao(VisualizacaoDocumento visualiza) { m_visualiza = std::move(visualiza); }
    // The print options of the copies (tests).
    void defineOpcoesImpressao(const Movimentos::OpcoesEmissao& opcoes) { m_opcoesImpressao = opcoes; }

    // Shows the window: inside the main window when its navigation panel is hidden.
    void mostra();

    // ---- The document's operations ----------------------------------------------------------
    void Novo() override;
    void Abrir() override;
    void Limpar() override;
    void Gravar() override;
    void Eliminar() override;
    void BuscaNome();
    void Pend();
    // The register's opening of a stored document: its number and key, then BuscaCab and Busca.
    void abreGuardado(const QVariant& chave, const QString& numero);
    void BuscaCab();
    void Busca();
    void Imprimir();
    void VisualizaDocumento();

    // Takes the open item of a row of FGrid into the lines (double click).
    void tomaItem(int linha);
    // Removes a line; its item goes back among the open items. The database is not touched
    // until the document is saved.
    void eliminaLinha(int linha);
    // The name search of CmbNome (Enter): every party, of any type, whose name begins so.
    void procuraNome();

    const QList<Liquidacoes::LinhaLiquidacao>& linhas() const { return m_linhas; }
    const QList<Recibos::ItemPendente>& pendentes() const { return m_pendentes; }
    double total() const { return m_dblTotal; }

    // Controls, named as objectName.
    Barras::Barra* Abar = nullptr;
    QComboBox* CmbDocs = nullptr;
    QLineEdit* TxtCod = nullptr;
    QDateEdit* TxtData = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLineEdit* TxtCli = nullptr;
    QToolButton* CmdCli = nullptr;
    QComboBox* CmbNome = nullptr;
    QLabel* LCod = nullptr;
    QLabel* LNR = nullptr;
    QLabel* LAnul = nullptr;
    QLineEdit* txtCambio = nullptr;
    Grelhas::Grelha* RGrid = nullptr;
    Grelhas::Grelha* FGrid = nullptr;
    QPushButton* cmdMostra = nullptr;
    QPlainTextEdit* TxtObs = nullptr;
    QLabel* LMda = nullptr;
    QLineEdit* TxtTot = nullptr;
    QLabel* LMda2 = nullptr;
    QLineEdit* TxtTot2 = nullptr;

    // Columns of RGrid.
    enum ColunaLinha { LDescritivo, LDocPago, LNumeroPago, LDebito, LCredito, LDocPagoCod, LData, LPendente };

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void constroi();
    void constroiBarra();
    void mostraLinhas();
    void mostraPendentes();
    void mostraTotal();
    void mostraSegundoTotal();
    void linhaEditada(int linha, int coluna, const QVariant& valor);
    void procuraTerceiro(bool escolheTipo);
    void escolheNome(int indice);
    void mostraMoeda(const QString& sMoeda, double dblCambio);
    QVariant chaveActual() const;

    QSqlDatabase m_empresa;
    Janelas::Principal* m_principal = nullptr;
    QPointer<QWidget> m_origem;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    ProcuraTerceiro m_procura;
    VisualizacaoDocumento m_visualiza;
    Movimentos::OpcoesEmissao m_opcoesImpressao;
    Grelhas::ModeloMemoria* m_modeloLinhas = nullptr;
    Grelhas::ModeloMemoria* m_modeloPendentes = nullptr;

    QList<Liquidacoes::LinhaLiquidacao> m_linhas;
    QList<Recibos::ItemPendente> m_pendentes;
    int m_iTipoDocOriginal = 0;
    std::optional<qint16> m_iCodEmpresaOriginal;   // the company the stored document was read from
    // The number the document was loaded with, or the number proposed for a new one.
    QString m_sNrDocOriginal = QStringLiteral("0");
    // The change counter the stored document was loaded with (nothing for a new one).
    std::optional<qint64> m_iAlteracoes;
    // The save mark of a save whose commit was in doubt and whose outcome is not known yet: the
    // next save looks it up first (Liquidacoes::LiquidacaoAGravar::sGravacaoPendente).
    QString m_sGravacaoPendente;
    double m_dblTotal = 0;
    bool m_carregando = false;
    bool m_mostrandoLinhas = false;
    bool m_fechado = false;
};
