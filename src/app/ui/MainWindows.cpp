/*
 * Builds every window over one Session in the constructor and then wires them together. Each
 * window is attached to its language section in the relabeler. Signals carry changes between the
 * alarm, live, copy, thermal, tracking and area editor windows. The main window gets the windows
 * and commands it opens. applyLanguage relabels through the same relabeler, so it runs after
 * construction, once every section is attached.
 */
#include "app/ui/MainWindows.h"

#include <QFileInfo>

#include "app/EditorPicture.h"
#include "app/Session.h"
#include "i18n/LanguageFile.h"
#include "i18n/ui/Relabeler.h"

using namespace Qt::StringLiterals;

namespace quorva {

// Members are built in their declaration order in the header, not in this list's order. form1
// comes first because every other window here takes it as parent, and send comes before cpass,
// which is given it. Destruction runs in reverse order, so all windows go before form1.
MainWindows::MainWindows(Session& s, Prompts& prompts, i18n::Relabeler& r)
    : session(s),
      relabeler(r),
      form1(s, prompts, r),
      alarm(s.setup, s.language.messages(i18n::Section::AlarmF), prompts, s.programFolder, &form1),
      send(s.link, s.language.messages(i18n::Section::SendF),
           s.language.messages(i18n::Section::Unit1), &form1),
      cpass(s.link, send, &form1),
      draw(s.setup, s.language.messages(i18n::Section::DrawF), prompts,
           editor::EditorTimings{s.timings.polygonFinishMs}, &form1),
      net(s.link, s.language.messages(i18n::Section::NetF), prompts, s.programFolder, &form1),
      pass(s.link, &form1),
      time(s.setup, s.language.messages(i18n::Section::TimeF), &form1),
      vid(s.link, s.language.messages(i18n::Section::VidF), prompts,
          live::LiveTimings{s.timings.liveSilenceMs, s.timings.liveRateTickMs}, &form1),
      toolbox(s.link, &form1),
      thermal(s.setup, &form1),
      track(s.setup, &form1),
      copy(s.setup, s.language.messages(i18n::Section::CopyF), prompts, s.timings.copyDoneMs,
           &form1) {
    // pass already exists at this point; net is given it as its login dialog.
    net.setLoginDialog(&pass);
    // Each attach ties a language section to a window, so that a language file applied later
    // relabels that window.
    relabeler.attach(i18n::Section::Unit1, &form1);
    relabeler.attach(i18n::Section::AlarmF, &alarm);
    // Closing the alarm dialog, however, brings the editor's panels up to date.
    QObject::connect(&alarm, &TAlarmF::closed, &draw, [this] {
        draw.refreshPanels();
        draw.repaintSurfaces();
    });
    QObject::connect(&draw, &TDrawF::alarmParametersRequested, &form1,
                     &TForm1::editAlarmParameters);
    relabeler.attach(i18n::Section::CPassF, &cpass);
    // The area editor is handed what attach returns for its DrawF section.
    draw.attachTexts(relabeler.attach(i18n::Section::DrawF, &draw));
    QObject::connect(&draw, &TDrawF::thermalImageChanged, &form1,
                     [this](int) { form1.updateThermalButton(); });
    relabeler.attach(i18n::Section::NetF, &net);
    relabeler.attach(i18n::Section::PassF, &pass);
    relabeler.attach(i18n::Section::SendF, &send);
    relabeler.attach(i18n::Section::VidF, &vid);
    relabeler.attach(i18n::Section::ToolboxF, &toolbox);
    // A picture taken in the live window is passed to the area editor's setPicture.
    QObject::connect(&vid, &TVidF::pictureTaken, &draw, &TDrawF::setPicture);
    // The main window is given the windows it opens; the setup editors are wired separately below.
    form1.setWindows({&draw, &net, &send, &pass, &cpass, &vid, &toolbox, &alarm});
    attachSetupEditors();
}

// The editors of the global settings and the copy dialog: opened from the
// main window, relabelled by their sections; a copy refreshes the area editor.
void MainWindows::attachSetupEditors() {
    relabeler.attach(i18n::Section::TimeF, &time);
    relabeler.attach(i18n::Section::ThermalF, &thermal);
    relabeler.attach(i18n::Section::TrackingF, &track);
    relabeler.attach(i18n::Section::CopyF, &copy);
    // The time zone window takes its size from the main window's when it opens.
    form1.setCommand(u"B11"_s, 14, [this] {
        // Each opening sizes the time zone window from the main window's current size before the
        // modal exec, so a resized main window is followed.
        time.resize(placeWindows(form1.size()).timeZones);
        time.exec();
    });
    form1.setCommand(u"G13"_s, 0, [this] { copy.exec(); });
    form1.setCommand({}, 20, [this] { thermal.exec(); });
    form1.setCommand({}, 21, [this] { track.exec(); });
    QObject::connect(&thermal, &TThermalF::thermalImageChanged, &form1, &TForm1::setThermalImage);
    // The tracking dialog gets the editor's picture through this callback, so it sees the picture
    // at the time it asks, not the one present at wiring.
    track.setPictureSource([this] { return draw.picture(); });
    // After a copy the editor repaints, selects slot 0 and only then refreshes its panels.
    QObject::connect(&copy, &TCopyF::copied, &draw, [this] {
        draw.repaintSurfaces();
        draw.selectSlot(0);
        draw.refreshPanels();
    });
}

bool MainWindows::applyLanguage(const QString& languageFile) {
    // An explicit file is applied by its absolute path and its result is not checked, so ok stays
    // true. Otherwise the program folder's Language.ini decides, and only a Missing status yields
    // false.
    bool ok = true;
    if (!languageFile.isEmpty())
        i18n::applyLanguageFile(QFileInfo(languageFile).absoluteFilePath(), session.language,
                                relabeler);
    else
        ok = i18n::applyLanguageAtStart(session.programFolder, session.language, relabeler) !=
             i18n::LanguageIniResult::Status::Missing;
    // The main window is told in both cases, also when Language.ini was missing.
    form1.languageApplied();
    return ok;
}

}  // namespace quorva
