// What the three company-wide price operations share (the conversion to the euro, the price
// import and the VAT rate replacement): who runs them and whether that user may, the progress
// they report, and the form of their outcome.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

namespace Dialecto {
class Transacao;
}

namespace OperacoesPrecos {

// The user who runs an operation; the service checks the permission itself.
struct Utilizador {
    qint16 codigo = 0;
    QString perfil;   // "ADMIN" for the administrator profile
};

// Rows done out of the rows to do. Called for every row: the caller throttles its redraws.
using Progresso = std::function<void(qint64 feitas, qint64 total)>;

// The outcome of an operation: a refusal of the operation's own ("Acesso negado"...), the
// database's failure (shown with its number and source, textoFalha), and the lines of its log,
// which a run fills whether it succeeds or not.
struct Desfecho : Resultado {
    QStringList linhas;
};

// Whether the user may change prices: the change permission of the articles area, or the
// administrator profile. A refusal ("Você não tem permissão para alterar artigos!", titled
// "Acesso negado"), or the failure of the permission's query.
Desfecho verificaPermissao(QSqlDatabase db, const Utilizador& u);

// A refusal of the operation: its message and title (shown with the exclamation icon; without a
// title, the program's, as a plain message).
Desfecho recusa(const QString& texto, const QString& titulo);
// A database failure as an outcome: a failed result, the statement that failed, or the write
// transaction that could not begin or commit.
Desfecho falha(const Resultado& r);
Desfecho falha(const QSqlQuery& q, const QSqlDatabase& db);
Desfecho falhaTransacao(const Dialecto::Transacao& t, const QSqlDatabase& db);

// An operation's own outcome (derived from Desfecho) made from the shared one.
template <class D>
D como(const Desfecho& base)
{
    D d;
    static_cast<Desfecho&>(d) = base;
    return d;
}

// The message of a database failure as the price windows show it: "Erro # ", the number (a
// blank before one that is not negative), " gerado por ", the source, then the description on
// a line of its own. A failure without a source shows its text alone.
QString textoFalha(const Resultado& r);

} // namespace OperacoesPrecos
