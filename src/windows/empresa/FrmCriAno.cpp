/*
 * Asks whether to create the database a company lacks, creates it on "&Sim" and tells the caller
 * whether that was done. ofereceCriacao opens the dialog and waits; CmdS_Click does the work and
 * sets m_criada. Both ways out, the second button and Esc, go through CmdN_Click, which turns that
 * flag into the dialog's result.
 */
#include "windows/empresa/FrmCriAno.h"

#include "data/ModBD.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The window flags ask for a title but no close button.
FrmCriAno::FrmCriAno(const QString& nomeEmpresa, int codEmpresa, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_codEmpresa(codEmpresa)
{
    setObjectName(QStringLiteral("FrmCriAno"));
    setWindowTitle(QStringLiteral("Criar ano"));
    setModal(true);

    auto* banda = new QFrame(this);
    banda->setObjectName(QStringLiteral("Picture1"));
    banda->setAutoFillBackground(true);
    QPalette p = banda->palette();
    // Background and text are both taken from the tooltip colours, a pair meant to be read
    // together; changing just one could make the question hard to read.
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    banda->setPalette(p);
    m_pergunta = new QLabel(banda);
    m_pergunta->setObjectName(QStringLiteral("Label1"));
    m_pergunta->setWordWrap(true);
    // The name is cut to 40 characters so that the question fits the fixed window, and trimmed
    // after the cut so that no space is left before the closing quote.
    m_pergunta->setText(QStringLiteral("Não existe base de dados associada à empresa '")
                        + nomeEmpresa.left(40).trimmed() + QStringLiteral("'.\nDeseja fazê-lo agora?"));
    auto* lb = new QVBoxLayout(banda);
    lb->addWidget(m_pergunta);

    m_desc = new QLabel(this);
    m_desc->setObjectName(QStringLiteral("LDesc"));
    m_prog = new QProgressBar(this);
    m_prog->setObjectName(QStringLiteral("ProgBar"));
    m_prog->setRange(0, 1);
    m_prog->setValue(0);
    m_prog->setTextVisible(false);

    m_sim = new QPushButton(QStringLiteral("&Sim"), this);
    m_sim->setObjectName(QStringLiteral("CmdS"));
    m_sim->setDefault(true);
    m_sim->setAutoDefault(true);
    m_nao = new QPushButton(QStringLiteral("&Não"), this);
    m_nao->setObjectName(QStringLiteral("CmdN"));
    m_nao->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_sim);
    botoes->addWidget(m_nao);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 8, 8);
    l->addWidget(banda);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 0, 0, 0);
    corpo->addWidget(m_desc);
    corpo->addWidget(m_prog);
    corpo->addLayout(botoes);
    l->addLayout(corpo);
    setFixedSize(358, 134);

    connect(m_sim, &QPushButton::clicked, this, &FrmCriAno::CmdS_Click);
    connect(m_nao, &QPushButton::clicked, this, &FrmCriAno::CmdN_Click);
}

void FrmCriAno::CmdS_Click()
{
    m_desc->setText(QStringLiteral("A gerar base de dados..."));
    m_prog->setRange(0, 0);   // busy while the database is made
    // The creation below blocks the event loop, so the label is drawn at once; a normal update
    // would wait until the work was over.
    m_desc->repaint();
    const Resultado r = ModBD::criaBDEmpresa(m_codEmpresa, ModMain::ctx().bUseGUIDConfiguracao);
    if (!r) {
        // Nothing was created: the question stands, and the user may try again or decline.
        m_prog->setRange(0, 1);
        m_prog->setValue(0);
        m_desc->clear();
        Prompt::mostraFalha(r, {QStringLiteral("Não foi possível criar a base de dados da empresa.\n") + r.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // Set only after a success. The window stays open to show the outcome, and closing it now
    // means Accepted.
    m_criada = true;
    m_prog->setRange(0, 1);
    m_prog->setValue(1);
    m_desc->setText(QStringLiteral("Concluído"));
    m_nao->setText(QStringLiteral("&Terminar"));
    // A second creation cannot be started, and Enter now goes to the button that closes.
    m_sim->setEnabled(false);
    m_nao->setDefault(true);
}

// The refusal calls done and not the virtual reject(), whose override leads back here and would
// never end.
void FrmCriAno::CmdN_Click()
{
    if (m_criada)
        QDialog::accept();
    else
        QDialog::done(QDialog::Rejected);
}

// Esc comes here. After a creation it must still give Accepted, so it takes the same path as the
// button.
void FrmCriAno::reject()
{
    CmdN_Click();
}

// Blocks until the dialog closes. True means that the database was created in this dialog; a
// refusal, also after a failed attempt, gives false.
bool FrmCriAno::ofereceCriacao(qint16 codEmpresa, const QString& nomeEmpresa)
{
    FrmCriAno frm(nomeEmpresa, codEmpresa, QApplication::activeWindow());
    return frm.exec() == QDialog::Accepted;
}
