// The VAT exemption reason of a document line at 0 %: the text of a row of "Isenções de Iva"
// (vrelisiva: ISIVA_COD, ISIVA_TER) that the tax audit file writes as the line's
// TaxExemptionReason. Every writer of document lines stores with each line the reason it is
// issued with (vrellinstk, Esquema::kMotivoIsencaoLinha), so that the file of a past period names
// the reason its lines had, whatever the cards say by then; and the file takes the cards' reason
// for a line that keeps none (a line of an older database).
//
// A line at 0 % takes, in this order: the reason it brings from where it was decided (the line of
// the document it was copied, integrated or transformed from; a stored line saved again), the
// reason of the document's third party (vrelter.IVATER, which makes all its lines exempt), the
// reason of the line's article (vrelart.ART_IVA_ISENCAO, the code written as text). A code of 0,
// a code that has no row and a text of blanks are no reason. A line at another rate keeps none,
// and so does a text line (no article, no amount), which exempts nothing.
#pragma once

#include "base/Resultado.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace Regras {

// The reasons of "Isenções de Iva", by code, as stored.
ResultadoDe<QHash<qint64, QString>> leMotivosIsencao(QSqlDatabase db);

// The reason of a code: its row's text, trimmed; empty for a code of 0, a code without a row and
// a text of blanks.
QString motivoDoCodigo(const QHash<qint64, QString>& motivos, qint64 codigo);

// The reason a stored or brought value gives: its text trimmed; empty for Null and blanks.
QString motivoDe(const QVariant& guardado);

// The reason the cards give a line at 0 %: the third party's, else the article's (each as
// motivoDoCodigo gives it); empty when neither has one.
QString motivoDasFichas(const QString& doTerceiro, const QString& doArtigo);

// A line as its writer is about to store it.
struct LinhaMotivo {
    QString artigo;         // CODART_LS (empty: none)
    double iva = 0;         // IVA_LS
    QVariant trazido;       // the reason it brings (Null: none)
    bool comValor = false;  // its quantity times its price is not 0
};

// Whether a line keeps a reason at all: at 0 %, of an article or of a value (a text line exempts
// nothing).
bool levaMotivo(const LinhaMotivo& l);

// The reason each line is stored with, in the order of the lines: for a line that keeps one
// (levaMotivo) the one it brings, else its third party's, else its article's, Null when none;
// Null for any other line. The cards are read only when such a line brings no reason.
ResultadoDe<QVariantList> motivosDasLinhas(QSqlDatabase db, const QString& tipoTer, qint64 codTer,
                                           const std::vector<LinhaMotivo>& linhas);

} // namespace Regras
