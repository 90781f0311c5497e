// The Qt headers most files use, precompiled for the targets that gain from it, the suites
// (ovintra_cabecalho_precompilado, through tests/support/pch_testes.h; not the layer libraries,
// whose unity batches gain nothing from it).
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
