/*
 * Brings the open company's database up to the current schema, using an administrator login typed
 * by the user. VerificaVersaoEmpresa judges the stored version and the checks for absent schema
 * parts, shows the dialog when they fail, and judges again once it closes. Inside the dialog,
 * carrega fills the boxes and reads the version through m_empresa, and continua must open the
 * administrator connection of m_driver before ActualizaBD runs the steps on it.
 */
#include "windows/empresa/FrmVersao.h"

#include "data/Esquema.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/ModFUndo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>

namespace {

// The window measures 6930 by 3210 twips: 15 twips to the pixel.
constexpr int kLarguraVersao = 6930 / 15;
constexpr int kAlturaVersao = 3210 / 15;

QString textoVersao(double v)
{
    // Fifteen significant digits give a decimal back as it was stored, without trailing zeros or a
    // binary tail: 2.10 reads "2.1".
    return QString::number(v, 'g', 15);
}

} // namespace

FrmVersao::FrmVersao(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint)
    , m_empresa(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmVersao"));
    setWindowTitle(QStringLiteral("Actualização de versão"));
    setModal(true);

    auto* explicacao = new QLabel(QStringLiteral("É necessária uma actualização da base de dados actual. Por favor "
                                                 "introduza a password de administração da base de dados "
                                                 "(SQL/MySQL)."),
                                  this);
    explicacao->setObjectName(QStringLiteral("labExplicacao"));
    explicacao->setAlignment(Qt::AlignCenter);
    explicacao->setWordWrap(true);

    auto* tituloActual = new QLabel(QStringLiteral("Versão actual"), this);
    tituloActual->setAlignment(Qt::AlignCenter);
    m_labVer0 = new QLabel(this);
    m_labVer0->setObjectName(QStringLiteral("labVer0"));
    m_labVer0->setAlignment(Qt::AlignCenter);

    auto* tituloNova = new QLabel(QStringLiteral("Versão nova"), this);
    tituloNova->setAlignment(Qt::AlignCenter);
    m_labVer1 = new QLabel(QString::number(Esquema::kVersaoActual), this);
    m_labVer1->setObjectName(QStringLiteral("labVer1"));
    m_labVer1->setAlignment(Qt::AlignCenter);

    auto* quadro = new QFrame(this);
    quadro->setObjectName(QStringLiteral("fraLogin"));
    quadro->setFrameShape(QFrame::StyledPanel);
    // The login stands on the plain window colour, over the textured background.
    quadro->setAutoFillBackground(true);
    QPalette plano = quadro->palette();
    plano.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    quadro->setPalette(plano);
    auto* grelha = new QGridLayout(quadro);
    m_txtuser = new QLineEdit(QStringLiteral("sa"), quadro);
    m_txtuser->setObjectName(QStringLiteral("txtuser"));
    m_txtpass = new QLineEdit(quadro);
    m_txtpass->setObjectName(QStringLiteral("txtpass"));
    m_txtpass->setEchoMode(QLineEdit::Password);
    grelha->addWidget(new QLabel(QStringLiteral("User:"), quadro), 0, 0);
    grelha->addWidget(m_txtuser, 0, 1);
    grelha->addWidget(new QLabel(QStringLiteral("Password:"), quadro), 1, 0);
    grelha->addWidget(m_txtpass, 1, 1);

    m_cmdOk = new QPushButton(QStringLiteral("&Continua >>>"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // A push button in a QDialog is auto-default, so Enter in the password box would press it;
    // switched off, the upgrade starts by a click or by the button's own key.
    m_cmdOk->setAutoDefault(false);
    connect(m_cmdOk, &QPushButton::clicked, this, &FrmVersao::continua);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(tituloActual);
    esquerda->addWidget(m_labVer0);
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(tituloNova);
    direita->addWidget(m_labVer1);
    direita->addStretch();
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda, 1);
    meio->addWidget(quadro, 2);
    meio->addLayout(direita, 1);
    m_labPasso = new QLabel(this);
    m_labPasso->setObjectName(QStringLiteral("labPasso"));
    // The step label and the bar stay hidden until ActualizaBD shows them, so the login is all the
    // user sees at first.
    m_labPasso->hide();
    m_progresso = new QProgressBar(this);
    m_progresso->setObjectName(QStringLiteral("barProgresso"));
    m_progresso->hide();
    auto* fundo = new QHBoxLayout;
    auto* andamento = new QVBoxLayout;
    andamento->addWidget(m_labPasso);
    andamento->addWidget(m_progresso);
    fundo->addLayout(andamento, 1);
    fundo->addWidget(m_cmdOk);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(explicacao);
    tudo->addLayout(meio);
    tudo->addLayout(fundo);

    setFixedSize(kLarguraVersao, kAlturaVersao);
    // Comes last because it writes into the login boxes and labVer0, which must exist by then.
    carrega();
}

FrmVersao::FrmVersao(QWidget* pai)
    : FrmVersao(ModBD::bdEmpresa(), pai)
{
}

FrmVersao::~FrmVersao() = default;

void FrmVersao::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}

// Prefills the login by the kind of database and reads the stored version, which ActualizaBD later
// hands to the driver as its starting point. A kind other than the three named leaves the boxes as
// the constructor made them, with "sa" and no password.
void FrmVersao::carrega()
{
    const ModMain::Contexto& c = ModMain::ctx();
    const QString tipo = ModMain::tipoBD();
    if (tipo == QLatin1String("ACCESS")) {
        // The file kind has no server login: the boxes only say so.
        m_txtuser->setText(QStringLiteral("Administrador"));
        m_txtpass->clear();
        m_txtuser->setEnabled(false);
        m_txtpass->setEnabled(false);
    } else if (tipo == QLatin1String("SQL")) {
        // The configured login is a proposal: AbreBDAdministrador takes what the boxes hold at the
        // click, so the user can type another one.
        m_txtuser->setText(c.sUtilAdminSQL);
        m_txtpass->setText(c.sPassAdminSQL);
    } else if (tipo == QLatin1String("ODBC")) {
        m_txtuser->setText(c.sUtilAdminMySQL);
        m_txtpass->setText(c.sPassAdminMySQL);
    }
    m_versao = *ModBD::leVersaoEmpresa(m_empresa);
    m_labVer0->setText(textoVersao(m_versao));
}

// Passes the typed login to the driver and opens its connection to the current company. On failure
// the reason is shown and false returned, with the window still open for another try.
bool FrmVersao::AbreBDAdministrador()
{
    m_driver.setUtilizador(m_txtuser->text());
    m_driver.setPassword(m_txtpass->text());
    const Resultado r = m_driver.abreBDAdministrador(ModMain::ctx().iCodEmpresa);
    if (r)
        return true;
    Prompt::mostraFalha(r, {QString(), QStringLiteral("Ligação falhou"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
    return false;
}

bool FrmVersao::ActualizaBD()
{
    // The wait cursor is pushed on the application's stack and popped once below, so no return may
    // be added between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cmdOk->setEnabled(false);
    m_labPasso->show();
    m_progresso->show();
    // Each step and pass shown as it begins: a long statement on a large company keeps the
    // window on the step it belongs to.
    m_driver.defineAvanco([this](int feitos, int total, const QString& texto) {
        m_labPasso->setText(texto);
        m_progresso->setRange(0, total);
        m_progresso->setValue(feitos);
        // Repaints the label and the bar in the middle of the run. User input is held back, so a
        // click cannot start a second run or close the window while the driver is working.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const Resultado r = m_driver.executa(m_versao, ModMain::ctx().bUseGUID);
    // Takes the callback out of the driver as soon as the run ends, since it refers to this
    // window's widgets.
    m_driver.defineAvanco({});
    m_cmdOk->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // The administrator connection is closed on success and on failure alike, and before the
    // message below waits for the user.
    m_driver.fechaBDAdministrador();
    if (!r)
        Prompt::mostraFalha(r, Prompt::formaErro(QStringLiteral("Actualização de versão")));
    return bool(r);
}

// A refused login keeps the window open, while a run closes it whatever its outcome: Accepted when
// all went through, Rejected when a step failed.
void FrmVersao::continua()
{
    if (!AbreBDAdministrador())
        return;
    if (ActualizaBD())
        accept();
    else
        reject();
}

namespace JanelasEmpresa {

bool VerificaVersaoEmpresa(QSqlDatabase empresa, QWidget* pai)
{
    // A current version may still lack the type of third party of the special discounts and
    // recurring fees, or a column of the program's own, which the upgrade run gives too.
    const auto actual = [&](double versao) {
        // The version is compared first, so the checks for absent parts run just for a current or
        // newer one. A database above kVersaoActual passes this comparison too.
        return versao >= Esquema::kVersaoActual && !ModBD::faltaTipoTerceiro(empresa) && !ModBD::faltaChaveRegisto(empresa)
            && !ModBD::faltaColunaPrograma(empresa) && !ModBD::faltaTabelaPrograma(empresa)
            && !ModBD::faltaLinhasModelo(empresa);
    };
    // When the version cannot be read the company is refused at once, without offering the
    // upgrade.
    const ResultadoDe<double> versao = ModBD::leVersaoEmpresa(empresa);
    if (!versao)
        return false;
    // An index of the program's own is given by the same run, but the company works without it.
    if (actual(*versao) && !*ModBD::faltaIndicePrograma(empresa))
        return true;
    {
        // The inner block destroys the window, and the driver within it, before the database is
        // judged again.
        FrmVersao janela(empresa, pai);
        janela.exec();
    }
    // The answer comes from the database read afresh, not from the dialog's result: closing the
    // window on an old schema gives false. The index is left out here, so a company that lacked
    // nothing else is accepted even if the user closed the window.
    return actual(*ModBD::leVersaoEmpresa(empresa));
}

} // namespace JanelasEmpresa
