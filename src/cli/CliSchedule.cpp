// Offline time zone work: copying one setup's areas over the other in a
// setup file, as the copy dialog does.

#include <QDateTime>
#include <QImage>

#include "cli/Cli.h"
#include "core/SetupFile.h"
#include "schedule/CopyZone.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

int runSetupCopyZone(const QString& in, const QString& out, int from) {
    if (from != 1 && from != 2) {
        printError(u"setup copy-zone: --from must be 1 or 2, not %1"_s.arg(from));
        return kExitFailed;
    }
    SetupData data;
    loadDefaults(data);
    QImage picture;
    if (const SetupFileResult r = readSetupFile(in, data, picture); !r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    schedule::copyTimeZone(data, from - 1);
    if (const SetupFileResult r = writeSetupFile(out, data, picture, QDateTime::currentDateTime());
        !r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace quorva::cli
