/*
 * Converts between text and Windows-1252 bytes, and reads and writes whole files as lists of
 * lines. Reading takes the file in one go, picks the encoding from its first bytes and then splits
 * the text; writing encodes every line into one buffer and replaces the file at the end.
 */
#include "base/Texto1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Texto1252 {

QByteArray codifica(const QString& texto)
{
    QStringEncoder enc("windows-1252", QStringConverter::Flag::Stateless);
    // encode gives a deferred conversion; storing it in a QByteArray runs it while enc still
    // exists.
    QByteArray r = enc.encode(texto);
    return r;
}

QString descodifica(const QByteArray& bytes)
{
    QStringDecoder dec("windows-1252", QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

std::optional<QStringList> leLinhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray dados = f.readAll();
    // readAll cannot report a failure itself, so a partly read file is told apart here from a
    // short one.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    // A file saved by an editor as UTF-8 carries the byte-order mark: it is read as UTF-8 and
    // the mark is no part of the first line.
    static const QByteArray kMarcaUtf8("\xEF\xBB\xBF");
    const QString texto =
        dados.startsWith(kMarcaUtf8) ? QString::fromUtf8(dados.sliced(kMarcaUtf8.size())) : descodifica(dados);
    QStringList linhas;
    QString actual;
    // Set while a line has characters but no end yet: "a\r\nb" gives two lines, "a\r\n" one, and
    // an empty file an empty list.
    bool temLinha = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            linhas.append(actual);
            actual.clear();
            temLinha = false;
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            actual.append(c);
            temLinha = true;
        }
    }
    if (temLinha)
        linhas.append(actual);
    return linhas;
}

bool escreveLinhas(const QString& caminho, const QStringList& linhas)
{
    // The data goes to a temporary file that takes the target's place at commit; a return before
    // that leaves an existing file as it was.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray dados;
    for (const QString& l : linhas) {
        dados += codifica(l);
        dados += "\r\n";
    }
    if (f.write(dados) != dados.size())
        return false;
    return f.commit();
}

} // namespace Texto1252
