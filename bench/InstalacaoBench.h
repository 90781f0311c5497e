// An installation of the program laid out for a benchmark in a folder of its own (SQLite), its
// folders and the working context as the program has them, and the statements the benchmarks
// run to fill it.
#pragma once

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchinstalacao {

// The installation's folders under raiz and the working context that names them.
inline void preparaContexto(const QString& raiz)
{
    QDir d(raiz);
    for (const char* p : {"Ovintra", "Erps", "Dados", "ODBC", "Backup", "gfx"})
        d.mkpath(QString::fromLatin1(p));
    ModMain::reiniciaContexto();
    ModMain::Contexto& c = ModMain::ctx();
    c.sAppPath = raiz + QStringLiteral("/Ovintra");
    c.sIniFicheiro = raiz + QStringLiteral("/tivorn.ini");
    c.sMainDir = raiz;
    c.sErpsDir = raiz + QStringLiteral("/Erps");
    c.sDataDir = raiz + QStringLiteral("/Dados");
    c.sODBCDir = raiz + QStringLiteral("/ODBC");
    c.sProvider = QStringLiteral("4.0");
    c.sConnect = QStringLiteral("Access");
    c.sConnectG = c.sConnect;
}

// A statement with its bound values; a failure is printed.
inline bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v)
{
    QSqlQuery q(db);
    if (Dialecto::corre(q, sql, v))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

inline double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace benchinstalacao
