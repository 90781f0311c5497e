/*
 * Sends a finished report to a QPrinter, either a real printer or one that writes a PDF file. The
 * call that takes a printer name first settles where the output goes: a PDF file the user picks,
 * or an installed printer, with the print dialog in between when wanted. Both ways end in the
 * imprime that takes a QPrinter, which sets the page and draws the pages one by one. A false
 * answer with an empty reason means the user stopped the job.
 */
#include "platform/relatorios/Impressao.h"

#include "base/Prompt.h"
#include "platform/relatorios/Documento.h"

#include <QDir>
#include <QFileInfo>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Relatorios::Impressao {

namespace {

bool falha(QString* erro, const QString& m)
{
    if (erro)
        *erro = m;
    return false;
}

// Document sizes are in twentieths of a point, hence the division by 20. The paper is given
// upright, shorter side first, and the orientation turns it: 16838 wide by 11906 high becomes
// 595.3 x 841.9 points in landscape. Full page with zero margins puts the drawing origin at the
// paper's corner.
void preparaPagina(const Documento& doc, QPrinter& impressora)
{
    const bool paisagem = doc.largura() > doc.altura();
    const QSizeF retrato(qMin(doc.largura(), doc.altura()) / 20.0, qMax(doc.largura(), doc.altura()) / 20.0);
    impressora.setPageSize(QPageSize(retrato, QPageSize::Point));
    impressora.setPageOrientation(paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    impressora.setFullPage(true);
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (impressora.docName().isEmpty())
        impressora.setDocName(doc.titulo());
}

} // namespace

QString nomeImpressoraPdf()
{
    return QStringLiteral("Ficheiro PDF");
}

std::unique_ptr<QPrinter> impressoraPdf(const QString& ficheiro)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(ficheiro);
    return p;
}

std::function<std::unique_ptr<QPrinter>()> impressorasPdf(const QString& ficheiro)
{
    // The counter lives inside the returned function, so a copy of that function counts on its own
    // from there. For "mapa.pdf" the second call gives "mapa (2).pdf" in the same folder.
    return [ficheiro, feitos = 0]() mutable {
        ++feitos;
        if (feitos == 1)
            return impressoraPdf(ficheiro);
        const QFileInfo f(ficheiro);
        const QString nome = QStringLiteral("%1 (%2).%3").arg(f.completeBaseName()).arg(feitos).arg(f.suffix());
        return impressoraPdf(f.dir().filePath(nome));
    };
}

std::optional<QString> pedeFicheiroPdf(const QString& sugestao)
{
    std::optional<QString> f = Prompt::ficheiroGravar(QStringLiteral("Guardar em ficheiro PDF"), sugestao,
                                                      QStringLiteral("Ficheiros PDF (*.pdf)"));
    if (!f || f->trimmed().isEmpty())
        return std::nullopt;
    if (QFileInfo(*f).suffix().isEmpty())
        *f += QStringLiteral(".pdf");
    return f;
}

bool escolhePdf(const QString& nome, const QStringList& instaladas)
{
    const QString n = nome.trimmed();
    return n == nomeImpressoraPdf() || (n.isEmpty() && instaladas.isEmpty());
}

bool escolhePdf(const QString& nome)
{
    return escolhePdf(nome, QPrinterInfo::availablePrinterNames());
}

QString escolheImpressora(const QString& nome, const QString& predefinida, const QStringList& instaladas)
{
    const QString n = nome.trimmed();
    // A name that is given but not installed gives an empty text and does not fall back to the
    // default; imprime reports it as an error.
    if (!n.isEmpty())
        return instaladas.contains(n) ? n : QString();
    if (!predefinida.isEmpty() && instaladas.contains(predefinida))
        return predefinida;
    return instaladas.value(0);
}

QString escolheImpressora(const QString& nome)
{
    return escolheImpressora(nome, QPrinterInfo::defaultPrinterName(), QPrinterInfo::availablePrinterNames());
}

bool imprime(const Documento& doc, QPrinter& impressora, int copias, QString* erro, const Exportacao::Progresso& progresso)
{
    // No copies wanted counts as success, before the document is even looked at.
    if (copias <= 0)
        return true;
    if (!doc.completo())
        return falha(erro, QStringLiteral("O relatório ainda não terminou."));
    if (doc.paginas() == 0)
        return falha(erro, QStringLiteral("O relatório não tem páginas."));
    preparaPagina(doc, impressora);
    int vezes = copias;
    // When the printer makes the copies, the pages are sent once and the progress total is one
    // set: 3 copies of 4 pages end at 4 of 4, against 12 of 12 when the copies are sent in turn.
    if (impressora.supportsMultipleCopies()) {
        impressora.setCopyCount(copias);
        vezes = 1;
    }
    QPainter p;
    if (!p.begin(&impressora))
        return falha(erro, QStringLiteral("Não foi possível iniciar a impressão em %1.").arg(impressora.printerName()));
    const double dpi = impressora.resolution();
    bool primeira = true;
    for (int v = 0; v < vezes; ++v)
        for (int i = 0; i < doc.paginas(); ++i) {
            // begin has already opened the first page, so newPage is called only between pages;
            // calling it for the first would leave a blank sheet.
            if (!primeira && !impressora.newPage()) {
                p.end();
                return falha(erro, QStringLiteral("A impressão foi interrompida."));
            }
            primeira = false;
            doc.desenhaNaResolucao(p, i, dpi);
            if (progresso && !progresso(v * doc.paginas() + i + 1, vezes * doc.paginas())) {
                impressora.abort();
                p.end();
                if (erro)
                    erro->clear();
                return false;
            }
        }
    if (!p.end())
        return falha(erro, QStringLiteral("A impressão falhou."));
    return true;
}

bool imprime(const Documento& doc, const QString& impressora, int copias, bool semDialogo, QWidget* pai, QString* erro,
             const Exportacao::Progresso& progresso)
{
    // The file gets one copy, whatever copias says.
    if (escolhePdf(impressora)) {
        QString sugestao = doc.titulo();
        // A slash in the title would be read as a folder in the suggested path: "Mapa 1/2" becomes
        // "Mapa 1-2".
        sugestao.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
        const std::optional<QString> ficheiro = pedeFicheiroPdf(sugestao);
        if (!ficheiro)
            return falha(erro, QString());
        const std::unique_ptr<QPrinter> pdf = impressoraPdf(*ficheiro);
        return imprime(doc, *pdf, 1, erro, progresso);
    }
    const QString escolhida = escolheImpressora(impressora);
    QPrinterInfo info = escolhida.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(escolhida);
    if (info.isNull() && !impressora.trimmed().isEmpty())
        return falha(erro, QStringLiteral("A impressora \"%1\" não existe.").arg(impressora.trimmed()));
    if (info.isNull() && semDialogo)
        return falha(erro, QStringLiteral("Não há nenhuma impressora instalada."));
    QPrinter p(QPrinter::HighResolution);
    if (!info.isNull())
        p.setPrinterName(info.printerName());
    p.setCopyCount(qMax(1, copias));
    if (!semDialogo) {
        // The page is set up before the dialog so that it opens with the report's paper; imprime
        // sets it again on whatever printer the user chose.
        preparaPagina(doc, p);
        QPrintDialog dialogo(&p, pai);
        dialogo.setMinMax(1, qMax(1, doc.paginas()));
        if (dialogo.exec() != QDialog::Accepted)
            return falha(erro, QString());
        copias = p.copyCount();
    }
    return imprime(doc, p, copias, erro, progresso);
}

} // namespace Relatorios::Impressao
