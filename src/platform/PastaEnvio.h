// Private folders for files handed to the mail client: one fresh folder per run under the
// user's cache, so nothing of an earlier run (or of another user) is ever attached. The mail
// client reads its attachments after the hand-over, so the folders stay for two days and are
// removed by a later run.
#pragma once

#include <QString>

namespace PastaEnvio {

// A new empty folder (owner-only) under the cache's area folder ("relatorios", "documentos");
// empty, with the reason in *erro, when it cannot be made.
QString nova(const QString& area, QString* erro = nullptr);

} // namespace PastaEnvio
