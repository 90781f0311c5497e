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

// The text carries none of the database engines' own words (a key clash, a lock conflict): what
// the user reads is the program's Portuguese.
#define OVINTRA_SEM_TEXTO_MOTOR(texto)                                                                             \
    do {                                                                                                        \
        const QString ovintraTexto_ = (texto);                                                                  \
        for (const char* ovintraMotor_ : {"Duplicate entry", "UNIQUE constraint", "database is locked", "Deadlock", \
                                          "Lock wait timeout", "PRIMARY KEY"})                                  \
            QVERIFY2(!ovintraTexto_.contains(QLatin1String(ovintraMotor_), Qt::CaseInsensitive),                 \
                     qPrintable(ovintraTexto_));                                                                \
    } while (false)

namespace testsupport {

// The answer of a yes/no read of the database (Dialecto::existeTabela): a read that failed fails
// the test with its own text, and answers no.
inline bool resposta(const ResultadoVerificado<bool>& r)
{
    if (!r.ok) {
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
        return false;
    }
    return r.comValor([](bool v) -> ResultadoDe<bool> { return v; }).valor;
}

} // namespace testsupport
