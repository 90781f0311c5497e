// Bills of exchange: the current-account documents of types 9001 "Letra", 9002 "Devolução" and
// 9003 "Reforma". A bill is named by its type (MV_CDL), number (MV_DO) and date (MV_DATA) and
// stored as rows of vrelmov: its own row, which settles nothing, and one settling row per
// document it settles, all under that type, number and date and the bill's third party. A
// return or a renewal settles an earlier bill like any other pending document.
//
// Everything here works over a database handle and never asks the user anything: the bill
// window holds the bill's values and hands them in. The pending documents come from the open
// items of the current accounts (ItensAbertos.h).
//
// The kind of a bill ("C" customers, "F" suppliers) signs its amounts: an amount is positive on
// the party's usual side (a customer's debit, a supplier's credit) and negative otherwise.
#pragma once

#include "base/Resultado.h"
#include "data/contascorrentes/ItensAbertos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Letras {

using ContasCorrentes::IdentidadeItem;

inline constexpr int kTipoLetra = 9001;
inline constexpr int kTipoDevolucao = 9002;
inline constexpr int kTipoReforma = 9003;

// A bill's type: a current-account type from 9001 on.
inline constexpr bool codigoTipoLetra(int iCodigo)
{
    return iCodigo >= kTipoLetra;
}

// Makes sure the three bill types exist in vreldoccco: each one missing is inserted.
Resultado garanteTiposLetra(QSqlDatabase db);

// The bill types (every vreldoccco row from 9001 on), by code.
struct TipoLetra {
    int iCodigo = 0;
    QString sNome;
};
ResultadoDe<QList<TipoLetra>> tiposLetra(QSqlDatabase db);

// The types of third party (TIPOS_ABRV) of a kind, by abbreviation.
ResultadoDe<QStringList> tiposTerceiroDoKind(QSqlDatabase db, const QString& sKind);

// The parties of a kind whose name begins with the text typed (taken literally), by name.
struct NomeParte {
    QString sNome;
    qint32 lCodigo = 0;
};
ResultadoDe<QList<NomeParte>> procuraNomesKind(QSqlDatabase db, const QString& sKind, const QString& sInicio);

// The name of a third party; nothing when it does not exist.
ResultadoDe<std::optional<QString>> nomeTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer);

// The next number of a bill type for a date: the highest number of the type among the bills
// dated in that year, read as a number, plus one; the year followed by "0001" when the year
// has none.
ResultadoDe<QString> propoeNumeroLetra(QSqlDatabase db, int iTipo, const QDate& data);

// A pending document of the party, as the bill window lists it.
struct PendenteLetra {
    QString sTipoTer;        // MV_TIPO
    QDate dData;             // MV_DATA
    QString sAbreviatura;    // DESCR_ABRV of its type
    QString sNumero;         // MV_DO
    double dblTotal = 0;     // MV_VAL
    double dblPendente = 0;  // the open amount, signed by the kind
    int iCdl = 0;            // MV_CDL
    QDate dVencimento;       // MV_DTV (invalid when none)
};
// The open documents of the party code under every type of third party of the kind, in the
// order of date, type abbreviation and number; the bill itself (letra) is left out.
ResultadoDe<QList<PendenteLetra>> pendentesLetra(QSqlDatabase db, const QString& sKind, qint32 lCodTer,
                                                 const IdentidadeItem& letra);

// One document the bill settles.
struct LinhaLetra {
    QString sTipoTer;        // "Tipo"
    QString sAbreviatura;    // "Doc"
    QString sNumero;         // "Número"
    QDate dData;             // "Data"
    double dblPendente = 0;  // "Valor Pendente": signed open amount when it was chosen
    double dblRecebido = 0;  // "Valor Recebido": signed amount the bill settles
    int iCdl = 0;            // "cdl"
    QDate dVencimento;       // the settled document's due date

    bool operator==(const LinhaLetra&) const = default;
};
// The line a pending document becomes: its whole open amount settled.
LinhaLetra linhaDePendente(const PendenteLetra& p);
// A bill's settling row as stored: the columns its save writes from a line.
struct MovimentoLinhaLetra {
    QString sTipoTer;        // MV_TIPO
    QString sAbreviatura;    // DESCR_ABRV of MV_NCDL_AB
    QString sNumero;         // MV_NDOC_AB
    QDate dData;             // MV_DATA_AB
    double dblPendente = 0;  // MV_VALI_AB
    double dblValor = 0;     // MV_VAL
    int iLado = 0;           // MV_TRG
    int iCdl = 0;            // MV_NCDL_AB
    QDate dVencimento;       // MV_DTVC_AB
};
// The line a settling row stands for: its amount signed by the kind (a customer's credit, a
// supplier's debit, settles a positive amount).
LinhaLetra linhaDeMovimento(const QString& sKind, const MovimentoLinhaLetra& m);
// The decimals of a bill's amounts, and an amount as a bill's rows store it (rounded half up).
inline constexpr int kCasasLetra = 2;
double valorLinhaLetra(double valor);
// The bill's value: the sum of the amounts settled, each as its settling row stores it.
double valorLetra(const QList<LinhaLetra>& linhas);

struct Letra {
    int iTipo = kTipoLetra;
    QString sNumero;
    QDate dData;
    QDate dVencimento;
    QString sTipoTer;
    qint32 lCodTer = 0;
    double dblValor = 0;
    QString sObs;
    QList<LinhaLetra> linhas;
    QVariant vChave;         // MV_NR of the own row as stored (Null: not stored)
};

// The stored bill whose own row has the key; nothing when there is no such row. Its value is
// the sum of its lines.
ResultadoDe<std::optional<Letra>> carregaLetra(QSqlDatabase db, const QString& sKind, const QVariant& vChave);

// What a save or a deletion needs besides the bill.
struct ContextoLetra {
    QString sKind = QStringLiteral("C");
    // A stored bill loaded in the window (it is rewritten); false for a new one.
    bool bCarregada = false;
    qint16 iCodUtil = 0;
    bool bChavesGuid = false;          // the company's key form
    QDate dHoje = QDate::currentDate();
};

// A save's or a deletion's outcome: ok, a refusal (Resultado::recusa, the message to show, with
// its title; nothing is written) or a failure.
struct ResultadoLetra : Resultado {
    int iLinhas = 0;         // rows written or deleted
};

extern const QString kTextoLetraExiste;
extern const QString kTituloLetraExiste;    // "Impossível continuar"
extern const QString kTextoLetraGravada;    // "Documento gravado com sucesso!"
extern const QString kTextoLetraGravadaImprimir;
extern const QString kTextoEliminarLetra;   // "Deseja realmente eliminar este documento?"
extern const QString kTextoLetraEliminada;  // "Documento eliminado com sucesso."
extern const QString kTextoLetraLiquidada;
extern const QString kTextoTerceiroNaoExiste;   // "Atenção, este terceiro não existe!"

// Stores the bill, in one transaction: refuses first with nothing written (no number or date, a
// party that does not exist, a value of 0 or below, a line settling more than its document has
// open, a date on or before the closing date (read inside the transaction), no right to create
// or change, a new bill with the
// type, number and date of a stored one, a stored bill another document settles);
// then deletes the rows stored under its type, number and date and writes its own row and one
// settling row per line, keys in the company's key form. letra.vChave gets the own row's key.
// The transaction runs again from the start, everything read again, when it loses a conflict
// with another desk's write (ModBD::emTransacao).
ResultadoLetra gravaLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c);

// A new bill from outside the bill window (the data import), written as gravaLetra writes it,
// inside the caller's transaction (whose closing date the caller checks): refused as gravaLetra
// refuses it, with nothing written, but for the user's right, which the caller checks as its own.
// The first key tried is primeiraChave (none: the highest plus one); chaves gets the keys of the
// rows in the order written: the own row, then one per line.
ResultadoLetra insereLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c, const QVariant& primeiraChave = {},
                           QList<QVariant>* chaves = nullptr);

// Deletes the stored bill (its type, number, date and party), in one transaction; refused when
// it was not loaded, when the user may not delete, when another document settles it or when
// its date is on or before the closing date, and when it is no longer stored. iLinhas: the rows
// deleted. The transaction runs again from the start, everything read again, when it loses a
// conflict with another desk's write.
ResultadoLetra eliminaLetra(QSqlDatabase db, const Letra& letra, const ContextoLetra& c);

// The statement of the data a bill's layout prints: one row per settling row of the bill whose
// own row has the key bound as :chave; the row's side (LMV_TRG) as the side rule reads it, 1 a
// credit and 0 a debit (a row without a side among them).
QString sqlImpressaoLetra();

} // namespace Letras
