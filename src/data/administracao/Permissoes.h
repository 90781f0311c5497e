// What each user may do, set by the administrator one user at a time: the document types the
// user sees, the create, change and delete operations of five areas, and the companies the
// user may open. The types and areas are rows of vrelperm in the open company's database (so
// they hold for that company only): a row with Tabela 0 and the type's code in Doc hides the
// type, and the rows with Doc 0 and Tabela 1 to 5 hold the three flags of an area (0 allows,
// 1 refuses; no row allows all). The company bars are rows of permiemp in the main database
// (aplica 1, permi 1) and hold for every company. Empresas::TemPermissao, the document
// register's type list and Empresas::lista read them where they are used.
#pragma once

#include "base/Resultado.h"
#include "data/regras/Permissao.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace Administracao {

inline constexpr int kAreasPermissao = Regras::kAreasPermissao;           // Tabela 1 to 5
inline constexpr int kOperacoesPermissao = Regras::kOperacoesPermissao;   // create, change, delete

// The areas' captions, in Tabela order ("Documentos" ... "Contas Correntes").
QStringList areasPermissao();
// The operations' captions ("Criar", "Alterar", "Eliminar").
QStringList operacoesPermissao();

struct ItemPermissao {
    int codigo = 0;
    QString nome;
};

struct ListasPermissoes {
    QList<ItemPermissao> utilizadores;   // by name, without the administrator and the reserved user
    QList<ItemPermissao> tipos;          // every document type of the company, by name
    QList<ItemPermissao> empresas;       // every company of the main database, by name
};

struct Permissoes {
    QSet<int> tiposOcultos;      // DOC_COD of the types the user does not see
    // [area - 1][operation]: true when the operation is refused.
    std::array<std::array<bool, kOperacoesPermissao>, kAreasPermissao> recusadas{};
    bool& recusada(Regras::AreaPermissao a, Regras::OperacaoPermissao o)
    {
        return recusadas[Regras::tabelaDe(a) - 1][Regras::indiceDe(o)];
    }
    QSet<int> empresasBarradas;  // empcod of the companies the user may not open

    bool operator==(const Permissoes&) const = default;
};

// The users, document types and companies the window lists.
ResultadoDe<ListasPermissoes> listasPermissoes(QSqlDatabase principal, QSqlDatabase empresa);

// The user's rights as stored: no row hides nothing and refuses nothing.
ResultadoDe<Permissoes> lePermissoes(QSqlDatabase principal, QSqlDatabase empresa, int codUtil);

// Stores the user's rights, after the administrator's password (verificaSenhaAdministrador):
// the hidden types and the five area rows (all five, changed or not) in one transaction on
// the company database, then the company bars in one on the main database. The user must be
// one of the list (not the administrator, not the reserved user, and existing). A refusal or a
// failure with nothing of that database written; when the main database fails after the
// company's rights were stored the failure says so.
Resultado gravaPermissoes(QSqlDatabase principal, QSqlDatabase empresa, const QString& senha, int codUtil,
                          const Permissoes& permissoes);

} // namespace Administracao
