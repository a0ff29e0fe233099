// Reconnecting after a dropped connection: the waits between attempts, and
// the reconnector over a real link to the stand-in device, which is stopped
// and started again on the same port.

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "core/DeviceLink.h"
#include "core/LinkReconnect.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "support/TestTimings.h"

using namespace Qt::StringLiterals;
using quorva::LinkReconnector;
using quorva::ReconnectBackoff;
using State = quorva::LinkReconnector::State;

namespace {

quorva::Timings shortTimings() {
    quorva::Timings t = quorva::test::generousTimings();
    t.reconnectFirstMs = 20;
    t.reconnectMaxMs = 80;
    return t;
}

// The stand-in device on a loopback port that stays the same across restarts.
class RestartableDevice {
public:
    RestartableDevice() { start(0); }
    bool start(quint16 port = 0) {
        kvtsim::Options o;
        o.listen = QHostAddress::LocalHost;
        o.port = port ? port : m_port;
        o.udpPort = 0;
        o.fps = 50;
        m_device = std::make_unique<kvtsim::Device>(o);
        if (!m_device->start()) return false;
        m_port = m_device->tcpPort();
        return true;
    }
    bool restart() { return start(m_port); }
    void stop() { m_device.reset(); }
    kvtsim::Device& device() { return *m_device; }
    quint16 port() const { return m_port; }
    QByteArray password() const { return kvtsim::Options{}.password; }

private:
    std::unique_ptr<kvtsim::Device> m_device;
    quint16 m_port = 0;
};

}  // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backoffDelays_data();
    void backoffDelays();
    void backoffStartsOverAfterReset();

    void afterDrop_data();
    void afterDrop();
    void retriesGrowToTheCapUntilTheDeviceIsBack();
    void operatorDisconnectWhileWaitingEndsTheRetries();
    void refusedLoginEndsTheRetries();
};

void TestReconnect::backoffDelays_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("delays");
    QTest::newRow("program default") << 1000 << 30000
                                     << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000};
    QTest::newRow("cap not a power of two") << 10 << 70 << QList<int>{10, 20, 40, 70, 70};
    QTest::newRow("cap reached exactly") << 10 << 40 << QList<int>{10, 20, 40, 40};
    QTest::newRow("first equals cap") << 30 << 30 << QList<int>{30, 30, 30};
}

void TestReconnect::backoffDelays() {
    QFETCH(int, first);
    QFETCH(int, max);
    QFETCH(QList<int>, delays);
    quorva::Timings t;
    t.reconnectFirstMs = first;
    t.reconnectMaxMs = max;
    ReconnectBackoff backoff(t);
    QList<int> got;
    for (qsizetype i = 0; i < delays.size(); ++i) got << backoff.nextDelayMs();
    QCOMPARE(got, delays);
    QCOMPARE(backoff.attempts(), int(delays.size()));
    // Far beyond any doubling an int could hold, it stays at the cap.
    for (int i = 0; i < 100; ++i) backoff.nextDelayMs();
    QCOMPARE(backoff.nextDelayMs(), max);
}

void TestReconnect::backoffStartsOverAfterReset() {
    quorva::Timings t;
    ReconnectBackoff backoff(t);
    backoff.nextDelayMs();
    backoff.nextDelayMs();
    QCOMPARE(backoff.nextDelayMs(), 4000);
    backoff.reset();
    QCOMPARE(backoff.attempts(), 0);
    QCOMPARE(backoff.nextDelayMs(), 1000);
}

// How a connection ends, and whether the reconnector makes it again.
void TestReconnect::afterDrop_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("how");  // "device" stops, "operator" closes, "keepalive" gives up
    QTest::addColumn<bool>("reconnects");
    QTest::newRow("device restarts") << true << true << u"device"_s << true;
    QTest::newRow("keep-alive gives up") << true << true << u"keepalive"_s << true;
    QTest::newRow("operator disconnects") << true << true << u"operator"_s << false;
    QTest::newRow("option off") << false << true << u"device"_s << false;
    QTest::newRow("dropped before any login") << true << false << u"device"_s << false;
}

void TestReconnect::afterDrop() {
    QFETCH(bool, enabled);
    QFETCH(bool, loggedIn);
    QFETCH(QString, how);
    QFETCH(bool, reconnects);

    RestartableDevice device;
    quorva::SetupData setup;
    quorva::Timings t = shortTimings();
    if (how == u"keepalive"_s) {
        // The reply wait must end before the next tick, which would stop it.
        t.keepAlivePeriodMs = 150;
        t.keepAliveReplyMs = 30;
    }
    quorva::DeviceLink link(quorva::setupImageReader(setup), t);
    LinkReconnector reconnector(link);
    reconnector.setTarget(u"127.0.0.1"_s, device.port());
    reconnector.setEnabled(enabled);
    QSignalSpy dropped(&reconnector, &LinkReconnector::connectionDropped);
    QSignalSpy retries(&reconnector, &LinkReconnector::retryScheduled);
    QSignalSpy back(&reconnector, &LinkReconnector::reconnected);
    QSignalSpy closed(&link, &quorva::DeviceLink::disconnected);
    QSignalSpy accepted(&link, &quorva::DeviceLink::loginAccepted);

    link.connectToDevice(u"127.0.0.1"_s, device.port());
    QTRY_VERIFY(link.isConnected());
    if (loggedIn) {
        QVERIFY(link.login(device.password()));
        QTRY_COMPARE(accepted.count(), 1);
    }

    if (how == u"operator"_s) {
        link.closeByOperator();
    } else if (how == u"keepalive"_s) {
        // The device stops answering keep-alives: after two misses the link
        // closes the connection itself.
        QVERIFY(device.device().addFault(u"no-keepalive"_s));
        QTRY_COMPARE(closed.count(), 1);
        device.device().clearFaults();
    } else {
        device.stop();
        QVERIFY(device.restart());
    }
    QTRY_COMPARE(closed.count(), 1);

    if (reconnects) {
        QCOMPARE(dropped.count(), 1);
        QTRY_COMPARE(back.count(), 1);
        QVERIFY(link.isConnected());
        QCOMPARE(accepted.count(), 2);  // logged in again with the stored password
        QCOMPARE(reconnector.state(), State::Idle);
    } else {
        // The close is handled in the same pass of the event loop: nothing
        // is scheduled, so nothing can ever try.
        QCOMPARE(dropped.count(), 0);
        QCOMPARE(retries.count(), 0);
        QCOMPARE(reconnector.state(), State::Idle);
        QVERIFY(!link.isConnected());
    }
}

void TestReconnect::retriesGrowToTheCapUntilTheDeviceIsBack() {
    RestartableDevice device;
    quorva::SetupData setup;
    quorva::DeviceLink link(quorva::setupImageReader(setup), shortTimings());
    LinkReconnector reconnector(link);
    reconnector.setTarget(u"127.0.0.1"_s, device.port());
    reconnector.setEnabled(true);
    QSignalSpy retries(&reconnector, &LinkReconnector::retryScheduled);
    QSignalSpy back(&reconnector, &LinkReconnector::reconnected);

    link.connectToDevice(u"127.0.0.1"_s, device.port());
    QTRY_VERIFY(link.isConnected());
    QVERIFY(link.login(device.password()));
    QTRY_VERIFY(!link.pending().pendingLogin);

    device.stop();
    QTRY_VERIFY(retries.count() >= 5);  // refused attempts while the device is away
    auto delays = [&] {
        QList<int> d;
        for (const auto& call : retries) d << call.at(1).toInt();
        return d;
    };
    QCOMPARE(delays().mid(0, 5), (QList<int>{20, 40, 80, 80, 80}));
    for (qsizetype i = 0; i < retries.size(); ++i) QCOMPARE(retries.at(i).at(0).toInt(), int(i + 1));

    QVERIFY(device.restart());
    QTRY_COMPARE(back.count(), 1);
    QVERIFY(link.isConnected());

    // Success starts the waits over: the next drop begins with the first wait.
    retries.clear();
    device.stop();
    QTRY_VERIFY(retries.count() >= 1);
    QCOMPARE(retries.first().at(0).toInt(), 1);
    QCOMPARE(retries.first().at(1).toInt(), 20);
    QVERIFY(device.restart());
    QTRY_COMPARE(back.count(), 2);
}

void TestReconnect::operatorDisconnectWhileWaitingEndsTheRetries() {
    RestartableDevice device;
    quorva::SetupData setup;
    quorva::Timings t = shortTimings();
    quorva::DeviceLink link(quorva::setupImageReader(setup), t);
    LinkReconnector reconnector(link);
    reconnector.setTarget(u"127.0.0.1"_s, device.port());
    reconnector.setEnabled(true);
    QSignalSpy retries(&reconnector, &LinkReconnector::retryScheduled);
    QSignalSpy connected(&link, &quorva::DeviceLink::connected);

    link.connectToDevice(u"127.0.0.1"_s, device.port());
    QTRY_VERIFY(link.isConnected());
    QVERIFY(link.login(device.password()));
    QTRY_VERIFY(!link.pending().pendingLogin);
    device.stop();
    QTRY_VERIFY(retries.count() >= 2);

    // "Trennen" while the next attempt waits: it never comes.
    link.closeByOperator();
    QCOMPARE(reconnector.state(), State::Idle);
    const qsizetype retriesThen = retries.count();
    QVERIFY(device.restart());
    // Far longer than the longest wait: an attempt still scheduled would have connected.
    QVERIFY(!connected.wait(4 * t.reconnectMaxMs));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(retries.count(), retriesThen);
    QVERIFY(!link.isConnected());
}

void TestReconnect::refusedLoginEndsTheRetries() {
    RestartableDevice device;
    quorva::SetupData setup;
    quorva::DeviceLink link(quorva::setupImageReader(setup), shortTimings());
    LinkReconnector reconnector(link);
    reconnector.setTarget(u"127.0.0.1"_s, device.port());
    reconnector.setEnabled(true);
    QSignalSpy refused(&reconnector, &LinkReconnector::loginRefused);
    QSignalSpy back(&reconnector, &LinkReconnector::reconnected);

    link.connectToDevice(u"127.0.0.1"_s, device.port());
    QTRY_VERIFY(link.isConnected());
    QVERIFY(link.login(device.password()));
    QTRY_VERIFY(!link.pending().pendingLogin);

    // The device comes back with another password than the one stored.
    device.stop();
    kvtsim::Options o;
    o.listen = QHostAddress::LocalHost;
    o.port = device.port();
    o.udpPort = 0;
    o.password = "other";
    kvtsim::Device changed(o);
    QVERIFY(changed.start());
    QTRY_COMPARE(refused.count(), 1);
    QCOMPARE(back.count(), 0);
    QCOMPARE(reconnector.state(), State::Idle);
    QTRY_VERIFY(!link.isConnected());
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
