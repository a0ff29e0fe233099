#pragma once
// Every window of the program over one Session. The main window, the area
// editor it shows, the transfer dialog and the records' handler are built at
// once; every other window the first time it is opened or a window or model
// function needs it, wired and labelled in the language in force then, and
// kept (hidden when closed) until the end. The program and the GUI tests
// build the same set.

#include <QString>

#include "app/LazyWindow.h"
#include "app/MainWindow.h"
#include "core/LinkTypes.h"
#include "i18n/LanguageSections.h"
#include "setup/SetupHistory.h"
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
    ~ProgramWindows();

    // Applies `languageFile`, or the file Language.ini names when it is empty.
    // False when Language.ini is missing (the caller warns).
    bool applyLanguage(const QString& languageFile = {});

    // Builds every window not built yet (the start check and tests that look
    // at every window).
    void buildAll();
    // The window a language section labels, built on demand; none for a
    // section of words only.
    QWidget* window(i18n::Section section);

    // Each window, built the first time it is asked for.
    AlarmDialog& alarm() { return m_alarm.get(); }
    TransferDialog& send() { return m_send.get(); }
    ChangePasswordDialog& cpass() { return m_cpass.get(); }
    AreaEditor& draw() { return m_draw.get(); }
    FirmwareDialog& firm() { return m_firm.get(); }
    InfoDialog& info() { return m_info.get(); }
    ConnectionDialog& net() { return m_net.get(); }
    DeviceSettingsWindow& netconf() { return m_netconf.get(); }
    PasswordDialog& pass() { return m_pass.get(); }
    DeviceSearchDialog& udp() { return m_udp.get(); }
    TimeZoneEditor& time() { return m_time.get(); }
    LiveWindow& vid() { return m_vid.get(); }
    ToolboxWindow& toolbox() { return m_toolbox.get(); }
    ThermalDialog& thermal() { return m_thermal.get(); }
    TrackingDialog& track() { return m_track.get(); }
    DvrViewer& dvr() { return m_dvr.get(); }
    CopyZoneDialog& copy() { return m_copy.get(); }
    SendDiffDialog& sendDiff() { return m_sendDiff.get(); }
    LogAndCounters& records() { return m_records.get(); }
    CounterChartWindow& chart() { return m_chart.get(); }

private:
    void defineLinkWindows();
    void defineEditors();
    void defineSetupEditors();
    void defineRecords();
    // A setup editor's buttons and its closing end an undo step.
    void stepOnClose(QDialog& dialog, EditStep step);

public:
    Session& session;
    i18n::Relabeler& relabeler;
    MainWindow form1;

private:
    Prompts& m_prompts;
    // The last video kind a login reported (the settings window's streaming
    // tab follows it, also when the window is built after the login).
    VideoKind m_loginVideo = VideoKind::Unknown;
    // Declared in the order the windows used to be created, so that they go
    // in the reverse order, before the main window.
    LazyWindow<AlarmDialog> m_alarm;
    LazyWindow<TransferDialog> m_send;
    LazyWindow<ChangePasswordDialog> m_cpass;
    LazyWindow<AreaEditor> m_draw;
    LazyWindow<FirmwareDialog> m_firm;
    LazyWindow<InfoDialog> m_info;
    LazyWindow<ConnectionDialog> m_net;
    LazyWindow<DeviceSettingsWindow> m_netconf;
    LazyWindow<PasswordDialog> m_pass;
    LazyWindow<DeviceSearchDialog> m_udp;
    LazyWindow<TimeZoneEditor> m_time;
    LazyWindow<LiveWindow> m_vid;
    LazyWindow<ToolboxWindow> m_toolbox;
    LazyWindow<ThermalDialog> m_thermal;
    LazyWindow<TrackingDialog> m_track;
    LazyWindow<DvrViewer> m_dvr;
    LazyWindow<CopyZoneDialog> m_copy;
    LazyWindow<SendDiffDialog> m_sendDiff;
    LazyWindow<LogAndCounters> m_records;
    LazyWindow<CounterChartWindow> m_chart;
};

}  // namespace quorva
