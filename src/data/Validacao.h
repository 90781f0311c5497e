// Checks of the texts that services store, made before anything is written, with a message in
// Portuguese: a text longer than its column (a server refuses it with its own raw message, and
// SQLite keeps any length), and a name with control characters (an embedded NUL is cut off by
// some layers, so "admin\0x" could stand for "admin").
#pragma once

#include "base/Resultado.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Validacao {

// Whether the text holds a control character (C0, DEL or C1, NUL included).
bool temControlo(const QString& texto);

// The text of a column of the data model (Esquema) checked against its size: a failure, saying
// which field (rotulo, as the window names it; without it, the start of the text) and the
// longest text it takes, when it is longer.
// A long text (a note) takes at most kMaximoTextoLongo bytes in UTF-8, what the servers' long
// text column holds. Columns the model does not know pass.
Resultado tamanho(const QString& tabela, const QString& coluna, const QString& rotulo, const QString& texto);

// The bytes a long text column takes (MySQL's TEXT).
inline constexpr qsizetype kMaximoTextoLongo = 65535;

// Every text value of a row to be written (values in the order of the columns) checked with
// tamanho; the first that is too long fails. rotulos names the columns as the window does.
Resultado linha(const QString& tabela, const QStringList& colunas, const QVariantList& valores,
                const QHash<QString, QString>& rotulos = {});

// A name: no control character, and not longer than its column.
Resultado nome(const QString& tabela, const QString& coluna, const QString& rotulo, const QString& texto);

} // namespace Validacao
