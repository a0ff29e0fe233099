// Offline alarm work on setup files: the codes a management system gets, as
// "OK" of the alarm parameters dialog generates them.

#include <QDateTime>
#include <QImage>

#include <CLI/CLI.hpp>

#include <memory>

#include "alarm/AlarmCodes.h"
#include "cli/Cli.h"
#include "setup/SetupFile.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

// Both ranges are checked before the input is read, so a bad system or index exits 1 with one
// error line and no file opened or written.
int runSetupAlarmCodes(const QString& in, const QString& out, int system, int index) {
    if (system < 0 || system >= alarm::kManagementSystems) {
        printError(u"setup alarm-codes: management system %1 is not 0..%2"_s.arg(system).arg(
            alarm::kManagementSystems - 1));
        return kExitFailed;
    }
    if (index < 1 || index > alarm::kManagementIndexes) {
        printError(u"setup alarm-codes: index %1 is not 1..%2"_s.arg(index).arg(
            alarm::kManagementIndexes));
        return kExitFailed;
    }
    // Data starts from the defaults, and readSetupFile then fills it from IN.
    SetupData data;
    loadDefaults(data);
    QImage picture;
    QByteArray bitmap;  // the picture is written back as it was read
    // Passing &bitmap captures the picture's bytes as read, so the output carries them unchanged
    // instead of a re-encoding of `picture`.
    const SetupFileResult read = readSetupFile(in, data, picture, &bitmap);
    if (!read.ok()) {
        printError(read.message);
        return kExitFailed;
    }
    data.global.managementSystem = system;
    // The user counts the list from 1 and the setup stores it from 0: --index 1 becomes 0, --index
    // 64 becomes 63.
    data.global.managementIndex = index - 1;
    // Runs only after system and index are stored, matching the header's order.
    alarm::generateCodes(data);
    const SetupFileResult written =
        writeSetupFileWithBitmap(out, data, bitmap, QDateTime::currentDateTime());
    if (!written.ok()) {
        printError(written.message);
        return kExitFailed;
    }
    return kExitOk;
}

void addAlarmCommands(CLI::App& root, Context& ctx) {
    CLI::App* setup = group(root, "setup", "Setup files (.qrs) and device setup images.");
    struct Args {
        std::string in, out;
        int system = 0;
        int index = 1;
    };
    // The option fields live in a shared Args because CLI11 binds them by reference and the
    // callbacks, which copy the pointer, outlive this function.
    auto a = std::make_shared<Args>();
    CLI::App* codes = setup->add_subcommand(
        "alarm-codes",
        "Chooses a management system and its index and gives every alarm area of both setups "
        "the code that system expects, as \"OK\" of the alarm parameters dialog does; the "
        "picture and everything else stay. Prints nothing. A system outside 0..9 or an index "
        "outside 1..64 is an error (exit 1) and writes nothing.");
    codes->add_option("IN.qrs", a->in, "the setup file")->required();
    codes->add_option("OUT.qrs", a->out, "the setup file to write")->required();
    codes
        ->add_option("--system", a->system,
                     "the management system: 0 none, 1 Milestone Generic Event, 2 Seetec, "
                     "3 CamIQ, 4 DiViCro, 5 idip, 6 TCW Relay static, 7 TCW Relay pulse, "
                     "8 Milestone Analytics Event, 9 Nuuo")
        ->type_name("N")
        ->required();
    codes->add_option("--index", a->index, "the index of the system's list, 1..64")
        ->type_name("I")
        ->required();
    // The callback only stores the action; range errors are left to runSetupAlarmCodes, so they
    // give exit 1 rather than a usage error.
    codes->callback([&ctx, a] {
        ctx.run([a] { return runSetupAlarmCodes(qs(a->in), qs(a->out), a->system, a->index); });
    });
}

}  // namespace quorva::cli
