// The stand-in device's failure modes do what they say, and stop when cleared.

#include <QtTest>

#include "SimClient.h"

using namespace simtest;
using kvtsim::Device;

using namespace Qt::StringLiterals;

class TestSimFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<Device> m_device;
    std::unique_ptr<RawClient> m_client;

    void fault(const QString& text) {
        QString error;
        QVERIFY2(m_device->addFault(text, &error), qPrintable(error));
    }

private Q_SLOTS:
    void init() {
        m_device = std::make_unique<Device>(testOptions());
        QVERIFY(m_device->start());
        m_client = std::make_unique<RawClient>(m_device->tcpPort());
        QVERIFY(m_client->connected());
    }
    void cleanup() {
        m_client.reset();
        m_device.reset();
    }

    void badSpecs_data() {
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("unknown")        << u"explode"_s;
        QTest::newRow("no command")     << u"no-reply"_s;
        QTest::newRow("command text")   << u"refuse:abc"_s;
        QTest::newRow("command 256")    << u"wrong-echo:256"_s;
        QTest::newRow("result empty")   << u"result:"_s;
        QTest::newRow("result two")     << u"result:12"_s;
        QTest::newRow("delay negative") << u"delay:-5"_s;
        QTest::newRow("split zero")     << u"split:0"_s;
        QTest::newRow("drop no count")  << u"drop-after"_s;
        QTest::newRow("argument extra") << u"no-keepalive:1"_s;
        QTest::newRow("chaos no seed")  << u"chaos"_s;
        QTest::newRow("chaos negative") << u"chaos:-1"_s;
        QTest::newRow("chaos text")     << u"chaos:x"_s;
        // clang-format on
    }
    void badSpecs() {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!m_device->addFault(text, &error));
        QVERIFY(!error.isEmpty());
    }

    void noReply() {
        fault(u"no-reply:115"_s);
        m_client->send(frame(115));
        QVERIFY(m_client->collect(200).isEmpty());
        QCOMPARE(u8(m_client->request(frame(117), 1040), 3), 117);  // others still answered
        m_device->clearFaults();
        QCOMPARE(m_client->request(frame(115), 1040).size(), 1040);
    }

    void refuse() {
        fault(u"refuse:114"_s);
        const QByteArray before = m_device->networkRecord();
        QByteArray data(28, '\0');
        data[0] = 127;
        data[3] = 9;
        const QByteArray r = m_client->request(frame(114, {{6, 29}}, data), 16);
        QCOMPARE(u8(r, 3), 114);
        QCOMPARE(u8(r, 2), 21);
        QVERIFY(m_client->collect(150).isEmpty());  // and no result follows
        QCOMPARE(m_device->networkRecord(), before);
    }

    void wrongEcho() {
        fault(u"wrong-echo:115"_s);
        const QByteArray r = m_client->request(frame(115), 1040);
        QCOMPARE(u8(r, 2), 6);
        QCOMPARE(u8(r, 3), 116);
    }

    void result() {
        fault(u"result:7"_s);
        const QByteArray before = m_device->monitoringRecord();
        const QByteArray ack = m_client->request(frame(116, {{6, 9}}, QByteArray(9, '\x05')), 16);
        QCOMPARE(u8(ack, 2), 6);
        const QByteArray r = m_client->read(16);
        QCOMPARE(u8(r, 3), 116);
        QCOMPARE(r.at(6), '7');
        QCOMPARE(m_device->monitoringRecord(), before);
    }

    void delay() {
        fault(u"delay:400"_s);
        m_client->send(frame(115));
        QVERIFY(m_client->collect(150).isEmpty());
        QCOMPARE(m_client->read(1040, 3000).size(), 1040);
    }

    void split() {
        fault(u"split:100"_s);
        m_client->reads = 0;
        const QByteArray r = m_client->request(frame(115), 1040);
        QCOMPARE(r.size(), 1040);
        QCOMPARE(u8(r, 3), 115);
        QVERIFY2(m_client->reads >= 3, qPrintable(QString::number(m_client->reads)));
    }

    void dropAfterDownloadBlocks() {
        fault(u"drop-after:2"_s);
        QCOMPARE(m_client->request(blockRequest(107, 0), 1040).size(), 1040);
        QCOMPARE(m_client->request(blockRequest(107, 1), 1040).size(), 1040);
        m_client->send(blockRequest(107, 2));
        QVERIFY(m_client->waitDisconnected(2000));
    }

    void dropAfterUploadBlocks() {
        fault(u"drop-after:1"_s);
        const QByteArray ack = m_client->request(frame(83, {{5, 0x23}, {6, 0xB8}}), 16);
        QCOMPARE(u8(ack, 2), 6);
        m_client->send(frame(83, {{5, 0x23}, {6, 0xB8}, {13, 1}}));
        QVERIFY(m_client->waitDisconnected(2000));
    }

    void garbage() {
        fault(u"garbage:115"_s);
        const QByteArray r = m_client->request(frame(115), 1040);
        QCOMPARE(r.size(), 1040);
        QVERIFY(!(u8(r, 2) == 6 && u8(r, 3) == 115));
    }

    void noKeepAlive() {
        fault(u"no-keepalive"_s);
        m_client->send(frame(128, {{4, 'K'}, {5, 'A'}}, {}, true));
        QVERIFY(m_client->collect(200).isEmpty());
    }

    void badPictureLength() {
        fault(u"bad-pic-length"_s);
        m_client->send("Pic1");
        const QByteArray head = m_client->read(14);
        QCOMPARE(head.mid(6, 4), QByteArray("JPEG"));
        const quint32 announced = be32(head, 10);
        // All that comes ends with the end marker, 16 bytes before the announced length.
        const QByteArray rest = m_client->read(announced - 14, 1000);
        const QByteArray pic = head + rest;
        QCOMPARE(quint32(pic.size()) + 16, announced);
        QCOMPARE(pic.right(2), QByteArray("\xff\xd9"));
    }

    void shortLog() {
        fault(u"short-log"_s);
        const QByteArray head = m_client->request(QByteArray("GETLO05"), 3);
        const int length = (u8(head, 0) << 16) | (u8(head, 1) << 8) | u8(head, 2);
        QCOMPARE(length, m_device->eventLog(5).size());
        QVERIFY(length > 32);
        const QByteArray got = m_client->read(length, 500);
        QCOMPARE(got.size(), length / 2);
    }

    // The login reply's two report bytes: byte 4 (SD card functions, 128) and
    // byte 5 (the video stream, 17 for MJPEG).
    void loginReports_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("sdByte");
        QTest::addColumn<int>("videoByte");
        // clang-format off
        QTest::newRow("none")       << QString()       << 128 << 17;
        QTest::newRow("video-lost") << u"video-lost"_s << 128 << 0;
        QTest::newRow("sd-failed")  << u"sd-failed"_s  << 0   << 17;
        // clang-format on
    }
    void loginReports() {
        QFETCH(QString, fault);
        QFETCH(int, sdByte);
        QFETCH(int, videoByte);
        if (!fault.isEmpty()) this->fault(fault);
        const QByteArray r = m_client->request(frame(119, {{6, 4}}, "1234"), 16);
        QCOMPARE(u8(r, 2), 6);
        QCOMPARE(u8(r, 4), sdByte);
        QCOMPARE(u8(r, 5), videoByte);
    }

    void shortSdTable() {
        fault(u"short-sd-table"_s);
        m_client->send("SDDAT");
        QCOMPARE(m_client->read(240004, 500).size(), 100000);
    }

    void shortSdPicture() {
        fault(u"short-sd-picture"_s);
        const QByteArray db = m_device->sdDatabase();
        const int p = u8(db, 240001) * 3000 + u8(db, 240002) * 100 + u8(db, 240003);
        m_client->send("GETSD" + QByteArray::number(p / 3000).rightJustified(2, '0') +
                       QByteArray::number(p % 3000 / 100).rightJustified(2, '0') +
                       QByteArray::number(p % 100).rightJustified(2, '0'));
        const QByteArray head = m_client->read(14, 2000);
        QCOMPARE(head.mid(6, 4), QByteArray("JPEG"));
        const quint32 announced = be32(head, 10);
        const QByteArray rest = m_client->read(int(announced) - 14, 500);
        QCOMPARE(quint32(head.size() + rest.size()), announced / 2);
    }

    void faultsApplyUntilCleared() {
        fault(u"refuse:115"_s);
        fault(u"no-keepalive"_s);
        QCOMPARE(u8(m_client->request(frame(115), 1040), 2), 21);
        QCOMPARE(u8(m_client->request(frame(115), 1040), 2), 21);
        m_device->clearFaults();
        QCOMPARE(u8(m_client->request(frame(115), 1040), 2), 6);
        QCOMPARE(u8(m_client->request(frame(128, {}, {}, true), 16), 2), 6);
    }
};

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_sim_faults.moc"
