#include "live/ToolboxFrames.h"

#include <QString>

namespace quorva::live {
namespace {

Frame blankFrame(std::uint8_t command) {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kAck] = 0;
    f[header::kCommand] = command;
    return f;
}

}  // namespace

std::uint8_t manualEventMask(int button) {
    if (button < 1 || button > kManualEvents) return 0;
    return static_cast<std::uint8_t>(1u << (button - 1));
}

Frame buildManualEventFrame(std::uint8_t mask) {
    Frame f = blankFrame(command::kManualEvent);
    f[4] = mask;
    f[5] = mask;
    f[6] = kManualEventTag;
    return f;
}

int presetNumberFromText(QStringView text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // The field holds two characters, so "-5" is the only way below 1; a
    // dome has no preset 0 or below, and such a number would otherwise go
    // out as its low byte (251 for "-5").
    if (!ok || n < 1) return 1;
    return n;
}

Frame buildPresetTestFrame(Dome dome, int preset) {
    Frame f = blankFrame(command::kPresetTest);
    f[4] = static_cast<std::uint8_t>(dome);
    f[7] = static_cast<std::uint8_t>(preset & 0xFF);
    return f;
}

}  // namespace quorva::live
