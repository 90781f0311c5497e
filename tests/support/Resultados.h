// Checking a service's result in a test: the test fails with the result's own text.
#pragma once

#include "base/Resultado.h"

#include <QTest>

#define OVINTRA_VERIFICA(expr)                                                                                  \
    do {                                                                                                        \
        const Resultado& ovintraResultado_ = (expr);                                                            \
        QVERIFY2(ovintraResultado_.ok, qPrintable(ovintraResultado_.mensagem));                                 \
    } while (false)

// The result is a refusal whose text is esperado (empty: the user's "no", nothing to show); a
// failure of the database fails the test with its own text.
#define OVINTRA_RECUSA(expr, esperado)                                                                             \
    do {                                                                                                        \
        const Resultado& ovintraResultado_ = (expr);                                                            \
        QVERIFY2(!ovintraResultado_.ok, "the service did what it was asked");                                  \
        QVERIFY2(ovintraResultado_.recusado(), qPrintable(ovintraResultado_.mensagem));                         \
        QCOMPARE(ovintraResultado_.recusa->texto, QString(esperado));                                              \
    } while (false)
