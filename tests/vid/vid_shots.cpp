// Renders the live view after some pictures from the stand-in device, with
// every overlay option down, and the toolbox with an event held, to PNG files
// in the folder given as the first argument (default /tmp).

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/DeviceLink.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "support/ScriptedPrompts.h"
#include "ui/common/FillBar.h"
#include "ui/live/LiveWindow.h"
#include "ui/live/ToolboxWindow.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp"_s;
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.fps = 25;
    kvtsim::Device device(o);
    if (!device.start()) return 1;

    quorva::SetupData setup;
    quorva::DeviceLink link(quorva::setupImageReader(setup), quorva::Timings{});
    QSignalSpy accepted(&link, &quorva::DeviceLink::loginAccepted);
    QObject::connect(&link, &quorva::DeviceLink::connected, &link, [&] { link.login("1234"); });
    link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
    if (!accepted.wait(5000)) return 1;

    quorva::i18n::MessageTable messages(10);
    quorva::test::ScriptedPrompts prompts;
    quorva::LiveWindow vid(link, messages, prompts);
    for (const auto& name : {u"LMDSpeedButton5"_s, u"LMDSpeedButton6"_s, u"LMDSpeedButton8"_s})
        vid.findChild<QPushButton*>(name)->setChecked(true);
    vid.show();
    quorva::ToolboxWindow box(link);
    box.show();
    QSignalSpy shown(&vid.feed(), &quorva::live::LiveFeed::pictureShown);
    QTest::mousePress(box.findChild<QPushButton*>(u"Button2"_s), Qt::LeftButton);
    while (shown.count() < 60)
        if (!shown.wait(5000)) return 1;
    vid.grab().save(folder + u"/vidf.png"_s);
    box.grab().save(folder + u"/toolboxf.png"_s);
    // The progress fill half-way, as a slow picture shows it.
    vid.stopLive();
    auto* fill = vid.findChild<quorva::widgets::FillBar*>(u"LMDProgressFill1"_s);
    fill->setQuietMs(0);
    fill->setMaximum(100);
    fill->setValue(50);
    vid.findChild<QWidget*>(u"LMDGroupBox2"_s)->grab().save(folder + u"/vidf_progress.png"_s);
    QTest::mouseRelease(box.findChild<QPushButton*>(u"Button2"_s), Qt::LeftButton);
    return 0;
}
