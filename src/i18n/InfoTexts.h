#pragma once
// What the information dialog shows apart from its fixed captions: the
// program version, the logo file's place, the operating-system line and the
// device temperature, and the frame that asks the device for it.

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "core/RequestHeader.h"

namespace quorva::i18n {

// "V", major digit, ".", minor and sub digit: V2.40 for 2, 4, 0.
QString versionLabel(const std::array<std::uint8_t, 3>& version);
// The logo that replaces the built-in one when the program folder holds it.
QString logoFilePath(const QString& programFolder);
// The PC's operating system as Qt describes it.
QString systemLine();
// "41 °C"; "-- °C" until a reply came.
QString temperatureLabel(std::optional<int> degrees);
// The temperature request: command 165 with byte 6 = 16 and no data.
Frame buildTemperatureFrame();

}  // namespace quorva::i18n
