// The rounds of a test function that repeats a race (several desks at once) to catch what
// happens only now and then: the first `minimo` rounds always run (they prove the point), then
// more while the time budget from the first round's start lasts, up to `maximo`. Under the
// sanitizers, which make each round several times slower, only the minimum runs. A loaded or
// small machine thus runs fewer rounds, never past the function's limit; how many ran goes to
// the log.
//
//   for (testsupport::Rondas rondas(5, 20, std::chrono::seconds(60)); rondas.outra();) {
//       const int ronda = rondas.actual();
//       ...
//   }
#pragma once

#include "support/Suites.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <chrono>

namespace testsupport {

class Rondas {
public:
    Rondas(int minimo, int maximo, std::chrono::milliseconds orcamento)
        : m_minimo(minimo)
        , m_maximo(comSanitizadores() ? minimo : maximo)
        , m_orcamento(orcamento)
    {
        m_relogio.start();
    }
    ~Rondas() { qInfo("%d rounds in %lld ms", m_feitas, static_cast<long long>(m_relogio.elapsed())); }
    Rondas(const Rondas&) = delete;
    Rondas& operator=(const Rondas&) = delete;

    // Whether another round runs; counts it.
    bool outra()
    {
        if (m_feitas >= m_maximo || (m_feitas >= m_minimo && std::chrono::milliseconds(m_relogio.elapsed()) >= m_orcamento))
            return false;
        ++m_feitas;
        return true;
    }
    // The round running, from 0.
    int actual() const { return m_feitas - 1; }
    int feitas() const { return m_feitas; }

private:
    int m_minimo;
    int m_maximo;
    std::chrono::milliseconds m_orcamento;
    QElapsedTimer m_relogio;
    int m_feitas = 0;
};

} // namespace testsupport
