#include "shell/FrmLogin.h"

#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "data/administracao/Login.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <future>

namespace {

const QString kMarca = QStringLiteral("Ovintra");
// Space between the mark and the buttons beside it.
constexpr int kFolgaMarca = 16;

QFont fonteMarca()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(30);
    f.setBold(true);
    return f;
}

// The window's picture: the program's colours, its name at the foot.
QPixmap imagemLogin(const QSize& tamanho)
{
    QPixmap p(tamanho);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, tamanho.height());
    g.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    g.setColorAt(1, QColor(0x6f, 0x9c, 0xd1));
    pintor.fillRect(p.rect(), g);
    pintor.setFont(fonteMarca());
    pintor.setPen(QColor(255, 255, 255, 200));
    pintor.drawText(FrmLogin::areaMarca(tamanho), Qt::AlignLeft | Qt::AlignVCenter, kMarca);
    return p;
}

} // namespace

QRect FrmLogin::areaMarca(const QSize& tamanho)
{
    const QFontMetrics m(fonteMarca());
    const QRect texto = m.boundingRect(kMarca);
    return QRect(24, tamanho.height() - 56, m.horizontalAdvance(kMarca) + 2, qMax(40, texto.height()));
}

FrmLogin::FrmLogin(FrmMain::Ganchos ganchos, QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ganchos(std::move(ganchos))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 240);

    // The picture fills the window behind the controls.
    auto* imgOvintra = new QLabel(this);
    imgOvintra->setObjectName(QStringLiteral("imgOvintra"));
    imgOvintra->setGeometry(rect());
    imgOvintra->setPixmap(imagemLogin(size()));
    imgOvintra->lower();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // The version, in blue over its white shadow.
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(14.25);
    arial.setBold(true);
    for (int i = 0; i < 2; ++i) {
        auto* v = new QLabel(textoVersao(), this);
        v->setObjectName(QStringLiteral("LblV_%1").arg(i));
        v->setFont(arial);
        v->setStyleSheet(i == 0 ? QStringLiteral("color: #1d3f9a") : QStringLiteral("color: white"));
        v->setGeometry(i == 0 ? QRect(18, 14, 300, 30) : QRect(16, 12, 300, 30));
    }

    auto* lUtil = new QLabel(QStringLiteral("&Utilizador:"), this);
    m_util = new QLineEdit(this);
    m_util->setObjectName(QStringLiteral("TxtUtil"));
    lUtil->setBuddy(m_util);
    auto* lPass = new QLabel(QStringLiteral("&Password:"), this);
    m_pass = new QLineEdit(this);
    m_pass->setObjectName(QStringLiteral("TxtPass"));
    m_pass->setEchoMode(QLineEdit::Password);
    m_pass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // every character shown as "*"
    lPass->setBuddy(m_pass);
    for (QLabel* l : {lUtil, lPass})
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));

    auto* cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    for (QPushButton* b : {cmdOk, cmdCancel})
        b->setCursor(Qt::PointingHandCursor);
    connect(cmdOk, &QPushButton::clicked, this, &FrmLogin::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmLogin::CmdCancel_Click);
    connect(m_util, &QLineEdit::returnPressed, this, &FrmLogin::cmdOk_Click);
    connect(m_pass, &QLineEdit::returnPressed, this, &FrmLogin::cmdOk_Click);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(24, 60, 24, 18);
    // The first column is as wide as the mark at the foot, so that the buttons stand clear of
    // it whatever the font.
    g->setColumnMinimumWidth(0, areaMarca(size()).width() + kFolgaMarca);
    g->addWidget(lUtil, 0, 0);
    g->addWidget(m_util, 0, 1, 1, 2);
    g->addWidget(lPass, 1, 0);
    g->addWidget(m_pass, 1, 1, 1, 2);
    g->setRowStretch(2, 1);
    g->addWidget(cmdOk, 3, 1);
    g->addWidget(cmdCancel, 3, 2);

    const QString ultimo =
        Registo::ler(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user")).value_or(QString());
    m_semUltimo = ultimo.isEmpty();
    m_util->setText(m_semUltimo ? QStringLiteral("Zelbor") : ultimo);
}

FrmLogin::~FrmLogin()
{
    delete m_reserva.data();
}

QString FrmLogin::textoVersao()
{
    return QStringLiteral("Versão: %1.%2.%3")
        .arg(OVINTRA_VERSION_MAJOR)
        .arg(OVINTRA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(OVINTRA_VERSION_PATCH, 3, 10, QLatin1Char('0'));
}

void FrmLogin::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The main window's logo and the windows' texture are drawn while the user types.
    if (!m_soEntrar)
        ModFUndo::preparaImagens();
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool FrmLogin::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        m_pass->setFocus();
        if (!m_bdAberta)
            QTimer::singleShot(0, this, [this] {
                if (abreBD()) {
                    propoeUtilizador();
                    preparaPrincipal();
                }
            });
    }
    return QWidget::event(e);
}

void FrmLogin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// No login is examined without the main database: when it cannot be opened the window
// closes and, no other window being open, the program ends.
bool FrmLogin::abreBD()
{
    if (m_bdAberta)
        return true;
    const Resultado r = ModBD::AbreBDPrincipal();
    m_bdAberta = bool(r);
    // What a backup or a restore killed halfway left behind goes now; a failure waits for the
    // next start, but a database the server cannot drop is told, once on this computer, with
    // the folder to remove.
    if (m_bdAberta) {
        QList<Copias::RestoPreso> presas;
        Copias::limpaRestos(Copias::ambienteDe(ModMain::ctx()), &presas);
        avisaRestosPresos(presas);
    }
    if (!m_bdAberta) {
        Prompt::mostraFalha(r, {QString::fromUtf8("Não foi possível abrir a base de dados principal.\n\n") + r.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        close();
    }
    return m_bdAberta;
}

void FrmLogin::avisaRestosPresos(const QList<Copias::RestoPreso>& presas)
{
    const QString valor = QStringLiteral("RestosAvisados");
    const QStringList avisadas = Registo::ler(Registo::Raiz::Utilizador, Registo::kChavePrograma, valor)
                                     .value_or(QString())
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<Copias::RestoPreso> novas;
    QStringList todas;
    for (const Copias::RestoPreso& p : presas) {
        todas << p.base;
        if (!avisadas.contains(p.base))
            novas << p;
    }
    // Those no longer there are forgotten: another one of the same name is told again.
    if (todas != avisadas)
        Registo::gravar(Registo::Raiz::Utilizador, Registo::kChavePrograma, valor, todas.join(QLatin1Char(';')));
    if (!novas.isEmpty())
        Prompt::aviso(Copias::textoRestosPresos(novas), Prompt::tituloPrograma());
}

// On a desk where no one has logged in yet, an installation with one user (its administrator)
// offers that user's name, unless a name was typed meanwhile.
void FrmLogin::propoeUtilizador()
{
    if (!m_semUltimo || m_util->isModified())
        return;
    m_semUltimo = false;
    QSqlDatabase principal = ModBD::bdPrincipal();
    const ResultadoDe<QString> unico = Login::utilizadorUnico(principal);
    if (unico && !unico->isEmpty())
        m_util->setText(*unico);
}

// While the user types, the main window is made and its built-in layout applied: a good login
// then only reads what depends on the user and the company.
void FrmLogin::preparaPrincipal()
{
    if (m_soEntrar || m_aceite || m_reserva)
        return;
    m_reserva = FrmMain::criaDeReserva(m_ganchos);
}

void FrmLogin::cmdOk_Click()
{
    if (m_conferindo || !abreBD())
        return;
    const QString nome = m_util->text();
    const QString senha = m_pass->text();
    QSqlDatabase principal = ModBD::bdPrincipal();
    const ResultadoDe<Login::Pedido> pedido = Login::le(principal, nome);
    if (!pedido) {
        Prompt::mostraFalha(pedido, {QString::fromUtf8("Não foi possível ler os utilizadores.\n\n") + pedido.mensagem,
                                     QStringLiteral("Erro de entrada"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }

    // The password-hash work runs on a thread of its own (it reads no database); meanwhile this
    // thread lays out the main window, which every user's login needs. Nothing of a company is
    // read until the password is accepted.
    const auto agora = [] { return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()); };
    const qint64 inicio = agora();
    qint64 fim = 0;
    m_conferindo = true;
    std::future<Senhas::Verificacao> conferida =
        std::async(std::launch::async, [p = *pedido, senha, &fim, agora] {
            const Senhas::Verificacao v = Login::confere(p, senha);
            fim = agora();
            return v;
        });
    if (!m_soEntrar) {
        preparaPrincipal();
        if (m_reserva)
            m_reserva->preparaAntesDoUtilizador();
    }
    const Senhas::Verificacao v = conferida.get();
    m_conferindo = false;
    emit senhaConferida(inicio, fim);

    const ResultadoDe<Login::Entrada> r = Login::conclui(principal, *pedido, v, senha);
    if (!r) {
        Prompt::mostraFalha(r, {QString::fromUtf8("Não foi possível ler os utilizadores.\n\n") + r.mensagem,
                                QStringLiteral("Erro de entrada"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // The user and the user's rights, only now.
    ModMain::Contexto& c = ModMain::ctx();
    c.sNomeUtil = nome;
    c.sPerfilUtil = r->perfil;
    c.iCodUtil = r->codigo;
    // The name offered at the next start; a name already kept is not written again (the
    // write waits for the disk).
    if (Registo::ler(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user")) != nome)
        Registo::gravar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"), nome);
    m_aceite = true;
    if (m_soEntrar) {
        close();
        return;
    }

    FrmMain* principalJanela = m_reserva ? m_reserva.data() : new FrmMain(m_ganchos);
    m_reserva = nullptr;
    m_principal = principalJanela;
    principalJanela->Carrega();
    // Maximised, and centred on the screen with its title bar in sight once un-maximised.
    if (QScreen* ecra = screen())
        principalJanela->setGeometry(FrmMain::geometriaNormal(ecra->availableGeometry()));
    principalJanela->showMaximized();
    close();
}

bool FrmLogin::entraModal()
{
    FrmLogin login;
    login.setAttribute(Qt::WA_DeleteOnClose, false);
    login.m_soEntrar = true;
    login.setWindowModality(Qt::ApplicationModal);
    QEventLoop ciclo;
    connect(&login, &FrmLogin::fechada, &ciclo, &QEventLoop::quit);
    login.show();
    ciclo.exec();
    return login.m_aceite;
}

void FrmLogin::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    emit fechada();
}

void FrmLogin::CmdCancel_Click()
{
    close();
}
