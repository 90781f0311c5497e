// FrmStkMov: the one editor of commercial and stock documents (sales, purchases, entries,
// exits, warehouse transfers, orders and opening stock). Every opening makes a new instance,
// so several editors are open at once, each with its own document.
//
// The window is thin. The document it edits lives in a Movimentos::DocumentoMovimento: the
// header values (kept in step with the controls), the stored totals, the state marks, the
// set-up of the type and the lines, whose table model the lines grid shows. Loading, the
// header lists, the set-up per type and cancelling are services of data/documentos; the
// window reads its controls into the document, calls them and shows what they answer.
//
// The opening sequence is abre(): a new instance, loaded (its grid layout "Standard" from
// "movimentos.dat" beside the program, its header lists), handed the type and kind, then a new
// document (BNovo) or a stored one (Busca), shown (inside the main window when the navigation
// panel was hidden), and set up for its type (VeTipo) or asked to cancel it (Eliminar).
#pragma once

#include "data/documentos/Movimento.h"
#include "data/documentos/TerceiroMovimento.h"
#include "data/documentos/PreenchimentoLinha.h"
#include "windows/Interfaces.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;

class QPlainTextEdit;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace Barras {
class Barra;
}
namespace Grelhas {
class Grelha;
}

class FrmStkMov : public QMainWindow, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    // What the opener asks of a new editor.
    struct Pedido {
        enum class Operacao { Novo, Abrir, Anular };
        Operacao operacao = Operacao::Novo;
        int iTipoDoc = 0;          // DOC_COD
        QString sTextoTipo;        // the type as the opener lists it
        QVariant vChave;           // a stored document's header key (a number or the GUID text)
        QString sNumero;           // its NRDOC_S
        // The company the opener read the key from (nothing: not compared): a key that leads to
        // another company's, type's or number's document is refused, nothing shown.
        std::optional<qint16> iCodEmpresa;
    };

    // Opens an editor: loads it, sets it up for the type and its kind, starts a new document
    // or loads the stored one, shows it and sets it up for the type (or cancels the document
    // and closes). principal: the main window (nullptr: a free window); origem: the window the
    // document comes from, reloaded and enabled again when the editor closes. Answers the shown
    // editor; nullptr when it closed on the way (outdated grid layout, a key without header, a
    // failure shown to the user, or a cancellation).
    static FrmStkMov* abre(const Pedido& pedido, Janelas::Principal* principal = nullptr, QWidget* origem = nullptr);

    explicit FrmStkMov(Janelas::Principal* principal = nullptr, QWidget* origem = nullptr);
    ~FrmStkMov() override;

    // ---- Set-up by the opener, before loading or starting a document ------------------------
    // The one entry of the type list (the opener's text, the type code as item data).
    void defineTipoDocumento(int codigo, const QString& texto);
    // The kind (Movimentos::TipoMovimento): the caption and, for transfers, the destination
    // warehouse with its label.
    void defineTipoMovimento(int tipoMov);
    // Whether line prices include VAT.
    bool PreCIVA() const;
    void definePreCIVA(bool comIva);

    // ---- The editor's operations ------------------------------------------------------------
    // The window's load: grid layout, header lists, an empty line array. False when the stored
    // grid layout is outdated: the user is told, the window closes and the opening stops.
    bool Form_Load();
    // Fills the header lists.
    void Carrega();
    // Loads the stored document whose key LCod holds. False when there is none (the user is
    // told and the window closes) or it cannot be read (the failure is shown and the window
    // closes).
    bool Busca();
    // Rebuilds the lines from the stored lines of a header key (Null: one empty line).
    Resultado TDB(const QVariant& chave);
    // Sets the editor up for its document type; a failure is returned to the opener.
    Resultado VeTipo();
    void BNovo();
    void BLimpar();
    // Cancels the loaded document (with its refusals and question); the caller closes.
    void BEliminar();
    // Proposes the number of a new document for the type and its date, and brings the main
    // tab to the front: the numbering service's next number (the box disabled, the focus on the
    // third party's code) or, for a type numbered by hand, "0" and the series text to type over
    // (the focus on the number, its "0" selected). The type's series text is kept in the
    // document's sExtensao.
    void BuscaProximoNumero();
    // Fills the header from the third party that cmbTip and TxtCod name: its defaults, its
    // price level and exemption, its notes and the warnings of a blocked or deactivated one;
    // then the overdue-items check, whose warning alone counts here. A code without a third
    // party empties its name, address, terms, salesperson and discounts.
    void ChamaDados();
    // Saves the document, whichever way the save is started (F5, the tool "Guardar", the
    // record command): first the overdue-items check, which may refuse it; then the checks and
    // the save of Movimentos::gravaMovimento (one transaction), each refusal shown with its
    // message; then the print request of a type with a layout or "Documento guardado com
    // sucesso!", the production follow-up, and a new document (or, for a changed one, the
    // window closes).
    void BGravar();
    // What a save asks for when the type has a layout: the type's code and text, the saved
    // number and the layout. Unset: the print dialog (FrmDocPrint).
    using PedidoImpressao =
        std::function<void(int iTipoDoc, const QString& sTextoTipo, const QString& sNumero, const QString& sLayout)>;
    void defineImpressao(PedidoImpressao pedido) { m_impressao = std::move(pedido); }
    // The tool "Imprimir": the print request of the stored document as it is stored, without
    // saving it (a paid document, which cannot be saved again, is printed again this way).
    // Edits not saved are not printed: the user is asked first.
    void imprimeGuardado();
    // The production follow-up of a saved document of a production type whose articles have a
    // composition: the header key and the production type. Unset: none is shown.
    using SeguimentoProducao = std::function<void(const QVariant& vChave, int iTipoProducao)>;
    void defineSeguimentoProducao(SeguimentoProducao seguimento) { m_producao = std::move(seguimento); }
    // Shows the window: inside the main window when the navigation panel was hidden at load.
    void mostra();
    // Closes the window (its frame inside the main window too), through the closing question.
    bool fecha();

    // The record commands: Novo starts a new document, Abrir does nothing, Eliminar checks the
    // permission, cancels and closes, Gravar saves, Limpar clears.
    void Novo() override { BNovo(); }
    void Abrir() override {}
    void Eliminar() override;
    void Gravar() override { BGravar(); }
    void Limpar() override { BLimpar(); }

    Movimentos::DocumentoMovimento& documento() { return m_doc; }
    const Movimentos::DocumentoMovimento& documento() const { return m_doc; }

    // The line picker of the tool "Integra": the lines of other documents of a third party
    // chosen by the user, with the documents to mark closed when this one is saved; nothing
    // when the user left without picking. Without one the tool is disabled.
    using SeleccaoLinhas =
        std::function<std::optional<Movimentos::EscolhaLinhas>(const QString& tipoTer, qint32 codTer)>;
    void defineSeleccaoLinhas(SeleccaoLinhas seleccao);

    // ---- The lines ---------------------------------------------------------------------------
    // Fills the grid's current line from the article named by its code (Coluna 0) or by its
    // description (any other); a deactivated or verified article is refused only while the
    // grid is in the code column. The user's edit of a code or a description fills its line
    // the same way.
    void preenche(int Coluna);
    // Computes the totals and buckets from the lines and the global discounts and shows them in
    // the totals frame, the withholding amount in TxtRetV. Run after every edit of a line, of
    // a global discount, of the withholding rate and of the currency; saving runs it too.
    void CalculaValorTotal();
    // The composite-code articles (a code that is neither an article nor a barcode): without
    // one such a code is reported as missing.
    void defineArtigoDinamico(Movimentos::ArtigoDinamico dinamico) { m_artigoDinamico = std::move(dinamico); }
    // The article search of the lines (F9 or the cell's button in the code and description
    // columns): the chosen code, nothing when the user left without one. Without one the
    // general search dialog FrmLocaliza is shown for articles.
    using ProcuraArtigo = std::function<std::optional<QString>()>;
    void defineProcuraArtigo(ProcuraArtigo procura) { m_procuraArtigo = std::move(procura); }
    // The price choice of the current line (F4 or the cell's button in the price column): its
    // values, and the menu that offers them while it is shown (nullptr otherwise).
    const QList<double>& listaPrecos() const { return m_precos; }
    QMenu* menuPrecos() const { return m_menuPrecos; }

    // The layout file of the lines grid and its layout name.
    static QString ficheiroDisposicao();
    static const QString& nomeDisposicao();

    // Controls, named as objectName.
    Barras::Barra* Abar = nullptr;
    QComboBox* CmbDoc = nullptr;
    QLineEdit* TxtNum = nullptr;
    QDateEdit* TxtData = nullptr;
    QLabel* LCod = nullptr;
    QLabel* LNR = nullptr;
    QLabel* labDorsa = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    std::array<QWidget*, 3> Frame1{};
    // Page 1.
    QLineEdit* TxtCod = nullptr;
    QToolButton* picProcuraTer = nullptr;
    QComboBox* cmbTip = nullptr;
    QLineEdit* TxtNome = nullptr;
    QLineEdit* TxtMor1 = nullptr;
    QLineEdit* TxtMor2 = nullptr;
    QLineEdit* txtMor3 = nullptr;
    QLineEdit* TxtContr = nullptr;
    QComboBox* CmbPag = nullptr;
    QLineEdit* TxtGuia = nullptr;
    QLineEdit* TxtEnc = nullptr;
    QLabel* LAnul = nullptr;
    QLabel* Lpago = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    // Page 2.
    QComboBox* CmbExp = nullptr;
    QLineEdit* TxtCarga = nullptr;
    QTimeEdit* TxtHora1 = nullptr;
    QLineEdit* TxtDescarga = nullptr;
    QTimeEdit* TxtHora2 = nullptr;
    QLineEdit* txtMatricula = nullptr;
    QPlainTextEdit* txtObs = nullptr;
    // Page 3.
    QComboBox* CmbArmS = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CmbArmE = nullptr;
    QComboBox* CmbVend = nullptr;
    QLineEdit* TxtComissao = nullptr;
    QCheckBox* ckAutoLiquida = nullptr;
    QComboBox* cmbDocsCco = nullptr;
    QLabel* lbldataent = nullptr;
    QDateEdit* txtDataEnt = nullptr;
    QGroupBox* FrameTes = nullptr;
    QComboBox* CmbBan = nullptr;
    QComboBox* CmbConta = nullptr;
    QComboBox* CmbCateg = nullptr;
    QComboBox* CmbSCateg = nullptr;
    QLineEdit* TxtNumChq = nullptr;
    QComboBox* cmbBanC = nullptr;
    // Totals.
    QGroupBox* FrameTot = nullptr;
    QComboBox* CmbMoe = nullptr;
    QLabel* LblCambio = nullptr;
    QLineEdit* TxtTotMerc = nullptr;
    QLineEdit* TxtDesc1 = nullptr;
    QLineEdit* TxtDesc2 = nullptr;
    QLineEdit* TxtTotDesc = nullptr;
    QLineEdit* TxtTotIVA = nullptr;
    QLineEdit* TxtRetP = nullptr;
    QLineEdit* TxtRetV = nullptr;
    QLineEdit* TxtTotal = nullptr;
    QLineEdit* txtExist = nullptr;
    QLineEdit* txtStkMin = nullptr;

    // The ids of the tools.
    enum : int { IdGuardar = 21, IdEspecificos = 22, IdCodBar = 23, IdIntegra = 24, IdImprimir = 25, IdSeparador = 16, IdReset = 17 };
    // Whether an entry of the column menu (0 to 15, and 17 "Reset") is checked.
    bool entradaMarcada(int id) const;
    // The tool click, by id and name.
    void Abar_ToolClick(int id, const QString& nome);
    // "CodBar": the barcode labels of the document's lines.
    void etiquetasBarras();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    class Carregando;

    void constroi();
    void constroiBarra();
    void ligaControlos();
    void marcaEntrada(int id, bool marcada);
    void controloAlterado();
    void escreveCabecalho();
    void mostraTotais();
    void aplicaSoLeitura();
    void integra();
    void carregaTesouraria(const Movimentos::MovimentoTesouraria& m);
    void mudaSeparador(int i);
    // The number proposal; from a date change it keeps a number typed by hand and moves no
    // focus (the date picker keeps it while the user types the date).
    void proximoNumero(bool porData);
    void TxtNum_Change();
    void TxtData_Change();
    // The third party search (the button, and F9 in the code box, which keeps the focus).
    void procuraTerceiro(bool devolveFoco);
    void aplicaTerceiro(const std::optional<Movimentos::TerceiroMovimento>& t);
    // The overdue-items check of the header's third party, its message shown: whether the save
    // must stop, or the failure of the check.
    ResultadoDe<bool> VerificaPendentes();
    // The tool "Especificos": the user-defined header fields of this document.
    void especificos();
    void CmbMoe_Click();
    void CmbVend_Click();
    void CmbBan_Click();
    void CmbCateg_Click();
    void ckAutoLiquida_Click();
    void moveFoco(QWidget* de);
    void ligaLinhas();
    void linhaEditada(int linha, int coluna);
    void preencheLinha(int linha, int coluna, bool verificaArtigo);
    Movimentos::ContextoLinha contextoLinha() const;

    Janelas::Principal* m_principal = nullptr;
    QPointer<QWidget> m_origem;
    Movimentos::DocumentoMovimento m_doc;
    std::optional<qint16> m_iCodEmpresaOrigem;   // the company of the opener's key
    SeleccaoLinhas m_seleccao;
    Movimentos::ArtigoDinamico m_artigoDinamico;

    // ---- The line grid's editing rules and commands (FrmStkMovLinhas.cpp) --------------------
    void ligaGrelhaLinhas();
    // The grid's keys; true when taken.
    bool teclaLinhas(QWidget* w, QKeyEvent* k);
    // The acceptance of a cell's new content (stock check, number test); false refuses it.
    bool aceitaCelula(int linha, int coluna, QVariant& valor);
    // After an edit: the repeated article of a code.
    void celulaAceite(int linha, int coluna);
    void mudouLinha(int anterior, int nova);
    // Checks the stock of an article for a signed quantity, showing the figures and the
    // warning: true when the quantity must be refused.
    bool VerificaStock(const QString& codigo, double quantidade);
    void procuraArtigo();
    void mostraPrecos();
    void InsereLinha();
    // Ends the cell's edit (its content written, or dropped).
    void terminaEdicao(QWidget* editor, bool grava);
    // Drops the edit of the grid cell whose editor holds w; false when w is no cell's editor.
    bool cancelaEdicaoCelula(QWidget* w);
    // The button of a cell: the article search in the code and description columns, the
    // price choice in the price column (as F9 and F4 there).
    void botaoCelula(int coluna);
    // Moves the cursor to a cell, a new row past the last one holding something.
    void vaiPara(int linha, int coluna);

    ProcuraArtigo m_procuraArtigo;
    QList<double> m_precos;
    QPointer<QMenu> m_menuPrecos;
    QHash<QString, bool> m_descricoes;   // whether an article's description may change, by code
    std::array<bool, 18> m_marcadas{};
    int m_carregar = 0;            // programmatic changes under way: they mark nothing changed
    bool m_dentroPrincipal = false;
    bool m_fechado = false;
    bool m_ligado = false;         // the change signals are connected
    const QKeyEvent* m_teclaBarra = nullptr;
    QPointer<QWidget> m_alvoBarra;
    int iSeparador = 1;
    bool m_semFoco = false;        // a tab shown by a date change keeps the focus where it is
    bool m_aChamar = false;        // ChamaDados is running (its messages take the focus)
    bool m_ignoraSaidaCod = false; // the code box's Enter has just filled the header
    PedidoImpressao m_impressao;
    SeguimentoProducao m_producao;
    // What follows a stored save: print or confirm, production, the next document.
    // numeroMudado: what the success message adds when a new document took another number than
    // the one shown (empty otherwise).
    void aposGravacao(bool novo, bool liquidado, const QString& numeroMudado = {});
    void gravaTesouraria();
    double dblCategTesouraria = 0;
    double dblSubCategTesouraria = 0;
};
