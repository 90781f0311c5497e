/*
 * Makes and takes apart the key=value lines of the program's state, kept in vrel.cfg in its
 * folder; reading and writing the file is left to the callers.
 */
#include "shell/EstadoPrograma.h"

#include <QDir>

namespace EstadoPrograma {

QString caminho(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral("vrel.cfg"));
}

QString escreveData(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

std::optional<QDate> leData(const QString& valor)
{
    // Only ten characters count, so a time is dropped: "05/03/2024 10:15" becomes "05-03-2024".
    // The second form accepts "5-3-2024".
    QString t = valor.left(10).trimmed();
    t.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    for (const QString& forma : {QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-M-yyyy")}) {
        const QDate d = QDate::fromString(t, forma);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QStringList linhasIniciais(const QDate& hoje)
{
    return {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=1"), QStringLiteral("ACData=") + escreveData(hoje)};
}

QStringList linhasFecho(bool dataManual, std::optional<int> empresa, const QDate& data, int navegadorTwips)
{
    QStringList l;
    l << (dataManual ? QStringLiteral("TPData=S") : QStringLiteral("TPData=D"));
    // Without a company the DefEmp line is left out, not written empty.
    if (empresa)
        l << QStringLiteral("DefEmp=%1").arg(*empresa);
    l << QStringLiteral("ACData=") + escreveData(data);
    // A negative width is written as 0.
    l << QStringLiteral("Navegador=%1").arg(qMax(0, navegadorTwips));
    return l;
}

std::optional<std::pair<QString, QString>> divide(const QString& linha)
{
    // Only the first sign splits: "A=B=C" gives "A" and "B=C", and "A=" an empty value.
    const qsizetype i = linha.indexOf(QLatin1Char('='));
    if (i < 0)
        return std::nullopt;
    return std::make_pair(linha.left(i), linha.mid(i + 1));
}

} // namespace EstadoPrograma
