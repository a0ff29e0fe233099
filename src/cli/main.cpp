#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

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
    "device options (anywhere on the line):\n"
    "       --host H        the device's address or name (required, no default)\n"
    "       --port N        TCP port, default 81\n"
    "       --password PW   device password (or the environment variable QUORVA_PASSWORD;\n"
    "                       password change logs in with OLD when none is given)\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    printError(u"quorva-cli: unknown command '%1'"_s.arg(group));
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
