/*
 * Shows the columns of a table in a modal window and lets the user add or drop one through the
 * Administracao functions. Carrega turns the service's answer into rows of an in-memory model,
 * which Grid displays. Moving to a row copies its name, type and size into the fields below, and
 * the type box drives the size box through escolheTipo. Adicionar and Eliminar pass m_db and
 * m_perfil to the service and then call Carrega, unless the service refused.
 */
#include "windows/administracao/FrmConfig.h"

#include "base/Prompt.h"
#include "data/administracao/ColunasDocumento.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Barras::px;

// Positions in the grid: the order must stay that of colunasConfig and of the values Carrega puts
// in each row, because cells are read back by these numbers.
enum ColunaConfig : int { ColNome = 0, ColTipo, ColTamanho, ColDescricao };

QList<Grelhas::Coluna> colunasConfig()
{
    using Grelhas::Coluna;
    using Grelhas::TipoColuna;
    return {Coluna{QStringLiteral("nome"), QStringLiteral("Nome do Campo"), TipoColuna::Texto},
            Coluna{QStringLiteral("tipo"), QStringLiteral("Tipo"), TipoColuna::Texto},
            Coluna{QStringLiteral("tamanho"), QStringLiteral("Tamanho"), TipoColuna::Numero, QStringLiteral("0")},
            Coluna{QStringLiteral("descricao"), QString::fromUtf8("Descrição"), TipoColuna::Texto}};
}

} // namespace

FrmConfig::FrmConfig(QSqlDatabase db, QString perfil, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_perfil(std::move(perfil))
{
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QString::fromUtf8("Configuração de dados"));
    setModal(true);

    // The white banner with its picture and title.
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("picBanner"));
    banner->setAttribute(Qt::WA_StyledBackground, true);
    // The selector keeps the white to the banner itself; a rule without it would also reach the
    // labels inside.
    banner->setStyleSheet(QStringLiteral("#picBanner { background: white; }"));
    auto* imagem = new QLabel(banner);
    imagem->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));
    lblTitulo = new QLabel(QString::fromUtf8("Configuração avançada da base de dados"), banner);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    f.setPointSize(18);
    lblTitulo->setFont(f);
    auto* b = new QHBoxLayout(banner);
    b->setContentsMargins(px(120), px(90), px(120), px(90));
    b->addWidget(imagem);
    b->addSpacing(px(120));
    b->addWidget(lblTitulo, 1);

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The window owns the model and Grid gets a plain pointer, which the destructor takes back.
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(colunasConfig());
    Grid->defineModelo(m_modelo.get());
    // The Delete key drops the column of the row, after the service's checks and question.
    connect(Grid, &Grelhas::Grelha::antesDeEliminar, this, [this](int, bool* cancelar) {
        *cancelar = true;
        // The grid's own removal is cancelled first, so a row leaves the list only when Carrega
        // reads the table again.
        Eliminar();
    });
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, [this](int, int nova) { mostraLinha(nova); });

    // The column to add.
    txtNome = new QLineEdit(this);
    txtNome->setObjectName(QStringLiteral("txtNome"));
    txtNome->setMaxLength(63);
    cmbTipo = new QComboBox(this);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    // Each entry carries its type code as data; the code is what goes to the service, the name is
    // what the rows show.
    for (const Administracao::TipoColunaDocumento& t : Administracao::tiposColunaDocumento())
        cmbTipo->addItem(t.nome, t.codigo);
    txtTamanho = new QLineEdit(this);
    txtTamanho->setObjectName(QStringLiteral("txtTamanho"));
    txtTamanho->setValidator(new QIntValidator(1, 4000, txtTamanho));
    txtTamanho->setAlignment(Qt::AlignRight);
    txtTamanho->setFixedWidth(px(1400));
    cmdAdicionar = new QPushButton(QStringLiteral("&Adicionar"), this);
    cmdAdicionar->setObjectName(QStringLiteral("cmdAdicionar"));
    cmdEliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    cmdSair->setCursor(Qt::PointingHandCursor);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Nome do Campo:"), this), 0, 0);
    campos->addWidget(txtNome, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 0, 1);
    campos->addWidget(cmbTipo, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Tamanho:"), this), 0, 2);
    campos->addWidget(txtTamanho, 1, 2);
    campos->addWidget(cmdAdicionar, 1, 3);
    campos->setColumnStretch(0, 2);
    campos->setColumnStretch(1, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdEliminar);
    botoes->addStretch();
    botoes->addWidget(cmdSair);

    auto* raiz = new QVBoxLayout(this);
    // No side margins here, so that the banner reaches both edges; the body below brings its own.
    raiz->setContentsMargins(0, 0, 0, px(120));
    raiz->addWidget(banner);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(px(120), px(60), px(120), 0);
    corpo->addWidget(Grid, 1);
    corpo->addLayout(campos);
    corpo->addLayout(botoes);
    raiz->addLayout(corpo, 1);
    resize(px(8400), px(7200));

    // Connected after the box is filled, so that adding the entries does not run escolheTipo.
    connect(cmbTipo, &QComboBox::currentIndexChanged, this, &FrmConfig::escolheTipo);
    connect(cmdAdicionar, &QPushButton::clicked, this, &FrmConfig::Adicionar);
    connect(cmdEliminar, &QPushButton::clicked, this, &FrmConfig::Eliminar);
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::close);

    cmbTipo->setCurrentIndex(cmbTipo->findData(202));
    // Called directly because setCurrentIndex signals nothing when the entry is already current,
    // as the first one added is. A second run changes nothing.
    escolheTipo(cmbTipo->currentIndex());
    Carrega();
}

FrmConfig::~FrmConfig()
{
    // Members are destroyed before the child widgets, so Grid would otherwise outlive the model it
    // points to.
    Grid->defineModelo(nullptr);
}

void FrmConfig::Carrega()
{
    const ResultadoDe<QList<Administracao::ColunaDocumento>> colunas = Administracao::colunasDocumento(m_db, m_perfil);
    std::vector<QVariantList> linhas;
    if (colunas) {
        for (const Administracao::ColunaDocumento& c : *colunas)
            linhas.push_back({c.nome, Administracao::nomeTipoColuna(c.tipo), c.tamanho, c.descricao});
    }
    // Runs after a failed read too: the list is then emptied before the failure is shown, rather
    // than left with old rows.
    m_modelo->defineLinhas(std::move(linhas));
    if (!colunas)
        Prompt::mostraFalha(colunas);
    QTableView* t = Grid->tabela();
    t->resizeColumnsToContents();
    // Widths fitted to the contents are only raised to a minimum, so an empty list still has
    // readable columns.
    t->setColumnWidth(ColNome, std::max(px(2600), t->columnWidth(ColNome)));
    t->setColumnWidth(ColTipo, std::max(px(1800), t->columnWidth(ColTipo)));
    t->horizontalHeader()->setStretchLastSection(true);
}

void FrmConfig::escolheTipo(int indice)
{
    // An index of -1 has no data and gives code 0, which takes the branch for types other than
    // text.
    const int codigo = cmbTipo->itemData(indice).toInt();
    const bool texto = codigo == 202;
    txtTamanho->setEnabled(texto);
    if (texto) {
        // A size from 1 to 4000 is kept: 40 stays 40, while an empty box or a 0 becomes 255.
        if (txtTamanho->text().isEmpty() || !txtTamanho->hasAcceptableInput())
            txtTamanho->setText(QStringLiteral("255"));
    } else {
        // Shows the type's own size in the disabled box, or 0 when the type has none.
        txtTamanho->setText(QString::number(Administracao::tamanhoTipoColuna(codigo).value_or(0)));
    }
}

void FrmConfig::mostraLinha(int linha)
{
    // There may be no current row, or no rows at all; the fields then keep what they hold.
    if (linha < 0 || linha >= m_modelo->rowCount())
        return;
    txtNome->setText(m_modelo->valor(linha, ColNome).toString());
    // The row holds the type's name, not its code, so the entry is found by text. A type not in
    // the box leaves type and size as they were.
    const int i = cmbTipo->findText(m_modelo->valor(linha, ColTipo).toString());
    if (i >= 0) {
        cmbTipo->setCurrentIndex(i);
        // The change of entry above may have run escolheTipo, so the row's size is written last:
        // with the box at 0, a text row of 40 passes through 255 and ends at 40.
        if (cmbTipo->itemData(i).toInt() == 202)
            txtTamanho->setText(QString::number(m_modelo->valor(linha, ColTamanho).toLongLong()));
    }
}

void FrmConfig::Adicionar()
{
    const int codigo = cmbTipo->currentData().toInt();
    // The validator does not hold back the click: an empty size box reaches the service as 0.
    const Resultado r =
        Administracao::adicionaColuna(m_db, m_perfil, txtNome->text().trimmed(), codigo, txtTamanho->text().toLongLong());
    Prompt::mostraFalha(r);
    // After a refusal the fields keep what was typed, ready to be corrected.
    if (r.recusado())
        return;
    Carrega();
}

void FrmConfig::Eliminar()
{
    const int linha = Grid->linhaActual();
    if (linha < 0 || linha >= m_modelo->rowCount())
        return;
    const QString nome = m_modelo->valor(linha, ColNome).toString();
    // Handed to the service, which puts its question through it; an answer other than Sim counts
    // as no.
    const auto confirma = [](const Prompt::Mensagem& pergunta) { return Prompt::mensagem(pergunta) == Prompt::Sim; };
    const Resultado r = Administracao::eliminaColuna(m_db, m_perfil, nome, confirma);
    Prompt::mostraFalha(r);
    if (r.recusado())
        return;
    // Dropped, or refused by the database: the list shows the table as it stands.
    Carrega();
}
