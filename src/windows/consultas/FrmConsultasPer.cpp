/*
 * Lists the saved queries and opens the windows that create, change, delete or show them. The
 * list's row signal keeps m_indice and ListaNome in step with the current row, and Editar, Remover
 * and Ver act on those two after temEscolha has checked them. The list is read once, when the
 * window is built; after that each action that succeeds changes its own row instead of reading the
 * list again.
 */
#include "windows/consultas/FrmConsultasPer.h"

#include "base/Prompt.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "windows/consultas/FrmConsultas.h"
#include "windows/consultas/FrmConsultasListagem.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

namespace {

QPushButton* botao(const QString& texto, const QString& nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

void informa(const QString& texto)
{
    Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Informacao, Prompt::tituloPrograma());
}

} // namespace

FrmConsultasPer::FrmConsultasPer(QSqlDatabase db, QString perfil, QWidget* pai)
    : QDialog(pai, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
{
    setWindowTitle(QStringLiteral("Consultas"));
    auto* g = new QGridLayout(this);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Consultas"));
    TabStrip1->addTab(QString::fromUtf8("Relatórios"));
    g->addWidget(TabStrip1, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Consultas:"), this), 1, 0, 1, 3);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    g->addWidget(List1, 2, 0, 1, 3);
    cmdAdicionar = botao(QStringLiteral("+"), QStringLiteral("cmdAdicionar"), this);
    cmdRemover = botao(QStringLiteral("-"), QStringLiteral("cmdRemover"), this);
    cmdEditar = botao(QStringLiteral("..."), QStringLiteral("cmdEditar"), this);
    g->addWidget(cmdAdicionar, 3, 0);
    g->addWidget(cmdRemover, 3, 1);
    g->addWidget(cmdEditar, 3, 2);
    cmdVerNet = botao(QStringLiteral("&Ver .Net"), QStringLiteral("cmdVer_0"), this);
    cmdVer = botao(QStringLiteral("&Ver"), QStringLiteral("cmdVer_1"), this);
    cmdSair = botao(QStringLiteral("&Sair"), QStringLiteral("cmdSair"), this);
    g->addWidget(cmdVerNet, 4, 0);
    g->addWidget(cmdVer, 4, 1);
    g->addWidget(cmdSair, 4, 2);

    // Connected before carrega fills the list, so the stored choice follows the list from the
    // start. Row -1, no current item, empties the name as well.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int linha) {
        m_indice = linha;
        ListaNome = linha >= 0 && List1->item(linha) ? List1->item(linha)->text() : QString();
    });
    connect(cmdAdicionar, &QPushButton::clicked, this, &FrmConsultasPer::Adicionar);
    connect(cmdRemover, &QPushButton::clicked, this, &FrmConsultasPer::Remover);
    connect(cmdEditar, &QPushButton::clicked, this, &FrmConsultasPer::Editar);
    connect(cmdVerNet, &QPushButton::clicked, this, [this] { Ver(true); });
    connect(cmdVer, &QPushButton::clicked, this, [this] { Ver(false); });
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::close);

    carrega();
    setFixedSize(340, 380);
}

// Appends to the list without clearing it, so calling it a second time would show every name
// twice.
void FrmConsultasPer::carrega()
{
    const ResultadoDe<QStringList> r = ConsultasUtilizador::lista(m_db, m_perfil);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    List1->addItems(*r);
    // Starts without a choice, so an action that needs one is refused until the user picks a row.
    List1->setCurrentRow(-1);
}

bool FrmConsultasPer::temEscolha()
{
    if (m_indice >= 0 && List1->item(m_indice))
        return true;
    informa(QStringLiteral("Nenhuma consulta seleccionada!"));
    return false;
}

// The empty optional opens the wizard for a new query. On success its name goes to the end of the
// list, and the current choice stays as it was.
void FrmConsultasPer::Adicionar()
{
    FrmConsultas w(m_db, m_perfil, {}, this);
    if (w.exec() == QDialog::Accepted) {
        List1->addItem(w.nomeGravado());
    }
}

// The wizard needs the table the query reads, which the list does not hold, so it is taken from
// the view's definition. A failure of either step is shown and the wizard does not open.
void FrmConsultasPer::Editar()
{
    if (!temEscolha())
        return;
    const ResultadoDe<QString> d = ConsultasUtilizador::definicao(m_db, m_perfil, ListaNome);
    if (!d) {
        Prompt::mostraFalha(d);
        return;
    }
    const ResultadoDe<QString> tabela = ConsultasUtilizador::parteTabela(*d);
    if (!tabela) {
        Prompt::mostraFalha(tabela);
        return;
    }
    FrmConsultas w(m_db, m_perfil, FrmConsultas::Edicao{ListaNome, *tabela}, this);
    if (w.exec() == QDialog::Accepted) {
        // The wizard is modal, so the row chosen before it opened is still the current one.
        const int i = m_indice;
        List1->item(i)->setText(w.nomeGravado());
        // Changing an item's text does not emit currentRowChanged, so the name has to be updated
        // by hand. Otherwise the next action would ask for the query under its former name.
        ListaNome = w.nomeGravado();
    }
}

void FrmConsultasPer::Remover()
{
    // Checked before temEscolha, so an empty list gets its own message and not the one about a
    // missing choice.
    if (List1->count() == 0) {
        informa(QString::fromUtf8("Não existem relatórios para apagar!"));
        return;
    }
    if (!temEscolha())
        return;
    if (!Prompt::confirma(QStringLiteral("Deseja apagar a consulta '%1'?").arg(ListaNome), Prompt::tituloPrograma()))
        return;
    // The view is deleted first and the row only after that succeeded, so a failure leaves the
    // query in the list.
    const Resultado r = ConsultasUtilizador::apaga(m_db, m_perfil, ListaNome);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // Taking the current row out can make a neighbour current, and the signal would then store a
    // query the user did not pick. The lines below therefore reset the row, the selection,
    // m_indice and ListaNome, so a second press of "-" does not go on to the next query.
    delete List1->takeItem(m_indice);
    List1->setCurrentRow(-1);
    List1->clearSelection();
    m_indice = -1;
    ListaNome.clear();
}

// The columns are read first because the listing needs them for its headings and filters; if that
// fails, the message is shown and no listing opens.
void FrmConsultasPer::Ver(bool mostra)
{
    if (!temEscolha())
        return;
    const ResultadoDe<QList<Dialecto::ColunaTabela>> cs = ConsultasUtilizador::colunas(m_db, m_perfil, ListaNome);
    if (!cs) {
        Prompt::mostraFalha(cs);
        return;
    }
    if (!mostra)
        return;
    FrmConsultasListagem w(m_db, m_perfil, ListaNome, *cs, this);
    w.exec();
}
