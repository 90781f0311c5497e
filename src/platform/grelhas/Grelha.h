// The grid view of lists and editable sets: a table with a filter row above it, one line
// edit per column kept over its column (through resizing, moving, hiding and horizontal
// scrolling). Typing in the filter row filters the rows: a ModeloConsulta passes the filters
// to its source (the database does the work); any other model (a ModeloMemoria) is filtered
// and sorted by a proxy with the same rule (literal text, case and accents ignored).
// A header click sorts by that column, a second click reverses the order.
//
// Rows in the signals and functions of the grid are rows of the caller's model, whatever the
// proxy's filter and order.
//
// Column widths, order and hidden columns are kept per grid name in the settings, restored
// when the name is given and saved when the grid is hidden or goes (or when asked). Whatever
// width the program gives a column (its own, a window's, one kept), the column shows its
// caption, its dates, numbers and codes whole; a width the user drags stays his. What is kept
// is the width given (at least the caption's), not the one the values widened it to.
//
// Child names: "tabela" (the QTableView), "linhaFiltros" (the filter row), "filtro_<column
// name>" (each filter edit; "filtro_<index>" for a column without a name), "botaoCelula" (the
// current cell's button).
#pragma once

#include "platform/grelhas/DelegadoGrelha.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QAbstractItemModel;
class QLineEdit;
class QPrinter;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class QToolButton;

namespace Relatorios {
class Documento;
class VisorRelatorio;
}

namespace Grelhas {

class ModeloConsulta;
class ProxyMemoria;

class Grelha : public QWidget {
    Q_OBJECT
public:
    // The colours of a row of the caller's model.
    using FuncaoCores = std::function<CoresLinha(int linha)>;

    explicit Grelha(QWidget* pai = nullptr);
    ~Grelha() override;

    // The model shown (not owned; a ModeloConsulta, a ModeloMemoria or any table model).
    void defineModelo(QAbstractItemModel* modelo);
    QAbstractItemModel* modelo() const { return m_modelo; }
    QTableView* tabela() const { return m_tabela; }
    QWidget* linhaFiltros() const { return m_linhaFiltros; }
    QLineEdit* filtro(int coluna) const;

    // Filter row. A typed text is applied after a short pause (250 ms by default; 0 applies
    // every change at once); Enter in a filter edit applies it at once.
    void defineModoFiltro(int coluna, ModoFiltro modo);
    ModoFiltro modoFiltro(int coluna) const;
    void defineAtrasoFiltro(int milissegundos);
    Filtros filtros() const;
    void aplicaFiltros();
    void limpaFiltros();

    // Sorts as a header click does (-1: the model's own order).
    void ordena(int coluna, Qt::SortOrder direccao = Qt::AscendingOrder);

    void ocultaColuna(int coluna, bool oculta = true);
    bool colunaOculta(int coluna) const;
    // The width given to a column (by the program, a kept arrangement or the user's drag), at
    // least its caption's, before the grid widened it to show its values whole: what a window
    // keeps as the column's width (0 for a hidden column).
    int larguraDada(int coluna) const;

    // A button at the right edge of the current cell of a column, beside its value, while the
    // cell can be edited ("..." for a lookup); clicking it emits botaoPremido with the cell.
    // The button takes no keyboard focus: the keys keep their own ways to the same command.
    void defineBotaoCelula(int coluna, bool comBotao = true);
    bool temBotaoCelula(int coluna) const { return m_botoesCelula.contains(coluna); }
    // The button of the current cell (child "botaoCelula" of the view's viewport).
    QAbstractButton* botaoCelula() const;

    // Column widths, order and hidden state kept under a name ([A-Za-z0-9_.-], up to 64
    // characters); giving the name restores what was kept. False for a name refused.
    bool defineNomeDisposicao(const QString& nome);
    QString nomeDisposicao() const { return m_nomeDisposicao; }
    bool gravaDisposicao();
    bool restauraDisposicao();
    // The arrangement as text (each column in its order: its name, width and hidden state),
    // and applying such a text: what a layout file keeps under a name. Columns the text does
    // not name keep their place after those it names; names the model lacks are passed over.
    // Applying is false when the grid has no model or the text names none of its columns.
    QString textoDisposicao() const;
    bool aplicaDisposicao(const QString& texto);

    void defineCoresLinha(FuncaoCores cores);

    // The current row of the caller's model (-1: none) and the mapping of rows.
    int linhaActual() const;
    void defineLinhaActual(int linha);
    int linhaModelo(int linhaVista) const;
    int linhaVista(int linhaModelo) const;

    // Several rows selectable at once (clicks with Ctrl and Shift), or one (the default).
    void defineSeleccaoMultipla(bool multipla);
    // The selected rows of the caller's model, in the order in which they were selected.
    QList<int> linhasSeleccionadas() const;

    // Deletes a row of the caller's model: antesDeEliminar may refuse it. False when refused
    // or when the model cannot remove rows. The Delete key deletes the current row.
    bool eliminaLinha(int linha);

    // The grid as a report: the visible columns in their order and widths, the rows in the
    // grid's order (a ModeloConsulta's remaining rows read chunk by chunk as pages are made).
    std::shared_ptr<Relatorios::Documento> documento(const QString& titulo, QString* erro = nullptr) const;
    // Prints on a printer set up by the caller (a PDF-file printer too).
    bool imprime(QPrinter& impressora, const QString& titulo, int copias = 1, QString* erro = nullptr) const;
    bool exportaPdf(const QString& ficheiro, const QString& titulo, QString* erro = nullptr) const;
    // Shows the report in a report viewer (pages, zoom, printing).
    bool mostraNoVisor(Relatorios::VisorRelatorio& visor, const QString& titulo, QString* erro = nullptr) const;

signals:
    void linhaMudou(int anterior, int nova);
    // Before a row goes: setting *cancelar keeps it.
    void antesDeEliminar(int linha, bool* cancelar);
    void linhaEliminada(int linha);
    void edicaoConfirmada(int linha, int coluna, const QVariant& valor);
    // Double click or Enter on a row.
    void linhaActivada(int linha);
    // The button of a Botao column's cell, or a cell's button (defineBotaoCelula), was pressed.
    void botaoPremido(int linha, int coluna);
    // Reading the rows failed (a ModeloConsulta's source).
    void falhou(const QString& erro);

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void reconstroiFiltros();
    void posicionaFiltros();
    void marcaAlterada();
    void aplicaOrdem(int coluna, Qt::SortOrder direccao);
    QString nomeColuna(int coluna) const;
    QModelIndex indiceModelo(const QModelIndex& vista) const;
    void posicionaBotaoCelula();
    // A column is never made narrower than what it must show whole: its caption in the
    // header's font (the sort mark's room on the column sorted by); a date column, a date as
    // it shows one; a number column, and a column of codes (every value one word of a few
    // characters: document numbers, codes), the widest value among the rows measured. Long
    // free texts (names, descriptions) may still be elided. The rows are measured when they
    // come (a fill, a chunk, an edit), a few hundred of a fill at most, never when painting.
    // A column the user sized by hand keeps the width he gave it; a hidden column or one of
    // no width stays out of sight.
    int larguraLegenda(int coluna) const;
    int larguraMinima(int coluna) const;
    void alargaParaLegenda(int coluna);
    void alargaParaLegendas();
    void esqueceValores();
    void medeValores(int primeira, int ultima, bool daCarga);
    QString textoImpresso(const QModelIndex& vista) const;

    QTableView* m_tabela = nullptr;
    QWidget* m_linhaFiltros = nullptr;
    QWidget* m_areaFiltros = nullptr;
    QList<QLineEdit*> m_filtros;
    QList<ModoFiltro> m_modos;
    QTimer* m_temporizador = nullptr;
    DelegadoGrelha* m_delegado = nullptr;
    QPointer<QAbstractItemModel> m_modelo;
    QPointer<ModeloConsulta> m_consulta;
    std::unique_ptr<ProxyMemoria> m_proxy;
    FuncaoCores m_cores;
    QString m_nomeDisposicao;
    bool m_alterada = false;
    bool m_aRestaurar = false;
    bool m_aAlargar = false;
    int m_linhaAnterior = -1;
    int m_atraso = 250;
    QHash<int, int> m_largurasOcultas;   // widths of hidden columns, kept for saving
    // What the rows measured ask of each column: the widest value's text, and whether the
    // column holds free text (a value of several words or a long one).
    struct MedidaValores {
        int largura = 0;
        bool textoLivre = false;
    };
    QList<MedidaValores> m_medidas;
    int m_linhasMedidas = 0;             // rows of the current fill measured so far
    QSet<int> m_largurasManuais;         // columns the user sized by hand
    QHash<int, int> m_largurasDadas;     // widths given to the columns the grid widened
    bool m_cabecalhoPremido = false;     // the mouse is down on the header (a drag)
    QSet<int> m_botoesCelula;            // the columns whose current cell shows a button
    QToolButton* m_botaoCelula = nullptr;
};

} // namespace Grelhas
