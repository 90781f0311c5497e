/*
 * Reads the version stamped in an executable and builds and compares version texts.
 * LeVersaoFicheiro scans the file's bytes in overlapping blocks for the marker and lets leCarimbo
 * judge what follows it; the text it gives has the same form as versaoPrograma's, so
 * comparaVersoes can take both.
 */
#include "platform/VersaoExecutavel.h"

#include "platform/Processos.h"
#include "base/ModMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace VersaoExecutavel {

namespace {

// The stamp's marker, put together here so that this library never holds it whole.
QByteArray marcador()
{
    return QByteArray("OVINTRA") + QByteArray("@VERSAO@");
}

// "a.b.c.d" at the start of the bytes, written as the version text; empty when not a stamp.
QString leCarimbo(const QByteArray& resto)
{
    // At most five digits a number, which fits an int; the last check refuses a fourth number that
    // goes on, instead of cutting it.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})(?!\\d)"));
    const auto m = re.match(QString::fromLatin1(resto));
    if (!m.hasMatch())
        return {};
    return QString::number(m.captured(1).toInt()) + QLatin1Char('.')
        + QStringLiteral("%1").arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QStringLiteral("%1").arg(m.captured(4).toInt(), 3, 10, QLatin1Char('0'));
}

} // namespace

QString LeVersaoFicheiro(const QString& caminho)
{
    const QString nd = QStringLiteral("N/A");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return nd;
    const QByteArray m = marcador();
    constexpr qint64 kBloco = 1 << 20;
    // The longest stamp has 23 characters, four times five digits and three points, so 32 also
    // hold the character after it.
    constexpr qsizetype kCauda = 32;   // room for the numbers after a marker at a block's end
    QByteArray anterior;
    while (!f.atEnd()) {
        const QByteArray lido = f.read(kBloco);
        if (lido.isEmpty())
            break;
        const QByteArray janela = anterior + lido;
        qsizetype pos = 0;
        while ((pos = janela.indexOf(m, pos)) >= 0) {
            const qsizetype inicio = pos + m.size();
            if (janela.size() - inicio < kCauda && !f.atEnd())
                break;   // read on: the numbers may run into the next block
            const QString v = leCarimbo(janela.mid(inicio, kCauda));
            if (!v.isEmpty())
                return v;
            // A marker with no numbers after it is passed over and the search goes on.
            pos = inicio;
        }
        // The overlap keeps a marker cut by the block's end, or one whose numbers are still to
        // come, whole in the next window.
        anterior = janela.right(m.size() + kCauda);
    }
    return nd;
}

} // namespace VersaoExecutavel

namespace ModMain {

QString versaoPrograma()
{
    return QString::number(OVINTRA_VERSION_MAJOR) + QLatin1Char('.')
        + QStringLiteral("%1").arg(OVINTRA_VERSION_MINOR, 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QStringLiteral("%1").arg(OVINTRA_VERSION_PATCH, 3, 10, QLatin1Char('0'));
}

namespace {

// Nine digits a number at most, so the conversion cannot overflow. "N/A" and an empty text give
// nothing, so comparaVersoes does too.
std::optional<QList<qint64>> partes(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})*$"));
    const QString t = texto.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    QList<qint64> r;
    for (const QString& p : t.split(QLatin1Char('.')))
        r << p.toLongLong();
    return r;
}

} // namespace

std::optional<int> comparaVersoes(const QString& a, const QString& b)
{
    const auto pa = partes(a);
    const auto pb = partes(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        // Missing numbers count as zero: "2.05" equals "2.05.000".
        const qint64 x = pa->value(i, 0);
        const qint64 y = pb->value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString executavelPrincipal(const QString& pastaPrincipal)
{
    return pastaPrincipal + QStringLiteral("/Ovintra/") + Processos::nomeExecutavel(QStringLiteral("ovintra"));
}

QString executavelCompanheiro(const QString& pastaPrincipal)
{
    return pastaPrincipal + QLatin1Char('/') + Processos::nomeExecutavel(QStringLiteral("tivorn"));
}

} // namespace ModMain
