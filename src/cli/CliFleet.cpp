// quorva-cli fleet: one device command against every device of a list, in
// this one process. Each device's command runs on a worker thread with its
// own command tree, its own DeviceLink and its own lines, exactly as the
// command would run alone; --parallel workers bound the open connections.
// One device that refuses, stays silent or drops costs only its own line.

#include <CLI/CLI.hpp>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliInputs.h"
#include "cli/CliValidators.h"
#include "core/Text.h"
#include "fleet/DeviceList.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using fleet::FleetDevice;
using fleet::readDevices;
using fleet::readPasswordFile;

struct FleetResult {
    int exitCode = kExitFailed;
    OutputCapture lines;
};

// The commands a fleet may run: device commands that end on their own and
// ask nothing (firmware push only with --yes).
// clang-format off
const std::set<std::pair<std::string, std::string>> kFleetCommands = {
    {"setup", "push"}, {"setup", "pull"}, {"setup", "diff"},
    {"net", "show"}, {"net", "set"}, {"stream", "show"}, {"stream", "set"},
    {"monitor", "show"}, {"monitor", "set"}, {"ntp", "show"}, {"ntp", "set"},
    {"firmware", "version"}, {"firmware", "push"},
    {"device", "ping"}, {"device", "clock"}, {"device", "time"}, {"device", "temperature"},
    {"device", "reset"},
    {"counters", "pull"}, {"counters", "clear"}, {"log", "pull"},
};
// clang-format on

bool hasWord(const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

// The command's words for one device: {name} and {host} filled in, and a
// --csv folder made DIR/NAME.
std::vector<std::string> wordsFor(const std::vector<std::string>& words, const FleetDevice& d) {
    std::vector<std::string> out;
    bool csvNext = false;
    for (const std::string& w : words) {
        QString word = qs(w);
        word.replace(u"{name}"_s, d.name).replace(u"{host}"_s, d.host);
        if (csvNext) {
            word = QDir(word).filePath(d.name);
            csvNext = false;
        } else if (word == u"--csv"_s) {
            csvNext = true;
        } else if (word.startsWith(u"--csv="_s)) {
            word = u"--csv="_s + QDir(word.mid(6)).filePath(d.name);
        }
        out.push_back(word.toStdString());
    }
    return out;
}

QString csvFolder(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--csv" && i + 1 < words.size()) return qs(words[i + 1]);
        if (words[i].rfind("--csv=", 0) == 0) return qs(words[i].substr(6));
    }
    return {};
}

// Parses `words` into a fresh command tree. Empty on success, else the
// parser's complaint.
std::string parseInto(CLI::App& app, const std::vector<std::string>& words) {
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(std::move(reversed));
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    return {};
}

FleetResult runOne(const FleetDevice& d, const QByteArray& password,
                   const std::vector<std::string>& words, bool json, SetupInputs* inputs) {
    FleetResult result;
    captureOutput(&result.lines);
    shareSetupInputs(inputs);
    Context ctx;
    CLI::App app;
    RootOptions root;
    buildCommandTree(app, ctx, root);
    const std::string complaint = parseInto(app, words);
    if (!complaint.empty() || !ctx.action) {
        result.lines.err << u"quorva-cli: "_s + qs(complaint);
        result.exitCode = kExitUsage;
    } else {
        ctx.device = {d.host, d.port, password, d.name};
        setJsonOutput(json || ctx.json);
        const QString folder = csvFolder(words);
        if (!folder.isEmpty()) QDir().mkpath(folder);
        result.exitCode = ctx.action();
        // A failed device leaves nothing behind, not even its empty folder.
        if (!folder.isEmpty() && result.exitCode != kExitOk) QDir().rmdir(folder);
    }
    captureOutput(nullptr);
    shareSetupInputs(nullptr);
    setJsonOutput(false);
    return result;
}

QString errorText(const FleetResult& r) {
    for (const QString& line : r.lines.err) {
        QString text = line;
        if (text.startsWith(u"quorva-cli: "_s)) text = text.mid(12);
        if (!text.trimmed().isEmpty()) return text;
    }
    return u"exit %1"_s.arg(r.exitCode);
}

struct FleetArgs {
    std::string devices;
    int parallel = 16;
    std::string passwordFile;
    std::vector<std::string> command;
};

int runFleet(const FleetArgs& a, const Context& outer) {
    if (outer.passwordInArguments)
        return usage(
            u"fleet takes no --password: a password among the words shows in the process list; "
            u"set QUORVA_PASSWORD, give --password-file FILE or password-file=PATH per device"_s);
    if (!outer.device.host.isEmpty() || hasWord(a.command, "--host") ||
        hasWord(a.command, "--port"))
        return usage(u"fleet: the device list gives hosts and ports; no --host or --port"_s);
    const bool report = !a.command.empty() && a.command[0] == "report";
    if (!report && (a.command.size() < 2 || !kFleetCommands.count({a.command[0], a.command[1]})))
        return usage(
            u"fleet runs one device command (setup push|pull|diff --device, net|stream|monitor|"
            u"ntp show|set, firmware version|push --yes, device ping|clock|time|temperature|"
            u"reset, counters pull|clear, log pull, report), not '%1'"_s.arg(
                a.command.empty() ? QString()
                                  : qs(a.command[0] + (a.command.size() > 1 ? " " + a.command[1]
                                                                            : std::string()))));
    const std::string verb = report ? std::string("report") : a.command[0] + " " + a.command[1];
    if (report && hasWord(a.command, "--setup"))
        return usage(u"fleet: report reports each device; --setup reports a file alone"_s);
    if (verb == "setup diff" && !hasWord(a.command, "--device"))
        return usage(u"fleet: setup diff compares with each device only with --device"_s);
    if (verb == "firmware push" && !hasWord(a.command, "--yes"))
        return usage(u"fleet: firmware push asks nothing of a fleet; give --yes"_s);
    const bool writesOne = verb == "setup pull" || verb == "log pull" || report;

    std::vector<FleetDevice> devices;
    QString error;
    if (!readDevices(qs(a.devices), devices, &error)) {
        printError(u"quorva-cli: fleet: "_s + error);
        return kExitFailed;
    }

    // Every device's words parse before anything is contacted, and no two
    // devices write the same file.
    std::set<std::vector<std::string>> distinct;
    for (const FleetDevice& d : devices) {
        std::vector<std::string> words = wordsFor(a.command, d);
        // Without {name} or {host} every device has the same words: one
        // parse answers for all of them.
        if (distinct.contains(words)) continue;
        Context check;
        CLI::App app;
        RootOptions root;
        buildCommandTree(app, check, root);
        const std::string complaint = parseInto(app, words);
        if (!complaint.empty()) return usage(u"fleet: "_s + qs(complaint));
        if (!check.action) return usage(u"fleet: the command is incomplete"_s);
        distinct.insert(std::move(words));
    }
    if (writesOne && distinct.size() != devices.size())
        return usage(
            u"fleet: two devices would write the same file; put {name} or {host} into its "
            u"path"_s);

    // The password of each device, before any connection.
    std::optional<QByteArray> shared;
    if (!a.passwordFile.empty()) {
        shared = readPasswordFile(qs(a.passwordFile), &error);
        if (!shared) {
            printError(u"quorva-cli: fleet: "_s + error);
            return kExitFailed;
        }
    } else if (qEnvironmentVariableIsSet("QUORVA_PASSWORD")) {
        shared = toWin1252(qEnvironmentVariable("QUORVA_PASSWORD"));
    }
    std::vector<QByteArray> passwords;
    for (const FleetDevice& d : devices) {
        if (!d.passwordFile.isEmpty()) {
            const auto own = readPasswordFile(d.passwordFile, &error);
            if (!own) {
                printError(u"quorva-cli: fleet: "_s + error);
                return kExitFailed;
            }
            passwords.push_back(*own);
        } else if (shared) {
            passwords.push_back(*shared);
        } else {
            return usage(
                u"fleet: no password for %1: set QUORVA_PASSWORD, give --password-file FILE or "
                u"password-file=PATH in the list"_s.arg(d.name));
        }
    }

    // Workers take the next device until none is left; each holds at most
    // one connection, so --parallel bounds them.
    std::vector<FleetResult> results(devices.size());
    std::atomic<std::size_t> next{0};
    const bool json = jsonOutput();
    const std::shared_ptr<SetupInputs> inputs = makeSetupInputs();
    const int workers = std::min<int>(a.parallel, int(devices.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back(QThread::create([&] {
            for (std::size_t i = next++; i < devices.size(); i = next++)
                results[i] = runOne(devices[i], passwords[i], wordsFor(a.command, devices[i]), json,
                                    inputs.get());
        }));
        threads.back()->start();
    }
    for (const auto& t : threads) t->wait();

    int ok = 0;
    QJsonArray array;
    QStringList lines;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const FleetDevice& d = devices[i];
        const FleetResult& r = results[i];
        // setup diff --device: 1 says "differs", a comparison that worked.
        const bool good = r.exitCode == kExitOk || (verb == "setup diff" && r.exitCode == 1);
        ok += good ? 1 : 0;
        const QString where = u"%1:%2"_s.arg(d.host).arg(d.port);
        if (!json) {
            lines << (good ? u"%1 %2 ok"_s.arg(d.name, where)
                           : u"%1 %2 error: %3"_s.arg(d.name, where, errorText(r)));
            continue;
        }
        QJsonObject o{{u"name"_s, d.name},
                      {u"host"_s, d.host},
                      {u"port"_s, int(d.port)},
                      {u"ok"_s, good},
                      {u"exit"_s, r.exitCode},
                      {u"output"_s, QJsonArray::fromStringList(r.lines.out)},
                      {u"error"_s, good ? QJsonValue(QJsonValue::Null) : QJsonValue(errorText(r))}};
        const QJsonDocument inner = QJsonDocument::fromJson(r.lines.out.join(u'\n').toUtf8());
        if (inner.isObject()) o.insert(u"result"_s, inner.object());
        array.append(o);
    }
    if (json) {
        printOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } else {
        for (const QString& line : lines) printOut(line);
        printOut(u"fleet: %1 ok, %2 failed"_s.arg(ok).arg(int(devices.size()) - ok));
    }
    return ok == int(devices.size()) ? kExitOk : kExitFailed;
}

}  // namespace

void addFleetCommands(CLI::App& root, Context& ctx) {
    auto a = std::make_shared<FleetArgs>();
    CLI::App* fleet = root.add_subcommand(
        "fleet",
        "Runs one device command against every device of a list, all in this process, at most "
        "--parallel at a time: setup push|pull|diff --device, net|stream|monitor|ntp show|set, "
        "firmware version|push --yes, device ping|clock|time|temperature|reset, counters "
        "pull|clear, log pull, report. Prints one line per device in the list's order, 'NAME "
        "HOST:PORT "
        "ok' or 'NAME HOST:PORT error: MESSAGE', then 'fleet: N ok, M failed'; with --json one "
        "array (name, host, port, ok, exit, error, output and the command's own document as "
        "result). Exit 0 when every device succeeded, 1 when any failed. The password comes "
        "from QUORVA_PASSWORD, --password-file or the list, never from --password. Output "
        "paths take {name} and {host}; --csv DIR becomes DIR/NAME.");
    fleet
        ->add_option("--devices", a->devices,
                     "the devices: one per line 'HOST[:PORT] [NAME] [password-file=PATH]', # "
                     "comments; or a Network.ini connection list")
        ->type_name("FILE")
        ->required();
    fleet->add_option("--parallel", a->parallel, "devices at a time, 1..256 (default 16)")
        ->type_name("N")
        ->check(detail::numberIn(1, 256, "the number of devices at a time"));
    fleet
        ->add_option("--password-file", a->passwordFile,
                     "the password of every device without its own: the file's first line")
        ->type_name("FILE");
    addJsonFlag(fleet, ctx);
    fleet->add_option("COMMAND", a->command, "the device command and its words, after --")
        ->required();
    // A report draws text: the fleet needs the fonts of a GUI application.
    fleet->callback([&ctx, a] {
        ctx.run([&ctx, a] { return runFleet(*a, ctx); },
                !a->command.empty() && a->command[0] == "report");
    });
}

}  // namespace quorva::cli
