// Renders the discovery, firmware and information windows with the German
// language file against the stand-in device to PNG files, for looking at
// them: devicetools_shots <folder>.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "app/AppFixture.h"
#include "linkui/LinkUiSupport.h"
#include "network/DiscoverySupport.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

void shoot(QWidget& w, const QString& folder, const QString& name) {
    QApplication::processEvents();
    w.grab().save(QDir(folder).filePath(name + u".png"_s));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);

    kvtsim::Options o;
    o.listen = QHostAddress::LocalHost;
    o.port = 0;
    o.udpPort = 0;
    o.resultDelayMs = 10;
    o.sceneEvents = false;
    kvtsim::Device device(o);
    if (!device.start()) return 1;

    test::AppFixture fx;
    fx.windows->applyLanguage(QStringLiteral(QUORVA_LANG_DIR "/Deutsch.txt"));
    ProgramWindows& w = *fx.windows;

    // Discovery: six devices from a scripted peer, so the list grows.
    discovery_test::UdpPeer peer;
    QList<QByteArray> records;
    for (int i = 1; i <= 6; ++i)
        records << discovery_test::record(i, {127, 0, 0, i}, 81,
                                          {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x50 + i});
    peer.answerSearch(records);
    w.udp().client().setSettings({QHostAddress(QHostAddress::LocalHost), peer.port()});
    w.udp().show();
    shoot(w.udp(), out, u"udpf_searching"_s);
    auto* refresh = w.udp().findChild<QWidget*>(u"LMDSpeedButton8"_s);
    QTest::qWaitFor([&] { return refresh->isEnabled(); }, 10000);
    w.udp().findChild<QTableWidget*>(u"StringGrid1"_s)->setCurrentCell(2, 1);
    shoot(w.udp(), out, u"udpf_six_devices"_s);
    w.udp().close();
    // The stand-in device alone.
    w.udp().client().setSettings({QHostAddress(QHostAddress::LocalHost), device.udpPort()});
    w.udp().show();
    QTest::qWaitFor([&] { return refresh->isEnabled(); }, 10000);
    shoot(w.udp(), out, u"udpf_kvtsim"_s);
    w.udp().close();

    // Firmware and information, connected and logged in.
    fx.session.link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
    QTest::qWaitFor([&] { return fx.session.link.isConnected(); }, 10000);
    fx.session.link.login("1234");
    QTest::qWaitFor([&] { return !fx.session.link.pending().pendingLogin; }, 10000);
    w.firm().show();
    shoot(w.firm(), out, u"firmf_fresh"_s);
    linkui::click(&w.firm(), u"LMDSpeedButton2"_s);
    QTest::qWaitFor([&] { return !fx.session.link.pending().pendingFirmwareVersion; }, 10000);
    QTest::qWaitFor([&] { return !w.send().isVisible(); }, 10000);
    shoot(w.firm(), out, u"firmf_version"_s);
    w.firm().close();
    w.info().show();
    shoot(w.info(), out, u"infof_waiting"_s);
    auto* temperature = w.info().findChild<QLabel*>(u"LMDLabel6"_s);
    QTest::qWaitFor([&] { return temperature->text() != u"-- °C"_s; }, 10000);
    shoot(w.info(), out, u"infof_temperature"_s);
    return 0;
}
