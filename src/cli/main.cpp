// quorva-cli: setup files and device operations from scripts.

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>

#include "cli/Cli.h"
#include "cli/CliValidators.h"
#include "core/Text.h"
#include "core/Version.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {
// Per thread, so a capture set on one thread redirects only that thread's printError and printOut.
thread_local OutputCapture* t_capture = nullptr;
thread_local bool t_json = false;
}  // namespace

// Captured lines go to the capture with no newline added; otherwise each line goes to stderr
// followed by a newline.
void printError(const QString& line) {
    if (t_capture) {
        t_capture->err << line;
        return;
    }
    QTextStream err(stderr);
    err << line << '\n';
}

void printOut(const QString& line) {
    if (t_capture) {
        t_capture->out << line;
        return;
    }
    QTextStream out(stdout);
    out << line << '\n';
}

// Passing nullptr ends the capture, and printing returns to stdout and stderr.
void captureOutput(OutputCapture* capture) {
    t_capture = capture;
}
bool outputCaptured() {
    return t_capture != nullptr;
}
void setJsonOutput(bool on) {
    t_json = on;
}
bool jsonOutput() {
    return t_json;
}
void printJson(const QJsonObject& document) {
    // Compact form, so the whole document is printed as a single line.
    printOut(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

void addJsonFlag(CLI::App* command, Context& ctx) {
    command->add_flag("--json", ctx.json,
                      "print the facts as one JSON document on stdout instead of lines (keys "
                      "in quorva-cli(1)); errors stay one line on stderr");
}

// Usage errors exit with kExitUsage, unlike bad() in the settings commands, which gives
// kExitFailed.
int usage(const QString& line) {
    printError(u"quorva-cli: "_s + line);
    return kExitUsage;
}

std::optional<int> checkConnectionOptions(const DeviceOptions& options, bool needPassword) {
    // The host is checked before the password, so with both missing only the host error is
    // printed.
    if (options.host.isEmpty()) return usage(u"device commands need --host H"_s);
    if (needPassword && !options.password)
        return usage(u"no password: give --password PW or set QUORVA_PASSWORD"_s);
    return std::nullopt;
}

CLI::App* group(CLI::App& root, const std::string& name, const std::string& description) {
    // Returns the existing subcommand of that name, so several add...Commands functions can add
    // their commands to one shared group.
    for (CLI::App* sub : root.get_subcommands({}))
        if (sub->get_name() == name) return sub;
    CLI::App* sub = root.add_subcommand(name, description);
    // The device options may stand after the command words too.
    sub->fallthrough();
    return sub;
}

}  // namespace quorva::cli

namespace {

using namespace quorva::cli;

constexpr auto kFooter =
    "Exit status: 0 success, 1 bad input or a failed exchange (one line on stderr says what is\n"
    "wrong), 2 wrong usage. Output files are written whole or not at all.\n"
    "Every command has its own --help, e.g. 'quorva-cli setup show --help'.";

// Qt's own options (-platform, -style ...) are not ours: the words are handed
// to CLI11 as the shell gave them and Qt gets only the program name.
std::unique_ptr<QCoreApplication> makeApplication(const char* program, bool gui) {
    // These are static because Qt keeps references to argc and argv, which must outlive the
    // application object.
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    if (!gui) return std::make_unique<QCoreApplication>(argc, argv);
    // Drawing texts needs the fonts of a GUI application, on the offscreen
    // platform unless the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// "The following arguments were not expected: frob" -> "frob"
std::string joinExtras(const CLI::ExtrasError& e) {
    const std::string what = e.what();
    const auto colon = what.find(": ");
    // When the message has no ": ", the whole message is returned unchanged.
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

CLI::App* deepestChosen(CLI::App& app) {
    CLI::App* at = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // With no arguments, get_subcommands() returns only the subcommands that were parsed; the
        // first one at each level is followed. For example, "quorva-cli setup" stops at setup.
        for (CLI::App* sub : at->get_subcommands()) {
            at = sub;
            deeper = true;
            break;
        }
    }
    return at;
}

}  // namespace

namespace quorva::cli {

void buildCommandTree(CLI::App& app, Context& ctx, RootOptions& root) {
    app.footer(kFooter);
    // fallthrough lets --host, --port and --password stand after the subcommand words too.
    app.fallthrough();
    auto* deviceGroup = "Device options (for commands that talk to a device)";
    app.add_option("--host", root.host,
                   "the device's address or name; required by device commands, no default")
        ->type_name("H")
        ->group(deviceGroup);
    app.add_option("--port", root.port, "the device's TCP port, 1..65535 (default 81)")
        ->type_name("N")
        ->check(kDevicePort)
        ->group(deviceGroup);
    // The option object is kept so applyRootOptions can tell whether a password was given at all,
    // even an empty one.
    root.passwordOption =
        app.add_option("--password", root.password,
                       "the device password (or the environment variable QUORVA_PASSWORD)")
            ->type_name("PW")
            ->envname("QUORVA_PASSWORD")
            ->group(deviceGroup);

    addSetupCommands(app, ctx);
    addTransferCommands(app, ctx);
    addDeviceCommands(app, ctx);
    addLiveCommands(app, ctx);
    addCountersCommands(app, ctx);
    addAlarmCommands(app, ctx);
    addScheduleCommands(app, ctx);
    addNetCommands(app, ctx);
    addDiffCommands(app, ctx);
    app.set_version_flag("--version", "quorva-cli " + quorva::versionText().toStdString(),
                         "print the version and the source revision of the build");
    addDiscoverCommands(app, ctx);
    addFirmwareCommands(app, ctx);
    addSdCommands(app, ctx);
    addFleetCommands(app, ctx);
    addReportCommands(app, ctx);
}

void applyRootOptions(const RootOptions& root, Context& ctx) {
    ctx.device.host = QString::fromStdString(root.host);
    // kDevicePort keeps a given port within 1..65535, so the narrowing to quint16 loses nothing.
    ctx.device.port = quint16(root.port);
    // The password is set when the option was counted or the string is non-empty, which covers
    // QUORVA_PASSWORD filling it. The text is converted to Windows-1252.
    if (root.passwordOption->count() > 0 || !root.password.empty())
        ctx.device.password = quorva::toWin1252(QString::fromStdString(root.password));
}

}  // namespace quorva::cli

int main(int argc, char** argv) {
    Context ctx;
    CLI::App app{"quorva-cli: KVT setup files and device operations for scripts.", "quorva-cli"};
    RootOptions root;
    buildCommandTree(app, ctx, root);
    // Whether a password stands among the words (and so in the process list),
    // as opposed to coming from the environment.
    for (int i = 1; i < argc; ++i) {
        // Only the raw words are scanned, before parsing, so a password taken from the environment
        // does not set this.
        const std::string_view word = argv[i];
        if (word == "--password" || word.starts_with("--password=")) ctx.passwordInArguments = true;
    }

    if (argc <= 1) {
        std::cerr << app.help();
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help or version text and returns its code; 0 maps to kExitOk,
        // anything else to kExitUsage.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    } catch (const CLI::ExtrasError& e) {
        // ExtrasError must be caught before ParseError, from which it derives; otherwise this
        // shorter message would never be used.
        std::cerr << "quorva-cli: unknown command or argument: " << joinExtras(e) << "\n";
        return kExitUsage;
    } catch (const CLI::ParseError& e) {
        std::cerr << "quorva-cli: " << e.what() << "\n";
        return kExitUsage;
    }

    applyRootOptions(root, ctx);
    // ctx.action stays empty when only a group was named, because no command callback ran.
    if (!ctx.action) {
        // A group without its command: what the group offers.
        CLI::App* chosen = deepestChosen(app);
        std::cerr << "quorva-cli: " << chosen->get_name() << " needs one of its commands\n"
                  << chosen->help("quorva-cli");
        return kExitUsage;
    }
    // The Qt application is created only after parsing succeeds and lives until the action
    // returns. needsGui chooses the GUI kind.
    const auto application = makeApplication(argv[0], ctx.needsGui);
    // Set before the action runs, so jsonOutput() inside the command sees --json.
    setJsonOutput(ctx.json);
    return ctx.action();
}
