// Several desks at once: each function runs in a thread of its own, all started as close
// together as the threads allow; true when every one ended within the wait.
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

inline bool emParalelo(const QList<std::function<void()>>& postos, int esperaMs = 300000)
{
    std::atomic<int> prontos{0};
    const int n = int(postos.size());
    std::vector<std::unique_ptr<QThread>> threads;
    for (const auto& f : postos)
        threads.emplace_back(QThread::create([&prontos, n, f] {
            ++prontos;
            while (prontos.load() < n)
                QThread::yieldCurrentThread();
            f();
        }));
    for (auto& t : threads)
        t->start();
    bool ok = true;
    for (auto& t : threads)
        ok = t->wait(QDeadlineTimer(esperaMs)) && ok;
    return ok;
}

} // namespace testsupport
