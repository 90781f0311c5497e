// The document register's rules: the document types of each of its five tabs that a user may
// see, the situation filter, the date range kept in "DiasDif", the list of the stored documents
// of a type and period as a statement for the grid layer (only the columns of the user's column
// set, with three of them translated into words), and the situation change of the mark tools.
#pragma once

#include "data/Dialecto.h"
#include "data/dialogos/ColunasLista.h"
#include "data/regras/DocumentoMostrado.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace Manutencao {

// The tabs: 1 "Vendas", 2 "Compras", 3 "Docs internos", 4 "Contabilisticos", 5
// "Recibos/Liquidações".
inline constexpr int kAbas = 5;
const QStringList& legendasAbas();

// The editor that opens the documents of a tab.
enum class Editor {
    Nenhum,
    Movimentos,       // the commercial and stock document editor (tabs 1 to 3)
    Contabilisticos,  // the accounting-document window (tab 4)
    Recibos           // the receipt window (tab 5)
};
Editor editorDaAba(int aba);

// The stock-closing type, which is never one of the user's types.
inline constexpr int kTipoFechoStock = 1002;

struct TipoDocumento {
    int codigo = 0;     // DOC_COD
    QString abrv;       // DOC_ABRV
    QString nome;       // DOC_NOME
    QString texto;      // as the list shows it (textoTipo)
};

// "(" + the abbreviation left-aligned in three characters + ") " + the name.
QString textoTipo(const QString& abrv, const QString& nome);

// The types of a tab that the user may see, by code: the tab's movement types, without the
// types barred to the user (vrelperm rows of Tabela 0) and without the stock-closing type.
ResultadoDe<QList<TipoDocumento>> tiposDaAba(QSqlDatabase db, int aba, qint16 codUtil);

// The situation filter, in the list's order.
enum class Situacao { Todos, Normal, Eliminados, Fechados, Transformados, NaoTransformados };
const QStringList& textosSituacao();

// The days of the date range from the stored "DiasDif" (the number its text begins with): 7
// when missing, not a number, 0 or above 730; any other value (a negative one too) as it stands.
int diasDiferenca(const std::optional<QString>& guardado);

// The user names by code (UTILCOD, UTILNOME) of the main database: every user, names only.
ResultadoDe<QHash<int, QString>> nomesUtilizadores(QSqlDatabase principal);

// ---- The list ------------------------------------------------------------------------------

struct PedidoLista {
    std::optional<int> tipoDoc;                  // nothing: no type chosen, no rows
    QDate de;                                    // first document date
    QDate ate;                                   // last document date, the whole day
    Situacao situacao = Situacao::Todos;
    qint16 codUtil = 0;                          // types barred to this user list nothing
    QList<ColunasLista::ColunaLista> colunas;    // the user's columns (checked)
    QHash<int, QString> utilizadores;            // names shown for UTILIZADOR_S
};

struct Lista {
    Dialecto::Comando comando;
    // Column 0: the header key (hidden); 1 to n: the user's columns; then the hidden columns
    // of the list's order (date, number, third party's type).
    QList<Grelhas::Coluna> colunas;
    QList<Grelhas::ModoFiltro> modos;   // text columns filter anywhere in the value
    QList<int> tiposDaFonte;            // columns the data model does not know: kind by their values
    QList<int> larguras;                // twips per column (0: none given)
    QList<int> chave;                   // the order: date, number, third party, key
    int primeiraOculta = 0;             // the first hidden column of the order
    int colunaNumero = 0;               // the hidden column with NRDOC_S
};

// The statement of the list for a kind of database.
Lista lista(Dialecto::TipoBD tipo, const PedidoLista& pedido);

// The caption of the register's grid when its column set-up fails.
QString textoErroGrelha(const QString& erro);

// ---- The mark tools ------------------------------------------------------------------------

struct PedidoSituacao {
    QVariant vChave;                    // the header's key
    int marca = 0;                      // 0 "Normal", 1 "Eliminado", 2 "Fechado"
    qint16 codUtil = 0;
    bool bChavesGuid = false;           // the company's key form, for a posting written again
    // The document the register shows on the row (its type, number and company): a key that
    // leads to another one is refused, before the question and again inside the transaction.
    // Nothing: the key alone.
    std::optional<Regras::DocumentoMostrado> mostrado;
};

// Refused, nothing changed: the user may not change (or cancel) documents, dated on or before
// the closing date, the user did not confirm (nothing to show), no header has the key, and,
// cancelling, transformed into another document or settled by a current-account movement (these
// two shown as critical).
struct ResultadoSituacao : Resultado {
    bool bMudado = false;
    QString sAvisoTesouraria;           // cancelled, but its treasury movement stayed; or counting again, a movement to check
};

// "Tem a certeza que pretende mudar a situação desta encomenda para " + legenda + "?"
QString textoPergunta(const QString& legenda);
QString textoSemPermissaoAlterar();

// Changes a document's situation. "Eliminado" is the editor's cancellation (its refusals, its
// question through confirma, its postings and links removed). "Normal" and "Fechado" need the
// permission to change movements and a date after the closing date; a cancelled document made
// "Normal" or "Fechado" again gets its current-account posting back, in the same transaction,
// which runs again from the start, everything checked again, when it loses a conflict with
// another desk's write (ModBD::emTransacao); confirma is asked once, before it.
ResultadoSituacao mudaSituacao(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoSituacao& pedido,
                               const std::function<bool()>& confirma);

} // namespace Manutencao
