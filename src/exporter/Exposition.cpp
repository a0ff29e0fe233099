#include "exporter/Exposition.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorva::exporter {

namespace {

// A number as the format reads it: integers without a point, others with
// what a double holds.
QString number(double v) {
    return QString::number(v, 'g', 15);
}

class Writer {
public:
    void family(const char* name, const char* type, const char* help) {
        m_name = QLatin1String(name);
        m_text +=
            u"# HELP %1 %2\n# TYPE %1 %3\n"_s.arg(m_name, QLatin1String(help), QLatin1String(type));
    }
    void sample(const QString& labels, double value) {
        m_text += m_name;
        if (!labels.isEmpty()) m_text += u'{' + labels + u'}';
        m_text += u' ' + number(value) + u'\n';
    }
    QByteArray bytes() const { return m_text.toUtf8(); }

private:
    QString m_name;
    QString m_text;
};

QString deviceLabels(const DeviceState& d) {
    return u"name=\"%1\",target=\"%2\""_s.arg(escapeLabelValue(d.name),
                                              escapeLabelValue(d.target()));
}

using Value = std::function<std::optional<double>(const DeviceState&, const DeviceReading&)>;

}  // namespace

QString escapeLabelValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'"')
            out += u"\\\""_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else
            out += c;
    }
    return out;
}

QByteArray deviceExposition(const std::vector<const DeviceState*>& devices, const QDateTime& now) {
    Writer w;
    // A family with one series per device that has a value for it.
    auto each = [&](const char* name, const char* type, const char* help, const Value& value) {
        w.family(name, type, help);
        for (const DeviceState* d : devices) {
            if (!d->last) continue;
            if (const auto v = value(*d, *d->last)) w.sample(deviceLabels(*d), *v);
        }
    };
    auto flag = [](const std::optional<bool>& b) -> std::optional<double> {
        if (!b) return std::nullopt;
        return *b ? 1.0 : 0.0;
    };

    each("kvt_up", "gauge", "1 when the device accepted the connection and the login, else 0.",
         [](const DeviceState&, const DeviceReading& r) { return r.up ? 1.0 : 0.0; });
    each("kvt_probe_duration_seconds", "gauge",
         "How long the collection from the device took, in seconds.",
         [](const DeviceState&, const DeviceReading& r) { return r.durationSeconds; });
    each("kvt_temperature_celsius", "gauge", "The device's internal temperature.",
         [](const DeviceState&, const DeviceReading& r) -> std::optional<double> {
             if (!r.temperatureCelsius) return std::nullopt;
             return double(*r.temperatureCelsius);
         });
    each("kvt_clock_offset_seconds", "gauge",
         "The device's clock minus the exporter's; absent while the device has no time.",
         [](const DeviceState&, const DeviceReading& r) { return r.clockOffsetSeconds; });
    each("kvt_time_synced", "gauge", "1 when the device has its time from a time server.",
         [&](const DeviceState&, const DeviceReading& r) { return flag(r.timeSynced); });
    each("kvt_video_ok", "gauge", "1 when the device reports a video stream at login.",
         [&](const DeviceState&, const DeviceReading& r) { return flag(r.videoOk); });
    each("kvt_sd_card_ok", "gauge",
         "1 when the device reports its SD card at login; 0 when a device that did no longer "
         "does. Absent on a device never seen with an SD card.",
         [](const DeviceState& d, const DeviceReading& r) -> std::optional<double> {
             if (!r.sdReported || !d.sdSeen) return std::nullopt;
             return *r.sdReported ? 1.0 : 0.0;
         });
    w.family("kvt_firmware_info", "gauge", "The firmware release the device runs, as a label.");
    for (const DeviceState* d : devices)
        if (d->last && !d->last->firmwareRelease.isEmpty())
            w.sample(deviceLabels(*d) +
                         u",release=\"%1\""_s.arg(escapeLabelValue(d->last->firmwareRelease)),
                     1);

    // The counter sums, from the last counter table downloaded while the
    // device was up.
    struct CounterFamily {
        const char* name;
        const char* help;
        std::array<std::uint64_t, 8> CounterSummary::*values;
    };
    // clang-format off
    const CounterFamily counterFamilies[] = {
        {"kvt_count_today_in",    "Objects counted in today, per counter and setup.",            &CounterSummary::todayIn},
        {"kvt_count_today_out",  "Objects counted out today, per counter and setup.",           &CounterSummary::todayOut},
        {"kvt_count_month_in",    "Objects counted in this month, per counter and setup.",       &CounterSummary::monthIn},
        {"kvt_count_month_out",  "Objects counted out this month, per counter and setup.",      &CounterSummary::monthOut},
    };
    // clang-format on
    for (const CounterFamily& f : counterFamilies) {
        w.family(f.name, "gauge", f.help);
        for (const DeviceState* d : devices) {
            if (!d->last || !d->last->up || !d->counters) continue;
            for (int c = 0; c < 4; ++c)
                for (int s = 0; s < 2; ++s)
                    w.sample(
                        deviceLabels(*d) + u",counter=\"%1\",setup=\"%2\""_s.arg(c + 1).arg(s + 1),
                        double(((*d->counters).*(f.values))[std::size_t(2 * c + s)]));
        }
    }
    w.family("kvt_count_age_seconds", "gauge",
             "Seconds since the counter table was downloaded; the counter families are served "
             "from memory in between.");
    for (const DeviceState* d : devices)
        if (d->last && d->last->up && d->counters)
            w.sample(deviceLabels(*d), double(d->countersAt.msecsTo(now)) / 1000.0);
    return w.bytes();
}

QByteArray exporterExposition(const ExporterFacts& facts) {
    Writer w;
    w.family("kvt_exporter_scrape_duration_seconds", "gauge",
             "How long the collection from every device of the list took.");
    w.sample({}, facts.scrapeSeconds);
    w.family("kvt_exporter_devices", "gauge", "The devices of the list.");
    w.sample({}, facts.devices);
    w.family("kvt_exporter_devices_up", "gauge", "The devices that answered the collection.");
    w.sample({}, facts.devicesUp);
    w.family("kvt_exporter_build_info", "gauge", "The exporter's version, as a label.");
    w.sample(u"version=\"%1\""_s.arg(escapeLabelValue(facts.version)), 1);
    return w.bytes();
}

}  // namespace quorva::exporter
