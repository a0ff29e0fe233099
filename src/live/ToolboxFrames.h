#pragma once
// The toolbox's two requests: a manual event (held events 1..6) and a PTZ
// preset test. Both are whole 1040-byte frames sent at once, answered by
// nothing.

#include <cstdint>

#include <QStringView>

#include "core/RequestHeader.h"

namespace quorva::live {

inline constexpr int kManualEvents = 6;
// Byte 6 of a manual event frame.
inline constexpr std::uint8_t kManualEventTag = 250;

// 1 << (n - 1) for event button n = 1..6; 0 for anything else (a release).
std::uint8_t manualEventMask(int button);
// The mask goes into bytes 4 and 5.
Frame buildManualEventFrame(std::uint8_t mask);

enum class Dome : std::uint8_t { One = 0, Two = 1 };

// The preset number of the edit field ("Preset-Nr (1-99)"): the decimal text,
// with 1 for a text that is no number and for numbers below 1.
int presetNumberFromText(QStringView text);
Frame buildPresetTestFrame(Dome dome, int preset);

}  // namespace quorva::live
