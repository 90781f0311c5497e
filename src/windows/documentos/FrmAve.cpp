/*
 * Collects the choices for a run that generates documents from client fees, hands them to
 * Avencas::gera and shows its progress. CarregaListas fills the document and client type combos
 * from the database, again whenever the dialog becomes active, and tries to keep what was
 * selected. CmbOrd decides whether the client range is given by code or by name. Gera takes one
 * snapshot of the choices through escolhas and passes callbacks through which the run fills the
 * log and the bar and questions the user.
 */
#include "windows/documentos/FrmAve.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "platform/ModFUndo.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTituloAve = QString::fromUtf8("Avenças");

QString nomeIndice(const char* nome, int i)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(nome)).arg(i);
}

} // namespace

FrmAve::FrmAve(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmAve"));
    setWindowTitle(kTituloAve);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    const auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    TxtData = new QDateEdit(this);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setCalendarPopup(true);
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    CmbTipoA = combo("CmbTipoA");
    CmbTipoA->addItems(Avencas::nomesTipos());
    CmbDoc = combo("CmbDoc");
    {
        QFont f(QStringLiteral("Courier New"));
        f.setPointSizeF(8.25);
        f.setStyleHint(QFont::Monospace);
        CmbDoc->setFont(f);
    }
    cmbTip = combo("cmbTip");
    CmbOrd = combo("CmbOrd");
    CmbOrd->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome")});
    for (int i = 0; i < 2; ++i) {
        TxtCli[i] = new QLineEdit(this);
        TxtCli[i]->setObjectName(nomeIndice("TxtCli", i));
        TxtCli[i]->setValidator(new QIntValidator(0, 2147483647, TxtCli[i]));
        CmdCli[i] = new QPushButton(QStringLiteral("..."), this);
        CmdCli[i]->setObjectName(nomeIndice("CmdCli", i));
        CmdCli[i]->setFixedWidth(28);
        // Push buttons in a dialog are auto-default. With that switched off here and on the two
        // buttons below, Enter in a field presses none of them.
        CmdCli[i]->setAutoDefault(false);
        CmbCli[i] = combo(i == 0 ? "CmbCli(0)" : "CmbCli(1)");
        CmbCli[i]->setEditable(true);
        // Enter starts a name search, so the typed text must not be added to the list as an entry.
        CmbCli[i]->setInsertPolicy(QComboBox::NoInsert);
        CmbCli[i]->installEventFilter(this);
        // With an editable combo the key press normally goes to the inner line edit, so both
        // objects are watched.
        CmbCli[i]->lineEdit()->installEventFilter(this);
        registaCampo(nomeIndice("TxtCli", i), TxtCli[i]);
    }
    registaCampo(QStringLiteral("cmbTip"), cmbTip);
    TxtDesc = new QLineEdit(this);
    TxtDesc->setObjectName(QStringLiteral("TxtDesc"));
    TxtDesc->setMaxLength(255);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    // A range of 0 to 0 would show the moving busy indicator; 0 to 1 at value 0 shows an empty
    // bar. Gera keeps the maximum at 1 or more for the same reason.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    cmdOk = new QPushButton(QStringLiteral("&Gerar documentos"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    for (QPushButton* b : {cmdOk, cmdCancel})
        b->setCursor(Qt::PointingHandCursor);

    auto* g = new QGridLayout;
    int r = 0;
    const auto linha = [&](const QString& texto, QWidget* w, int span = 2) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(w);
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1, 1, span);
        ++r;
    };
    linha(QStringLiteral("Data:"), TxtData);
    linha(QString::fromUtf8("Tipo de avença:"), CmbTipoA);
    linha(QStringLiteral("Documento a gerar:"), CmbDoc);
    linha(QStringLiteral("Tipo cliente:"), cmbTip);
    linha(QStringLiteral("Ordenar por:"), CmbOrd);
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(i == 0 ? QStringLiteral("Do cliente:") : QStringLiteral("Ao cliente:"), this);
        l->setBuddy(TxtCli[i]);
        auto* caixa = new QHBoxLayout;
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->addWidget(TxtCli[i], 1);
        caixa->addWidget(CmdCli[i]);
        caixa->addWidget(CmbCli[i], 1);
        g->addWidget(l, r, 0);
        g->addLayout(caixa, r, 1, 1, 2);
        ++r;
    }
    linha(QStringLiteral("Texto:"), TxtDesc);
    g->setColumnStretch(1, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(PBar);
    v->addWidget(List1, 1);
    v->addLayout(botoes);
    setFixedSize(475, 406);

    // Opening: the computer's date, no fee type, the range by code.
    TxtData->setDate(QDate::currentDate());
    CmbTipoA->setCurrentIndex(0);
    CmbOrd->setCurrentIndex(0);
    CmbOrd_Click();

    // activated also comes when the user picks the current entry again, and currentIndexChanged
    // also when code changes it. A new pick raises both, and the second call gives the same
    // result, since CmbOrd_Click only sets visibility from the index.
    connect(CmbOrd, &QComboBox::activated, this, [this] { CmbOrd_Click(); });
    connect(CmbOrd, &QComboBox::currentIndexChanged, this, [this] { CmbOrd_Click(); });
    // The last code follows the first as it changes.
    connect(TxtCli[0], &QLineEdit::textChanged, TxtCli[1], &QLineEdit::setText);
    for (int i = 0; i < 2; ++i)
        connect(CmdCli[i], &QPushButton::clicked, this, [this, i] { CmdCli_Click(i); });
    connect(cmdOk, &QPushButton::clicked, this, &FrmAve::Gera);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmAve::reject);
    CarregaListas();
}

Avencas::Escolhas FrmAve::escolhas() const
{
    Avencas::Escolhas e;
    e.dData = TxtData->date();
    // A combo with no selection has index -1, which becomes 0 here and for the document, and an
    // empty text for the client type.
    e.iTipoAvenca = std::max(0, CmbTipoA->currentIndex());
    e.iTipoDoc = CmbDoc->currentIndex() < 0 ? 0 : CmbDoc->currentData().toInt();
    e.sTipoTer = cmbTip->currentIndex() < 0 ? QString() : cmbTip->currentText();
    e.ordem = CmbOrd->currentIndex() == 1 ? Avencas::Ordem::Nome : Avencas::Ordem::Codigo;
    // Codes and names are both copied, including the hidden pair; ordem tells which range the user
    // saw.
    e.lDoCliente = ModMain::valorInicial(TxtCli[0]->text());
    e.lAoCliente = ModMain::valorInicial(TxtCli[1]->text());
    e.sDoNome = CmbCli[0]->currentText();
    e.sAoNome = CmbCli[1]->currentText();
    e.sTexto = TxtDesc->text();
    return e;
}

void FrmAve::CarregaListas()
{
    // Remembered by code, since positions may shift between reads. Each combo is cleared only
    // after its read succeeded, so a failure leaves the old entries; failing on this first read
    // also skips the client types.
    const int doc = CmbDoc->currentIndex() < 0 ? 0 : CmbDoc->currentData().toInt();
    const ResultadoDe<QList<Avencas::TipoDocumento>> tipos = Avencas::tiposDocumento(m_db, ModMain::ctx().iCodUtil);
    if (!tipos) {
        Prompt::mostraFalha(tipos);
        return;
    }
    CmbDoc->clear();
    for (const Avencas::TipoDocumento& t : *tipos)
        CmbDoc->addItem(t.sTexto, t.iCodigo);
    // A document type that is gone gives -1 from findData and leaves nothing selected, which
    // escolhas reports as 0. A client type that is gone falls back to the first entry instead.
    if (doc != 0)
        CmbDoc->setCurrentIndex(CmbDoc->findData(doc));
    else if (CmbDoc->count() > 0)
        CmbDoc->setCurrentIndex(0);

    const QString tipo = cmbTip->currentIndex() < 0 ? QString() : cmbTip->currentText();
    const ResultadoDe<QStringList> clientes = Avencas::tiposCliente(m_db);
    if (!clientes) {
        Prompt::mostraFalha(clientes);
        return;
    }
    cmbTip->clear();
    cmbTip->addItems(*clientes);
    if (!tipo.isEmpty())
        cmbTip->setCurrentIndex(cmbTip->findText(tipo));
    if (cmbTip->currentIndex() < 0 && cmbTip->count() > 0)
        cmbTip->setCurrentIndex(0);
}

void FrmAve::CmbOrd_Click()
{
    const bool nome = CmbOrd->currentIndex() == 1;
    for (int i = 0; i < 2; ++i) {
        TxtCli[i]->setVisible(!nome);
        CmdCli[i]->setVisible(!nome);
        CmbCli[i]->setVisible(nome);
    }
}

void FrmAve::CmdCli_Click(int i)
{
    // The number sets the two callers apart: 23 for the first client field and 24 for the last.
    FrmLocaliza::pesquisa(m_db, {this, qint16(23 + i)}, this);
    CarregaListas();
}

void FrmAve::CarregaNomes(int i)
{
    QComboBox* c = CmbCli[std::size_t(i)];
    // Saved first because clear empties the edit text too, and adding the first item selects it.
    // Index -1 blanks the edit again, so the typed text goes back last.
    const QString texto = c->currentText();
    const ResultadoDe<QList<Avencas::Cliente>> l = Avencas::clientesPorNome(m_db, cmbTip->currentText(), texto);
    if (!l) {
        Prompt::mostraFalha(l);
        return;
    }
    c->clear();
    for (const Avencas::Cliente& x : *l)
        c->addItem(x.sNome, x.lCodigo);
    c->setCurrentIndex(-1);
    c->setEditText(texto);
}

void FrmAve::Gera()
{
    List1->clear();
    Avencas::Contexto ctx;
    ctx.iCodUtil = ModMain::ctx().iCodUtil;
    ctx.bChavesGuid = ModMain::ctx().bUseGUID;

    Avencas::Chamadas c;
    c.inicio = [this](int total) {
        PBar->setRange(0, std::max(total, 1));
        PBar->setValue(0);
    };
    c.pergunta = [](const QString& texto) { return int(ModMain::Pergunta(texto)); };
    c.registo = [this](const QString& linha) {
        List1->addItem(linha);
        List1->scrollToBottom();
    };
    c.aviso = [](const QString& texto) {
        Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloAve);
    };
    c.progresso = [this](int feitos) {
        // QProgressBar ignores a value beyond its maximum, so the count is capped: 11 done of 10
        // shows 10.
        PBar->setValue(std::min(feitos, PBar->maximum()));
        // Lets the bar and the log repaint during the run while clicks and keys stay queued, so
        // none of them is handled in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    cmdOk->setEnabled(false);
    // escolhas is read once, before the run starts, so lists reloaded when a question closes and
    // the dialog is active again do not alter the run.
    const Avencas::ResultadoGeracao r = Avencas::gera(m_db, escolhas(), ctx, c);
    cmdOk->setEnabled(true);
    if (!r) {
        Prompt::mostraFalha(r);
        if (!r.recusado())
            PBar->setValue(0);
        return;
    }
    Prompt::mensagem(Avencas::textoSucesso(), Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
    PBar->setValue(0);
}

bool FrmAve::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // The main and keypad Enter keys are both taken, and returning true keeps the press from
        // reaching the combo or the dialog.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (int i = 0; i < 2; ++i)
                if (objecto == CmbCli[std::size_t(i)] || objecto == CmbCli[std::size_t(i)]->lineEdit()) {
                    CarregaNomes(i);
                    return true;
                }
        }
    }
    return QDialog::eventFilter(objecto, evento);
}

void FrmAve::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The event comes on losing activation too, so the test keeps the reload to the moment the
    // dialog becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        CarregaListas();
}

void FrmAve::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CarregaListas();
}

void FrmAve::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // m_fundo is loaded once in the constructor and handed over again here for each new size.
    ModFUndo::PintaFundo(this, m_fundo);
}
