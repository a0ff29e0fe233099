// camera scan: the cameras the device finds in its network.

#include <QJsonArray>

#include "cli/CliNet.h"
#include "cli/CliSettings.h"
#include "network/CameraScan.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

}  // namespace

// A --seconds outside 1..3600 is wrong usage (exit 2). Otherwise the scan runs between the link's
// first and last scan times, with the user's span in the middle: --seconds 30 gives 30000 ms.
int runCameraScan(const DeviceOptions& options, int seconds) {
    if (seconds < 1 || seconds > 3600) return usage(u"--seconds needs a number from 1 to 3600"_s);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    if (!d.session.open(*options.password)) return kExitFailed;
    const Timings& t = d.link().timings();
    CameraScan scan(d.link(), {t.cameraScanFirstMs, seconds * 1000, t.cameraScanLastMs});
    std::optional<QList<ScanEntry>> found;
    int failedEntry = 0;
    // Each outcome wakes the session so that waitFor re-tests its condition; either a result list
    // or a nonzero failed entry ends the wait.
    QObject::connect(&scan, &CameraScan::finished, &scan, [&](const QList<ScanEntry>& entries) {
        found = entries;
        d.session.wake();
    });
    QObject::connect(&scan, &CameraScan::failed, &scan, [&](int entry) {
        failedEntry = entry;
        d.session.wake();
    });
    if (!scan.start()) return bad(u"camera scan: not connected"_s);
    // A false waitFor gives exit 1 without another line here.
    if (!d.session.waitFor([&] { return found.has_value() || failedEntry != 0; }))
        return kExitFailed;
    if (failedEntry != 0) {
        // Entries 10 and 11 are reported as a wrong kind of answer, and every other nonzero entry
        // as a timeout.
        const bool refused = failedEntry == 10 || failedEntry == 11;
        return bad(refused ? u"camera scan: the device's answer was no scan answer"_s
                           : u"camera scan: no answer from the device in time"_s);
    }
    if (jsonOutput()) {
        QJsonArray cameras;
        for (const ScanEntry& e : *found) {
            // The JSON object uses cells 1 to 3 by position, while the plain lines print all cells
            // joined by single spaces.
            const auto cells = scanCells(e);
            cameras.append(QJsonObject{{u"number"_s, e.number},
                                       {u"ip"_s, cells[1]},
                                       {u"mac"_s, cells[2]},
                                       {u"second-ip"_s, cells[3]},
                                       {u"protocol"_s, e.protocol}});
        }
        printJson({{u"cameras"_s, cameras}});
        return kExitOk;
    }
    for (const ScanEntry& e : *found) {
        const auto cells = scanCells(e);
        printOut(QStringList(cells.begin(), cells.end()).join(u' '));
    }
    return kExitOk;
}

}  // namespace quorva::cli
