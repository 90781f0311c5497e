// Saving a receipt: its header, the number committed to its type's counter, its lines and one
// settling current-account movement per line, all in one transaction on the company database
// (the document save unit, ModBD::GravaDocumento, with its reruns on lock conflicts). Inside
// that transaction a stored receipt changed on another desk since it was loaded is refused
// (its change counter), and every item the lines settle, or the receipt's earlier rows settled,
// is taken through its own posting row and read again (ContasCorrentes::tomaItens): an item
// that another desk has settled meanwhile refuses the save, and nothing is stored. The
// receipt rewrites only its own settling movements. The treasury movement is written after the
// commit, on the treasury connection, and its failure is reported.
#pragma once

#include "data/documentos/LinhaGravada.h"
#include "base/Resultado.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/recibos/Recibos.h"
#include "data/recibos/RecibosGuardados.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace Recibos {

// The treasury fields of the receipt window.
struct DadosTesouraria {
    qint64 iConta = 0;          // 0: no account chosen (the movement, when any, is removed)
    qint64 iCategoria = 0;
    qint64 iSubCategoria = 0;
    QString sNumCheque;
    QDate dData;
    qint64 iMovimento = 0;      // the receipt's movement number (dorsacab); 0 when none
};

struct ReciboAGravar {
    int iTipoDoc = 0;
    QString sTextoTipo;         // the type as the register lists it (DocPago of the treasury)
    QString sNumero;            // in: the number shown; out: the number stored
    QVariant vChave;            // in: Null for a new receipt; out: its key
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNome;
    QString sObs;
    QList<LinhaRecibo> linhas;
    DadosTesouraria tesouraria;
    // A stored receipt: the type and number it was loaded with (a changed one is refused), and
    // its change counter as loaded (nothing: not compared).
    int iTipoCarregado = 0;
    QString sNumeroCarregado;
    std::optional<qint64> iAlteracoes;
    // A new receipt: the number the window proposed (ModBD::DocumentoAGravar::sNumeroProposto).
    QString sNumeroProposto;
    qint16 iCodUtil = 0;
    bool bChavesGuid = false;
    // In and out: the save mark of an earlier save of this receipt whose commit was in doubt and
    // whose outcome is not known yet (ModBD::DocumentoAGravar::sGravacaoPendente).
    QString sGravacaoPendente;
};

// Refused, nothing written: no receipt type and a stored receipt whose number or type was
// changed (shown as critical), a receipt dated on or before the closing date, or a stored one
// that was (titled "Data fecho": judged before any question, and again inside the save's
// transaction), the user's No to the date question (nothing to show), no right to
// create or change movements ("Acesso negado"), a cancelled receipt, an item no longer open for
// what a line settles (bItemLiquidado), a receipt changed on another desk since it was loaded
// (ModBD::kTextoAlteradoNoutroPosto), a number typed by hand that is taken
// (ModBD::textoNumeroOcupado), a text longer than its column (Validacao::tamanho).
struct ResultadoRecibo : Resultado {
    bool bItemLiquidado = false;    // refused: an item's open amount changed since it was read
    QString sLayout;                // DOC_DRIVER of the type, trimmed (empty: none)
    bool bNovoAposGravar = false;   // a new receipt saved with numeric keys: the window starts another
    qint64 iMovimento = 0;          // the treasury movement now linked (0: none)
    // What the success message adds: a new receipt stored under another number than its
    // proposal, which another desk took meanwhile (ModBD::textoNumeroMudado), or a commit in
    // doubt found stored (ModBD::textoGravadoAposPerda); empty otherwise.
    QString sNumeroMudado;
    QString sAvisoTesouraria;       // the treasury movement could not be written: why
};

// Asked (outside the transaction) when the previous number of the type is dated after the
// receipt: true goes on.
using PerguntaDataAnterior = std::function<bool()>;

extern const QString kTextoAlterado;
extern const QString kTextoDataAnterior;
extern const QString kTextoSemPermissaoAlterar;
extern const QString kTextoSemPermissaoCriar;
extern const QString kTextoAnulado;
extern const QString kTextoGravado;   // "Recibo gravado com sucesso!"
extern const QString kTituloDataFecho;   // "Data fecho"
// The refusal of a line whose item is no longer open for what the line settles.
QString textoItemLiquidado(const LinhaRecibo& linha, double dblPendenteAgora);

// The header totals of the lines.
struct TotaisRecibo {
    double dblPendente = 0;    // ILIQ_TD and TOTINC_TD
    double dblDesconto = 0;    // DSCLIN_TD
    double dblRecebido = 0;    // LIQU_TD
    double dblRetencao = 0;    // ValRet
    double dblRegIva = 0;      // TOTIVA_TD
};
TotaisRecibo totaisRecibo(const QList<LinhaRecibo>& linhas);

// The header of a receipt or a settlement document as a save writes it: what the window holds
// and the totals its lines make; the third party's details (salesman, currency, discounts,
// terms, addresses, taxpayer number, rate, withholding rate) are read afresh.
struct CabecalhoAGravar {
    int iTipoDoc = 0;
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNome;
    QString sObs;
    qint16 iCodUtil = 0;
    double dblIliq = 0, dblTotInc = 0, dblTotIva = 0, dblDscLin = 0, dblLiqu = 0, dblValRet = 0;
};
// The third party's details a header stores, as a save reads them afresh.
struct TerceiroCabecalho {
    qint64 vendedor = 0, moeda = 0, condicao = 0, expedicao = 0;   // NRVEND_S, MOEDA_S, CONDPAG_S, MEIOEXP_S
    double desc1 = 0, desc2 = 0, cambio = 1, percRet = 0;          // DESC1_S, DESC2_S, CAMBIO_S, PerRet
    QString morada1 = QStringLiteral(""), morada2 = QStringLiteral(""), morada3 = QStringLiteral(""),
            contribuinte = QStringLiteral("");                     // MORADA_, ENDERECO1_, ENDERECO2_, CONTRIBUINTE_S
};
// Inserts the header row under the key and number (existe false), or updates the stored one,
// leaving its type, number, creation date and user as they are; MARCA_S becomes 0 either way.
Resultado escreveCabecalho(QSqlDatabase db, const CabecalhoAGravar& c, const QVariant& chave, const QString& sNumero,
                           bool existe);
// The header of the receipt as its save writes it: the receipt's values and its lines' totals.
CabecalhoAGravar cabecalhoDoRecibo(const ReciboAGravar& r);
// The columns and values of the header row a save inserts, with the third party's details
// given: the data exchange's import holds a file's header against them.
void insercaoCabecalho(const CabecalhoAGravar& c, const TerceiroCabecalho& t, const QVariant& chave, const QString& sNumero,
                       QStringList& colunas, QVariantList& valores);
// Line i of a receipt as its save writes it.
Movimentos::LinhaGravada linhaGravadaRecibo(const ReciboAGravar& r, const QVariant& chave, const QString& sNumero, int i);
// A settling movement that a stored receipt or settlement document wrote: its key, the item it
// settles and its value.
struct MovimentoProprio {
    QVariant vChave;           // MV_NR
    IdentidadeItem item;       // MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB
    double dblValor = 0;       // MV_VAL
};
// The settling movements of a stored receipt or settlement document, inside a save or a
// cancelling that holds its header locked: MV_CDL its type plus 1000, MV_DO its number, and its
// third party as its header stores it, so that another party's document of the same type and
// number (numbered by hand) never loses its own; in key order.
ResultadoDe<QList<MovimentoProprio>> leMovimentosProprios(QSqlDatabase db, int iTipoDoc, const QString& sNumero,
                                                          const QString& sTipoTer, qint32 lCodTer);

// The closing-date check of a receipt's or settlement document's write, inside its transaction:
// the closing date read now (Regras::leDataFecho), and the write refused when the date it
// writes, or the date the stored document has (dataGuardada; invalid for a new one), is on or
// before it. A refusal answers a failure and puts the program's closing-date message
// (ModMain::TextoDataFecho) into recusa; recusa stays as it was otherwise.
Resultado recusaFechada(QSqlDatabase db, const QDate& data, const QDate& dataGuardada, QString& recusa);

// The currency (CODMOEDATER) of a third party; 0 when it does not exist.
ResultadoDe<qint64> moedaTerceiro(QSqlDatabase db, const QString& tipo, qint32 codigo);

// The settling movement of line i of a stored receipt, written as the receipt's save writes it
// (its side from the party's kind and the amount's sign, the party's currency, the receipt's
// date): the data exchange's import writes a receipt's movements so. primeira: the key to try
// first (Null: any); chave gets the movement's key.
Resultado lancaLinhaGuardada(QSqlDatabase db, const ReciboGuardado& r, int i, bool bChavesGuid, const QVariant& primeira,
                             QVariant& chave);
// The layout of a document type (DOC_DRIVER, trimmed); empty when it has none.
ResultadoDe<QString> leLayout(QSqlDatabase db, int iTipoDoc);

// Saves the receipt (see above). tesouraria: the treasury connection, written only when open.
// A refusal writes nothing (see ResultadoRecibo); a failure of the company
// transaction answers the failure with nothing written; a treasury failure after the commit
// answers ok with sAvisoTesouraria.
ResultadoRecibo gravaRecibo(QSqlDatabase empresa, QSqlDatabase tesouraria, ReciboAGravar& recibo,
                            const PerguntaDataAnterior& perguntaData = {});

// The receipt's treasury write, with sNumero the number it is stored under: with an account
// chosen, the movement and one abates row per line; without one, none (the linked one goes).
Movimentos::EscritaTesouraria escritaTesouraria(const ReciboAGravar& recibo, const QString& sNumero);

// Writes the receipt's treasury movement after its commit: with an account chosen, the movement
// (the receipt's own number kept, updated in place, or a new one) with one abates row per line,
// in one treasury transaction, then dorsacab of the header; without an account, the linked
// movement is removed and dorsacab set to 0. iMovimento gets the number now linked.
Resultado gravaTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const ReciboAGravar& recibo,
                          qint64& iMovimento);

} // namespace Recibos
