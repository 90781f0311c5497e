/*
 * Collects the limits and options of a price list and prepares it either as the built-in report or
 * through an external layout, depending on whether txtRPX holds a name. CmbListar decides which of
 * three overlaid pairs of range controls is shown, and filtro() reads the pair by the same index,
 * so the two must change together. The constructor connects the signals, then Carrega fills the
 * lists and restores the saved layout name, and closing the window saves that name again. Article
 * searches share one search window, held in m_locArt and closed along with this one.
 */
#include "windows/listagens/FrmPreco.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/DiarioTerceiros.h"
#include "data/listagens/ListasFiltro.h"
#include "data/listagens/MovimentosArtigos.h"
#include "windows/dialogos/FrmLocArt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QComboBox* comboPreco(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

} // namespace

// An invalid trabalho falls back to the working date of the application context. The chosen date
// is used by prepara for external layouts; the built-in report gets its dates through filtro().
FrmPreco::FrmPreco(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QString::fromUtf8("Preçario"), principal, 375, 1890, pai)
    , m_db(std::move(db))
    , m_trabalho(trabalho.isValid() ? trabalho : ModMain::ctx().dDataTrabalho)
{
    setObjectName(QStringLiteral("FrmPreco"));
    QWidget* p = painel();
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);

    CmbListar = comboPreco(QStringLiteral("CmbListar"), p);
    // The order is relied on elsewhere: the index is cast to ListaPrecario, 0 shows the code
    // boxes, 1 the names, and 2 and 3 share the families.
    CmbListar->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("Família/Código"),
                         QString::fromUtf8("Família/Descrição")});
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), p), 0, 0);
    g->addWidget(CmbListar, 0, 1);
    // The three kinds of range lie on one another: the listing shows its own.
    for (int i = 0; i < 2; ++i) {
        Label5[i] = new QLabel(p);
        Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
        TxtCod[i] = new QLineEdit(p);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        CmdCod[i] = new QPushButton(QStringLiteral("..."), p);
        CmdCod[i]->setObjectName(QStringLiteral("CmdCod(%1)").arg(i));
        CmdCod[i]->setMaximumWidth(30);
        CmbNome[i] = comboPreco(QStringLiteral("CmbNome(%1)").arg(i), p);
        CmbNome[i]->setEditable(true);
        // Without NoInsert, Enter would add the typed text to the list as if it were an article
        // name.
        CmbNome[i]->setInsertPolicy(QComboBox::NoInsert);
        // Both the combo and its line edit are watched, since either can receive the key;
        // eventFilter consumes it at the first, so one press makes one search.
        CmbNome[i]->installEventFilter(this);
        CmbNome[i]->lineEdit()->installEventFilter(this);
        CmbFam[i] = comboPreco(QStringLiteral("CmbFam(%1)").arg(i), p);
        // The three kinds of range sit in one row layout. Hidden widgets take no space in it, so
        // the visible kind fills the whole width.
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(TxtCod[i], 1);
        h->addWidget(CmdCod[i]);
        h->addWidget(CmbNome[i], 1);
        h->addWidget(CmbFam[i], 1);
        g->addWidget(Label5[i], 1 + i, 0);
        g->addLayout(h, 1 + i, 1);
        registaCampo(QStringLiteral("TxtCod(%1)").arg(i), TxtCod[i]);
    }
    txtRPX = new QLineEdit(p);
    txtRPX->setObjectName(QStringLiteral("txtRPX"));
    cmdSelect = new QPushButton(QStringLiteral("..."), p);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setMaximumWidth(30);
    auto* formato = new QHBoxLayout;
    formato->addWidget(txtRPX, 1);
    formato->addWidget(cmdSelect);
    g->addWidget(new QLabel(QStringLiteral("Formato ext"), p), 3, 0);
    g->addLayout(formato, 3, 1);

    TxtDes = new QLineEdit(QString::fromUtf8("Preçário"), p);
    TxtDes->setObjectName(QStringLiteral("TxtDes"));
    g->addWidget(new QLabel(QString::fromUtf8("Título:"), p), 0, 2);
    g->addWidget(TxtDes, 0, 3);
    for (int i = 0; i < 3; ++i) {
        CKP[i] = new QCheckBox(QStringLiteral("Preço %1").arg(i + 1), p);
        CKP[i]->setObjectName(QStringLiteral("CKP(%1)").arg(i));
        // These texts go to the filter as the titles of the three prices, independently of the
        // tick boxes, and are limited to eight characters; the default "Preço 1" uses seven.
        TxtP[i] = new QLineEdit(QStringLiteral("Preço %1").arg(i + 1), p);
        TxtP[i]->setObjectName(QStringLiteral("TxtP(%1)").arg(i));
        TxtP[i]->setMaxLength(8);
        g->addWidget(CKP[i], 1 + i, 2);
        g->addWidget(TxtP[i], 1 + i, 3);
    }
    CKIVA = new QCheckBox(QString::fromUtf8("Preços com I.V.A."), p);
    CKIVA->setObjectName(QStringLiteral("CKIVA"));
    g->addWidget(CKIVA, 0, 4, 1, 2);
    CImp = new QCheckBox(QString::fromUtf8("Data de impressão"), p);
    CImp->setObjectName(QStringLiteral("CImp"));
    CImp->setChecked(true);
    g->addWidget(CImp, 1, 4, 1, 2);
    CmbCamb = comboPreco(QStringLiteral("CmbCamb"), p);
    g->addWidget(new QLabel(QString::fromUtf8("Câmbios:"), p), 2, 4);
    g->addWidget(CmbCamb, 3, 4, 1, 2);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 1);

    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    // The end of the code range follows its start, typed or chosen.
    connect(TxtCod[0], &QLineEdit::textChanged, TxtCod[1], &QLineEdit::setText);
    for (int i = 0; i < 2; ++i)
        connect(CmdCod[i], &QPushButton::clicked, this, [this, i] { CmdCod_Click(i); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });

    // Comes after all controls exist and are connected, because Carrega fills them and sets the
    // first selection.
    Carrega();
    defineVer([this] { return prepara(); });
}

// The three reads are independent: each failure is reported on its own and the rest still loads,
// so the window can open with some lists empty.
void FrmPreco::Carrega()
{
    const ResultadoDe<ModBD::Lista> familias = Listagens::leLista(m_db, Listagens::ListaFiltro::Familias);
    if (familias) {
        // Both family lists receive the same entries in the same order, so the first entry of one
        // and the last of the other span them all.
        for (QComboBox* c : CmbFam)
            for (const ModBD::EntradaLista& e : *familias)
                c->addItem(e.texto, e.codigo);
    } else {
        Prompt::mostraFalha(familias);
    }
    const ResultadoDe<ModBD::Lista> moedas = Listagens::leMoedas(m_db);
    if (moedas)
        for (const ModBD::EntradaLista& e : *moedas)
            CmbCamb->addItem(e.texto, e.codigo);
    else
        Prompt::mostraFalha(moedas);

    CmbListar->setCurrentIndex(0);
    // The list is normally at index 0 as soon as it has items, so the line above may emit nothing.
    // This call makes sure that just one kind of range is visible and that the labels have text.
    CmbListar_Click();
    CmbFam[0]->setCurrentIndex(CmbFam[0]->count() > 0 ? 0 : -1);
    // With 12 families the range opens from index 0 to 11. With none, count() - 1 gives -1, which
    // is Qt's value for no selection.
    CmbFam[1]->setCurrentIndex(CmbFam[1]->count() - 1);
    CmbCamb->setCurrentIndex(CmbCamb->count() > 0 ? 0 : -1);
    const ResultadoDe<QString> guardado = ModBD::LeParametro(QString::fromLatin1(Listagens::kParametroFormatoPrecario));
    if (guardado)
        txtRPX->setText(Listagens::nomeFormato(*guardado));
    else
        Prompt::mostraFalha(guardado);
}

// Shows the pair of controls for the chosen order and renames the two labels to match. Hidden
// pairs keep their contents, so going back to an earlier order brings its limits back.
void FrmPreco::CmbListar_Click()
{
    const int k = CmbListar->currentIndex();
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(k == 0);
        CmdCod[i]->setVisible(k == 0);
        CmbNome[i]->setVisible(k == 1);
        CmbFam[i]->setVisible(k >= 2);
    }
    if (k == 0) {
        Label5[0]->setText(QString::fromUtf8("Do código:"));
        Label5[1]->setText(QString::fromUtf8("Ao código:"));
    } else if (k == 1) {
        Label5[0]->setText(QStringLiteral("Do nome:"));
        Label5[1]->setText(QStringLiteral("Ao nome:"));
    } else {
        Label5[0]->setText(QString::fromUtf8("Da família:"));
        Label5[1]->setText(QString::fromUtf8("À família:"));
    }
}

void FrmPreco::CmdCod_Click(int i)
{
    // Beside the window: the window stays usable and the search writes into the box asked last.
    m_locArt = FrmLocArt::pesquisa(m_db, Janelas::Chamada{this, qint16(55 + i)}, this, m_locArt);
}

// Gives null while no search window is held, so callers must check before using it.
FrmLocArt* FrmPreco::pesquisaAberta() const
{
    return m_locArt.data();
}

void FrmPreco::cmdSelect_Click()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir ficheiro..."), ModMain::ctx().sErpsDir,
                                                   QStringLiteral("Formato (*.rpx)"));
    // A cancelled dialog returns an empty string, and the layout already in the box is then kept.
    // A chosen path goes through nomeFormato first, since prepara passes the folder separately.
    if (!f.isEmpty())
        txtRPX->setText(Listagens::nomeFormato(f));
}

// The current text of the box is the beginning searched for. The whole result, failure included,
// is handed to ofereceNomes, so nothing is checked here.
void FrmPreco::completaNomes(QComboBox* lista)
{
    const ResultadoDe<QStringList> nomes =
        Listagens::nomesComecados(m_db, Listagens::NomesMovimento::Artigos, lista->currentText());
    Janelas::ofereceNomes(lista, nomes);
}

// The limits come from the visible pair alone; values left in the hidden pairs are ignored. They
// travel as text in all three cases, so a family range is given by the displayed names and not by
// the codes kept as item data.
Listagens::FiltroPrecario FrmPreco::filtro() const
{
    Listagens::FiltroPrecario f;
    const int k = CmbListar->currentIndex();
    // An index outside 0 to 3 is taken as 0, so the cast cannot produce an unknown order.
    f.por = Listagens::ListaPrecario(k >= 0 && k <= 3 ? k : 0);
    if (k == 0) {
        f.de = TxtCod[0]->text();
        f.ate = TxtCod[1]->text();
    } else if (k == 1) {
        f.de = CmbNome[0]->currentText();
        f.ate = CmbNome[1]->currentText();
    } else {
        f.de = CmbFam[0]->currentText();
        f.ate = CmbFam[1]->currentText();
    }
    for (int i = 0; i < 3; ++i) {
        f.precos[size_t(i)] = CKP[i]->isChecked();
        f.titulos[size_t(i)] = TxtP[i]->text();
    }
    f.comIva = CKIVA->isChecked();
    f.titulo = TxtDes->text();
    f.imprimeData = CImp->isChecked();
    // Without a selected currency, which happens when the list could not be read, moeda and
    // nomeMoeda keep the filter's own defaults.
    if (CmbCamb->currentIndex() >= 0) {
        f.moeda = CmbCamb->currentData().toLongLong();
        f.nomeMoeda = CmbCamb->currentText();
    }
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

// Runs on each preview. Blank text, spaces included, selects the built-in report; otherwise the
// company's data is read first, because the call at the end takes the layout values from the
// application context.
ResultadoDe<Relatorios::PreparacaoRelatorio> FrmPreco::prepara()
{
    const QString formato = txtRPX->text().trimmed();
    if (formato.isEmpty())
        return Listagens::relatorioPrecario(m_db, filtro());
    // The layout's script object answers with the current company's details.
    Empresas::LeDadosEmpresa();
    // A failure here is returned as the result of the preparation, so the external layout is not
    // run.
    const Resultado vias = Empresas::LeViasObservacoes();
    if (!vias)
        return vias;
    return Listagens::formatoPrecario(m_db, filtro(), ModMain::ctx().sErpsDir, formato, m_trabalho,
                                       Movimentos::valoresLayoutDe(ModMain::ctx()));
}

// Stores the name in the form that Carrega reads back. An empty box is saved too, and does not
// leave the previous layout in place. The return value tells whether the write succeeded, after
// any failure has been shown.
bool FrmPreco::guardaFormato()
{
    const Resultado r = ModBD::GravaParametro(QString::fromLatin1(Listagens::kParametroFormatoPrecario),
                                              Listagens::nomeFormato(txtRPX->text()));
    if (!r)
        Prompt::mostraFalha(r);
    return r.ok;
}

bool FrmPreco::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            for (QComboBox* l : CmbNome)
                if (objecto == l || objecto == l->lineEdit()) {
                    completaNomes(l);
                    // The key is consumed here. Passed on, it would travel from the line edit to
                    // the combo, which is watched as well, and repeat the search.
                    return true;
                }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

// Saves the layout name on closing, then closes the search window, whose results are meant for
// this window's boxes, and lets the base class finish.
void FrmPreco::closeEvent(QCloseEvent* e)
{
    if (!m_guardado) {
        // Set before the attempt, so a second close event does not save again, even if the first
        // save failed. A failure is reported but does not keep the window open.
        m_guardado = true;
        guardaFormato();
    }
    if (m_locArt)
        m_locArt->close();
    JanelaListagem::closeEvent(e);
}
