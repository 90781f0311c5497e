// Per-user and per-machine settings, kept where the program used to keep them in the Windows
// registry: the same key paths ("Software\Zelbor\Ovintra") and value names, stored through
// QSettings.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace Registo {

enum class Raiz { Utilizador, Maquina };   // HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE

// Key of the program's own values.
inline const QString kChavePrograma = QStringLiteral("Software\\Zelbor\\Ovintra");

// A string value; nothing when the key or value is missing.
std::optional<QString> ler(Raiz raiz, const QString& chave, const QString& valor);
// A value or the default when missing.
QVariant lerOu(Raiz raiz, const QString& chave, const QString& valor, const QVariant& defeito);
// Writes a value; false when it could not be stored.
bool gravar(Raiz raiz, const QString& chave, const QString& valor, const QVariant& dado);
// Removes a value.
void apagar(Raiz raiz, const QString& chave, const QString& valor);

// The classic per-application settings (application, section, key), per user.
QString getSetting(const QString& aplicacao, const QString& seccao, const QString& chave,
                   const QString& defeito = {});
void saveSetting(const QString& aplicacao, const QString& seccao, const QString& chave, const QString& valor);

} // namespace Registo
