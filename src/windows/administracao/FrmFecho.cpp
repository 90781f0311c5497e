/*
 * Sets the date up to which documents are locked, behind the administrator's password. The window
 * starts with the login frame; verificaSenha checks the password, keeps it in m_senha, sets
 * m_desbloqueada and swaps in the date frame with the save button. GravaFecho refuses to run
 * before that, asks for confirmation, and passes the kept password with the date to the
 * Administracao service. The session's vDataFecho supplies the initial date and is updated after a
 * successful save.
 */
#include "windows/administracao/FrmFecho.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Fecho.h"
#include "platform/Barras.h"
#include "windows/Moldura.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QGroupBox* quadroBranco(const QString& titulo, const QString& nome, QWidget* pai)
{
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    g->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one frame, so the white background does not spread to the fields
    // inside it. It works through the object name set above.
    g->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(nome));
    return g;
}

} // namespace

// Qt::Window makes this a window of its own even when it has a parent, which still owns and
// deletes it.
FrmFecho::FrmFecho(QSqlDatabase principal, QSqlDatabase empresa, QWidget* pai)
    : QWidget(pai, Qt::Window)
    , m_principal(std::move(principal))
    , m_empresa(std::move(empresa))
{
    using Barras::px;
    setObjectName(QStringLiteral("FrmFecho"));
    setWindowTitle(QStringLiteral("Fecho"));

    fraLogin = quadroBranco(QStringLiteral("Login"), QStringLiteral("fraLogin"), this);
    TxtPasse = new QLineEdit(fraLogin);
    TxtPasse->setObjectName(QStringLiteral("TxtPasse"));
    TxtPasse->setEchoMode(QLineEdit::Password);
    auto* ll = new QHBoxLayout(fraLogin);
    ll->addWidget(new QLabel(QStringLiteral("Password:"), fraLogin));
    ll->addWidget(TxtPasse, 1);

    fraData = quadroBranco(QString::fromUtf8("Ano e mês de fecho"), QStringLiteral("fraData"), this);
    auto* aviso = new QLabel(QString::fromUtf8("Desta data, inclusivé, para trás não será possivel criar, alterar ou "
                                               "anular documentos."),
                             fraData);
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setWordWrap(true);
    TxtData = new QDateEdit(fraData);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setCalendarPopup(true);
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData->setDate(QDate::currentDate());
    auto* ld = new QGridLayout(fraData);
    ld->addWidget(aviso, 0, 0, 1, 3);
    ld->addWidget(new QLabel(QStringLiteral("Data:"), fraData), 1, 0);
    ld->addWidget(TxtData, 1, 1);
    ld->setColumnStretch(2, 1);
    // The date frame and the save button stay hidden until verificaSenha accepts the password.
    fraData->hide();

    CmdSave = new QPushButton(QStringLiteral("&Guardar"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdSave->hide();
    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));

    // The two frames share one place: one of them shows.
    auto* quadros = new QGridLayout;
    quadros->addWidget(fraLogin, 0, 0);
    quadros->addWidget(fraData, 0, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdSave);
    botoes->addWidget(CmdSair);
    auto* geral = new QVBoxLayout(this);
    geral->addLayout(quadros, 1);
    geral->addLayout(botoes);

    connect(TxtPasse, &QLineEdit::returnPressed, this, &FrmFecho::verificaSenha);
    connect(CmdSave, &QPushButton::clicked, this, &FrmFecho::GravaFecho);
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });

    setFixedSize(px(5400), px(2600));
    TxtPasse->setFocus();
}

FrmFecho::~FrmFecho() = default;

QString FrmFecho::textoPerguntaFecho(const QDate& data)
{
    return QString::fromUtf8("Fechar a %1? Todos os documentos, recibos e movimentos com esta data ou anteriores "
                             "deixam de poder ser criados, alterados, anulados ou eliminados, em todos os postos.\n"
                             "Deseja continuar?")
        .arg(data.toString(QStringLiteral("dd-MM-yyyy")));
}

void FrmFecho::verificaSenha()
{
    // Once unlocked, another check would replace the kept password with the now empty field's
    // text.
    if (m_desbloqueada)
        return;
    const Resultado r = Administracao::verificaSenhaAdministrador(m_principal, TxtPasse->text());
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // The password is copied before the field is cleared, because GravaFecho needs it later and
    // the user is not asked again.
    m_senha = TxtPasse->text();
    TxtPasse->clear();
    m_desbloqueada = true;
    const std::optional<QDate>& fecho = ModMain::ctx().vDataFecho;
    // Starts from the closing date in force, so the user sees what is already locked; with none
    // set, or an invalid one, it starts from today.
    TxtData->setDate(fecho && fecho->isValid() ? *fecho : QDate::currentDate());
    fraLogin->hide();
    fraData->show();
    CmdSave->show();
    TxtData->setFocus();
}

void FrmFecho::GravaFecho()
{
    // Hiding the button is not the only guard: the method itself does nothing until the password
    // has been accepted.
    if (!m_desbloqueada)
        return;
    // Read once, so the date in the question, the one stored and the one kept in the session are
    // the same.
    const QDate data = TxtData->date();
    // Closing a period locks every document of it on every desk: only when the administrator
    // says so, told the date and what it locks ("Não" the default).
    if (Prompt::mensagem({textoPerguntaFecho(data), QStringLiteral("Fecho"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, 1})
        != Prompt::Sim)
        return;
    const Resultado r = Administracao::gravaDataFecho(m_principal, m_empresa, m_senha, data);
    // On failure the session keeps its old closing date and the window stays unlocked, so the user
    // can try again without logging in.
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // Updated only after the service has stored the date, so this session does not work with a
    // closing date that was never saved.
    ModMain::ctx().vDataFecho = data;
    Prompt::mensagem(QStringLiteral("Fecho alterado com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QString::fromUtf8("Informação"));
}
