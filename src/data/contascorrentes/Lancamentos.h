// Current-account posting of stored documents and their immediate settlement. A document of a
// type whose DOC_MOVCCO is above 1000 has exactly one movement in vrelmov: its third party's
// type and code, MV_CDL its type's code plus 1000 and MV_DO its number. The posting is written
// and found again under that identity, whatever DOC_MOVCCO holds beyond "posts or not", so that
// no document refreshes another document's posting.
// The immediate settlement writes, once per document and settling type, the movement of the
// other side that settles it. Both run inside the caller's transaction; a failure comes back
// as a result for the caller to roll back on, never only as a message.
#pragma once

#include "data/ResultadoBD.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace ContasCorrentes {

// What names a document's posting in vrelmov.
struct IdentidadeLancamento {
    QString sTipoTer;      // MV_TIPO
    qint32 lCodTer = 0;    // MV_COD
    qint16 iCdl = 0;       // MV_CDL
    QString sNumero;       // MV_DO

    bool operator==(const IdentidadeLancamento&) const = default;
};

enum class EstadoLancamento { NaoLancado, Inserido, Actualizado };

// The values a new posting was written with, so that its settlement in the same save needs
// not read the posting back.
struct MovimentoEscrito {
    int iMes = 0;
    QVariant vData;         // a date, or a Null date
    int iLado = 0;          // MV_TRG
    double dblValor = 0;
    int iMoeda = 0;
    QVariant vVencimento;   // a date, or a Null date
};

// The movement a posting or settlement wrote.
struct Lancamento {
    EstadoLancamento estado = EstadoLancamento::NaoLancado;
    QVariant vChave;                   // its MV_NR
    IdentidadeLancamento identidade;   // of the posted document
    // Set when the posting was inserted as the only movement of its identity.
    std::optional<MovimentoEscrito> escrito;
};

// The posting columns of the document's type, when the caller has read its row already (a
// save reads it once, with its numbering).
struct TipoLancamento {
    int iTipoDoc = 0;        // DOC_COD: used only for a header of this type
    int iMovCco = 0;         // DOC_MOVCCO
    QString sDocTipo;        // DOC_TIPO
    QString sDocTipo2;       // DOC_TIPO2
};

// The header of the document as its save has just written it, so that the posting need not
// read it back: its third party, number, date, total, currency and rate.
struct CabecalhoLancamento {
    QString sTipoTer;      // TIPTER_S
    qint32 lCodTer = 0;    // NRCLI_S
    QString sNumero;       // NRDOC_S
    QDate dData;           // DATA_DOC_S
    double dblTotal = 0;   // LIQU_TD
    int iMoeda = 0;        // MOEDA_S
    double dblCambio = 0;  // CAMBIO_S
};

// The document's third party as the posting converts into its currency, read by the caller in
// the posting's transaction.
struct TerceiroLancamento {
    bool existe = false;
    int iMoeda = 0;        // CODMOEDATER
    QVariant vCambio;      // its currency's MOEDAS_CAMB
    QVariant vCasas;       // its currency's MOEDAS_ARRD
};

struct OpcoesLancamento {
    // The document's posting identity before it was rewritten: when its third party, type or
    // number changed, the posting stored under the old identity is refreshed (with the
    // immediate settlement that settles it) instead of a second posting being added.
    std::optional<IdentidadeLancamento> anterior;
    // Due date (MV_DTV), written on insert and refresh when given.
    std::optional<QDate> dVencimento;
    // The company's key form: a new movement's MV_NR is a GUID text, else a number.
    bool bChavesGuid = false;
    // The document type's posting columns as the caller read them.
    std::optional<TipoLancamento> tipo;
    // A document stored for the first time: its posting is always a new row, never a row of
    // the same party, type and number found in the table (another document's, imported or
    // stored by another desk under that number).
    bool bNovo = false;
    // The header as the save wrote it and its third party as read in this transaction, with the
    // type's columns (tipo, of the header's type): the posting is made from them and the header
    // is not read back.
    std::optional<CabecalhoLancamento> cabecalho;
    std::optional<TerceiroLancamento> terceiro;
    // A new movement's number key to try first: the highest key plus one, read by the caller
    // with the end of the table locked in this transaction.
    QVariant primeiraChave;
    // A document that keeps the rate it was made at: its total in its third party's currency as
    // its posting was made then (the data exchange's import, from the posting its file holds).
    // Taken, rounded to that currency's decimals, where the total is converted (the party's
    // currency not the document's) and when it has the total's sign, in place of the conversion
    // at the rate the currency table holds now.
    std::optional<double> valorNaMoedaTerceiro;
};

// The posting identity of a stored document from its header and type; nothing when the header
// does not exist or its type does not post (DOC_MOVCCO not above 1000). The key is bound as it
// is given: a number, or the GUID text. dData, when given, gets the document's date (the date
// its posting was written with) when there is an identity.
Resultado LeIdentidadeLancamento(QSqlDatabase db, const QVariant& vChaveCabecalho,
                                 std::optional<IdentidadeLancamento>& identidade, QDate* dData = nullptr);

// An amount of a document's currency in its third party's currency, as the posting takes it:
// times the third party currency's rate (1 when it has none) over the document's rate (1 when 0),
// rounded to the third party currency's decimals (0 when it has none). Unchanged when the third
// party has no currency (0) or the document's.
double valorNaMoedaTerceiro(double valor, int moedaDoc, const QVariant& cambioDoc, int moedaTer, const QVariant& cambioTer,
                            const QVariant& casasTer);

// Writes the current-account movement of the stored document with the header key given:
// inserted the first time, refreshed (month, date, value, currency, and the identity when it
// changed, with its change counter raised) after that. MV_VAL is the document's total in the
// third party's currency: converted from the document's currency as valorNaMoedaTerceiro
// converts it (or as the caller gives it, valorNaMoedaTerceiro). Types that do not post write
// nothing (estado NaoLancado).
Resultado LancaCcoDocumento(QSqlDatabase db, const QVariant& vChaveCabecalho, Lancamento* lancamento = nullptr,
                            const OpcoesLancamento& opcoes = {});

// Settles a posted document at once: for the posting (third party, current-account type,
// number) writes the movement of the other side, of the same value, date, month and currency,
// with the settling current-account type chosen by the caller, naming the posting as the item it
// settles. Calling it again refreshes that movement instead of adding another. No posting:
// nothing is written (estado NaoLancado). bChavesGuid: the company's key form, for a new movement.
Resultado LancaAutoLiquidacao(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, qint16 iCdl,
                              const QString& sNumero, qint16 iCdlLiquidacao, Lancamento* liquidacao = nullptr,
                              bool bChavesGuid = false);

// The same for the posting that LancaCcoDocumento has just written in this transaction: a
// posting it inserted is not read back.
Resultado LancaAutoLiquidacao(QSqlDatabase db, const Lancamento& posto, qint16 iCdlLiquidacao,
                              Lancamento* liquidacao = nullptr, bool bChavesGuid = false);

// The message shown when the settlement cannot be written: "Erro a gravar autoliquidação!",
// two line breaks and the failure as textoErroBD gives it.
QString textoErroAutoLiquidacao(const Resultado& r);

// The due date of a document's posting: the document's date plus the days of its payment terms
// (CONDE_DIA of the vrelcond row CONDE_COD); the date itself when the terms are not found.
ResultadoDe<QDate> VencimentoDocumento(QSqlDatabase db, const QDate& dData, qint64 iCondPag);

} // namespace ContasCorrentes
