/*
 * Exports the finished report of a viewer in one of six formats, either to a file the user names
 * or to a new folder whose files go out as mail attachments. abre keeps one dialog per viewer and
 * ties its life to the viewer and the report's window; VerPor sets which viewer is exported. Both
 * routes check temRelatorio and then go through exportaPara: GuardaFicheiro writes to the chosen
 * name, while Extrair writes into the sending folder and passes the paths to Enviar. The dialog
 * closes itself only after a success, so a failed or cancelled export can be tried again.
 */
#include "windows/dialogos/FrmEMail.h"

#include "platform/ModFUndo.h"
#include "platform/PastaEnvio.h"
#include "platform/Correio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/ProgressoRelatorio.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Moldura.h"
#include "base/Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QStyle>

using Relatorios::Exportacao::Formato;

namespace {

const QString kTituloMensagens = QStringLiteral("Protector do software");

// One export format. Its position in kFormatos is the position of its radio button, and formato()
// returns that position plus one.
struct FormatoExportacao {
    const char* legenda;
    // Name of the attachment inside the sending folder; a "%1" in it is replaced by the page
    // number.
    const char* ficheiroEnvio;
    // Filter given to the save dialog.
    const char* filtro;
};

// The six formats in the order of the options. The old binary spreadsheet (.xls) is
// replaced by the open .xlsx workbook.
const FormatoExportacao kFormatos[6] = {
    {"Página HTML (.htm)", "relatorio.htm", "Página HTML (*.htm)"},
    {"Ficheiro Acrobat Reader (.pdf) RECOMENDADO", "relatorio.pdf", "Acrobat Reader (*.pdf)"},
    {"Ficheiro Rich Text Format (.rtf)", "relatorio.rtf", "Microsoft Word (*.rtf)"},
    {"Ficheiro de Imagem Fax (.tiff)", "relatorio%1.tif", "Ficheiro TIFF (*.tif)"},
    {"Ficheiro de Texto (.txt)", "relatorio.txt", "Ficheiro de texto (*.txt)"},
    {"Ficheiro de Excel (.xlsx)", "relatorio.xlsx", "Microsoft Excel (*.xlsx)"},
};

} // namespace

FrmEMail::FrmEMail(QWidget* pai)
    : QDialog(pai)
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmEMail"));
    setWindowTitle(QStringLiteral("Exportar"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Painel"));
    painel->setFrameShape(QFrame::StyledPanel);
    // The panel paints its own background, in the tooltip colours set below, so the window texture
    // does not show behind the options.
    painel->setAutoFillBackground(true);
    QPalette pal = painel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    painel->setPalette(pal);
    auto* lp = new QVBoxLayout(painel);
    auto* titulo = new QLabel(QStringLiteral("Formato:"), painel);
    titulo->setObjectName(QStringLiteral("LblFormato"));
    QFont f = titulo->font();
    f.setPointSize(12);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    lp->addWidget(titulo);
    for (int i = 0; i < 6; ++i) {
        m_opt[i] = new QRadioButton(QString::fromUtf8(kFormatos[i].legenda), painel);
        m_opt[i]->setObjectName(QStringLiteral("Opt(%1)").arg(i));
        lp->addWidget(m_opt[i]);
    }
    // The radio buttons share a parent and exclude each other, so from here on one of them is
    // checked.
    m_opt[0]->setChecked(true);
    layout->addWidget(painel);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const QString& nome, const QString& dica, QStyle::StandardPixmap icone) {
        auto* b = new QPushButton(this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setIcon(style()->standardIcon(icone));
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(85, 61);
        b->setCursor(Qt::PointingHandCursor);
        // Keeps the dialog from making any of these its default button, so Enter on a format
        // option starts no export.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    m_cmdEMail = botao(QStringLiteral("cmdEMail"), QStringLiteral("Para E-Mail"), QStyle::SP_DirLinkIcon);
    m_cmdOk = botao(QStringLiteral("cmdOk"), QStringLiteral("Para o Disco"), QStyle::SP_DialogSaveButton);
    m_cmdCancel = botao(QStringLiteral("cmdCancel"), QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    layout->addLayout(botoes);
    // The window keeps the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Extrair returns an empty list when there is no report, the export fails or the user cancels,
    // and Enviar does nothing with an empty list.
    connect(m_cmdEMail, &QPushButton::clicked, this, [this] { Enviar(Extrair()); });
    connect(m_cmdOk, &QPushButton::clicked, this, &FrmEMail::GuardaFicheiro);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The file choice is a replaceable function, so a caller can supply a name without the dialog.
    // An empty result means that the user gave up.
    escolheFicheiro = [this](const QString& tituloDialogo, const QString& filtro) {
        return QFileDialog::getSaveFileName(this, tituloDialogo, QString(), filtro);
    };
}

void FrmEMail::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}

namespace {

// The viewer's dialog, kept on the viewer.
const char* const kDialogoExportar = "ovDialogoExportar";

} // namespace

// Returns the dialog already tied to the viewer, or creates one. The tie is a dynamic property on
// the viewer that holds the dialog's pointer. Without a viewer there is nowhere to keep it, and
// each call makes a new dialog.
FrmEMail* FrmEMail::abre(Relatorios::VisorRelatorio* visor, QWidget* dono, bool modal)
{
    QPointer<FrmEMail> f = visor ? qobject_cast<FrmEMail*>(visor->property(kDialogoExportar).value<QObject*>()) : nullptr;
    if (!f) {
        // A child of the report's window: it goes when the window goes.
        QWidget* janela = visor ? Moldura::doControlo(visor) : nullptr;
        f = new FrmEMail(janela ? janela : dono);
        // Closing destroys the dialog, and its destroyed signal then clears the property below, so
        // the next call does not find a dead pointer.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->VerPor(visor);
        if (visor) {
            visor->setProperty(kDialogoExportar, QVariant::fromValue<QObject*>(f.data()));
            connect(visor, &QObject::destroyed, f, &QWidget::close);
            // The viewer is the context object, so this does not run once the viewer itself is
            // gone.
            connect(f, &QObject::destroyed, visor, [visor] { visor->setProperty(kDialogoExportar, QVariant()); });
        }
    }
    if (modal) {
        // The dialog deletes itself when the modal run ends. The QPointer then turns null, so a
        // modal call returns null and the caller must not count on a dialog.
        f->exec();
    } else {
        f->show();
        f->raise();
        f->activateWindow();
    }
    return f;
}

// May be called again with another viewer, or with null to let go. The filter leaves the old
// window first, so only the current report's window is watched.
void FrmEMail::VerPor(Relatorios::VisorRelatorio* ARVX)
{
    if (m_janelaRelatorio)
        m_janelaRelatorio->removeEventFilter(this);
    m_visor = ARVX;
    m_janelaRelatorio = ARVX ? Moldura::doControlo(ARVX) : nullptr;
    if (m_janelaRelatorio)
        m_janelaRelatorio->installEventFilter(this);
}

Relatorios::VisorRelatorio* FrmEMail::visor() const
{
    return m_visor;
}

// Watches the report's window so that the dialog does not outlive its closing.
bool FrmEMail::eventFilter(QObject* objecto, QEvent* evento)
{
    // The report's window closed or hidden; not minimised (the program, or the report's window
    // in the work area, which hides and shows its frame again on the way), after which the window
    // and its dialog are still there: judged once the hiding is over. A close the window itself
    // refuses hides nothing.
    if (objecto == m_janelaRelatorio && evento->type() == QEvent::Hide && isVisible())
        QTimer::singleShot(0, this, [this] {
            // Both states are tested again, since the dialog may have closed, or the window come
            // back, between the event and this call. The timer has the dialog as context and is
            // dropped if the dialog is destroyed first.
            if (isVisible() && (!m_janelaRelatorio || !m_janelaRelatorio->isVisible()))
                close();
        });
    // The event is only observed: it goes on to the base class, so the window hides as usual.
    return QDialog::eventFilter(objecto, evento);
}

// Runs from 1 to 6: the value is cast to Exportacao::Formato, and one less is the index into
// kFormatos. The second option, PDF, gives 2 and reads kFormatos[1].
int FrmEMail::formato() const
{
    for (int i = 0; i < 6; ++i)
        if (m_opt[i]->isChecked())
            return i + 1;
    return 1;
}

// Tells the user itself when there is nothing to export, so callers just return. A true result
// also means a viewer is set and has at least one page, which exportaPara and the page loops rely
// on.
bool FrmEMail::temRelatorio()
{
    // Only a report whose run has ended: a run still going has no page count yet.
    if (m_visor && m_visor->temRelatorio() && m_visor->documento()->completo() && m_visor->documento()->paginas() > 0)
        return true;
    Prompt::mensagem(QStringLiteral("Por favor clique primeiro em ''Ver'' para que o reletório seja gerado."),
                     Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloMensagens);
    return false;
}

// Asked only for the TIFF format; "Sim" means colour.
bool FrmEMail::perguntaCores()
{
    return Prompt::mensagem(QStringLiteral("Deseja enviar a imagem a cores?"), Prompt::Botoes::SimNao,
                            Prompt::Icone::Pergunta, QStringLiteral("Tipo de fax"), 1)
        == Prompt::Sim;
}

// Puts the page number before the extension and keeps the extension as typed: "fax.TIFF" and page
// 2 give "fax(2).TIFF". A name without a TIFF extension gets one, so "fax" gives "fax(2).tif".
QString FrmEMail::nomePaginaTiff(const QString& nome, int pagina)
{
    const QString marca = QStringLiteral("(%1)").arg(pagina);
    for (const QString& ext : {QStringLiteral(".tiff"), QStringLiteral(".tif")})
        if (nome.endsWith(ext, Qt::CaseInsensitive))
            return nome.left(nome.size() - ext.size()) + marca + nome.right(ext.size());
    return nome + marca + QStringLiteral(".tif");
}

// Call it only after temRelatorio returned true, as the viewer is used unchecked. For TIFF the
// pages go to nomesTiff, one name per page in page order, and ficheiro is ignored; for the other
// formats ficheiro counts, and nomesTiff and cores are ignored.
bool FrmEMail::exportaPara(const QString& ficheiro, bool cores, const QStringList& nomesTiff)
{
    const auto doc = m_visor->documento();
    QString erro;
    bool ok = true;
    // Page by page, with the progress and "Cancelar": a cancelled export leaves no file.
    Relatorios::DialogoProgresso progresso(this, QStringLiteral("A exportar o relatório…"));
    // Format 4 is the TIFF option, the only one that writes a file per page.
    if (formato() == 4)
        ok = Relatorios::Exportacao::tiffs(*doc, nomesTiff, cores, &erro, progresso.progresso());
    else
        ok = Relatorios::Exportacao::exporta(*doc, static_cast<Formato>(formato()), ficheiro, &erro, progresso.progresso());
    // A failure without error text is how a cancelled export is told from a real error, so it
    // passes without a message.
    if (!ok && erro.isEmpty())
        return false;   // cancelled
    if (!ok)
        Prompt::mensagem(QStringLiteral("Não foi possível exportar o relatório.\r\n") + erro, Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, kTituloMensagens);
    return ok;
}

// Writes the report into a new sending folder and returns the full paths, or an empty list if any
// step fails. Problems have been shown to the user by then, so the caller need not report them.
QStringList FrmEMail::Extrair()
{
    if (!temRelatorio())
        return {};
    const int f = formato();
    // The question comes before the folder is created; the other formats ask nothing.
    const bool cores = f == 4 ? perguntaCores() : true;
    const QString pasta = PastaEnvio::nova(QStringLiteral("relatorios"));
    if (pasta.isEmpty()) {
        Prompt::mensagem(QStringLiteral("Não foi possível criar a pasta temporária para os anexos."),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloMensagens);
        return {};
    }
    m_pastaEnvio = pasta;
    QStringList ficheiros;
    if (f == 4) {
        // Three pages give relatorio1.tif, relatorio2.tif and relatorio3.tif.
        for (int p = 1; p <= m_visor->documento()->paginas(); ++p)
            ficheiros << pasta + QLatin1Char('/') + QString::fromLatin1(kFormatos[3].ficheiroEnvio).arg(p);
    } else {
        ficheiros << pasta + QLatin1Char('/') + QString::fromLatin1(kFormatos[f - 1].ficheiroEnvio);
    }
    // The list has at least one entry here, because temRelatorio demands a page. For TIFF the
    // first argument is not used.
    if (!exportaPara(ficheiros.first(), cores, ficheiros))
        return {};
    return ficheiros;
}

// Takes the files from Extrair. If the sending fails the dialog stays open, and another click
// exports again into a new folder.
void FrmEMail::Enviar(const QStringList& ficheiros)
{
    if (ficheiros.isEmpty())
        return;
    Correio::Mensagem m;
    m.assunto = QStringLiteral("Zelbor Ovintra - Envio de relatorio de gestão");
    m.texto = QStringLiteral(" ");
    m.anexos = ficheiros;
    QString erro;
    if (!Correio::envia(m, &erro)) {
        Prompt::mensagem(QStringLiteral("O envio falhou!\rPor favor repita a operação.\r\n") + erro,
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloMensagens);
        return;
    }
    close();   // handed on: the dialog's work is done
}

// The name is asked for first, so a missing report is reported only after a file has been chosen.
void FrmEMail::GuardaFicheiro()
{
    const int f = formato();
    const QString nome = escolheFicheiro ? escolheFicheiro(QStringLiteral("Guardar este(s) ficheiro(s) em:"),
                                                           QString::fromUtf8(kFormatos[f - 1].filtro))
                                         : QString();
    if (nome.isEmpty())
        return;
    if (!temRelatorio())
        return;
    QStringList nomesTiff;
    bool cores = true;
    // For TIFF the chosen name is just a pattern: "fax.tif" with two pages is saved as
    // "fax(1).tif" and "fax(2).tif".
    if (f == 4) {
        cores = perguntaCores();
        for (int p = 1; p <= m_visor->documento()->paginas(); ++p)
            nomesTiff << nomePaginaTiff(nome, p);
    }
    // After an error or a cancelled export the dialog remains, with the chosen format still
    // selected.
    if (exportaPara(nome, cores, nomesTiff))
        close();   // saved: the dialog's work is done
}
