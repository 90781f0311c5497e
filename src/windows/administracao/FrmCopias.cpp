#include "windows/administracao/FrmCopias.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Copias.h"
#include "platform/Barras.h"
#include "platform/PromptWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

QPointer<FrmCopias> g_copias;

using Barras::px;
QRect caixaCopias(int x, int y, int w, int h) { return QRect(px(x), px(y), px(w), px(h)); }

constexpr int kLargura = 6330;
constexpr int kAlturaToda = 7350;
constexpr int kAlturaSaida = 2190;   // the picture, the warnings and "Sair" and "Detalhes >>"

// The modal progress of a backup or a restore: the last line of the work and its percentage,
// over every window of the program, and nothing that closes it before the work ends.
class ProgressoCopia : public QDialog {
public:
    // cancelar, when given, is set by "Cancelar" (a restore, which stops before the company is
    // replaced).
    ProgressoCopia(QWidget* pai, std::shared_ptr<std::atomic<bool>> cancelar)
        : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    {
        setObjectName(QStringLiteral("ProgressoCopia"));
        setWindowTitle(pai->windowTitle());
        setWindowModality(Qt::ApplicationModal);
        auto* l = new QVBoxLayout(this);
        texto = new QLabel(this);
        texto->setObjectName(QStringLiteral("Texto"));
        texto->setMinimumWidth(px(5100));
        barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("Barra"));
        barra->setRange(0, 100);
        barra->setValue(0);
        l->addWidget(texto);
        l->addWidget(barra);
        if (cancelar) {
            auto* b = new QPushButton(QStringLiteral("Cancelar"), this);
            b->setObjectName(QStringLiteral("Cancelar"));
            l->addWidget(b, 0, Qt::AlignRight);
            connect(b, &QPushButton::clicked, this, [b, cancelar] {
                cancelar->store(true);
                b->setEnabled(false);
            });
        }
    }
    void termina()
    {
        m_terminado = true;
        close();
    }

    QLabel* texto = nullptr;
    QProgressBar* barra = nullptr;

protected:
    void reject() override
    {
        if (m_terminado)
            QDialog::reject();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (m_terminado)
            QDialog::closeEvent(e);
        else
            e->ignore();
    }

private:
    bool m_terminado = false;
};

} // namespace

FrmCopias* FrmCopias::instancia() { return g_copias.data(); }

FrmCopias::FrmCopias(QSqlDatabase principal, Ganchos ganchos, QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::CustomizeWindowHint),
      m_ganchos(std::move(ganchos))
{
    g_copias = this;
    setObjectName(QStringLiteral("FrmCopias"));
    setWindowTitle(QString::fromUtf8("Cópias de segurança"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(kLargura), px(kAlturaToda));

    auto etiqueta = [this](const char* nome, const QString& texto, QRect r) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setGeometry(r);
        l->setWordWrap(true);
        return l;
    };
    auto botao = [this](const char* nome, const QString& texto, QRect r) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(r);
        return b;
    };
    Image1 = etiqueta("Image1", {}, caixaCopias(120, 120, 1800, 1245));
    const int lado = px(1245) - 8;
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(lado).scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->setAlignment(Qt::AlignCenter);
    Label5 = etiqueta("Label5", QString::fromUtf8("ATENÇÃO"), caixaCopias(2220, 120, 3855, 360));
    QFont f5 = Label5->font();
    f5.setPointSizeF(13.5);
    f5.setBold(true);
    Label5->setFont(f5);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setStyleSheet(QStringLiteral("color: red;"));
    Label2 = etiqueta("Label2", QString::fromUtf8("É muito importante que mantenha uma cópia sempre actualizada da sua base de dados."),
                      caixaCopias(2340, 480, 3855, 735));
    Label6 = etiqueta("Label6", QString::fromUtf8("Se desejar fazer uma cópia agora prima \"Detalhes\"."), caixaCopias(2340, 1260, 3855, 400));
    Label6->hide();
    CmdS = botao("CmdS", QStringLiteral("&Sair"), caixaCopias(3660, 1680, 1215, 495));
    CmdD = botao("CmdD", QStringLiteral("&Detalhes >>"), caixaCopias(4980, 1680, 1215, 495));
    CmdS->hide();
    CmdD->hide();
    Label4 = etiqueta("Label4",
                      QString::fromUtf8("Se desejar fazer uma cópia agora seleccione a empresa, o destino do ficheiro e prima \"Backup\"."),
                      caixaCopias(120, 2280, 6075, 555));
    Label1 = etiqueta("Label1", QStringLiteral("Empresa:"), caixaCopias(120, 2880, 1500, 240));
    CmbEmp = new QComboBox(this);
    CmbEmp->setObjectName(QStringLiteral("CmbEmp"));
    CmbEmp->setGeometry(caixaCopias(120, 3120, 6075, 330));
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPointSizeF(8.25);
    CmbEmp->setFont(fixa);
    Label3 = etiqueta("Label3", QStringLiteral("Origem/Destino:"), caixaCopias(120, 3540, 2000, 240));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(caixaCopias(120, 3780, 6075, 315));
    for (const QFileInfo& d : QDir::drives())
        Drive1->addItem(QDir::toNativeSeparators(d.absoluteFilePath()));
    m_modeloPastas = new QFileSystemModel(this);
    m_modeloPastas->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_modeloPastas->setRootPath(QString());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(caixaCopias(120, 4200, 2895, 2790));
    Dir1->setModel(m_modeloPastas);
    for (int c = 1; c < m_modeloPastas->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(caixaCopias(3060, 4200, 2115, 2820));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(caixaCopias(90, 4185, 5100, 2500));
    List1->hide();
    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setGeometry(caixaCopias(90, 6720, 5100, 255));
    Progresso->setRange(0, 100);
    Progresso->hide();
    CmdB = botao("CmdB", QStringLiteral("&Backup"), caixaCopias(5280, 4200, 915, 915));
    CmdR = botao("CmdR", QStringLiteral("&Restore"), caixaCopias(5280, 5160, 915, 915));
    cmdSair = botao("cmdSair", QStringLiteral("&Fechar"), caixaCopias(5280, 6120, 915, 915));
    ckRpx = new QCheckBox(this);
    ckRpx->setObjectName(QStringLiteral("ckRpx"));
    ckRpx->setGeometry(caixaCopias(135, 7065, 240, 240));
    Label7 = etiqueta("Label7", QStringLiteral("Restaurar formatos (.rpx)"), caixaCopias(405, 7065, 2310, 240));
    Label7->setBuddy(ckRpx);

    connect(CmdB, &QPushButton::clicked, this, &FrmCopias::Backup);
    connect(CmdR, &QPushButton::clicked, this, &FrmCopias::Restore);
    connect(CmdD, &QPushButton::clicked, this, &FrmCopias::Detalhes);
    connect(CmdS, &QPushButton::clicked, this, &FrmCopias::Sair);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCopias::Fechar);
    connect(Drive1, &QComboBox::currentTextChanged, this, [this](const QString& d) {
        if (!QDir(d).exists()) {
            Prompt::mensagem(QString::fromUtf8("Este drive e/ou path não está/estão acessível/eis."), Prompt::Botoes::Ok,
                             Prompt::Icone::Informacao, QStringLiteral("Erro ao ler unidade"));
            return;
        }
        mudaPasta(d);
    });
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, &FrmCopias::pastaDaArvore);
    // The folder model reads the folders in the background: once one on the way to the folder
    // in use is read, the tree opens down to it.
    connect(m_modeloPastas, &QFileSystemModel::directoryLoaded, this, [this](const QString& lida) {
        const QString l = QDir(lida).absolutePath();
        if (m_pasta == l || m_pasta.startsWith(l.endsWith(QLatin1Char('/')) ? l : l + QLatin1Char('/')))
            mostraPastaNaArvore();
    });

    if (m_ganchos.activaSelectores)
        m_ganchos.activaSelectores(false);
    if (principal.isOpen()) {
        const auto lista = Copias::empresas(principal, ModMain::ctx().iCodUtil);
        if (lista)
            for (const Copias::ItemEmpresa& e : *lista)
                CmbEmp->addItem(e.texto, e.codigo);
        else
            Prompt::mostraFalha(lista);
    }
    if (CmbEmp->count() > 0)
        CmbEmp->setCurrentIndex(0);
    mudaPasta(QDir::currentPath());

    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

FrmCopias::~FrmCopias() = default;

void FrmCopias::mudaPasta(const QString& pasta)
{
    m_pasta = QDir(pasta).absolutePath();
    // The tree's current folder is the one used: made current the view knows it, so that what
    // the user types or moves to in the tree starts from there.
    const QModelIndex i = m_modeloPastas->index(m_pasta);
    if (i.isValid() && Dir1->currentIndex() != i)
        Dir1->setCurrentIndex(i);
    mostraPastaNaArvore();
    leFicheiros();
}

// The folder the user moves to in the tree, with the mouse or by typing its name.
void FrmCopias::pastaDaArvore(const QModelIndex& i)
{
    if (!i.isValid())
        return;
    const QString pasta = QDir(m_modeloPastas->filePath(i)).absolutePath();
    if (pasta == m_pasta)
        return;
    m_pasta = pasta;
    leFicheiros();
}

// The folder in use in view: the folders above it open and it scrolled to.
void FrmCopias::mostraPastaNaArvore()
{
    const QModelIndex i = m_modeloPastas->index(m_pasta);
    if (!i.isValid())
        return;
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        if (!Dir1->isExpanded(p))
            Dir1->expand(p);
    Dir1->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void FrmCopias::leFicheiros()
{
    File1->clear();
    File1->addItems(QDir(m_pasta).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name));
}

void FrmCopias::modoSaida()
{
    setFixedSize(px(kLargura), px(kAlturaSaida));
    CmdD->show();
    CmdS->show();
    Label6->show();
    CmdR->hide();
}

bool FrmCopias::emModoSaida() const { return !CmdR->isVisibleTo(this); }

void FrmCopias::Detalhes()
{
    setFixedSize(px(kLargura), px(kAlturaToda));
    CmdD->hide();
    CmdS->hide();
}

// The program ends only once the window has closed: never while a backup or restore runs.
void FrmCopias::Sair()
{
    const auto termina = m_ganchos.termina;
    if (close() && termina)
        termina();
}

void FrmCopias::Fechar()
{
    const bool saida = emModoSaida();
    const auto termina = m_ganchos.termina;
    if (close() && saida && termina)
        termina();
}

void FrmCopias::mostraLista(bool lista)
{
    Dir1->setVisible(!lista);
    File1->setVisible(!lista);
    List1->setVisible(lista);
    Progresso->setVisible(lista);
}

void FrmCopias::acrescentaLinha(const QString& texto)
{
    List1->addItem(texto);
    List1->scrollToBottom();
}

void FrmCopias::activaBotoes(bool activos)
{
    for (QWidget* w : {static_cast<QWidget*>(CmdB), static_cast<QWidget*>(CmdR), static_cast<QWidget*>(cmdSair),
                       static_cast<QWidget*>(CmbEmp), static_cast<QWidget*>(CmdS), static_cast<QWidget*>(CmdD)})
        w->setEnabled(activos);
}

// Runs the service on a thread of its own under the modal progress; the user-interface thread
// goes on, and fim gets the outcome there once the service has ended.
void FrmCopias::correServico(std::function<Resultado()> servico, std::function<void(const Resultado&)> fim,
                             std::shared_ptr<std::atomic<bool>> cancelar)
{
    m_emCurso = true;
    activaBotoes(false);
    auto* modal = new ProgressoCopia(this, std::move(cancelar));
    m_modal = modal;
    m_modalTexto = modal->texto;
    m_modalBarra = modal->barra;
    modal->show();
    auto* resultado = new Resultado;
    QThread* t = QThread::create([servico = std::move(servico), resultado] { *resultado = servico(); });
    connect(t, &QThread::finished, this, [this, t, resultado, modal, fim = std::move(fim)] {
        m_ultimo = *resultado;
        delete resultado;
        t->deleteLater();
        m_modal = nullptr;
        m_modalTexto = nullptr;
        m_modalBarra = nullptr;
        modal->termina();
        modal->deleteLater();
        m_emCurso = false;
        activaBotoes(true);
        fim(m_ultimo);
        emit terminado();
    });
    t->start();
}

// Empties the progress list and bar and shows them; what the service reports reaches them from
// its thread.
Copias::Acompanhamento FrmCopias::comecaLista()
{
    mostraLista(true);
    List1->clear();
    Progresso->setValue(0);
    QPointer<FrmCopias> eu(this);
    Copias::Acompanhamento a;
    a.linha = [eu](const QString& l) {
        QMetaObject::invokeMethod(eu, [eu, l] {
            if (!eu)
                return;
            eu->acrescentaLinha(l);
            if (eu->m_modalTexto)
                eu->m_modalTexto->setText(l);
        }, Qt::QueuedConnection);
    };
    a.percentagem = [eu](int p) {
        QMetaObject::invokeMethod(eu, [eu, p] {
            if (!eu)
                return;
            eu->Progresso->setValue(p);
            if (eu->m_modalBarra)
                eu->m_modalBarra->setValue(p);
        }, Qt::QueuedConnection);
    };
    return a;
}

void FrmCopias::Backup()
{
    if (m_emCurso)
        return;
    const int codigo = CmbEmp->currentIndex() >= 0 ? CmbEmp->currentData().toInt() : 0;
    const Copias::Acompanhamento a = comecaLista();
    const QString pasta = m_pasta;
    const QDate dia = QDate::currentDate();
    const qint16 utilizador = ModMain::ctx().iCodUtil;
    const Copias::Ambiente ambiente = Copias::ambienteDe(ModMain::ctx());
    correServico([=] { return Resultado(Copias::fazCopia(ambiente, codigo, utilizador, pasta, dia, a)); },
                 [this](const Resultado& r) {
                     if (r) {
                         // What the backup left out of the archive is told with its completion,
                         // over this window (its progress window has just closed).
                         const Prompt::Sobre sobre(this);
                         Prompt::mensagem(QString::fromUtf8("BackUp concluído.") + (r.mensagem.isEmpty() ? QString() : QStringLiteral("\n\n") + r.mensagem),
                                          Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
                         mostraLista(false);
                         leFicheiros();
                     } else {
                         Prompt::mostraFalha(r);   // the progress list stays, with what was done
                     }
                 });
}

void FrmCopias::Restore()
{
    if (m_emCurso)
        return;
    // Asked before the main window closes: the administrator, an archive, a company.
    const QString perfil = ModMain::ctx().sPerfilUtil;
    if (const Resultado r = Administracao::exigeAdministrador(perfil); !r) {
        Prompt::mostraFalha(r);
        return;
    }
    const QString arquivo = File1->currentItem() ? QDir(m_pasta).filePath(File1->currentItem()->text()) : QString();
    const int codigo = CmbEmp->currentIndex() >= 0 ? CmbEmp->currentData().toInt() : 0;
    if (arquivo.isEmpty()) {
        Prompt::mostraFalha(Copias::restaura(Copias::ambienteDe(ModMain::ctx()), {arquivo, codigo, false, perfil}));
        return;
    }
    if (Prompt::mensagem(QString::fromUtf8("Deseja realmente substituir o/s ficheiro/s existente/s?"), Prompt::Botoes::SimNao,
                         Prompt::Icone::Pergunta, QStringLiteral("Protector da base de dados")) != Prompt::Sim)
        return;
    // The company's windows close first, each asking about its unsaved work, and the company
    // with the main window; a window the user keeps open stops the restore here.
    if (m_ganchos.fechaPrincipal && !m_ganchos.fechaPrincipal())
        return;
    Copias::Acompanhamento a = comecaLista();
    const auto cancelar = std::make_shared<std::atomic<bool>>(false);
    a.cancelado = [cancelar] { return cancelar->load(); };
    const Copias::PedidoRestauro pedido{arquivo, codigo, ckRpx->isChecked(), perfil};
    const Copias::Ambiente ambiente = Copias::ambienteDe(ModMain::ctx());
    correServico([=] { return Copias::restaura(ambiente, pedido, a); },
                 [this](const Resultado& r) {
                     if (r)
                         // What the restore could not keep or bring back is told with its completion.
                         Prompt::mensagem(QString::fromUtf8("O Restore foi concluído.") + (r.mensagem.isEmpty() ? QString() : QStringLiteral("\n\n") + r.mensagem),
                                          Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Informação"));
                     else
                         Prompt::mostraFalha(r);
                     mostraLista(false);
                     // The main window again, loaded afresh with its company, whatever came of the
                     // restore. This window stays on screen until it shows, so that the program
                     // never finds itself without a window: the main window's load closes the
                     // other windows, and this one waits for it.
                     m_reabre = true;
                     if (m_ganchos.mostraPrincipal)
                         m_ganchos.mostraPrincipal();
                     m_reabre = false;
                     close();
                 },
                 cancelar);
}

void FrmCopias::closeEvent(QCloseEvent* e)
{
    if (m_emCurso || m_reabre) {
        e->ignore();
        return;
    }
    if (m_ganchos.activaSelectores && (!m_ganchos.principalAberta || m_ganchos.principalAberta()))
        m_ganchos.activaSelectores(true);
    QWidget::closeEvent(e);
}
