#pragma once
// The main window's device records: the event log of a month read from the
// device and saved as a text file ("Log File speichern"), and the counters
// read, cleared and exported for the area editor's counter page.

#include <QObject>

#include "records/EventLog.h"

namespace quorva {

struct Session;
class Prompts;
class AreaEditor;
class TransferDialog;

class LogAndCounters : public QObject {
    Q_OBJECT

public:
    LogAndCounters(Session& session, Prompts& prompts, AreaEditor& draw, TransferDialog& send,
                   QObject* parent = nullptr);
    ~LogAndCounters() override;

    // A month item of "Log File speichern" (1..12).
    void requestLog(int month);
    // The counter export the main window's timer runs after a counter download.
    void exportCounters();
    void readCounters();
    void clearCounters();

Q_SIGNALS:
    // A log file was written, or a log read ended without one.
    void logSaved(const QString& path);
    void logEnded();

private:
    void logData(std::span<const std::uint8_t> bytes);
    void saveLog();
    bool writeFile(const QString& path, const QByteArray& bytes);

    Session& m_session;
    Prompts& m_prompts;
    AreaEditor& m_draw;
    TransferDialog& m_send;
    LogReceiver m_log;
};

}  // namespace quorva
