#pragma once
// Reads a command makes of a logged-in device and others reuse: the firmware
// it runs and its temperature. On failure the session has failed, with its
// one line on standard error, and the result is empty.

#include <optional>

#include "cli/CliSession.h"
#include "firmware/FirmwareImage.h"

namespace quorva::cli {

std::optional<firmware::FirmwareHeader> readFirmwareHeader(Session& session);
std::optional<int> readTemperature(Session& session);

}  // namespace quorva::cli
