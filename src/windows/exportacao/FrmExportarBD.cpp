/*
 * Lets the user export the company's data to an XML file or import it from one, and reports the
 * outcome. Exportar and Importar take the same path: ask escolheFicheiro for a path, lock the
 * buttons through ocupado, call ExportacaoDados with a callback to progresso, unlock, then show
 * the failure or the closing text. The work runs in the calling thread, so the window is repainted
 * when the callback lets events through.
 */
#include "windows/exportacao/FrmExportarBD.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/exportacao/ExportacaoDados.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTituloExportarBD = QString::fromUtf8("Exportação/Importação dados");

} // namespace

FrmExportarBD::FrmExportarBD(QSqlDatabase db, QWidget* pai) : QDialog(pai), m_db(db)
{
    setObjectName(QStringLiteral("FrmExportarBD"));
    setWindowTitle(kTituloExportarBD);
    setModal(true);

    auto* texto = new QLabel(QString::fromUtf8("Os cabeçalhos e as linhas dos documentos e os movimentos das contas "
                                               "correntes da empresa, para um ficheiro XML ou de um ficheiro XML."),
                             this);
    texto->setWordWrap(true);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    // Room for the outcome's two lines, so that the window never cuts it.
    lblMsg->setMinimumHeight(2 * lblMsg->fontMetrics().lineSpacing());
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    // The bar counts in thousandths, because QProgressBar takes int and the totals come as qint64.
    Barra->setRange(0, 1000);
    Barra->setValue(0);
    cmdExportar = new QPushButton(QStringLiteral("&Exportar"), this);
    cmdExportar->setObjectName(QStringLiteral("cmdExportar"));
    cmdImportar = new QPushButton(QStringLiteral("&Importar"), this);
    cmdImportar->setObjectName(QStringLiteral("cmdImportar"));
    cmdSair = new QPushButton(QStringLiteral("&Sair"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdExportar);
    botoes->addWidget(cmdImportar);
    botoes->addStretch();
    botoes->addWidget(cmdSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(texto);
    l->addWidget(Barra);
    l->addWidget(lblMsg);
    l->addStretch();
    l->addLayout(botoes);
    resize(460, 170);

    // The dialog is reached through this public member, so a caller can put its own function here
    // and run Exportar or Importar without a file dialog.
    escolheFicheiro = [this](bool guardar) { return ficheiroDoDialogo(guardar); };
    connect(cmdExportar, &QPushButton::clicked, this, &FrmExportarBD::Exportar);
    connect(cmdImportar, &QPushButton::clicked, this, &FrmExportarBD::Importar);
    connect(cmdSair, &QPushButton::clicked, this, &FrmExportarBD::reject);
}

QString FrmExportarBD::ficheiroDoDialogo(bool guardar)
{
    QFileDialog caixa(this);
    caixa.setObjectName(QStringLiteral("Box"));
    caixa.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening demands a file that exists, while saving accepts a new name.
    caixa.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one: "dados" becomes "dados.xml".
    caixa.setDefaultSuffix(QStringLiteral("xml"));
    caixa.setNameFilter(QStringLiteral("*.xml"));
    caixa.setDirectory(ModMain::ctx().sAppPath + QLatin1Char('/'));
    if (caixa.exec() != QDialog::Accepted || caixa.selectedFiles().isEmpty())
        return {};
    return caixa.selectedFiles().constFirst();
}

void FrmExportarBD::progresso(qint64 feito, qint64 total)
{
    // For example, 250 of 2000 gives 250 * 1000 / 2000 = 125 thousandths. A total of zero shows a
    // full bar and avoids the division by zero.
    Barra->setValue(total > 0 ? int(feito * 1000 / total) : 1000);
    // Paints the bar but leaves clicks and keys waiting, so nothing the user does can act in the
    // middle of the transfer.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Calls must come in pairs, true then false: Qt stacks override cursors, and one left over would
// keep the wait cursor over the whole application.
void FrmExportarBD::ocupado(bool sim)
{
    cmdExportar->setEnabled(!sim);
    cmdImportar->setEnabled(!sim);
    cmdSair->setEnabled(!sim);
    if (sim)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void FrmExportarBD::Exportar()
{
    // An empty function counts as giving up, since calling an empty std::function throws.
    const QString caminho = escolheFicheiro ? escolheFicheiro(true) : QString();
    if (caminho.isEmpty())
        return;
    Barra->setValue(0);
    lblMsg->setText(QStringLiteral("A exportar..."));
    ocupado(true);
    const ResultadoDe<ExportacaoDados::Contagem> r =
        ExportacaoDados::exporta(m_db, caminho, ModMain::ctx().iCodUtil, [this](qint64 f, qint64 t) { progresso(f, t); });
    // Unlocks before looking at the result, so that the buttons and the cursor are back on both
    // paths and before a message waits for the user.
    ocupado(false);
    if (!r) {
        lblMsg->clear();
        Prompt::mostraFalha(r);
        return;
    }
    // The second argument tells the closing text which way the data went: false here for the
    // export, true in Importar.
    const QString texto = ExportacaoDados::textoConclusao(*r, false);
    lblMsg->setText(texto);
    Prompt::mensagem(texto + QLatin1Char('\n') + QDir::toNativeSeparators(caminho), Prompt::Botoes::Ok,
                     Prompt::Icone::Informacao, kTituloExportarBD);
}

void FrmExportarBD::Importar()
{
    const QString caminho = escolheFicheiro ? escolheFicheiro(false) : QString();
    if (caminho.isEmpty())
        return;
    const ModMain::Contexto& c = ModMain::ctx();
    // The import also needs the current user and whether the installation uses GUID keys; the
    // export is given the user alone.
    ExportacaoDados::ContextoImportacao ctx;
    ctx.iCodUtil = c.iCodUtil;
    ctx.bChavesGuid = c.bUseGUID;
    Barra->setValue(0);
    lblMsg->setText(QStringLiteral("A importar..."));
    ocupado(true);
    const ResultadoDe<ExportacaoDados::Contagem> r =
        ExportacaoDados::importa(m_db, caminho, ctx, [this](qint64 f, qint64 t) { progresso(f, t); });
    ocupado(false);
    if (!r) {
        // A failed import empties the bar, so that a half-filled one does not look like data
        // brought in.
        Barra->setValue(0);
        lblMsg->clear();
        Prompt::mostraFalha(r);
        return;
    }
    const QString texto = ExportacaoDados::textoConclusao(*r, true);
    lblMsg->setText(texto);
    Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Informacao, kTituloExportarBD);
}
