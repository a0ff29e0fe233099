#pragma once
// The status page: one table of the fleet from the last collection, devices
// with a problem first, refreshing itself. Plain HTML and CSS, no script.

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "exporter/Collector.h"

namespace quorva::exporter {

// What the page counts as a problem, as the alert rules do.
inline constexpr double kClockOffsetLimitSeconds = 60;
inline constexpr int kTemperatureLimitCelsius = 70;

struct PageFacts {
    QDateTime collectedAt;  // UTC; null before the first collection
    double collectionSeconds = 0;
    int refreshSeconds = 30;
    QString version;
};

// The problems of one device in words, empty when it has none.
QStringList deviceProblems(const DeviceState& d);

QByteArray statusPage(const std::vector<const DeviceState*>& devices, const PageFacts& facts);

}  // namespace quorva::exporter
