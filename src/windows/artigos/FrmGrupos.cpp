/*
 * Edits the article groups in a grid that writes row by row, without a save button. m_alteradas
 * holds the rows edited and not yet written: a confirmed edit or a chosen image adds a row, and
 * gravaLinha takes it out once stored. Rows are written when the current row changes, before the
 * list is read again and, for the current row, on closing; a refused row stops that step. The
 * hidden key column keeps the code each row is stored under, and m_aCarregar mutes the edit and
 * row-change handlers while the code itself changes the model.
 */
#include "windows/artigos/FrmGrupos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/artigos/Artigos.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/GrelhasJanela.h"
#include "windows/Moldura.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Barras::px;

// The order must match colunasGrupos and the four-cell rows built in Carrega and garanteLinhaNova.
enum ColunaGrupo { GrupoCodigo, GrupoNome, GrupoImagem, GrupoChave };

Grelhas::Coluna colunaGrupo(const QString& nome, const QString& legenda, Grelhas::TipoColuna tipo, bool editavel)
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    c.tipo = tipo;
    c.editavel = editavel;
    return c;
}

QList<Grelhas::Coluna> colunasGrupos()
{
    using Grelhas::TipoColuna;
    // The last column holds the stored code of the row (empty: a row not written yet).
    return {colunaGrupo(QStringLiteral("codgf"), QStringLiteral("Código"), TipoColuna::Texto, true),
            colunaGrupo(QStringLiteral("nomegf"), QStringLiteral("Descrição"), TipoColuna::Texto, true),
            colunaGrupo(QStringLiteral("pic"), QStringLiteral("Imagem"), TipoColuna::Botao, true),
            colunaGrupo(QStringLiteral("CHAVE_GRUPO"), QStringLiteral("CHAVE_GRUPO"), TipoColuna::Texto, false)};
}

} // namespace

FrmGrupos::FrmGrupos(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
    , m_modelo(std::make_unique<Grelhas::ModeloMemoria>(colunasGrupos()))
{
    // escolheImagem reaches the file dialog through this callable: it gets the starting folder and
    // answers the path, empty when the user cancels.
    escolheFicheiro = [this](const QString& pasta) {
        return QFileDialog::getOpenFileName(this, QString(), pasta,
                                            QStringLiteral("Ficheiro de imagem (*.bmp *.jpg *.ico)"));
    };
    constroi();
    Carrega(Grupos::Ordem::Codigo);
}

FrmGrupos::~FrmGrupos()
{
    // m_modelo is destroyed before the base class deletes the grid, so the grid must drop it here.
    if (Grid)
        Grid->defineModelo(nullptr);
}

void FrmGrupos::constroi()
{
    setObjectName(QStringLiteral("FrmGrupos"));
    setWindowTitle(QStringLiteral("Grupos"));
    Janelas::seguirBandaComandos(this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    labDoc = new QLabel(this);
    labDoc->setObjectName(QStringLiteral("labDoc"));
    QFont f = labDoc->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    labDoc->setFont(f);
    imGF = new QLabel(this);
    imGF->setObjectName(QStringLiteral("imGF"));
    imGF->setFrameShape(QFrame::Box);
    imGF->setScaledContents(true);
    imGF->setFixedSize(px(1500), px(1200));

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->defineModelo(m_modelo.get());
    Grid->ocultaColuna(GrupoChave);
    Janelas::enterAvancaLinha(Grid, GrupoNome);
    Grid->tabela()->setColumnWidth(GrupoNome, px(4000));
    Grid->tabela()->setColumnWidth(GrupoImagem, px(2000));

    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    CmdSair->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    CmdSair->setCursor(Qt::PointingHandCursor);
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setText(QStringLiteral("Imprimir"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(labDoc, 1, Qt::AlignBottom);
    topo->addWidget(imgPrint, 0, Qt::AlignBottom);
    topo->addWidget(imGF);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(CmdSair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(Grid, 1);
    l->addLayout(botoes);
    resize(px(9000), px(6000));

    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    // Esc closes, as the button says (a grid cell being edited only drops its edit).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { Moldura::esc(this, QApplication::focusWidget()); });
    connect(imgPrint, &QToolButton::clicked, this, [this] { Janelas::imprimeGrelha(this, Grid, windowTitle()); });
    // An edit marks the row, and writing waits until the row is left. An edit in the last row also
    // adds a blank one, so there is a line for the next new group.
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this, [this](int linha, int) {
        if (m_aCarregar)
            return;
        m_alteradas.insert(linha);
        if (linha == m_modelo->rowCount() - 1)
            garanteLinhaNova();
        mostraLinha(linha);
    });
    connect(Grid, &Grelhas::Grelha::botaoPremido, this, [this](int linha, int) { escolheImagem(linha); });
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, [this](int, int nova) {
        if (m_aCarregar)
            return;
        // Every edited row but the new current one is written as it is left.
        QList<int> alteradas(m_alteradas.begin(), m_alteradas.end());
        // gravaLinha removes rows from m_alteradas, so the loop runs over a copy; a QSet has no
        // fixed order, and sorting makes the rows go from top to bottom.
        std::sort(alteradas.begin(), alteradas.end());
        // The move back waits for the event loop because this runs inside the row change itself.
        // When it happens, nova is the refused row, which the test skips, so the same refusal is
        // not shown again at once.
        for (int linha : alteradas)
            if (linha != nova && !gravaLinha(linha)) {
                // The refused row stays current for correction.
                QTimer::singleShot(0, this, [this, linha] {
                    if (linha < m_modelo->rowCount())
                        Grid->defineLinhaActual(linha);
                });
                return;
            }
        mostraLinha(nova);
    });
    // The group is deleted from the database before the grid drops its row; on a failure cancelar
    // keeps the row on screen.
    connect(Grid, &Grelhas::Grelha::antesDeEliminar, this, [this](int linha, bool* cancelar) {
        const QString chave = m_modelo->valor(linha, GrupoChave).toString();
        if (chave.isEmpty()) {
            // A row never written goes without a statement; the new-row line stays.
            *cancelar = linha == m_modelo->rowCount() - 1;
            m_alteradas.remove(linha);
            return;
        }
        // The stored key is used and not the code cell, which may hold an edit not written yet.
        const Resultado r = Grupos::elimina(m_db, chave.toLongLong(), ModMain::ctx().iCodUtil);
        if (!r) {
            Prompt::mostraFalha(r, Prompt::formaErro(Prompt::tituloPrograma()));
            *cancelar = true;
        }
    });
    connect(Grid, &Grelhas::Grelha::linhaEliminada, this, [this](int linha) {
        // Rows below the deleted one move up by one, and their marks with them: with {2, 5, 7}
        // marked and row 5 deleted, 5 is dropped, 7 becomes 6 and {2, 6} remains.
        QSet<int> s;
        for (int i : m_alteradas)
            if (i != linha)
                s.insert(i > linha ? i - 1 : i);
        m_alteradas = s;
    });
    // "Código" and "Descrição" read the rows again in their order; "Imagem" keeps the order.
    Grid->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // The order comes from the query and not from the grid's own sort; a second click on a
        // heading does not reverse it.
        Grid->ordena(-1);
        if (coluna == GrupoCodigo)
            m_ordem = Grupos::Ordem::Codigo;
        else if (coluna == GrupoNome)
            m_ordem = Grupos::Ordem::Nome;
        Carrega(m_ordem);
    });
}

QString FrmGrupos::pastaImagens() const { return Artigos::pastaImagens(ModMain::ctx().sAppPath); }

void FrmGrupos::Carrega(Grupos::Ordem ordem)
{
    // Edits not yet written go first.
    for (int linha : QList<int>(m_alteradas.begin(), m_alteradas.end()))
        if (!gravaLinha(linha))
            return;
    // Reached when the marked rows have all been written; a refused one ends the call earlier,
    // because new rows would replace the user's edit.
    m_ordem = ordem;
    const ResultadoDe<QList<Grupos::Grupo>> r = Grupos::lista(m_db, ordem);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // The code goes in twice, as the editable cell and as the hidden key, so that a code changed
    // later can be told from the stored one.
    std::vector<QVariantList> linhas;
    for (const Grupos::Grupo& g : *r)
        linhas.push_back({QString::number(g.codigo), g.nome, g.pic, QString::number(g.codigo)});
    linhas.push_back({QString(), QString(), QString(), QString()});
    {
        // Row changes during the swap are not the user's, so the handlers are muted; that is why
        // mostraLinha is called by hand afterwards.
        const QScopedValueRollback<bool> c(m_aCarregar, true);
        m_modelo->defineLinhas(std::move(linhas));
        m_alteradas.clear();
        Grid->defineLinhaActual(0);
    }
    mostraLinha(0);
}

void FrmGrupos::garanteLinhaNova()
{
    // Adds a row only if there is none or the last one has something in a visible cell, so
    // repeated calls do not pile up blank rows.
    const int n = m_modelo->rowCount();
    if (n == 0 || !m_modelo->valor(n - 1, GrupoCodigo).toString().isEmpty()
        || !m_modelo->valor(n - 1, GrupoNome).toString().isEmpty() || !m_modelo->valor(n - 1, GrupoImagem).toString().isEmpty()) {
        const QScopedValueRollback<bool> c(m_aCarregar, true);
        m_modelo->acrescentaLinha({QString(), QString(), QString(), QString()});
    }
}

// True means the row was written or had nothing to write. False means it was refused: the user has
// been told and the mark stays.
bool FrmGrupos::gravaLinha(int linha)
{
    if (linha < 0 || linha >= m_modelo->rowCount() || !m_alteradas.contains(linha))
        return true;
    const QString chave = m_modelo->valor(linha, GrupoChave).toString();
    const QString textoCodigo = m_modelo->valor(linha, GrupoCodigo).toString();
    const QString nome = m_modelo->valor(linha, GrupoNome).toString();
    const QString pic = m_modelo->valor(linha, GrupoImagem).toString();
    // This applies to rows without a key; a stored row whose cells were all emptied goes on to the
    // code check.
    if (chave.isEmpty() && textoCodigo.trimmed().isEmpty() && nome.isEmpty() && pic.isEmpty()) {
        m_alteradas.remove(linha);   // a new-row line left empty
        return true;
    }
    const std::optional<qint64> codigo = Grupos::codigoDeTexto(textoCodigo);
    if (!codigo) {
        Prompt::mensagem(QStringLiteral("O código do grupo tem de ser um número de 1 a 32767."), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, Prompt::tituloPrograma());
        return false;
    }
    // Without a key the row is new and has no previous code. With key 5 and 7 typed, anterior is 5
    // and the group's code 7, so grava knows which group is being changed.
    const std::optional<qint64> anterior = chave.isEmpty() ? std::nullopt : std::optional<qint64>(chave.toLongLong());
    const Grupos::Grupo g{*codigo, nome, Grupos::nomeImagem(pic)};
    const Resultado r = Grupos::grava(m_db, anterior, g, ModMain::ctx().iCodUtil);
    if (!r) {
        Prompt::mostraFalha(r, {QString(), Prompt::tituloPrograma(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return false;
    }
    {
        // The cells take the values just written, and the key moves to the new code: in the
        // example above it becomes 7, so a later save or deletion names the right group.
        const QScopedValueRollback<bool> c(m_aCarregar, true);
        m_modelo->defineValor(linha, GrupoCodigo, QString::number(*codigo));
        m_modelo->defineValor(linha, GrupoImagem, g.pic);
        m_modelo->defineValor(linha, GrupoChave, QString::number(*codigo));
    }
    m_alteradas.remove(linha);
    garanteLinhaNova();
    return true;
}

void FrmGrupos::escolheImagem(int linha)
{
    if (linha < 0 || linha >= m_modelo->rowCount() || !escolheFicheiro)
        return;
    // A chosen picture marks the row without writing it; a cancelled dialog changes nothing.
    const QString escolhido = escolheFicheiro(pastaImagens());
    if (escolhido.isEmpty())
        return;
    const QString nome = Grupos::nomeImagem(escolhido);
    m_modelo->defineValor(linha, GrupoImagem, nome);
    m_alteradas.insert(linha);
    if (linha == m_modelo->rowCount() - 1)
        garanteLinhaNova();
    mostraImagem(nome);
}

void FrmGrupos::mostraLinha(int linha)
{
    if (linha < 0 || linha >= m_modelo->rowCount()) {
        labDoc->clear();
        imGF->clear();
        return;
    }
    labDoc->setText(m_modelo->valor(linha, GrupoNome).toString());
    mostraImagem(m_modelo->valor(linha, GrupoImagem).toString());
}

void FrmGrupos::mostraImagem(const QString& nome)
{
    const QString caminho = Artigos::caminhoImagem(pastaImagens(), nome);
    // With no path or no such file the box is emptied, so that the picture of the previous group
    // does not stay beside this one.
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        imGF->clear();
        return;
    }
    // A file that is no picture leaves the box as it was.
    QPixmap p;
    if (p.load(caminho))
        imGF->setPixmap(p);
}

void FrmGrupos::closeEvent(QCloseEvent* e)
{
    // The row being edited is written as when it is left.
    const int linha = Grid->linhaActual();
    // A refused write keeps the window open so that the row can be corrected; a current row
    // without a mark needs no write.
    if (m_alteradas.contains(linha) && !gravaLinha(linha)) {
        e->ignore();
        return;
    }
    setWindowTitle(QString());
    Janelas::actualizaComandos(this);
    e->accept();
}

void FrmGrupos::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
