// Test data written through the program's own services, the way its windows store it: third
// parties (the record window's save, Terceiros::grava), articles (the article record's save,
// Artigos::grava) and commercial and stock documents (the document editor's save,
// Movimentos::gravaMovimento: numbering, header, lines and current-account posting in one
// transaction). Each writer stores what it is given as the user who may do anything, answers
// yes to the service's questions and leaves out what a window would export; a refusal or a
// failure makes the current test fail at the caller's line, and the answer is false.
//
// A test that needs a row the services would refuse or shape otherwise (a Null the record never
// writes, an older form of a row, a cancelled document) writes it with its own statement.
//
//   testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente")));
//   Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
//   a.iva = 23;
//   testsupport::gravaArtigo(db, a);
//   testsupport::DocumentoTeste d{11, QDate(2024, 1, 10), QStringLiteral("FOR"), 1};
//   d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 3, 5.0}};
//   testsupport::gravaDocumento(db, d);
#pragma once

#include "data/artigos/Artigos.h"
#include "data/terceiros/FichaTerceiro.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <source_location>

namespace testsupport {

// ---- Third parties -----------------------------------------------------------------------

// A third party of the type and code, named nome, in currency 1 (the record requires one); the
// other fields as a new record leaves them.
Terceiros::Ficha terceiro(const QString& tipo, qint32 codigo, const QString& nome = {});

// Stores the third party as its record window's save does: a new one inserted, an existing one
// changed. A deactivated third party new to the database is deactivated on hoje.
bool gravaTerceiro(QSqlDatabase db, const Terceiros::Ficha& ficha, const QDate& hoje = QDate::currentDate(),
                   std::source_location onde = std::source_location::current());

// ---- Articles ----------------------------------------------------------------------------

// An article of the code named nome; the other fields as a new record leaves them (no VAT rate,
// prices 0, family 0).
Artigos::Artigo artigo(const QString& codigo, const QString& nome = {});

// Stores the article with its composition as the article record's save does. A deactivated
// article new to the database is deactivated on hoje.
bool gravaArtigo(QSqlDatabase db, const Artigos::Artigo& artigo, const QList<Artigos::Componente>& composicao = {},
                 const QDate& hoje = QDate::currentDate(), std::source_location onde = std::source_location::current());

// ---- Documents ---------------------------------------------------------------------------

struct LinhaDocumentoTeste {
    QString artigo{};
    QString descricao{};
    double quantidade = 1;
    double preco = 0;   // without VAT, in the document's currency
    double iva = 23;    // the rate
    QVariant motivo{};  // the VAT exemption reason chosen for a line at 0 % (Null: none)
};

struct DocumentoTeste {
    int tipo = 1;            // DOC_COD; the kind of document comes from its DOC_TIPO
    QDate data;
    QString tipoTer = QStringLiteral("CLI");
    qint32 terceiro = 1;
    QList<LinhaDocumentoTeste> linhas{};
    QString numero = QStringLiteral("1");   // a type numbered by hand stores it; others number it
    int moeda = 1;
    double cambio = 1;
    int armazem = 1;
    int armazemDestino = 0;
    bool chavesGuid = false;  // the company's key form
    // A current-account type (below 1000) the document is settled with at once, as the editor's
    // immediate settlement does; 0: none.
    qint64 liquidacaoImediata = 0;

    // Filled in by the save: the header's key and the number stored.
    QVariant chave{};
    QString numeroGuardado{};
};

// Stores the document as the document editor's save does (checks, number, header, lines,
// posting), its previous-date question answered yes.
bool gravaDocumento(QSqlDatabase db, DocumentoTeste& documento, std::source_location onde = std::source_location::current());

// The same save by the user given (whose permissions it tests) with the closing date given,
// answering its outcome, a refusal too, instead of failing the test.
Resultado tentaGravarDocumento(QSqlDatabase db, DocumentoTeste& documento, qint16 utilizador = 0,
                               std::optional<QDate> fecho = std::nullopt);

// Sets the company's closing date in its database (nothing: none), as the administrator does.
bool defineDataFecho(QSqlDatabase db, std::optional<QDate> fecho,
                     std::source_location onde = std::source_location::current());

// Makes the administrator (user 1, profile ADMIN) of the main database, with the password given.
bool defineAdministrador(QSqlDatabase principal, const QString& senha,
                         std::source_location onde = std::source_location::current());

} // namespace testsupport
