/*
 * Builds date literals and user texts, and works out month lengths, leading numbers and taxpayer
 * check digits. The date literal functions all end in the two that take an explicit kind; the SQL
 * ones read that kind from the working context at each call. The others work on their arguments
 * alone, except the question box, which also leaves its answer in the context.
 */
#include "base/Rotinas.h"

#include "base/ModMain.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ModMain {

namespace {

// Fixed widths with leading zeros: 5 March 2024 gives "05", "03" and "2024". An invalid date has
// parts of 0 and gives "00" and "0000".
QString dd(const QDate& d) { return QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')); }
QString mm(const QDate& d) { return QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')); }
QString yyyy(const QDate& d) { return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); }
QString hora(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

} // namespace

QString FormataDataTipo(const QString& tipo, const QDate& d)
{
    const QString t = tipo.toUpper();
    // For 31 December 2023 the kinds give convert(DATETIME,'31-12-2023'), #12/31/2023# and
    // '2023-12-31'; day and month change places, so each branch needs its own pattern.
    if (t == QLatin1String("SQL"))
        return QStringLiteral("convert(DATETIME,'%1-%2-%3')").arg(dd(d), mm(d), yyyy(d));
    if (t == QLatin1String("ACCESS"))
        return QStringLiteral("#%1/%2/%3#").arg(mm(d), dd(d), yyyy(d));
    if (t == QLatin1String("ODBC"))
        return QStringLiteral("'%1-%2-%3'").arg(yyyy(d), mm(d), dd(d));
    return {};
}

QString FormataDataHoraTipo(const QString& tipo, const QDateTime& dh)
{
    const QString t = tipo.toUpper();
    const QDate d = dh.date();
    const QString h = hora(dh.time());
    if (t == QLatin1String("SQL"))
        return QStringLiteral("convert(DATETIME,'%1-%2-%3 %4')").arg(dd(d), mm(d), yyyy(d), h);
    if (t == QLatin1String("ACCESS"))
        return QStringLiteral("#%1/%2/%3 %4#").arg(mm(d), dd(d), yyyy(d), h);
    if (t == QLatin1String("ODBC"))
        return QStringLiteral("'%1-%2-%3 %4'").arg(yyyy(d), mm(d), dd(d), h);
    return {};
}

QString FormataDataSQL(const QDate& data) { return FormataDataTipo(ctx().sConnect, data); }
QString FormataDataHoraSQL(const QDateTime& dh) { return FormataDataHoraTipo(ctx().sConnect, dh); }
QString TextoData(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

QString TextoDataFecho(const QDate& fecho)
{
    return QStringLiteral("Data de fecho a ") + TextoData(fecho)
         + QStringLiteral(" não permite a operação. Impossível continuar.");
}

QString FormataDataAccess(const QDate& data) { return FormataDataTipo(QStringLiteral("ACCESS"), data); }
QString FormataDataHoraAccess(const QDateTime& dh) { return FormataDataHoraTipo(QStringLiteral("ACCESS"), dh); }

qint16 ContaDiasMes(const QDate& data)
{
    switch (data.month()) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return (data.year() % 4 == 0) ? 29 : 28;
    default:
        return 31;
    }
}

qint32 valorInicial(const QString& texto)
{
    const QString t = texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negativo = t.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    // The limit is tested after each digit, so v is at most 2147483647 before the next
    // multiplication and cannot overflow 64 bits, however long the text. "-12abc" gives -12.
    for (; i < t.size() && t.at(i).isDigit(); ++i) {
        v = v * 10 + t.at(i).digitValue();
        if (v > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(negativo ? -v : v);
}

bool ContribuinteValido(const QString& numero)
{
    int d[9] = {};
    // isDigit also accepts the digits of other scripts; the test against 128 keeps to ASCII ones.
    for (int i = 0; i < 9 && i < numero.size(); ++i)
        d[i] = numero.at(i).isDigit() && numero.at(i).unicode() < 128 ? numero.at(i).digitValue() : 0;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (9 - i) * d[i];
    // For 123456789 the weighted sum is 156, its remainder by 11 is 2, and 11 - 2 = 9 equals the
    // last digit: valid. Remainders 0 and 1 give 11 and 10, which become 0.
    int controlo = 11 - soma % 11;
    if (controlo >= 10)
        controlo = 0;
    return controlo == d[8];
}

QString textoContribuinteInvalido()
{
    return QString::fromUtf8("O número que introduziu parece não ser um ID Fiscal válido! Por favor verifique.")
        + QStringLiteral("\n\r") + QStringLiteral("Por favor corrija-o");
}

} // namespace ModMain

#include "base/Prompt.h"

namespace ModMain {
qint16 Pergunta(const QString& texto)
{
    const auto r = static_cast<qint16>(Prompt::pergunta(texto));
    // Kept before returning, so that code reading the context finds the same answer the caller
    // gets.
    ctx().iRespostaMsg = r;
    return r;
}
} // namespace ModMain
