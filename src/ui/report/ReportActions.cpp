/*
 * Gathers the data for a setup report and writes it as a PDF or prints it. baseSource fills in
 * what the session holds, and collect adds the device's own records when a link is up, giving
 * nothing if any read fails. readDevice takes over six data reply handlers for the reads and
 * restores them on every way out. The reads run in a fixed order through transferRead, which uses
 * the modal transfer dialog, and readTemperature, which uses a local event loop. print loads the
 * print module only when it is used and collects the data only after its dialog was accepted.
 */
#include "ui/report/ReportActions.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>

#include <array>

#include "core/ProgramModule.h"
#include "core/Version.h"
#include "firmware/FirmwareImage.h"
#include "i18n/InfoTexts.h"
#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"
#include "report/ReportPainter.h"
#include "report/ReportTexts.h"
#include "setup/SetupFile.h"
#include "ui/common/Session.h"
#include "ui/link/TransferDialog.h"
#include "ui/report/PrintRequest.h"

using namespace Qt::StringLiterals;

namespace quorva {

using report::Word;

ReportActions::ReportActions(Session& session, Prompts& prompts, Context context)
    : m_session(session), m_prompts(prompts), m_context(std::move(context)) {}

report::ReportSource ReportActions::baseSource() const {
    report::ReportSource s;
    s.setup = m_session.setup;
    s.picture = m_context.picture ? m_context.picture() : QImage();
    s.made = m_session.now();
    s.version = versionText();
    // File name and date are given only offline. A connected report identifies the device through
    // the read facts instead.
    if (!m_session.link.isConnected()) {
        const QString file = m_context.fileName ? m_context.fileName() : QString();
        s.fileName = file.isEmpty() ? QString() : QFileInfo(file).fileName();
        if (!file.isEmpty()) s.fileDate = QFileInfo(file).lastModified();
    }
    return s;
}

std::optional<report::ReportSource> ReportActions::collect() {
    report::ReportSource s = baseSource();
    // Offline, the base source is returned without any reads.
    if (m_session.link.isConnected() && !readDevice(s)) return std::nullopt;
    return s;
}

// flag is a pointer to a member of PendingRequests, so one function can set whichever pending flag
// a read needs. The guard object ends both connections when it goes out of scope, so the lambdas,
// which capture locals by reference, cannot run after return. The result is false if the link
// dropped or if no requestFinished arrived with Done.
bool ReportActions::transferRead(const Frame& frame, bool PendingRequests::*flag) {
    DeviceLink& link = m_session.link;
    TransferDialog* dialog = m_context.transfer ? m_context.transfer() : nullptr;
    if (!dialog || !link.isConnected()) return false;
    std::optional<LinkOutcome> outcome;
    bool dropped = false;
    QObject guard;
    QObject::connect(&link, &DeviceLink::requestFinished, &guard, [&](LinkRequest, LinkOutcome o) {
        outcome = o;
        // A refusal leaves the dialog standing; the report goes no further.
        if (o != LinkOutcome::Done && dialog->isVisible()) dialog->close();
    });
    QObject::connect(&link, &DeviceLink::disconnected, &guard, [&] {
        dropped = true;
        if (dialog->isVisible()) dialog->close();
    });
    link.prepareFrame(frame);
    link.pending().*flag = true;
    // Closes after the reply (as for every read), at once on a failure.
    dialog->exec();
    return !dropped && outcome == LinkOutcome::Done;
}

// Sends the frame directly and waits in a local event loop. If requestFinished or disconnected
// already fired during sendFrame, quit() had no effect, so the ended check skips exec. The result
// is true only when a temperature value came in.
bool ReportActions::readTemperature(std::optional<int>& degrees) {
    // As the information window asks for it: one frame, no transfer dialog.
    DeviceLink& link = m_session.link;
    if (!link.isConnected()) return false;
    bool ended = false;
    QEventLoop loop;
    QObject guard;
    QObject::connect(&link, &DeviceLink::temperatureReceived, &guard,
                     [&](int value) { degrees = value; });
    auto end = [&] {
        ended = true;
        loop.quit();
    };
    QObject::connect(&link, &DeviceLink::requestFinished, &guard, end);
    QObject::connect(&link, &DeviceLink::disconnected, &guard, end);
    link.prepareFrame(i18n::buildTemperatureFrame());
    link.pending().pendingTemperature = true;
    link.sendFrame(int(kFrameSize));
    if (!ended) loop.exec();
    // A time-out does not clear this flag; left set it would take the next reply.
    link.pending().pendingTemperature = false;
    return degrees.has_value();
}

bool ReportActions::readDevice(report::ReportSource& s) {
    using namespace network;
    DeviceLink& link = m_session.link;
    const report::ReportTexts texts(m_session.language);

    // These replies are the settings window's and the firmware window's; for
    // the reads below they come here, then go back to those windows.
    constexpr std::array kinds = {
        DataReplyKind::FirmwareVersion,    DataReplyKind::DeviceTime,
        DataReplyKind::NetworkSettings,    DataReplyKind::StreamingSettings,
        DataReplyKind::MonitoringSettings, DataReplyKind::NtpSettings};
    // The original handlers are kept, and the scope guard puts them back on every return,
    // including each failed() return below.
    std::array<DeviceLink::DataReplyHandler, kinds.size()> saved;
    for (std::size_t i = 0; i < kinds.size(); ++i) saved[i] = link.dataReplyHandler(kinds[i]);
    const auto restore = qScopeGuard([&] {
        for (std::size_t i = 0; i < kinds.size(); ++i) link.setDataReplyHandler(kinds[i], saved[i]);
    });

    report::DeviceFacts facts;
    const QString peer = m_context.peer ? m_context.peer() : QString();
    // Splits at the last colon, so "dev:4001" gives host "dev" and port 4001. A port that does not
    // parse becomes 0.
    if (!peer.isEmpty()) {
        facts.host = peer.section(u':', 0, -2);
        facts.port = quint16(peer.section(u':', -1).toUInt());
    }
    facts.name = facts.host;
    std::optional<DeviceTime> time;
    std::optional<NetworkSettings> network;
    std::optional<StreamingSettings> streaming;
    std::optional<MonitoringSettings> monitoring;
    std::optional<NtpSettings> ntp;
    link.setDataReplyHandler(DataReplyKind::FirmwareVersion, [&](DataBlock b) {
        if (const auto header = firmware::decodeFirmwareHeader(b))
            facts.firmware = firmware::releaseText(*header);
    });
    link.setDataReplyHandler(DataReplyKind::DeviceTime,
                             [&](DataBlock b) { time = decodeDeviceTime(b); });
    link.setDataReplyHandler(DataReplyKind::NetworkSettings,
                             [&](DataBlock b) { decodeNetworkRead(b, network.emplace()); });
    link.setDataReplyHandler(DataReplyKind::StreamingSettings,
                             [&](DataBlock b) { decodeStreamingRead(b, streaming.emplace()); });
    link.setDataReplyHandler(DataReplyKind::MonitoringSettings,
                             [&](DataBlock b) { decodeMonitoringRead(b, monitoring.emplace()); });
    link.setDataReplyHandler(DataReplyKind::NtpSettings,
                             [&](DataBlock b) { decodeNtpRead(b, ntp.emplace()); });

    // Shows which part could not be read and returns false, so each `return failed(...)` ends
    // readDevice.
    auto failed = [&](Word what) {
        m_prompts.message(Prompts::Icon::Error, texts[Word::Title],
                          texts[Word::NotRead].arg(texts[what]));
        return false;
    };
    // The reads run one after the other, and the first failure stops the rest. A reply whose
    // header does not decode leaves the firmware text empty, which counts as a failure.
    if (!transferRead(firmware::buildVersionFrame(), &PendingRequests::pendingFirmwareVersion) ||
        facts.firmware.isEmpty())
        return failed(Word::Firmware);
    if (!transferRead(timeReadFrame(), &PendingRequests::pendingTimeRead) || !time)
        return failed(Word::DeviceTime);
    if (!readTemperature(facts.temperature)) return failed(Word::Temperature);
    if (!transferRead(networkReadFrame(), &PendingRequests::pendingNetworkRead) || !network)
        return failed(Word::Network);
    if (!transferRead(streamingReadFrame(), &PendingRequests::pendingSettingsRead) || !streaming)
        return failed(Word::Streaming);
    if (!transferRead(monitoringReadFrame(), &PendingRequests::pendingSettingsRead) || !monitoring)
        return failed(Word::Monitoring);
    if (!transferRead(ntpReadFrame(), &PendingRequests::pendingNtpRead) || !ntp)
        return failed(Word::TimeServer);

    // The source gets device facts and records only after all reads succeeded.
    facts.time = time;
    facts.mac = network->mac;
    s.device = facts;
    s.records = {network, streaming, monitoring, ntp};
    return true;
}

// Returns true with no plan when the dialog is cancelled, and then the report has no deviations
// page. A file that fails to read shows the error and returns false, which stops the report.
bool ReportActions::choosePlan(report::ReportSource& source) {
    const report::ReportTexts texts(m_session.language);
    const QString plan = m_prompts.openFileName(texts[Word::Deviations], m_session.programFolder,
                                                u"QUORVA (*.qrs)"_s);
    if (plan.isEmpty()) return true;  // no plan: no deviations page
    SetupData data;
    // The file is read into a record that starts from the defaults. The picture it holds is not
    // used.
    loadDefaults(data);
    QImage unused;
    const SetupFileResult r = readSetupFile(plan, data, unused);
    if (!r.ok()) {
        m_prompts.message(Prompts::Icon::Error, texts[Word::Title], r.message);
        return false;
    }
    source.plan = data;
    source.planName = QFileInfo(plan).fileName();
    return true;
}

// Asks for the path first, then the plan, and only then reads the device. Cancelling any step
// writes nothing. The plan is loaded into a separate source and copied into the collected one.
void ReportActions::savePdf() {
    const report::ReportTexts texts(m_session.language);
    const QString path = m_prompts.saveFileName(texts[Word::Title], m_session.programFolder,
                                                u"PDF (*.pdf)"_s, u"pdf"_s);
    if (path.isEmpty()) return;
    report::ReportSource plan;
    if (!choosePlan(plan)) return;
    std::optional<report::ReportSource> s = collect();
    if (!s) return;
    s->plan = plan.plan;
    s->planName = plan.planName;
    const QString error = report::writeReportPdf(path, report::buildReport(*s, texts));
    if (!error.isEmpty()) m_prompts.message(Prompts::Icon::Error, texts[Word::Title], error);
}

void ReportActions::print() {
    const report::ReportTexts texts(m_session.language);
    QString error;
    // The module is loaded by name, and its exported symbol is cast to the function type both
    // sides share.
    const auto printWithDialog = reinterpret_cast<PrintWithDialogFunction>(
        programModuleFunction(QString::fromLatin1(kPrintModule), kPrintWithDialogSymbol, &error));
    if (!printWithDialog) {
        m_prompts.message(Prompts::Icon::Error, texts[Word::Title], error);
        return;
    }
    PrintRequest request;
    request.documentName = texts[Word::Title];
    request.pageSize = QPageSize(QPageSize::A4);
    request.marginsInPoints = QMarginsF(42, 42, 42, 36);
    // The same drawing as the PDF, laid out in points.
    request.resolution = report::kReportResolution;
    // Runs only after the print dialog was accepted, so the device is read only when printing goes
    // ahead. If collect fails, nothing is drawn. texts is captured by reference, which is valid
    // because printWithDialog returns before print does.
    request.draw = [this, &texts](QPagedPaintDevice& printer) {
        const std::optional<report::ReportSource> s = collect();
        if (!s) return;
        report::paintReport(printer, report::buildReport(*s, texts));
    };
    printWithDialog(request);
}

}  // namespace quorva
