/*
 * Collects two switches and a login, runs the optimization on a worker thread and lists the
 * resulting rows in the grid. Optimizar copies the input, locks the buttons and starts the thread;
 * its finished signal brings control back to fimExecucao in the window's thread, which fills the
 * grid and unlocks. The two threads share the atomic stop flag m_parar and the result m_execucao,
 * which the window reads after the worker has ended. A close asked for during a run is remembered
 * and carried out by fimExecucao.
 */
#include "windows/administracao/frmutilopt.h"

#include "base/Prompt.h"
#include "platform/Barras.h"
#include "platform/grelhas/ModeloMemoria.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>


frmutilopt::frmutilopt(int codEmpresa, QString perfil, QWidget* pai)
    : QDialog(pai)
    , m_codEmpresa(codEmpresa)
    , m_perfil(std::move(perfil))
{
    setObjectName(QStringLiteral("frmutilopt"));
    setWindowTitle(QStringLiteral("Optimizar"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMaximizeButtonHint);

    using Grelhas::Coluna;
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(
        QList<Coluna>{Coluna{QStringLiteral("tabela"), QStringLiteral("Tabela")},
                      Coluna{QStringLiteral("accao"), QString::fromUtf8("Acção")},
                      Coluna{QStringLiteral("estado"), QStringLiteral("Estado")}});
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_modelo.get());
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->setDefaultSectionSize(Barras::px(255));
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(0, Barras::px(1400));
    Grid->setColumnWidth(1, Barras::px(1100));
    Grid->horizontalHeader()->setStretchLastSection(true);

    // The login of a SQL Server database; the other kinds log in as the program does.
    auto* frame = new QGroupBox(QStringLiteral("SQL"), this);
    txtuser = new QLineEdit(frame);
    txtuser->setObjectName(QStringLiteral("txtuser"));
    txtpass = new QLineEdit(frame);
    txtpass->setObjectName(QStringLiteral("txtpass"));
    txtpass->setEchoMode(QLineEdit::Password);
    auto* login = new QGridLayout(frame);
    login->addWidget(new QLabel(QStringLiteral("User:"), frame), 0, 0);
    login->addWidget(txtuser, 0, 1);
    login->addWidget(new QLabel(QStringLiteral("Password:"), frame), 1, 0);
    login->addWidget(txtpass, 1, 1);

    CKC = new QCheckBox(QStringLiteral("Chaves"), this);
    CKC->setObjectName(QStringLiteral("CKC"));
    CKC->setChecked(true);
    CKI = new QCheckBox(QStringLiteral("Indices"), this);
    CKI->setObjectName(QStringLiteral("CKI"));
    CKI->setChecked(true);
    cmdOk = new QPushButton(QStringLiteral("&Optimizar"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Buttons in a QDialog are auto-default, so without this Enter in the user or password box
    // could start a run.
    cmdOk->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &frmutilopt::Optimizar);
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    cmdSair->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    cmdSair->setAutoDefault(false);
    connect(cmdSair, &QPushButton::clicked, this, &frmutilopt::reject);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    // Activity while a run goes on, not the share done.
    timex = new QTimer(this);
    timex->setInterval(25);
    // Cycles from 1 to 99: 98 goes to 99, and at 99 the sum reaches 100, so it goes back to 1. A
    // full bar therefore appears when fimExecucao sets 100, and the next run starts over from 1.
    connect(timex, &QTimer::timeout, this, [this] { pb->setValue(pb->value() + 1 >= 100 ? 1 : pb->value() + 1); });

    auto* lado = new QVBoxLayout;
    lado->addWidget(frame);
    lado->addSpacing(Barras::px(120));
    lado->addWidget(CKC);
    lado->addWidget(CKI);
    lado->addStretch(1);
    lado->addWidget(cmdOk);
    lado->addWidget(cmdSair);
    auto* meio = new QHBoxLayout;
    meio->addWidget(Grid, 1);
    meio->addLayout(lado);
    auto* janela = new QVBoxLayout(this);
    janela->addLayout(meio, 1);
    janela->addWidget(pb);
    setFixedSize(Barras::px(9165), Barras::px(5235));
}

frmutilopt::~frmutilopt()
{
    // A run still going (the window deleted by its owner) stops after its action in progress.
    m_parar = true;
    // The QPointer turns null once the finished thread object is deleted, so this test also covers
    // a run that ended long ago.
    if (m_thread) {
        m_thread->disconnect(this);
        m_thread->wait();
    }
}

void frmutilopt::Optimizar()
{
    if (m_emExecucao)
        return;
    // The widgets are read here, in the window's thread, because Qt does not allow the worker to
    // touch them; it works on this copy.
    Optimizacao::Pedido pedido;
    pedido.perfil = m_perfil;
    pedido.codEmpresa = m_codEmpresa;
    pedido.chaves = CKC->isChecked();
    pedido.indices = CKI->isChecked();
    pedido.utilizador = txtuser->text();
    pedido.password = txtpass->text();

    m_emExecucao = true;
    // Cleared before the thread exists, or a stop left over from before would reach the new run.
    m_parar = false;
    cmdOk->setEnabled(false);
    cmdSair->setEnabled(false);
    CKC->setEnabled(false);
    CKI->setEnabled(false);
    timex->start();

    // The connection is made, used and closed in the run's own thread.
    QThread* t = QThread::create([this, pedido = std::move(pedido)]() mutable {
        m_execucao = Optimizacao::optimizaEmpresa(pedido, {}, &m_parar);
        pedido.password.fill(QLatin1Char(' '));
        pedido.password.clear();
    });
    m_thread = t;
    // finished is emitted from the worker, so this call is queued and fimExecucao may touch
    // widgets. Both connections come before start(), so that even a very short run is noticed.
    connect(t, &QThread::finished, this, &frmutilopt::fimExecucao);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

void frmutilopt::fimExecucao()
{
    timex->stop();
    pb->setValue(100);
    // Must be false before the reject() further down, which would otherwise just note the request
    // again and leave the window open.
    m_emExecucao = false;
    // The password has to be typed again for each run; the user name stays.
    txtpass->clear();
    m_linhas = m_execucao.linhas;
    std::vector<QVariantList> linhas;
    linhas.reserve(m_linhas.size());
    for (const Optimizacao::Linha& l : m_linhas)
        linhas.push_back({l.tabela, l.accao, l.estado});
    m_modelo->defineLinhas(std::move(linhas));
    cmdOk->setEnabled(true);
    cmdSair->setEnabled(true);
    CKC->setEnabled(true);
    CKI->setEnabled(true);
    // The outcome is copied out before m_execucao is emptied and terminou is emitted, so the
    // message below does not depend on what a listener does, even if it starts another run.
    const Resultado r = m_execucao;
    m_execucao = {};
    emit terminou();
    // A window that was asked to close goes without showing the failure message.
    if (m_fecharNoFim) {
        reject();
        return;
    }
    if (!r)
        Prompt::mostraFalha(r, Prompt::Mensagem{{}, QString::fromUtf8("Ligação falhou"), Prompt::Botoes::Ok,
                                                 Prompt::Icone::Critico, 0});
}

// Esc and the title bar's close button come here too. cmdSair is disabled during a run, so those
// two are how the user stops one.
void frmutilopt::reject()
{
    if (m_emExecucao) {
        // No action runs after the window has gone: the run stops after the one in progress
        // and the window closes then.
        m_parar = true;
        m_fecharNoFim = true;
        return;
    }
    QDialog::reject();
}

void frmutilopt::closeEvent(QCloseEvent* e)
{
    if (m_emExecucao) {
        reject();
        // reject() has merely noted the request at this point; ignoring the event keeps the window
        // open until fimExecucao closes it.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
