// The document header's own columns ("Configuração de dados"): the columns of vrelcabstk as the
// database describes them, and the adding and dropping of the company's user-defined columns,
// those whose name begins with "x" or "X" (the document editor shows them in its "Avançadas"
// dialog). Every other column is the program's and is never changed or dropped here.
//
// Each service checks first that the user is the administrator. The name of a column reaches
// the statement only once it is checked and quoted by the dialect; the database's refusal (a
// column that exists already, a column it cannot drop) is answered as its failure, with the
// table as it was.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace Administracao {

// A type the window offers: its code, the name shown and the size it puts in "Tamanho".
struct TipoColunaDocumento {
    int codigo = 0;
    QString nome;
    qint64 tamanho = 0;
};
// "Número Inteiro" (2), "Número Longo" (3), "Número Duplo" (5), "Data/Hora" (7),
// "Data/Hora (SQL)" (135), "Texto" (202), "Memo" (203).
const QList<TipoColunaDocumento>& tiposColunaDocumento();
// The name of a type code; the number itself for a code outside the list.
QString nomeTipoColuna(int codigo);
// The size a type puts in "Tamanho"; nothing for a code outside the list.
std::optional<qint64> tamanhoTipoColuna(int codigo);

// A column of the header table.
struct ColunaDocumento {
    QString nome;
    int tipo = 0;              // the type code (0: a kind the program does not store)
    qint64 tamanho = 0;        // texts: their size; other types: the size of the type
    QString descricao;         // the size of the value in one stored header; empty without one
};

// Whether a column is a user-defined one: its first letter is "x" in either case.
bool colunaDoUtilizador(const QString& nome);

// The columns of the header table, in its order.
ResultadoDe<QList<ColunaDocumento>> colunasDocumento(QSqlDatabase db, const QString& perfil);

// The messages.
QString textoCampoSistema();          // "Este é um campo de sistema e não pode ser eliminado!"
QString textoCampoSistemaAlterar();   // "Este é um campo de sistema e não pode ser alterado!"
QString textoNomeInvalido();          // "Não introduziu um nome de campo válido!"
QString textoPerguntaEliminar();      // "Deseja realmente eliminar este campo?"
inline const QString kTituloProtectorBD = QStringLiteral("Protector da base de dados");

// The most user-defined columns the header table takes: a restore takes a company with as many
// and refuses more (a server table holds about a thousand columns).
inline constexpr int kMaximoColunasUtilizador = 500;

// Adds a user-defined column of the type code and size (a text: 1 to 4000 characters).
// Refused: a name that does not begin with "x" or has a character other than a letter, a digit
// or an underscore (textoNomeInvalido), an unknown type, a text size out of range, a table that
// has kMaximoColunasUtilizador user columns already.
Resultado adicionaColuna(QSqlDatabase db, const QString& perfil, const QString& nome, int tipo, qint64 tamanho);

// The question before a drop: true drops the column.
using ConfirmaColuna = std::function<bool(const Prompt::Mensagem& pergunta)>;

// Drops a user-defined column after the question. A system column is refused before any
// question (textoCampoSistema); the user's "no" is a refusal with nothing to show.
Resultado eliminaColuna(QSqlDatabase db, const QString& perfil, const QString& nome, const ConfirmaColuna& confirma);

} // namespace Administracao
