/*
 * Closes the stock at a chosen date and keeps the list of stored closings in step. The constructor
 * fills the controls; escolhas turns them into one value, which Encerra passes to
 * EncerramentoStock::encerra together with callbacks for questions, password and progress. The
 * progress callback processes events in the middle of a run, so m_correndo marks the run and
 * Encerra, antesDeEliminar, reject and closeEvent all test it first. After a closing or a deletion
 * that succeeds, CarregaHistorico reads the list again.
 */
#include "windows/documentos/FrmUtilEnc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTituloEnc = QStringLiteral("Encerramento Stocks");

// The order of the columns matters: CarregaHistorico fills the cells by position and
// antesDeEliminar takes the date from column 0.
QList<Grelhas::Coluna> colunasHistorico()
{
    return {{QStringLiteral("Data"), QStringLiteral("Data"), Grelhas::TipoColuna::Data},
            {QStringLiteral("Documento"), QStringLiteral("Documento")}};
}

} // namespace

// The principal connection is only kept here; Encerra puts it in the context for the password
// check. Failed reads below are shown but do not stop the window from opening.
FrmUtilEnc::FrmUtilEnc(QSqlDatabase db, QSqlDatabase principal, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_principal(std::move(principal))
{
    setObjectName(QStringLiteral("FrmUtilEnc"));
    setWindowTitle(kTituloEnc);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    txtdata = new QDateEdit(this);
    txtdata->setObjectName(QStringLiteral("txtdata"));
    txtdata->setCalendarPopup(true);
    txtdata->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    const auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    CmbVal = combo("CmbVal");
    CmbVal->addItems(EncerramentoStock::nomesValorizacao());
    CmbPVP = combo("CmbPVP");
    CmbPVP->addItems(EncerramentoStock::nomesPrecos());
    CmbCamb = combo("CmbCamb");
    ckquanta = new QCheckBox(QStringLiteral("Calcula Quantidade"), this);
    ckquanta->setObjectName(QStringLiteral("ckquanta"));
    ckcusto = new QCheckBox(QStringLiteral("Calcula Custo"), this);
    ckcusto->setObjectName(QStringLiteral("ckcusto"));

    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid is the model's parent, so the model is deleted with it.
    m_historico = new Grelhas::ModeloMemoria(colunasHistorico(), Grid);
    Grid->defineModelo(m_historico);
    Grid->linhaFiltros()->hide();
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would draw Qt's moving busy bar
    // instead.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    cmdOK = new QPushButton(QStringLiteral("&Encerrar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    CmdClose = new QPushButton(QStringLiteral("&Sair"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    // Neither button reacts to Enter pressed in another control, so confirming a date does not
    // start a closing.
    for (QPushButton* b : {cmdOK, CmdClose}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    auto* g = new QGridLayout;
    int r = 0;
    // r is captured by reference and grows with each call: the four captions take rows 0 to 3, and
    // the two boxes after them rows 4 and 5.
    const auto linha = [&](const QString& texto, QWidget* w) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(w);
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
        ++r;
    };
    linha(QStringLiteral("Data encerramento:"), txtdata);
    linha(QString::fromUtf8("Valorização:"), CmbVal);
    linha(QStringLiteral("P. V. P.:"), CmbPVP);
    linha(QString::fromUtf8("Câmbios:"), CmbCamb);
    g->addWidget(ckquanta, r, 1);
    ++r;
    g->addWidget(ckcusto, r, 1);
    ++r;
    g->setColumnStretch(1, 1);

    auto* historico = new QVBoxLayout;
    historico->addWidget(new QLabel(QString::fromUtf8("Histórico encerramentos:"), this));
    historico->addWidget(Grid, 1);
    auto* topo = new QHBoxLayout;
    topo->addLayout(g, 1);
    topo->addLayout(historico, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdOK);
    botoes->addWidget(CmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo, 1);
    v->addWidget(new QLabel(QStringLiteral("Progresso:"), this));
    v->addWidget(PBar);
    v->addLayout(botoes);
    setFixedSize(520, 320);

    // Opening: today, the average cost, the first price, the active currency, both boxes ticked
    // (unticked, the closing writes zeros; the run asks first).
    txtdata->setDate(QDate::currentDate());
    ckquanta->setChecked(true);
    ckcusto->setChecked(true);
    CmbVal->setCurrentIndex(0);
    CmbPVP->setCurrentIndex(0);
    const ResultadoDe<QList<EncerramentoStock::Moeda>> moedas = EncerramentoStock::moedas(m_db);
    if (!moedas)
        Prompt::mostraFalha(moedas);
    // Each item carries code, rate and decimals, in this order. The search below reads position 0
    // and escolhas reads 1 and 2, so a change here must be made there too.
    for (const EncerramentoStock::Moeda& m : moedas.valor)
        CmbCamb->addItem(m.nome, QVariantList{m.codigo, m.cambio, m.casas});
    // Adding the first item to an empty list selects it by itself. This clears that choice, so a
    // currency is selected only if the loop below finds it.
    CmbCamb->setCurrentIndex(-1);
    for (int i = 0; i < CmbCamb->count(); ++i)
        if (CmbCamb->itemData(i).toList().value(0).toInt() == int(ModMain::ctx().byMoedaActiva) && i > 0) {
            CmbCamb->setCurrentIndex(i);
            break;
        }
    if (Resultado t = EncerramentoStock::preparaTipo(m_db); !t)
        Prompt::mostraFalha(t);

    connect(cmdOK, &QPushButton::clicked, this, &FrmUtilEnc::Encerra);
    connect(CmdClose, &QPushButton::clicked, this, &FrmUtilEnc::reject);
    // The slot answers through the bool pointer, so it must run before the signal returns. The
    // default connection does that within one thread; a queued one would answer too late.
    connect(Grid, &Grelhas::Grelha::antesDeEliminar, this, &FrmUtilEnc::antesDeEliminar);
    CarregaHistorico();
}

EncerramentoStock::Escolhas FrmUtilEnc::escolhas() const
{
    EncerramentoStock::Escolhas e;
    e.data = txtdata->date();
    // The index is held within 0 to 2 before the cast, so an empty choice (-1) counts as the first
    // entry.
    e.valorizacao = static_cast<EncerramentoStock::Valorizacao>(std::clamp(CmbVal->currentIndex(), 0, 2));
    // Prices count from 1 while the list counts from 0: the first entry gives 1 and the third
    // gives 3. No choice also gives 1.
    e.preco = std::clamp(CmbPVP->currentIndex(), 0, 2) + 1;
    // No currency chosen: rate 1 and no decimals.
    const QVariantList m = CmbCamb->currentIndex() < 0 ? QVariantList{} : CmbCamb->currentData().toList();
    e.cambio = m.isEmpty() ? 1 : m.value(1).toDouble();
    e.casas = m.isEmpty() ? 0 : m.value(2).toInt();
    e.quantidade = ckquanta->isChecked();
    e.custo = ckcusto->isChecked();
    return e;
}

// On a failure it returns before touching the model, so the rows shown before stay.
void FrmUtilEnc::CarregaHistorico()
{
    const ResultadoDe<QList<EncerramentoStock::Historico>> h = EncerramentoStock::historico(m_db);
    if (!h) {
        Prompt::mostraFalha(h);
        return;
    }
    std::vector<QVariantList> linhas;
    for (const EncerramentoStock::Historico& x : *h)
        linhas.push_back({x.data, x.numero});
    m_historico->defineLinhas(std::move(linhas));
}

// Sets the flag and the controls together, so that they cannot disagree. The progress bar is left
// out because it must go on showing the run. The list names its element type since the controls
// are of different classes.
void FrmUtilEnc::bloqueia(bool bloqueado)
{
    m_correndo = bloqueado;
    for (QWidget* w : std::initializer_list<QWidget*>{txtdata, CmbVal, CmbPVP, CmbCamb, ckquanta, ckcusto, Grid, cmdOK,
                                                      CmdClose})
        w->setEnabled(!bloqueado);
}

void FrmUtilEnc::Encerra()
{
    if (m_correndo)
        return;
    EncerramentoStock::Contexto ctx;
    ctx.iCodUtil = ModMain::ctx().iCodUtil;
    ctx.bChavesGuid = ModMain::ctx().bUseGUID;
    ctx.iMoeda = ModMain::ctx().byMoedaActiva;
    ctx.hoje = QDate::currentDate();
    // These callbacks run inside encerra, while the controls are disabled. Only Yes counts as
    // consent.
    ctx.pergunta = [](const Prompt::Mensagem& m) { return Prompt::mensagem(m) == Prompt::Sim; };
    ctx.principal = m_principal;
    ctx.senhaAdministrador = [](const Prompt::Mensagem& m) { return Prompt::pedeTexto(m.titulo, m.texto, {}, true); };
    // The bar works in thousandths: 250 of 2000 gives 125. The product is computed in 64 bits, so
    // large counts do not overflow an int; the result is capped at 1000, and a total of 0 gives 0
    // instead of a division by zero.
    ctx.progresso = [this](qint64 feitos, qint64 total) {
        PBar->setRange(0, 1000);
        PBar->setValue(total > 0 ? int(std::min<qint64>(1000, feitos * 1000 / total)) : 0);
        // The run holds the window's thread, so the bar is repainted only if events are processed
        // here. Key presses and clicks stay queued meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The choices are read once, before the run, so the whole closing works on the same values.
    const EncerramentoStock::Escolhas e = escolhas();
    PBar->setRange(0, 1);
    PBar->setValue(0);
    bloqueia(true);
    const ResultadoDe<EncerramentoStock::Resumo> r = EncerramentoStock::encerra(m_db, e, ctx);
    // Unlocked before the result is looked at, so failure and success both leave a usable window.
    // A return added between the two calls would leave it locked.
    bloqueia(false);
    if (!r) {
        Prompt::mostraFalha(r);
        PBar->setValue(0);
        return;
    }
    PBar->setRange(0, 1);
    PBar->setValue(1);
    // Stored after all, though the connection was lost at its commit: told so.
    Prompt::mensagem(r->aviso.isEmpty() ? EncerramentoStock::textoConcluido() : r->aviso, Prompt::Botoes::Ok,
                     Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
    CarregaHistorico();
}

void FrmUtilEnc::antesDeEliminar(int linha, bool* cancelar)
{
    // The grid never removes the row itself: the history is read again after a deletion, so
    // that every row of the date goes.
    *cancelar = true;
    if (m_correndo)
        return;
    // A row without a valid date gives nothing to delete by, so the request is dropped.
    const QDate data = m_historico->valor(linha, 0).toDate();
    if (!data.isValid())
        return;
    Prompt::Mensagem m{EncerramentoStock::textoEliminar(), EncerramentoStock::kTituloProtector, Prompt::Botoes::SimNao,
                       Prompt::Icone::Pergunta, 1};
    if (Prompt::mensagem(m) != Prompt::Sim)
        return;
    // The deletion goes by date and not by row. If it fails the list is left as it is, with the
    // row still in it.
    if (Resultado r = EncerramentoStock::elimina(m_db, data, ModMain::ctx().iCodUtil); !r) {
        Prompt::mostraFalha(r);
        return;
    }
    CarregaHistorico();
}

// Esc and "&Sair" both come here, and so does QDialog::closeEvent for a visible window. Doing
// nothing during a run keeps the window, and the callbacks that use it, alive.
void FrmUtilEnc::reject()
{
    if (m_correndo)
        return;
    QDialog::reject();
}

// The title bar's close button arrives here. The event has to be ignored explicitly during a run,
// or the window would close; otherwise the base class goes on to reject.
void FrmUtilEnc::closeEvent(QCloseEvent* e)
{
    if (m_correndo) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
