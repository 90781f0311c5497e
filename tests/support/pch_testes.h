// The suites' precompiled header (ovintra_cabecalho_precompilado): the program's Qt headers
// (src/pch.h), and the Qt Test, widget and test-support headers most suites include. A suite's
// batch then parses none of them; an edit of one of the support headers here builds the header
// again, as it would every suite that includes it.
#pragma once
#include "pch.h"   // src/pch.h
#ifdef __cplusplus
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#endif
