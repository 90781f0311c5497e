// Deleting for good the last documents of a series: the headers of one document type within a
// range of numbers, which must end at the last number issued for the type, and a range of days
// of the working month, with their lines, their own current-account postings and the
// transformation links whose destination is one of them; then the type's counter is moved back
// so that the lower limit's number is issued again, and the run is written to the operations
// log vreloper.
//
// Everything runs in one transaction on the company database. Inside it the type's counter is
// read again locked and the last-number check made again; the documents are read once, by their
// header keys, each with its change counter raised, and compared with those the user confirmed:
// a desk that numbered, changed or deleted a document of the type meanwhile makes the run
// refuse, and nothing is half done or left unlogged.
//
// Refused, with nothing changed: without the permission to delete documents; for a type without
// automatic numbering; when the upper limit is not exactly the last number issued (series text
// included) or the lower limit has no number; when no document matches; when a document whose
// number lies between the limits stays (dated outside the day range, or outside the text order),
// since the next number would then meet it; for a document dated on or before the closing date,
// one that a receipt or a settlement settles, and one that is the source of a transformation;
// and when the user does not confirm.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/Manutencao.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace AnulacaoDocumentos {

struct Pedido {
    int iTipoDoc = 0;             // DOC_COD
    QString sTextoTipo;           // the type as the list shows it, for the log
    QDate dDataTrabalho;          // its year and month hold the day range and the counter's period
    int iDiaInicial = 1;          // first day of the range, in the working month
    int iDiaFinal = 1;            // last day of the range
    QString sDoDocumento;         // lower limit, as typed
    QString sAoDocumento;         // upper limit, as typed: the last number issued
    bool bNumerico = true;        // "Ordenar numericamente": numbers compared as numbers
    qint16 iCodUtil = 0;          // the user, whose permission is checked and who is logged
};

struct ResultadoAnulacao : Resultado {
    int iEliminados = 0;          // documents deleted (committed)
    qint64 lChaveRegisto = 0;     // the log row's key
};

// Asked with the question text once the documents are counted: true deletes them.
using Confirma = std::function<bool(const QString& pergunta)>;

// The messages.
QString textoNaoUltimo();          // "O documento indicado como limite superior não é o último lançado!" ...
QString textoSemDocumentos();      // "Não existem documentos para anular dentro desses limites!"
QString textoPergunta(int quantos);
QString textoSucesso();            // "Documentos eliminados com sucesso!"
QString textoSemNumeracao();
QString textoLimiteInferior();
QString textoFicaDocumento(const QString& numero);
QString textoFecho(const QString& numero, const QDate& dataFecho);
QString textoPago(const QString& numero);
QString textoTransformado(const QString& numero);
QString textoAlterado();
inline const QString kTituloProtector = QStringLiteral("Protector da base de dados");

// Every document type, reserved ones included, in the order the database gives them, each with
// its text as the window's list shows it (an apostrophe where the name stores "Þ").
ResultadoDe<QList<Manutencao::TipoDocumento>> tipos(QSqlDatabase db);

// The log row's description, cut to the column's 255 characters.
QString descricao(const Pedido& p);

// Writes one row of the operations log vreloper inside the caller's transaction: its key the
// highest one plus 1 (1 for the first row), the date and time given, the description cut to
// the column's 255 characters and the user. Answers the row's key.
ResultadoDe<qint64> registaOperacao(QSqlDatabase db, const QString& descricao, qint16 iCodUtil, const QDateTime& agora);

// Runs the deletion. agora: the computer's date and time written to the log.
ResultadoAnulacao anula(QSqlDatabase db, const Pedido& pedido, const Confirma& confirma,
                        const QDateTime& agora = QDateTime::currentDateTime());

} // namespace AnulacaoDocumentos
