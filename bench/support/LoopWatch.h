#pragma once
// How long the event loop of the thread that creates it goes without
// turning: a 10 ms timer whose lateness is recorded, worst per period and
// worst overall. On a machine shared with other work the thread may also
// wait for a processor while it is ready to run; the kernel counts that
// wait (/proc/thread-self/schedstat, second field), so each lateness is
// also given without it: what is left is time the thread spent running or
// blocked in the program's own code.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>

#include <QElapsedTimer>
#include <QTimer>

namespace quorva::bench {

class LoopWatch : public QObject {
public:
    static constexpr int kTickMs = 10;

    explicit LoopWatch(QObject* parent = nullptr) : QObject(parent) {
        m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, &LoopWatch::tick);
    }
    ~LoopWatch() override {
        if (m_schedstat >= 0) ::close(m_schedstat);
    }

    void start() {
        m_clock.start();
        m_lastNs = m_clock.nsecsElapsed();
        std::tie(m_lastRanNs, m_lastWaitNs) = schedstat();
        m_timer.start();
    }
    // Around something the benchmark itself blocks on (starting a process).
    void pause() { m_timer.stop(); }
    void resume() { start(); }
    bool schedstatAvailable() const { return m_schedstat >= 0; }

    struct Worst {
        double lateMs = 0;     // wall clock
        double ownLateMs = 0;  // less the wait for a processor
        qint64 ticks = 0;
        qint64 ticksOver100 = 0;  // own lateness over 100 ms
    };
    // Told of each tick whose own lateness is over `threshold` ms.
    // `ranMs`: of that, the time the thread ran on a processor; the rest of
    // the own lateness it was blocked (on a file, on the display server).
    std::function<void(double lateMs, double ownLateMs, double ranMs)> onLate;
    double threshold = 100.0;

    Worst period;   // since takePeriod()
    Worst overall;  // the whole run

    Worst takePeriod() {
        const Worst w = period;
        period = {};
        return w;
    }

private:
    // The thread's time on a processor and its time waiting for one, in ns.
    std::pair<qint64, qint64> schedstat() const {
        if (m_schedstat < 0) return {0, 0};
        char buf[128];
        const ssize_t n = ::pread(m_schedstat, buf, sizeof buf - 1, 0);
        if (n <= 0) return {0, 0};
        buf[n] = '\0';
        char* end = nullptr;
        const qint64 ran = std::strtoll(buf, &end, 10);
        return {ran, std::strtoll(end, nullptr, 10)};
    }

    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        const auto [ran, waited] = schedstat();
        const double late = double(now - m_lastNs) / 1e6 - kTickMs;
        const double own = late - double(waited - m_lastWaitNs) / 1e6;
        const double ranMs = double(ran - m_lastRanNs) / 1e6;
        m_lastNs = now;
        m_lastWaitNs = waited;
        m_lastRanNs = ran;
        for (Worst* w : {&period, &overall}) {
            w->lateMs = std::max(w->lateMs, late);
            w->ownLateMs = std::max(w->ownLateMs, own);
            ++w->ticks;
            if (own > 100.0) ++w->ticksOver100;
        }
        if (own > threshold && onLate) onLate(late, own, ranMs);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_lastRanNs = 0;
    int m_schedstat = -1;
};

}  // namespace quorva::bench
