// The VAT exemption reason of a document line at 0 %: the text of a row of "Isenções de Iva"
// (vrelisiva: ISIVA_COD, ISIVA_TER) that the tax audit file writes as the line's
// TaxExemptionReason. Every writer of document lines stores with each line the reason it is
// issued with (vrellinstk, Esquema::kMotivoIsencaoLinha), so that the file of a past period names
// the reason its lines had, whatever the cards say by then. The column tells the writers apart:
// Null is a line stored before the column existed (the upgrade adds it Null, and an exchange
// file without it imports so), whose reason the first file written from it takes from the cards
// and stores on it, so that it is decided once; every line this program writes that takes a
// reason (levaMotivo) stores its text, or an empty text when it has none (a line of no value),
// and the file writes what it stores whatever the cards say by then.
//
// A line at 0 % of a value whose reason is empty is not stored: every writer refuses it
// (linhasSemMotivo), naming the line, until the user gives it a reason; a run over many
// documents asks it through its caller (EscolhaMotivo) before it writes. A line whose discounts
// take its whole value (100 %) is of no value: stored with the empty reason, the tax audit file
// writes it as not taxed, as any line of no amount.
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
#include <functional>
#include <initializer_list>
#include <optional>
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
    bool descontoTotal = false;   // a discount of its own or of its document takes its whole value
};

// Whether one of the discounts (percent) takes the whole value of a line: 100 % or more.
bool descontoTotal(std::initializer_list<double> descontos);

// Whether a line keeps a reason at all: at 0 %, of an article or of a value (a text line exempts
// nothing).
bool levaMotivo(const LinhaMotivo& l);

// The reason each line is stored with, in the order of the lines: for a line that keeps one
// (levaMotivo) the one it brings, else its third party's, else its article's, an empty text when
// none (never Null: Null is a line older than the column); Null for any other line. The cards
// are read only when such a line brings no reason.
ResultadoDe<QVariantList> motivosDasLinhas(QSqlDatabase db, const QString& tipoTer, qint64 codTer,
                                           const std::vector<LinhaMotivo>& linhas);

// The positions of the lines that are refused as they stand: at 0 %, of a value that their
// discounts leave, and stored with no reason (their motivosDasLinhas is empty).
std::vector<std::size_t> linhasSemMotivo(const std::vector<LinhaMotivo>& linhas, const QVariantList& motivos);

// The refusal of the editor's save of a document whose lines at 0 % of a value have no reason:
// it names the lines (their numbers in the document, from 1) and what to do.
QString textoSemMotivo(const std::vector<std::size_t>& linhas);
// What such lines are, without what to do: "A linha 2 de Guia de Remessa Nº 5 está à taxa de IVA
// de 0% e não tem motivo de isenção: nem o artigo nem o terceiro indicam um." `documento` names
// the document in a message of a run over many; empty: the document being saved.
QString textoLinhasSemMotivo(const std::vector<std::size_t>& linhas, const QString& documento = {});

// The question a run over many documents (an integration, a transformation) puts, through its
// caller, when a sales document it makes would take lines at 0 % of a value without a reason:
// the question's text (which lines, and of what). The answer: the text of the reason the user
// chose (a row of "Isenções de Iva"), which those lines of the new document keep; nothing when
// the user gives none, and that document is not made.
using EscolhaMotivo = std::function<std::optional<QString>(const QString& pergunta)>;

// Whether a stored reason is that of a line older than the column: Null.
inline bool anteriorAoMotivo(const QVariant& guardado)
{
    return !guardado.isValid() || guardado.isNull();
}

} // namespace Regras
