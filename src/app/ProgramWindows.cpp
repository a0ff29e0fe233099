#include "app/ProgramWindows.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

#include "editor/EditorPicture.h"
#include "i18n/LanguageFile.h"
#include "records/CounterExport.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;

namespace quorva {

ProgramWindows::ProgramWindows(Session& s, Prompts& prompts, i18n::Relabeler& r)
    : session(s),
      relabeler(r),
      form1(s, prompts, r),
      alarm(s.setup, s.language.messages(i18n::Section::AlarmF), prompts, s.programFolder, &form1),
      send(s.link, s.language.messages(i18n::Section::SendF),
           s.language.messages(i18n::Section::Unit1), &form1),
      cpass(s.link, send, &form1),
      draw(s.setup, s.language.messages(i18n::Section::DrawF), prompts,
           editor::EditorTimings{s.timings.polygonFinishMs}, &form1),
      firm(
          s.link, send, s.language.messages(i18n::Section::FirmF), prompts, s.programFolder,
          [&s] { return s.now(); }, &form1),
      info(s.link, s.programFolder, s.timings.temperatureDelayMs, &form1),
      net(s.link, s.language.messages(i18n::Section::NetF), prompts, s.programFolder, &form1),
      netconf(s.link, send, s.language.messages(i18n::Section::NetConF),
              s.language.messages(i18n::Section::SendF), prompts, s.programFolder, s.timings,
              &form1),
      pass(s.link, &form1),
      udp(s.link, s.language.messages(i18n::Section::UDPF), prompts, s.discovery, s.timings,
          &form1),
      time(s.setup, s.language.messages(i18n::Section::TimeF), &form1),
      vid(s.link, s.language.messages(i18n::Section::VidF), prompts,
          live::LiveTimings{s.timings.liveSilenceMs, s.timings.liveRateTickMs}, &form1),
      toolbox(s.link, &form1),
      thermal(s.setup, &form1),
      track(s.setup, &form1),
      dvr(s.link, s.timings, s.language.messages(i18n::Section::VidF), prompts, QDir::currentPath(),
          &form1),
      copy(s.setup, s.language.messages(i18n::Section::CopyF), prompts, s.timings.copyDoneMs,
           &form1),
      sendDiff(s.language.messages(i18n::Section::DiffF), &form1),
      records(s, prompts, draw, send),
      chart(s.language.messages(i18n::Section::ChartF), prompts, s.programFolder, &form1) {
    net.setLoginDialog(&pass);
    net.setReconnector(&s.reconnector);
    vid.followReconnects(s.reconnector);
    net.setDiscoveryDialog(&udp);
    udp.setTakeOver(
        [this](const QString& ip, const QString& port) { net.setAddressFields(ip, port); });
    relabeler.attach(i18n::Section::FirmF, &firm);
    relabeler.attach(i18n::Section::InfoF, &info);
    relabeler.attach(i18n::Section::UDPF, &udp);
    relabeler.attach(i18n::Section::Unit1, &form1);
    relabeler.attach(i18n::Section::AlarmF, &alarm);
    // Closing the alarm dialog, however, brings the editor's panels up to date.
    QObject::connect(&alarm, &AlarmDialog::closed, &draw, [this] {
        draw.refreshPanels();
        draw.repaintSurfaces();
    });
    QObject::connect(&draw, &AreaEditor::alarmParametersRequested, &form1,
                     &MainWindow::editAlarmParameters);
    relabeler.attach(i18n::Section::CPassF, &cpass);
    draw.attachTexts(relabeler.attach(i18n::Section::DrawF, &draw));
    QObject::connect(&draw, &AreaEditor::thermalImageChanged, &form1,
                     [this](int) { form1.updateThermalButton(); });
    relabeler.attach(i18n::Section::NetF, &net);
    netconf.attachTexts(relabeler.attach(i18n::Section::NetConF, &netconf));
    relabeler.attach(i18n::Section::PassF, &pass);
    relabeler.attach(i18n::Section::SendF, &send);
    relabeler.attach(i18n::Section::VidF, &vid);
    relabeler.attach(i18n::Section::ToolboxF, &toolbox);
    relabeler.attach(i18n::Section::DVRF, &dvr);
    form1.setCommand({}, 24, [this] { dvr.exec(); });
    QObject::connect(&vid, &LiveWindow::pictureTaken, &draw, &AreaEditor::setPicture);
    relabeler.attach(i18n::Section::DiffF, &sendDiff);
    form1.setWindows({&draw, &net, &send, &pass, &cpass, &vid, &toolbox, &netconf, &firm, &info,
                      &udp, &alarm, &sendDiff});
    // "Remote IP" of the alarm dialog: the device's own network settings.
    alarm.setRemoteIpHandler([this] { netconf.showOnTab(DeviceSettingsWindow::Tab::Network); });
    QObject::connect(&form1, &MainWindow::logRequested, &records, &LogAndCounters::requestLog);
    // After a counter download: the totals and CSV files, then the chart.
    form1.setCounterExportHook([this] {
        records.exportCounters();
        chart.showCounters(session.link.uploadArea().first(kCounterDataSize));
    });
    relabeler.attach(i18n::Section::ChartF, &chart).setAfterApply([this] { chart.applyTexts(); });
    chart.setClock([&s] { return s.now(); });
    time.setPrompts(&prompts, s.programFolder);
    attachSetupEditors();
    attachHistory();
}

// The history starts from the setup the windows were opened with; the editor
// reports its edits. The dialogs that edit the setup work on a copy and write
// it back with "Übernehmen" or OK: each of their buttons, once the dialog's
// own handlers ran, and their closing end a step (a button or a close that
// wrote nothing leaves none).
void ProgramWindows::attachHistory() {
    session.history.reset();
    draw.setHistory(&session.history);
    auto stepOnClose = [this](QDialog* dialog, EditStep step) {
        auto commit = [this, step] { session.history.commit(step); };
        QObject::connect(dialog, &QDialog::finished, &session.history, commit);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            QObject::connect(b, &QAbstractButton::clicked, &session.history, commit);
    };
    stepOnClose(&time, EditStep::TimeZones);
    stepOnClose(&alarm, EditStep::AlarmManagement);
    stepOnClose(&thermal, EditStep::Thermal);
    stepOnClose(&track, EditStep::Tracking);
    stepOnClose(&copy, EditStep::CopyZone);
}

// The editors of the global settings and the copy dialog: opened from the
// main window, relabelled by their sections; a copy refreshes the area editor.
void ProgramWindows::attachSetupEditors() {
    relabeler.attach(i18n::Section::TimeF, &time);
    relabeler.attach(i18n::Section::ThermalF, &thermal);
    relabeler.attach(i18n::Section::TrackingF, &track);
    relabeler.attach(i18n::Section::CopyF, &copy);
    // The time zone window takes its size from the main window's when it opens.
    form1.setCommand(u"B11"_s, 14, [this] {
        time.resize(placeWindows(form1.size()).timeZones);
        time.exec();
    });
    form1.setCommand(u"G13"_s, 0, [this] { copy.exec(); });
    form1.setCommand({}, 20, [this] { thermal.exec(); });
    form1.setCommand({}, 21, [this] { track.exec(); });
    QObject::connect(&thermal, &ThermalDialog::thermalImageChanged, &form1,
                     &MainWindow::setThermalImage);
    track.setPictureSource([this] { return draw.picture(); });
    // "Setup" of the time zone window: the device's time server settings.
    time.setTimeServerCommand([this] { netconf.showOnTab(DeviceSettingsWindow::Tab::TimeServer); });
    QObject::connect(&copy, &CopyZoneDialog::copied, &draw, [this] {
        draw.repaintSurfaces();
        draw.selectSlot(0);
        draw.refreshPanels();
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
