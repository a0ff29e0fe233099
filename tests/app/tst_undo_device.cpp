// The undo history against the stand-in device on loopback: loading the
// device's setup starts a new history; the download a send makes into a copy
// to compare with does not.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AppFixture.h"
#include "DeviceFixture.h"
#include "setup/SetupHistory.h"
#include "sim/KvtDevice.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

class TestUndoDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadingFromTheDeviceStartsANewHistorySendingKeepsIt();
};

void TestUndoDevice::loadingFromTheDeviceStartsANewHistorySendingKeepsIt() {
    auto device = startDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device, u"1234"_s));
    SetupHistory& history = app.session.history;

    app.session.setup.global.relayResetTime += 3;
    QVERIFY(history.commit(EditStep::AlarmManagement));
    QSignalSpy loaded(&app.session.link, &DeviceLink::setupLoaded);
    // The edit was neither sent nor saved: loading asks first.
    app.answerComparison(u"DiscardButton"_s);
    app.form().loadSetup();
    QCOMPARE(app.asked, 1);
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(history.stack()->count(), 0);
    QVERIFY(!history.commit(EditStep::Other));  // the loaded setup is where it starts

    AlarmArea& a = app.session.setup.setups[1].banks[0].alarmArea[5];
    a.active = 1;
    a.pointCount = 3;
    const std::int32_t pts[] = {100, 100, 400, 120, 250, 380};
    std::copy(std::begin(pts), std::end(pts), a.points);
    QVERIFY(history.commit(EditStep::Polygon));
    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    const int askedBefore = app.asked;
    app.answerComparison(u"SendButton"_s);
    app.form().sendSetup();
    QCOMPARE(app.asked, askedBefore + 1);
    QTRY_VERIFY(!finished.isEmpty());
    QCOMPARE(finished.last()[0].value<LinkRequest>(), LinkRequest::SetupSend);
    QCOMPARE(history.stack()->count(), 1);
    history.undo();
    QCOMPARE(a.pointCount, 0);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestUndoDevice)
#include "tst_undo_device.moc"
