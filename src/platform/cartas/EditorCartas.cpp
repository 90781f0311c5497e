/*
 * Finds, stores and starts the word processor used for the letters. The setting is read from the
 * user's part of Registo; when its program is blank, the candidates are looked up on the path and
 * the one found is stored. Opening and printing both get the program through caminhoPrograma, and
 * an empty result there sends the file to the desktop's application.
 */
#include "platform/cartas/EditorCartas.h"

#include "platform/Processos.h"
#include "platform/Registo.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Cartas {

namespace {

const QString kChave = Registo::kChavePrograma + QStringLiteral("\\Cartas");
const QString kPrograma = QStringLiteral("Editor");
const QString kImpressao = QStringLiteral("EditorImpressao");

struct Candidato {
    const char* nome;
    const char* impressao;
};
// Tried from first to last, so with both lowriter and abiword on the path lowriter is taken.
// editorDePrograma matches against the same names.
const Candidato kCandidatos[] = {
    {"lowriter", "-p %f"}, {"libreoffice", "-p %f"}, {"soffice", "-p %f"}, {"abiword", "-p %f"}};

} // namespace

Editor procuraEditorPadrao()
{
    for (const Candidato& c : kCandidatos) {
        const QString caminho = QStandardPaths::findExecutable(QString::fromLatin1(c.nome));
        if (!caminho.isEmpty())
            return {caminho, QString::fromLatin1(c.impressao)};
    }
    return {};
}

Editor editorDoUtilizador()
{
    Editor e;
    e.programa = Registo::ler(Registo::Raiz::Utilizador, kChave, kPrograma).value_or(QString());
    e.argumentosImpressao = Registo::ler(Registo::Raiz::Utilizador, kChave, kImpressao).value_or(QString());
    if (!e.programa.trimmed().isEmpty())
        return e;
    // Reading the setting can also write it: a candidate found is saved with its own print
    // arguments, over any stored ones left without a program. A failed save is not reported, and
    // the editor is returned all the same.
    e = procuraEditorPadrao();
    if (!e.programa.isEmpty())
        gravaEditor(e);
    return e;
}

Editor editorDePrograma(const QString& programa)
{
    // The folder and the last suffix are dropped, so "/opt/bin/SOFFICE.exe" gives "SOFFICE" and
    // matches soffice.
    const QString base = QFileInfo(programa.trimmed()).completeBaseName();
    for (const Candidato& c : kCandidatos)
        if (base.compare(QString::fromLatin1(c.nome), Qt::CaseInsensitive) == 0)
            return {programa.trimmed(), QString::fromLatin1(c.impressao)};
    return {programa.trimmed(), QString()};
}

bool gravaEditor(const Editor& e)
{
    return Registo::gravar(Registo::Raiz::Utilizador, kChave, kPrograma, e.programa)
           && Registo::gravar(Registo::Raiz::Utilizador, kChave, kImpressao, e.argumentosImpressao);
}

QString caminhoPrograma(const Editor& e)
{
    const QString p = e.programa.trimmed();
    if (p.isEmpty() || p.contains(u'/') || p.contains(u'\\'))
        return p;
    // A name that is not found comes back unchanged, since an empty result would make abre and
    // imprime turn to the desktop's application.
    const QString achado = QStandardPaths::findExecutable(p);
    return achado.isEmpty() ? p : achado;
}

QStringList argumentosImpressao(const Editor& e, const QString& ficheiro)
{
    QStringList r;
    bool comFicheiro = false;
    // The split comes before the replacement, so a path with blanks stays one argument: "-p %f"
    // with "/tmp/a b.rtf" gives "-p" and "/tmp/a b.rtf".
    for (QString a : QProcess::splitCommand(e.argumentosImpressao)) {
        if (a.contains(QLatin1String("%f"))) {
            a.replace(QLatin1String("%f"), ficheiro);
            comFicheiro = true;
        }
        r << a;
    }
    if (!comFicheiro)
        r.prepend(ficheiro);
    return r;
}

bool abre(const Editor& e, const QString& ficheiro, QString* erro)
{
    const QString programa = caminhoPrograma(e);
    if (programa.isEmpty() && !ficheiro.isEmpty())
        return Processos::abreNoAmbiente(ficheiro, erro);
    if (programa.isEmpty()) {
        if (erro)
            *erro = QString::fromUtf8("Não há editor de textos definido.");
        return false;
    }
    return Processos::iniciaDesligado(programa, ficheiro.isEmpty() ? QStringList() : QStringList{ficheiro}, erro);
}

bool imprime(const Editor& e, const QString& ficheiro, QString* erro)
{
    const QString programa = caminhoPrograma(e);
    if (programa.isEmpty())
        return Processos::abreNoAmbiente(ficheiro, erro);
    return Processos::iniciaDesligado(programa, argumentosImpressao(e, ficheiro), erro);
}

} // namespace Cartas
