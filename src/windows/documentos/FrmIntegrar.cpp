/*
 * Lets the user pick lines from existing documents and hands them back to the caller. A click on a
 * document type in the tree loads its documents; moving to a document shows its detail, and
 * ticking one copies its lines into the lower list, where single lines can be unticked. The lower
 * list, held in memory, is what insertion works from, so its rows carry the document key and line
 * number in hidden columns. Form_Load must succeed before the window is shown, and the result
 * counts only when flag is 0 on closing.
 */
#include "windows/documentos/FrmIntegrar.h"

#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>


namespace {

using Barras::px;

// What the window's frame adds to its client area, in twips: the sizes of the layout rules are
// those of the whole window.
constexpr int kMolduraLargura = 120;
// Added to the client height in resizeEvent. With the opening client height of 7590 twips this
// gives 8100, and 8100 - 780 = 7320 is the height the constructor gives Tree.
constexpr int kMolduraAltura = 510;

// Item data role under which each tree node keeps its key; Tree_NodeClick reads the document type
// from it and no() searches by it.
constexpr int kPapelChave = Qt::UserRole + 1;

QString textoFalha(const QString& mensagem)
{
    return QStringLiteral("Não foi possível ler os documentos.\n\n") + mensagem;
}

// A list over a statement of the picker, its columns and widths as the service gives them.
std::unique_ptr<Grelhas::ModeloConsulta> preparaModelo(std::unique_ptr<Grelhas::ModeloConsulta> modelo,
                                                       const Integracao::Lista& l)
{
    // Stops at the shorter of the two counts, so a description without a matching model column is
    // skipped.
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, l.colunas.at(i));
    modelo->recarrega();
    return modelo;
}

// The lists' widths, each column at least as wide as its caption.
void aplicaLarguras(Grelhas::Grelha* g, const QList<int>& larguras)
{
    QHeaderView* cabecalho = g->tabela()->horizontalHeader();
    // A width of zero or less leaves the column as it was. The rest are in twips and go through
    // px, while the caption's size hint is already in pixels.
    for (int i = 0; i < larguras.size(); ++i)
        if (larguras.at(i) > 0)
            g->tabela()->setColumnWidth(i, std::max(px(larguras.at(i)), cabecalho->sectionSizeHint(i)));
}

} // namespace

// The document list: the rows of the statement, read in chunks, with a check box on the number
// column kept by header key (the rows may be read again by a filter or an order).
class FrmIntegrar::ModeloDocumentos : public Grelhas::ModeloConsulta {
public:
    using Grelhas::ModeloConsulta::ModeloConsulta;

    // Called after the mark has been stored and dataChanged emitted, and only on a real change of
    // state. It may be empty.
    std::function<void(int linha, bool marcada)> aoMarcar;

    QString chave(int linha) const { return valor(linha, Integracao::DocChave).toString(); }
    QVariant valorChave(int linha) const { return valor(linha, Integracao::DocChave); }
    // Looks the mark up by key and not by row, so a mark stays with its document when a reload
    // moves it to another row.
    bool marcada(int linha) const { return m_marcadas.contains(chave(linha)); }

    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel == Qt::CheckStateRole && i.isValid() && i.column() == Integracao::DocNumero)
            return marcada(i.row()) ? Qt::Checked : Qt::Unchecked;
        return Grelhas::ModeloConsulta::data(i, papel);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Grelhas::ModeloConsulta::flags(i);
        if (i.isValid() && i.column() == Integracao::DocNumero)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int papel) override
    {
        if (papel != Qt::CheckStateRole || !i.isValid() || i.column() != Integracao::DocNumero)
            return false;
        // Accepts the state either as the enumeration or as a plain integer. A partial check
        // counts as unchecked.
        const bool nova = v.value<Qt::CheckState>() == Qt::Checked || v.toInt() == Qt::Checked;
        // An unchanged state succeeds without calling aoMarcar. Without this, setting a checked
        // document again would append its lines a second time.
        if (nova == marcada(i.row()))
            return true;
        if (nova)
            m_marcadas.insert(chave(i.row()));
        else
            m_marcadas.remove(chave(i.row()));
        emit dataChanged(i, i, {Qt::CheckStateRole});
        if (aoMarcar)
            aoMarcar(i.row(), nova);
        return true;
    }

private:
    // Keys of the checked documents. The set lives and dies with the model, so choosing a document
    // type again starts with nothing checked.
    QSet<QString> m_marcadas;
};

FrmIntegrar::FrmIntegrar(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmIntegrar"));
    setWindowTitle(QStringLiteral("Integração linhas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setGeometry(px(120), px(120), px(3255), px(7320));

    // Builds a check box at a position in twips on the given parent, sized to its caption. The
    // object name matches the member's name.
    const auto caixa = [](const QString& nome, const QString& texto, QWidget* pai, int x, int y) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(nome);
        c->move(px(x), px(y));
        c->adjustSize();
        return c;
    };
    const auto legenda = [this](const QString& nome, const QString& texto, int x, int y, QCheckBox* caixa) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nome);
        l->move(px(x), px(y));
        l->adjustSize();
        l->setBuddy(caixa);
        return l;
    };
    // This box has no caption of its own; the text stands beside it in Label1. CK2 and Label2 are
    // paired the same way.
    CK1 = caixa(QStringLiteral("CK1"), {}, this, 3525, 75);
    Label1 = legenda(QStringLiteral("Label1"), QStringLiteral("Só documentos deste terceiro"), 3780, 90, CK1);
    CK2 = caixa(QStringLiteral("CK2"), {}, this, 3525, 375);
    Label2 = legenda(QStringLiteral("Label2"), QStringLiteral("Só documentos Não Facturados"), 3780, 380, CK2);
    CK1->setChecked(true);
    CK2->setChecked(true);

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setGeometry(px(3510), px(675), px(6585), px(3525));
    ListView1 = new Grelhas::Grelha(TabStrip1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView3 = new Grelhas::Grelha(TabStrip1);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    Pic3 = new QWidget(TabStrip1);
    Pic3->setObjectName(QStringLiteral("Pic3"));
    TabStrip1->addTab(ListView1, QStringLiteral("Documentos"));
    TabStrip1->addTab(ListView3, QStringLiteral("Linhas"));
    TabStrip1->addTab(Pic3, QStringLiteral("Opções"));
    CK3 = caixa(QStringLiteral("CK3"), QStringLiteral("Ao passar inclui o nome e número do documento de origem"), Pic3,
                150, 150);
    CKEncFor = caixa(QStringLiteral("CKEncFor"), QStringLiteral("Ao passar inclui nº encomenda do fornecedor"), Pic3,
                     150, 440);
    CK4 = caixa(QStringLiteral("CK4"), QStringLiteral("Ao passar marca o documento como facturado"), Pic3, 150, 730);
    CKArtCod = caixa(QStringLiteral("CKArtCod"), QStringLiteral("Não passa o código dos artigos"), Pic3, 150, 1020);
    CK3->setChecked(true);
    CKEncFor->setChecked(true);
    CK4->setChecked(true);

    ListView2 = new Grelhas::Grelha(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setGeometry(px(3525), px(4275), px(6540), px(2520));
    {
        using Grelhas::Coluna;
        using Grelhas::TipoColuna;
        // The order here must agree with the Lin... column constants and with the values
        // documentoMarcado passes to acrescentaLinha: mark, third party, article, description,
        // price, quantity, discount, document key, line number.
        QList<Coluna> colunas{
            Coluna{QStringLiteral("Marca"), QStringLiteral(" "), TipoColuna::Caixa, {}, {}, {}, true},
            Coluna{QStringLiteral("NRCLI_LS"), QStringLiteral("N.º Cliente"), TipoColuna::Texto},
            Coluna{QStringLiteral("CODART_LS"), QStringLiteral("Código Artigo"), TipoColuna::Texto},
            Coluna{QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Descriçao"), TipoColuna::Texto},
            Coluna{QStringLiteral("PRECO_LS"), QStringLiteral("Preço"), TipoColuna::Numero},
            Coluna{QStringLiteral("QUANTIDADE_LS"), QStringLiteral("Quantidade"), TipoColuna::Numero},
            Coluna{QStringLiteral("Desconto"), QStringLiteral("Desconto"), TipoColuna::Texto},
            Coluna{QStringLiteral("CAB_NUMERO"), QString(), TipoColuna::Texto},
            Coluna{QStringLiteral("CAB_LINHA"), QString(), TipoColuna::Numero}};
        m_linhas = new Grelhas::ModeloMemoria(colunas, this);
    }
    ListView2->defineModelo(m_linhas);
    ListView2->ocultaColuna(LinChave);
    ListView2->ocultaColuna(LinNumero);
    ListView2->tabela()->setColumnWidth(LinMarca, px(300));
    // The leading 0 makes aplicaLarguras skip the mark column, which keeps the 300 twips set just
    // above. The two hidden columns at the end get no width.
    aplicaLarguras(ListView2, {0, 1200, 1500, 3000, 1000, 1000, 800});
    // Keeps the insert button in step when the user ticks or unticks a line. A change that starts
    // right of the mark column cannot alter the answer and is ignored.
    connect(m_linhas, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex&, const QList<int>&) {
                if (a.column() <= LinMarca)
                    ActualizaInserir();
            });

    cmdInserir = new QPushButton(QStringLiteral("&Inserir Linhas"), this);
    cmdInserir->setObjectName(QStringLiteral("cmdInserir"));
    cmdInserir->setGeometry(px(7455), px(6930), px(1215), px(495));
    // Keeps Enter in another control of the dialog from pressing this button by default.
    cmdInserir->setAutoDefault(false);
    cmdSair = new QPushButton(QStringLiteral("&Sair"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    cmdSair->setGeometry(px(8805), px(6930), px(1215), px(495));
    cmdSair->setAutoDefault(false);
    // A caption wider than the design's button keeps its whole text.
    for (QPushButton* b : {cmdInserir, cmdSair})
        b->resize(std::max(b->width(), b->sizeHint().width()), b->height());

    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { Tree_NodeClick(i); });
    // Follows the current row, not the check box: moving to a document shows its detail without
    // adding its lines to the lower list.
    connect(ListView1, &Grelhas::Grelha::linhaMudou, this, [this](int, int nova) { ListView1_ItemClick(nova); });
    connect(ListView1, &Grelhas::Grelha::falhou, this, &FrmIntegrar::mostraFalha);
    connect(ListView3, &Grelhas::Grelha::falhou, this, &FrmIntegrar::mostraFalha);
    connect(cmdInserir, &QPushButton::clicked, this, &FrmIntegrar::cmdInserir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmIntegrar::cmdSair_Click);

    resize(px(10230), px(7590));
}

FrmIntegrar::~FrmIntegrar()
{
    // The grids go before the models they show.
    delete ListView1;
    // m_documentos and m_detalhe are members, destroyed as soon as this body ends, whereas child
    // widgets are deleted later by the base class. Without the explicit deletes the grids would
    // outlive their models.
    delete ListView3;
}

// Runs the whole choice modally. Returns nothing when the types cannot be read or the user leaves
// without inserting; otherwise returns the lines cmdInserir_Click stored in Grid2.
std::optional<Movimentos::EscolhaLinhas> FrmIntegrar::escolhe(QSqlDatabase db, const QString& tipoTer, qint32 codTer,
                                                              QWidget* pai)
{
    FrmIntegrar f(std::move(db), pai);
    // The third party must be set before exec, since Tree_NodeClick puts both values in the
    // filter.
    f.tipo = tipoTer;
    f.cod = codTer;
    if (!f.Form_Load())
        return std::nullopt;
    f.exec();
    if (f.flag != 0)
        return std::nullopt;
    return f.Grid2;
}

bool FrmIntegrar::Form_Load()
{
    // Starts as cancelled, so closing the window by its title bar counts as leaving without a
    // choice. Only a successful insertion sets it to 0.
    flag = 1;
    TabStrip1->setCurrentIndex(0);
    Tree->clear();
    const auto no = [](QTreeWidgetItem* pai, const QString& chave, const QString& texto) {
        auto* i = new QTreeWidgetItem(pai, {texto});
        i->setData(0, kPapelChave, chave);
        return i;
    };
    auto* raiz = new QTreeWidgetItem(Tree, {QStringLiteral("Documentos")});
    raiz->setData(0, kPapelChave, QStringLiteral("Raiz"));
    QTreeWidgetItem* internos = no(raiz, QStringLiteral("Internos"), QStringLiteral("Documentos internos"));
    QTreeWidgetItem* vendas = no(raiz, QStringLiteral("Vendas"), QStringLiteral("Vendas"));
    QTreeWidgetItem* compras = no(raiz, QStringLiteral("Compras"), QStringLiteral("Compras"));
    no(raiz, QStringLiteral("Outros"), QStringLiteral("Outros"));
    raiz->setExpanded(true);
    internos->setExpanded(true);

    const ResultadoDe<QList<Integracao::TipoOrigem>> tipos = Integracao::tiposOrigem(m_db);
    if (!tipos) {
        mostraFalha(tipos.mensagem);
        return false;
    }
    for (const Integracao::TipoOrigem& t : *tipos) {
        // "V" goes under sales and "C" under purchases; any other value falls under the internal
        // documents.
        QTreeWidgetItem* grupo = t.sTipo == QLatin1String("V") ? vendas : t.sTipo == QLatin1String("C") ? compras : internos;
        no(grupo, Integracao::chaveNo(t.iCodigo), t.sNome);
    }
    ActualizaInserir();
    return true;
}

// Walks the whole tree and returns the first node with this key, or null when there is none.
QTreeWidgetItem* FrmIntegrar::no(const QString& chave) const
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, kPapelChave).toString() == chave)
            return *it;
    return nullptr;
}

// Null until a document type has been clicked. The window keeps ownership, and the next click on a
// type replaces the model, so the pointer should not be kept.
Grelhas::ModeloConsulta* FrmIntegrar::modeloDocumentos() const
{
    return m_documentos.get();
}

// Null until a document has been visited, and null again after another type is loaded.
Grelhas::ModeloConsulta* FrmIntegrar::modeloDetalhe() const
{
    return m_detalhe.get();
}

void FrmIntegrar::Tree_NodeClick(QTreeWidgetItem* item)
{
    // The group nodes hold keys too, so a key that yields no type code, or a null item, leaves the
    // lists as they are.
    const std::optional<int> codigo = item ? Integracao::tipoDaChaveNo(item->data(0, kPapelChave).toString()) : std::nullopt;
    if (!codigo) {
        ActualizaInserir();
        return;
    }
    Integracao::FiltroDocumentos f;
    f.iTipoDoc = *codigo;
    // Both filter boxes are read at the moment of the click, so a change to them shows once a type
    // is clicked again.
    f.bSoTerceiro = CK1->isChecked();
    f.sTipoTer = tipo;
    f.lCodTer = cod;
    f.bSoAbertos = CK2->isChecked();
    const Integracao::Lista l = documentos(f);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    // Built here and not through preparaModelo, which returns the base type: aoMarcar and
    // valorChave belong to the derived one.
    auto modelo = std::make_unique<ModeloDocumentos>(std::move(fonte));
    modelo->aoMarcar = [this](int linha, bool marcada) { documentoMarcado(linha, marcada); };
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, l.colunas.at(i));
    modelo->recarrega();
    // The grid takes the new model before the assignment below destroys the old one; the other
    // order would leave it pointing at a deleted model.
    ListView1->defineModelo(modelo.get());
    m_documentos = std::move(modelo);
    ListView1->ocultaColuna(Integracao::DocChave);
    aplicaLarguras(ListView1, l.larguras);
    if (!m_documentos->erro().isEmpty())
        mostraFalha(m_documentos->erro());

    // The lower list and the detail belong to the previous list of documents, so both are emptied.
    // The grid lets go of the detail model before it is destroyed.
    m_linhas->defineLinhas({});
    ListView3->defineModelo(nullptr);
    m_detalhe.reset();
    ActualizaInserir();
}

// Runs after a document's box changes. Checking reads the document's lines and appends them
// already marked; unchecking takes out the rows that carry its key, whatever their own marks.
void FrmIntegrar::documentoMarcado(int linha, bool marcada)
{
    if (!m_documentos)
        return;
    const QVariant chave = m_documentos->valorChave(linha);
    if (marcada) {
        // CKArtCod is read when the document is checked as well as on insertion, so changing it
        // later does not alter rows already listed.
        const ResultadoDe<QList<Integracao::LinhaOrigem>> linhas = Integracao::linhasDocumento(m_db, chave, CKArtCod->isChecked());
        if (!linhas) {
            mostraFalha(linhas.mensagem);
            return;
        }
        for (const Integracao::LinhaOrigem& l : *linhas)
            m_linhas->acrescentaLinha({true, l.codTer, l.codArt, l.designacao, l.preco, l.quantidade, l.desconto,
                                       l.chave, l.iLinha});
        // Every line listed is checked again, those of other documents too.
        for (int r = 0; r < m_linhas->rowCount(); ++r)
            m_linhas->defineValor(r, LinMarca, true);
    } else {
        // Goes from the last row up because removal shifts the rows below. Going down with rows 1
        // and 2 to remove, taking out 1 would move 2 into its place and the loop would step over
        // it.
        for (int r = m_linhas->rowCount() - 1; r >= 0; --r)
            if (m_linhas->valor(r, LinChave).toString() == chave.toString())
                m_linhas->removeRows(r, 1);
    }
    // Appending or removing rows may change whether any line is marked, so the button is worked
    // out again here.
    ActualizaInserir();
}

// Checks or unchecks by code through the same setData as the user's click, so the lines follow.
// Returns false for a missing model or a row out of range, and true when the state was already the
// one asked for.
bool FrmIntegrar::marcaDocumento(int linha, bool marcada)
{
    if (!m_documentos || linha < 0 || linha >= m_documentos->rowCount())
        return false;
    return m_documentos->setData(m_documentos->index(linha, Integracao::DocNumero), marcada ? Qt::Checked : Qt::Unchecked,
                                 Qt::CheckStateRole);
}

void FrmIntegrar::ListView1_ItemClick(int linha)
{
    if (!m_documentos || linha < 0 || linha >= m_documentos->rowCount())
        return;
    const Integracao::Lista l = Integracao::detalhe(m_documentos->valorChave(linha));
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto modelo = preparaModelo(std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte)), l);
    // Same order as for the document list: the grid is given the new model before the old one is
    // released.
    ListView3->defineModelo(modelo.get());
    m_detalhe = std::move(modelo);
    aplicaLarguras(ListView3, l.larguras);
    if (!m_detalhe->erro().isEmpty())
        mostraFalha(m_detalhe->erro());
}

// Gives the unmarked rows as well, each with its mark, and leaves it to the service to tell them
// apart.
QList<Integracao::LinhaListada> FrmIntegrar::linhasListadas() const
{
    QList<Integracao::LinhaListada> l;
    for (int r = 0; r < m_linhas->rowCount(); ++r)
        l << Integracao::LinhaListada{m_linhas->valor(r, LinChave), m_linhas->valor(r, LinNumero).toInt(),
                          Grelhas::valorMarcado(m_linhas->valor(r, LinMarca))};
    return l;
}

// Insertion is offered while at least one line is marked; the search stops at the first one found.
// An empty list disables the button.
void FrmIntegrar::ActualizaInserir()
{
    bool alguma = false;
    for (int r = 0; r < m_linhas->rowCount() && !alguma; ++r)
        alguma = Grelhas::valorMarcado(m_linhas->valor(r, LinMarca));
    cmdInserir->setEnabled(alguma);
}

void FrmIntegrar::cmdInserir_Click()
{
    Integracao::OpcoesInsercao o;
    o.bReferencia = CK3->isChecked();
    o.bEncomendaFornecedor = CKEncFor->isChecked();
    o.bSemCodigo = CKArtCod->isChecked();
    // The question appears only when the option is checked. Answering no does not cancel the
    // insertion, it just leaves bFecha false.
    if (CK4->isChecked())
        o.bFecha = Prompt::mensagem(
                       QStringLiteral("Pretende marcar o(s) documentos(s) seleccionados como fechados/facturados ?"),
                       Prompt::Botoes::SimNao, Prompt::Icone::Nenhum)
                   == Prompt::Sim;
    ResultadoDe<Movimentos::EscolhaLinhas> e = Integracao::escolhe(m_db, linhasListadas(), o);
    // A failure keeps the window open with its lists intact and flag still 1, so the user can try
    // again or leave.
    if (!e) {
        mostraFalha(e.mensagem);
        return;
    }
    Grid2 = std::move(*e);
    flag = 0;
    accept();
}

void FrmIntegrar::cmdSair_Click()
{
    flag = 1;
    reject();
}

void FrmIntegrar::mostraFalha(const QString& mensagem)
{
    Prompt::erro(textoFalha(mensagem));
}

// Works in twips of the whole window, so every distance below is measured from its right or bottom
// edge. At the opening size these rules give the same places as the constructor.
void FrmIntegrar::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
    // The places follow the window's edges; a window too small for one keeps it where it was.
    const int w = Barras::pixeisParaTwips(width()) + kMolduraLargura;
    const int h = Barras::pixeisParaTwips(height()) + kMolduraAltura;
    if (h - 780 > 0)
        Tree->resize(Tree->width(), px(h - 780));
    // At the opening size w is 10230 + 120 = 10350, so the tab strip gets 10350 - 3765 = 6585
    // twips, its initial width.
    if (w - 3765 > 0 && h - 4575 > 0) {
        TabStrip1->resize(px(w - 3765), px(h - 4575));
        // Shares the strip among its three tabs, less a small margin, and never below one pixel.
        // With a strip of 439 pixels and a margin of 1, each tab takes 146 - 1 = 145.
        TabStrip1->tabBar()->setStyleSheet(
            QStringLiteral("QTabBar::tab { width: %1px; }").arg(std::max(1, TabStrip1->width() / 3 - px(20))));
    }
    if (h - 3825 > 0 && w - 3810 > 0)
        ListView2->setGeometry(ListView2->x(), px(h - 3825), px(w - 3810), ListView2->height());
    // A button widened for its caption moves left by the excess over 1215 twips. Its right edge
    // then stays put, instead of running into cmdSair.
    if (h - 1170 > 0 && w - 2895 > 0)
        cmdInserir->move(px(w - 2895) - std::max(0, cmdInserir->width() - px(1215)), px(h - 1170));
    if (h - 1170 > 0 && w - 1545 > 0)
        cmdSair->move(px(w - 1545), px(h - 1170));
}
