#pragma once
// What one collection learned of one device: whether it answered, what it
// reported, and the first thing that went wrong. The exposition and the
// status page are both made from these.

#include <array>
#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QString>

namespace quorva::exporter {

// The counts of one day and of one month of the device's counter table, per
// counter (0..3) and setup (0, 1): index 2 * counter + setup.
struct CounterSummary {
    int month = 0;  // the month the counts belong to, 1..12; 0: the device holds none for it
    std::array<std::uint64_t, 8> todayIn{}, todayOut{}, monthIn{}, monthOut{};
};

struct DeviceReading {
    // Connected and logged in.
    bool up = false;
    // The first failure of the collection, empty when there was none.
    QString error;
    double durationSeconds = 0;
    QDateTime finishedAt;  // UTC

    std::optional<int> temperatureCelsius;
    std::optional<bool> timeSynced;
    // Device time minus the exporter's, when the device has a time.
    std::optional<double> clockOffsetSeconds;
    // The login reply names a video stream.
    std::optional<bool> videoOk;
    // The login reply reports the SD card functions.
    std::optional<bool> sdReported;
    QString firmwareRelease;
    // A counter table downloaded in this collection.
    std::optional<CounterSummary> counters;
};

}  // namespace quorva::exporter
