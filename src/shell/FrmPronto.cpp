/*
 * Builds a small fixed-size question window in code and wires its two buttons: No merely closes
 * it, Yes runs sim(). That slot starts another program detached from this one and, once the start
 * has succeeded, calls m_termino to end this one. A failed start is reported and ends nothing.
 */
#include "shell/FrmPronto.h"

#include "platform/ModFUndo.h"
#include "platform/Processos.h"
#include "shell/FrmNet.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/VersaoExecutavel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

FrmPronto::FrmPronto(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_webB(new QTextBrowser(this))
    , m_lblPronto(new QLabel(this))
    , m_cmdOk(new QPushButton(QStringLiteral("&Sim"), this))
    , m_cmdCancel(new QPushButton(QString::fromUtf8("&Não"), this))
    , m_termino([] { QCoreApplication::exit(0); })
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmPronto"));
    setWindowTitle(QString::fromUtf8("Actualização"));
    m_webB->setObjectName(QStringLiteral("WebB"));
    m_lblPronto->setObjectName(QStringLiteral("LblPronto"));
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    m_cmdOk->setCursor(Qt::PointingHandCursor);
    m_cmdCancel->setCursor(Qt::PointingHandCursor);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_cmdOk);
    botoes->addWidget(m_cmdCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_webB);
    l->addWidget(m_lblPronto);
    l->addLayout(botoes);
    setFixedSize(480, 320);
    // The size is fixed first because rect() enters the sum: with an available area of 1920 x 1040
    // at the origin, (959, 519) - (239, 159) puts the corner at (720, 360).
    if (const QScreen* ecra = QGuiApplication::primaryScreen())
        move(ecra->availableGeometry().center() - rect().center());

    connect(m_cmdOk, &QPushButton::clicked, this, &FrmPronto::sim);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void FrmPronto::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The constructor loaded the texture once; each new size paints again from m_fundo.
    ModFUndo::PintaFundo(this, m_fundo);
}

void FrmPronto::sim()
{
    const ModMain::Contexto& c = ModMain::ctx();
    QString erro;
    // The program ends only once the companion program is running.
    if (!Processos::iniciaDesligado(ModMain::executavelCompanheiro(c.sMainDir),
                                    {QStringLiteral("/Downl"), QStringLiteral("/O"), ModMain::arquivoActualizacao()}, &erro)) {
        Prompt::erro(erro, QString::fromUtf8("Actualização"));
        // The window stays open, so the user can press Yes again or decline.
        return;
    }
    // defineTermino may have stored an empty function, and calling one would throw
    // std::bad_function_call.
    if (m_termino)
        m_termino();
}
