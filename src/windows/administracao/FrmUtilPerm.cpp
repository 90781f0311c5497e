/*
 * Shows and edits one user's rights: document types and companies as tick lists, and a grid of
 * areas against operations. The constructor builds the tabs under a password sheet, then loads the
 * lists and picks the first user, which fills the three tabs through escolheUtilizador(). Once
 * verificaSenha() accepts the password the sheet goes away, and the password is kept because
 * guardar() has to hand it to the service. On screen a tick means allowed, while the stored rights
 * list what is denied, so the helpers at the top turn one into the other. Ticks and grid clicks
 * mark the rights as changed, and loading a user or saving clears that mark.
 */
#include "windows/administracao/FrmUtilPerm.h"

#include "base/Prompt.h"
#include "data/administracao/Administrador.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Alteracoes.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Barras::px;

// The tick of an allowed operation and the cross of a refused one.
QPixmap desenhoPermissao(bool recusada)
{
    QPixmap p(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before the strokes are drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (recusada) {
        g.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    } else {
        g.setPen(QPen(QColor(0, 150, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    }
    return p;
}

// The area grid: column 0 the caption, columns 1 to 3 hold 0 (allowed) or 1 (refused), shown
// as a picture.
class ModeloGrelhaPermissoes : public Grelhas::ModeloMemoria {
public:
    using Grelhas::ModeloMemoria::ModeloMemoria;

    // The stored number is read with valor(), and the roles below turn it into a picture and a
    // text. Column 0 and the roles not handled here keep the base model's answer.
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (!indice.isValid() || indice.column() == 0)
            return Grelhas::ModeloMemoria::data(indice, papel);
        const bool recusada = valor(indice.row(), indice.column()).toInt() != 0;
        switch (papel) {
        // An empty value keeps the 0 or 1 from being written beside the picture.
        case Qt::DisplayRole:
        case Qt::EditRole: return {};
        case Qt::DecorationRole: {
            // The pictures are drawn once, on first use. They stay local statics because a QPixmap
            // needs the GUI application to exist already.
            static const QPixmap certo = desenhoPermissao(false);
            static const QPixmap cruz = desenhoPermissao(true);
            return recusada ? cruz : certo;
        }
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: return recusada ? QStringLiteral("Recusado") : QStringLiteral("Permitido");
        default: return Grelhas::ModeloMemoria::data(indice, papel);
        }
    }
};

// The caption column comes first and the operations follow in the service's order, so operation o
// sits in column o + 1. The click handler, escolheUtilizador(), alternaCelula() and
// permissoesMostradas() all count on that shift.
QList<Grelhas::Coluna> colunasPermissoes()
{
    auto coluna = [](const QString& nome, const QString& legenda) {
        Grelhas::Coluna c;
        c.nome = nome;
        c.legenda = legenda;
        return c;
    };
    QList<Grelhas::Coluna> c{coluna(QStringLiteral("tabela"), QStringLiteral("Tabelas"))};
    const QStringList ops = Administracao::operacoesPermissao();
    for (int i = 0; i < ops.size(); ++i)
        c.append(coluna(QStringLiteral("op%1").arg(i), ops.at(i)));
    return c;
}

// Giving the list to the item's constructor appends the item and makes the list its owner. The
// code goes in UserRole, where marcaLista() and desmarcados() look for it; the item starts ticked,
// which means allowed.
QListWidgetItem* itemMarcado(QListWidget* lista, const Administracao::ItemPermissao& i)
{
    auto* it = new QListWidgetItem(i.nome, lista);
    it->setData(Qt::UserRole, i.codigo);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    it->setCheckState(Qt::Checked);
    return it;
}

// Sets every item, not just the denied ones, so nothing of the previous user's ticks remains. A
// code without an item in the list has no effect.
void marcaLista(QListWidget* lista, const QSet<int>& desmarcados)
{
    for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem* it = lista->item(i);
        it->setCheckState(desmarcados.contains(it->data(Qt::UserRole).toInt()) ? Qt::Unchecked : Qt::Checked);
    }
}

// The reverse of marcaLista(): with items 1, 2 and 3 and only 2 unticked, the result is {2}. Only
// codes that have an item in the list can come back.
QSet<int> desmarcados(const QListWidget* lista)
{
    QSet<int> r;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() != Qt::Checked)
            r.insert(lista->item(i)->data(Qt::UserRole).toInt());
    return r;
}

} // namespace

FrmUtilPerm::FrmUtilPerm(QSqlDatabase principal, QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai)
    , m_principal(std::move(principal))
    , m_empresa(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilPerm"));
    setWindowTitle(QString::fromUtf8("Permissões"));
    setModal(true);

    auto* lblUtil = new QLabel(QStringLiteral("Utilizadores:"), this);
    CmbVend = new QComboBox(this);
    CmbVend->setObjectName(QStringLiteral("CmbVend"));
    CmbVend->setMinimumWidth(px(3500));

    TabF = new QTabWidget(this);
    TabF->setObjectName(QStringLiteral("TabF"));

    auto* folhaDocs = new QWidget;
    folhaDocs->setObjectName(QStringLiteral("Folha0"));
    Lista = new QListWidget(folhaDocs);
    Lista->setObjectName(QStringLiteral("Lista"));
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setPointSizeF(8.25);
    Lista->setFont(fixa);
    CmdMarca = new QPushButton(QStringLiteral("Marca &Tudo"), folhaDocs);
    CmdMarca->setObjectName(QStringLiteral("CmdMarca"));
    auto* ld = new QVBoxLayout(folhaDocs);
    ld->addWidget(Lista, 1);
    auto* lm = new QHBoxLayout;
    lm->addStretch();
    lm->addWidget(CmdMarca);
    ld->addLayout(lm);
    TabF->addTab(folhaDocs, QStringLiteral("Documentos"));

    auto* folhaTab = new QWidget;
    folhaTab->setObjectName(QStringLiteral("Folha1"));
    Grid = new Grelhas::Grelha(folhaTab);
    Grid->setObjectName(QStringLiteral("Grid"));
    m_modelo = std::make_unique<ModeloGrelhaPermissoes>(colunasPermissoes());
    {
        std::vector<QVariantList> linhas;
        // One zero for each operation column, so every cell starts as allowed. The number of zeros
        // has to follow the number of operations.
        for (const QString& a : Administracao::areasPermissao())
            linhas.push_back({a, 0, 0, 0});
        m_modelo->defineLinhas(std::move(linhas));
    }
    // The grid receives a plain pointer; m_modelo keeps the ownership.
    Grid->defineModelo(m_modelo.get());
    Grid->linhaFiltros()->hide();
    Grid->tabela()->horizontalHeader()->setSectionsClickable(false);
    // Cells change by click alone, through alternaCelula(). An editor would open empty, since the
    // model returns nothing for EditRole.
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->tabela()->setColumnWidth(0, px(2200));
    for (int c = 1; c <= Administracao::kOperacoesPermissao; ++c)
        Grid->tabela()->setColumnWidth(c, px(1000));
    // The row clicked is translated to the model's row before use, and column 1 becomes operation
    // 0. A click on the caption column does nothing.
    connect(Grid->tabela(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() >= 1)
            alternaCelula(Grid->linhaModelo(i.row()), i.column() - 1);
    });
    auto* lt = new QVBoxLayout(folhaTab);
    lt->addWidget(Grid);
    TabF->addTab(folhaTab, QStringLiteral("Tabelas"));

    auto* folhaEmp = new QWidget;
    folhaEmp->setObjectName(QStringLiteral("Folha2"));
    Liste = new QListWidget(folhaEmp);
    Liste->setObjectName(QStringLiteral("Liste"));
    auto* le = new QVBoxLayout(folhaEmp);
    le->addWidget(Liste);
    TabF->addTab(folhaEmp, QStringLiteral("Empresas"));

    CmdSave = new QPushButton(QStringLiteral("&Guardar"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    // Buttons in a dialog are auto-default unless told otherwise, and Return typed in the password
    // field also reaches the dialog. Without these lines it could press one of them, closing the
    // window for instance.
    CmdSave->setAutoDefault(false);
    CmdSair->setAutoDefault(false);
    CmdMarca->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(lblUtil);
    topo->addWidget(CmbVend, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdSave);
    botoes->addWidget(CmdSair);
    auto* geral = new QVBoxLayout(this);
    geral->addLayout(topo);
    geral->addWidget(TabF, 1);
    geral->addLayout(botoes);

    // The white sheet with the password, over everything until the password is accepted.
    picPas = new QWidget(this);
    picPas->setObjectName(QStringLiteral("picPas"));
    picPas->setAttribute(Qt::WA_StyledBackground, true);
    // The #picPas selector limits the white background to the sheet, so the label and the field on
    // it keep their own look.
    picPas->setStyleSheet(QStringLiteral("#picPas { background: white; }"));
    auto* lblPas = new QLabel(QStringLiteral("Password:"), picPas);
    TxtPass = new QLineEdit(picPas);
    TxtPass->setObjectName(QStringLiteral("TxtPass"));
    TxtPass->setEchoMode(QLineEdit::Password);
    TxtPass->setMaximumWidth(px(2500));
    auto* lp = new QHBoxLayout(picPas);
    lp->addStretch();
    lp->addWidget(lblPas);
    lp->addWidget(TxtPass);
    lp->addStretch();
    connect(TxtPass, &QLineEdit::returnPressed, this, &FrmUtilPerm::verificaSenha);

    // Connected before carrega() runs, because it is that method's choice of index 0 that loads
    // the first user's rights.
    connect(CmbVend, &QComboBox::currentIndexChanged, this, &FrmUtilPerm::escolheUtilizador);
    connect(CmdMarca, &QPushButton::clicked, this, &FrmUtilPerm::marcaTudo);
    connect(CmdSave, &QPushButton::clicked, this, &FrmUtilPerm::guardar);
    // "&Fechar" closes as the frame's X does, asking about unsaved changes.
    connect(CmdSair, &QPushButton::clicked, this, &QWidget::close);

    // Under the sheet nothing is reached from the keyboard either.
    for (QWidget* w : {static_cast<QWidget*>(CmbVend), static_cast<QWidget*>(TabF), static_cast<QWidget*>(CmdSave)})
        w->setEnabled(false);

    resize(px(6800), px(5600));
    // The sheet is in no layout, so its size is set by hand here and again in resizeEvent().
    picPas->setGeometry(rect());
    picPas->raise();
    TxtPass->setFocus();
    // The user's changes of the rights shown: ticks in the lists and clicks in the grid. The
    // password and the choice of the user are no change.
    m_alteracoes = new Janelas::Alteracoes(this);
    disconnect(TxtPass, nullptr, m_alteracoes, nullptr);
    disconnect(CmbVend, nullptr, m_alteracoes, nullptr);
    // Must come after m_alteracoes is created, since escolheUtilizador() uses it, and before the
    // lists are connected below, so that filling them does not count as a change.
    carrega();
    for (QListWidget* l : {Lista, Liste})
        connect(l, &QListWidget::itemChanged, m_alteracoes, [this] { m_alteracoes->marca(); });
}

FrmUtilPerm::~FrmUtilPerm() = default;

void FrmUtilPerm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (picPas)
        picPas->setGeometry(rect());
    ModFUndo::PintaFundo(this, m_fundo);
}

// Fills both lists and the user box. When the reading fails all three stay empty, and guardar()
// then has no user and does nothing.
void FrmUtilPerm::carrega()
{
    const ResultadoDe<Administracao::ListasPermissoes> l = Administracao::listasPermissoes(m_principal, m_empresa);
    if (!l) {
        Prompt::mostraFalha(l);
        return;
    }
    for (const Administracao::ItemPermissao& t : l->tipos)
        itemMarcado(Lista, t);
    for (const Administracao::ItemPermissao& e : l->empresas)
        itemMarcado(Liste, e);
    {
        // The first item added to an empty combo box becomes current by itself. With signals
        // blocked and the index put back to -1, the setCurrentIndex(0) below is a real change and
        // calls escolheUtilizador() once, after all the users are in.
        const QSignalBlocker b(CmbVend);
        for (const Administracao::ItemPermissao& u : l->utilizadores)
            CmbVend->addItem(u.nome, u.codigo);
        CmbVend->setCurrentIndex(-1);
    }
    if (CmbVend->count() > 0)
        CmbVend->setCurrentIndex(0);
}

// A refused password is reported and leaves the sheet up and the controls disabled, so the user
// can try again.
void FrmUtilPerm::verificaSenha()
{
    const Resultado r = Administracao::verificaSenhaAdministrador(m_principal, TxtPass->text());
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    m_senha = TxtPass->text();
    TxtPass->clear();
    m_desbloqueada = true;
    picPas->lower();
    picPas->hide();
    for (QWidget* w : {static_cast<QWidget*>(CmbVend), static_cast<QWidget*>(TabF), static_cast<QWidget*>(CmdSave)})
        w->setEnabled(true);
    CmbVend->setFocus();
}

void FrmUtilPerm::escolheUtilizador(int indice)
{
    // The box reports -1 when it has no current item.
    if (indice < 0 || indice >= CmbVend->count())
        return;
    // Another user's rights replace the changes shown only when the user lets them go; otherwise
    // the list goes back to the user they belong to.
    if (indice != m_indiceMostrado && !m_alteracoes->podeDescartar()) {
        // Without the blocker, going back would call this method again with the index already
        // shown. That call would skip the question and read the stored rights over the very
        // changes the user chose to keep.
        const QSignalBlocker b(CmbVend);
        CmbVend->setCurrentIndex(m_indiceMostrado);
        return;
    }
    const int codigo = CmbVend->itemData(indice).toInt();
    const ResultadoDe<Administracao::Permissoes> p = Administracao::lePermissoes(m_principal, m_empresa, codigo);
    if (!p) {
        Prompt::mostraFalha(p);
        return;
    }
    marcaLista(Lista, p->tiposOcultos);
    // A refusal in recusadas[2][0] puts 1 in row 2, column 1, which is drawn as the cross.
    for (int a = 0; a < Administracao::kAreasPermissao; ++a)
        for (int o = 0; o < Administracao::kOperacoesPermissao; ++o)
            m_modelo->defineValor(a, o + 1, p->recusadas[a][o] ? 1 : 0);
    marcaLista(Liste, p->empresasBarradas);
    m_indiceMostrado = indice;
    // Has to come last: marcaLista() changes ticks, and each changed item marks the rights as
    // altered through itemChanged.
    m_alteracoes->limpa();
}

// The button's caption is the state: "Marca &Tudo" ticks every document type and then offers the
// opposite, and the next press unticks them. The text compared, ampersand included, must be the
// same as the one set in the constructor and below. The companies are not touched.
void FrmUtilPerm::marcaTudo()
{
    const bool marca = CmdMarca->text() == QLatin1String("Marca &Tudo");
    for (int i = 0; i < Lista->count(); ++i)
        Lista->item(i)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    CmdMarca->setText(marca ? QStringLiteral("Desmarca &Tudo") : QStringLiteral("Marca &Tudo"));
}

// Turns 0 into 1 and any other value into 0; a cell outside the grid is ignored. The change is
// marked here because the itemChanged connections cover only the two lists.
void FrmUtilPerm::alternaCelula(int area, int operacao)
{
    if (area < 0 || area >= Administracao::kAreasPermissao || operacao < 0 || operacao >= Administracao::kOperacoesPermissao)
        return;
    const int actual = m_modelo->valor(area, operacao + 1).toInt();
    m_modelo->defineValor(area, operacao + 1, actual != 0 ? 0 : 1);
    m_alteracoes->marca();
}

// Collects the rights from the controls, undoing what escolheUtilizador() filled in: unticked
// items become denied codes, and grid column o + 1 goes back to operation o.
Administracao::Permissoes FrmUtilPerm::permissoesMostradas() const
{
    Administracao::Permissoes p;
    p.tiposOcultos = desmarcados(Lista);
    for (int a = 0; a < Administracao::kAreasPermissao; ++a)
        for (int o = 0; o < Administracao::kOperacoesPermissao; ++o)
            p.recusadas[a][o] = m_modelo->valor(a, o + 1).toInt() != 0;
    p.empresasBarradas = desmarcados(Liste);
    return p;
}

// Writes the rights on screen for the user selected in the box, with the password accepted
// earlier. After a failure the change mark stays, so the changes still count as unsaved.
void FrmUtilPerm::guardar()
{
    // With no user to choose there is nothing to store.
    if (!m_desbloqueada || CmbVend->currentIndex() < 0)
        return;
    const int codigo = CmbVend->currentData().toInt();
    const Resultado r = Administracao::gravaPermissoes(m_principal, m_empresa, m_senha, codigo, permissoesMostradas());
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    m_alteracoes->limpa();
    Prompt::mensagem(QString::fromUtf8("Alteração guardada com sucesso!"), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QString::fromUtf8("Informação"));
}
