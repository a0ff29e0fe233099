#pragma once
// "Bericht als PDF…" and "Drucken…" of the main window's file menu: the
// commissioning report of the setup in the program, written as a PDF or
// printed through Qt's print dialog. While a device is connected, its facts
// (firmware release, time, temperature) and its network, streaming,
// monitoring and time server settings are read first, over the program's own
// link with the transfer dialog showing each read; when one read fails,
// nothing is written or printed and a message says which. Without a
// connection the report names the setup file instead. The drawing is the
// report layer's, the same the CLI writes.

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "report/ReportModel.h"

namespace quorva {

struct Session;
class TransferDialog;

class ReportActions {
public:
    struct Context {
        std::function<QImage()> picture;    // the editor's background picture
        std::function<QString()> peer;      // "address:port" while connected, else empty
        std::function<QString()> fileName;  // the setup file last opened or saved
        // The transfer dialog that shows each read (none: the reads run unseen).
        std::function<TransferDialog*()> transfer;
    };

    ReportActions(Session& session, Prompts& prompts, Context context);

    // Asks where to write the PDF and, optionally, for a plan to compare with.
    void savePdf();
    // Qt's print dialog, then the same pages on the chosen printer.
    void print();

    // What the report is made of, with the device's facts and settings read
    // from it while connected; nullopt (after a message) when a read failed.
    std::optional<report::ReportSource> collect();

private:
    // The part that needs no device: the setup, picture, date, version and,
    // without a connection, the file's name and date.
    report::ReportSource baseSource() const;
    bool choosePlan(report::ReportSource& source);
    bool readDevice(report::ReportSource& source);
    // One request through the transfer dialog; true when its reply came.
    bool transferRead(const Frame& frame, bool PendingRequests::*flag);
    bool readTemperature(std::optional<int>& degrees);

    Session& m_session;
    Prompts& m_prompts;
    Context m_context;
};

}  // namespace quorva
