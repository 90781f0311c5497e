#include "companion/FrmUtilizadores.h"

#include "data/administracao/Utilizadores.h"
#include "base/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Tivorn;

namespace {

const QString kMascara = QStringLiteral("********");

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
        static_cast<QLineEdit*>(editor)->clear();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString s = static_cast<QLineEdit*>(editor)->text();
        if (s.isEmpty())
            return;   // nothing typed: the password stays as it was
        model->setData(index, s, FrmUtilizadores::kPapelValor);
        model->setData(index, kMascara, Qt::DisplayRole);
    }
};

// The group cell: one of the seven profiles, shown by its name.
class DelegadoGrupo : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("EditorGrupo"));
        for (const QString& p : perfis())
            c->addItem(nomePerfil(p), p);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        c->setCurrentIndex(std::max(0, c->findData(index.data(FrmUtilizadores::kPapelValor))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        model->setData(index, c->currentData(), FrmUtilizadores::kPapelValor);
        model->setData(index, c->currentText(), Qt::DisplayRole);
    }
};

QTableWidgetItem* itemCodigo(int codigo, bool editavel)
{
    auto* i = new QTableWidgetItem;
    i->setData(Qt::DisplayRole, codigo);
    if (!editavel)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

QTableWidgetItem* itemGrupo(const QString& perfil)
{
    const QString p = perfil.trimmed().isEmpty() ? QStringLiteral("ADMIN") : perfil.trimmed().toUpper();
    auto* i = new QTableWidgetItem(nomePerfil(p));
    i->setData(FrmUtilizadores::kPapelValor, p);
    return i;
}

} // namespace

FrmUtilizadores::FrmUtilizadores(QSqlDatabase db, QWidget* parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_grelha(new QTableWidget(0, 4, this))
    , m_novo(new QPushButton(QStringLiteral("&Novo"), this))
    , m_eliminar(new QPushButton(QStringLiteral("&Eliminar"), this))
    , m_gravar(new QPushButton(QStringLiteral("&Gravar"), this))
    , m_sair(new QPushButton(QStringLiteral("&Sair"), this))
{
    setObjectName(QStringLiteral("FrmUtilizadores"));
    setWindowTitle(QStringLiteral("Utilizadores"));
    m_grelha->setObjectName(QStringLiteral("GrdUtilizadores"));
    m_grelha->setHorizontalHeaderLabels({QString::fromUtf8("Código"), QStringLiteral("Nome"), QStringLiteral("Password"),
                                         QStringLiteral("Grupo")});
    m_grelha->setItemDelegateForColumn(ColPassword, new DelegadoPassword(m_grelha));
    m_grelha->setItemDelegateForColumn(ColGrupo, new DelegadoGrupo(m_grelha));
    m_grelha->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grelha->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grelha->verticalHeader()->hide();
    m_grelha->horizontalHeader()->setSectionResizeMode(ColNome, QHeaderView::Stretch);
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
    connect(m_sair, &QPushButton::clicked, this, &FrmUtilizadores::reject);
    connect(m_grelha, &QTableWidget::itemChanged, this, [this] {
        if (!m_aCarregar)
            m_alterado = true;
    });
    carrega();
}

bool FrmUtilizadores::carrega()
{
    const ResultadoDe<QList<Utilizador>> lista = listaUtilizadores(m_db);
    if (!lista) {
        Prompt::erro(lista.mensagem);
        return false;
    }
    m_aCarregar = true;
    m_grelha->setRowCount(0);
    for (const Utilizador& u : *lista) {
        const int r = m_grelha->rowCount();
        m_grelha->insertRow(r);
        m_grelha->setItem(r, ColCodigo, itemCodigo(u.codigo, false));
        m_grelha->setItem(r, ColNome, new QTableWidgetItem(u.nome));
        m_grelha->setItem(r, ColPassword, new QTableWidgetItem(u.temSenha ? kMascara : QString()));
        m_grelha->setItem(r, ColGrupo, itemGrupo(u.perfil));
    }
    m_aCarregar = false;
    m_alterado = false;
    return true;
}

bool FrmUtilizadores::Novo()
{
    int codigo = 1;
    for (int r = 0; r < m_grelha->rowCount(); ++r)
        codigo = std::max(codigo, m_grelha->item(r, ColCodigo)->data(Qt::DisplayRole).toInt() + 1);
    if (codigo == kUtilReservado)
        ++codigo;
    const int r = m_grelha->rowCount();
    m_grelha->insertRow(r);
    m_grelha->setItem(r, ColCodigo, itemCodigo(codigo, true));
    m_grelha->setItem(r, ColNome, new QTableWidgetItem);
    m_grelha->setItem(r, ColPassword, new QTableWidgetItem);
    m_grelha->setItem(r, ColGrupo, itemGrupo(QStringLiteral("OPERA0")));
    m_grelha->setCurrentCell(r, ColNome);
    m_alterado = true;
    return true;
}

void FrmUtilizadores::Eliminar()
{
    const int r = m_grelha->currentRow();
    if (r < 0)
        return;
    const int codigo = m_grelha->item(r, ColCodigo)->data(Qt::DisplayRole).toInt();
    if (codigo == kUtilAdministrador) {
        Prompt::aviso(QString::fromUtf8("O administrador não pode ser apagado."), QStringLiteral("Utilizadores"));
        return;
    }
    if (!Prompt::confirma(QString::fromUtf8("Deseja apagar o utilizador %1?").arg(m_grelha->item(r, ColNome)->text()),
                          QStringLiteral("Utilizadores")))
        return;
    m_grelha->removeRow(r);
    m_alterado = true;
}

bool FrmUtilizadores::Gravar()
{
    QList<Utilizador> lista;
    for (int r = 0; r < m_grelha->rowCount(); ++r) {
        Utilizador u;
        bool ok = false;
        u.codigo = m_grelha->item(r, ColCodigo)->data(Qt::DisplayRole).toString().trimmed().toInt(&ok);
        if (!ok)
            u.codigo = -1;
        u.nome = m_grelha->item(r, ColNome)->text();
        u.perfil = m_grelha->item(r, ColGrupo)->data(kPapelValor).toString();
        const QVariant nova = m_grelha->item(r, ColPassword)->data(kPapelValor);
        if (nova.isValid())
            u.novaSenha = nova.toString();
        lista << u;
    }
    if (const Resultado r = gravaUtilizadores(m_db, lista); !r) {
        Prompt::erro(r.mensagem, QStringLiteral("Utilizadores"));
        return false;
    }
    return carrega();
}

void FrmUtilizadores::reject()
{
    if (m_alterado) {
        const int r = Prompt::mensagem(QString::fromUtf8("Deseja gravar as alterações?"), Prompt::Botoes::SimNaoCancelar,
                                       Prompt::Icone::Pergunta, QStringLiteral("Utilizadores"));
        if (r == Prompt::Cancelar || (r == Prompt::Sim && !Gravar()))
            return;
    }
    QDialog::reject();
}
