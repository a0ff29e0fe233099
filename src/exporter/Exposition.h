#pragma once
// The devices' readings in Prometheus' text exposition format (version
// 0.0.4): every family once, with its # HELP and # TYPE lines, the series of
// every device under it with the labels name and target.

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "exporter/Collector.h"

namespace quorva::exporter {

inline constexpr char kExpositionContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// The device families for `devices`; `now` (UTC) gives the counters' age.
QByteArray deviceExposition(const std::vector<const DeviceState*>& devices, const QDateTime& now);

// The exporter's own families after a full collection.
struct ExporterFacts {
    double scrapeSeconds = 0;
    int devices = 0;
    int devicesUp = 0;
    QString version;
};
QByteArray exporterExposition(const ExporterFacts& facts);

// A label value as the format wants it: backslash, double quote and line feed escaped.
QString escapeLabelValue(const QString& value);

}  // namespace quorva::exporter
