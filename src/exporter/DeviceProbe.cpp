#include "exporter/DeviceProbe.h"

#include <QTimeZone>

#include "core/DeviceFrames.h"
#include "exporter/CounterSummary.h"
#include "firmware/FirmwareImage.h"
#include "i18n/InfoTexts.h"
#include "network/DeviceSettings.h"
#include "records/CounterExport.h"

using namespace Qt::StringLiterals;

namespace quorva::exporter {

namespace {

Timings probeTimings(int timeoutMs) {
    Timings t;
    // One request may take the whole budget, never more.
    t.replyTimeoutMs = std::min(t.replyTimeoutMs, timeoutMs);
    // The connection lives for one collection: no keep-alive in between.
    t.keepAlivePeriodMs = 24 * 3600 * 1000;
    return t;
}

QString requestName(LinkRequest r) {
    switch (r) {
        case LinkRequest::Login:
            return u"login"_s;
        case LinkRequest::TimeRead:
            return u"time read"_s;
        case LinkRequest::Temperature:
            return u"temperature"_s;
        case LinkRequest::FirmwareVersion:
            return u"firmware version"_s;
        case LinkRequest::CounterRead:
            return u"counter download"_s;
        default:
            return u"request"_s;
    }
}

QString outcomeText(LinkRequest r, LinkOutcome o) {
    if (r == LinkRequest::Login && o == LinkOutcome::Refused)
        return u"login refused by the device"_s;
    switch (o) {
        case LinkOutcome::Refused:
            return u"%1: refused by the device"_s.arg(requestName(r));
        case LinkOutcome::NoReply:
            return u"%1: no reply from the device in time"_s.arg(requestName(r));
        default:
            return u"%1: failed"_s.arg(requestName(r));
    }
}

}  // namespace

DeviceProbe::DeviceProbe(ProbeTarget target, int timeoutMs, bool withCounters, QObject* parent)
    : QObject(parent),
      m_target(std::move(target)),
      m_timeoutMs(timeoutMs),
      m_withCounters(withCounters) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DeviceProbe::onDeadline);
}

DeviceProbe::~DeviceProbe() {
    if (m_link) {
        m_link->disconnect(this);
        m_link->closeConnection();
        m_link->deleteLater();
    }
}

void DeviceProbe::start() {
    m_clock.start();
    m_deadline.start(m_timeoutMs);
    // The link reads no setup image here.
    m_link = new DeviceLink([](std::span<const std::uint8_t>) { return DecodeStatus::Ok; },
                            probeTimings(m_timeoutMs));
    connect(m_link, &DeviceLink::connected, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_done) return;
                m_step = Step::Login;
                if (!m_link->login(m_target.password)) {
                    note(u"the password must have 1 to 10 characters"_s);
                    finish();
                }
            },
            Qt::QueuedConnection);
    });
    connect(m_link, &DeviceLink::connectFailed, this, [this](int, const QString& text) {
        note(u"cannot connect: %1"_s.arg(text));
        finish();
    });
    connect(m_link, &DeviceLink::disconnected, this, [this] { onLost(u"connection lost"_s); });
    connect(m_link, &DeviceLink::socketError, this,
            [this](const QString& text) { onLost(u"connection error: %1"_s.arg(text)); });
    connect(m_link, &DeviceLink::loginAccepted, this, [this](const LoginReply& r) {
        m_reading.up = true;
        m_reading.videoOk = r.video != VideoKind::Unknown;
        m_reading.sdReported = r.sdByte == 128;
    });
    connect(m_link, &DeviceLink::requestFinished, this, &DeviceProbe::onRequestFinished);
    connect(m_link, &DeviceLink::temperatureReceived, this, &DeviceProbe::onTemperature);
    m_link->setDataReplyHandler(DataReplyKind::DeviceTime, [this](network::DataBlock data) {
        const network::DeviceTime t = network::decodeDeviceTime(data);
        m_reading.timeSynced = t.synced;
        if (!t.synced) return;
        // The device keeps local time, set from a PC in its own zone: read it
        // in this machine's zone.
        const QDateTime device(QDate(2000 + t.year, t.month, t.day),
                               QTime(t.hour, t.minute, t.second), QTimeZone::systemTimeZone());
        if (device.isValid())
            m_reading.clockOffsetSeconds =
                double(device.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    });
    m_link->setDataReplyHandler(DataReplyKind::FirmwareVersion, [this](network::DataBlock data) {
        if (const auto header = firmware::decodeFirmwareHeader(data))
            m_reading.firmwareRelease = firmware::releaseText(*header);
        else
            note(u"firmware version: the answer is no firmware header"_s);
    });
    m_link->connectToDevice(m_target.host, m_target.port);
}

void DeviceProbe::note(const QString& text) {
    if (m_reading.error.isEmpty()) m_reading.error = text;
}

void DeviceProbe::onLost(const QString& text) {
    if (m_done) return;
    note(text);
    finish();
}

void DeviceProbe::onDeadline() {
    if (m_done) return;
    note(u"no answer within %1 s"_s.arg(double(m_timeoutMs) / 1000.0));
    // A device that logged in stays up; what it did not answer stays unknown.
    finish();
}

void DeviceProbe::onTemperature(int degrees) {
    m_reading.temperatureCelsius = degrees;
}

void DeviceProbe::onRequestFinished(LinkRequest request, LinkOutcome outcome) {
    if (m_done) return;
    if (outcome != LinkOutcome::Done) note(outcomeText(request, outcome));
    if (request == LinkRequest::Login && outcome != LinkOutcome::Done) {
        finish();
        return;
    }
    if (request == LinkRequest::CounterRead && outcome == LinkOutcome::Done) {
        const auto area = m_link->uploadArea().first(kCounterDataSize);
        m_reading.counters = summariseCounters(CounterData(area), QDate::currentDate());
    }
    // The link finishes its own handling of the reply after this signal;
    // the next request goes out when it has.
    QMetaObject::invokeMethod(this, &DeviceProbe::next, Qt::QueuedConnection);
}

// Each request follows the end of the one before, whether it worked or not:
// a device that refuses one question may still answer the next.
void DeviceProbe::next() {
    if (m_done) return;
    if (!m_link->isConnected()) {
        note(u"connection lost"_s);
        finish();
        return;
    }
    switch (m_step) {
        case Step::Connect:
        case Step::Login:
            m_step = Step::Time;
            m_link->prepareFrame(network::timeReadFrame());
            m_link->pending().pendingTimeRead = true;
            m_link->startPendingRequest();
            return;
        case Step::Time:
            m_step = Step::Temperature;
            m_link->prepareFrame(i18n::buildTemperatureFrame());
            m_link->pending().pendingTemperature = true;
            m_link->sendFrame(int(kFrameSize));
            return;
        case Step::Temperature:
            m_step = Step::Firmware;
            m_link->prepareFrame(firmware::buildVersionFrame());
            m_link->pending().pendingFirmwareVersion = true;
            m_link->startPendingRequest();
            return;
        case Step::Firmware:
            if (m_withCounters) {
                m_step = Step::Counters;
                m_link->prepareFrame(buildCounterReadFrame());
                m_link->pending().pendingCounterRead = true;
                m_link->startPendingRequest();
                return;
            }
            [[fallthrough]];
        case Step::Counters:
        case Step::Done:
            m_step = Step::Done;
            finish();
            return;
    }
}

void DeviceProbe::finish() {
    if (m_done) return;
    m_done = true;
    m_deadline.stop();
    m_reading.durationSeconds = double(m_clock.nsecsElapsed()) / 1e9;
    m_reading.finishedAt = QDateTime::currentDateTimeUtc();
    // Leaving on purpose is no lost connection. The link may be inside one
    // of its own signals: it goes when the event loop next runs.
    m_link->disconnect(this);
    m_link->setDataReplyHandler(DataReplyKind::DeviceTime, {});
    m_link->setDataReplyHandler(DataReplyKind::FirmwareVersion, {});
    m_link->closeConnection();
    m_link->deleteLater();
    m_link = nullptr;
    Q_EMIT finished();
}

}  // namespace quorva::exporter
