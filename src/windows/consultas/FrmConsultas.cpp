/*
 * Builds the query wizard and turns the chosen columns into SQL. Choosing a table runs
 * escolheTabela, which reads its physical columns through LeTabela and fills the first page's
 * available list; move then shifts columns between the paired lists and, on the first page, also
 * feeds the other two pages and calls GeraSQL. The statement comes from ListView[1], m_sTabela and
 * m_aCampos, so the table's columns have to be loaded before it is generated. m_sTabelaSel
 * remembers which table the selection belongs to and is dropped when the selection empties.
 * Concluir saves whatever text stands in txtSQL, generated or typed, and closes the window only if
 * that succeeds.
 */
#include "windows/consultas/FrmConsultas.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/consultas/ConsultasUtilizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// An item shows the column's description but carries its real name under this role. Moves, lookups
// and the generated SQL go by this key, not by the visible text.
constexpr int kChave = Qt::UserRole;

QString chaveDe(const QListWidgetItem* i)
{
    return i->data(kChave).toString();
}

// The keys come in display order, and GeraSQL passes them on in that order.
QStringList chaves(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << chaveDe(l->item(i));
    return r;
}

// Stops at the first match, since the rows after it have shifted by then; a second item with the
// same key would stay. takeItem only detaches the item, so it has to be deleted here.
void removePrimeira(QListWidget* l, const QString& chave)
{
    for (int i = 0; i < l->count(); ++i)
        if (chaveDe(l->item(i)) == chave) {
            delete l->takeItem(i);
            return;
        }
}

} // namespace

// The item is made without a list, so the caller must hand it to addItem, which takes ownership of
// it.
QListWidgetItem* FrmConsultas::item(const QString& chave, const QString& texto)
{
    auto* i = new QListWidgetItem(texto);
    i->setData(kChave, chave);
    return i;
}

// The steps depend on their order: the widgets, the catalogue, the edited query's selection, the
// table choice that loads the columns, and last the statement, which needs both selection and
// columns.
FrmConsultas::FrmConsultas(QSqlDatabase db, QString perfil, std::optional<Edicao> edicao, QWidget* pai)
    : QDialog(pai, Qt::Window)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
    , m_edicao(std::move(edicao))
{
    setWindowTitle(QStringLiteral("Assistente de Consultas"));
    auto* raiz = new QVBoxLayout(this);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const char* t : {"Campos", "Grupos", "Totais", "Comando SQL"})
        TabStrip1->addTab(QString::fromUtf8(t));
    raiz->addWidget(TabStrip1);
    paginas = new QStackedWidget(this);
    raiz->addWidget(paginas, 1);

    const char* instrucoes[] = {"Escolha os campos das tabelas que pretende consultar.",
                                "Escolha os campos que pretende agrupar.",
                                "Escolha os campos que pretende consultar o total."};
    const char* nomesBotoes[3][4] = {{"cmdP1", "cmdPT1", "cmdP2", "cmdPT2"},
                                     {"cmdP3", "cmdPT3", "cmdP4", "cmdPT4"},
                                     {"cmdP5", "cmdPT5", "cmdP6", "cmdPT6"}};
    // Page p uses ListView[2p] for the available columns and ListView[2p + 1] for the selected
    // ones. With p = 1 and k = 1 that is ListView[3], named "ListView4", placed in grid column 2
    // because the buttons take column 1.
    for (int p = 0; p < 3; ++p) {
        auto* pic = new QWidget(paginas);
        pic->setObjectName(QStringLiteral("Pic%1").arg(p + 1));
        auto* g = new QGridLayout(pic);
        g->addWidget(new QLabel(QString::fromUtf8(instrucoes[p]), pic), 0, 0, 1, 3);
        // The next free grid row. The first page spends rows 1 and 2 on the table combo, so its
        // lists land in row 4; on the other two pages they land in row 2.
        int linha = 1;
        if (p == 0) {
            g->addWidget(new QLabel(QString::fromUtf8("Tabelas disponíveis:"), pic), linha++, 0, 1, 3);
            cmbTabelas = new QComboBox(pic);
            cmbTabelas->setObjectName(QStringLiteral("cmbTabelas"));
            g->addWidget(cmbTabelas, linha++, 0, 1, 3);
        }
        g->addWidget(new QLabel(QString::fromUtf8("Campos disponíveis:"), pic), linha, 0);
        g->addWidget(new QLabel(QString::fromUtf8("Campos seleccionados:"), pic), linha++, 2);
        for (int k = 0; k < 2; ++k) {
            auto* l = new QListWidget(pic);
            l->setObjectName(QStringLiteral("ListView%1").arg(2 * p + k + 1));
            ListView[2 * p + k] = l;
            g->addWidget(l, linha, k * 2);
            // A double click moves the item as the page's button does.
            connect(l, &QListWidget::itemDoubleClicked, this, [this, p, k] { move(p, k == 0 ? 0 : 2); });
        }
        auto* coluna = new QVBoxLayout;
        const char* textos[] = {">", ">>", "<", "<<"};
        for (int b = 0; b < 4; ++b) {
            auto* botao = new QPushButton(QString::fromLatin1(textos[b]), pic);
            botao->setObjectName(QString::fromLatin1(nomesBotoes[p][b]));
            mover[p][b] = botao;
            coluna->addWidget(botao);
            connect(botao, &QPushButton::clicked, this, [this, p, b] { move(p, b); });
        }
        coluna->addStretch();
        g->addLayout(coluna, linha, 1);
        paginas->addWidget(pic);
    }
    auto* pic4 = new QWidget(paginas);
    pic4->setObjectName(QStringLiteral("Pic4"));
    auto* v4 = new QVBoxLayout(pic4);
    v4->addWidget(new QLabel(QStringLiteral("Editar o comando SQL:"), pic4));
    txtSQL = new QPlainTextEdit(pic4);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setReadOnly(true);
    v4->addWidget(txtSQL, 1);
    ckSQL = new QCheckBox(QStringLiteral("Editar"), pic4);
    ckSQL->setObjectName(QStringLiteral("ckSQL"));
    v4->addWidget(ckSQL);
    paginas->addWidget(pic4);
    // The box starts unticked and the text read-only, so the two begin in step and this keeps them
    // so.
    connect(ckSQL, &QCheckBox::toggled, txtSQL, [this](bool marcado) { txtSQL->setReadOnly(!marcado); });

    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    baixo->addWidget(new QLabel(QStringLiteral("Nome:"), this));
    txtNome = new QLineEdit(this);
    txtNome->setObjectName(QStringLiteral("txtNome"));
    baixo->addWidget(txtNome);
    cmdConcluir = new QPushButton(QStringLiteral("&Concluir"), this);
    cmdConcluir->setObjectName(QStringLiteral("cmdConcluir"));
    cmdCancelar = new QPushButton(QStringLiteral("Canc&elar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    baixo->addWidget(cmdConcluir);
    baixo->addWidget(cmdCancelar);
    raiz->addLayout(baixo);
    connect(cmdConcluir, &QPushButton::clicked, this, &FrmConsultas::Concluir);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only now because mostraPagina uses the pages, the lists and the buttons. The first
    // addTab already made a tab current, when none of them existed.
    connect(TabStrip1, &QTabBar::currentChanged, this, &FrmConsultas::mostraPagina);
    resize(620, 460);

    // The catalogue beside the program.
    const ResultadoDe<ColunasLista::CatalogoConsultas> c =
        ColunasLista::leCatalogoConsultas(ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath));
    // A catalogue that cannot be read is reported but does not stop the window, which goes on with
    // m_catalogo empty.
    if (!c)
        Prompt::mostraFalha(c);
    else
        m_catalogo = *c;

    // Edicao carries just the name and the table, so the selection is rebuilt from the columns the
    // view returns. If they cannot be read, nomesVista stays empty and the window still opens.
    if (m_edicao) {
        txtNome->setText(m_edicao->nome);
        const ResultadoDe<QList<Dialecto::ColunaTabela>> daVista =
            ConsultasUtilizador::colunas(m_db, m_perfil, m_edicao->nome);
        QStringList nomesVista;
        if (!daVista)
            Prompt::mostraFalha(daVista);
        else
            for (const Dialecto::ColunaTabela& col : *daVista)
                nomesVista << col.nome;
        const std::optional<QString> nomeTabela = ConsultasUtilizador::nomeCatalogo(m_catalogo, m_edicao->tabela);
        m_sTabela = m_edicao->tabela;
        for (const ConsultasUtilizador::ColunaDescrita& d :
             ConsultasUtilizador::descritas(m_catalogo, m_sTabela, nomesVista))
            ListView[1]->addItem(item(d.campo, d.descricao.value_or(d.campo)));
        if (!nomeTabela)
            Prompt::mostraFalha(Resultado::recusada(
                QString::fromUtf8("A tabela %1 desta consulta não está no catálogo de campos.").arg(m_edicao->tabela),
                Prompt::tituloPrograma(), Prompt::Icone::Informacao));
        // Set before the combo gets its index, so that escolheTabela recognises the selection's
        // own table and offers only the columns not yet selected.
        m_sTabelaSel = nomeTabela.value_or(QString());
    }
    {
        const QSignalBlocker b(cmbTabelas);
        cmbTabelas->addItems(ConsultasUtilizador::tabelas(m_catalogo));
        // Adding items to an empty combo makes row 0 current. Without going back to -1,
        // setCurrentIndex(0) below would change nothing, emit nothing and leave the first table
        // unloaded.
        cmbTabelas->setCurrentIndex(-1);
    }
    connect(cmbTabelas, &QComboBox::currentIndexChanged, this, &FrmConsultas::escolheTabela);
    // A new query opens on the first table and an edited one on its own. findText gives -1 when
    // that table is not listed, and then no table is loaded.
    const int inicial = m_edicao ? cmbTabelas->findText(m_sTabelaSel, Qt::MatchExactly) : 0;
    if (inicial >= 0 && cmbTabelas->count() > 0)
        cmbTabelas->setCurrentIndex(inicial);
    mostraPagina(0);
    // Runs after the table choice because it needs m_aCampos. An edited query therefore shows a
    // statement generated from its columns, not the stored text of its view.
    if (m_edicao)
        GeraSQL();
    ActualizaBotoes();
}

// Sets m_sTabela and m_aCampos from a catalogue name. If the catalogue gives no physical table for
// it, m_sTabela keeps its earlier value and the columns are read for that one.
bool FrmConsultas::LeTabela(const QString& nome)
{
    if (const std::optional<QString> f = ConsultasUtilizador::tabelaFisica(m_catalogo, nome))
        m_sTabela = *f;
    const ResultadoDe<QStringList> cs = ConsultasUtilizador::colunasReais(m_db, m_perfil, m_sTabela);
    if (!cs) {
        Prompt::mostraFalha(cs);
        // Columns left over from the table before would otherwise be listed, and passed to
        // geraSql, as if they belonged to this one.
        m_aCampos.clear();
        return false;
    }
    m_aCampos = *cs;
    return true;
}

// Fills the available list in one of two ways, depending on whether the table is the one the
// selection came from. Index -1 means no table and leaves everything as it is.
void FrmConsultas::escolheTabela(int indice)
{
    if (indice < 0)
        return;
    const QString nome = cmbTabelas->itemText(indice);
    ListView[0]->clear();
    if (!m_sTabelaSel.isEmpty() && nome == m_sTabelaSel) {
        // The selection's table: its remaining described columns.
        LeTabela(nome);
        // Compared by key, so a column already selected is not offered a second time.
        const QStringList escolhidas = chaves(ListView[1]);
        for (const ConsultasUtilizador::ColunaDescrita& d :
             ConsultasUtilizador::descritas(m_catalogo, m_sTabela, m_aCampos))
            if (d.descricao && !escolhidas.contains(d.campo))
                ListView[0]->addItem(item(d.campo, *d.descricao));
        ActualizaBotoes();
        return;
    }
    LeTabela(nome);
    // In this branch a column without a description is listed too, under its real name.
    for (const ConsultasUtilizador::ColunaDescrita& d : ConsultasUtilizador::descritas(m_catalogo, m_sTabela, m_aCampos))
        ListView[0]->addItem(item(d.campo, d.descricao.value_or(d.campo)));
    const bool vazia = ListView[1]->count() == 0;
    mover[0][0]->setEnabled(vazia);
    mover[0][1]->setEnabled(vazia);
    // With columns of another table selected, all four buttons of the first page go off, until
    // ActualizaBotoes next sets them from the list counts.
    if (!vazia) {
        for (QPushButton* b : mover[0])
            b->setEnabled(false);
    }
}

// The tabs and the stacked pages were added in the same order, so the tab's index is also the
// page's.
void FrmConsultas::mostraPagina(int p)
{
    paginas->setCurrentIndex(p);
    ActualizaBotoes();
}

// Replaces the whole text, including anything typed by hand. On a refusal or failure the text is
// emptied, so an earlier statement does not stay beside a selection it no longer matches.
void FrmConsultas::GeraSQL()
{
    const ResultadoDe<QString> s = ConsultasUtilizador::geraSql(chaves(ListView[1]), m_sTabela, m_aCampos);
    if (!s) {
        txtSQL->clear();
        Prompt::mostraFalha(s);
        return;
    }
    txtSQL->setPlainText(*s);
}

void FrmConsultas::ActualizaBotoes()
{
    for (int p = 0; p < 3; ++p) {
        const bool disponiveis = ListView[2 * p]->count() > 0, seleccionados = ListView[2 * p + 1]->count() > 0;
        mover[p][0]->setEnabled(disponiveis);
        mover[p][1]->setEnabled(disponiveis);
        mover[p][2]->setEnabled(seleccionados);
        mover[p][3]->setEnabled(seleccionados);
    }
    // An empty selection belongs to no table, so the next table chosen gets its full column list.
    if (ListView[1]->count() == 0)
        m_sTabelaSel.clear();
}

// Buttons 0 and 1 go from available to selected, 2 and 3 the other way. With p = 1 and b = 2 the
// source is ListView[3] and the target ListView[2]. Nothing happens when the source is empty or,
// for a single move, has no current item.
void FrmConsultas::move(int p, int b)
{
    QListWidget* origem = ListView[2 * p + (b < 2 ? 0 : 1)];
    QListWidget* destino = ListView[2 * p + (b < 2 ? 1 : 0)];
    // The items are gathered before any is removed, because taking one out shifts the rows of
    // those after it.
    QList<QListWidgetItem*> itens;
    if (b == 1 || b == 3) {
        for (int i = 0; i < origem->count(); ++i)
            itens << origem->item(i);
    } else if (origem->currentItem()) {
        itens << origem->currentItem();
    }
    if (itens.isEmpty())
        return;
    for (QListWidgetItem* i : itens) {
        const QString chave = chaveDe(i), texto = i->text();
        // A column selected on the first page also becomes available for grouping and for totals.
        if (p == 0 && b < 2) {
            ListView[2]->addItem(item(chave, texto));
            ListView[4]->addItem(item(chave, texto));
        } else if (p == 0 && b == 2) {
            // The column may by now sit in the available or the selected list of either page, so
            // all four lists are searched.
            for (int k = 2; k < 6; ++k)
                removePrimeira(ListView[k], chave);
        }
        // The target gets a new item with the same key and text. Both were copied out above
        // because the old item is deleted next.
        destino->addItem(item(chave, texto));
        delete origem->takeItem(origem->row(i));
    }
    if (p == 0) {
        // Taking every column back empties the lists of the other two pages at once instead of key
        // by key.
        if (b == 3)
            for (int k = 2; k < 6; ++k)
                ListView[k]->clear();
        GeraSQL();
        ActualizaBotoes();
        // Taking the last column off with "<" needs no case here: ActualizaBotoes has just found
        // the selection empty and cleared the name.
        if (b < 2)
            m_sTabelaSel = cmbTabelas->currentText();
        else if (b == 3)
            m_sTabelaSel.clear();
        return;
    }
    ActualizaBotoes();
}

// An empty nomeAnterior tells grava that the query is new. After a failure the window stays open
// with its contents, so the user can correct them and try again.
void FrmConsultas::Concluir()
{
    ConsultasUtilizador::Gravacao g;
    g.nomeAnterior = m_edicao ? m_edicao->nome : QString();
    g.nome = txtNome->text().trimmed();
    g.sql = txtSQL->toPlainText();
    const Resultado r = ConsultasUtilizador::grava(m_db, m_perfil, g);
    if (!r) {
        Prompt::mostraFalha(r, Prompt::Mensagem{{}, Prompt::tituloPrograma(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // Set before accept, because the opener reads nomeGravado as soon as exec returns.
    m_gravado = g.nome;
    // This form of arg fills both markers in one pass, so a name that itself contains "%2" is
    // shown as typed.
    Prompt::mensagem(QStringLiteral("Consulta '%1' %2 com sucesso!")
                         .arg(g.nome, m_edicao ? QStringLiteral("modificada") : QStringLiteral("criada")),
                     Prompt::Botoes::Ok, Prompt::Icone::Informacao, Prompt::tituloPrograma());
    accept();
}
