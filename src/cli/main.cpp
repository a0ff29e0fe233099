#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/Cli.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

void printError(const QString& line) {
    QTextStream err(stderr);
    err << line << '\n';
}

void printOut(const QString& line) {
    QTextStream out(stdout);
    out << line << '\n';
}

}  // namespace quorva::cli

namespace {

constexpr auto kUsage =
    "usage: quorva-cli setup defaults OUT.qrs\n"
    "       quorva-cli setup encode IN.qrs OUT.img\n"
    "       quorva-cli setup decode IN.img OUT.qrs [--base BASE.qrs]\n"
    "       quorva-cli setup show IN.qrs\n"
    "       quorva-cli [device options] setup pull OUT.qrs [--base BASE.qrs]\n"
    "       quorva-cli [device options] setup push IN.qrs\n"
    "       quorva-cli [device options] device ping|clock|reset\n"
    "       quorva-cli [device options] password change OLD NEW\n"
    "       quorva-cli [device options] live --frames N [--snapshot FILE.png]\n"
    "       quorva-cli [device options] counters pull [--csv DIR]\n"
    "       quorva-cli [device options] counters clear\n"
    "       quorva-cli [device options] log pull MONTH OUT.log [--silence-ms MS]\n"
    "live:  receives N live pictures, decodes and parses each, then prints one line\n"
    "       'live: N frames, F frames/s, wait W ms, decode D ms, parse P ms per frame'\n"
    "       (W: request to complete picture; D, P: mean per picture); --snapshot writes\n"
    "       the last picture as a PNG in the picture's own size (not stretched to\n"
    "       800 x 600), with cells, outlines, texts and sabotage levels drawn over it\n"
    "device options (anywhere on the line):\n"
    "       --host H        the device's address or name (required, no default)\n"
    "       --port N        TCP port, default 81\n"
    "       --password PW   device password (or the environment variable QUORVA_PASSWORD;\n"
    "                       password change logs in with OLD when none is given)\n";

// Drawing texts needs the fonts of a GUI application; everything else runs
// without one, so only the live snapshot asks for it, on the offscreen
// platform unless the caller chose another.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    bool drawsText = false;
    for (int i = 1; i < argc; ++i) drawsText |= std::strcmp(argv[i], "--snapshot") == 0;
    if (!drawsText) return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = makeApplication(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    using namespace quorva::cli;
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? kExitUsage : kExitOk;
    }
    DeviceOptions device;
    QString optionError;
    if (!takeGlobalOptions(args, device, &optionError)) {
        printError(u"quorva-cli: "_s + optionError);
        return kExitUsage;
    }
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const QString group = args.takeFirst();
    if (group == u"setup"_s) {
        const QString verb = args.value(0);
        if (verb == u"pull"_s || verb == u"push"_s) return runSetupTransfer(args, device);
        return runSetupCommand(args);
    }
    if (group == u"device"_s) return runDeviceCommand(args, device);
    if (group == u"password"_s) return runPasswordCommand(args, device);
    if (group == u"live"_s) return runLiveCommand(args, device);
    if (group == u"counters"_s) return runCountersCommand(args, device);
    if (group == u"log"_s) return runLogCommand(args, device);
    printError(u"quorva-cli: unknown command '%1'"_s.arg(group));
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
