/*
 * Shows the program's logo, name and version in a dialog of fixed size and starts the
 * system-information tool on request. The constructor lays out the controls; the show and resize
 * handlers then place the dialog and give it the background picture the caller handed in. The
 * "Sistema" button leads to StartSysInfo, which finds the tool through GetKeyValue and leaves the
 * dialog open whatever the result.
 */
#include "shell/FrmAbout.h"

#include "platform/Registo.h"
#include "platform/ModFUndo.h"
#include "base/Prompt.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

FrmAbout::FrmAbout(const QPixmap& fundo, QWidget* pai)
    : QDialog(pai)
    , m_fundo(fundo)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Sobre Zelbor - Ovintra"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setFrameShape(QFrame::Box);
    // Scaling by expanding covers the whole 420 x 140 box without distortion, and the copy cuts
    // off the excess: a 400 x 400 picture becomes 420 x 420, of which the top 140 rows stay.
    image1->setPixmap(QPixmap::fromImage(ModFUndo::imagemLogo().scaled(420, 140, Qt::KeepAspectRatioByExpanding,
                                                                         Qt::SmoothTransformation)
                                             .copy(0, 0, 420, 140)));

    auto* lblTitle = new QLabel(QStringLiteral("Ovintra"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont ft = lblTitle->font();
    ft.setPointSize(ft.pointSize() + 6);
    ft.setBold(true);
    lblTitle->setFont(ft);
    auto* lblVersion = new QLabel(textoVersao(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto* cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("&Sistema"), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    for (QPushButton* b : {cmdOk, cmdSysInfo})
        b->setCursor(Qt::PointingHandCursor);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FrmAbout::StartSysInfo);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdSysInfo);
    auto* l = new QVBoxLayout(this);
    l->addWidget(image1);
    l->addWidget(lblTitle);
    l->addWidget(lblVersion);
    l->addStretch();
    l->addLayout(botoes);
    // The layout dictates the dialog's size, so a longer text or larger font widens it and the
    // user cannot resize it.
    l->setSizeConstraint(QLayout::SetFixedSize);
}

QString FrmAbout::textoVersao()
{
    // The numbers are not padded, unlike those of the login window: 2, 5 and 7 give "2.5.7" here
    // and "2.05.007" there.
    return QStringLiteral("Versão %1.%2.%3")
        .arg(OVINTRA_VERSION_MAJOR)
        .arg(OVINTRA_VERSION_MINOR)
        .arg(OVINTRA_VERSION_PATCH);
}

void FrmAbout::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the owner, then moved to the top edge of the screen.
    QWidget* dono = parentWidget();
    const QRect area = dono ? dono->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    const int topo = screen() ? screen()->availableGeometry().top() : 0;
    // Only the horizontal centre of the area counts: with a centre at x = 600, a dialog 460 wide
    // starts at 370.
    move(area.center().x() - width() / 2, topo);
}

void FrmAbout::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}

std::optional<QString> FrmAbout::GetKeyValue(const QString& chave, const QString& valor)
{
    return Registo::ler(Registo::Raiz::Maquina, chave, valor);
}

void FrmAbout::StartSysInfo()
{
    QString programa;
    // This value is taken as the full path of the program and wins whenever it is not empty; if it
    // does not start, the folder below is not tried.
    if (const auto p = GetKeyValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"));
        p && !p->isEmpty()) {
        programa = *p;
    } else if (const auto pasta = GetKeyValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                              QStringLiteral("MSINFO"));
               pasta && !pasta->isEmpty()) {
        const QString caminho = *pasta + QStringLiteral("/MSINFO32.EXE");
        if (QFileInfo::exists(caminho))
            programa = caminho;
    }
    // The tool starts with no arguments and no shell.
    if (programa.isEmpty() || !QProcess::startDetached(programa, {}))
        Prompt::mensagem(QStringLiteral("System Information Is Unavailable At This Time"));
}
