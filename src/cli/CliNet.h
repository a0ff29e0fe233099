#pragma once
// The device settings commands of quorva-cli (bodies in CliNetSettings.cpp,
// CliStream.cpp, CliMonitor.cpp, CliNtp.cpp and CliCamera.cpp). Each returns
// the process exit code: 0 done, 1 bad input or a failed exchange, 2 wrong
// usage. Output lines are "key=value", one fact each.

#include <QString>
#include <QStringList>

#include "cli/Cli.h"

namespace quorva::cli {

int runNetShow(const DeviceOptions& options);
int runNetSet(const DeviceOptions& options, const QStringList& assignments);
int runStreamShow(const DeviceOptions& options);
int runStreamSet(const DeviceOptions& options, const QStringList& assignments);
int runMonitorShow(const DeviceOptions& options);
int runMonitorSet(const DeviceOptions& options, const QStringList& assignments);
int runNtpShow(const DeviceOptions& options);
int runNtpSet(const DeviceOptions& options, const QStringList& assignments);
// "device time: DD.MM.YY HH:MM:SS" or "device time: none".
int runDeviceTime(const DeviceOptions& options);
// One line per camera: number, IP, MAC, second IP, protocol.
int runCameraScan(const DeviceOptions& options, int seconds);

}  // namespace quorva::cli
