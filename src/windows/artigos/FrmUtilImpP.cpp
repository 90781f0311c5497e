/*
 * Builds the modal dialog that copies prices for one article family from another database file,
 * and runs that import. A run goes through Executa, from the button or F5: it checks the number
 * boxes, the permission, the family and the margin, opens the file named in the path box, asks for
 * confirmation and only then calls ImportacaoPrecos::importa. The outcome fills a grid model owned
 * by the dialog, and the lines about prices left out go into a closing message. The database
 * handle and the background texture are taken once, in the constructor.
 */
#include "windows/artigos/FrmUtilImpP.h"

#include "data/artigos/ImportacaoPrecos.h"
#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"
#include "windows/artigos/JanelasPrecos.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTituloImportacao = QStringLiteral("Importação preços");
// How many of the prices that were not imported the closing message names.
constexpr int kLinhasMensagem = 20;

// Executa fills its rows by position in this same order (code, name, purchase price, two selling
// prices), so a column added or moved here needs the same change there.
QList<Grelhas::Coluna> colunasImportacao()
{
    using Grelhas::TipoColuna;
    const QString f = QStringLiteral("0.00");
    return {{QStringLiteral("Artigo"), QStringLiteral("Artigo"), TipoColuna::Texto, {}, {}, {}, false},
            {QStringLiteral("Nome"), QStringLiteral("Nome"), TipoColuna::Texto, {}, {}, {}, false},
            {QStringLiteral("PC"), QStringLiteral("P.C."), TipoColuna::Numero, f, {}, {}, false},
            {QStringLiteral("PVP"), QStringLiteral("P.V.P."), TipoColuna::Numero, f, {}, {}, false},
            {QStringLiteral("PV30D"), QStringLiteral("P.V.30D"), TipoColuna::Numero, f, {}, {}, false}};
}

// An absent price becomes an invalid QVariant instead of a number, which keeps "no price" apart
// from a price of 0.
QVariant valorOuNulo(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

FrmUtilImpP::FrmUtilImpP(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilImpP"));
    setWindowTitle(kTituloImportacao);
    setModal(true);

    txtCmd = new QLineEdit(this);
    txtCmd->setObjectName(QStringLiteral("txtCmd"));
    CmdBox = new QPushButton(QStringLiteral("..."), this);
    CmdBox->setObjectName(QStringLiteral("CmdBox"));
    CmdBox->setFixedWidth(32);
    CmbFamilia = new QComboBox(this);
    CmbFamilia->setObjectName(QStringLiteral("CmbFamilia"));
    CmbFamilia->addItem(QString(), 0);
    if (const auto familias = ImportacaoPrecos::familias(m_db)) {
        for (const ImportacaoPrecos::Familia& f : *familias)
            CmbFamilia->addItem(f.texto, f.codigo);
    } else {
        JanelasPrecos::mostraFalha(OperacoesPrecos::falha(familias));
    }
    // Sorting is by the visible text. Each family's code travels with its entry as item data, so
    // currentData() in Executa still gives the right code after the reordering.
    CmbFamilia->model()->sort(0);
    // Adding the first entry to an empty combo box selects it. Clearing the selection makes
    // Executa stop at its family message until the user picks an entry.
    CmbFamilia->setCurrentIndex(-1);
    txtMargem = new QLineEdit(this);
    txtMargem->setObjectName(QStringLiteral("txtMargem"));
    txtMargem->setAlignment(Qt::AlignRight);
    txtMargem->setFixedWidth(80);
    // A margin of 0 up to less than 100 percent.
    Controlos::fazCaixaNumero(txtMargem, Controlos::formatoPercentagem(99.99));

    CmdExe = new QPushButton(QStringLiteral("&Executar"), this);
    CmdExe->setObjectName(QStringLiteral("CmdExe"));
    CmdExe->setCursor(Qt::PointingHandCursor);
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(colunasImportacao());
    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid only borrows the model. m_modelo keeps the ownership, which is why the destructor
    // has to detach it.
    Grid->defineModelo(m_modelo.get());
    // The rows of one run, never filtered.
    Grid->linhaFiltros()->hide();
    // Column 1 is the article name, which takes the width the other columns leave over.
    Grid->tabela()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Base de dados:"), this), 0, 0);
    auto* caminho = new QHBoxLayout;
    caminho->addWidget(txtCmd, 1);
    caminho->addWidget(CmdBox);
    campos->addLayout(caminho, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Família de artigos:"), this), 1, 0);
    campos->addWidget(CmbFamilia, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Margem:"), this), 2, 0);
    auto* margem = new QHBoxLayout;
    margem->addWidget(txtMargem);
    margem->addStretch();
    campos->addLayout(margem, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(PBar, 1);
    botoes->addWidget(CmdExe);
    botoes->addWidget(CmdClose);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(Grid, 1);
    resize(640, 480);

    connect(CmdBox, &QPushButton::clicked, this, &FrmUtilImpP::CmdBox_Click);
    connect(CmdExe, &QPushButton::clicked, this, &FrmUtilImpP::Executa);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::close);
    // A typed full stop is the decimal comma; a pasted text reads as every number box reads it.
    Teclas::virgulaDecimal(txtMargem);
    // Default chooser, which defineEscolhaFicheiro can replace. getOpenFileName returns an empty
    // string on cancel, and CmdBox_Click relies on that.
    m_escolhe = [](QWidget* p) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Abrir ficheiro..."), QString(),
                                            QStringLiteral("Base de dados (*.db);;Todos os ficheiros (*)"));
    };
}

FrmUtilImpP::~FrmUtilImpP()
{
    // m_modelo is destroyed as soon as this body ends, while Grid, a child widget, lives on until
    // the QWidget base destructor deletes it. Without this call the grid would outlive a model it
    // still points to.
    Grid->defineModelo(nullptr);
}

void FrmUtilImpP::CmdBox_Click()
{
    const QString escolhido = m_escolhe ? m_escolhe(this) : QString();
    if (!escolhido.isEmpty())
        m_ultimoFicheiro = escolhido;
    // Cancelling after an earlier choice puts that file back.
    if (!m_ultimoFicheiro.isEmpty())
        txtCmd->setText(m_ultimoFicheiro);
}

// Each check returns early with its own message, and nothing is handed to importa before the
// confirmation. The path is read from the text box, so a typed path works as well as a chosen one.
void FrmUtilImpP::Executa()
{
    if (!Controlos::numerosProntos(this))
        return;
    // The same user value serves the permission check here and the import below.
    const OperacoesPrecos::Utilizador u = JanelasPrecos::utilizadorActual();
    if (const auto p = OperacoesPrecos::verificaPermissao(m_db, u); !p) {
        JanelasPrecos::mostraFalha(p);
        return;
    }
    if (CmbFamilia->currentIndex() < 0) {
        Prompt::aviso(QStringLiteral("Escolha a família de artigos."), kTituloImportacao);
        return;
    }
    const std::optional<double> margem = Controlos::numeroDe(txtMargem);
    if (!margem || !ImportacaoPrecos::margemValida(*margem)) {
        Prompt::aviso(QStringLiteral("A margem tem de ser maior ou igual a 0 e menor que 100!"), kTituloImportacao);
        return;
    }
    // Opening comes before the question, so a path that cannot be opened is reported without
    // asking the user to confirm anything. The object stays in scope until the end of the method,
    // which covers the whole import that reads through bd().
    auto base = ImportacaoPrecos::BaseExterna::abre(txtCmd->text());
    if (!base) {
        Prompt::mostraFalha(base, {QString(), kTituloImportacao, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    if (!Prompt::confirma(QStringLiteral("Deseja alterar os preços dos artigos da família '") + CmbFamilia->currentText()
                              + QStringLiteral("' com os preços da base de dados escolhida?"),
                          kTituloImportacao))
        return;

    // Override cursors are stacked, so this call needs exactly one restore. It comes straight
    // after the import and before the result is tested, so that no message box appears under the
    // wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportacaoPrecos::Desfecho r =
        ImportacaoPrecos::importa(m_db, (*base)->bd(), CmbFamilia->currentData().toInt(), *margem, u,
                                  JanelasPrecos::progressoEm(PBar));
    QApplication::restoreOverrideCursor();
    // After a failure the grid is left as it was, still showing the rows of the last successful
    // run, if there was one.
    if (!r) {
        JanelasPrecos::mostraFalha(r);
        return;
    }
    std::vector<QVariantList> linhas;
    for (const ImportacaoPrecos::Linha& a : r.artigos)
        linhas.push_back({a.codigo, a.nome, valorOuNulo(a.precoCompra), valorOuNulo(a.preco1), valorOuNulo(a.preco2)});
    // One empty row closes the list, so the model gets one row more than there are articles: 12
    // articles give 13 rows, and none gives a single blank row.
    linhas.push_back({});
    m_modelo->defineLinhas(std::move(linhas));

    if (!r.linhas.isEmpty()) {
        // With 23 lines the message names the first 20 and ends with "... e mais 3."; with 20 or
        // fewer it names them all and adds nothing.
        QStringList texto = r.linhas.mid(0, kLinhasMensagem);
        if (r.linhas.size() > kLinhasMensagem)
            texto << QStringLiteral("... e mais %1.").arg(r.linhas.size() - kLinhasMensagem);
        const QString cabeca = r.recusados > 0
            ? QStringLiteral("Alguns preços não foram importados (%1 não eram preços válidos):\n").arg(r.recusados)
            : QStringLiteral("Alguns preços não foram importados:\n");
        Prompt::mensagem(cabeca + texto.join(QLatin1Char('\n')),
                         Prompt::Botoes::Ok, Prompt::Icone::Informacao, kTituloImportacao);
    }
}

void FrmUtilImpP::keyPressEvent(QKeyEvent* e)
{
    // F5 is consumed here, while other keys go on to QDialog, which handles Escape and Enter.
    if (e->key() == Qt::Key_F5) {
        Executa();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmUtilImpP::resizeEvent(QResizeEvent* e)
{
    // The background is painted again at each new size, from the texture loaded in the
    // constructor.
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
