// The rows behind a grid: an abstract source of rows read in chunks with the grid's filters
// and order, the columns' kinds that both grid models share, and the text rule of the filter
// row (literal text, case and accents ignored).
//
// A source never keeps a chunk for the grid: the grid model asks for the rows it shows and
// keeps only those. A source that reads a database lives in the data layer (FonteConsulta);
// this layer holds no SQL.
#pragma once

#include "base/Dinheiro.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace Grelhas {

// How a column shows and edits its values.
enum class TipoColuna {
    Texto,
    Numero,     // right-aligned, formatted by the column's format ("#,##0.00"...)
    Data,       // formatted "dd-mm-yyyy" unless the column gives a format
    Caixa,      // a check box (Qt::CheckStateRole), toggled by a click or the space bar
    Lista,      // a value chosen from the column's list of values
    Botao       // a button drawn in the cell; pressing it emits Grelha::botaoPremido
};

// Every member has its own initializer: a column listed by its first members alone leaves
// the rest to them (and -Wmissing-field-initializers has nothing to say).
struct Coluna {
    QString nome{};                // the data column (also names the filter edit)
    QString legenda{};             // the header caption
    TipoColuna tipo = TipoColuna::Texto;
    QString formato{};             // Formato.h notation; empty: by kind
    QStringList valores{};         // the values of a Lista column
    QString textoBotao{};          // the caption of a Botao column (empty: the cell's value)
    bool editavel = false;         // in-memory grids only
    // The range a Numero column's cells take (a percentage's 0 to 100); its decimals are casas
    // when given (a price shown to the cent), else its format's, or those a stored number column
    // keeps when it has none (DelegadoGrelha).
    double minimo = -Dinheiro::kMaiorValor;
    double maximo = Dinheiro::kMaiorValor;
    int casas = -1;
};

enum class ModoFiltro {
    Prefixo,    // the value begins with the text
    Contem      // the value holds the text anywhere
};

// The text typed in one column's filter cell. The text is literal: "%" and "_" are plain
// characters. An empty text filters nothing.
struct Filtro {
    int coluna = -1;
    QString texto;
    ModoFiltro modo = ModoFiltro::Prefixo;
    bool operator==(const Filtro&) const = default;
};
using Filtros = QList<Filtro>;

// The sort column; -1 keeps the source's own order.
struct Ordem {
    int coluna = -1;
    Qt::SortOrder direccao = Qt::AscendingOrder;
    bool operator==(const Ordem&) const = default;
};

// One chunk of rows, or the failure that stopped it.
struct Bloco {
    std::vector<QVariantList> linhas;
    QString erro;
    bool ok() const { return erro.isEmpty(); }
    static Bloco falha(const QString& texto)
    {
        Bloco b;
        b.erro = texto.isEmpty() ? QStringLiteral("Erro desconhecido ao ler as linhas.") : texto;
        return b;
    }
};

class FonteLinhas {
public:
    virtual ~FonteLinhas() = default;

    // The columns of every row, in order (name and caption; a source may also give a kind).
    virtual QList<Coluna> colunas() const = 0;

    // Up to quantidade rows from row inicio (0-based) of the rows that pass the filters, in the
    // order asked. Fewer rows than asked means the end of the rows.
    virtual Bloco bloco(qint64 inicio, int quantidade, const Filtros& filtros, const Ordem& ordem) = 0;
};

// ---- The text rule of filters ----------------------------------------------------------------

// Whether texto holds filtro (at its start for Prefixo), letter by letter with case and accents
// ignored ("Álvaro" holds "alv" and "ALVARO"); every other character is taken literally.
bool correspondeFiltro(QStringView texto, QStringView filtro, ModoFiltro modo);

// Compares two texts with case and accents ignored, then by their plain text: the order of
// names in the Portuguese collation.
int comparaTextos(QStringView a, QStringView b);

// ---- Values of the column kinds ------------------------------------------------------------

// The text a cell shows for a value of a column (check boxes show none).
QString textoValor(const QVariant& valor, const Coluna& coluna);
// Whether a value stands for a ticked check box: true, a non-zero number, "S", "Sim", "True",
// "-1", "1".
bool valorMarcado(const QVariant& valor);
// The value stored when a check box is ticked or cleared, in the kind of the value it replaces
// (a number stays a number, "S"/"N" text stays text, anything else becomes a bool).
QVariant valorCaixa(bool marcada, const QVariant& anterior);
// The default alignment of a column's cells.
Qt::Alignment alinhamento(const Coluna& coluna);

// Roles that both models answer in headerData (horizontal), so that the grid's delegate and
// printing know each column through any proxy.
enum Papel {
    PapelTipo = Qt::UserRole + 0x4700,   // int(TipoColuna)
    PapelValores,                        // QStringList of a Lista column
    PapelNome,                           // the column's name
    PapelFormato,                        // the column's format
    PapelTextoBotao,                     // the caption of a Botao column
    PapelIntervalo,                      // QVariantList{minimo, maximo} of a Numero column
    PapelCasas                           // the decimals a Numero column's cells take (-1: its format's)
};

// The header roles of a column, for a model's headerData.
QVariant dadoCabecalho(const Coluna& coluna, int papel);

} // namespace Grelhas
