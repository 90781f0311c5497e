// Checking a service's result in a test: the test fails with the result's own text.
#pragma once

#include "base/Resultado.h"

#include <QTest>

#define OVINTRA_VERIFICA(expr)                                                                                  \
    do {                                                                                                        \
        const Resultado& ovintraResultado_ = (expr);                                                            \
        QVERIFY2(ovintraResultado_.ok, qPrintable(ovintraResultado_.mensagem));                                 \
    } while (false)
