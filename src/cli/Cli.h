#pragma once
// Command groups of quorva-cli. Each returns the process exit code:
// 0 success, 1 bad input or a failed operation (one line on stderr),
// 2 wrong usage.

#include <optional>

#include <QByteArray>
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

// Where and how to reach the device: --host H (no default, so that nothing
// on a network is contacted by accident), --port N, --password PW or the
// environment variable QUORVA_PASSWORD (Windows-1252, as it travels).
struct DeviceOptions {
    QString host;
    quint16 port = 81;
    std::optional<QByteArray> password;
};

// Takes the global options out of `args`, wherever they stand. False with
// `error` set on a missing or bad value.
bool takeGlobalOptions(QStringList& args, DeviceOptions& options, QString* error);

int runSetupTransfer(const QStringList& args, const DeviceOptions& options);  // setup pull|push
int runDeviceCommand(const QStringList& args,
                     const DeviceOptions& options);  // device ping|clock|reset
int runPasswordCommand(const QStringList& args, const DeviceOptions& options);  // password change
int runLiveCommand(const QStringList& args, const DeviceOptions& options);      // live --frames N

// counters pull [--csv DIR]: eight lines "month M counter C: setup 1 in I out O,
// setup 2 in I out O", month A first; with a folder also the CSV file of each
// month that is not 0.
int runCountersPull(const DeviceOptions& options, const QString& csvDir);
// counters clear: exit 0 when the device acknowledges the clear frame.
int runCountersClear(const DeviceOptions& options);
// log pull MONTH OUT.log: the month's event log as the program writes it.
// `silenceMs` > 0 replaces the time the device may stay silent mid-log.
int runLogPull(const DeviceOptions& options, int month, const QString& out, int silenceMs = 0);
int runCountersCommand(const QStringList& args, const DeviceOptions& options);
int runLogCommand(const QStringList& args, const DeviceOptions& options);

}  // namespace quorva::cli
