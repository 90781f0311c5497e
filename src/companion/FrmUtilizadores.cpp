/*
 * Edits the program's users in a grid held in memory. carrega() turns the stored users into rows,
 * the user changes them, and Gravar() sends the whole set back in one call and loads it again. Two
 * hidden columns carry state between these steps: a newly typed password, and a flag for rows not
 * yet stored. Changes to the model mark the window as altered, except while m_aCarregar is set
 * during loading.
 */
#include "companion/FrmUtilizadores.h"

#include "data/administracao/Utilizadores.h"
#include "platform/AlteracoesJanela.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "base/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>


namespace {

// The mask is for display only and has the same length for every password. Gravar() reads the
// hidden column and not this one, so the mask is not stored.
const QString kMascara = QStringLiteral("********");
const QString kTituloUtilizadores = QStringLiteral("Utilizadores");

// The users in memory: a stored user's code is its key and stays; a new row's code may be typed.
class ModeloUtilizadores : public Grelhas::ModeloMemoria {
public:
    using ModeloMemoria::ModeloMemoria;

    Qt::ItemFlags flags(const QModelIndex& indice) const override
    {
        // The flag in ColNova is true only for rows added by Novo(). A successful save reloads
        // every row with it false, which locks the code from then on.
        Qt::ItemFlags f = ModeloMemoria::flags(indice);
        if (indice.isValid() && indice.column() == FrmUtilizadores::ColCodigo
            && !valor(indice.row(), FrmUtilizadores::ColNova).toBool())
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

// The password cell: typed hidden, kept aside as the new password, shown masked. The stored
// password never reaches the grid.
class DelegadoPassword : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setEchoMode(QLineEdit::Password);
        e->setObjectName(QStringLiteral("EditorPassword"));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        // The base class would load the cell's text, the mask, into the editor, and closing it
        // would then turn the mask into the new password.
        static_cast<QLineEdit*>(editor)->clear();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString s = static_cast<QLineEdit*>(editor)->text();
        if (s.isEmpty())
            return;   // nothing typed: the password stays as it was
        // The typed text goes to the hidden column of the same row, where Gravar() looks for it;
        // the visible cell gets the mask even if the user had no password before.
        model->setData(index.siblingAtColumn(FrmUtilizadores::ColNovaPassword), s, Qt::EditRole);
        model->setData(index, kMascara, Qt::EditRole);
    }
};

Grelhas::Coluna coluna(const QString& nome, const QString& legenda, Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto)
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    c.tipo = tipo;
    c.editavel = true;
    return c;
}

QStringList nomesPerfis()
{
    QStringList r;
    for (const QString& p : Tivorn::perfis())
        r << Tivorn::nomePerfil(p);
    return r;
}

// A stored profile as the group cell shows it: an empty one is the administrator's.
QString nomeDoPerfil(const QString& perfil)
{
    // Spaces and letter case are evened out before the lookup, so " admin " and "ADMIN" show the
    // same name.
    const QString p = perfil.trimmed().isEmpty() ? QStringLiteral("ADMIN") : perfil.trimmed().toUpper();
    return Tivorn::nomePerfil(p);
}

// The profile stored for the name a group cell shows.
QString perfilDoNome(const QString& nome)
{
    // This is the way back from nomeDoPerfil(), made by comparing display names. If two profiles
    // had the same name the first would win, and a name that matches none is returned as it
    // stands.
    for (const QString& p : Tivorn::perfis())
        if (Tivorn::nomePerfil(p) == nome)
            return p;
    return nome;
}

} // namespace

FrmUtilizadores::FrmUtilizadores(QSqlDatabase db, QWidget* parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_grelha(new Grelhas::Grelha(this))
    , m_novo(new QPushButton(QStringLiteral("&Novo"), this))
    , m_eliminar(new QPushButton(QStringLiteral("&Eliminar"), this))
    , m_gravar(new QPushButton(QStringLiteral("&Gravar"), this))
    , m_sair(new QPushButton(QStringLiteral("&Sair"), this))
{
    setObjectName(QStringLiteral("FrmUtilizadores"));
    setWindowTitle(kTituloUtilizadores);

    Grelhas::Coluna grupo = coluna(QStringLiteral("UTILPERM"), QStringLiteral("Grupo"), Grelhas::TipoColuna::Lista);
    grupo.valores = nomesPerfis();
    Grelhas::Coluna nova = coluna(QStringLiteral("nova"), QString(), Grelhas::TipoColuna::Caixa);
    nova.editavel = false;
    // The order of the columns is a contract: the rows built in carrega() and Novo() list their
    // six values in this same order, and the Col constants index them.
    m_modelo = new ModeloUtilizadores(
        {coluna(QStringLiteral("UTILCOD"), QString::fromUtf8("Código"), Grelhas::TipoColuna::Numero),
         coluna(QStringLiteral("UTILNOME"), QStringLiteral("Nome")), coluna(QStringLiteral("password"), QStringLiteral("Password")),
         grupo, coluna(QStringLiteral("novaPassword"), QString()), nova},
        this);

    m_grelha->setObjectName(QStringLiteral("GrdUtilizadores"));
    m_grelha->defineModelo(m_modelo);
    m_grelha->ocultaColuna(ColNovaPassword);
    m_grelha->ocultaColuna(ColNova);
    // A view does not take ownership of a column delegate, so the table is passed as its parent to
    // have it deleted in time.
    m_grelha->tabela()->setItemDelegateForColumn(ColPassword, new DelegadoPassword(m_grelha->tabela()));
    m_grelha->tabela()->verticalHeader()->hide();
    m_grelha->tabela()->horizontalHeader()->setSectionResizeMode(ColNome, QHeaderView::Stretch);
    m_novo->setObjectName(QStringLiteral("CmdNovo"));
    m_eliminar->setObjectName(QStringLiteral("CmdEliminar"));
    m_gravar->setObjectName(QStringLiteral("CmdGravar"));
    m_sair->setObjectName(QStringLiteral("CmdSair"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_novo);
    botoes->addWidget(m_eliminar);
    botoes->addStretch();
    botoes->addWidget(m_gravar);
    botoes->addWidget(m_sair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_grelha);
    l->addLayout(botoes);
    resize(560, 380);

    connect(m_novo, &QPushButton::clicked, this, [this] { Novo(); });
    connect(m_eliminar, &QPushButton::clicked, this, &FrmUtilizadores::Eliminar);
    connect(m_gravar, &QPushButton::clicked, this, [this] { Gravar(); });
    // "Sair" closes the window as its frame does, through the question about unsaved changes.
    connect(m_sair, &QPushButton::clicked, this, &QWidget::close);
    // The Delete key of the grid goes the same way as "Eliminar".
    connect(m_grelha, &Grelhas::Grelha::antesDeEliminar, this, [this](int linha, bool* cancelar) {
        *cancelar = !podeEliminar(linha);
    });
    // This has to come before carrega(), which clears the mark once the rows are in place.
    m_alteracoes = new Janelas::Alteracoes(this);
    const auto alterou = [this] {
        if (!m_aCarregar)
            m_alteracoes->marca();
    };
    connect(m_modelo, &QAbstractItemModel::dataChanged, this, alterou);
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, alterou);
    connect(m_modelo, &QAbstractItemModel::rowsRemoved, this, alterou);
    carrega();
}

bool FrmUtilizadores::carrega()
{
    const ResultadoDe<QList<Tivorn::Utilizador>> lista = Tivorn::listaUtilizadores(m_db);
    // On a failed read the rows in the grid and the mark of unsaved changes both stay as they
    // were.
    if (!lista) {
        Prompt::mostraFalha(lista);
        return false;
    }
    std::vector<QVariantList> linhas;
    for (const Tivorn::Utilizador& u : *lista)
        linhas.push_back({u.codigo, u.nome, u.temSenha ? kMascara : QString(), nomeDoPerfil(u.perfil), QVariant(), false});
    m_aCarregar = true;
    m_modelo->defineLinhas(std::move(linhas));
    m_aCarregar = false;
    m_alteracoes->limpa();
    return true;
}

bool FrmUtilizadores::Novo()
{
    // The code proposed is one above the highest in the grid, and at least 1: with 1, 2 and 7
    // present it is 8, so gaps are not filled.
    int codigo = 1;
    for (int r = 0; r < m_modelo->rowCount(); ++r)
        codigo = std::max(codigo, m_modelo->valor(r, ColCodigo).toInt() + 1);
    // Every code in the grid is below this one, so stepping over the reserved code cannot land on
    // a code in use.
    if (codigo == Tivorn::kUtilReservado)
        ++codigo;
    const int r = m_modelo->acrescentaLinha({codigo, QString(), QString(), Tivorn::nomePerfil(QStringLiteral("OPERA0")), QVariant(), true});
    m_grelha->defineLinhaActual(r);
    // The row number in the model and in the view can differ, so it is translated before the name
    // cell is selected; a negative answer skips that step.
    const int v = m_grelha->linhaVista(r);
    if (v >= 0)
        m_grelha->tabela()->setCurrentIndex(m_grelha->tabela()->model()->index(v, ColNome));
    // What the user types next goes into the new user's name.
    m_grelha->tabela()->setFocus();
    m_alteracoes->marca();
    return true;
}

bool FrmUtilizadores::podeEliminar(int linha)
{
    // The administrator is refused before any question is asked, whichever way the deletion was
    // started.
    if (m_modelo->valor(linha, ColCodigo).toInt() == Tivorn::kUtilAdministrador) {
        Prompt::aviso(QString::fromUtf8("O administrador não pode ser apagado."), kTituloUtilizadores);
        return false;
    }
    return Prompt::confirma(
        QString::fromUtf8("Deseja apagar o utilizador %1?").arg(m_modelo->valor(linha, ColNome).toString()), kTituloUtilizadores);
}

void FrmUtilizadores::Eliminar()
{
    // Only the grid's row goes; the database is not touched until Gravar().
    const int r = m_grelha->linhaActual();
    if (r >= 0)
        m_grelha->eliminaLinha(r);
}

bool FrmUtilizadores::Gravar()
{
    QList<Tivorn::Utilizador> lista;
    for (int r = 0; r < m_modelo->rowCount(); ++r) {
        Tivorn::Utilizador u;
        bool ok = false;
        u.codigo = m_modelo->valor(r, ColCodigo).toString().trimmed().toInt(&ok);
        // A failed toInt() leaves 0, so -1 is set to keep an unreadable code apart from a typed 0.
        if (!ok)
            u.codigo = -1;
        u.nome = m_modelo->valor(r, ColNome).toString();
        u.perfil = perfilDoNome(m_modelo->valor(r, ColGrupo).toString());
        const QString nova = m_modelo->valor(r, ColNovaPassword).toString();
        // The field is filled only when something was typed, so a user whose password was left
        // alone goes out without a new one.
        if (!nova.isEmpty())
            u.novaSenha = nova;
        lista << u;
    }
    // The list holds just the rows still in the grid: a deleted user is conveyed only by being
    // absent from it.
    if (const Resultado r = Tivorn::gravaUtilizadores(m_db, lista); !r) {
        Prompt::mostraFalha(r, Prompt::formaErro(kTituloUtilizadores));
        return false;
    }
    // Loading again empties the typed passwords and clears the unsaved mark. The answer is
    // therefore false also when the save succeeded but the new read failed.
    return carrega();
}

bool FrmUtilizadores::alterado() const
{
    return m_alteracoes->existem();
}
