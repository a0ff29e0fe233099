#pragma once
// Command groups of quorva-cli. Each returns the process exit code:
// 0 success, 1 bad input or a failed operation (one line on stderr),
// 2 wrong usage.

#include <QStringList>

namespace quorva::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Writes one line to stderr.
void printError(const QString& line);
void printOut(const QString& line);

// `args` are the words after the group name.
int runSetupCommand(const QStringList& args);

}  // namespace quorva::cli
