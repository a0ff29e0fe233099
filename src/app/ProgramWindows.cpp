#include "app/ProgramWindows.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

#include "editor/EditorPicture.h"
#include "i18n/LanguageFile.h"
#include "records/CounterExport.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;

namespace quorva {

ProgramWindows::ProgramWindows(Session& s, Prompts& prompts, i18n::Relabeler& r)
    : session(s), relabeler(r), form1(s, prompts, r), m_prompts(prompts) {
    relabeler.attach(i18n::Section::Unit1, &form1);
    defineLinkWindows();
    defineEditors();
    defineSetupEditors();
    defineRecords();
    form1.setWindows({m_draw, m_net, m_send, m_pass, m_cpass, m_vid, m_toolbox, m_netconf, m_firm,
                      m_info, m_udp, m_alarm, m_sendDiff});
    // What the first painted main window needs, or what the device may start
    // without a window being opened: the area editor sits in the main
    // window; the editor's counter buttons and the event log's stream go to
    // the records' handler, which shows its transfers in the transfer dialog.
    records();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::buildAll() {
    // In the order the windows were created before they were built on first use.
    alarm();
    send();
    cpass();
    draw().counterPage();  // the editor's counter page too, built on first use
    firm();
    info();
    net();
    netconf();
    pass();
    udp();
    time();
    vid();
    toolbox();
    thermal();
    track();
    dvr();
    copy();
    sendDiff();
    records();
    chart();
}

QWidget* ProgramWindows::window(i18n::Section section) {
    using S = i18n::Section;
    switch (section) {
        case S::Unit1:
            return &form1;
        case S::AlarmF:
            return &alarm();
        case S::SendF:
            return &send();
        case S::CPassF:
            return &cpass();
        case S::DrawF:
            return &draw();
        case S::FirmF:
            return &firm();
        case S::InfoF:
            return &info();
        case S::NetF:
            return &net();
        case S::NetConF:
            return &netconf();
        case S::PassF:
            return &pass();
        case S::UDPF:
            return &udp();
        case S::TimeF:
            return &time();
        case S::VidF:
            return &vid();
        case S::ToolboxF:
            return &toolbox();
        case S::ThermalF:
            return &thermal();
        case S::TrackingF:
            return &track();
        case S::DVRF:
            return &dvr();
        case S::CopyF:
            return &copy();
        case S::DiffF:
            return &sendDiff();
        case S::ChartF:
            return &chart();
        default:
            return nullptr;
    }
}

// The connection, login, transfer and device windows.
void ProgramWindows::defineLinkWindows() {
    m_send.define(
        [this] {
            return std::make_unique<TransferDialog>(
                session.link, session.language.messages(i18n::Section::SendF),
                session.language.messages(i18n::Section::Unit1), &form1);
        },
        [this](TransferDialog& w) { relabeler.attach(i18n::Section::SendF, &w); });
    m_cpass.define(
        [this] { return std::make_unique<ChangePasswordDialog>(session.link, send(), &form1); },
        [this](ChangePasswordDialog& w) { relabeler.attach(i18n::Section::CPassF, &w); });
    m_firm.define(
        [this] {
            return std::make_unique<FirmwareDialog>(
                session.link, send(), session.language.messages(i18n::Section::FirmF), m_prompts,
                session.programFolder, [this] { return session.now(); }, &form1);
        },
        [this](FirmwareDialog& w) { relabeler.attach(i18n::Section::FirmF, &w); });
    m_info.define(
        [this] {
            return std::make_unique<InfoDialog>(session.link, session.programFolder,
                                                session.timings.temperatureDelayMs, &form1);
        },
        [this](InfoDialog& w) { relabeler.attach(i18n::Section::InfoF, &w); });
    m_net.define(
        [this] {
            return std::make_unique<ConnectionDialog>(
                session.link, session.language.messages(i18n::Section::NetF), m_prompts,
                session.programFolder, &form1);
        },
        [this](ConnectionDialog& w) {
            w.setLoginDialog(&pass());
            w.setReconnector(&session.reconnector);
            w.setDiscoveryDialog(&udp());
            form1.followConnectionDialog(w);
            relabeler.attach(i18n::Section::NetF, &w);
        });
    m_netconf.define(
        [this] {
            return std::make_unique<DeviceSettingsWindow>(
                session.link, send(), session.language.messages(i18n::Section::NetConF),
                session.language.messages(i18n::Section::SendF), m_prompts, session.programFolder,
                session.timings, &form1);
        },
        [this](DeviceSettingsWindow& w) {
            relabeler.attach(i18n::Section::NetConF, &w,
                             [&w](i18n::TextTargets& t) { w.attachTexts(t); });
            // The window follows each login's video kind from its start on;
            // built after a login, it takes the last one reported.
            if (m_loginVideo != VideoKind::Unknown)
                if (auto* tabs = w.findChild<QTabWidget*>(u"LMDPageControl1"_s))
                    tabs->setTabEnabled(int(DeviceSettingsWindow::Tab::Streaming),
                                        m_loginVideo == VideoKind::Mjpeg);
        });
    QObject::connect(&session.link, &DeviceLink::loginAccepted, &form1,
                     [this](const LoginReply& reply) {
                         if (reply.video != VideoKind::Unknown) m_loginVideo = reply.video;
                     });
    m_pass.define([this] { return std::make_unique<PasswordDialog>(session.link, &form1); },
                  [this](PasswordDialog& w) { relabeler.attach(i18n::Section::PassF, &w); });
    m_udp.define(
        [this] {
            return std::make_unique<DeviceSearchDialog>(
                session.link, session.language.messages(i18n::Section::UDPF), m_prompts,
                session.discovery, session.timings, &form1);
        },
        [this](DeviceSearchDialog& w) {
            w.setTakeOver([this](const QString& ip, const QString& port) {
                net().setAddressFields(ip, port);
            });
            relabeler.attach(i18n::Section::UDPF, &w);
        });
    m_vid.define(
        [this] {
            return std::make_unique<LiveWindow>(
                session.link, session.language.messages(i18n::Section::VidF), m_prompts,
                live::LiveTimings{session.timings.liveSilenceMs, session.timings.liveRateTickMs,
                                  session.timings.slowestLinkBytesPerSecond},
                &form1);
        },
        [this](LiveWindow& w) {
            w.followReconnects(session.reconnector);
            QObject::connect(&w, &LiveWindow::pictureTaken, &draw(), &AreaEditor::setPicture);
            relabeler.attach(i18n::Section::VidF, &w);
        });
    m_toolbox.define([this] { return std::make_unique<ToolboxWindow>(session.link, &form1); },
                     [this](ToolboxWindow& w) { relabeler.attach(i18n::Section::ToolboxF, &w); });
    m_dvr.define(
        [this] {
            return std::make_unique<DvrViewer>(session.link, session.timings,
                                               session.language.messages(i18n::Section::VidF),
                                               m_prompts, QDir::currentPath(), &form1);
        },
        [this](DvrViewer& w) { relabeler.attach(i18n::Section::DVRF, &w); });
    form1.setCommand({}, 24, [this] { dvr().exec(); });
    m_sendDiff.define(
        [this] {
            return std::make_unique<SendDiffDialog>(session.language.messages(i18n::Section::DiffF),
                                                    &form1);
        },
        [this](SendDiffDialog& w) { relabeler.attach(i18n::Section::DiffF, &w); });
}

// The area editor and the alarm dialog it opens.
void ProgramWindows::defineEditors() {
    m_draw.define(
        [this] {
            return std::make_unique<AreaEditor>(
                session.setup, session.language.messages(i18n::Section::DrawF), m_prompts,
                editor::EditorTimings{session.timings.polygonFinishMs}, &form1);
        },
        [this](AreaEditor& w) {
            QObject::connect(&w, &AreaEditor::alarmParametersRequested, &form1,
                             &MainWindow::editAlarmParameters);
            QObject::connect(&w, &AreaEditor::thermalImageChanged, &form1,
                             [this](int) { form1.updateThermalButton(); });
            // The history starts from the setup the windows were opened
            // with; the editor reports its edits.
            session.history.reset();
            w.setHistory(&session.history);
            relabeler.attach(i18n::Section::DrawF, &w,
                             [&w](i18n::TextTargets& t) { w.attachTexts(t); });
        });
    m_alarm.define(
        [this] {
            return std::make_unique<AlarmDialog>(session.setup,
                                                 session.language.messages(i18n::Section::AlarmF),
                                                 m_prompts, session.programFolder, &form1);
        },
        [this](AlarmDialog& w) {
            // Closing the alarm dialog, however, brings the editor's panels up to date.
            QObject::connect(&w, &AlarmDialog::closed, &draw(), [this] {
                draw().refreshPanels();
                draw().repaintSurfaces();
            });
            // "Remote IP" of the alarm dialog: the device's own network settings.
            w.setRemoteIpHandler(
                [this] { netconf().showOnTab(DeviceSettingsWindow::Tab::Network); });
            stepOnClose(w, EditStep::AlarmManagement);
            relabeler.attach(i18n::Section::AlarmF, &w);
        });
}

// The dialogs that edit the setup work on a copy and write it back with
// "Übernehmen" or OK: each of their buttons, once the dialog's own handlers
// ran, and their closing end a step (a button or a close that wrote nothing
// leaves none).
void ProgramWindows::stepOnClose(QDialog& dialog, EditStep step) {
    auto commit = [this, step] { session.history.commit(step); };
    QObject::connect(&dialog, &QDialog::finished, &session.history, commit);
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        QObject::connect(b, &QAbstractButton::clicked, &session.history, commit);
}

// The editors of the global settings and the copy dialog: opened from the
// main window, relabelled by their sections; a copy refreshes the area editor.
void ProgramWindows::defineSetupEditors() {
    m_time.define(
        [this] {
            return std::make_unique<TimeZoneEditor>(
                session.setup, session.language.messages(i18n::Section::TimeF), &form1);
        },
        [this](TimeZoneEditor& w) {
            w.setPrompts(&m_prompts, session.programFolder);
            // "Setup" of the time zone window: the device's time server settings.
            w.setTimeServerCommand(
                [this] { netconf().showOnTab(DeviceSettingsWindow::Tab::TimeServer); });
            stepOnClose(w, EditStep::TimeZones);
            relabeler.attach(i18n::Section::TimeF, &w);
        });
    m_thermal.define([this] { return std::make_unique<ThermalDialog>(session.setup, &form1); },
                     [this](ThermalDialog& w) {
                         QObject::connect(&w, &ThermalDialog::thermalImageChanged, &form1,
                                          &MainWindow::setThermalImage);
                         stepOnClose(w, EditStep::Thermal);
                         relabeler.attach(i18n::Section::ThermalF, &w);
                     });
    m_track.define([this] { return std::make_unique<TrackingDialog>(session.setup, &form1); },
                   [this](TrackingDialog& w) {
                       w.setPictureSource([this] { return draw().picture(); });
                       stepOnClose(w, EditStep::Tracking);
                       relabeler.attach(i18n::Section::TrackingF, &w);
                   });
    m_copy.define(
        [this] {
            return std::make_unique<CopyZoneDialog>(session.setup,
                                                    session.language.messages(i18n::Section::CopyF),
                                                    m_prompts, session.timings.copyDoneMs, &form1);
        },
        [this](CopyZoneDialog& w) {
            QObject::connect(&w, &CopyZoneDialog::copied, &draw(), [this] {
                draw().repaintSurfaces();
                draw().selectSlot(0);
                draw().refreshPanels();
            });
            stepOnClose(w, EditStep::CopyZone);
            relabeler.attach(i18n::Section::CopyF, &w);
        });
    // The time zone window takes its size from the main window's when it opens.
    form1.setCommand(u"B11"_s, 14, [this] {
        time().resize(placeWindows(form1.size()).timeZones);
        time().exec();
    });
    form1.setCommand(u"G13"_s, 0, [this] { copy().exec(); });
    form1.setCommand({}, 20, [this] { thermal().exec(); });
    form1.setCommand({}, 21, [this] { track().exec(); });
}

// The event log and the counters: the handler at once, the chart when the
// first counter download ends.
void ProgramWindows::defineRecords() {
    m_records.define(
        [this] { return std::make_unique<LogAndCounters>(session, m_prompts, draw(), send()); });
    QObject::connect(&form1, &MainWindow::logRequested, &form1,
                     [this](int month) { records().requestLog(month); });
    m_chart.define(
        [this] {
            return std::make_unique<CounterChartWindow>(
                session.language.messages(i18n::Section::ChartF), m_prompts, session.programFolder,
                &form1);
        },
        [this](CounterChartWindow& w) {
            w.setClock([this] { return session.now(); });
            relabeler.attach(i18n::Section::ChartF, &w, [&w](i18n::TextTargets& t) {
                t.setAfterApply([&w] { w.applyTexts(); });
            });
        });
    // After a counter download: the totals and CSV files, then the chart.
    form1.setCounterExportHook([this] {
        records().exportCounters();
        chart().showCounters(session.link.uploadArea().first(kCounterDataSize));
    });
}

bool ProgramWindows::applyLanguage(const QString& languageFile) {
    bool ok = true;
    if (!languageFile.isEmpty())
        i18n::applyLanguageFile(QFileInfo(languageFile).absoluteFilePath(), session.language,
                                relabeler);
    else
        ok = i18n::applyLanguageAtStart(session.programFolder, session.language, relabeler) !=
             i18n::LanguageIniResult::Status::Missing;
    form1.languageApplied();
    return ok;
}

}  // namespace quorva
