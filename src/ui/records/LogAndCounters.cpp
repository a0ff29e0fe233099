/*
 * Connects the device link's event-log stream and the area editor's counter requests to the reads
 * behind them. For the log, requestLog resets the LogReceiver and starts the read. Each chunk then
 * reaches logData through the stream handler until the receiver stops waiting. A complete log is
 * saved through a deferred saveLog, and every ended read emits logEnded. The counter read and the
 * counter clear each prepare a frame, set a pending flag and run the transfer dialog modally.
 * exportCounters works on the upload area after a download.
 */
#include "ui/records/LogAndCounters.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include "core/Prompts.h"
#include "records/CounterExport.h"
#include "ui/common/Session.h"
#include "ui/editor/AreaEditor.h"
#include "ui/link/TransferDialog.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRecords, "quorva.records", QtInfoMsg)

namespace quorva {

LogAndCounters::LogAndCounters(Session& session, Prompts& prompts, AreaEditor& draw,
                               TransferDialog& send, QObject* parent)
    : QObject(parent), m_session(session), m_prompts(prompts), m_draw(draw), m_send(send) {
    // Registered here and cleared in the destructor, so the link never calls into a destroyed
    // object.
    m_session.link.setStreamHandler(
        StreamKind::EventLog, [this](std::span<const std::uint8_t> bytes) { logData(bytes); });
    // A read the link gives up on is reported like any other end without a file.
    connect(&m_session.link, &DeviceLink::logReadAbandoned, this, &LogAndCounters::logEnded);
    connect(&m_draw, &AreaEditor::counterReadRequested, this, &LogAndCounters::readCounters);
    connect(&m_draw, &AreaEditor::counterClearRequested, this, &LogAndCounters::clearCounters);
}

LogAndCounters::~LogAndCounters() {
    m_session.link.setStreamHandler(StreamKind::EventLog, {});
}

// ---- event log ---------------------------------------------------------------

void LogAndCounters::requestLog(int month) {
    DeviceLink& link = m_session.link;
    // Cleared before the checks, so the flag is also false when the request is refused below.
    link.pending().pendingLogRead = false;
    if (!link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, m_draw.window()->windowTitle(),
                          m_session.language.messages(i18n::Section::VidF).at(0));
        return;
    }
    const QByteArray request = logRequest(month);
    // An empty request starts no read and emits no signal.
    if (request.isEmpty()) return;
    // Resets the receiver before any bytes of the new read can arrive.
    m_log.start();
    qCDebug(lcRecords) << "event log of month" << month << "requested";
    link.startLogRead(request);
}

void LogAndCounters::logData(std::span<const std::uint8_t> bytes) {
    const LogReceiver::State state = m_log.add(bytes);
    // Waiting means more bytes are expected. Every other state ends the read.
    if (state == LogReceiver::State::Waiting) return;
    m_session.link.pending().pendingLogRead = false;
    if (state != LogReceiver::State::Complete) {
        // An empty log, or more than the buffer holds: nothing is written.
        qCDebug(lcRecords) << "event log read ended without a file, state" << int(state);
        Q_EMIT logEnded();
        return;
    }
    // The file dialog waits for the operator; not inside the socket's data event.
    QTimer::singleShot(0, this, &LogAndCounters::saveLog);
}

void LogAndCounters::saveLog() {
    const QString path =
        m_prompts.saveFileName(QString(), m_session.programFolder, u"Log File (*.log)"_s, u"log"_s);
    if (path.isEmpty()) {
        Q_EMIT logEnded();
        return;
    }
    // logSaved follows only a successful write. logEnded comes in every case, also after a cancel.
    if (writeFile(path, logText(m_log.stream()))) Q_EMIT logSaved(path);
    Q_EMIT logEnded();
}

// Shows the write error under the editor window's title and reports false.
bool LogAndCounters::writeFile(const QString& path, const QByteArray& bytes) {
    QString error;
    if (writeWholeFile(path, bytes, &error)) return true;
    m_prompts.message(Prompts::Icon::Error, m_draw.window()->windowTitle(), error);
    return false;
}

// ---- counters ------------------------------------------------------------------

void LogAndCounters::readCounters() {
    DeviceLink& link = m_session.link;
    if (!link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, m_draw.window()->windowTitle(),
                          m_session.language.messages(i18n::Section::Unit1).at(3));
        return;
    }
    // The frame and the pending flag must be set before exec, because the transfer dialog sends
    // the prepared frame.
    link.prepareFrame(buildCounterReadFrame());
    link.pending().pendingCounterRead = true;
    m_send.exec();
}

// Unlike readCounters, this does not check the connection first.
void LogAndCounters::clearCounters() {
    m_session.link.prepareFrame(buildCounterClearFrame());
    m_session.link.pending().pendingCounterClear = true;
    m_send.exec();
}

void LogAndCounters::exportCounters() {
    // Reads only the first kCounterDataSize bytes of the upload area.
    const CounterData data(m_session.link.uploadArea().first(kCounterDataSize));
    // One time for both files of the run.
    const CounterStamp stamp = counterStamp(m_session.now());
    const int months[2] = {data.month(CounterMonth::A), data.month(CounterMonth::B)};
    m_draw.setCounterMonths(months[0], months[1]);
    const bool csv = m_draw.counterCsvWanted();
    // m is 0 for month A and 1 for month B. A cancelled dialog skips only that month's file.
    for (int m = 0; m < 2; ++m) {
        // A month of 0 is never written, so no dialog asks for its name.
        if (!csv || months[m] == 0) continue;
        const QString name = counterFileName(months[m], stamp);
        const QString path = m_prompts.saveFileName(
            QString(), QDir(m_session.programFolder).filePath(name), u"CSV (*.csv)"_s, u"csv"_s);
        if (path.isEmpty()) continue;
        writeFile(path, data.csv(m == 0 ? CounterMonth::A : CounterMonth::B));
    }
    // The totals and the first month page are shown even when no CSV file was wanted.
    m_draw.setCounterTotals(data.totals());
    m_draw.showMonth(0);
}

}  // namespace quorva
