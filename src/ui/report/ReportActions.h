#pragma once
// "Bericht als PDF…" and "Drucken…" of the main window's file menu: the
// commissioning report of the setup in the program, with the connected
// device's name and address, written as a PDF or printed through Qt's print
// dialog. The drawing is the report layer's, the same the CLI writes.

#include <QImage>
#include <QString>

#include <functional>

#include "core/Prompts.h"
#include "report/ReportModel.h"

namespace quorva {

struct Session;

class ReportActions {
public:
    struct Context {
        std::function<QImage()> picture;    // the editor's background picture
        std::function<QString()> peer;      // "address:port" while connected, else empty
        std::function<QString()> fileName;  // the setup file last opened or saved
    };

    ReportActions(Session& session, Prompts& prompts, Context context);

    // Asks where to write the PDF and, optionally, for a plan to compare with.
    void savePdf();
    // Qt's print dialog, then the same pages on the chosen printer.
    void print();

    // What the report is made of now.
    report::ReportSource source() const;

private:
    bool choosePlan(report::ReportSource& source);

    Session& m_session;
    Prompts& m_prompts;
    Context m_context;
};

}  // namespace quorva
