// The company's closing date (vrelprmstk.fecho): no document dated on it or earlier may be
// created, changed or cancelled. Set by the administrator, moved forwards or backwards, never
// removed.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Administracao {

// The closing date stored in the company database; nothing when there is none.
ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase empresa);

// Stores the closing date, after the administrator's password (verificaSenhaAdministrador),
// through the closing-date rule's one write (Regras::gravaDataFecho: the company's one
// stock-parameter row, added when the company has none), in a transaction of its own run again
// after a conflict with the desks saving meanwhile (ModBD::emTransacao, whose words a failure
// carries). An invalid date is refused. The caller puts the date into the working context only
// when this succeeds.
Resultado gravaDataFecho(QSqlDatabase principal, QSqlDatabase empresa, const QString& senha, const QDate& data);

} // namespace Administracao
