#pragma once
// Input files of the device commands. A command run alone reads its setup
// file itself; under the fleet, the two hundred runs of one command read the
// same file once: the first run parses it, the others copy the setup and
// share the picture (the file and the decoded bitmap are megabytes each, and
// parsing them per device was most of the fleet's time and memory).

#include <memory>

#include <QImage>
#include <QString>

#include "setup/SetupData.h"
#include "setup/SetupFile.h"

namespace quorva::cli {

class SetupInputs;

// readSetupFile, or the shared reading of this thread's fleet.
SetupFileResult readSetupInput(const QString& path, SetupData& data, QImage& picture);

// A set of shared readings, and the threads that use it (nullptr: none).
std::shared_ptr<SetupInputs> makeSetupInputs();
void shareSetupInputs(SetupInputs* inputs);

}  // namespace quorva::cli
