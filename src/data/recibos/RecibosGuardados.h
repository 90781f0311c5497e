// A stored receipt: loading it (header, lines and treasury movement) and deleting it. Deleting
// never removes the receipt: it takes away its settling current-account movements, so that
// the items it settled are open again, marks its header cancelled (MARCA_S 1) and clears
// its treasury link, in one transaction on the company database; then, once that is
// committed, removes its treasury movement with the movement's settled-document rows.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/Movimento.h"
#include "data/recibos/Recibos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace Recibos {

// The header of a stored receipt as the window shows it.
struct CabecalhoRecibo {
    QVariant vChave;
    int iTipoDoc = 0;          // TIPO_DOC_S
    QString sNumero;           // NRDOC_S, trimmed
    bool bAnulado = false;     // MARCA_S 1
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNome;             // the stored name (the party's current name is not looked up)
    QString sObs;
    qint64 iMovimento = 0;     // dorsacab; 0 when Null or 0
    QString sMoeda;            // MOEDAS_TER of the receipt's currency; empty when none
    double dblCambio = 1;      // its present rate; 1 when none
    double dblPRet = 0;        // the party's present withholding rate; 0 when none
    qint64 iAlteracoes = 0;    // the header's change counter, for the save (ReciboAGravar::iAlteracoes)
};

struct ReciboGuardado {
    CabecalhoRecibo cabecalho;
    QList<LinhaRecibo> linhas;   // in line order
    double dblTotal = 0;         // totalRecibo of the lines
};

// Loads the receipt whose header has the key (a number or the GUID text). Nothing when no
// header has it. Reads nothing but the company database.
ResultadoDe<std::optional<ReciboGuardado>> leRecibo(QSqlDatabase db, const QVariant& chave);

// The receipt's treasury movement, read only while the treasury connection is open and the
// receipt has one; nothing otherwise (existe false: the movement is no longer there).
ResultadoDe<std::optional<Movimentos::MovimentoTesouraria>> leTesourariaRecibo(QSqlDatabase tesouraria,
                                                                             qint64 iMovimento);

// ---- Deleting ---------------------------------------------------------------------------------

struct PedidoEliminacao {
    QVariant vChave;           // the header's key (a number or the GUID text)
    int iTipoDoc = 0;          // the type and number the window shows now...
    QString sNumero;
    int iTipoCarregado = 0;    // ...and those it was loaded with
    QString sNumeroCarregado;
    qint16 iCodUtil = 0;       // the user, whose permission is checked
    // The company it was loaded from (nothing: not compared): a key that leads to another
    // company's, type's or number's header than the one loaded is refused (Regras::confirmaDocumento).
    std::optional<qint16> iCodEmpresa;
};

struct ResultadoEliminacao : Resultado {
    bool bFechaJanela = false;     // the window closes after the message (or without one)
    bool bEliminado = false;       // committed
    QString sAvisoTesouraria;      // the receipt was cancelled but its treasury movement stayed
};

extern const QString kTextoSemPermissaoEliminar;   // "Você não tem permissão para eliminar movimentos!"
extern const QString kTextoAlteradoEliminar;       // "Alterou o nº ou o tipo de documento! ..."
extern const QString kTextoPerguntaEliminar;       // "Deseja realmente eliminar este recibo?"
extern const QString kTituloProtector;             // "Protector da base de dados"
extern const QString kTextoJaAnulado;
extern const QString kTextoSemTesouraria;

// Asked once the checks that need no question have let the delete through: true goes on.
using ConfirmaEliminacao = std::function<bool()>;

// Deletes (cancels) the receipt. Refused, with nothing changed, without the permission to
// delete movements, when the window's number or type differs from what was loaded (shown as
// critical), when the user does not confirm (nothing to show), for a receipt that is already
// cancelled, for one dated on or before the closing date (titled "Data fecho"), and for one
// with a treasury movement while the treasury link is closed; each of these before the
// question, and read again inside the transaction. The settling movements removed are the
// receipt's own: its type plus 1000, its number and its third party, as its header stores
// them. The company transaction runs again from the start, everything read again, when it
// loses a conflict with another desk's write (ModBD::emTransacao); confirma is asked once,
// before it. A failure of the company transaction answers not ok with nothing changed; its
// commit lost with its connection is looked up (Movimentos::procuraAnulacao) and answered stored,
// not stored, or not known yet. The removal of the treasury movement is recorded inside the
// transaction as a pending treasury write and carried out after the commit; a failure there
// answers ok, bEliminado, with sAvisoTesouraria, the removal left pending.
ResultadoEliminacao eliminaRecibo(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoEliminacao& pedido,
                                  const ConfirmaEliminacao& confirma);

} // namespace Recibos
