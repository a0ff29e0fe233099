#pragma once
// The exporter's collections. Every device of the list is read on demand, at
// most `parallel` at a time, each bounded by its time-out; a request for a
// device that is already being read, or waits its turn, joins that reading,
// so a device never sees two connections of the exporter at once. A full
// collection in flight is shared the same way by every scrape that arrives
// meanwhile. Between collections no device is held: only the last readings
// stay, and the counter tables' sums, which are fetched again only when older
// than the counter interval, and by one collection for at most a tenth of
// the list (or --parallel devices, when that is more), the stalest first.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "exporter/DeviceReading.h"
#include "fleet/DeviceList.h"

namespace quorva::exporter {

class DeviceProbe;

struct CollectorOptions {
    int parallel = 16;
    int timeoutMs = 10000;
    qint64 counterIntervalMs = 5 * 60 * 1000;
};

// A device as the collector knows it, with what it last learned of it.
struct DeviceState {
    QString name;
    QString host;
    quint16 port = 0;
    QString target() const;  // "HOST:PORT", "[V6]:PORT"
    std::optional<DeviceReading> last;
    // Counter sums served between downloads, and when they were downloaded (UTC).
    std::optional<CounterSummary> counters;
    QDateTime countersAt;
    // The device reported its SD card at some login: from then on a login
    // without it means the card failed.
    bool sdSeen = false;
};

class Collector : public QObject {
    Q_OBJECT
public:
    // `passwords` has one entry per device of `devices`.
    Collector(std::vector<fleet::FleetDevice> devices, std::vector<QByteArray> passwords,
              std::optional<QByteArray> sharedPassword, CollectorOptions options,
              QObject* parent = nullptr);
    ~Collector() override;

    const CollectorOptions& options() const { return m_options; }

    // Reads every device of the list (or joins the collection in flight);
    // `done` runs once it has ended. `timeoutMs` bounds each device (0: the
    // option's).
    void collectAll(int timeoutMs, std::function<void()> done);
    // Reads one device, ahead of the queue. A device outside the list needs
    // the shared password; false when there is none.
    bool collectOne(const QString& host, quint16 port, const QString& name, int timeoutMs,
                    std::function<void(const DeviceState&)> done);

    // The devices of the list, in its order.
    std::vector<const DeviceState*> listed() const;
    // The last full collection: when it ended (UTC, null before the first)
    // and how long it took.
    QDateTime lastCollectionEnd() const { return m_lastEnd; }
    double lastCollectionSeconds() const { return m_lastSeconds; }
    bool collecting() const { return bool(m_round); }

private:
    struct Job;
    struct Round;
    using Key = QString;

    DeviceState& stateFor(const QString& host, quint16 port, const QString& name);
    bool countersDue(const DeviceState& s, const QDateTime& now) const;
    void forgetOneUnlisted();
    static constexpr std::size_t kMaxUnlisted = 1024;
    void request(const Key& key, bool urgent, int timeoutMs, bool withCounters,
                 std::function<void()> done);
    void pump();
    void jobFinished(const Key& key);

    CollectorOptions m_options;
    std::optional<QByteArray> m_shared;
    std::vector<Key> m_listKeys;
    std::map<Key, DeviceState> m_states;
    std::map<Key, QByteArray> m_passwords;
    std::map<Key, std::unique_ptr<Job>> m_jobs;
    std::deque<Key> m_queue;
    int m_running = 0;
    std::unique_ptr<Round> m_round;
    QDateTime m_lastEnd;
    double m_lastSeconds = 0;
};

}  // namespace quorva::exporter
