// The program's windows against the stand-in device on loopback: connect and
// log in through the dialogs, load, edit and send the setup, reset and clock.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AppFixture.h"
#include "DeviceFixture.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

// The first 13 bytes of an image are left out, so that comparisons cover only what follows them.
QByteArray body(const QByteArray& image) {
    return image.mid(13);
}

}  // namespace

class TestMainWindowDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadEditSendSetup();
    void resetAndClockReachTheDevice();
    void resetWithoutConnectionDoesNotTakeTheNextLogin();
    void liveViewHandsItsPictureToTheEditor();
    void dvrFunctionsFollowEveryLogin();
};

void TestMainWindowDevice::loadEditSendSetup() {
    // The device object is owned here, and device.get() hands out the raw pointer where one is
    // needed.
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    // Once logged in, the status shows either the connected text or the loopback address, and it
    // must end with " - MJPEG".
    QVERIFY(app.form().statusText(0).startsWith(u"Verbunden"_s) ||
            app.form().statusText(0).contains(u"127.0.0.1"_s));
    QVERIFY(app.form().statusText(0).endsWith(u" - MJPEG"_s));
    QVERIFY(app.form().dvrVisible());

    // Something the device does not hold, so that loading must replace it.
    app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent = 90;
    app.windows->draw().selectSlot(3);
    QSignalSpy loaded(&app.session.link, &DeviceLink::setupLoaded);
    app.answerComparison(u"DiscardButton"_s);
    app.form().loadSetup();
    QCOMPARE(app.asked, 1);
    // Loading finishes asynchronously, so QTRY_COMPARE waits for exactly one setupLoaded signal.
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][0].value<DecodeStatus>(), DecodeStatus::Ok);
    // 90 was set only in memory, and after loading the field holds the device's 40.
    QCOMPARE(app.session.setup.setups[0].banks[0].alarmArea[2].matchPercent, 40);
    QCOMPARE(app.session.setup.currentSlot, 0);
    const QDateTime when = QDateTime::currentDateTime();
    // The image encoded from the loaded setup must match the device's image after the first 13
    // bytes.
    QCOMPARE(body(encodeSetupImage(app.session.setup, when).bytes), body(device->setupImage()));

    // An edit, sent back: the device holds exactly our image.
    AlarmArea& a = app.session.setup.setups[1].banks[0].alarmArea[5];
    a.active = 1;
    a.mode = 5;
    // Three points take six values, copied as given into the area's points.
    a.pointCount = 3;
    const std::int32_t pts[] = {100, 100, 400, 120, 250, 380};
    std::copy(std::begin(pts), std::end(pts), a.points);
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    // The setup was loaded from this device, so sending first lists the changes.
    const int askedBefore = app.asked;
    app.answerComparison(u"SendButton"_s);
    app.form().sendSetup();
    // Sending opens the comparison exactly once, and the queued SendButton choice lets the send go
    // ahead.
    QCOMPARE(app.asked, askedBefore + 1);
    QTRY_VERIFY(!finished.isEmpty());
    QCOMPARE(finished.last()[0].value<LinkRequest>(), LinkRequest::SetupSend);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    // Once the send request is done, the device's image must match the edited setup.
    QCOMPARE(body(device->setupImage()), body(encodeSetupImage(app.session.setup, when).bytes));
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestMainWindowDevice::resetAndClockReachTheDevice() {
    auto device = startDevice();
    QStringList served;
    // served collects every request line the device reports, in order.
    connect(device.get(), &kvtsim::Device::requestServed, this,
            [&served](const QString& line) { served << line; });
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    // Two true answers are queued for the questions the reset and the clock commands ask.
    app.prompts.answers << true << true;
    app.form().resetDevice();
    QTRY_VERIFY(!finished.isEmpty());
    QCOMPARE(finished.last()[0].value<LinkRequest>(), LinkRequest::Reset);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    app.form().setDeviceClock();
    // The clock request is the second to finish, after the reset.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.last()[0].value<LinkRequest>(), LinkRequest::ClockSet);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    const QString all = served.join(u'\n');
    // The served lines must contain both "191" and "122", and all of them are printed on failure.
    QVERIFY2(all.contains(u"191"_s) && all.contains(u"122"_s), qPrintable(all));
}

// A reset asked for while no device is connected must not leave a request
// behind that takes the reply of the next login.
void TestMainWindowDevice::resetWithoutConnectionDoesNotTakeTheNextLogin() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.prompts.answers << true;
    // With no connection, the reset must end with the send window hidden again, and the login that
    // follows must still succeed.
    app.form().resetDevice();
    QTRY_VERIFY(!app.windows->send().isVisible());
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
}

void TestMainWindowDevice::liveViewHandsItsPictureToTheEditor() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    QImage blank(800, 600, QImage::Format_RGB32);
    blank.fill(Qt::black);
    // The picture starts black, so any non-black pixel at its centre must have come from the live
    // view.
    app.windows->draw().setPicture(blank);
    LiveWindow& vid = app.windows->vid();
    vid.show();
    QSignalSpy shown(&vid.feed(), &live::LiveFeed::pictureShown);
    vid.startLive();
    // At least two pictures must be shown before the check box is set and the window is closed.
    QTRY_VERIFY(shown.size() >= 2);
    vid.findChild<QCheckBox*>(u"LMDCheckBox1"_s)->setChecked(true);
    vid.close();
    const QImage taken = app.windows->draw().picture();
    QCOMPARE(taken.size(), QSize(800, 600));
    // The street scene is not black anywhere near the middle.
    QVERIFY(taken.pixel(400, 300) != qRgb(0, 0, 0));
    // After the hand-over, no live image request may be left pending.
    QVERIFY(!app.session.link.pending().pendingLiveImage);
}

void TestMainWindowDevice::dvrFunctionsFollowEveryLogin() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    QVERIFY(app.form().dvrVisible());
    app.form().disconnectDevice();
    QTRY_VERIFY(!app.session.link.isConnected());
    // The DVR functions follow the connection: shown after a login, hidden once disconnected, and
    // shown again after the next login.
    QVERIFY(!app.form().dvrVisible());
    app.prompts.shown.clear();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    QVERIFY(app.form().dvrVisible());
}

QTEST_MAIN(TestMainWindowDevice)
#include "tst_mainwindow_device.moc"
