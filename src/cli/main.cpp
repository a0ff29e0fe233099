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
    "       quorva-cli setup show IN.qrs\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    using namespace quorva::cli;
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? kExitUsage : kExitOk;
    }
    const QString group = args.takeFirst();
    if (group == u"setup"_s) return runSetupCommand(args);
    printError(u"quorva-cli: unknown command '%1'"_s.arg(group));
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
