/*
 * Edits the component lines of one article in an in-memory grid and keeps their values and total
 * in step. Carrega reads the stored lines into the model, a confirmed cell edit goes through
 * linhaEditada, which recomputes the row and the total, and Actualizar_Click hands the result of
 * linhas to the article services in one call. m_aCarregar is raised while the code itself changes
 * the model, so those changes are not taken for the user's. m_alteracoes records whether there are
 * edits not yet written; a load or a successful save clears it.
 */
#include "windows/artigos/FrmComposicao.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Formato.h"
#include "windows/Alteracoes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

using Artigos::Componente;

namespace {

using Barras::px;

// Column positions in the model: they must follow the order of colunasComposicao and of the rows
// built in Carrega and linhaEditada.
enum ColunaComposicao { CompCodigo, CompQuantidade, CompPreco, CompValor };

Grelhas::Coluna colunaComposicao(const QString& nome, const QString& legenda, Grelhas::TipoColuna tipo, bool editavel,
                       const QString& formato = {})
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    c.tipo = tipo;
    c.editavel = editavel;
    c.formato = formato;
    return c;
}

QList<Grelhas::Coluna> colunasComposicao()
{
    using Grelhas::TipoColuna;
    // The value column is not editable because linhaEditada derives it from quantity and price.
    return {colunaComposicao(QStringLiteral("codartc"), QStringLiteral("Código Artigo Comp."), TipoColuna::Texto, true),
            colunaComposicao(QStringLiteral("quant"), QStringLiteral("Quantidade"), TipoColuna::Numero, true),
            colunaComposicao(QStringLiteral("preco"), QStringLiteral("Preço"), TipoColuna::Numero, true),
            colunaComposicao(QStringLiteral("valor"), QStringLiteral("Valor"), TipoColuna::Numero, false, QStringLiteral("#,##0.00"))};
}

} // namespace

FrmComposicao::FrmComposicao(const QString& codigoArtigo, QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
    , m_codigo(codigoArtigo.trimmed().toUpper())
    , m_modelo(std::make_unique<Grelhas::ModeloMemoria>(colunasComposicao()))
{
    // constroi creates the grid that the connection below needs, and m_alteracoes must exist
    // before Carrega, which clears it.
    constroi();
    // The user's edits of the lines, since they were read or written.
    m_alteracoes = new Janelas::Alteracoes(this);
    connect(Grelha, &Grelhas::Grelha::linhaEliminada, m_alteracoes, [this] { m_alteracoes->marca(); });
    Carrega();
}

FrmComposicao::~FrmComposicao()
{
    // The model is a member and dies before the base QWidget deletes its children, so the grid
    // lets go of it first.
    if (Grelha)
        Grelha->defineModelo(nullptr);
}

void FrmComposicao::constroi()
{
    setObjectName(QString::fromUtf8("FrmComposiçao"));
    setWindowTitle(QString::fromUtf8("Composição produtos"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Grelha = new Grelhas::Grelha(this);
    Grelha->setObjectName(QStringLiteral("Grelha"));
    Grelha->defineModelo(m_modelo.get());
    Grelha->tabela()->setColumnWidth(CompCodigo, px(2000));
    for (int c : {CompQuantidade, CompPreco, CompValor})
        Grelha->tabela()->setColumnWidth(c, px(1250));

    auto* rotulo = new QLabel(QStringLiteral("Custo total:"), this);
    txtTotal = new QLineEdit(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    txtTotal->setAlignment(Qt::AlignRight);
    Actualizar = new QPushButton(QStringLiteral("Actualizar"), this);
    Actualizar->setObjectName(QStringLiteral("Actualizar"));

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(Actualizar);
    baixo->addStretch(1);
    baixo->addWidget(rotulo);
    baixo->addWidget(txtTotal);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Grelha, 1);
    l->addLayout(baixo);
    setFixedSize(px(7200), px(4800));

    connect(Grelha, &Grelhas::Grelha::edicaoConfirmada, this, [this](int linha, int coluna) {
        // Article codes are upper case, as they are stored.
        if (coluna == CompCodigo && !m_aCarregar) {
            // The guard ends with this block: were it still up at linhaEditada, that call would
            // return at once and neither the value nor the total would follow.
            const QScopedValueRollback<bool> g(m_aCarregar, true);
            m_modelo->defineValor(linha, CompCodigo, m_modelo->valor(linha, CompCodigo).toString().trimmed().toUpper());
        }
        linhaEditada(linha);
    });
    connect(Actualizar, &QPushButton::clicked, this, [this] { Actualizar_Click(); });
}

void FrmComposicao::Carrega()
{
    // A failed read leaves the grid, the total and the edit mark as they were.
    const ResultadoDe<Artigos::Ficha> f = Artigos::le(m_db, m_codigo);
    if (!f) {
        Prompt::mostraFalha(f);
        return;
    }
    std::vector<QVariantList> linhas;
    for (const Componente& c : f->composicao)
        linhas.push_back({c.codigo, c.quantidade, c.preco, c.valor()});
    linhas.push_back({QString(), QVariant(), QVariant(), QVariant()});
    {
        const QScopedValueRollback<bool> g(m_aCarregar, true);
        m_modelo->defineLinhas(std::move(linhas));
    }
    CalculaTotal();
    m_alteracoes->limpa();
}

void FrmComposicao::linhaEditada(int linha)
{
    if (m_aCarregar || linha < 0 || linha >= m_modelo->rowCount())
        return;
    m_alteracoes->marca();
    {
        const QScopedValueRollback<bool> g(m_aCarregar, true);
        // The line value needs just quantity and price, so code and name stay empty; a cell that
        // does not read as a number counts as 0. With 3 and 1.25 the value cell gets 3.75.
        const Componente c{QString(), QString(), Dinheiro::numeroTecleado(m_modelo->valor(linha, CompQuantidade)).value_or(0),
                           Dinheiro::numeroTecleado(m_modelo->valor(linha, CompPreco)).value_or(0)};
        m_modelo->defineValor(linha, CompValor, c.valor());
        // A line typed into the blank row gets a blank row after it.
        if (linha == m_modelo->rowCount() - 1)
            m_modelo->acrescentaLinha({QString(), QVariant(), QVariant(), QVariant()});
    }
    CalculaTotal();
}

QList<Componente> FrmComposicao::linhas() const
{
    QList<Componente> r;
    for (int i = 0; i < m_modelo->rowCount(); ++i) {
        const QString codigo = m_modelo->valor(i, CompCodigo).toString().trimmed();
        // Rows without a code, the blank last one among them, are left out of both the total and
        // the save, even when a quantity or price was typed.
        if (codigo.isEmpty())
            continue;
        r << Componente{codigo, QString(), Dinheiro::numeroTecleado(m_modelo->valor(i, CompQuantidade)).value_or(0),
                        Dinheiro::numeroTecleado(m_modelo->valor(i, CompPreco)).value_or(0)};
    }
    return r;
}

void FrmComposicao::CalculaTotal()
{
    // The field keeps the total unformatted; the text box shows it with four decimals.
    m_total = Artigos::custoComposicao(linhas());
    txtTotal->setText(Relatorios::formataNumero(m_total, QStringLiteral("0.0000")));
}

bool FrmComposicao::Actualizar_Click()
{
    // An edit still open in the grid counts.
    Grelha->tabela()->setFocus();
    // The edit mark is cleared only after success, so after a refusal the lines stay in the grid
    // and still count as unsaved.
    const Resultado r = Artigos::gravaComposicao(m_db, m_codigo, linhas(), ModMain::ctx().iCodUtil);
    if (!r) {
        Prompt::mostraFalha(r, {QString(), Prompt::tituloPrograma(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return false;
    }
    m_alteracoes->limpa();
    return true;
}
