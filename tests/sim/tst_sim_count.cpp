// Many devices in one process (kvtsim --count): each is its own device with
// its own port, number, MAC, faults and state folder, and one UDP socket
// answers discovery for all of them.

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include "SimClient.h"
#include "sim/DeviceSet.h"

using namespace simtest;
using namespace Qt::StringLiterals;

namespace {

QByteArray setIp(int number, const QByteArray& ip) {
    QByteArray d("Set_IP");
    d.append(static_cast<char>(number >> 8));
    d.append(static_cast<char>(number & 0xFF));
    return d + ip;
}

// Every datagram that arrives within `ms` after sending `datagram`.
QList<QByteArray> ask(quint16 port, const QByteArray& datagram, int expected, int ms = 1000) {
    QUdpSocket udp;
    udp.bind(QHostAddress::LocalHost, 0);
    udp.writeDatagram(datagram, QHostAddress::LocalHost, port);
    QList<QByteArray> got;
    spin(
        [&] {
            while (udp.hasPendingDatagrams()) got << udp.receiveDatagram().data();
            return got.size() >= expected;
        },
        ms);
    return got;
}

}  // namespace

class TestSimCount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void devicesAreIndependent() {
        kvtsim::Options o = testOptions();
        o.deviceNumber = 40;
        kvtsim::DeviceSet set(o, 3);
        QVERIFY(set.start());
        QSet<quint16> ports;
        for (int i = 0; i < 3; ++i) ports.insert(set.device(i).tcpPort());
        QCOMPARE(ports.size(), 3);
        // A fault of one device is its own.
        QVERIFY(set.device(1).addFault(u"refuse:119"_s));
        for (int i = 0; i < 3; ++i) {
            RawClient c(set.device(i).tcpPort());
            QVERIFY(c.connected());
            QCOMPARE(c.login("1234"), i != 1);
        }
        // Each reports its own MAC (02 4B 56 54 + the device number) in its record.
        QVERIFY(set.device(0).networkRecord().contains(QByteArray("\x02\x4b\x56\x54\x00\x28", 6)));
        QVERIFY(set.device(2).networkRecord().contains(QByteArray("\x02\x4b\x56\x54\x00\x2a", 6)));
    }

    void discoveryAnswersForEach() {
        kvtsim::DeviceSet set(testOptions(), 3);
        QVERIFY(set.start());
        QVERIFY(set.device(0).udpPort() != 0);
        QCOMPARE(set.device(1).udpPort(), quint16(0));
        const QList<QByteArray> records = ask(set.device(0).udpPort(), "Call_KVT", 3);
        QCOMPARE(records.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QByteArray& r = records[i];
            QCOMPARE(r.size(), 21);
            QCOMPARE(be16(r, 3), i + 1);
            QCOMPARE(be16(r, 11), set.device(i).tcpPort());
            QCOMPARE(u8(r, 19), i + 1);
        }
    }

    // "Set_IP" reaches the device numbered, and each keeps its state in a
    // folder of its own across a restart.
    void setIpAndStateFolders() {
        QTemporaryDir dir;
        kvtsim::Options o = testOptions();
        o.stateDir = dir.path();
        const QByteArray ip("\x7f\x00\x00\x09", 4);
        {
            kvtsim::DeviceSet set(o, 3);
            QVERIFY(set.start());
            const QList<QByteArray> answer = ask(set.device(0).udpPort(), setIp(3, ip), 1);
            QCOMPARE(answer.size(), 1);
            QCOMPARE(be16(answer[0], 3), 3);
            QCOMPARE(set.device(2).networkRecord().left(4), ip);
            QVERIFY(set.device(0).networkRecord().left(4) != ip);
            set.stop();
        }
        QVERIFY(QFile::exists(dir.filePath(u"device-3/network.bin"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"device-1/network.bin"_s)));
        kvtsim::DeviceSet again(o, 3);
        QVERIFY(again.start());
        QCOMPARE(again.device(2).networkRecord().left(4), ip);
        QVERIFY(again.device(1).networkRecord().left(4) != ip);
    }
};

QTEST_GUILESS_MAIN(TestSimCount)
#include "tst_sim_count.moc"
