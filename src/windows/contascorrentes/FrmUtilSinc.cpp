/*
 * Checks a period and a range of third parties for discrepancies in their current accounts, lists
 * them, and corrects the rows the user selects. A check builds a new query model, installs it in
 * the grid and remembers the mode it ran in; correcting and printing work on that stored list, not
 * on what the filters show at the time. The visible combo of type names and a hidden one of
 * abbreviations run row by row in parallel, and the abbreviation is what the queries receive.
 */
#include "windows/contascorrentes/FrmUtilSinc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/ConsultaGrelha.h"
#include "data/terceiros/TiposTerceiro.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/Controlos.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Barras::px;
using namespace SincronizacaoContas;

// What the window's frame adds to its client area, in twips: the design size is that of the
// whole window.
constexpr int kMolduraSincLargura = 120;
constexpr int kMolduraSincAltura = 510;

// A small printer, the picture of the print button.
QPixmap imagemImpressora()
{
    QPixmap p(28, 28);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1.2));
    g.setBrush(Qt::white);
    // The coordinates end in .5 to put the pen on the middle of a pixel, which keeps the straight
    // edges crisp under antialiasing. Later shapes cover earlier ones, so the body hides the foot
    // of the upper sheet.
    g.drawRect(QRectF(8.5, 2.5, 11, 8));             // the sheet going in
    g.setBrush(QColor(150, 150, 150));
    g.drawRoundedRect(QRectF(2.5, 10.5, 23, 10), 2, 2);   // the body
    g.setBrush(Qt::white);
    g.drawRect(QRectF(7.5, 16.5, 13, 9));            // the sheet coming out
    g.drawLine(QPointF(10, 20), QPointF(18, 20));
    g.drawLine(QPointF(10, 23), QPointF(16, 23));
    g.setBrush(QColor(40, 170, 60));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QPointF(21.5, 13.5), 1.2, 1.2);
    return p;
}

QLabel* rotuloSinc(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

} // namespace

FrmUtilSinc::FrmUtilSinc(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilSinc"));
    setWindowTitle(QStringLiteral("Sincronizar contas correntes"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Data[0] = new QDateEdit(this);
    Data[1] = new QDateEdit(this);
    for (int i = 0; i < 2; ++i) {
        Data[i]->setObjectName(QStringLiteral("Data%1").arg(i));
        Data[i]->setCalendarPopup(true);
        Data[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        Data[i]->setMinimumWidth(px(1215));
    }
    CmbCli2 = new QComboBox(this);
    CmbCli2->setObjectName(QStringLiteral("CmbCli2"));
    CmbCli2->setMinimumWidth(px(2520));
    // Holds the abbreviation of each type at the same row as its name in CmbCli2. It is not shown,
    // and its current row follows the visible combo.
    CmbCli = new QComboBox(this);
    CmbCli->setObjectName(QStringLiteral("CmbCli"));
    CmbCli->hide();
    txtCod1 = new QLineEdit(this);
    txtCod1->setObjectName(QStringLiteral("txtCod1"));
    txtCod1->setAlignment(Qt::AlignRight);
    txtCod1->setFixedWidth(px(1080));
    Controlos::fazCaixaNumero(txtCod1, Controlos::textoMaiorCodigo());
    picProcuraTer = new QToolButton(this);
    picProcuraTer->setObjectName(QStringLiteral("picProcuraTer"));
    picProcuraTer->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    picProcuraTer->setAutoRaise(true);
    picProcuraTer->setToolTip(QStringLiteral("Procurar terceiro"));
    picProcuraTer->setCursor(Qt::PointingHandCursor);
    txtCod2 = new QLineEdit(this);
    txtCod2->setObjectName(QStringLiteral("txtCod2"));
    txtCod2->setAlignment(Qt::AlignRight);
    txtCod2->setFixedWidth(px(1125));
    Controlos::fazCaixaNumero(txtCod2, Controlos::textoMaiorCodigo());
    cmbTipoDoc = new QComboBox(this);
    cmbTipoDoc->setObjectName(QStringLiteral("cmbTipoDoc"));
    cmbTipoDoc->addItems({QStringLiteral("Facturas"), QStringLiteral("Recibos")});
    cmbTipoDoc->setMinimumWidth(px(1635));

    CmdVerifica = new QPushButton(QStringLiteral("Verifica"), this);
    CmdVerifica->setObjectName(QStringLiteral("CmdVerifica"));
    CmdVerifica->setMinimumSize(px(1185), px(420));
    cmdCorrige = new QPushButton(QStringLiteral("Corrige seleccionados"), this);
    cmdCorrige->setObjectName(QStringLiteral("cmdCorrige"));
    cmdCorrige->setMinimumSize(px(1185), px(420));
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setIcon(QIcon(imagemImpressora()));
    imgPrint->setIconSize(QSize(28, 28));
    imgPrint->setAutoRaise(true);
    imgPrint->setToolTip(QStringLiteral("Imprimir a lista"));
    imgPrint->setCursor(Qt::PointingHandCursor);

    Grid1 = new Grelhas::Grelha(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // Several rows can be marked, as cmdCorrige_Click corrects the whole selection in one request.
    Grid1->defineSeleccaoMultipla(true);

    // The filters: period, type of third party and codes, kind of documents.
    auto* filtros = new QGridLayout;
    filtros->setHorizontalSpacing(px(90));
    filtros->addWidget(rotuloSinc(QStringLiteral("Label1"), QStringLiteral("Da data:"), this), 0, 0);
    filtros->addWidget(Data[0], 0, 1);
    filtros->addWidget(rotuloSinc(QStringLiteral("Label2"), QString::fromUtf8("À data:"), this), 1, 0);
    filtros->addWidget(Data[1], 1, 1);
    filtros->addItem(new QSpacerItem(px(120), 0), 0, 2);
    filtros->addWidget(rotuloSinc(QStringLiteral("Label6"), QStringLiteral("Tipo terceiro:"), this), 0, 3);
    filtros->addWidget(CmbCli2, 0, 4);
    filtros->addWidget(rotuloSinc(QStringLiteral("Label7"), QStringLiteral("Do Terceiro:"), this), 1, 3);
    auto* codigos = new QHBoxLayout;
    codigos->setSpacing(2);
    codigos->addWidget(txtCod1);
    codigos->addWidget(picProcuraTer);
    codigos->addWidget(txtCod2);
    codigos->addStretch();
    filtros->addLayout(codigos, 1, 4);
    filtros->addItem(new QSpacerItem(px(120), 0), 0, 5);
    filtros->addWidget(rotuloSinc(QStringLiteral("Label8"), QStringLiteral("Docs tipo:"), this), 0, 6);
    filtros->addWidget(cmbTipoDoc, 0, 7);
    // Column 8 holds nothing and takes the spare width, so the filters stay together on the left
    // when the window grows.
    filtros->setColumnStretch(8, 1);

    auto* comandos = new QHBoxLayout;
    comandos->addWidget(CmdVerifica);
    comandos->addWidget(cmdCorrige);
    comandos->addSpacing(px(90));
    comandos->addWidget(imgPrint);
    comandos->addSpacing(px(300));
    Label3 = rotuloSinc(QStringLiteral("Label3"), QStringLiteral("Discrepancias encontradas:"), this);
    comandos->addWidget(Label3, 0, Qt::AlignBottom);
    comandos->addStretch();

    // The list takes the rest of the window and follows its edges.
    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(px(120), px(90), px(45), px(45));
    janela->addLayout(filtros);
    janela->addSpacing(px(60));
    janela->addLayout(comandos);
    janela->addWidget(Grid1, 1);

    // The design's client area is 9075 - 120 = 8955 by 4920 - 510 = 4410 twips. The width grows to
    // what the layout asks for when the texts need more, which is why this comes after the layouts
    // are built.
    resize(std::max(px(9075 - kMolduraSincLargura), sizeHint().width()), px(4920 - kMolduraSincAltura));

    // Opening: the types of third party, the first one chosen; the period from the first day of
    // the working date's month to the working date; every code; the invoices.
    carregaTipos();
    const QDate hoje = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    // With a working date of 17-05-2024 the period runs from 01-05-2024 to 17-05-2024; on the
    // first of a month it is that single day.
    Data[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
    Data[1]->setDate(hoje);
    txtCod1->setText(QStringLiteral("0"));
    txtCod2->setText(QStringLiteral("99999999"));
    cmbTipoDoc->setCurrentIndex(0);

    // Keeps the hidden abbreviation on the row of the name chosen. Connected after the first load,
    // during which carregaTipos sets both rows itself.
    connect(CmbCli2, &QComboBox::currentIndexChanged, this, [this](int i) { CmbCli->setCurrentIndex(i); });
    // The lower code is copied to the upper one at each change: typing 12 gives the range 12 to
    // 12, and a wider one needs the upper code entered afterwards. The opening values above are
    // set before this link exists.
    connect(txtCod1, &QLineEdit::textChanged, this, [this](const QString& t) { txtCod2->setText(t); });
    connect(picProcuraTer, &QToolButton::clicked, this, &FrmUtilSinc::picProcuraTer_Click);
    connect(CmdVerifica, &QPushButton::clicked, this, &FrmUtilSinc::CmdVerifica_Click);
    connect(cmdCorrige, &QPushButton::clicked, this, &FrmUtilSinc::cmdCorrige_Click);
    connect(imgPrint, &QToolButton::clicked, this, &FrmUtilSinc::imgPrint_Click);
}

FrmUtilSinc::~FrmUtilSinc()
{
    // The model is a member and is destroyed before the grid, which is a child widget that goes
    // with the base class. Detaching it here keeps the grid from holding a model that is gone.
    Grid1->defineModelo(nullptr);
}

QString FrmUtilSinc::tituloImpressao()
{
    return QString::fromUtf8("Lista de inconsistências com contas correntes");
}

QString FrmUtilSinc::textoRecibos()
{
    return QString::fromUtf8("A correcção de recibos ainda não foi implementada!");
}

// Refills both combos in one loop over one result, which is what keeps their rows aligned; adding,
// skipping or sorting entries in one of them alone would pair a name with another type's
// abbreviation.
void FrmUtilSinc::carregaTipos()
{
    CmbCli->clear();
    CmbCli2->clear();
    QString erro;
    const auto tipos = TiposTerceiro::lista(m_db, &erro, TiposTerceiro::Ordem::Abreviatura);
    // After a failed read both combos stay empty, so a check would then run with an empty type.
    if (!tipos) {
        Prompt::erro(erro);
        return;
    }
    for (const TiposTerceiro::Linha& t : *tipos) {
        CmbCli->addItem(t.abrv);
        CmbCli2->addItem(t.nome);
    }
    // Both rows are set explicitly, as the link between the combos is not yet made when the
    // constructor calls this.
    if (CmbCli2->count() > 0) {
        CmbCli2->setCurrentIndex(0);
        CmbCli->setCurrentIndex(0);
    }
}

// Searches among third parties of the chosen type. Writing the code found to the first box also
// sets the second through their link, so the next check covers that one third party. A cancelled
// search, or a code that is not a positive number, changes nothing.
void FrmUtilSinc::picProcuraTer_Click()
{
    const std::optional<Janelas::Escolha> e = FrmLocaliza::escolheTerceiro(m_db, CmbCli->currentText(), this);
    if (e && e->codigo.toLongLong() > 0)
        txtCod1->setText(QString::number(e->codigo.toLongLong()));
}

void FrmUtilSinc::CmdVerifica_Click()
{
    PedidoVerificacao p;
    // The second entry means receipts; any other state, no selection included, is taken as
    // invoices.
    p.modo = cmbTipoDoc->currentIndex() == 1 ? Modo::Recibos : Modo::Facturas;
    p.de = Data[0]->date();
    p.ate = Data[1]->date();
    p.sTipoTer = CmbCli->currentText();
    p.lCodDe = ModMain::valorInicial(txtCod1->text());
    p.lCodAte = ModMain::valorInicial(txtCod2->text());

    const ListaVerificacao l = lista(p);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    // Bounded by both counts, so neither a description without a column in the result nor a column
    // without a description is reached.
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, l.colunas.at(i));
    modelo->recarrega();
    // The grid gets the new model before the assignment below destroys the previous one; in the
    // reverse order it would for a moment point to a deleted model.
    Grid1->defineModelo(modelo.get());
    m_modelo = std::move(modelo);
    // Stored with the list, because the user may change the kind of documents afterwards while the
    // old rows are still shown.
    m_modoVerificado = p.modo;
    // Hidden from view but still in the model, where cmdCorrige_Click reads the key of each
    // selected row.
    Grid1->ocultaColuna(ColChave);
    Grid1->ocultaColuna(ColLinha);
    // The widths of the design, wider where the rows read need it.
    QTableView* t = Grid1->tabela();
    for (int i = 0; i < l.larguras.size(); ++i)
        if (l.larguras.at(i) > 0) {
            // The column is first fitted to its contents, so that columnWidth below returns the
            // measured width and the larger of that and the design's width wins. A design width of
            // zero or less leaves the column alone.
            t->resizeColumnToContents(i);
            t->setColumnWidth(i, std::max(px(l.larguras.at(i)), t->columnWidth(i)));
        }
    // Looked at after the model is installed, so a failed check also replaces the previous list
    // and its mode.
    if (!m_modelo->erro().isEmpty())
        Prompt::erro(QString::fromUtf8("Não foi possível verificar as contas correntes.\n\n") + m_modelo->erro());
}

void FrmUtilSinc::cmdCorrige_Click()
{
    // Nothing to correct before a check.
    if (!m_modelo || !m_modoVerificado)
        return;
    // The mode of the list shown, whatever the list of modes shows now.
    if (*m_modoVerificado == Modo::Recibos) {
        Prompt::mensagem(textoRecibos(), Prompt::Botoes::Ok, Prompt::Icone::Informacao);
        return;
    }
    const QList<int> linhas = Grid1->linhasSeleccionadas();
    if (linhas.isEmpty())
        return;

    const ModMain::Contexto& c = ModMain::ctx();
    PedidoCorreccao p;
    // Turns the selected row numbers, which mean something in this model alone, into the records'
    // keys, so the correction does not depend on positions in the list.
    for (int linha : linhas)
        p.chaves << m_modelo->valor(linha, ColChave);
    p.iCodUtil = c.iCodUtil;
    p.bChavesGuid = c.bUseGUID;
    const ResultadoCorreccao r = corrige(m_db, p);
    // A failed correction is reported and ends here; the message below is for one that went
    // through but has something to tell, and an empty text means there is nothing.
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // The list stays as it was: the rows corrected leave it at the next check.
    if (const QString t = textoCorreccao(r, r.dDataFecho); !t.isEmpty())
        Prompt::mensagem(t, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
}

// Prints the list of the last check, even if the filters have changed since; before the first
// check there is no model and the click does nothing.
void FrmUtilSinc::imgPrint_Click()
{
    if (!m_modelo)
        return;
    Janelas::imprimeGrelha(this, Grid1, tituloImpressao(), preparaImpressora);
}

// The background is painted again for each new size, from the texture loaded once at construction,
// after the base class has handled the event.
void FrmUtilSinc::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
