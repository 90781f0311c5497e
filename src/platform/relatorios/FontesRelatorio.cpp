/*
 * Turns the family name a report asks for into the one to draw with, through a table built on the
 * first lookup. That first call registers the font files with Qt and keeps only the families that
 * really loaded, so later calls are a plain hash lookup. Qt's font database needs a
 * QGuiApplication, so one must exist before the first lookup.
 */
#include "platform/relatorios/FontesRelatorio.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#ifndef OVINTRA_PASTA_FONTES
// A build may define its own folder; it must be a string literal, since QStringLiteral wraps it.
#define OVINTRA_PASTA_FONTES "/usr/share/fonts/truetype/liberation"
#endif

namespace Relatorios {

namespace {

// The Windows families the layouts name, each with the free family of the same metrics and the
// prefix of its files.
struct Equivalente {
    const char* windows;
    const char* livre;
    // The closing hyphen matters: "LiberationSans-*.ttf" leaves out the LiberationSansNarrow
    // files.
    const char* ficheiros;
};
constexpr Equivalente kEquivalentes[] = {
    {"Arial", "Liberation Sans", "LiberationSans-"},
    {"Helvetica", "Liberation Sans", "LiberationSans-"},
    {"Arial Narrow", "Liberation Sans Narrow", "LiberationSansNarrow-"},
    {"Times New Roman", "Liberation Serif", "LiberationSerif-"},
    {"Times", "Liberation Serif", "LiberationSerif-"},
    {"Courier New", "Liberation Mono", "LiberationMono-"},
    {"Courier", "Liberation Mono", "LiberationMono-"},
};

// Loads the free families' files once; the Windows family (lower case) to the family loaded.
const QHash<QString, QString>& equivalentes()
{
    // The static's initialiser runs once, even with several threads calling; fonts installed later
    // are not seen until a restart.
    static const QHash<QString, QString> mapa = [] {
        QHash<QString, QString> m;
        const QDir pasta(pastaFontesRelatorio());
        QHash<QString, QString> carregadas;   // file prefix to the family its files hold
        for (const Equivalente& e : kEquivalentes) {
            const QString prefixo = QString::fromLatin1(e.ficheiros);
            // Arial and Helvetica share a prefix, so the second reuses the first's result.
            if (!carregadas.contains(prefixo)) {
                QString familia;
                const QStringList ficheiros = pasta.entryList({prefixo + QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
                for (const QString& f : ficheiros) {
                    const int id = QFontDatabase::addApplicationFont(pasta.filePath(f));
                    const QStringList familias = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
                    // Qt must report the exact family name; a file that fails to load (id -1)
                    // gives an empty list and is passed over.
                    if (familias.contains(QString::fromLatin1(e.livre)))
                        familia = QString::fromLatin1(e.livre);
                }
                // Stored even when empty, so a missing family is searched for and warned about
                // once.
                carregadas.insert(prefixo, familia);
                if (familia.isEmpty())
                    qWarning("report fonts: %s not found in %s; the desk's font stands in",
                             e.livre, qPrintable(pasta.path()));
            }
            const QString familia = carregadas.value(prefixo);
            if (!familia.isEmpty())
                m.insert(QString::fromLatin1(e.windows).toLower(), familia);
        }
        return m;
    }();
    return mapa;
}

} // namespace

QString pastaFontesRelatorio()
{
    return QStringLiteral(OVINTRA_PASTA_FONTES);
}

QString familiaRelatorio(const QString& familia)
{
    const QString pedida = familia.trimmed().isEmpty() ? QStringLiteral("Arial") : familia.trimmed();
    // " ARIAL " is looked up as "arial" and gives "Liberation Sans"; a name without an entry comes
    // back trimmed, in its own case.
    return equivalentes().value(pedida.toLower(), pedida);
}

} // namespace Relatorios
