// quorva-cli report: the commissioning report as a PDF, of a device (its
// setup, facts and settings, read over one connection) or of a setup file
// alone; with --against a plan, the deviations from it. Nothing is written
// unless every read succeeded; the file goes through SafeSave.

#include <CLI/CLI.hpp>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <memory>
#include <optional>

#include "cli/Cli.h"
#include "cli/CliDeviceReads.h"
#include "cli/CliInputs.h"
#include "cli/CliSettings.h"
#include "core/ByteIO.h"
#include "core/Version.h"
#include "firmware/FirmwareImage.h"
#include "i18n/InfoTexts.h"
#include "live/LiveFeed.h"
#include "network/StreamingRecord.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"
#include "report/ReportTexts.h"
#include "setup/SetupFile.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

struct ReportArgs {
    std::string out;
    std::string setup;
    std::string against;
    std::string base;
    std::string lang = "de";
    std::string name;
};

bool readFile(const QString& path, SetupData& data, QImage& picture) {
    loadDefaults(data);
    const SetupFileResult r = readSetupInput(path, data, picture);
    if (!r.ok()) printError(u"quorva-cli: %1: %2"_s.arg(path, r.message));
    return r.ok();
}

bool readRelease(Session& session, QString& release) {
    const auto header = readFirmwareHeader(session);
    if (header) release = firmware::releaseText(*header);
    return header.has_value();
}

// The camera picture as the device sends it now, for the setup pages. A
// device that sends none in time (its video input lost) leaves the report
// without one, which it says on those pages; a lost connection fails it.
bool readPicture(Device& d, QImage& picture) {
    constexpr int kWaitMs = 5000;
    live::LiveFeed feed(d.link());
    bool shown = false;
    bool given = false;
    QObject::connect(&feed, &live::LiveFeed::pictureShown, &feed, [&] {
        shown = true;
        d.session.wake();
    });
    QObject::connect(&feed, &live::LiveFeed::notConnected, &feed,
                     [&] { d.session.fail(u"camera picture: connection lost"_s); });
    QTimer none;
    none.setSingleShot(true);
    QObject::connect(&none, &QTimer::timeout, &feed, [&] {
        given = true;
        d.session.wake();
    });
    if (!feed.start()) return d.session.fail(u"camera picture: not connected"_s);
    none.start(kWaitMs);
    const bool ok = d.session.waitFor([&] { return shown || given; });
    none.stop();
    feed.stop();
    if (!ok) return false;
    if (shown) picture = feed.picture().image().copy();
    return true;
}

// Everything the report shows of a device, over one connection.
bool readDevice(const DeviceOptions& options, report::ReportSource& source) {
    Device d(options);
    d.setup = source.setup;
    if (!d.session.open(*options.password)) return false;
    d.link().pending().pendingSetupLoad = true;
    if (!d.session.request(u"setup download"_s)) return false;
    if (d.session.decodeStatus() != DecodeStatus::Ok)
        return d.session.fail(u"the device's setup image has no global segment"_s);
    report::DeviceFacts facts;
    facts.name = options.name.isEmpty() ? options.host : options.name;
    facts.host = options.host;
    facts.port = options.port;
    DeviceTime time;
    NetworkSettings network;
    StreamingSettings streaming;
    MonitoringSettings monitoring;
    NtpSettings ntp;
    const bool ok =
        readRelease(d.session, facts.firmware) &&
        d.read(
            timeReadFrame(), &PendingRequests::pendingTimeRead, DataReplyKind::DeviceTime,
            [&time](DataBlock b) { time = decodeDeviceTime(b); }, u"time read"_s) &&
        (facts.temperature = readTemperature(d.session)).has_value() &&
        d.read(
            networkReadFrame(), &PendingRequests::pendingNetworkRead,
            DataReplyKind::NetworkSettings, [&](DataBlock b) { decodeNetworkRead(b, network); },
            u"network read"_s) &&
        d.read(
            streamingReadFrame(), &PendingRequests::pendingSettingsRead,
            DataReplyKind::StreamingSettings,
            [&](DataBlock b) { decodeStreamingRead(b, streaming); }, u"streaming read"_s) &&
        d.read(
            monitoringReadFrame(), &PendingRequests::pendingSettingsRead,
            DataReplyKind::MonitoringSettings,
            [&](DataBlock b) { decodeMonitoringRead(b, monitoring); }, u"monitoring read"_s) &&
        d.read(
            ntpReadFrame(), &PendingRequests::pendingNtpRead, DataReplyKind::NtpSettings,
            [&](DataBlock b) { decodeNtpRead(b, ntp); }, u"time server read"_s) &&
        (!source.picture.isNull() || readPicture(d, source.picture));
    if (!ok) return false;
    facts.time = time;
    facts.mac = network.mac;
    source.setup = d.setup;
    source.device = facts;
    source.records = {network, streaming, monitoring, ntp};
    return true;
}

int runReport(const ReportArgs& a, const DeviceOptions& options) {
    const QString out = qs(a.out);
    const auto language = report::builtInLanguage(qs(a.lang));
    if (!language) return usage(u"report: --lang takes de or en"_s);
    const bool fromDevice = a.setup.empty();
    if (fromDevice) {
        if (auto bad = checkConnectionOptions(options, true)) return *bad;
    }

    report::ReportSource source;
    source.made = QDateTime::currentDateTime();
    source.version = versionText();
    if (!a.against.empty()) {
        SetupData plan;
        QImage unused;
        if (!readFile(qs(a.against), plan, unused)) return kExitFailed;
        source.plan = plan;
        source.planName = QFileInfo(qs(a.against)).fileName();
    }
    if (!fromDevice) {
        const QString path = qs(a.setup);
        if (!readFile(path, source.setup, source.picture)) return kExitFailed;
        source.fileName = QFileInfo(path).fileName();
        source.fileDate = QFileInfo(path).lastModified();
    } else {
        loadDefaults(source.setup);
        if (!a.base.empty() && !readFile(qs(a.base), source.setup, source.picture))
            return kExitFailed;
        DeviceOptions named = options;
        if (!a.name.empty()) named.name = qs(a.name);
        if (!readDevice(named, source)) return kExitFailed;
    }
    if (!a.name.empty() && !fromDevice) source.fileName = qs(a.name);

    const report::Report content = report::buildReport(source, report::ReportTexts(*language));
    const QString error = report::writeReportPdf(out, content);
    if (!error.isEmpty()) {
        printError(u"quorva-cli: "_s + error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

void addReportCommands(CLI::App& root, Context& ctx) {
    auto a = std::make_shared<ReportArgs>();
    CLI::App* cmd = root.add_subcommand(
        "report",
        "Writes the commissioning report as an A4 PDF: the device's facts, both setups with "
        "the camera picture and their areas, every area's parameters, the armed times, the "
        "alarm transmission, thermal and tracking settings, and the device's network, "
        "streaming, monitoring and time server settings (device options needed). With "
        "--setup a setup file alone is reported, without a device. Passwords are printed as "
        "\u2022\u2022\u2022\u2022. Prints nothing; the file is written whole or not at all.");
    cmd->fallthrough();
    cmd->add_option("OUT.pdf", a->out, "the PDF to write")->required();
    cmd->add_option("--setup", a->setup, "report this setup file instead of a device")
        ->type_name("FILE.qrs");
    cmd->add_option("--against", a->against,
                    "add the deviations of the reported setup from this plan")
        ->type_name("PLAN.qrs");
    cmd->add_option("--base", a->base,
                    "a device report takes its camera picture from this setup file rather than "
                    "from the device's live picture")
        ->type_name("BASE.qrs");
    cmd->add_option("--lang", a->lang, "the report's language: de (default) or en")
        ->type_name("de|en")
        ->check(CLI::IsMember({"de", "en"}));
    cmd->add_option("--name", a->name,
                    "the device's name on the report (default: its address; in a fleet, its "
                    "name in the list)")
        ->type_name("NAME");
    cmd->callback([&ctx, a] {
        if (!a->setup.empty() && !a->base.empty())
            throw CLI::ValidationError("report", "--base is for device reports, not --setup");
        ctx.run([&ctx, a] { return runReport(*a, ctx.device); }, true);
    });
}

}  // namespace quorva::cli
