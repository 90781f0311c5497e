// The treasury movement of a stored document (a commercial or stock document, or a receipt):
// one row of movs in the treasury product's database, with the documents it settles in abates,
// and its number in the header's dorsacab. It is written after the company transaction has
// committed, in a transaction of its own on the treasury connection; a movement the document
// already has keeps its number and is updated in place, so that what the treasury product
// recorded on it (its reconciliation) stays. A failure is answered, never hidden: the caller
// tells the user that the document was stored without it.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace Movimentos {

class DocumentoMovimento;

// The columns of movs that the program writes. Situa, NumMovO, ContaO, ContaD and BanDes are the
// treasury product's own: a new movement starts with 0 in them and an update leaves them.
struct MovimentoTesourariaAGravar {
    qint64 iConta = 0;         // Conta
    QString sNumCheque;        // Numero
    QDate dData;               // Data (invalid: Null)
    QString sTipoTer;          // TipoTer
    qint32 lCodTer = 0;        // CodTer
    QString sNomeTer;          // NomeTer
    QDate dDataS;              // DataS
    double dblValor = 0;       // Valor
    int iTipo = 2;             // Tipo: 2 money in from a sale or receipt, 3 every other
    qint64 iCategoria = 0;     // Categ
    qint64 iSubCategoria = 0;  // SubCateg
    QString sObs;              // Obs
    QString sDocPago;          // DocPago
};

// One document a movement settles (abates).
struct AbateTesouraria {
    int iTipoDoc = 0;          // TipoDoc
    QString sTipoDesc;         // TipoDesc
    QString sNumDoc;           // NumDoc
    QDate dDataDoc;            // DataDoc (invalid: Null)
    double dblValor = 0;       // ValDoc
    double dblValorInicial = 0;   // ValIniDoc
    QString sTipoCli;          // TipoCli
};

// Removes movement numMov and its abates rows in one treasury transaction (nothing for 0).
Resultado apagaMovimentoTesouraria(QSqlDatabase tesouraria, qint64 numMov);

// Brings the treasury movement of the header chave to what is given, then records its number in
// dorsacab: with no movement, the linked one (numMov) is removed and dorsacab set to 0; with
// one, it is written under numMov (updated in place, or inserted again under that number when
// it has gone from the treasury) or, for numMov 0, as a new movement numbered highest + 1 (a
// clash with another desk retried), its abates rows replaced by those given, all in one
// treasury transaction. When dorsacab cannot be written, a movement created here is removed
// again, so that no movement stays without its document. Answers the number now linked (0:
// none); on a failure the header keeps the number it had.
ResultadoDe<qint64> gravaMovimentoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                             qint64 numMov, const std::optional<MovimentoTesourariaAGravar>& movimento,
                                             const QList<AbateTesouraria>& abates = {});

// The movement of an editor's document as its header and totals give it: its account,
// category, sub-category, cheque number, date, third party, remarks and stored total; Tipo 2
// for a sale (kind 1), 3 for every other kind. Nothing when no account is chosen.
std::optional<MovimentoTesourariaAGravar> movimentoDoDocumento(const DocumentoMovimento& doc);

// The treasury movement of a document the editor has just stored (doc holds its key, its
// header, the totals stored and the movement linked in vDorsa): written or rewritten when an
// account is chosen, removed when none is and one is linked; nothing at all when neither. The
// number now linked is answered (0: none); doc is not changed.
ResultadoDe<qint64> gravaTesourariaDocumento(QSqlDatabase empresa, QSqlDatabase tesouraria, const DocumentoMovimento& doc);

// The movement number a header's dorsacab holds (0 for Null, empty or 0).
qint64 numeroTesouraria(const QVariant& dorsacab);

// The warning of a document stored without its treasury movement.
QString textoFalhaTesouraria(const QString& sNumero, const QString& motivo);

} // namespace Movimentos
