// Cancelling a stored commercial or stock document. A document is never deleted: cancelling
// marks its header (MARCA_S 1) and keeps header, lines, number and totals, frees the orders
// its lines delivered, and removes what it posted elsewhere: its current-account movement and
// the transformation links that name it as their destination, whatever its kind, in one
// transaction on the company database; then, once that is committed, its treasury movement.
//
// It is refused without the user's permission to delete documents, for a document dated on or
// before the closing date, for one transformed into another and for one that a current-account
// movement settles, in that order, with the program's messages. Inside the transaction the
// header is locked and its change counter raised, and "settled" is read through the document's
// own posting, written first (ContasCorrentes::tomaItem): a desk settling the document at the
// same moment and this cancellation never both go through.
#pragma once

#include "base/Resultado.h"
#include "data/ConfirmacaoPerdida.h"
#include "data/documentos/TesourariaMovimento.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace Movimentos {

struct PedidoAnulacao {
    QVariant vChave;                     // the header's key (a number or the GUID text)
    int iTipoDoc = 0;                    // the document type the editor holds
    qint16 iCodUtil = 0;                 // the user, whose permission is checked
    // The number the window shows (empty: not compared) and the company it was read from
    // (nothing: not compared): a key that leads to another document is refused.
    QString sNumero;
    std::optional<qint16> iCodEmpresa;
};

struct ResultadoAnulacao : Resultado {
    bool bAnulado = false;                       // committed
    // Set when the document was cancelled but its treasury movement could not be removed.
    QString sAvisoTesouraria;
};

// The messages of the refusals.
QString textoSemPermissaoEliminar();
QString textoFechoExistente(const QDate& dataFecho);
QString textoTransformado();
QString textoPagoNaoAnula();
QString textoPerguntaAnulacao();

// Asked once the closing date has let the cancellation through: true goes on.
using ConfirmaAnulacao = std::function<bool()>;

// Cancels the document. The checks read the stored header (its date, third party and number),
// not what a window shows. tesouraria: the treasury connection, used only when it is open.
// Refused, nothing changed: without the permission, for a key that no header has or that leads
// to another document than the one asked for (another company, type or number:
// Regras::confirmaDocumento, read again inside the transaction), dated on or
// before the closing date, when the user does not confirm (nothing to show), transformed, and
// paid (the last three shown as information, the first two with the exclamation icon). A
// failure of the database changes nothing; a failed removal of the treasury movement after the
// commit answers ok, bAnulado, with sAvisoTesouraria (the removal is recorded as a pending
// treasury write inside the transaction, registaRemocaoTesouraria, and completed after it,
// data/documentos/TesourariaMovimento.h). A commit lost with its connection is answered through
// procuraAnulacao: stored, not stored, or not known yet (the removal then left pending).
ResultadoAnulacao anulaMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoAnulacao& pedido,
                                 const ConfirmaAnulacao& confirma);

// The look-up of a cancellation whose commit was lost (ModBD::emTransacao): stored when the
// header chave is marked cancelled.
ModBD::ProcuraEscrita procuraAnulacao(const QVariant& chave);

} // namespace Movimentos
