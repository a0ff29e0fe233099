#include "exporter/Collector.h"

#include <QElapsedTimer>

#include <algorithm>
#include <set>

#include "exporter/DeviceProbe.h"

using namespace Qt::StringLiterals;

namespace quorva::exporter {

namespace {

QString targetText(const QString& host, quint16 port) {
    return host.contains(u':') ? u"[%1]:%2"_s.arg(host).arg(port) : u"%1:%2"_s.arg(host).arg(port);
}

}  // namespace

QString DeviceState::target() const {
    return targetText(host, port);
}

struct Collector::Job {
    int timeoutMs = 0;
    bool withCounters = false;
    bool running = false;
    std::unique_ptr<DeviceProbe> probe;
    std::vector<std::function<void()>> waiters;
};

struct Collector::Round {
    QElapsedTimer clock;
    int pending = 0;
    std::vector<std::function<void()>> waiters;
};

Collector::Collector(std::vector<fleet::FleetDevice> devices, std::vector<QByteArray> passwords,
                     std::optional<QByteArray> sharedPassword, CollectorOptions options,
                     QObject* parent)
    : QObject(parent), m_options(options), m_shared(std::move(sharedPassword)) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const fleet::FleetDevice& d = devices[i];
        const Key key = targetText(d.host, d.port);
        DeviceState& s = m_states[key];
        s.name = d.name;
        s.host = d.host;
        s.port = d.port;
        m_passwords[key] = passwords[i];
        m_listKeys.push_back(key);
    }
}

Collector::~Collector() = default;

std::vector<const DeviceState*> Collector::listed() const {
    std::vector<const DeviceState*> out;
    out.reserve(m_listKeys.size());
    for (const Key& k : m_listKeys) out.push_back(&m_states.at(k));
    return out;
}

void Collector::collectAll(int timeoutMs, std::function<void()> done) {
    if (m_round) {
        m_round->waiters.push_back(std::move(done));
        return;
    }
    m_round = std::make_unique<Round>();
    m_round->clock.start();
    m_round->waiters.push_back(std::move(done));
    m_round->pending = int(m_listKeys.size());
    // Counter tables are large: one collection downloads at most a tenth of
    // the fleet's (or --parallel of them, when that is more), the stalest
    // first, so that no scrape carries the whole fleet's tables.
    std::vector<const Key*> due;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Key& key : m_listKeys)
        if (countersDue(m_states.at(key), now)) due.push_back(&key);
    std::stable_sort(due.begin(), due.end(), [this](const Key* a, const Key* b) {
        const QDateTime& ta = m_states.at(*a).countersAt;
        const QDateTime& tb = m_states.at(*b).countersAt;
        return !ta.isValid() ? tb.isValid() : tb.isValid() && ta < tb;
    });
    const std::size_t budget =
        std::max<std::size_t>(std::size_t(m_options.parallel), (m_listKeys.size() + 9) / 10);
    std::set<Key> withCounters;
    for (std::size_t i = 0; i < due.size() && i < budget; ++i) withCounters.insert(*due[i]);
    for (const Key& key : m_listKeys)
        request(key, false, timeoutMs, withCounters.count(key) > 0, [this] {
            if (--m_round->pending > 0) return;
            std::unique_ptr<Round> round = std::move(m_round);
            m_lastEnd = QDateTime::currentDateTimeUtc();
            m_lastSeconds = double(round->clock.nsecsElapsed()) / 1e9;
            for (auto& w : round->waiters) w();
        });
}

bool Collector::collectOne(const QString& host, quint16 port, const QString& name, int timeoutMs,
                           std::function<void(const DeviceState&)> done) {
    const Key key = targetText(host, port);
    if (!m_passwords.count(key)) {
        if (!m_shared) return false;
        // Devices outside the list are remembered only up to a bound, so
        // that probes of ever new targets cannot grow the exporter without end.
        if (m_states.size() >= m_listKeys.size() + kMaxUnlisted) forgetOneUnlisted();
        m_passwords[key] = *m_shared;
    }
    stateFor(host, port, name);
    request(key, true, timeoutMs, countersDue(m_states.at(key), QDateTime::currentDateTimeUtc()),
            [this, key, done = std::move(done)] { done(m_states.at(key)); });
    return true;
}

void Collector::forgetOneUnlisted() {
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        const Key& key = it->first;
        if (m_jobs.count(key) ||
            std::find(m_listKeys.begin(), m_listKeys.end(), key) != m_listKeys.end())
            continue;
        m_passwords.erase(key);
        m_states.erase(it);
        return;
    }
}

DeviceState& Collector::stateFor(const QString& host, quint16 port, const QString& name) {
    DeviceState& s = m_states[targetText(host, port)];
    if (s.host.isEmpty()) {
        s.host = host;
        s.port = port;
    }
    // A device of the list keeps its name; another goes by the one asked with.
    if (s.name.isEmpty() || !std::count(m_listKeys.begin(), m_listKeys.end(), s.target()))
        s.name = name.isEmpty() ? fleet::defaultName(host, port) : name;
    return s;
}

bool Collector::countersDue(const DeviceState& s, const QDateTime& now) const {
    return !s.counters || s.countersAt.msecsTo(now) >= m_options.counterIntervalMs;
}

void Collector::request(const Key& key, bool urgent, int timeoutMs, bool withCounters,
                        std::function<void()> done) {
    const int timeout =
        timeoutMs > 0 ? std::min(timeoutMs, m_options.timeoutMs) : m_options.timeoutMs;
    auto it = m_jobs.find(key);
    if (it != m_jobs.end()) {
        it->second->waiters.push_back(std::move(done));
        if (!it->second->running) it->second->withCounters |= withCounters;
        if (urgent && !it->second->running) {
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), key));
            m_queue.push_front(key);
        }
        return;
    }
    auto job = std::make_unique<Job>();
    job->timeoutMs = timeout;
    job->withCounters = withCounters;
    job->waiters.push_back(std::move(done));
    m_jobs.emplace(key, std::move(job));
    if (urgent)
        m_queue.push_front(key);
    else
        m_queue.push_back(key);
    pump();
}

void Collector::pump() {
    while (m_running < m_options.parallel && !m_queue.empty()) {
        const Key key = m_queue.front();
        m_queue.pop_front();
        Job& job = *m_jobs.at(key);
        const DeviceState& s = m_states.at(key);
        job.running = true;
        ++m_running;
        job.probe = std::make_unique<DeviceProbe>(ProbeTarget{s.host, s.port, m_passwords.at(key)},
                                                  job.timeoutMs, job.withCounters);
        connect(job.probe.get(), &DeviceProbe::finished, this, [this, key] { jobFinished(key); });
        job.probe->start();
    }
}

void Collector::jobFinished(const Key& key) {
    auto node = m_jobs.extract(key);
    std::unique_ptr<Job> job = std::move(node.mapped());
    --m_running;
    DeviceState& s = m_states.at(key);
    DeviceReading r = job->probe->reading();
    if (r.counters) {
        s.counters = r.counters;
        s.countersAt = r.finishedAt;
    }
    if (r.sdReported.value_or(false)) s.sdSeen = true;
    s.last = std::move(r);
    // The probe is inside its own signal: it goes when the event loop next runs.
    job->probe.release()->deleteLater();
    for (auto& w : job->waiters) w();
    pump();
}

}  // namespace quorva::exporter
