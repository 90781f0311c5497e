/*
 * Lists the cancelled documents and deletes the selected one for good. Carrega asks the service
 * for a query, puts it in a new model and hands that to the grid. Eliminar takes the key from the
 * current row, lets the service ask its question and delete, and calls Carrega again when the
 * stored rows may have changed. The toolbar, the grid's Delete key and the window's shortcut lead
 * to the same Eliminar.
 */
#include "windows/documentos/FrmReciclagem.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/documentos/Reciclagem.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/Barras.h"

#include <QAction>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using Barras::px;

FrmReciclagem::FrmReciclagem(QSqlDatabase db, QString perfil, QWidget* pai)
    : QWidget(pai)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
{
    setObjectName(QStringLiteral("FrmReciclagem"));
    setWindowTitle(QStringLiteral("Reciclagem"));
    setAttribute(Qt::WA_DeleteOnClose);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    accaoEliminar = Toolbar1->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Eliminar"));
    accaoEliminar->setObjectName(QStringLiteral("Eliminar"));
    accaoEliminar->setToolTip(QStringLiteral("Eliminar definitivamente o documento seleccionado (Del)"));
    connect(accaoEliminar, &QAction::triggered, this, &FrmReciclagem::Eliminar);

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The Delete key of the list asks for the deletion of the document, never of a row alone.
    connect(Grid, &Grelhas::Grelha::antesDeEliminar, this, [this](int, bool* cancelar) {
        *cancelar = true;
        Eliminar();
    });
    // The Delete key anywhere in the window (a filter being typed keeps its own key).
    auto* tecla = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    tecla->setContext(Qt::WidgetWithChildrenShortcut);
    connect(tecla, &QShortcut::activated, this, &FrmReciclagem::Eliminar);

    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(px(60), 0, px(60), px(60));
    janela->addWidget(Toolbar1);
    janela->addWidget(Grid, 1);
    resize(px(12600), px(5500));

    Carrega();
}

FrmReciclagem::~FrmReciclagem()
{
    // The model is a member and goes before the child grid does, so the grid must let go of it
    // here.
    Grid->defineModelo(nullptr);
}

void FrmReciclagem::Carrega()
{
    const ResultadoDe<Reciclagem::ListaReciclagem> l = Reciclagem::lista(m_perfil);
    // A list that cannot be built leaves the rows already shown in place.
    if (!l) {
        Prompt::mostraFalha(l);
        return;
    }
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l->comando.sql, l->comando.valores);
    fonte->defineChave(l->chave);
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    // Stops at the shorter of the two counts, so a description without a column in the query is
    // ignored.
    for (int i = 0; i < l->colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, l->colunas.at(i));
    modelo->recarrega();
    // The grid takes the new model before m_modelo is replaced: that assignment destroys the old
    // model, which the grid would still be showing.
    Grid->defineModelo(modelo.get());
    m_modelo = std::move(modelo);
    // The key column stays in the model, hidden, because Eliminar reads the document's key from
    // it.
    Grid->ocultaColuna(Reciclagem::ColChave);
    QTableView* t = Grid->tabela();
    for (int i = 0; i < l->larguras.size(); ++i)
        if (l->larguras.at(i) > 0) {
            t->resizeColumnToContents(i);
            // The listed width is a minimum: if it comes to 70 pixels and the contents need 90,
            // the column gets 90. A listed width of 0 leaves the column alone.
            t->setColumnWidth(i, std::max(px(l->larguras.at(i)), t->columnWidth(i)));
        }
    if (!m_modelo->erro().isEmpty())
        Prompt::erro(QString::fromUtf8("Não foi possível ler os documentos anulados.\n\n") + m_modelo->erro());
}

void FrmReciclagem::Eliminar()
{
    if (!m_modelo)
        return;
    // With no current row, or one beyond the model's rows, nothing is asked and nothing is
    // deleted.
    const int linha = Grid->linhaActual();
    if (linha < 0 || linha >= m_modelo->rowCount())
        return;
    const ModMain::Contexto& c = ModMain::ctx();
    Reciclagem::Pedido p;
    p.vChave = m_modelo->valor(linha, Reciclagem::ColChave);
    p.perfil = m_perfil;
    p.iCodUtil = c.iCodUtil;
    // Handed to the service, which calls it for the answer; an answer other than "Sim" counts as a
    // refusal.
    const auto confirma = [](const Prompt::Mensagem& pergunta) { return Prompt::mensagem(pergunta) == Prompt::Sim; };
    const Reciclagem::ResultadoEliminacao r = Reciclagem::elimina(m_db, p, confirma);
    Prompt::mostraFalha(r);
    // After a deletion, and after a failure of the database, the list shows what is stored.
    if (r.bEliminado || (!r && !r.recusado()))
        Carrega();
}
