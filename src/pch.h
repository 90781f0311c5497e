// Precompiled header, used only when the build has no ccache and only by the targets that gain
// from it (ovintra_cabecalho_precompilado; not the layer libraries, whose unity batches gain
// nothing from it): the Qt headers most files use.
#pragma once
#ifdef __cplusplus
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>
#endif
