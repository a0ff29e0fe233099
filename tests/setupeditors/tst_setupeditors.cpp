// The time zone, copy, thermal camera and tracking windows inside the whole
// program: opened from the main window, labelled by the language files,
// edited, saved and reopened, and sent to the stand-in device on loopback.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/AppFixture.h"
#include "app/DeviceFixture.h"
#include "schedule/TimeTable.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "setup/TrackingRules.h"
#include "sim/KvtDevice.h"
#include "support/Clicks.h"
#include "ui/schedule/TimeGrid.h"
#include "ui/tracking/ZoneMap.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

template <typename T>
T* child(QWidget* w, const QString& name) {
    // A missing name stops the whole run with that name printed, rather than failing later on a
    // null pointer.
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no child %s", qPrintable(name));
    return c;
}

void click(QWidget* w, const QString& name) {
    quorva::test::clickButton(child<QAbstractButton>(w, name));
}

QImage iconImage(const QIcon& icon) {
    // Renders at one size and one pixel format, so two icons compare pixel by pixel.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestSetupEditors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowOpensThem_data();
    void mainWindowOpensThem();
    void languageFilesLabelThem_data();
    void languageFilesLabelThem();
    void thermalButtonFollowsTheMode();
    void editSaveReopenAndSend();
};

void TestSetupEditors::mainWindowOpensThem_data() {
    QTest::addColumn<QString>("command");  // a menu item or a tool button
    QTest::addColumn<QString>("window");
    QTest::newRow("B11") << u"B11"_s << u"TTimeF"_s;
    QTest::newRow("ToolButton14") << u"ToolButton14"_s << u"TTimeF"_s;
    QTest::newRow("G13") << u"G13"_s << u"TCopyF"_s;
    QTest::newRow("ToolButton20") << u"ToolButton20"_s << u"TThermalF"_s;
    QTest::newRow("ToolButton21") << u"ToolButton21"_s << u"TTrackF"_s;
}

void TestSetupEditors::mainWindowOpensThem() {
    QFETCH(QString, command);
    QFETCH(QString, window);
    AppFixture app;
    // Built by the command that first opens it.
    QVERIFY(!app.form().findChild<QDialog*>(window));
    QAction* action = nullptr;
    // For a tool button, its default action is what gets triggered, so the button's enabled state
    // and the action's are both checked.
    if (auto* button = app.form().findChild<QToolButton*>(command)) {
        QVERIFY(button->isEnabled());
        action = button->defaultAction();
    } else {
        action = app.form().findChild<QAction*>(command);
    }
    QVERIFY(action && action->isEnabled());
    bool wasModal = false;
    QDialog* dialog = nullptr;
    // trigger() below returns only after the dialog closes. This zero-delay timer fires inside the
    // dialog's own event loop, records that it is shown modally, and rejects it. If it fired
    // later, dialog would still be null at the next check.
    QTimer::singleShot(0, &app.form(), [&] {
        dialog = app.form().findChild<QDialog*>(window);
        // Leaving dialog null makes the QVERIFY after trigger() fail.
        if (!dialog) return;
        wasModal = dialog->isVisible() && dialog->isModal();
        dialog->reject();
    });
    action->trigger();
    QVERIFY(dialog);
    QVERIFY(wasModal);
    QVERIFY(!dialog->isVisible());
}

void TestSetupEditors::languageFilesLabelThem_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>(
        "expected");  // time title, Monday, copy title, thermal hint, tracking "Clear"
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s
                             << QStringList{u"Zeitzonen"_s, u"Montag"_s, u"Zeitzone kopieren"_s,
                                            u"Wärmebildkamera"_s, u"Übernehmen & Schließen"_s};
    QTest::newRow("English") << u"English.txt"_s
                             << QStringList{u"Time zones"_s, u"Monday"_s, u"Copy time zone"_s,
                                            u"Thermal camera"_s, u"Apply & close"_s};
}

void TestSetupEditors::languageFilesLabelThem() {
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    AppFixture app({file});
    // Loads the language named by this row, not the file the fixture loads by default.
    app.windows->applyLanguage(app.path(file));
    ProgramWindows& w = *app.windows;
    QCOMPARE(w.time().windowTitle(), expected[0]);
    // The first message of the TimeF section is Monday's label.
    QCOMPARE(app.session.language.messages(i18n::Section::TimeF).at(0), expected[1]);
    QCOMPARE(w.copy().windowTitle(), expected[2]);
    QCOMPARE(w.thermal().windowTitle(), expected[3]);
    // The main window's thermal tool button uses the thermal window's title as its tooltip.
    QCOMPARE(child<QToolButton>(&app.form(), u"ToolButton20"_s)->toolTip(), expected[3]);
    // "&&" in a caption shows one "&".
    QCOMPARE(child<QPushButton>(&w.track(), u"LMDSpeedButton5"_s)->text().replace(u"&&"_s, u"&"_s),
             expected[4]);
    // Every control the sections label exists: no line of these sections is lost.
    for (auto s : {i18n::Section::TimeF, i18n::Section::CopyF, i18n::Section::ThermalF,
                   i18n::Section::TrackingF})
        QCOMPARE(app.relabeler.relabel(app.session.language, {s}), 0);
}

void TestSetupEditors::thermalButtonFollowsTheMode() {
    AppFixture app;
    auto* button = child<QToolButton>(&app.form(), u"ToolButton20"_s);
    const QImage on = iconImage(QIcon(u":/icons/12-thermal-on.png"_s));
    const QImage off = iconImage(QIcon(u":/icons/13-thermal-off.png"_s));
    // If the two resources were the same image, the comparisons below could not tell on from off.
    QVERIFY(on != off);
    QCOMPARE(iconImage(button->icon()), off);

    // "aktiv" changes the image at once; "Abbruch" puts it back.
    QImage whileOpen;
    // Runs while the thermal window opened by trigger() is up: tick the box, read the icon while
    // the window is still open, then cancel.
    QTimer::singleShot(0, &app.windows->thermal(), [&] {
        click(&app.windows->thermal(), u"LMDCheckBox1"_s);
        whileOpen = iconImage(button->icon());
        click(&app.windows->thermal(), u"LMDSpeedButton8"_s);
    });
    button->defaultAction()->trigger();
    QCOMPARE(whileOpen, on);
    QCOMPARE(iconImage(button->icon()), off);
    // Cancelling also leaves the setup's flag at 0, not just the icon.
    QCOMPARE(app.session.setup.global.thermalActive, 0);

    // The area editor's refresh sets it from the setup.
    app.session.setup.global.thermalActive = 1;
    // refreshPanels reads thermalActive from the setup and sets the icon to match.
    app.windows->draw().refreshPanels();
    QCOMPARE(iconImage(button->icon()), on);
}

void TestSetupEditors::editSaveReopenAndSend() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    ProgramWindows& w = *app.windows;
    SetupData& data = app.session.setup;
    // Values set in setup 1 only, so the copy step below can show they reached setup 2.
    data.setups[0].banks[0].alarmArea[2].matchPercent = 77;
    data.global.counterFlags = 0x05;

    // Time zones: time server mode, setup 2 painted over Monday to Wednesday 08:00-12:00.
    w.time().show();
    click(&w.time(), u"LMDRadioButton2"_s);
    auto* grid = child<schedule::TimeGrid>(&w.time(), u"StringGrid2"_s);
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->cellRect(33, 1).center());
    // The drag is sent as a raw move event with the left button held in its buttons, so the grid
    // treats it as a drag between press and release.
    QMouseEvent move(QEvent::MouseMove, grid->cellRect(48, 3).center(),
                     grid->mapToGlobal(grid->cellRect(48, 3).center()), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->cellRect(48, 3).center());
    click(&w.time(), u"LMDSpeedButton6"_s);
    // After the apply button, the radio button choice shows as syncMode 0.
    QCOMPARE(data.global.syncMode, 0);
    // 16 quarter hours, that is 08:00 to 12:00, in setup 2's table for day argument 1.
    QCOMPARE(schedule::activeQuarterHours(data.global.timeTable[1], 1), 16);

    // Copy setup 1 over setup 2.
    app.prompts.answers << true;
    w.copy().show();
    click(&w.copy(), u"LMDSpeedButton8"_s);
    // The window closes through the event loop, so the check retries until it is hidden.
    QTRY_VERIFY(!w.copy().isVisible());
    QCOMPARE(data.setups[1].banks[0].alarmArea[2].matchPercent, 77);
    // The copy also rewrites counterFlags, from 0x05 to 0x55.
    QCOMPARE(data.global.counterFlags, 0x55);

    // Thermal camera on, Flir.
    w.thermal().show();
    click(&w.thermal(), u"LMDCheckBox1"_s);
    auto* maker = child<QComboBox>(&w.thermal(), u"ComboBox1"_s);
    maker->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only on user choice, so the signal
    // is sent by hand.
    Q_EMIT maker->activated(1);
    click(&w.thermal(), u"LMDSpeedButton6"_s);
    QCOMPARE(data.global.thermalMaker, 1);

    // Tracking on: preset 42 on zone 20 for dome 2, dome 2 reached on port 8080.
    w.track().show();
    click(&w.track(), u"LMDCheckBox26"_s);
    click(&w.track(), u"LMDRadioButton5"_s);
    // Digits are entered in order, 4 then 2, giving preset 42 for the zone clicked next.
    for (int d : {4, 2}) click(&w.track(), u"DigitButton%1"_s.arg(d));
    QTest::mouseClick(w.track().zoneMap(), Qt::LeftButton, {}, tracking::zoneRect(20).center());
    click(&w.track(), u"LMDSpeedButton6"_s);
    auto* port = child<QLineEdit>(&w.track(), u"PortEdit2"_s);
    port->clear();
    QTest::keyClicks(port, u"8080"_s);
    child<QLineEdit>(&w.track(), u"PortEdit1"_s)->clear();  // an empty port is 80
    // The same button whose caption the language test checks, and the port edits are read when it
    // is pressed.
    click(&w.track(), u"LMDSpeedButton5"_s);
    QCOMPARE(int(data.global.zonePreset[20]), 42);
    QCOMPARE(tracking::domePort(data.global, 1), 8080);
    QCOMPARE(tracking::domePort(data.global, 0), 80);

    // A save and a reopen keep every edit.
    const QImage picture = w.draw().picture();
    QVERIFY(writeSetupFile(app.path(u"edited.qrs"_s), data, picture, QDateTime::currentDateTime())
                .ok());
    auto reopened = std::make_unique<SetupData>();
    QImage reopenedPicture;
    QVERIFY(readSetupFile(app.path(u"edited.qrs"_s), *reopened, reopenedPicture).ok());
    // Compares the raw bytes of the whole blocks, so any field lost in the file's round trip fails
    // here.
    QCOMPARE(std::memcmp(&reopened->global, &data.global, sizeof(GlobalBlock)), 0);
    QCOMPARE(std::memcmp(reopened->setups, data.setups, sizeof data.setups), 0);

    // "Setup senden", its comparison answered "Senden": the device holds
    // exactly the image of the edited setup.
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    const int askedBefore = app.asked;
    app.answerComparison(u"SendButton"_s);
    app.form().sendSetup();
    // Exactly one comparison question is asked, and it is answered by the SendButton queued above.
    QCOMPARE(app.asked, askedBefore + 1);
    // Other requests can finish first, so the wait lasts until the last finished request is the
    // setup send.
    QTRY_VERIFY(!finished.isEmpty() &&
                finished.last()[0].value<LinkRequest>() == LinkRequest::SetupSend);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    const QByteArray expected = encodeSetupImage(data, QDateTime::currentDateTime()).bytes;
    // The first 13 bytes are left out; from there on, the device's copy must match the encoding of
    // the edited data.
    QCOMPARE(device->setupImage().mid(13), expected.mid(13));
    // Any prompt the test did not queue an answer for would appear here.
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestSetupEditors)
#include "tst_setupeditors.moc"
