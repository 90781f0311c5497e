// One commercial or stock document in the document editor: its header values, its stored
// totals, its state (cancelled, paid, its own current-account movement, its treasury movement),
// the set-up of its type and its lines; and the service that loads a stored document into it.
//
// The editor window keeps the header values in step with its controls, and the services of the
// editor (loading, cancelling, and later the totals and saving) read and write this model,
// never the window's widgets.
#pragma once

#include "base/Resultado.h"
#include "data/regras/DocumentoMostrado.h"
#include "data/documentos/CamposUtilizador.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/LinhasMovimento.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/documentos/TotaisDocumento.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Movimentos {

// The header of a document (vrelcabstk) as the editor holds it. Codes of coded lists are 0 for
// none.
struct CabecalhoMovimento {
    QString sNumero;              // NRDOC_S
    QDate dData;                  // DATA_DOC_S
    QString sTipoTer;             // TIPTER_S
    qint32 lCodTer = 0;           // NRCLI_S
    QString sNome;                // NOME_CLIENTE_S
    QString sMorada;              // MORADA_CLIENTE_S
    QString sEndereco1;           // ENDERECO1_CLIENTE_S
    QString sEndereco2;           // ENDERECO2_CLIENTE_S
    QString sContribuinte;        // CONTRIBUINTE_S
    qint64 iCondPag = 0;          // CONDPAG_S
    qint64 iMoeda = 0;            // MOEDA_S
    QVariant vCambio;             // CAMBIO_S
    QString sGuia;                // GREM_S
    QString sEncomenda;           // NENC_S
    double dblDesc1 = 0;          // DESC1_S
    double dblDesc2 = 0;          // DESC2_S
    qint64 iArmazem = 0;          // ARMAZEM_S
    qint64 iArmazemDestino = 0;   // ARMAZEM_2
    qint64 iMeioExp = 0;          // MEIOEXP_S
    qint64 iVendedor = 0;         // NRVEND_S
    double dblComissao = 0;       // COMV_S
    QString sLocalCarga;          // LOCAL_CARGA_S
    QTime tHoraSaida{0, 0};       // HORA_SAIDA_S
    QString sLocalDescarga;       // LOCAL_DESCARGA_S
    QTime tHoraChegada{0, 0};     // HORA_CHEGADA_S
    double dblRetPerc = 0;        // PerRet
    // ValRet: the withholding amount of the editor's box (the figure the lines give, shown after
    // each line is written, or one typed over it since), of the stored document or of the file
    // the exchange imports; nothing: the one the lines give (DocumentoMovimento::retencaoGravada).
    std::optional<double> dblRetValor;
    QDate dDataEntrega;           // dataent
    QString sMatricula;           // matricula
    QString sObs;                 // Obs
    // The immediate settlement asked for this save, and its current-account type.
    bool bAutoLiquida = false;
    qint64 iCdlLiquidacao = 0;
    // The treasury fields (bank or cash box, account, category, sub-category, the cheque's
    // number and bank).
    qint64 iBanco = 0;
    qint64 iConta = 0;
    qint64 iCategoria = 0;
    qint64 iSubCategoria = 0;
    QString sNumCheque;
    QString sBancoCheque;

    bool operator==(const CabecalhoMovimento&) const = default;
};

// The document's totals as the totals frame shows them.
struct TotaisMovimento {
    double dblMercadoria = 0;   // ILIQ_TD
    double dblDescontos = 0;    // DSCLIN_TD + DSCFIN_TD
    double dblIva = 0;          // TOTIVA_TD
    double dblTotal = 0;        // LIQU_TD

    bool operator==(const TotaisMovimento&) const = default;
};

// The totals frame's figures of a computation.
TotaisMovimento totaisMostrados(const TotaisDocumento& t);

// A treasury movement (movs of the treasury database) as the editor shows it.
struct MovimentoTesouraria {
    bool existe = false;
    QString sNumCheque;    // Numero (empty when Null)
    QString sNomeBanco;    // NomeB of the cheque's bank
    qint64 iBanco = 0;     // the account's bank
    qint64 iConta = 0;
    qint64 iCategoria = 0;
    qint64 iSubCategoria = 0;
    QDate dData;           // Data (invalid when Null)
    bool bConferido = false;   // situa above 0: reconciled
};

// The dates a stored document may be moved to within its numbering period: its month under
// monthly numbering ("M"), its year under yearly numbering ("A"), 1601-01-01 to 9999-12-31
// otherwise (the mode compared upper-cased).
std::pair<QDate, QDate> limitesData(const QString& autoNum, const QDate& data);

// A time stored as hour x 100 + minute (930 is 09:30); Null, empty or a value that is no time
// gives 00:00.
QTime horaDeCampo(const QVariant& campo);

// A document as leMovimento reads it.
struct MovimentoLido {
    CabecalhoMovimento cabecalho;
    TotaisMovimento totais;
    int iPrecoTer = 0;                 // the third party's price column now (0: it no longer exists)
    bool bAnulado = false;             // MARCA_S 1
    bool bPago = false;                // a current-account movement settles it, fully or in part
    QVariant vChaveMovimento;          // MV_NR of its own current-account movement; Null when none
    QVariant vDorsa;                   // dorsacab; Null when Null
    double dblTotalGravado = 0;        // LIQU_TD, 0 when Null
    qint64 iAlteracoes = 0;            // the header's change counter (ModBD::RegistoAlteravel)
    std::optional<qint16> iCodEmpresa; // the company whose database it was read from
    QString sAutoNum;                  // DOC_AUTONUM of its type
    QDate dDataMinima, dDataMaxima;
    std::optional<Moeda> moeda;        // nothing: its currency is no longer in vrelmoe
    int iDecimais = 0;                 // the decimals its lines were shown with
    std::vector<LinhaMovimento> linhas;
    std::optional<MovimentoTesouraria> tesouraria;   // read when the treasury link is open
    QString sAvisoTesouraria;          // why the treasury movement could not be read
};

// Loads the stored document with the header key given (a number, or the GUID text), of the
// type given (the type the editor was opened for): a header of another type is refused
// (Regras::confirmaDocumento), never shown as a document of the type asked for. Its lines
// are shown in the price mode given and rounded to its currency's decimals; when its currency
// is missing, to decimaisSemMoeda. The current-account and payment look-ups use the stored
// third party, number and date. The treasury movement is read when the treasury connection is
// open; a failure there is told in sAvisoTesouraria, the document loads all the same. Nothing
// when no header has the key; a failure when the document cannot be read.
ResultadoDe<std::optional<MovimentoLido>> leMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                      const QVariant& chave, int iTipoDoc, bool bPrecoComIva,
                                                      int decimaisSemMoeda);
// The same for the document a window shows: refused, nothing read, when the key leads to
// another company's, type's or number's header (Regras::confirmaDocumento).
ResultadoDe<std::optional<MovimentoLido>> leMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                      const Regras::DocumentoMostrado& mostrado, bool bPrecoComIva,
                                                      int decimaisSemMoeda);

// The treasury movement of a number; existe false when there is none.
ResultadoDe<MovimentoTesouraria> leMovimentoTesouraria(QSqlDatabase tesouraria, const QVariant& numMov);

// The key of a document's own current-account movement (its third party, its type + 1000 and
// its number); Null when there is none.
ResultadoDe<QVariant> chaveLancamento(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, int iTipoDoc,
                                      const QString& sNumero);
// Whether a current-account movement settles the document (fully or in part), whatever the
// settling date.
ResultadoDe<bool> movimentoPago(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const QDate& dData,
                                int iTipoDoc, const QString& sNumero);
// Whether the document was transformed into another.
ResultadoDe<bool> movimentoTransformado(QSqlDatabase db, int iTipoDoc, const QString& sNumero);

// The message of a document that is no longer editable because its currency is missing.
QString textoMoedaEmFalta(qint64 iMoeda);
// The message of the currency choice for a currency that is no longer in vrelmoe.
QString textoMoedaInexistente();

// The document being edited.
class DocumentoMovimento {
public:
    DocumentoMovimento();
    ~DocumentoMovimento();
    DocumentoMovimento(const DocumentoMovimento&) = delete;
    DocumentoMovimento& operator=(const DocumentoMovimento&) = delete;

    int iTipoDoc = 0;                  // the document type (DOC_COD)
    int iTipoMov = 0;                  // the kind of document (TipoMovimento)
    QVariant vChave;                   // the stored header's key; Null for a new document
    // The change counter of the stored header as it was loaded or last saved here: the save
    // refuses when another desk has changed the document since (ModBD::RegistoAlteravel).
    std::optional<qint64> iAlteracoes;
    // The company the stored document was read from: its save and its cancellation refuse a
    // key that leads elsewhere (Regras::confirmaDocumento). Nothing: not compared.
    std::optional<qint16> iCodEmpresa;
    // The number proposed for a new document of a type with automatic numbering (empty: none):
    // the save tells when it stores the document under another one.
    QString sNumeroProposto;
    // The save mark of an earlier save whose commit was in doubt and whose outcome is not known
    // yet (ModBD::DocumentoAGravar::sGravacaoPendente): the next save looks it up first.
    QString sGravacaoPendente;
    CabecalhoMovimento cabecalho;
    TotaisMovimento totais;
    ConfiguracaoTipo configuracao;
    int iPrecoTer = 0;
    // The series text of the type as the last number proposal read it (DOC_EXT), which the save
    // appends to a number it has to raise; a loaded document does not set it.
    QString sExtensao;
    // The chosen third party is exempt from VAT: new lines take rate 0. Set only when a third
    // party is chosen; clearing the window or loading a document keeps it.
    bool bIsentoIva = false;
    int iDecimais = 2;                 // decimals of the document's currency
    bool bAnulado = false;
    bool bPago = false;
    bool bMoedaEmFalta = false;        // a stored document whose currency is missing
    QVariant vChaveMovimento;
    QVariant vDorsa;
    double dblTotalGravado = 0;
    bool bAlterado = false;            // unsaved changes
    // The user-defined header fields collected by the dialog "Avançadas" for this document; the
    // next save writes them into its header. Empty: none to write.
    ValoresUtilizador camposUtilizador;
    // The header keys of the documents whose lines were picked into this one and which are to
    // be marked closed: the next save marks them in its transaction and empties the list.
    QVariantList origensAFechar;
    // The last computation of the totals and buckets from the lines (CalculaValorTotal).
    TotaisDocumento calculo;

    ModeloLinhas& linhas() { return *m_linhas; }
    const ModeloLinhas& linhas() const { return *m_linhas; }

    bool novo() const { return vChave.isNull() || !vChave.isValid(); }
    // The key as text: the number or the GUID text; "" for a new document.
    QString textoChave() const;
    // The price mode of the lines.
    bool precoComIva() const { return m_linhas->precoComIva(); }
    void definePrecoComIva(bool comIva) { m_linhas->definePrecoComIva(comIva); }
    void defineDecimais(int casas);

    // Whether the document may be changed and saved: a cancelled document and one whose
    // currency is missing are only shown. soLeitura() answers false for an editable one.
    bool soLeitura() const { return bAnulado || bMoedaEmFalta; }
    // Why the document cannot be saved (empty when it can): cancelled, paid, currency missing,
    // or, by the last computation of its totals, more VAT rates than the header has buckets.
    QString recusaGravacao() const;

    // Computes the totals and buckets from the lines, in their price mode and decimals, with
    // the header's global discounts: calculo holds them, totais the frame's figures. What
    // saving stores is what this answers.
    const TotaisDocumento& CalculaValorTotal();
    // The withholding amount a save stores (ValRet): the header's (dblRetValor), else the one the
    // last computation gave, rounded half up to the cent.
    double retencaoGravada() const;

    // Takes in a document leMovimento read (the type and kind stay).
    void aplica(MovimentoLido lido);

private:
    std::unique_ptr<ModeloLinhas> m_linhas;
};

// The messages of a document that cannot be changed.
QString textoDocumentoAnulado();
QString textoDocumentoPago();

} // namespace Movimentos
