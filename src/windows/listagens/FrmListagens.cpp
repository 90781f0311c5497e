/*
 * Runs report layouts kept in a folder, in three tabs: choice of the layout, limits and the
 * finished report. The constructor builds the tabs and buttons and then calls carrega, which lists
 * the layouts and fills the limit boxes. Moving to the last tab, by button or by its header,
 * reaches mudouSeparador, which calls ExecutaMapa with the layout and limits selected at that
 * moment. Editing uses the same folder and the same selected layout. The previous and next buttons
 * depend on the order in which the tab change and their own hiding take place.
 */
#include "windows/listagens/FrmListagens.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/Barras.h"
#include "platform/Processos.h"
#include "platform/relatorios/LayoutXml.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/JanelaListagem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using Barras::px;

FrmListagens::FrmListagens(QSqlDatabase db, QSize principal, QWidget* pai)
    : QWidget(pai)
    , m_db(std::move(db))
    , m_pasta(ModMain::ctx().sErpsDir)
{
    setObjectName(QStringLiteral("FrmListagens"));
    setWindowTitle(QStringLiteral("Outras consultas"));
    auto* v = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    v->addWidget(SSTab1, 1);

    // The layouts.
    auto* t0 = new QWidget(SSTab1);
    auto* v0 = new QVBoxLayout(t0);
    v0->addWidget(new QLabel(QStringLiteral("Mapas:"), t0));
    FileL = new QListWidget(t0);
    FileL->setObjectName(QStringLiteral("FileL"));
    v0->addWidget(FileL, 1);
    CmdEditar = new QPushButton(QStringLiteral("&Editar"), t0);
    CmdEditar->setObjectName(QStringLiteral("CmdEditar"));
    auto* h0 = new QHBoxLayout;
    h0->addWidget(CmdEditar);
    h0->addStretch(1);
    v0->addLayout(h0);
    SSTab1->addTab(t0, QStringLiteral("Selecção de listagem"));

    // The limits: third parties on the left, articles on the right.
    auto* t1 = new QWidget(SSTab1);
    auto* h1 = new QHBoxLayout(t1);
    auto* ter = new QGroupBox(t1);
    auto* gt = new QGridLayout(ter);
    auto* art = new QGroupBox(t1);
    auto* ga = new QGridLayout(art);
    h1->addWidget(ter, 1);
    h1->addWidget(art, 1);
    // The label is created without a parent; adding it to the grid gives it the group box that
    // owns the layout.
    const auto rotulo = [](QGridLayout* g, int linha, const char* texto) {
        g->addWidget(new QLabel(QString::fromUtf8(texto)), linha, 0);
    };
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = new QDateEdit(ter);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    rotulo(gt, 0, "Da data:");
    gt->addWidget(TxtData[0], 0, 1);
    rotulo(gt, 1, "À data:");
    gt->addWidget(TxtData[1], 1, 1);
    CmbTipo = Janelas::caixaFiltro(QStringLiteral("CmbTipo"), ter);
    rotulo(gt, 2, "Tipo terceiro:");
    gt->addWidget(CmbTipo, 2, 1);
    const QStringList ordens{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("País"),
                             QStringLiteral("Zona"), QStringLiteral("Vendedor")};
    CmbOrdemTer = Janelas::caixaFiltro(QStringLiteral("CmbOrdemTer"), ter);
    CmbOrdemTer->addItems(ordens);
    rotulo(gt, 3, "Ordenar por:");
    gt->addWidget(CmbOrdemTer, 3, 1);
    for (int i = 0; i < 2; ++i) {
        TxtCod[i] = new QSpinBox(ter);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        // Wider than a spin box's default maximum of 99, which would otherwise cut down the upper
        // code set below.
        TxtCod[i]->setRange(0, 999999999);
        CmbNome[i] = Janelas::caixaFiltro(QStringLiteral("CmbNome(%1)").arg(i), ter, true);
        rotulo(gt, 4 + i, i == 0 ? "Do terceiro:" : "Ao terceiro:");
        gt->addWidget(TxtCod[i], 4 + i, 1);
        gt->addWidget(CmbNome[i], 4 + i, 2);
    }
    // The ends start far apart, 0 to 99999999 for codes and empty to a run of z for names, so the
    // user narrows the range and does not have to open it.
    TxtCod[1]->setValue(99999999);
    CmbNome[1]->setEditText(QStringLiteral("zzzzzzzzz"));
    // Each row names a pair of labels, an object name and the member array that receives the two
    // boxes. Since par points to the array itself, assigning p.par[i] sets the member.
    const struct {
        const char *de, *ate, *nome;
        QComboBox** par;
    } pares[] = {{"Do vendedor:", "Ao vendedor:", "CmbVend", CmbVend},
                 {"Do país:", "Ao país:", "CmbPais", CmbPais},
                 {"Da zona:", "A zona:", "CmbZona", CmbZona}};
    // Rows 0 to 5 are taken above. Three pairs use rows 6 to 11, which leaves 12 for the currency
    // and 13 for the stretch; a new pair moves the last two down by itself.
    int linha = 6;
    for (const auto& p : pares) {
        for (int i = 0; i < 2; ++i) {
            p.par[i] = Janelas::caixaFiltro(QStringLiteral("%1(%2)").arg(QLatin1String(p.nome)).arg(i), ter);
            rotulo(gt, linha, i == 0 ? p.de : p.ate);
            gt->addWidget(p.par[i], linha++, 1);
        }
    }
    CmbCamb = Janelas::caixaFiltro(QStringLiteral("CmbCamb"), ter);
    rotulo(gt, linha, "Moeda:");
    gt->addWidget(CmbCamb, linha, 1);
    gt->setRowStretch(linha + 1, 1);

    cmbOrdemArt = Janelas::caixaFiltro(QStringLiteral("cmbOrdemArt"), art);
    cmbOrdemArt->addItems(ordens);
    rotulo(ga, 0, "Ordenar por:");
    ga->addWidget(cmbOrdemArt, 0, 1);
    for (int i = 0; i < 2; ++i) {
        TxtArtCod[i] = new QLineEdit(art);
        TxtArtCod[i]->setObjectName(QStringLiteral("TxtArtCod(%1)").arg(i));
        CmbArtNome[i] = Janelas::caixaFiltro(QStringLiteral("CmbArtNome(%1)").arg(i), art, true);
        rotulo(ga, 1 + i, i == 0 ? "Do artigo:" : "Ao artigo:");
        ga->addWidget(TxtArtCod[i], 1 + i, 1);
        ga->addWidget(CmbArtNome[i], 1 + i, 2);
    }
    TxtArtCod[1]->setText(QStringLiteral("zzzzzzzzz"));
    CmbArtNome[1]->setEditText(QStringLiteral("zzzzz"));
    const struct {
        const char *de, *ate, *nome;
        QComboBox** par;
    } paresArt[] = {{"Do grupo:", "Ao grupo:", "CmbGrupo", CmbGrupo},
                    {"Da familia:", "A familia:", "CmbFam", CmbFam},
                    {"Do fornecedor:", "Ao fornecedor:", "CmbFor", CmbFor}};
    // The same counter starts again for the article grid, where rows 0 to 2 are in use: the pairs
    // take 3 to 8 and the stretch goes to 9.
    linha = 3;
    for (const auto& p : paresArt) {
        for (int i = 0; i < 2; ++i) {
            p.par[i] = Janelas::caixaFiltro(QStringLiteral("%1(%2)").arg(QLatin1String(p.nome)).arg(i), art);
            rotulo(ga, linha, i == 0 ? p.de : p.ate);
            ga->addWidget(p.par[i], linha++, 1);
        }
    }
    ga->setRowStretch(linha, 1);
    SSTab1->addTab(t1, QStringLiteral("Definição de limites"));

    // The report.
    auto* t2 = new QWidget(SSTab1);
    auto* v2 = new QVBoxLayout(t2);
    m_rel = new Janelas::JanelaRelatorio(t2);
    v2->addWidget(m_rel, 1);
    CmdEmail = new QPushButton(QStringLiteral("Exportar"), t2);
    CmdEmail->setObjectName(QStringLiteral("CmdEmail"));
    auto* h2 = new QHBoxLayout;
    h2->addWidget(CmdEmail);
    h2->addStretch(1);
    v2->addLayout(h2);
    // The export button is handed to the report widget, so its click is not connected here.
    m_rel->defineExportar(CmdEmail);
    SSTab1->addTab(t2, QStringLiteral("Visualização"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    cmdAnterior = new QPushButton(QStringLiteral("&Anterior"), this);
    cmdAnterior->setObjectName(QStringLiteral("cmdAnterior"));
    cmdSeguinte = new QPushButton(QStringLiteral("&Seguinte"), this);
    cmdSeguinte->setObjectName(QStringLiteral("cmdSeguinte"));
    CmdFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdFechar->setObjectName(QStringLiteral("CmdFechar"));
    botoes->addWidget(cmdAnterior);
    botoes->addWidget(cmdSeguinte);
    botoes->addWidget(CmdFechar);
    v->addLayout(botoes);
    // The first tab is current at the start and has nothing before it.
    cmdAnterior->setVisible(false);

    connect(CmdEditar, &QPushButton::clicked, this, &FrmListagens::CmdEditar_Click);
    connect(cmdSeguinte, &QPushButton::clicked, this, &FrmListagens::cmdSeguinte_Click);
    connect(cmdAnterior, &QPushButton::clicked, this, &FrmListagens::cmdAnterior_Click);
    // Inside an MDI area the parent is the subwindow that frames this widget, and that frame has
    // to be closed; closing the widget alone would leave it behind. Elsewhere the widget closes
    // itself.
    connect(CmdFechar, &QPushButton::clicked, this, [this] {
        if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget()))
            s->close();
        else
            close();
    });
    // Connected after the tabs and buttons exist: adding the first tab already changes the current
    // one, and mudouSeparador uses both buttons.
    connect(SSTab1, &QTabWidget::currentChanged, this, &FrmListagens::mudouSeparador);

    // With a valid size the window follows the main one less a margin, but is not made smaller
    // than px(6000) by px(4500). The default QSize is invalid and gives the fixed size.
    if (principal.isValid())
        resize(std::max(px(6000), principal.width() - px(500)), std::max(px(4500), principal.height() - px(2500)));
    else
        resize(px(15000), px(10500));
    // Comes last because it fills controls created throughout the constructor.
    carrega();
}

// Fills the window from the folder, the context and the database. The layouts and dates come first
// and need no query, so they are in place even when a list below cannot be read and the method
// returns early.
void FrmListagens::carrega()
{
    FileL->addItems(Listagens::layoutsDaPasta(m_pasta));

    const ModMain::Contexto& c = ModMain::ctx();
    const QDate trabalho = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
    // The period starts on the first day of the working month: a working date of 17-05-2024 gives
    // 01-05-2024 to 17-05-2024.
    TxtData[0]->setDate(QDate(trabalho.year(), trabalho.month(), 1));
    TxtData[1]->setDate(trabalho);

    // Puts one list into both boxes of a pair and selects the first entry in one and the last in
    // the other, the widest range. It returns false after showing the message of a failed read, so
    // the caller can stop.
    const auto enche = [this](Listagens::ListaFiltro lista, QComboBox** par) {
        const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, lista);
        if (!r) {
            Prompt::erro(r.mensagem);
            return false;
        }
        for (int i = 0; i < 2; ++i)
            for (const ModBD::EntradaLista& e : *r)
                par[i]->addItem(e.texto, e.codigo);
        if (!r->isEmpty()) {
            par[0]->setCurrentIndex(0);
            par[1]->setCurrentIndex(int(r->size()) - 1);
        }
        return true;
    };
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro);
    if (!tipos) {
        Prompt::erro(tipos.mensagem);
        return;
    }
    for (const ModBD::EntradaLista& e : *tipos)
        CmbTipo->addItem(e.texto);
    // The currencies are optional here: a failed read leaves the box empty and the loading goes
    // on.
    const ResultadoDe<ModBD::Lista> moedas = Listagens::leLista(m_db, Listagens::ListaFiltro::Moedas);
    if (moedas)
        for (const ModBD::EntradaLista& e : *moedas) {
            CmbCamb->addItem(e.texto, e.codigo);
            // The currency active in the context is preselected by its code, not by its text.
            if (e.codigo == c.byMoedaActiva)
                CmbCamb->setCurrentIndex(CmbCamb->count() - 1);
        }
    // The || stops at the first list that fails, so the user gets one message and the remaining
    // lists are not read.
    if (!enche(Listagens::ListaFiltro::Paises, CmbPais) || !enche(Listagens::ListaFiltro::Vendedores, CmbVend)
        || !enche(Listagens::ListaFiltro::Zonas, CmbZona))
        return;
    CmbOrdemTer->setCurrentIndex(0);
    cmbOrdemArt->setCurrentIndex(0);
    if (CmbTipo->count() > 0)
        CmbTipo->setCurrentIndex(0);
}

// A list can have a current item that is not selected, so both are tested. Without a selected
// layout the result is an empty string, which goes on to the callers.
QString FrmListagens::layoutEscolhido() const
{
    const QListWidgetItem* i = FileL->currentItem();
    return i && i->isSelected() ? i->text() : QString();
}

Listagens::LimitesListagem FrmListagens::limites() const
{
    Listagens::LimitesListagem l;
    l.de = TxtData[0]->date();
    l.ate = TxtData[1]->date();
    l.tipo = CmbTipo->currentText();
    l.porNome = CmbOrdemTer->currentIndex() > 0;
    l.doCodigo = TxtCod[0]->value();
    l.aoCodigo = TxtCod[1]->value();
    l.doNome = CmbNome[0]->currentText();
    l.aoNome = CmbNome[1]->currentText();
    return l;
}

// The layout and limits are read anew on each call, so returning to the limits and coming back to
// the report tab runs it with the changed values.
void FrmListagens::ExecutaMapa()
{
    m_rel->corre(Listagens::relatorioExterno(m_db, m_pasta, layoutEscolhido(), limites(), Movimentos::valoresLayoutDe(ModMain::ctx())));
}

void FrmListagens::CmdEditar_Click()
{
    JanelasDocumentos::editaLayoutDaPasta(m_pasta, layoutEscolhido());
}

// Runs for each change of tab, whether it comes from the buttons or from a click on a tab header.
// It shows both buttons, and the click handlers hide one again afterwards if an end was reached.
void FrmListagens::mudouSeparador(int i)
{
    cmdSeguinte->setVisible(true);
    cmdAnterior->setVisible(true);
    if (i == 2)
        ExecutaMapa();
}

// setCurrentIndex calls mudouSeparador before it returns, and that shows both buttons, so the
// hiding must come after it. From tab 1, the change to 2 shows the buttons and runs the report,
// and then "Seguinte" is hidden.
void FrmListagens::cmdSeguinte_Click()
{
    const int i = SSTab1->currentIndex();
    // A click on the last tab's header leaves this button visible, so the end is checked here as
    // well.
    if (i >= 2)
        return;
    SSTab1->setCurrentIndex(i + 1);
    cmdSeguinte->setVisible(i + 1 != 2);
}

// The mirror of cmdSeguinte_Click, with the same order of steps: from tab 1 the change to 0 shows
// both buttons and then "Anterior" is hidden; from tab 2 to 1 both stay visible.
void FrmListagens::cmdAnterior_Click()
{
    const int i = SSTab1->currentIndex();
    if (i <= 0)
        return;
    SSTab1->setCurrentIndex(i - 1);
    cmdAnterior->setVisible(i - 1 != 0);
}
