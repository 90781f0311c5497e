// The stored document a window shows. A window that loads a document keeps what identifies it
// (the company it was read from, its type and its number) beside its header key; every service
// that opens, saves, cancels or marks that document by the key reads the header again and
// refuses, writing nothing, when the key no longer leads to that document: another company's
// database is open now (its keys are its own), or the header with the key is of another type or
// number. A key alone never says which document it is.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace Regras {

struct DocumentoMostrado {
    QVariant vChave;                       // the header key (a number or the GUID text)
    int iTipoDoc = 0;                      // DOC_COD of the type the window shows
    QString sNumero;                       // NRDOC_S as shown; empty: not compared
    std::optional<qint16> iCodEmpresa;     // the company it was read from; nothing: not compared
};

// The company whose database the connection reaches (vrel<code>); nothing for another one.
std::optional<qint16> empresaDaLigacao(const QSqlDatabase& db);

// The document as shown, read from the database the connection reaches: its type and number
// as the header stores them, with that connection's company.
DocumentoMostrado mostradoDe(const QSqlDatabase& db, const QVariant& chave, int iTipoDoc, const QString& sNumero);

// The refusal when no header has the key ("Este movimento não se encontra na base de dados.").
Resultado recusaSemDocumento();

// Reads the header of the key again (inside the caller's transaction when there is one) and
// answers: success when it is the document shown; a refusal, with the program's words, when the
// open company is another one, no header has the key (semDocumento: true), or the header is of
// another type or number; a failure of the database.
Resultado confirmaDocumento(QSqlDatabase db, const DocumentoMostrado& mostrado, bool* semDocumento = nullptr);

// The texts of the refusals.
QString textoOutraEmpresa(const QString& documento, qint16 empresaDocumento, qint16 empresaAberta);
QString textoOutroDocumento(const QString& mostrado, const QString& guardado);

} // namespace Regras
