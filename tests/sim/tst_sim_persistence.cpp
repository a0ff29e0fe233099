// With a state folder the stand-in device keeps its state across a restart.

#include <QTemporaryDir>
#include <QtTest>

#include "SimClient.h"

using namespace simtest;

class TestSimPersistence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Restart check: the first Device lives only inside the inner block and is stopped there. The
    // second is built from the same Options, so the same stateDir, and must come up with the state
    // the first one wrote: setup image, password, network record, SD table, event log of month 4
    // and cleared counters.
    void stateSurvivesRestart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        kvtsim::Options o = testOptions();
        o.stateDir = dir.path();
        QByteArray image, network, sd, log;
        {
            kvtsim::Device device(o);
            QVERIFY(device.start());
            RawClient client(device.tcpPort());
            image = device.setupImage();
            image[1024 + 506 + 1] = 0;  // alarm area 1 off
            const int total = static_cast<int>(image.size());
            // Block numbers run from 0 to total / 1024. An image of 9144 bytes goes as 9 frames.
            // The total length sits in bytes 5 and 6 and the block number in byte 13. Each frame's
            // acknowledgement must carry 6 in byte 2.
            for (int b = 0; b <= total / 1024; ++b)
                QCOMPARE(u8(client.request(frame(83, {{5, total >> 8}, {6, total & 0xFF}, {13, b}},
                                                 image.mid(b * 1024, 1024)),
                                           16),
                            2),
                         6);
            // After the last block's acknowledgement the result arrives as a 16-byte frame of its
            // own, and '0' in byte 6 means the image was taken.
            QCOMPARE(client.read(16).at(6), '0');
            // Password-change record of 20 bytes: the new password at offset 0 and the old one at
            // offset 10. Frame byte 6 carries the old length (4) and byte 8 the new length (5).
            QByteArray pw(20, '\0');
            pw.replace(0, 5, "fresh");
            pw.replace(10, 4, "1234");
            client.request(frame(120, {{6, 4}, {8, 5}}, pw), 16);
            QCOMPARE(client.read(16).at(6), '0');
            client.request(frame(114, {{6, 29}},
                                 QByteArray::fromHex(
                                     "7f000007ffffff007f000001000000000000005100000000000a03")),
                           16);
            QCOMPARE(client.read(16).at(6), '0');
            // Counter clear. Its reply is not checked here; the sum over the counters after the
            // restart shows that it took effect.
            client.request(frame(172, {{6, 16}}), 16);
            // Snapshots taken from the first device, so that the restarted one can be compared
            // against them byte for byte.
            network = device.networkRecord();
            sd = device.sdDatabase();
            log = device.eventLog(4);
            device.stop();
        }
        // A second Device on the same folder; the first has already been destroyed at the end of
        // the block above.
        kvtsim::Device again(o);
        QVERIFY(again.start());
        QCOMPARE(again.setupImage(), image);
        QCOMPARE(again.password(), QByteArray("fresh"));
        QCOMPARE(again.networkRecord(), network);
        QCOMPARE(again.networkRecord().left(4), QByteArray("\x7f\x00\x00\x07", 4));
        QCOMPARE(again.sdDatabase(), sd);
        QCOMPARE(again.eventLog(4), log);
        const QByteArray counters = again.counterData();
        int sum = 0;
        // Adds byte 16 of each 32-byte slot over 31 * 96 slots. This is the low count byte that
        // the protocol test sums, and every one must read 0 after the clear.
        for (int slot = 0; slot < 31 * 96; ++slot) sum += u8(counters, slot * 32 + 16);
        QCOMPARE(sum, 0);
        RawClient client(again.tcpPort());
        // The new password must still work over the wire after the restart, not only through the
        // device's accessor.
        QVERIFY(client.login("fresh"));
    }
};

QTEST_GUILESS_MAIN(TestSimPersistence)
#include "tst_sim_persistence.moc"
