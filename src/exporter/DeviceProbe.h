#pragma once
// One collection from one device: connect, log in, read the device time, the
// temperature and the firmware version (and the counter table when asked),
// then close. Driven by the link's signals in the caller's event loop; the
// whole of it is bounded by one deadline, after which the device is given up
// and the connection closed.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "core/DeviceLink.h"
#include "exporter/DeviceReading.h"

namespace quorva::exporter {

struct ProbeTarget {
    QString host;
    quint16 port = 0;
    QByteArray password;
};

class DeviceProbe : public QObject {
    Q_OBJECT
public:
    DeviceProbe(ProbeTarget target, int timeoutMs, bool withCounters, QObject* parent = nullptr);
    ~DeviceProbe() override;

    void start();
    const DeviceReading& reading() const { return m_reading; }

Q_SIGNALS:
    // Once, after the connection is closed.
    void finished();

private:
    enum class Step { Connect, Login, Time, Temperature, Firmware, Counters, Done };

    void next();
    void onRequestFinished(LinkRequest request, LinkOutcome outcome);
    void onTemperature(int degrees);
    void onLost(const QString& text);
    void onDeadline();
    void note(const QString& text);
    void finish();

    ProbeTarget m_target;
    int m_timeoutMs;
    bool m_withCounters;
    DeviceLink* m_link = nullptr;  // deleted later: its own signal may be running
    QTimer m_deadline;
    QElapsedTimer m_clock;
    Step m_step = Step::Connect;
    bool m_done = false;
    DeviceReading m_reading;
};

}  // namespace quorva::exporter
