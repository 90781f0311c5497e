// The document types (vreldocstk) with their counters (vreldocnum), accounting accounts
// (vreldocpoc) and current-account type (vreldoccco, code + 1000): the readers the navigation
// panel and the document-type window list them with, the codes of the window's lists, the next
// free code, and the save and the delete of a type, each one transaction.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QSqlDatabase;

namespace TiposDocumento {

struct Linha {
    int codigo = 0;   // DOC_COD
    QString nome, tipo, tipo2, driver;   // DOC_NOME, DOC_TIPO, DOC_TIPO2, DOC_DRIVER (null: empty)
    QString abreviatura;                 // DOC_ABRV (null: empty)
};

// The document types a user works with (codes under 1000; the program's own types are 1000
// and above), by name; nothing (and the database's message) when they cannot be read.
std::optional<QList<Linha>> doNavegador(QSqlDatabase db, QString* erro = nullptr);
// The same, without the types barred to the user (as the document register lists them).
std::optional<QList<Linha>> doNavegador(QSqlDatabase db, qint16 codUtil, QString* erro = nullptr);

// One document type by its code. False (and the database's message) when it cannot be read;
// otherwise true, with linha set when the type exists and empty when it does not.
bool le(QSqlDatabase db, int codigo, std::optional<Linha>& linha, QString* erro = nullptr);

// ---- Codes of the window's lists ----------------------------------------------------------

// One entry of a list: the code stored and the text shown, at the entry's position.
struct Opcao {
    QString codigo;
    QString texto;
};

const QList<Opcao>& movimentos();       // DOC_TIPO: "A" Abertura ... "AV" Avenças
const QList<Opcao>& especies();         // DOC_TIPO2: "F" Factura ... "O" Outros
const QList<Opcao>& numeracoes();       // DOC_AUTONUM: "S" Contínua, "A" Anual, "M" Mensal, "N" Nenhuma
const QList<Opcao>& efeitosStock();     // DOC_VALSTK, DOC_QTDSTK: "A" Adiciona, "S" Subtrai, "N" Não altera
const QList<Opcao>& precosMedios();     // DOC_PRMSTK: "A" Altera, "N" Não altera
// Texts of the other lists, whose position is what is stored (signed effects: position - 1).
QStringList textosEfeitos();            // "-", "Não altera", "+"
QStringList textosIva();                // "Não", "Sim"
QStringList textosPreco();              // "", "Custo Fixo"

// The position of a stored code: compared upper-cased and without surrounding blanks; -1 when
// the list has no such code.
int posicao(const QList<Opcao>& lista, const QString& codigo);
// The code at a position; empty text when there is none.
QString codigo(const QList<Opcao>& lista, int posicao);

// The group of the window's tree that a type goes under: "Recibos" for the kind "R" or the
// movement type "B", "Vendas" for "V", "Compras" for "C", "Outros" for "E", "S", "T", "A", "N"
// and "AV"; empty (no node) for the rest, production ("P") among them.
QString grupoArvore(const QString& tipo, const QString& tipo2);

// ---- The record ---------------------------------------------------------------------------

// The first free code after the unbroken run of codes that starts at 1, from the codes given in
// ascending order (codes below 1 are no users' types and do not count). 1000 when 1 to 999 are
// all taken.
int proximoCodigoDe(const QList<int>& codigosOrdenados);
// The same over the stored types.
ResultadoDe<int> proximoCodigo(QSqlDatabase db);

// The layout name stored for a layout text: a bare file name (whatever stands before its last
// '/', '\' or ':' is dropped, so that a layout can only name a file inside the layouts folder),
// up to, not including, its first '.'; empty when the name holds no '.'.
QString nomeLayout(const QString& texto);
// The bare file name of a layout text (the same without cutting the extension).
QString ficheiroLayout(const QString& texto);

// A type as stored: texts as stored (Null: empty), numbers as their numeric value; the
// optional fields are nothing when Null.
struct Ficha {
    int codigo = 0;
    QString tipo, nome, abreviatura, autonum, valStk, qtdStk, prmStk, driver, tipo2, extensao;
    qint64 ultimoNumero = 0;    // DOC_NUM
    qint64 movCco = 0;          // DOC_MOVCCO
    qint64 vias = 0;            // DOC_VIAS
    std::optional<int> iva, stkQtd, stkVal, preco, producao;
    // vreldocpoc: whether the row exists, DOC_POCDOC and DOC_POCCNT_1 to _9.
    bool temContabilidade = false;
    int contabilidade = 0;
    QStringList contas;
};

// The type of a code (nothing when there is none).
ResultadoDe<std::optional<Ficha>> leFicha(QSqlDatabase db, int codigo);

// The counters of a type for a year: the yearly one (month 0) and the twelve monthly ones, 0
// where there is no row.
struct Contadores {
    qint64 anual = 0;
    std::array<qint64, 12> mensais{};
};
ResultadoDe<Contadores> leContadores(QSqlDatabase db, int codigo, int ano);

// A counter as the window shows it: its value and whether the user changed it since the
// window last read it.
struct Contador {
    qint64 valor = 0;
    bool editado = false;
};

// What the window shows of a type, as the save reads it: list choices are positions (-1: none
// chosen), the layout is the text typed or chosen.
struct Ecra {
    int codigo = 0;
    QString nome, abreviatura, extensao;
    qint64 vias = 1;
    bool contaCorrente = false;
    int movimento = 0, especie = 0, numeracao = 0, valorAcumulado = 0, quantidadeAcumulada = 0, precoMedio = 0;
    QString layout;
    Contador perpetuo;                      // DOC_NUM
    int ano = 0;                            // the year of the counters shown
    Contador anual;
    std::array<Contador, 12> mensais{};
    int contabilidade = 0;                  // DOC_POCDOC
    QStringList contas;                     // DOC_POCCNT_1 to _9
    int stkVal = -1, stkQtd = -1;           // positions of "-", "Não altera", "+"
    int iva = -1, preco = -1;               // positions
    int producao = 0;                       // code kept by the production entry chosen
};

// How a save or a delete ended: done (the save says whether the type was created), refused
// (the user may not, a value the save refuses, the user answered no, a code that is no stored
// type, documents stored with the type), or the database's failure.
struct ResultadoTipo : Resultado {
    bool novo = false;   // save: the type was created
};

// The refusals of the save and the delete, as the window shows them.
extern const QString kSemPermissaoCriar;
extern const QString kSemPermissaoAlterar;
extern const QString kSemPermissaoEliminar;
extern const QString kInexistente;
extern const QString kComMovimentos;
extern const QString kPerguntaEliminar;
extern const QString kNomeVazio;
extern const QString kCodigoInvalido;

// Asked with the text of a question; true goes on.
using Confirmacao = std::function<bool(const QString& pergunta)>;

// Saves the type shown: the user (codUtil) must be allowed to create (new code) or change it
// (area 1). A code outside 1 to 999 and an empty name are refused. Writes the vreldocstk row,
// its vreldocpoc row and its current-account type code + 1000 (abbreviation, name, "S"), and
// the counters of the numbering mode saved: a new type gets every counter shown; a stored type
// only the counters the user edited, so that a number another desk has issued since the window
// read the counters is never written back (DOC_NUM included). When a counter written would
// stand below the highest number already stored for its period, confirma is asked first.
// Everything in one transaction.
ResultadoTipo grava(QSqlDatabase db, qint16 codUtil, const Ecra& ecra, const Confirmacao& confirma);

// Deletes the type of the code: the user must be allowed to (area 1); confirma is asked with
// kPerguntaEliminar once the type is found. A type named by a stored document is not deleted.
// Otherwise its vreldocstk, vreldocpoc and vreldocnum rows go, in one transaction; its
// current-account type stays.
ResultadoTipo elimina(QSqlDatabase db, qint16 codUtil, int codigo, const Confirmacao& confirma);

} // namespace TiposDocumento
