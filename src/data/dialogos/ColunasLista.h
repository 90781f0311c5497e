// The column sets of the lists that users arrange themselves (the document register, the list
// of third parties, the article list): which fields a list shows, in which order, with which
// captions and widths. A set is kept per user as three comma-separated settings texts under
// "Software\Zelbor\Murdalon" (fields "<name>Lista", captions "<name>ListaC", widths in twips
// "<name>ListaL"); element i of each belongs to column i.
//
// The fields a user may choose come from the field catalogue "campos.mdb" beside the program:
// a read-only SQLite file with the tables TABELAS (Nome, Tabela) and campos (Tabela, Campo,
// Campod, Tammax, Formato). The column chooser reads and writes a set through this module;
// a list window reads its set through colunasValidas(), which keeps only the fields that the
// catalogue offers for the list and that are real columns of the list's tables, so that no
// text of the settings ever reaches a statement unchecked.
#pragma once

#include "base/Resultado.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace ColunasLista {

enum class Lista {
    Docs,             // the document register
    Contactos,        // the list of third parties
    Produtos,         // the article list
    ListaTerceiros    // a second arrangement of a list of third parties (no window reloads it)
};

// The list of a chooser name ("Docs", "Contactos", "Produtos", "ListaTerceiros"); nothing for
// any other text.
std::optional<Lista> listaDeNome(const QString& nome);

// The three settings texts of a set, as stored.
struct Textos {
    QString campos;
    QString legendas;
    QString larguras;
    bool operator==(const Textos&) const = default;
};

struct Definicao {
    QString valor;                  // the fields value's name ("DocsLista"); + "C", + "L"
    QStringList tabelasCatalogo;    // the catalogue's Tabela values offered (compared without case)
    QStringList tabelasDados;       // the database tables whose columns the list's query can show
    bool largurasGuardadas = false; // the chooser starts from the stored widths
    bool celulasCatalogo = false;   // the chooser fills the width and format cells from the catalogue
    std::optional<Textos> padrao;   // written by the list window when its fields value is empty
};
const Definicao& definicao(Lista lista);

// ---- Settings ------------------------------------------------------------------------------

// The settings key of the sets.
inline const QString kChaveListas = QStringLiteral("Software\\Zelbor\\Murdalon");

// The three texts as stored (empty when missing).
Textos leTextos(Lista lista);
// Writes fields, captions and widths, in that order; false when one could not be stored.
bool gravaTextos(Lista lista, const Textos& textos);
// Writes only the widths.
bool gravaLarguras(Lista lista, const QString& larguras);
// What a list window reads: the stored texts, or, when the fields value is empty, the list's
// default set, written first (fields, widths, captions).
Textos leOuPadrao(Lista lista);

// ---- The field catalogue -------------------------------------------------------------------

// The catalogue beside the program.
QString ficheiroCatalogo(const QString& pastaPrograma);

struct CampoCatalogo {
    QString campo;       // the column name (the key of the row within a list)
    QString descricao;   // the caption the chooser shows and stores
    QString tammax;      // the width cell: the width stored when none replaces it
    QString formato;     // shown beside it, stored nowhere
    bool operator==(const CampoCatalogo&) const = default;
};

// The fields the catalogue offers for a list, by description: rows without a description are
// left out, and a field already offered is not offered again. The list of third parties
// (Contactos) gets empty width and format cells. The file is opened read-only on a connection
// of its own and closed again; a missing or unreadable file is a failure.
ResultadoDe<QList<CampoCatalogo>> leCatalogo(const QString& ficheiro, Lista lista);

// The catalogue as the query wizard reads it: both tables whole, in the order of their rows,
// values as stored (a Null name or description stays Null). Opened as leCatalogo opens it.
struct TabelaConsulta {
    std::optional<QString> nome;   // the name the user sees; Null: not offered
    QString tabela;                // the physical table
};
struct CampoConsulta {
    QString tabela;
    QString campo;
    std::optional<QString> descricao;
};
struct CatalogoConsultas {
    QList<TabelaConsulta> tabelas;
    QList<CampoConsulta> campos;
};
ResultadoDe<CatalogoConsultas> leCatalogoConsultas(const QString& ficheiro);

// ---- The chooser ---------------------------------------------------------------------------

struct Escolha {
    QList<CampoCatalogo> disponiveis;   // the catalogue's fields not chosen, in its order
    QList<CampoCatalogo> escolhidos;    // the chosen fields, in column order
};

// Splits the catalogue by the stored fields text: each stored field (trimmed, case ignored)
// takes the first available field of that name to the chosen list, in stored order; a stored
// field the catalogue does not offer, or one already taken, is skipped. The width cell of a
// chosen field is the stored width at the stored field's position when there is one, exactly as
// stored (largurasGuardadas lists only).
Escolha reparte(const QList<CampoCatalogo>& catalogo, const QString& camposGuardados,
                const QString& largurasGuardadas);
Escolha reparte(const QList<CampoCatalogo>& catalogo, Lista lista, const Textos& guardados);

// The texts of a chosen set: fields, captions (descriptions) and widths ("1800" for an empty
// cell), each joined by a bare ",", trimmed at both ends.
Textos textosEscolha(const QList<CampoCatalogo>& escolhidos);

// ---- The columns a list window shows -------------------------------------------------------

struct ColunaLista {
    QString campo;      // the column as the database names it
    QString tabela;     // the table that holds it (one of the list's tables)
    QString legenda;    // the caption at its position (as stored: blanks kept)
    int larguraTwips = 0;   // 0: no width given
};

struct ColunasValidas {
    QList<ColunaLista> colunas;
    QStringList rejeitados;   // stored fields left out (not offered, not a column, repeated)
    bool padrao = false;      // nothing was left: the default set is shown
};

// The columns of a stored set that a list can show: a field is kept only when the catalogue
// offers it for the list (catalogo given; nothing given: every field is refused) and it names a
// column of one of the list's tables; a field repeated is kept once. Each kept field takes the
// caption and the width at its own position. When nothing is left the list's default set is
// used, checked against the tables only. The tables' columns are read from the database.
ResultadoDe<ColunasValidas> colunasValidas(QSqlDatabase db, Lista lista, const Textos& textos,
                                           const std::optional<QList<CampoCatalogo>>& catalogo);

// The widths text that a list window writes when the user resizes a column: plain numbers of
// twips joined by ",".
QString textoLarguras(const QList<int>& largurasTwips);

// The grid kind and format of a column of the data model (whole numbers "0", other numbers
// "#,##0.00", dates); false, and the column untouched, when the model does not know it.
bool tipoDoEsquema(const QString& tabela, const QString& campo, Grelhas::Coluna& c);

} // namespace ColunasLista
