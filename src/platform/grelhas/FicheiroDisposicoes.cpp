/*
 * Keeps named grid arrangements in one small text file, one line per name. Reading and writing
 * both go through linhas, which checks size and first line before anything is used. A write reads
 * the current lines, drops the one being replaced and writes the whole file anew. carrega and
 * guarda join this to a grid, which makes and applies the arrangement text itself.
 */
#include "platform/grelhas/FicheiroDisposicoes.h"

#include "platform/grelhas/Grelha.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace Grelhas {

namespace {

// Compared whole with the first line, so changing it makes existing files unreadable here, and the
// next grava replaces them.
const QString kCabecalho = QStringLiteral("Ovintra disposicoes 1");
// A file of layouts is small: anything far larger is not one.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;

// The lines of the file after its first line; nothing when it is not a file of this format.
std::optional<QStringList> linhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTamanhoMaximo)
        return std::nullopt;
    // The line end after the last arrangement leaves an empty string at the end of the list, which
    // grava skips. Carriage returns are cut so that a file with CR LF still matches the header.
    QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString& s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    if (l.isEmpty() || l.first() != kCabecalho)
        return std::nullopt;
    l.removeFirst();
    return l;
}

} // namespace

FicheiroDisposicoes::FicheiroDisposicoes(QString caminho)
    : m_caminho(std::move(caminho))
{
}

bool FicheiroDisposicoes::nomeValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return re.match(nome).hasMatch();
}

std::optional<QString> FicheiroDisposicoes::le(const QString& nome) const
{
    if (!nomeValido(nome))
        return std::nullopt;
    const auto l = linhas(m_caminho);
    if (!l)
        return std::nullopt;
    // The "=" belongs to the prefix, so looking for "a" does not find "ab=". Should a name occur
    // twice, the first line wins.
    const QString prefixo = nome + QLatin1Char('=');
    for (const QString& s : *l)
        if (s.startsWith(prefixo))
            return s.mid(prefixo.size());
    return std::nullopt;
}

bool FicheiroDisposicoes::grava(const QString& nome, const QString& texto, QString* erro) const
{
    auto falha = [erro](const QString& t) {
        if (erro)
            *erro = t;
        return false;
    };
    if (!nomeValido(nome))
        return falha(QStringLiteral("Nome de disposição inválido: %1").arg(nome));
    if (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r')))
        return falha(QStringLiteral("A disposição não pode ter mudanças de linha."));
    // Arrangements of other names are kept; a file of another format is replaced.
    QStringList novas;
    const QString prefixo = nome + QLatin1Char('=');
    if (const auto l = linhas(m_caminho))
        for (const QString& s : *l)
            if (!s.isEmpty() && !s.startsWith(prefixo) && nomeValido(s.section(QLatin1Char('='), 0, 0)))
                novas << s;
    if (!texto.isEmpty())
        novas << prefixo + texto;
    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly))
        return falha(f.errorString());
    f.write((kCabecalho + QLatin1Char('\n')).toUtf8());
    for (const QString& s : std::as_const(novas))
        f.write((s + QLatin1Char('\n')).toUtf8());
    // The writes above are not checked singly because QSaveFile remembers a failed one and commit
    // then returns false.
    if (!f.commit())
        return falha(f.errorString());
    return true;
}

int FicheiroDisposicoes::colunas(const QString& texto)
{
    return int(texto.split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
}

bool FicheiroDisposicoes::carrega(Grelha& grelha, const QString& nome) const
{
    const auto texto = le(nome);
    return texto && grelha.aplicaDisposicao(*texto);
}

bool FicheiroDisposicoes::guarda(const Grelha& grelha, const QString& nome, QString* erro) const
{
    const QString texto = grelha.textoDisposicao();
    // Must be caught here: grava takes an empty text as a request to remove the arrangement.
    if (texto.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("A grelha não tem colunas.");
        return false;
    }
    return grava(nome, texto, erro);
}

} // namespace Grelhas
