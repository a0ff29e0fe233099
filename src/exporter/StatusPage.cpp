#include "exporter/StatusPage.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorva::exporter {

namespace {

QString yesNo(const std::optional<bool>& v) {
    if (!v) return u"–"_s;
    return *v ? u"yes"_s : u"no"_s;
}

// A cell with the class that colours it: "good", "bad" or none.
QString cell(const QString& column, const QString& text, const QString& kind = {}) {
    QString cls = u"c-"_s + column;
    if (!kind.isEmpty()) cls += u' ' + kind;
    return u"<td class=\"%1\" data-label=\"%2\">%3</td>"_s.arg(cls, column, text.toHtmlEscaped());
}

QString kindOf(const std::optional<bool>& good) {
    if (!good) return {};
    return *good ? u"good"_s : u"bad"_s;
}

const char* kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 0; padding: 0.5rem; color: #222; background: #fafafa; }
h1 { font-size: 1.3rem; margin: 0.3rem 0; }
p.meta { color: #555; margin: 0.2rem 0 0.6rem; font-size: 0.9rem; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { text-align: left; padding: 0.35rem 0.5rem; border-bottom: 1px solid #ddd; }
th { background: #eee; font-size: 0.85rem; }
tr.problem { background: #fff0f0; }
tr.down { background: #ffe0e0; }
td.good { color: #1a7f37; }
td.bad { color: #c62828; font-weight: bold; }
td.c-error { color: #c62828; }
@media (max-width: 700px) {
  table, thead, tbody, tr, td { display: block; }
  thead { display: none; }
  tr { margin-bottom: 0.6rem; border: 1px solid #ccc; border-radius: 4px; }
  td { border: none; padding: 0.2rem 0.5rem; }
  td::before { content: attr(data-label) ": "; color: #666; font-weight: normal; }
}
)";

}  // namespace

QStringList deviceProblems(const DeviceState& d) {
    QStringList p;
    if (!d.last) return {u"not collected yet"_s};
    const DeviceReading& r = *d.last;
    if (!r.up) return {u"down"_s};
    if (r.clockOffsetSeconds && std::abs(*r.clockOffsetSeconds) > kClockOffsetLimitSeconds)
        p << u"clock off"_s;
    if (r.timeSynced == false) p << u"time not synced"_s;
    if (r.videoOk == false) p << u"video lost"_s;
    if (d.sdSeen && r.sdReported == false) p << u"SD card failed"_s;
    if (r.temperatureCelsius && *r.temperatureCelsius > kTemperatureLimitCelsius) p << u"hot"_s;
    if (!r.error.isEmpty()) p << u"error"_s;
    return p;
}

QByteArray statusPage(const std::vector<const DeviceState*>& devices, const PageFacts& facts) {
    struct Row {
        const DeviceState* d;
        QStringList problems;
        bool down;
    };
    std::vector<Row> rows;
    for (const DeviceState* d : devices)
        rows.push_back({d, deviceProblems(*d), !d->last || !d->last->up});
    // Down devices first, then those with a problem, then the rest; each in
    // the list's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int ra = a.down ? 0 : a.problems.isEmpty() ? 2 : 1;
        const int rb = b.down ? 0 : b.problems.isEmpty() ? 2 : 1;
        return ra < rb;
    });
    int up = 0, troubled = 0;
    for (const Row& r : rows) {
        up += r.down ? 0 : 1;
        troubled += r.problems.isEmpty() ? 0 : 1;
    }

    QString h;
    h += u"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"_s;
    h += u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"_s;
    h += u"<meta http-equiv=\"refresh\" content=\"%1\">"_s.arg(facts.refreshSeconds);
    h += u"<title>KVT fleet: %1 of %2 up</title><style>"_s.arg(up).arg(rows.size());
    h += QLatin1String(kStyle);
    h += u"</style></head><body>\n<h1>KVT fleet</h1>\n"_s;
    h +=
        u"<p class=\"meta\" id=\"summary\">%1 devices, %2 up, %3 with problems. "_s.arg(rows.size())
            .arg(up)
            .arg(troubled);
    if (facts.collectedAt.isValid())
        h += u"Collected %1 UTC in %2 s; "_s
                 .arg(facts.collectedAt.toString(u"yyyy-MM-dd HH:mm:ss"_s))
                 .arg(facts.collectionSeconds, 0, 'f', 2);
    h += u"this page refreshes every %1 s and collects again when its data is older than that. "
         u"quorva-exporter %2</p>\n"_s.arg(facts.refreshSeconds)
             .arg(facts.version.toHtmlEscaped());
    h += u"<table id=\"fleet\"><thead><tr><th>Name</th><th>Address</th><th>Up</th>"
         u"<th>Firmware</th><th>Temperature</th><th>Clock offset</th><th>Time synced</th>"
         u"<th>Video</th><th>SD card</th><th>Last error</th></tr></thead><tbody>\n"_s;
    for (const Row& row : rows) {
        const DeviceState& d = *row.d;
        const DeviceReading* r = d.last ? &*d.last : nullptr;
        const bool isUp = r && r->up;
        h += u"<tr class=\"%1\" data-name=\"%2\">"_s.arg(row.down                 ? u"down"_s
                                                         : row.problems.isEmpty() ? u"ok"_s
                                                                                  : u"problem"_s,
                                                         d.name.toHtmlEscaped());
        h += cell(u"name"_s, d.name);
        h += cell(u"address"_s, d.target());
        h += cell(u"up"_s, isUp ? u"up"_s : u"down"_s, isUp ? u"good"_s : u"bad"_s);
        if (isUp) {
            h += cell(u"firmware"_s, r->firmwareRelease.isEmpty() ? u"–"_s : r->firmwareRelease);
            h +=
                r->temperatureCelsius
                    ? cell(u"temperature"_s, u"%1 °C"_s.arg(*r->temperatureCelsius),
                           *r->temperatureCelsius > kTemperatureLimitCelsius ? u"bad"_s : QString())
                    : cell(u"temperature"_s, u"–"_s);
            h += r->clockOffsetSeconds
                     ? cell(u"offset"_s, u"%1 s"_s.arg(*r->clockOffsetSeconds, 0, 'f', 0),
                            kindOf(std::abs(*r->clockOffsetSeconds) <= kClockOffsetLimitSeconds))
                     : cell(u"offset"_s, u"–"_s);
            h += cell(u"synced"_s, yesNo(r->timeSynced), kindOf(r->timeSynced));
            h += cell(u"video"_s, r->videoOk ? (*r->videoOk ? u"ok"_s : u"lost"_s) : u"–"_s,
                      kindOf(r->videoOk));
            const std::optional<bool> sd =
                d.sdSeen ? r->sdReported : std::optional<bool>(std::nullopt);
            h += cell(u"sd"_s, sd ? (*sd ? u"ok"_s : u"failed"_s) : u"none"_s, kindOf(sd));
        } else {
            for (const QString& c :
                 {u"firmware"_s, u"temperature"_s, u"offset"_s, u"synced"_s, u"video"_s, u"sd"_s})
                h += cell(c, u"–"_s);
        }
        h += cell(u"error"_s, r ? r->error : u"not collected yet"_s);
        h += u"</tr>\n"_s;
    }
    h += u"</tbody></table>\n</body></html>\n"_s;
    return h.toUtf8();
}

}  // namespace quorva::exporter
