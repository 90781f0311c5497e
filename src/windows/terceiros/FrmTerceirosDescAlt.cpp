/*
 * Applies one price and two levels to many articles of a third party at once. CarregaArtigos lists
 * articles by the code text and family, the user marks rows, and cmdAplica_Click gathers the
 * marked codes into one request for Terceiros::aplicaAgrupada. The third party is not held here:
 * its type and code are taken from the discount window that opened this one, as is the list of
 * families. After a successful change that window is told to load its rows again.
 */
#include "windows/terceiros/FrmTerceirosDescAlt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/TeclaDecimal.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/terceiros/FrmTerceirosDesc.h"
#include "windows/Controlos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using ModMain::ctx;

namespace {

Grelhas::Coluna colunaDoTipo(const QString& nome, const QString& legenda, Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto)
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    c.tipo = tipo;
    // Only a check box column can be edited, so in the article list the user can change the mark
    // and nothing else.
    c.editavel = tipo == Grelhas::TipoColuna::Caixa;
    return c;
}

} // namespace

// The discount window must exist and outlive this one: constroi copies its family list at once,
// and cmdAplica_Click reads and reloads it later. The pointer is only borrowed.
FrmTerceirosDescAlt::FrmTerceirosDescAlt(QSqlDatabase db, FrmTerceirosDesc* descontos, QWidget* pai)
    : QDialog(pai), m_db(std::move(db)), m_descontos(descontos)
{
    setObjectName(QStringLiteral("FrmTerceirosDescAlt"));
    setWindowTitle(QString::fromUtf8("Alteração agrupada de preços"));
    constroi();
    resize(Barras::twipsParaPixeis(6825), Barras::twipsParaPixeis(4770));
}

FrmTerceirosDescAlt::~FrmTerceirosDescAlt() = default;

void FrmTerceirosDescAlt::constroi()
{
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    txtCodArt = new QLineEdit(this);
    txtCodArt->setObjectName(QStringLiteral("txtCodArt"));
    bRefresh = new QToolButton(this);
    bRefresh->setObjectName(QStringLiteral("bRefresh"));
    bRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    g->addWidget(new QLabel(QStringLiteral("Artigos:"), this), 0, 0);
    g->addWidget(txtCodArt, 0, 1);
    g->addWidget(bRefresh, 0, 2);
    TxtFam = new QComboBox(this);
    TxtFam->setObjectName(QStringLiteral("TxtFam"));
    g->addWidget(new QLabel(QStringLiteral("Famila:"), this), 0, 3);
    g->addWidget(TxtFam, 0, 4, 1, 3);
    auto* valor = new Controlos::CaixaValor(this);
    TxtPreco = valor;
    TxtPreco->setObjectName(QStringLiteral("TxtPreco"));
    TxtPreco->setDecimals(4);
    // This limit is far above the article sheet's usual 99999, which is why that sheet raises its
    // own maximum when it shows a row priced here.
    TxtPreco->setRange(0, 999999999);
    TxtPreco->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Controlos::fazCaixaDinheiro(valor, 4);
    Teclas::virgulaDecimal(TxtPreco);
    g->addWidget(new QLabel(QString::fromUtf8("Preço:"), this), 1, 0);
    g->addWidget(TxtPreco, 1, 1);
    CmbDesc1 = new QComboBox(this);
    CmbDesc1->setObjectName(QStringLiteral("CmbDesc1"));
    CmbDesc2 = new QComboBox(this);
    CmbDesc2->setObjectName(QStringLiteral("CmbDesc2"));
    g->addWidget(new QLabel(QString::fromUtf8("Escalões:"), this), 1, 3);
    g->addWidget(CmbDesc1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("+"), this), 1, 5);
    g->addWidget(CmbDesc2, 1, 6);
    ckMarca = new QCheckBox(QStringLiteral("Marca/desmarca todos"), this);
    ckMarca->setObjectName(QStringLiteral("ckMarca"));
    g->addWidget(ckMarca, 2, 0, 1, 3);
    cmdAplica = new QPushButton(QStringLiteral("&Altera"), this);
    cmdAplica->setObjectName(QStringLiteral("cmdAplica"));
    g->addWidget(cmdAplica, 2, 6);
    raiz->addLayout(g);

    ListView1 = new Grelhas::Grelha(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // CarregaArtigos fills the cells in this order, and marcados reads the mark from column 0 and
    // the code from column 1, so the order cannot change in one place alone.
    m_artigos = new Grelhas::ModeloMemoria({colunaDoTipo(QStringLiteral("marca"), QStringLiteral(" "), Grelhas::TipoColuna::Caixa),
                                            colunaDoTipo(QStringLiteral("artigo"), QStringLiteral("Artigo")),
                                            colunaDoTipo(QStringLiteral("descricao"), QString::fromUtf8("Descrição")),
                                            colunaDoTipo(QStringLiteral("preco"), QString::fromUtf8("Preço")),
                                            colunaDoTipo(QStringLiteral("desc"), QStringLiteral("Desc"))},
                                           this);
    ListView1->defineModelo(m_artigos);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    ListView1->tabela()->setFont(tahoma);
    for (const auto& [coluna, largura] :
         {std::pair{0, 24}, std::pair{1, 90}, std::pair{2, 170}, std::pair{3, 60}, std::pair{4, 50}})
        ListView1->tabela()->setColumnWidth(coluna, largura);
    raiz->addWidget(ListView1, 1);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setValue(0);
    raiz->addWidget(PBar);

    // The families of the discount window's list, after an empty entry (no family filter); the
    // levels are the discount scales, after an empty entry (keep the article's own level).
    TxtFam->addItem(QString(), 0);
    // The empty entry already holds index 0, so each copied family sits one place further than in
    // the discount window: its 0 is 1 here. The code goes along as item data.
    for (int i = 0; i < m_descontos->TxtFam->count(); ++i)
        TxtFam->addItem(m_descontos->TxtFam->itemText(i), m_descontos->TxtFam->itemData(i));
    // Starts with no family chosen, which CarregaArtigos treats like the empty entry.
    TxtFam->setCurrentIndex(-1);
    const ResultadoDe<QStringList> niveis = Terceiros::leCodigosNiveis(m_db);
    for (QComboBox* c : {CmbDesc1, CmbDesc2}) {
        c->addItem(QString());
        c->addItems(*niveis);
        c->setCurrentIndex(0);
    }

    // activated answers only to the user's choice, so setting the index from code never loads the
    // list.
    connect(TxtFam, &QComboBox::activated, this, [this] { CarregaArtigos(); });
    connect(bRefresh, &QToolButton::clicked, this, [this] { CarregaArtigos(); });
    connect(ckMarca, &QCheckBox::clicked, this, [this] { ckMarca_Click(); });
    connect(cmdAplica, &QPushButton::clicked, this, [this] { cmdAplica_Click(); });
}

void FrmTerceirosDescAlt::CarregaArtigos()
{
    // Index -1 (nothing chosen) and index 0 (the empty entry) both give 0, meaning no family
    // filter; from index 1 on the family's code is used.
    const qint32 familia = TxtFam->currentIndex() > 0 ? TxtFam->currentData().toInt() : 0;
    const ResultadoDe<QList<Terceiros::ArtigoAgrupado>> l =
        Terceiros::listaArtigosAgrupada(m_db, txtCodArt->text(), familia);
    if (!l)
        Prompt::mostraFalha(l);
    std::vector<QVariantList> linhas;
    // Each row starts unmarked with empty price and level cells. Loading the list again therefore
    // drops the marks made before.
    for (const Terceiros::ArtigoAgrupado& a : *l)
        linhas.push_back({false, a.sCodigo, a.sNome, QString(), QString()});
    m_artigos->defineLinhas(std::move(linhas));
}

QStringList FrmTerceirosDescAlt::marcados() const
{
    QStringList l;
    // Reads the marks from the model and not from the view's selection, so highlighting a row does
    // not include it.
    for (int i = 0; i < m_artigos->rowCount(); ++i)
        if (m_artigos->data(m_artigos->index(i, 0), Qt::CheckStateRole).toInt() == Qt::Checked)
            l << m_artigos->valor(i, 1).toString();
    return l;
}

// Gives every listed row the state of the box, replacing marks set one by one. It works once per
// click: rows loaded afterwards start unmarked even if the box is still ticked.
void FrmTerceirosDescAlt::ckMarca_Click()
{
    const int estado = ckMarca->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_artigos->rowCount(); ++i)
        m_artigos->setData(m_artigos->index(i, 0), estado, Qt::CheckStateRole);
}

// Checks the typed numbers and the marks before anything is written, then sends one request for
// all marked articles. The window stays open afterwards with its list and marks as they were.
void FrmTerceirosDescAlt::cmdAplica_Click()
{
    if (!Controlos::numerosProntos(this))
        return;
    Terceiros::PedidoAgrupado p;
    p.sArtigos = marcados();
    // Besides telling the user, this keeps the progress bar's maximum at 1 or more below; a Qt bar
    // with minimum and maximum both 0 shows a busy indicator instead of progress.
    if (p.sArtigos.isEmpty()) {
        Prompt::mensagem(QString::fromUtf8("Não seleccionou artigo nenhum!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao);
        return;
    }
    // Taken from the discount window at the moment of applying, so the change goes to the third
    // party it has loaded then.
    p.titular = {m_descontos->tipo(), m_descontos->CodigoC};
    p.utilizador = ctx().iCodUtil;
    p.sNiveis = {CmbDesc1->currentText(), CmbDesc2->currentText()};
    p.dblPreco = TxtPreco->value();
    // The bar counts articles, so the number given to the callback is used as its value directly:
    // 2 out of 3 marked articles shows about two thirds.
    PBar->setMaximum(static_cast<int>(p.sArtigos.size()));
    PBar->setValue(0);
    const Terceiros::ResultadoAgrupado r =
        Terceiros::aplicaAgrupada(m_db, p, [this](int feitos) { PBar->setValue(feitos); });
    if (!r) {
        // The marked articles are written in one transaction, so after a failure the bar must not
        // keep showing part of the work as done.
        PBar->setValue(0);
        Prompt::mostraFalha(r, Terceiros::mensagemFalhaAgrupada(r));
        return;
    }
    Prompt::mensagem(QString::fromUtf8("Alteração concluida!"));
    // Reads the grids of the discount window again, so that they show the new rows. Family or
    // article choices pending there survive the reload, since CarregaD guards them.
    m_descontos->CarregaD(m_descontos->CodigoC);
    m_descontos->CarregaP(m_descontos->CodigoC);
}

void FrmTerceirosDescAlt::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
