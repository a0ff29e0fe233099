// The transfer dialog against a device that answers a byte a second: each
// request ends at its deadline (its reply time-out, shortened here, from its
// frame, however many bytes keep arriving), the window shows its time-out
// text once and closes, and the request ends once, also while the device
// goes on trickling afterwards.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/DeviceFrames.h"
#include "linkui/LinkUiSupport.h"
#include "ui/link/TransferDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;

namespace {

constexpr int kReplyTimeoutMs = 1500;
constexpr int kByteGapMs = 1000;  // a byte a second

Frame commandFrame(int cmd) {
    Frame f{};
    f[0] = 'B';
    f[1] = 'F';
    f[3] = std::uint8_t(cmd);
    return f;
}

}  // namespace

class TestTrickleWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsAtItsDeadline_data();
    void endsAtItsDeadline();
};

void TestTrickleWindow::endsAtItsDeadline_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("replyBytes");  // the whole reply the device trickles
    // clang-format off
    QTest::newRow("network read")     << u"network read"_s << int(command::kNetworkRead)    << 1040;
    QTest::newRow("setup load")       << u"setup load"_s   << int(command::kSetupDownload)  << 1040;
    QTest::newRow("time server send") << u"ntp send"_s     << int(command::kNtpSend)        << 16;
    // clang-format on
}

void TestTrickleWindow::endsAtItsDeadline() {
    QFETCH(QString, flag);
    QFETCH(int, cmd);
    QFETCH(int, replyBytes);
    Timings t = testTimings();
    t.replyTimeoutMs = kReplyTimeoutMs;
    Rig rig(t);
    TransferDialog send(rig.link, rig.sendTable, rig.mainTable);
    Peer peer;
    // The reply a correct device would give, a byte a second from the request on.
    QByteArray reply = replyFrame(6, cmd, {}, replyBytes);
    if (cmd == command::kSetupDownload) reply[6] = char(0x10);  // 16 bytes of setup
    QTimer trickle;
    trickle.setInterval(kByteGapMs);
    qsizetype next = 0;
    QObject::connect(&trickle, &QTimer::timeout, &trickle, [&] {
        if (next < reply.size()) peer.send(reply.mid(next++, 1));
    });
    peer.setResponder([&](Peer& p, const QByteArray& request) {
        if (quint8(request[3]) != cmd) return;
        next = 0;
        p.send(reply.left(1));
        next = 1;
        trickle.start();
    });
    rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
    QTRY_VERIFY(rig.link.isConnected());
    QSignalSpy finished(&rig.link, &DeviceLink::requestFinished);

    if (flag == u"setup load"_s) {
        rig.link.pending().pendingSetupLoad = true;
    } else {
        rig.link.prepareFrame(commandFrame(cmd));
        if (flag == u"network read"_s)
            rig.link.pending().pendingNetworkRead = true;
        else
            rig.link.pending().pendingNtpSend = true;
    }
    QElapsedTimer clock;
    clock.start();
    send.startTransfer();
    QVERIFY(send.isVisible());
    QVERIFY(finished.wait(kReplyTimeoutMs + 1000));
    const qint64 endedMs = clock.elapsed();
    QCOMPARE(finished.first().at(1).value<LinkOutcome>(), LinkOutcome::NoReply);
    // The bytes did keep coming and did not hold the request open, and it
    // ran to its deadline rather than giving up at the first odd byte.
    QVERIFY2(next >= 2, qPrintable(QString::number(next)));
    QVERIFY2(endedMs >= kReplyTimeoutMs - 100, qPrintable(QString::number(endedMs)));
    QTRY_VERIFY(!send.isVisible());
    QCOMPARE(rig.prompts.messages(), QStringList{u"N11"_s});

    // The device trickles on: nothing ends again, no second box.
    QVERIFY(!finished.wait(2 * kByteGapMs + 200));
    QVERIFY(next >= 4);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(rig.prompts.messages(), QStringList{u"N11"_s});
    QVERIFY(rig.prompts.unexpected.isEmpty());
    trickle.stop();
}

QTEST_MAIN(TestTrickleWindow)
#include "tst_trickle_window.moc"
