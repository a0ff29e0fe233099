#pragma once
// Every window of the program, created once in start-up order over one
// Session; the language file is applied after the last one exists. The
// program and the GUI tests build the same set.

#include <QString>

#include "app/MainWindow.h"
#include "ui/alarm/AlarmDialog.h"
#include "ui/alarm/ThermalDialog.h"
#include "ui/dvr/DvrViewer.h"
#include "ui/editor/AreaEditor.h"
#include "ui/firmware/FirmwareDialog.h"
#include "ui/i18n/InfoDialog.h"
#include "ui/link/ChangePasswordDialog.h"
#include "ui/link/PasswordDialog.h"
#include "ui/link/SendDiffDialog.h"
#include "ui/link/TransferDialog.h"
#include "ui/live/LiveWindow.h"
#include "ui/live/ToolboxWindow.h"
#include "ui/network/ConnectionDialog.h"
#include "ui/network/DeviceSearchDialog.h"
#include "ui/network/DeviceSettingsWindow.h"
#include "ui/records/CounterChartWindow.h"
#include "ui/records/LogAndCounters.h"
#include "ui/schedule/CopyZoneDialog.h"
#include "ui/schedule/TimeZoneEditor.h"
#include "ui/tracking/TrackingDialog.h"

namespace quorva {

struct Session;
class Prompts;
namespace i18n {
class Relabeler;
}

class ProgramWindows {
public:
    ProgramWindows(Session& session, Prompts& prompts, i18n::Relabeler& relabeler);

    // Applies `languageFile`, or the file Language.ini names when it is empty.
    // False when Language.ini is missing (the caller warns).
    bool applyLanguage(const QString& languageFile = {});

private:
    void attachSetupEditors();
    void attachHistory();

public:
    Session& session;
    i18n::Relabeler& relabeler;
    MainWindow form1;
    AlarmDialog alarm;
    TransferDialog send;
    ChangePasswordDialog cpass;
    AreaEditor draw;
    FirmwareDialog firm;
    InfoDialog info;
    ConnectionDialog net;
    DeviceSettingsWindow netconf;
    PasswordDialog pass;
    DeviceSearchDialog udp;
    TimeZoneEditor time;
    LiveWindow vid;
    ToolboxWindow toolbox;
    ThermalDialog thermal;
    TrackingDialog track;
    DvrViewer dvr;
    CopyZoneDialog copy;
    SendDiffDialog sendDiff;
    LogAndCounters records;
    CounterChartWindow chart;
};

}  // namespace quorva
