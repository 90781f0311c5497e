/*
 * Turns a template file into a ModeloCarta and writes a merged letter back to disk. Word and
 * OpenDocument templates first pass through an external converter process that leaves an RTF file
 * in a folder of its own; other files are read directly. The converter is chosen by conversor(),
 * which looks at one setting shared by the whole process, so defineConversor has to be called
 * before the reading it should affect.
 */
#include "platform/cartas/FicheirosCarta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

namespace Cartas {

namespace {

struct Conversor {
    QString programa;
    bool nenhum = false;
};

// Returned by reference, so that defineConversor changes the same object conversor() reads.
Conversor& conversorDefinido()
{
    static Conversor c;
    return c;
}

QString textoNaoAbre(const QString& caminho)
{
    return QString::fromUtf8("Não foi possível ler o ficheiro %1.").arg(QDir::toNativeSeparators(caminho));
}

} // namespace

void defineConversor(const QString& programa, bool nenhum)
{
    conversorDefinido() = {programa, nenhum};
}

QString conversor()
{
    const Conversor& c = conversorDefinido();
    // The "none" flag comes before a program that was set, and a program that was set before the
    // search on the path; it is not checked for existence here.
    if (c.nenhum)
        return {};
    if (!c.programa.isEmpty())
        return c.programa;
    for (const char* nome : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

bool precisaConversao(const QString& caminho)
{
    // Only the part after the last dot counts, in any letter case: "aviso.v2.DOCX" gives "docx".
    const QString ext = QFileInfo(caminho).suffix().toLower();
    return ext == QLatin1String("doc") || ext == QLatin1String("docx") || ext == QLatin1String("odt");
}

ResultadoDe<ModeloCarta> leModelo(const QString& caminho, const QString& pastaTrabalho)
{
    const QFileInfo fi(caminho);
    if (!fi.isFile())
        return Resultado::falha(textoNaoAbre(caminho));
    QString ler = caminho;
    bool rtf = fi.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
    if (precisaConversao(caminho)) {
        const QString programa = conversor();
        if (programa.isEmpty())
            return Resultado::falha(QString::fromUtf8(
                "Os modelos .doc, .docx e .odt precisam do LibreOffice, que não está instalado."));
        // Each conversion in a folder of its own, with a profile of its own, so that an office
        // already open or another run does not get in the way.
        QTemporaryDir pasta(QDir(pastaTrabalho).filePath(QStringLiteral("conversao-XXXXXX")));
        if (!pasta.isValid())
            return Resultado::falha(pasta.errorString());
        // The folder outlives this function, on failure too; clearing it is left to whoever owns
        // pastaTrabalho.
        pasta.setAutoRemove(false);
        QProcess p;
        p.setProgram(programa);
        // LibreOffice takes the profile's place as a URL, not as a plain path, hence
        // fromLocalFile.
        p.setArguments({QStringLiteral("-env:UserInstallation=")
                            + QUrl::fromLocalFile(pasta.filePath(QStringLiteral("perfil"))).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                        QStringLiteral("--outdir"), pasta.path(), fi.absoluteFilePath()});
        p.start();
        if (!p.waitForStarted(30000))
            return Resultado::falha(QString::fromUtf8("Não foi possível iniciar o LibreOffice: %1").arg(p.errorString()));
        if (!p.waitForFinished(120000)) {
            p.kill();
            // After the kill a short wait lets the process end before the QProcess object is
            // destroyed.
            p.waitForFinished(5000);
            return Resultado::falha(QString::fromUtf8("O LibreOffice não acabou de converter o ficheiro %1.")
                                        .arg(QDir::toNativeSeparators(caminho)));
        }
        // The converter names its output after the source with the last suffix changed:
        // "aviso.v2.docx" becomes "aviso.v2.rtf".
        ler = QDir(pasta.path()).filePath(fi.completeBaseName() + QStringLiteral(".rtf"));
        // The exit code is not looked at; the output file decides. The folder is new for each run,
        // so a file found there comes from this conversion.
        if (p.exitStatus() != QProcess::NormalExit || !QFileInfo::exists(ler))
            return Resultado::falha(QString::fromUtf8("O LibreOffice não conseguiu converter o ficheiro %1.")
                                        .arg(QDir::toNativeSeparators(caminho)));
        rtf = true;
    }
    QFile f(ler);
    if (!f.open(QIODevice::ReadOnly))
        return Resultado::falha(textoNaoAbre(caminho) + QLatin1Char(' ') + f.errorString());
    const QByteArray bytes = f.readAll();
    return rtf ? ModeloCarta::deRtf(bytes) : ModeloCarta::deBytesTexto(bytes);
}

ResultadoDe<QString> escreveCarta(const QString& pasta, const QString& caminhoModelo, const ModeloCarta& carta)
{
    const QFileInfo fi(caminhoModelo);
    // The letter's format decides before the template's suffix: a letter made from "aviso.docx"
    // holds RTF and is written as "aviso-", six random characters and ".rtf".
    const QString ext = carta.formato() == Formato::Rtf ? QStringLiteral("rtf")
                                                        : (fi.suffix().isEmpty() ? QStringLiteral("txt") : fi.suffix());
    QTemporaryFile f(QDir(pasta).filePath(fi.completeBaseName() + QStringLiteral("-XXXXXX.") + ext));
    // The file must stay after f goes out of scope, because the caller gets only its path.
    f.setAutoRemove(false);
    if (!f.open())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever a carta: %1").arg(f.errorString()));
    // QTemporaryFile makes the file for its owner alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray b = carta.bytes();
    // Writes are buffered, so a full disk may show only at the flush; both are checked before the
    // path is given out.
    if (f.write(b) != b.size() || !f.flush())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever a carta: %1").arg(f.errorString()));
    return f.fileName();
}

} // namespace Cartas
