#pragma once
// The command tree of quorva-cli. Each command group adds its subcommands to
// the root; a subcommand's callback only stores what is to be run, so that the
// line is parsed whole (and every usage error found) before anything touches a
// file or the device. Each run returns the process exit code:
// 0 success, 1 bad input or a failed operation (one line on stderr),
// 2 wrong usage.

#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorva::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Writes one line to stderr / stdout.
void printError(const QString& line);
void printOut(const QString& line);

// Where this thread's lines go instead of stderr / stdout: the fleet runs the
// device commands on worker threads and reports each device's lines itself.
struct OutputCapture {
    QStringList out;
    QStringList err;
};
// nullptr: this thread writes to the process's streams again.
void captureOutput(OutputCapture* capture);
bool outputCaptured();

// --json: a command prints its facts as one JSON document instead of its
// lines. Per thread, like the capture.
void setJsonOutput(bool on);
bool jsonOutput();
// The document, compact, as one line on stdout.
void printJson(const QJsonObject& document);

// Where and how to reach the device: --host H (no default, so that nothing
// on a network is contacted by accident), --port N, --password PW or the
// environment variable QUORVA_PASSWORD (Windows-1252, as it travels).
struct DeviceOptions {
    QString host;
    quint16 port = 81;
    std::optional<QByteArray> password;
    // The device's name where a list gives one (the fleet); empty otherwise.
    QString name;
};

struct Context {
    DeviceOptions device;
    // Set by the chosen subcommand's callback; run after the whole line parsed.
    std::function<int()> action;
    // The command draws text (a PNG with overlay texts) and so needs the
    // fonts of a GUI application; everything else runs without one.
    bool needsGui = false;
    // --json of the chosen command.
    bool json = false;
    // --password stood among the words (the fleet refuses it).
    bool passwordInArguments = false;

    // Stores what the chosen subcommand runs.
    void run(std::function<int()> f, bool gui = false) {
        action = std::move(f);
        needsGui = gui;
    }
};

// The group subcommand `name` of `root` ("setup", "device", ...), created on
// first use, so that several files can add commands to one group.
CLI::App* group(CLI::App& root, const std::string& name, const std::string& description);

// The device options as the words gave them.
struct RootOptions {
    std::string host;
    int port = 81;
    std::string password;
    CLI::Option* passwordOption = nullptr;
};
// The whole command tree on `app`: the device options and every group. The
// fleet builds one tree per device from the same function.
void buildCommandTree(CLI::App& app, Context& ctx, RootOptions& root);
// ctx.device from the parsed options.
void applyRootOptions(const RootOptions& root, Context& ctx);

// Gives a command that prints facts its --json flag.
void addJsonFlag(CLI::App* command, Context& ctx);

// QString from an argument as the shell passed it (UTF-8 here).
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The command groups. Each file of src/cli adds its own.
void addSetupCommands(CLI::App& root, Context& ctx);     // defaults encode decode show
void addTransferCommands(CLI::App& root, Context& ctx);  // setup pull|push
void addDeviceCommands(CLI::App& root, Context& ctx);    // device ping|clock|reset, password
void addLiveCommands(CLI::App& root, Context& ctx);      // live
void addCountersCommands(CLI::App& root, Context& ctx);  // counters pull|clear|chart, log pull
void addAlarmCommands(CLI::App& root, Context& ctx);     // setup alarm-codes

// setup alarm-codes IN OUT --system N --index I: managementSystem = N (0..9),
// managementIndex = I - 1 (I = 1..64), then the codes as the alarm dialog's
// "OK" generates them. Out of range: exit 1, nothing written.
int runSetupAlarmCodes(const QString& in, const QString& out, int system, int index);
void addScheduleCommands(CLI::App& root, Context& ctx);  // setup copy-zone, setup week
// net|stream|monitor|ntp show|set, device time, camera scan
void addNetCommands(CLI::App& root, Context& ctx);
void addDiffCommands(CLI::App& root, Context& ctx);      // setup diff
void addDiscoverCommands(CLI::App& root, Context& ctx);  // discover, discover set-ip
// firmware version|push, device temperature
void addFirmwareCommands(CLI::App& root, Context& ctx);
void addSdCommands(CLI::App& root, Context& ctx);      // sd index|list|pull|database
void addFleetCommands(CLI::App& root, Context& ctx);   // fleet
void addReportCommands(CLI::App& root, Context& ctx);  // report

// Host and password are needed by every device command: a usage error
// (exit 2) when one is missing.
std::optional<int> checkConnectionOptions(const DeviceOptions& options, bool needPassword);

int usage(const QString& line);

// setup diff A.qrs B.qrs, and setup diff A.qrs --device (device first, file
// second: what sending the file would change). Exit 0 equal, 1 differ, 2 bad
// input, usage or a failed exchange.
int runSetupDiff(const QString& pathA, const QString& pathB);
int runSetupDiffDevice(const DeviceOptions& options, const QString& path);
// counters pull [--csv DIR]: eight lines "month M counter C: setup 1 in I out O,
// setup 2 in I out O", month A first; with a folder also the CSV file of each
// month that is not 0.
int runCountersPull(const DeviceOptions& options, const QString& csvDir);
// counters clear: exit 0 when the device acknowledges the clear frame.
int runCountersClear(const DeviceOptions& options);
// log pull MONTH OUT.log: the month's event log as the program writes it.
// `silenceMs` > 0 replaces the time the device may stay silent mid-log.
int runLogPull(const DeviceOptions& options, int month, const QString& out, int silenceMs = 0);

}  // namespace quorva::cli
