// UDP discovery of the stand-in device: the device record, and "Set_IP".

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include "SimClient.h"

using namespace simtest;

class TestSimDiscovery : public QObject {
    Q_OBJECT
    std::unique_ptr<kvtsim::Device> m_device;
    QUdpSocket m_udp;

    QByteArray ask(const QByteArray& datagram, int ms = 1000) {
        m_udp.writeDatagram(datagram, QHostAddress::LocalHost, m_device->udpPort());
        QByteArray got;
        spin(
            [&] {
                while (m_udp.hasPendingDatagrams()) got += m_udp.receiveDatagram().data();
                return !got.isEmpty();
            },
            ms);
        return got;
    }

    static QByteArray setIp(int number, const QByteArray& ip) {
        QByteArray d("Set_IP");
        d.append(static_cast<char>(number >> 8));
        d.append(static_cast<char>(number & 0xFF));
        return d + ip;
    }

private Q_SLOTS:
    void init() {
        kvtsim::Options o = testOptions();
        o.deviceNumber = 258;
        m_device = std::make_unique<kvtsim::Device>(o);
        QVERIFY(m_device->start());
        QVERIFY(m_udp.bind(QHostAddress::LocalHost, 0));
    }
    void cleanup() {
        m_udp.close();
        m_device.reset();
    }

    void deviceRecord() {
        const QByteArray r = ask("Call_KVT");
        QCOMPARE(r.size(), 21);
        QCOMPARE(r.left(3), QByteArray("KVT"));
        QCOMPARE(be16(r, 3), 258);
        QCOMPARE(r.mid(6, 4), QByteArray("\x7f\x00\x00\x01", 4));
        QCOMPARE(be16(r, 11), m_device->tcpPort());
        QCOMPARE(r.mid(14, 6), QByteArray("\x02\x4b\x56\x54\x01\x02", 6));
        QCOMPARE(u8(r, 20), 3);
    }

    void setIpForAnotherDeviceIsNotAnswered() {
        QVERIFY(ask(setIp(7, QByteArray("\x7f\x00\x00\x09", 4)), 200).isEmpty());
        QCOMPARE(ask("Call_KVT").mid(6, 4), QByteArray("\x7f\x00\x00\x01", 4));
    }

    void setIpIsAcceptedAndReported() {
        const QByteArray r = ask(setIp(258, QByteArray("\x7f\x00\x00\x09", 4)));
        QVERIFY(r.size() >= 6);
        QCOMPARE(r.left(3), QByteArray("KVT"));
        QCOMPARE(u8(r, 5), 13);
        QCOMPARE(ask("Call_KVT").mid(6, 4), QByteArray("\x7f\x00\x00\x09", 4));
        QCOMPARE(m_device->networkRecord().left(4), QByteArray("\x7f\x00\x00\x09", 4));
    }

    void otherDatagramsAreIgnored() { QVERIFY(ask("hello", 200).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestSimDiscovery)
#include "tst_sim_discovery.moc"
