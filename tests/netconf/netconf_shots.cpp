// Renders the four tabs of the device settings window to PNG files, with the
// German language file applied and every tab read from the stand-in device,
// for looking at them: netconf_shots <folder>.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "NetConfFixture.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "sim/KvtDevice.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace netconftest;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);

    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;
    o.cameraScanMs = 200;
    kvtsim::Device device(o);
    if (!device.start()) return 1;

    Window win("1\r\n3\r\n0.pool.ntp.org\r\nptb.de\r\ntime.example\r\n");
    const auto file = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/Deutsch.txt"));
    if (!file) return 1;
    i18n::LanguageSet set;
    set.take(*file);
    for (int i = 0; i < 15; ++i) win.table.set(i, set.messages(i18n::Section::NetConF).at(i));
    i18n::Relabeler relabeler;
    win.w.attachTexts(relabeler.attach(i18n::Section::NetConF, &win.w));
    relabeler.relabelAll(set);

    if (!win.connectTo(device.tcpPort())) return 1;
    win.rig.link.login("1234");
    if (!QTest::qWaitFor([&] { return !win.rig.link.pending().pendingLogin; })) return 1;
    // Opened while connected, before any button is pressed: the window and
    // the transfer dialog of what it does on opening.
    win.w.show();
    QTest::qWaitFor([&] { return !win.send.captionText().isEmpty(); }, 2000);
    if (win.send.isVisible())
        win.send.grab().save(QDir(out).filePath(u"netconf_opening_transfer.png"_s));
    if (!win.idle()) return 1;
    QApplication::processEvents();
    win.w.grab().save(QDir(out).filePath(u"netconf_opened.png"_s));
    // "Daten auslesen", closed, opened a second time; "Daten senden" of the
    // network tab. The question it asks, if any, goes to stdout.
    win.click(u"LMDSpeedButton7"_s);
    if (!win.idle()) return 1;
    win.w.hide();
    win.w.show();
    if (!win.idle()) return 1;
    win.rig.prompts.answers << false;
    win.click(u"LMDSpeedButton6"_s);
    if (!win.idle()) return 1;
    for (const auto& shown : win.rig.prompts.shown)
        std::printf("second opening, send asked: %s\n", qPrintable(shown.text));
    if (win.rig.prompts.shown.isEmpty()) std::printf("second opening, send asked nothing\n");
    win.rig.prompts.shown.clear();
    win.rig.prompts.answers.clear();
    win.w.cameraScan().setScanMs(400);
    const std::pair<DeviceSettingsWindow::Tab, const char*> reads[] = {
        {DeviceSettingsWindow::Tab::Network, "LMDSpeedButton7"},
        {DeviceSettingsWindow::Tab::Streaming, "LMDSpeedButton12"},
        {DeviceSettingsWindow::Tab::Monitoring, "LMDSpeedButton9"},
        {DeviceSettingsWindow::Tab::TimeServer, "LMDSpeedButton4"},
        {DeviceSettingsWindow::Tab::TimeServer, "LMDSpeedButton2"}};
    for (const auto& [tab, button] : reads) {
        win.w.selectTab(tab);
        win.click(QString::fromLatin1(button));
        if (!win.idle()) return 1;
    }
    win.w.selectTab(DeviceSettingsWindow::Tab::Monitoring);
    win.click(u"LMDSpeedButton10"_s);
    if (!QTest::qWaitFor(
            [&] { return win.w.cameraScan().phase() == network::CameraScan::Phase::Idle; }, 10000))
        return 1;

    const std::pair<DeviceSettingsWindow::Tab, const char*> shots[] = {
        {DeviceSettingsWindow::Tab::Network, "netconf_network"},
        {DeviceSettingsWindow::Tab::Streaming, "netconf_streaming"},
        {DeviceSettingsWindow::Tab::Monitoring, "netconf_monitoring"},
        {DeviceSettingsWindow::Tab::TimeServer, "netconf_timeserver"}};
    for (const auto& [tab, name] : shots) {
        win.w.selectTab(tab);
        QApplication::processEvents();
        win.w.grab().save(QDir(out).filePath(QString::fromLatin1(name) + u".png"_s));
    }
    return 0;
}
