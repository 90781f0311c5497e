/*
 * Keeps registry-like values in INI files through QSettings. Each call opens its own settings
 * object for the user or the machine, turns key and value name into one settings path, and lets
 * the object go at its end, which also writes what is pending.
 */
#include "platform/Registo.h"

#include <QSettings>

namespace Registo {

namespace {

std::unique_ptr<QSettings> abre(Raiz raiz)
{
    // With QSettings' usual fallback, a value missing from the user's file is also looked for in
    // the system-wide ones; writes go to the file of the chosen scope.
    const auto ambito = raiz == Raiz::Utilizador ? QSettings::UserScope : QSettings::SystemScope;
    return std::make_unique<QSettings>(QSettings::IniFormat, ambito, QStringLiteral("Zelbor"),
                                       QStringLiteral("registo"));
}

// A registry key path ("Software\Zelbor\Ovintra") and value name as a settings key.
QString caminho(const QString& chave, const QString& valor)
{
    // QSettings separates groups with "/": key "Software\Zelbor\" and value "Cor" give
    // "Software/Zelbor/Cor". An empty key leaves the value name alone.
    QString c = chave;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (c.endsWith(QLatin1Char('/')))
        c.chop(1);
    return c.isEmpty() ? valor : c + QLatin1Char('/') + valor;
}

} // namespace

std::optional<QString> ler(Raiz raiz, const QString& chave, const QString& valor)
{
    auto s = abre(raiz);
    const QString k = caminho(chave, valor);
    // Tested first, so that a stored empty text differs from a missing value.
    if (!s->contains(k))
        return std::nullopt;
    return s->value(k).toString();
}

QVariant lerOu(Raiz raiz, const QString& chave, const QString& valor, const QVariant& defeito)
{
    return abre(raiz)->value(caminho(chave, valor), defeito);
}

bool gravar(Raiz raiz, const QString& chave, const QString& valor, const QVariant& dado)
{
    auto s = abre(raiz);
    s->setValue(caminho(chave, valor), dado);
    // setValue changes memory only; without sync the status would not yet show a failed write.
    s->sync();
    return s->status() == QSettings::NoError;
}

void apagar(Raiz raiz, const QString& chave, const QString& valor)
{
    auto s = abre(raiz);
    s->remove(caminho(chave, valor));
}

QString getSetting(const QString& aplicacao, const QString& seccao, const QString& chave, const QString& defeito)
{
    const QString k = QStringLiteral("Software\\VB and VBA Program Settings\\") + aplicacao + QLatin1Char('\\') + seccao;
    return ler(Raiz::Utilizador, k, chave).value_or(defeito);
}

void saveSetting(const QString& aplicacao, const QString& seccao, const QString& chave, const QString& valor)
{
    const QString k = QStringLiteral("Software\\VB and VBA Program Settings\\") + aplicacao + QLatin1Char('\\') + seccao;
    gravar(Raiz::Utilizador, k, chave, valor);
}

} // namespace Registo
