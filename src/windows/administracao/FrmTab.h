// "Tabelas auxiliares": the company's nineteen lookup tables, one tab and one editable grid
// each, and under the currencies the currency settings. A row is written when the user leaves
// it (a new one typed into the empty row at the bottom is inserted), the selected rows go with
// the Delete key at once; a row that is refused (a value that does not fit, a key another row
// holds) is reported and stays in the grid, unsaved, for correction. A header click reads the rows again in that column's
// order (the others keep the order they had). The rules are the auxiliary tables' service's
// (data/administracao/TabelasAuxiliares.h); the rows are read in chunks as the grid needs them.
#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Relatorios {
class Documento;
}

class ModeloTabelaAuxiliar;

class FrmTab : public QDialog {
    Q_OBJECT
public:
    explicit FrmTab(QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmTab() override;

    // Reads a tab's table (0 to 18) in the order of a column; a column without an order keeps
    // the order of the tab's last reading.
    void CarregaTabela(int tab, int coluna);
    // Writes a row of a tab (or of the currency settings, kDefinicoes) when it was edited;
    // false when it was refused (the user has been told why).
    bool gravaLinha(int tab, int linha);
    // Deletes the selected rows of a tab's grid (the current one when none is selected).
    bool eliminaSeleccionadas(int tab);

    // The model of a tab's grid: the table's columns, then its key as stored (hidden).
    Grelhas::ModeloMemoria* modelo(int tab) const;
    // The rows read so far; the whole table once the grid has asked for all.
    int linhasLidas(int tab) const;

    // The tab's table as a printed list: its print title, every row, "Página n de N".
    std::shared_ptr<Relatorios::Documento> documento(int tab, QString* erro = nullptr) const;
    // Sets up the printer of a print (a test replaces it); the print dialog by default.
    std::function<bool(QPrinter&, QWidget*)> preparaImpressora;

    static constexpr int kDefinicoes = 19;

    // Controls, named as objectName.
    QTabWidget* TabStrip1 = nullptr;
    QList<Grelhas::Grelha*> Grid;
    Grelhas::Grelha* GridMda = nullptr;
    QPushButton* cmdSair = nullptr;
    QToolButton* imgPrint = nullptr;

protected:
    void reject() override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void ligaGrelha(int tab, Grelhas::Grelha* g);
    void leBloco(int tab);
    void carregaListas(int tab);
    void garanteLinhaNova(int tab);
    bool linhaVazia(int tab, int linha) const;
    bool gravaPendentes(int tab, int excepto = -1);
    Grelhas::Grelha* grelha(int tab) const;
    void imprime();

    QSqlDatabase m_db;
    std::vector<std::unique_ptr<ModeloTabelaAuxiliar>> m_modelos;   // 19 tabs and the settings
    QList<int> m_ordem;                  // per tab, the column of the last reading's order
    QList<QSet<int>> m_alteradas;        // per tab, rows edited and not yet written
    QList<bool> m_completo;              // per tab, every row read
    int m_aCarregar = 0;
    int m_tabActual = 0;
};
