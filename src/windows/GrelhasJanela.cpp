/*
 * Prints a grid on a printer set up by the caller's callback or by the print dialog, and makes
 * Enter in one column of a grid jump to the start of the next row.
 */
#include "windows/GrelhasJanela.h"

#include "base/Prompt.h"
#include "platform/grelhas/Grelha.h"

#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>

namespace Janelas {

namespace {

// The table is both watched object and parent, so the filter is deleted with it.
class EnterAvanca : public QObject {
public:
    EnterAvanca(QTableView* tabela, int coluna)
        : QObject(tabela)
        , m_tabela(tabela)
        , m_coluna(coluna)
    {
    }

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        // While a cell is edited the keys go to its editor, not to the table.
        if (objecto == m_tabela && evento->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(evento)->key();
            const QModelIndex i = m_tabela->currentIndex();
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && i.isValid() && i.column() == m_coluna) {
                // Held to the last row: of 5 rows, Enter in row 4 gives min(5, 4) = 4, back to
                // column 0 of that same row.
                const int linha = std::min(i.row() + 1, m_tabela->model()->rowCount() - 1);
                m_tabela->setCurrentIndex(m_tabela->model()->index(linha, 0));
                // Consumes the key, so the table's own Enter handling doesn't run after the move.
                return true;
            }
        }
        return QObject::eventFilter(objecto, evento);
    }

private:
    QTableView* m_tabela;
    int m_coluna;
};

} // namespace

void imprimeGrelha(QWidget* pai, const Grelhas::Grelha* grelha, const QString& titulo, const PreparaImpressora& prepara)
{
    if (!grelha || !grelha->modelo())
        return;
    QPrinter impressora;
    // A callback replaces the dialog entirely; refusing in either ends without a message.
    if (prepara) {
        if (!prepara(impressora, pai))
            return;
    } else {
        QPrintDialog dialogo(&impressora, pai);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    }
    QString erro;
    if (!grelha->imprime(impressora, titulo, 1, &erro))
        Prompt::erro(erro);
}

void enterAvancaLinha(Grelhas::Grelha* grelha, int coluna)
{
    // A call for another column adds a second filter, and both columns then advance.
    grelha->tabela()->installEventFilter(new EnterAvanca(grelha->tabela(), coluna));
}

} // namespace Janelas
