#include "cli/Cli.h"

namespace quorva::cli {
int runSetupCommand(const QStringList&) { return kExitUsage; }
}  // namespace quorva::cli
