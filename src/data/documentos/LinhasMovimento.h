// The lines of a document in the document editor: sixteen fixed columns, read from the stored
// lines of a header, shown and edited through a table model, and turned back into the values
// that saving writes. The grid shows the model; the services read it.
//
// Cells are typed: the text columns (0, 1, 9, 10, 12, 13, 14) hold text, the numeric columns
// (2 to 8, 11, 15) a number or Null (an empty cell). Numbers are shown in their general form
// with the locale's decimal separator and no digit grouping; the unit price with at least two
// decimals and the line's value with at least the decimals of the document's currency.
//
// The unit price (column 3) is shown in the document's price mode: with prices that include
// VAT it is the stored net price times (1 + VAT / 100), rounded to 2 decimals. The line keeps
// the net price it was read with for as long as neither its price nor its VAT rate is edited,
// and saving writes that net price back unchanged: a price shown with VAT and never touched
// does not drift by being rounded there and back.
#pragma once

#include "base/Resultado.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Movimentos {

// The columns, in their fixed order.
enum ColunaLinha : int {
    ColCodigo = 0,
    ColDescricao,
    ColQuantidade,
    ColPreco,
    ColValor,
    ColDesconto1,
    ColDesconto2,
    ColIva,
    ColComissao,
    ColEncomenda,
    ColNSerie,
    ColRetencao,
    ColEncTipo,
    ColCor,
    ColTamanho,
    ColCusto
};
inline constexpr int kColunasLinha = 16;

// The column's name, as the grid's header and the column menu show it ("Código", ...).
QString nomeColunaLinha(int coluna);
// Whether the column holds numbers (2 to 8, 11 and 15).
bool colunaNumerica(int coluna);

// The number a cell holds: a number as it is, text read with a comma or a point as its decimal
// separator; nothing for an empty cell (Null or blank text) or text that is no number.
std::optional<double> numeroCelula(const QVariant& celula);

// A net price shown with VAT (rounded to 2 decimals), and a price with VAT taken back to net
// (rounded to 4 decimals).
double precoComIva(double liquido, double taxaIva);
double precoSemIva(double comIva, double taxaIva);

struct LinhaMovimento {
    std::array<QVariant, kColunasLinha> celulas;
    // PRECO_LS as it was read or picked, while column 3 and column 7 are as they came.
    std::optional<double> precoLiquido;
    // The VAT exemption reason the stored or picked line came with (Esquema::kMotivoIsencaoLinha),
    // while its article (column 0) and its VAT rate (column 7) are as they came: saving the
    // document keeps the reason the line was issued with (Regras::motivosDasLinhas). Null: none.
    QVariant motivoIsencao;

    // Every cell empty (Null or empty text), the value computed from them aside.
    bool vazia() const;
};

// A stored line (vrellinstk) as read: the fields in their stored form, Null where Null.
struct LinhaGuardada {
    QVariant codArt, designacao, quantidade, preco, iva, desc1, desc2, comissao, encomenda, nserie, ret, encTipo,
        cor, tamanho, custo;
};

// The line as the editor holds it (column 4 = quantity x shown price, rounded to the decimals;
// a Null quantity or price counts as 0 there).
LinhaMovimento linhaDeGuardada(const LinhaGuardada& g, bool bPrecoComIva, int decimais);

// What saving writes for a line: empty numeric cells are 0, the description has every single
// quote replaced by "´", the order's type is the number its text starts with (0 when none),
// and the price is net: the kept net price when the price and the VAT rate were not edited,
// otherwise the cell (taken back to net with the VAT rate when prices include VAT).
struct ValoresLinha {
    QString codArt, designacao;
    double quantidade = 0, preco = 0, iva = 0, desc1 = 0, desc2 = 0, comissao = 0;
    QString encomenda, nserie;
    double ret = 0;
    qint32 encTipo = 0;
    QString cor, tamanho;
    double custo = 0;
    QVariant motivoIsencao;   // the reason the line brings (LinhaMovimento::motivoIsencao)

    bool operator==(const ValoresLinha&) const = default;
};
ValoresLinha valoresParaGravar(const LinhaMovimento& l, bool bPrecoComIva);

// A line picked from another document of the same third party (the line picker's row).
struct LinhaEscolhida {
    QString codArt, designacao;
    QVariant quantidade, preco, valor, desc1, desc2, iva, comissao;   // preco: net, as stored
    QString referencia;     // the source document's number
    QString tipoOrigem;     // the source document's type
    // The VAT exemption reason the source line was issued with (Null: none): the picked line
    // keeps it, with or without its article code (LinhaMovimento::motivoIsencao).
    QVariant motivoIsencao{};
};

// What the line picker hands back: the rows to append (a reference row holds only its
// description) and the header keys of the source documents to mark closed (MARCA_S 2). The
// marks wait in the document and are written by its save, inside the save's transaction.
struct EscolhaLinhas {
    QList<LinhaEscolhida> linhas;
    QVariantList origensAFechar;
};

// The stored lines of a header in line order (none for a Null key). A failure when they cannot
// be read.
ResultadoDe<std::vector<LinhaMovimento>> leLinhas(QSqlDatabase db, const QVariant& chaveCabecalho, bool bPrecoComIva,
                                                  int decimais);

// The lines of the document being edited. Never fewer than one row: a document without lines
// has one empty row. Every cell but column 4 can be edited while the model is not read-only;
// an edit of the quantity or the price computes column 4 again (empty while both are empty),
// an edit of the price or the VAT rate lets the line's kept net price go, and a line whose article
// or VAT rate changes, by an edit or filled again (defineLinha), its kept exemption reason.
class ModeloLinhas : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloLinhas(QObject* pai = nullptr);

    bool precoComIva() const { return m_precoComIva; }
    // Changes the price mode, showing every price in the new mode from its net price.
    void definePrecoComIva(bool comIva);
    int decimais() const { return m_decimais; }
    void defineDecimais(int casas) { m_decimais = casas; }
    bool soLeitura() const { return m_soLeitura; }
    void defineSoLeitura(bool soLeitura);

    // Replaces every line (none: one empty row).
    void defineLinhas(std::vector<LinhaMovimento> linhas);
    void limpa() { defineLinhas({}); }
    const std::vector<LinhaMovimento>& linhas() const { return m_linhas; }
    const LinhaMovimento& linha(int r) const { return m_linhas.at(std::size_t(r)); }
    QVariant celula(int linha, int coluna) const;
    // Sets a cell as the user's edit does; false out of range, for column 4 or while read-only.
    bool defineCelula(int linha, int coluna, const QVariant& valor);
    // Replaces a line as the program fills it (from an article): column 4 is computed again,
    // the exemption reason goes when the article or the VAT rate is not the one the line had,
    // and no edit is signalled. False out of range or while read-only.
    bool defineLinha(int linha, LinhaMovimento nova);

    // Appends picked lines after the last line that holds anything: the empty last row of a
    // document is filled first, a line already in the document is never written over. Columns
    // 0 to 9 of a picked line go to columns 0 to 9, its source type to column 12, and its
    // exemption reason stays with it; with prices that include VAT the price and the value are
    // shown as loaded lines show them. Answers the first row written (the row count when nothing
    // was picked).
    int acrescentaEscolhidas(const QList<LinhaEscolhida>& escolhidas);

    // Inserts one empty row at a row (the rows from there move down; the end appends). False
    // while read-only or out of range.
    bool insereLinha(int linha);
    // The grid's new row: appends an empty row after a last row that holds something. Answers
    // the row to go to (the last row when it is already empty); -1 while read-only.
    int novaLinha();
    // How many rows other than a row hold exactly this code.
    int contaCodigo(const QString& codigo, int excepto) const;
    // The completion of a line as it is written: an empty quantity or price, discounts and VAT
    // rate or commission become 0, and the value is quantity x price. A row without anything is
    // left alone. False out of range or while read-only.
    bool completaLinha(int linha);

    // The acceptance of an edit, asked before the user's new content is written: it may change
    // the value, or answer false to refuse it (the cell keeps what it had).
    using Aceitacao = std::function<bool(int linha, int coluna, QVariant& valor)>;
    void defineAceitacao(Aceitacao aceitacao) { m_aceitacao = std::move(aceitacao); }
    // Whether the description of an article may be edited in a line (by its code); without one
    // every description may be.
    using DescricaoEditavel = std::function<bool(const QString& codigo)>;
    void defineDescricaoEditavel(DescricaoEditavel editavel) { m_descricaoEditavel = std::move(editavel); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
    QVariant headerData(int seccao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

signals:
    // A cell was changed by an edit (not by loading).
    void celulaEditada(int linha, int coluna);

private:
    void recalculaValor(LinhaMovimento& l) const;

    std::vector<LinhaMovimento> m_linhas;
    Aceitacao m_aceitacao;
    DescricaoEditavel m_descricaoEditavel;
    bool m_precoComIva = false;
    int m_decimais = 2;
    bool m_soLeitura = false;
};

} // namespace Movimentos
