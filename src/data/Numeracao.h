// Document numbering. Every document type numbers its documents by its own mode: "S"
// continuous (counter vreldocstk.DOC_NUM), "A" yearly and "M" monthly (counters in vreldocnum,
// the number starting with the year, and for "M" the two-digit month); any other mode has no
// automatic number. A document number is text: the number part followed by the type's series
// text DOC_EXT. The counters keep the last number part used, without series text.
//
// A proposal reserves nothing; the number a document is stored with is allocated by
// AtribuiNumero inside the transaction that stores it, with the type's counter row locked, so
// two desks saving at once never get the same number and a failed save skips no number.
// Every routine takes the connection explicitly and runs inside the caller's transaction.
#pragma once

#include "data/ResultadoBD.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace ModBD {

// The numeric value of a text, read from its start up to the first character that cannot
// belong to a whole number (leading blanks and a sign allowed); Null or empty text gives 0.
qint64 valorNumerico(const QString& texto);

// The number part of a document number: the series text removed only as its trailing suffix.
QString partNumero(const QString& sNumero, const QString& sSerie);

// Proposes the next free number of a type for a document date: sNumero gets the number part
// followed by the series text, sSerie the type's DOC_EXT; both empty when the type does not
// exist, and sNumero is the series text alone for a type without automatic numbering. Numbers
// already stored in a header of the type are skipped. Reads only; locks nothing.
Resultado BuscaProximoNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, QString& sNumero,
                             QString& sSerie);

// Commits the number part of a stored document's number to the type's counter (and, for modes
// "A" and "M", to the counter of the date's period). The counter only moves forwards: a number
// at or below the counter leaves it. A type without automatic numbering, or one that does not
// exist, commits nothing. Must run inside the storing transaction.
Resultado ActualizaContador(QSqlDatabase db, int iTipoDoc, const QDate& dData, const QString& sNumero);

// Allocates the number a new document of the type is stored with, inside the caller's write
// transaction: locks the type's counter row, proposes the next free number and commits it to
// the counter at once, so the number belongs to this transaction until it commits or rolls
// back. For a type without automatic numbering sNumero is left as the caller typed it and
// bAutomatico is false. sSerie gets the type's series text.
Resultado AtribuiNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, QString& sNumero, QString* sSerie = nullptr,
                        bool* bAutomatico = nullptr);

// The row of a document type as a save reads it, once: its numbering and what its posting
// needs.
struct TipoDocumentoGravacao {
    bool existe = false;
    qint64 lUltimo = 0;     // DOC_NUM, the continuous counter
    QString sAutoNum;       // DOC_AUTONUM
    QString sSerie;         // DOC_EXT
    int iMovCco = 0;        // DOC_MOVCCO
    QString sDocTipo;       // DOC_TIPO
    QString sDocTipo2;      // DOC_TIPO2
    // The period row (modes "A" and "M") of iAnoPeriodo and iMesPeriodo, when it was read locked
    // with the type's row (bPeriodoLido): whether it exists and its counter. AtribuiNumero and
    // ReservaNumeroDigitado then do not read it again for a date of that period.
    bool bPeriodoLido = false;
    int iAnoPeriodo = 0;
    int iMesPeriodo = 0;
    bool bPeriodoExiste = false;
    qint64 lUltimoPeriodo = 0;
    // A number looked up in the same statement, once the row was locked (the number the desk
    // proposed): whether a header of the type has it. AtribuiNumero does not look that number up
    // again.
    QString sNumeroVisto;
    std::optional<bool> bNumeroVistoUsado;
};

// The type's columns as LeTipoGravacao reads them (prefixed with the alias given, and its period
// row's columns DOC_CODSTK and DOC_ULTNUM after them, with comPeriodo), for a statement that
// reads the type's row with others; tipoDeRegisto takes them from the query's columns from
// primeira on. The period's join, for a statement whose type's alias is d and period's n,
// takes the year and the date's month (for mode "M") as its two values.
QString colunasTipoGravacao(const QString& alias, bool comPeriodo);
QString juncaoPeriodo(const QString& tipo, const QString& periodo);
void tipoDeRegisto(const QSqlQuery& q, int primeira, TipoDocumentoGravacao& tipo, const QDate* dPeriodo = nullptr);

// Reads the type's row; with bloqueia it stays locked until the transaction ends, which
// serialises every allocation of the type (see AtribuiNumero).
Resultado LeTipoGravacao(QSqlDatabase db, int iTipoDoc, bool bloqueia, TipoDocumentoGravacao& tipo);

// AtribuiNumero with the type's row already read and locked by LeTipoGravacao: the counter and
// the period row are each read once.
Resultado AtribuiNumero(QSqlDatabase db, const TipoDocumentoGravacao& tipo, int iTipoDoc, const QDate& dData,
                        QString& sNumero, bool* bAutomatico = nullptr);

// Whether the type numbers its documents automatically (modes "S", "A" and "M"), from its
// row or from its mode alone.
bool numeracaoAutomatica(const TipoDocumentoGravacao& tipo);
bool numeracaoAutomatica(const QString& sAutoNum);

// What tells a document of a type from the others of the type, as a new document's save refuses
// one whose identity a header has already: under automatic numbering its number; numbered by
// hand (a supplier's invoice keeps the supplier's number, which another supplier gives too, and
// the same supplier on another day), its number with its party and its date. A settlement
// document's save takes its number as the document's alone within its type whatever the
// numbering (bNumeroDoTipo): its number alone.
struct IdentidadeDocumento {
    int iTipoDoc = 0;
    QString sNumero;
    bool bDoTerceiro = false; // numbered by hand: the party and date are part of it
    QString sTipoTer;
    qint64 lCodTer = 0;
    QDate dData;
    bool operator<(const IdentidadeDocumento& o) const;
};
IdentidadeDocumento identidadeDocumento(const QString& sAutoNum, int iTipoDoc, const QString& sNumero,
                                        const QString& sTipoTer, qint64 lCodTer, const QDate& dData,
                                        bool bNumeroDoTipo = false);

// A number typed by hand for a new document of a type with automatic numbering, inside the
// caller's write transaction with the type's row read and locked by LeTipoGravacao: ocupado
// when a header of the type has it already (nothing is written); otherwise the number is kept
// and committed to the counter as ActualizaContador commits it (the counter only moves
// forwards).
Resultado ReservaNumeroDigitado(QSqlDatabase db, const TipoDocumentoGravacao& tipo, int iTipoDoc, const QDate& dData,
                                const QString& sNumero, bool& ocupado);

// The last number issued of a type for a working date: the continuous counter (mode "S"), or
// the counter of the date's year (mode "A") or year and month (mode "M"), 0 when that period has
// no counter yet. With bloqueia the type's row and the period's row stay locked until the
// transaction ends, so no document of the type is numbered meanwhile.
struct UltimoNumero {
    bool existe = false;       // the type exists
    bool automatico = false;   // it numbers its documents (modes "S", "A" and "M")
    qint64 lUltimo = 0;
    QString sSerie;            // DOC_EXT

    // The last number as documents carry it: the number followed by the series text.
    QString texto() const { return QString::number(lUltimo) + sSerie; }
};
Resultado LeUltimoNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, bool bloqueia, UltimoNumero& u);

// Moves a type's counter back (for modes "A" and "M", the counter of the date's period) so that
// lUltimo is the last number issued and lUltimo + 1 the next one proposed. The one routine that
// lowers a counter, for the deletion of the last documents of a series: it locks the type's row
// and the period's row first, and must run inside the deleting transaction. A type without
// automatic numbering, a period without a counter row, or a counter already at or below
// lUltimo is left as it is; a value below 0 is taken as 0.
Resultado RecuaContador(QSqlDatabase db, int iTipoDoc, const QDate& dData, qint64 lUltimo);

} // namespace ModBD
