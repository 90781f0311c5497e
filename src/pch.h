// The Qt and standard headers most of the program's files use, precompiled once
// (ovintra_cabecalho_precompilado): for the layers from the platform up (src/CMakeLists.txt; the
// base layer has no widgets nor databases) and, through tests/support/pch_testes.h, for the
// suites. A unity batch then parses none of them: parsing was about a quarter of a layer batch's
// time at -O2, and the layers' cold build takes a tenth less with the header. Only Qt and the
// standard library: a layer's own header here would be seen by the layers below it.
#pragma once
#ifdef __cplusplus
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#endif
