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

// discover, discover set-ip: where the datagrams go and how long answers are awaited.
struct DiscoverOptions {
    QString broadcast = QStringLiteral("255.255.255.255");
    quint16 udpPort = 4576;
    int waitMs = 5000;
};
int runDiscover(const DiscoverOptions& options);
int runDiscoverSetIp(const DiscoverOptions& options, const QString& number, const QString& ip);
// firmware version|push, device temperature.
int runFirmwareVersion(const DeviceOptions& options);
int runFirmwarePush(const DeviceOptions& options, const QString& path, bool yes);
int runDeviceTemperature(const DeviceOptions& options);

}  // namespace quorva::cli
