/*
 * Turns a search list's statement into a grid model, installs that model in a grid and lays out
 * the dialog around it. modelo builds the model, mostra puts it in place while carrying over what
 * the user had arranged, and primeiraLinhaActual then watches that model for arriving rows. valor
 * reads one cell back. The functions keep no state: the caller owns the model modelo returns, and
 * mostra gets only a plain pointer to it.
 */
#include "windows/dialogos/ListaPesquisa.h"

#include "data/ConsultaGrelha.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace ListaPesquisa {

std::unique_ptr<Grelhas::ModeloConsulta> modelo(const QSqlDatabase& db, const Pesquisa::Lista& lista)
{
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, lista.comando.sql, lista.comando.valores);
    fonte->defineChave(lista.chave);
    for (auto it = lista.desempates.cbegin(); it != lista.desempates.cend(); ++it)
        fonte->defineDesempate(it.key(), it.value());
    // The error is read before the move, which leaves fonte null. Captions are set only for a
    // statement that was read, and only for columns present in both the list and the model.
    const bool lida = fonte->erro().isEmpty();
    auto m = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    if (lida)
        for (int i = 0; i < lista.colunas.size() && i < m->columnCount(); ++i)
            m->defineColuna(i, lista.colunas.at(i));
    return m;
}

QVariant valor(const Grelhas::ModeloConsulta* modelo, int linha, const QString& coluna)
{
    if (!modelo)
        return {};
    const int c = modelo->indiceColuna(coluna);
    if (c < 0 || linha < 0 || linha >= modelo->rowCount())
        return {};
    return modelo->valor(linha, c);
}

void mostra(Grelhas::Grelha& grelha, Grelhas::ModeloConsulta* modelo, const Pesquisa::Lista& lista,
            const QList<int>& largurasTwips, bool mantemOrdem)
{
    // What the user had: arrangement, filter texts and order.
    const bool tinha = grelha.modelo() != nullptr;
    // Taken before defineModelo brings in the new model, while the grid still holds what the user
    // arranged.
    const QString disposicao = tinha ? grelha.textoDisposicao() : QString();
    QStringList textos;
    for (int c = 0; tinha && grelha.filtro(c); ++c)
        textos << grelha.filtro(c)->text();
    const QHeaderView* h = grelha.tabela()->horizontalHeader();
    const bool ordenada = tinha && mantemOrdem && h->sortIndicatorSection() >= 0;
    const int colunaOrdem = ordenada ? h->sortIndicatorSection() : lista.colunaOrdem;
    const Qt::SortOrder direccao = ordenada ? h->sortIndicatorOrder() : Qt::AscendingOrder;

    grelha.defineModelo(modelo);
    if (!modelo)
        return;
    if (tinha && !disposicao.isEmpty()) {
        grelha.aplicaDisposicao(disposicao);
    } else {
        for (int c = 0; c < largurasTwips.size() && c < modelo->columnCount(); ++c)
            grelha.tabela()->setColumnWidth(c, Barras::twipsParaPixeis(largurasTwips.at(c)));
    }
    // The texts go back without a read each; they are applied once, after the order.
    for (int c = 0; c < textos.size(); ++c)
        if (QLineEdit* e = grelha.filtro(c)) {
            const QSignalBlocker b(e);
            e->setText(textos.at(c));
        }
    grelha.ordena(colunaOrdem, direccao);
    if (!grelha.filtros().isEmpty())
        grelha.aplicaFiltros();
}

void primeiraLinhaActual(Grelhas::Grelha& grelha)
{
    QAbstractItemModel* m = grelha.tabela()->model();
    if (!m)
        return;
    Grelhas::Grelha* g = &grelha;
    // The connection is to the model now in the grid, so a later model needs its own call. Rows
    // already loaded will not signal again, hence the direct check below.
    QObject::connect(m, &QAbstractItemModel::rowsInserted, g, [g] {
        if (g->linhaActual() < 0)
            g->defineLinhaActual(0);
    });
    if (g->linhaActual() < 0 && m->rowCount() > 0)
        g->defineLinhaActual(0);
}

void posiciona(const Controlos& c, int w, int h)
{
    // The smallest size placed is 76 by 148, which gives a grid of 50 by 30.
    if (w - 26 < 50 || h - 118 < 30)
        return;
    c.grelha->setGeometry(8, 8, w - 26, h - 118);
    const int topo = h - 78;
    c.escolher->setGeometry(w - 193, topo, 90, 28);
    c.sair->setGeometry(w - 94, topo, 80, 28);
    // With h = 400 the grid ends at 289, the boxes start at 297 and are 18 high, and the buttons
    // start at 322.
    const int y = c.grelha->geometry().bottom() + 8;
    c.rotuloContem->setGeometry(8, y, c.rotuloContem->sizeHint().width(), 18);
    c.contem->setGeometry(c.rotuloContem->geometry().right() + 4, y, 18, 18);
    c.rotuloDesactivados->setGeometry(c.contem->geometry().right() + 16, y, c.rotuloDesactivados->sizeHint().width(), 18);
    c.desactivados->setGeometry(c.rotuloDesactivados->geometry().right() + 4, y, 18, 18);
}

void alternaPeloRotulo(const Controlos& c, QObject* objecto, QEvent* evento)
{
    // The type test comes first because the cast holds only for mouse events. Nothing is returned,
    // so the caller's event filter decides whether the click goes further.
    if (evento->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton)
        return;
    if (objecto == c.rotuloContem)
        c.contem->toggle();
    else if (objecto == c.rotuloDesactivados)
        c.desactivados->toggle();
}

} // namespace ListaPesquisa
