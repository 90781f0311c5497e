/*
 * Sends whatever SQL text stands in the command box to a console object that lives as long as the
 * window, and shows the outcome as rows, a success message or an error. ExecutaComando drops the
 * old rows, runs the text and gives the grid a new model when rows come back. That model reads
 * from the console's connection, so the grid and the model must let go before another command runs
 * or the console is destroyed. AbreFicheiro and carregaFicheiro fill the box and run nothing.
 */
#include "windows/administracao/FrmUtilTSql.h"

#include "base/Prompt.h"
#include "data/administracao/ConsolaSql.h"
#include "data/artigos/OperacoesPrecos.h"
#include "platform/Barras.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStringDecoder>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>


FrmUtilTSql::FrmUtilTSql(int codEmpresa, QString perfil, QSize tamanhoPrincipal, QWidget* pai)
    : QWidget(pai, Qt::Window)
    , m_perfil(std::move(perfil))
    , m_consola(std::make_unique<ConsolaSql::Consola>(codEmpresa))
{
    setObjectName(QStringLiteral("FrmUtilTSql"));
    setWindowTitle(QStringLiteral("TSql"));
    // Closing deletes the object, so it must be created with new, and a pointer kept elsewhere is
    // dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    Abar = new QToolBar(QStringLiteral("Comandos"), this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    accaoExecuta = Abar->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Executa"));
    accaoExecuta->setObjectName(QStringLiteral("Executa"));
    accaoExecuta->setToolTip(QStringLiteral("Executa o comando (F5)"));
    connect(accaoExecuta, &QAction::triggered, this, &FrmUtilTSql::ExecutaComando);
    accaoAbrir = Abar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Abrir"));
    accaoAbrir->setObjectName(QStringLiteral("Abrir"));
    connect(accaoAbrir, &QAction::triggered, this, &FrmUtilTSql::AbreFicheiro);
    // F5 anywhere in the window, with or without Shift, Ctrl or Alt.
    for (const QKeyCombination tecla :
         {QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::SHIFT, Qt::Key_F5), QKeyCombination(Qt::CTRL, Qt::Key_F5),
          QKeyCombination(Qt::ALT, Qt::Key_F5)}) {
        // A shortcut matches its modifiers exactly: one for plain F5 would not fire on Shift+F5,
        // so each combination gets its own.
        auto* atalho = new QShortcut(QKeySequence(tecla), this);
        atalho->setContext(Qt::WindowShortcut);
        connect(atalho, &QShortcut::activated, this, &FrmUtilTSql::ExecutaComando);
    }

    txtCmd = new QPlainTextEdit(this);
    txtCmd->setObjectName(QStringLiteral("txtCmd"));
    txtCmd->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtCmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCmd->setFixedHeight(Barras::px(1800));

    // The rows of the last query, which the user reads but does not change.
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->setDefaultSectionSize(Barras::px(255));

    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->addWidget(Abar);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(Barras::px(250), Barras::px(60), Barras::px(250), Barras::px(300));
    corpo->addWidget(new QLabel(QStringLiteral("Linha de comando:"), this));
    corpo->addWidget(txtCmd);
    corpo->addSpacing(Barras::px(120));
    corpo->addWidget(Grid1, 1);
    janela->addLayout(corpo, 1);

    move(0, 0);
    // The default QSize() is -1 by -1 and not valid, which leads to the fixed size below. A valid
    // size is reduced by the margins, but not under the two minimum values.
    if (tamanhoPrincipal.isValid())
        resize(std::max(tamanhoPrincipal.width() - Barras::px(500), Barras::px(6000)),
               std::max(tamanhoPrincipal.height() - Barras::px(2500), Barras::px(5000)));
    else
        resize(Barras::px(12000), Barras::px(8000));
}

// Members are destroyed in reverse order of declaration, which would take m_consola before
// m_modelo. The explicit reset turns that round.
FrmUtilTSql::~FrmUtilTSql()
{
    // The rows read from the console's connection go before it.
    Grid1->setModel(nullptr);
    m_modelo.reset();
}

// Runs the whole text of the box, not a selection, and waits for the result in the window's
// thread.
void FrmUtilTSql::ExecutaComando()
{
    // A query still being read holds its statement open on the console's connection: the grid
    // lets it go before the next text runs.
    Grid1->setModel(nullptr);
    m_modelo.reset();
    ConsolaSql::Desfecho d = m_consola->executa(m_perfil, txtCmd->toPlainText());
    // The grid was emptied before the run, so a failed command leaves no rows of an earlier query
    // on screen.
    if (!d) {
        Prompt::mostraFalha(d, Prompt::Mensagem{OperacoesPrecos::textoFalha(d), QStringLiteral("Erro "),
                                                Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
        return;
    }
    if (!d.linhas) {
        Prompt::mensagem(ConsolaSql::textoSucesso());
        return;
    }
    // The model takes over the statement's rows; from here until the next run it is what keeps
    // them open.
    m_modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(d.linhas));
    m_modelo->recarrega();
    Grid1->setModel(m_modelo.get());
    // The columns as wide as the rows of the first chunk need, within a bound.
    Grid1->resizeColumnsToContents();
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        Grid1->setColumnWidth(c, std::min(Grid1->columnWidth(c) + Barras::px(120), Barras::px(4500)));
    // A read error is looked at after the model is attached, so the grid keeps its columns and the
    // rows the model holds while the message shows.
    if (!m_modelo->erro().isEmpty())
        Prompt::mostraFalha(Resultado::falha(m_modelo->erro()),
                            Prompt::Mensagem{{}, QStringLiteral("Erro "), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
}

void FrmUtilTSql::AbreFicheiro()
{
    const QString ficheiro = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(),
                                                          QStringLiteral("Ficheiro de texto (*.txt)"));
    if (ficheiro.isEmpty())
        return;
    if (!carregaFicheiro(ficheiro))
        Prompt::erro(QString::fromUtf8("Não foi possível ler o ficheiro %1.").arg(ficheiro));
}

// The box is written in the last step, so each early return leaves its text untouched.
bool FrmUtilTSql::carregaFicheiro(const QString& ficheiro)
{
    QFile f(ficheiro);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // readAll gives back what it managed to read and does not report a failure itself, so the
    // error state is checked before the bytes are used.
    if (f.error() != QFileDevice::NoError)
        return false;
    // Text files of the older program are in the Windows code page; UTF-8 ones read as such.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Removes one final line break and no more: "a\r\n" becomes "a", while "a\n\n" keeps one
    // break. It has to follow the replacement above, which leaves a plain "\n" at the end.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    txtCmd->setPlainText(texto);
    return true;
}
