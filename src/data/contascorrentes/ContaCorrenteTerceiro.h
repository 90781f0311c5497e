// One third party's current account as its windows show it: the statement of a date range
// (opening balance and the movements with a running balance), the open documents with their
// open amounts and days overdue, and the notes kept on the documents and on the third party.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace ContasCorrentes {

// ---- The statement -------------------------------------------------------------------------

struct LinhaExtracto {
    bool anterior = false;   // the opening row: only numero ("Anterior") and saldo
    QDate data;              // MV_DATA
    QString doc;             // DESCR_ABRV of MV_CDL
    QString numero;          // MV_DO; "Anterior" on the opening row
    QString docPago;         // DESCR_ABRV of MV_NCDL_AB followed by MV_NDOC_AB
    QString docPagoTipo;     // that DESCR_ABRV alone
    QString docPagoNumero;   // that MV_NDOC_AB alone
    QDate vencimento;        // MV_DTV, or MV_DATA plus the payment-term days of the third party
    double debito = 0;
    double credito = 0;
    int lado = 0;            // MV_TRG: 0 (or Null) a debit, otherwise a credit
    double saldo = 0;        // after the row
    QVariant chave;          // MV_NR
    QString tipo;            // MV_TIPO
    int codigo = 0;          // MV_COD
    int tipoDoc = 0;         // MV_CDL
};

// The opening balance before de (each side's sum rounded, debits added and the absolute credit
// sum subtracted), then every movement from de to ate (both days whole) in the order of date,
// settled type, settled number, type, number and key, a debit (MV_TRG 0) adding and a credit
// subtracting its rounded amount. Amounts as stored, no currency conversion.
ResultadoDe<QList<LinhaExtracto>> extracto(QSqlDatabase db, const QString& tipo, int codigo, const QDate& de,
                                           const QDate& ate);

// ---- Pending items -------------------------------------------------------------------------

struct LinhaPendente {
    QDate data;              // MV_DATA
    QString doc;             // DESCR_ABRV
    QString numero;          // MV_DO
    QDate vencimento;        // MV_DTV (null when not stored)
    QDate venceEm;           // the due date: MV_DTV, or MV_DATA plus the payment-term days
    double valor = 0;        // signed
    double pendente = 0;     // signed
    double saldo = 0;        // running sum of pendente
    int diasVencido = 0;     // 0 when not overdue
    QString tipo;            // MV_TIPO
    int codigo = 0;          // MV_COD
    int tipoDoc = 0;         // MV_CDL
};

// The third party's open items (ItensAbertos.h), each movement on its own row, in the order of
// date, type, number and key. Under a type beginning with "F" a credit (MV_TRG 1) is positive,
// under any other a debit (MV_TRG 0 or null); the other side is negative. A document is due on
// MV_DTV, or on its date plus its third party's payment-term days; overdue days count to hoje.
// With ateData, only the items dated on or before it.
ResultadoDe<QList<LinhaPendente>> pendentes(QSqlDatabase db, const QString& tipo, int codigo, const QDate& hoje,
                                            const QDate& ateData = {});
// The days of the third party's payment terms (0 without a condition).
ResultadoDe<int> diasPrazo(QSqlDatabase db, const QString& tipo, int codigo);

// ---- Notes ---------------------------------------------------------------------------------

// Notes are stored with every apostrophe as "Þ" and read back with the apostrophe.
QString notaParaGuardar(const QString& texto);
QString notaGuardada(const QString& guardado);

// The third party's general note (vrelter.ObsCCO); empty without a row or a note.
ResultadoDe<QString> leNotaTerceiro(QSqlDatabase db, const QString& tipo, int codigo);
// The note writes need the user's permission to change third parties: without it they are
// refused and write nothing.
ResultadoDe<bool> podeGravarNotas(QSqlDatabase db, qint16 utilizador);
Resultado gravaNotaTerceiro(QSqlDatabase db, qint16 utilizador, const QString& tipo, int codigo, const QString& texto);

// The note of a document (ObsCCO of its vrelmov rows: third party, type and number): the first
// row's on reading, every row's on writing.
ResultadoDe<QString> leNotaDocumento(QSqlDatabase db, const QString& tipo, int codigo, int tipoDoc,
                                     const QString& numero);
Resultado gravaNotaDocumento(QSqlDatabase db, qint16 utilizador, const QString& tipo, int codigo, int tipoDoc, const QString& numero,
                             const QString& texto);

} // namespace ContasCorrentes
