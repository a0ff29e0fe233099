// Every exchange of the stand-in device, spoken by a raw client: the bytes
// of each reply against the protocol tables, and the state each request
// changes.

#include <QSignalSpy>
#include <QtTest>

#include "SimClient.h"
#include "sim/Scene.h"

using namespace simtest;
using kvtsim::Device;

// Each test slot gets a fresh Device and a connected RawClient from init(), and both are torn down
// in cleanup(). The helpers below wrap the block transfers and the write/read exchanges that the
// tests share.
class TestSimProtocol : public QObject {
    Q_OBJECT
    std::unique_ptr<Device> m_device;
    // Declared after m_device, so even on implicit destruction the connection goes before the
    // device it talks to.
    std::unique_ptr<RawClient> m_client;

    void startDevice(kvtsim::Options o = testOptions()) {
        // The old client is dropped before the old device is replaced, so it never outlives the
        // device it is connected to.
        m_client.reset();
        m_device = std::make_unique<Device>(o);
        QString error;
        // A failure is recorded, but QVERIFY2 returns only from this helper; the calling test
        // keeps running.
        QVERIFY2(m_device->start(&error), qPrintable(error));
        m_client = std::make_unique<RawClient>(m_device->tcpPort());
        QVERIFY(m_client->connected());
    }

    // A block download of command 107 or 171: the first reply's length, then block by block.
    QByteArray download(int cmd, int* blocksOut = nullptr) {
        RawClient& c = *m_client;
        // Every block reply is 1040 bytes: a 16-byte header, then 1024 data bytes. Block 0 also
        // carries the total length.
        QByteArray first = c.request(blockRequest(cmd, 0), 1040);
        if (first.size() != 1040 || u8(first, 3) != cmd) return {};
        // Command 107 gives a 16-bit length in bytes 5-6. Command 171 gives 24 bits in bytes 4-6,
        // so be32 from byte 3 is masked down to those 3 bytes. Example: 380944 gives 380944 / 1024
        // + 1 = 373 blocks.
        const int total = cmd == 107 ? be16(first, 5) : static_cast<int>(be32(first, 3) & 0xFFFFFF);
        // The +1 applies even to an exact multiple of 1024, so a length of 9216 asks for a 10th
        // block.
        const int blocks = total / 1024 + 1;
        QByteArray data = first.mid(16);
        for (int b = 1; b < blocks; ++b) {
            const QByteArray r = c.request(blockRequest(cmd, b), 1040);
            // Every later block must echo the command and carry its own block number in bytes
            // 12-13; any mismatch returns an empty result.
            if (r.size() != 1040 || u8(r, 3) != cmd || be16(r, 12) != b) return {};
            data += r.mid(16);
        }
        if (blocksOut) *blocksOut = blocks;
        // The last block is padded to 1024 bytes, so the data is cut back to the announced length.
        return data.left(total);
    }

    // A block upload: every frame acknowledged; returns the result character.
    char upload(int cmd, const QByteArray& payload) {
        RawClient& c = *m_client;
        const int total = static_cast<int>(payload.size());
        // Same block rule as download: 9216 bytes go as 10 frames, the last with an empty payload.
        const int blocks = total / 1024 + 1;
        for (int b = 0; b < blocks; ++b) {
            // The length is spread over bytes 4-6 and the block number over bytes 12-13. For
            // 100000 the length bytes are 01 86 A0.
            QByteArray f = frame(cmd,
                                 {{4, total >> 16},
                                  {5, (total >> 8) & 0xFF},
                                  {6, total & 0xFF},
                                  {12, b >> 8},
                                  {13, b & 0xFF}},
                                 payload.mid(b * 1024, 1024));
            const QByteArray ack = c.request(f, 16);
            // 'A' and 'R' are local markers for a bad acknowledgement or a bad result frame, kept
            // apart from the device's own result characters '0' and '1'.
            if (ack.size() != 16 || u8(ack, 2) != 6 || u8(ack, 3) != cmd) return 'A';
        }
        // The result comes only after the last block's acknowledgement, as a separate 16-byte
        // frame.
        const QByteArray result = c.read(16);
        if (result.size() != 16 || u8(result, 3) != cmd) return 'R';
        return result.at(6);
    }

    // A write of the settings commands: acknowledgement, then the result character.
    char write(int cmd, int byte6, const QByteArray& data,
               const QList<std::pair<int, int>>& extra = {}) {
        QByteArray f = frame(cmd, {{6, byte6}}, data);
        // Overrides go in after the frame is built. For example, the password change puts the new
        // length in byte 8.
        for (const auto& [at, v] : extra) f[at] = static_cast<char>(v);
        const QByteArray ack = m_client->request(f, 16);
        // 'A' means the acknowledgement was too short, was not a 6, or echoed another command.
        if (ack.size() != 16 || u8(ack, 2) != 6 || u8(ack, 3) != cmd) return 'A';
        // The result comes as a reply of its own.
        if (!m_client->buffer.isEmpty()) return 'J';
        // 'J' above means bytes were already buffered after the 16-byte acknowledgement, i.e. the
        // result arrived joined to it. Here a missing or foreign result gives 'R'.
        const QByteArray result = m_client->read(16);
        return result.size() == 16 && u8(result, 3) == cmd ? result.at(6) : 'R';
    }

    QByteArray readData(int cmd, int byte6 = 0) {
        const QByteArray r = m_client->request(frame(cmd, {{6, byte6}}), 1040);
        // Read commands answer with 16 header bytes plus 1024 data bytes; anything else gives an
        // empty array, so the caller's comparison fails.
        if (r.size() != 1040 || u8(r, 2) != 6 || u8(r, 3) != cmd) return {};
        return r.mid(16);
    }

private Q_SLOTS:
    // A fresh device per test; tests that need other Options call startDevice again, which
    // replaces this one.
    void init() { startDevice(); }
    void cleanup() {
        m_client.reset();
        m_device.reset();
    }

    void loginAcceptedAndRefused() {
        // Command 119 is the login, with the password length in byte 6. A wrong password must not
        // be acknowledged with 6 in byte 2, but must still echo the command.
        QByteArray r = m_client->request(frame(119, {{6, 4}}, "9999"), 16);
        QCOMPARE(r.size(), 16);
        QVERIFY(u8(r, 2) != 6);
        QCOMPARE(u8(r, 3), 119);
        r = m_client->request(frame(119, {{6, 4}}, "1234"), 16);
        // 0x77 is 119: header "BF", acknowledgement 6, then the command.
        QCOMPARE(r.left(4), QByteArray("BF\x06\x77", 4));
        QCOMPARE(u8(r, 4), 128);  // SD card
        QCOMPARE(u8(r, 5), 17);   // MJPEG
    }

    // With H.264 video and no SD card, bytes 5 and 4 change from 17 and 128 to 51 and 0.
    void loginReportsVideoAndSd() {
        kvtsim::Options o = testOptions();
        o.video = kvtsim::Options::Video::H264;
        o.sd = false;
        o.password = "abc";
        startDevice(o);
        const QByteArray r = m_client->request(frame(119, {{6, 3}}, "abc"), 16);
        QCOMPARE(u8(r, 2), 6);
        QCOMPARE(u8(r, 4), 0);
        QCOMPARE(u8(r, 5), 51);
    }

    // With requireLogin, a network read (115) is refused before login, while the keep-alive (128)
    // is still answered; after login the same read returns data.
    void requireLoginRefusesFirst() {
        kvtsim::Options o = testOptions();
        o.requireLogin = true;
        startDevice(o);
        QByteArray r = m_client->request(frame(115), 16);
        QVERIFY(u8(r, 2) != 6);
        r = m_client->request(frame(128, {{4, 'K'}, {5, 'A'}}, {}, true), 16);
        QCOMPARE(u8(r, 2), 6);
        QVERIFY(m_client->login("1234"));
        QVERIFY(!readData(115).isEmpty());
    }

    void keepAlive() {
        // Keep-alive: 'K' and 'A' in bytes 4-5, answered with a plain 16-byte acknowledgement.
        const QByteArray r = m_client->request(frame(128, {{4, 'K'}, {5, 'A'}}, {}, true), 16);
        QCOMPARE(r.size(), 16);
        QCOMPARE(u8(r, 2), 6);
        QCOMPARE(u8(r, 3), 128);
    }

    void setupDownload() {
        const QByteArray first = m_client->request(blockRequest(107, 0), 1040);
        QCOMPARE(first.size(), 1040);
        QCOMPARE(u8(first, 3), 107);
        // Byte 4 is 0 and bytes 5-6 hold the setup image length of 9144; the image itself starts
        // with "KVT1".
        QCOMPARE(u8(first, 4), 0);
        QCOMPARE(be16(first, 5), 9144);
        QCOMPARE(first.mid(16, 4), QByteArray("KVT1"));
        int blocks = 0;
        const QByteArray image = download(107, &blocks);
        QCOMPARE(blocks, 9);  // 9144 / 1024 + 1
        QCOMPARE(image, m_device->setupImage());
        QCOMPARE(be16(image, 256), 8120);
    }

    void setupUploadThenDownload() {
        QByteArray image = m_device->setupImage();
        // Alarm area 2 of setup 1 on, with a triangle.
        const int at = 1024 + 774;
        // At the slot: byte +1 switches the area on and byte +3 is the point count (3). Big-endian
        // x,y pairs follow from +4.
        image[at + 1] = 1;
        image[at + 3] = 3;
        const QList<int> pts = {10, 10, 200, 10, 100, 150};
        for (int i = 0; i < pts.size(); ++i) {
            image[at + 4 + 2 * i] = static_cast<char>(pts[i] >> 8);
            image[at + 5 + 2 * i] = static_cast<char>(pts[i] & 0xFF);
        }
        image[9] = 99;  // another build time: the device keeps the bytes as sent
        QCOMPARE(upload(83, image), '0');
        QCOMPARE(m_device->setupImage(), image);
        QCOMPARE(download(107), image);
    }

    void setupUploadOfExactBlockMultiple() {
        // 9216 bytes = 9 blocks exactly: 10 frames go, the last one all zeros.
        QByteArray image = m_device->setupImage();
        // Pads the image with zero bytes up to 9216, an exact multiple of 1024.
        image.append(QByteArray(9216 - image.size(), '\0'));
        QCOMPARE(upload(83, image), '0');
        QCOMPARE(m_device->setupImage().size(), 9216);
    }

    void setupUploadRejected() {
        const QByteArray before = m_device->setupImage();
        QByteArray image = before;
        image[5252] = 'X';  // no global tag
        // A rejected image gets result '1' and leaves the stored image unchanged.
        QCOMPARE(upload(83, image), '1');
        QCOMPARE(m_device->setupImage(), before);
    }

    void uploadOutOfOrderRefused() {
        // Block 3 with a length of 0x23B8 = 9144, sent before any block 0. The device echoes 83
        // but does not acknowledge.
        const QByteArray ack = m_client->request(frame(83, {{5, 0x23}, {6, 0xB8}, {13, 3}}), 16);
        QCOMPARE(u8(ack, 3), 83);
        QVERIFY(u8(ack, 2) != 6);
    }

    void networkWriteThenRead() {
        // Network read (115): 1024 bytes whose first 24 mirror the first 24 of a written record.
        QByteArray before = readData(115);
        QCOMPARE(before.size(), 1024);
        QCOMPARE(before.left(4), QByteArray("\x7f\x00\x00\x01", 4));  // reachable where it listens
        QCOMPARE(be16(before, 18), m_device->tcpPort());
        QCOMPARE(before.mid(24, 6), QByteArray("\x02\x4b\x56\x54\x00\x01", 6));
        // Before the write, byte 32 is 10 and byte 34 is 3. The sent record changes them to 60
        // (0x3c) and 1.
        QCOMPARE(u8(before, 32), 10);
        QCOMPARE(u8(before, 34), 3);
        // 28 bytes: address, mask, gateway, remote address, remote port, ports 1-3,
        // DHCP, dark switching, streaming time, LAN use
        const QByteArray sent = QByteArray::fromHex(
            "7f000002ffff0000 7f000001 7f000003 1f90 0051 0016 0017 01 01 3c 01");
        QCOMPARE(sent.size(), 28);
        // Byte 6 says 29 while the payload is the 28 bytes above; the same pairing appears in the
        // persistence test.
        QCOMPARE(write(114, 29, sent), '0');
        const QByteArray after = readData(115);
        QCOMPARE(after.left(24), sent.left(24));
        QCOMPARE(after.mid(24, 6), before.mid(24, 6));  // the MAC stays the device's
        // Bytes 30-32 and 34 come from the sent record's tail, 01 01 3c 01; byte 33 is skipped
        // because it is not taken from the sent record.
        QCOMPARE(u8(after, 30), 1);
        QCOMPARE(u8(after, 31), 1);
        QCOMPARE(u8(after, 32), 60);
        QCOMPARE(u8(after, 33), u8(before, 33));  // link state is the device's
        QCOMPARE(u8(after, 34), 1);
    }

    void streamingMonitoringNtpRoundTrips() {
        // Streaming settings: read with 161 and written with 160, where byte 6 = 242. The three
        // changed bytes must come back exactly.
        QByteArray streaming = readData(161);
        QCOMPARE(u8(streaming, 0), 1);
        QCOMPARE(u8(streaming, 232), 10);
        streaming[51] = 1;
        streaming[240] = 7;
        streaming[241] = 2;
        QCOMPARE(write(160, 242, streaming), '0');
        QCOMPARE(readData(161), streaming);

        const QByteArray monitoring = QByteArray::fromHex("7f0000057f00000609");
        // Monitoring: 9 bytes written with 116 and read back with 117, followed by 1015 zero
        // bytes.
        QCOMPARE(write(116, 9, monitoring), '0');
        QCOMPARE(readData(117).left(9), monitoring);
        QCOMPARE(readData(117).mid(9), QByteArray(1015, '\0'));

        QByteArray ntp(103, '\0');
        ntp[4] = 24;
        ntp[5] = static_cast<char>(152);
        ntp[6] = 1;
        ntp.replace(7, 12, "ptb.time.one");
        // NTP record: 103 bytes written with 112. It must match both the 113 read and the device's
        // stored record.
        QCOMPARE(write(112, 103, ntp), '0');
        QCOMPARE(readData(113).left(103), ntp);
        QCOMPARE(m_device->ntpRecord(), ntp);
    }

    void timeAndClock() {
        // Time read (118): byte 0 is the year modulo 100, then month, day, hour, minute and second
        // in local time.
        QByteArray t = readData(118);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(u8(t, 0), now.date().year() % 100);
        QCOMPARE(u8(t, 1), now.date().month());
        // Clock frame: 2016-12-10 15:34:56 UTC, a Saturday, bias -60.
        const QByteArray clock = frame(122, {{6, 16},
                                             {8, 16},
                                             {9, 12},
                                             {10, 6},
                                             {11, 10},
                                             {12, 15},
                                             {13, 34},
                                             {14, 56},
                                             {15, 0xFF},
                                             {16, 0xFF},
                                             {17, 0xFF},
                                             {18, 0xC4},
                                             {19, 1}});
        const QByteArray r = m_client->request(clock, 16);
        QCOMPARE(u8(r, 3), 122);
        t = readData(118);
        const QDateTime expected =
            QDateTime(QDate(2016, 12, 10), QTime(15, 34, 56), Qt::UTC).toLocalTime();
        QCOMPARE(u8(t, 0), 16);
        QCOMPARE(u8(t, 1), expected.date().month());
        QCOMPARE(u8(t, 2), expected.date().day());
        QCOMPARE(u8(t, 3), expected.time().hour());
        QCOMPARE(u8(t, 4), expected.time().minute());
        // The seconds may have moved on by up to 2 between the clock write and this read.
        QVERIFY(u8(t, 5) - 56 <= 2);
    }

    void firmwareVersionAndUpload() {
        QByteArray v = readData(121);
        QCOMPARE(v.left(3), QByteArray("KVT"));
        QCOMPARE(v.mid(15, 5).size(), 5);
        // Version read (121): "KVT" at offset 0, five version characters at 15, and 20 in byte 20.
        QCOMPARE(u8(v, 20), 20);

        QByteArray image(2048, 'x');
        image.replace(0, 3, "KVT");
        image.replace(15, 5, "4.0.1");
        image[39] = 0;  // not stamped: the device stamps it
        QCOMPARE(upload(96, image), '0');
        QCOMPARE(m_device->firmwareImage(), image);
        v = readData(121);
        QCOMPARE(v.mid(15, 5), QByteArray("4.0.1"));
        // After the upload the device has put 1 in byte 39 and the current year modulo 100 in byte
        // 42, while the stored firmware image keeps the bytes as sent.
        QCOMPARE(u8(v, 39), 1);
        QCOMPARE(u8(v, 42), QDate::currentDate().year() % 100);

        QByteArray bad(100, 'y');
        // 100 bytes without "KVT" at the start are refused with '1', and the earlier image stays.
        QCOMPARE(upload(96, bad), '1');
        QCOMPARE(m_device->firmwareImage(), image);
    }

    void firmwareLengthInThreeBytes() {
        // 100000 bytes: length bytes 01 86 A0, 98 blocks.
        QByteArray image(100000, '\0');
        image.replace(0, 3, "KVT");
        QCOMPARE(upload(96, image), '0');
        // The full 24-bit length was honoured: all 98 blocks arrived and were joined in order.
        QCOMPARE(m_device->firmwareImage().size(), 100000);
    }

    void temperature() {
        const QByteArray r = m_client->request(frame(165, {{6, 16}}), 1040);
        QCOMPARE(r.size(), 1040);
        QCOMPARE(u8(r, 3), 165);
        // Temperature (165): byte 16 must lie between 30 and 60 inclusive.
        QVERIFY(u8(r, 16) >= 30 && u8(r, 16) <= 60);
    }

    void countersDownloadAndClear() {
        int blocks = 0;
        const QByteArray data = download(171, &blocks);
        QCOMPARE(blocks, 373);
        // 380944 bytes: four counters of 95232 bytes each (31 * 96 slots of 32 bytes), then 16
        // bytes of trailer.
        QCOMPARE(data.size(), 380944);
        QCOMPARE(data, m_device->counterData());
        const QDate today = QDate::currentDate();
        // In the trailer, byte 380928 is the current month (month A) and byte 380936 the previous
        // one (month B).
        QCOMPARE(u8(data, 380928), today.month());
        QCOMPARE(u8(data, 380936), today.addMonths(-1).month());
        // Month B, counter 1, setup 1, day 1, 00:00: marked with 240 + month B.
        QCOMPARE(u8(data, 16 + 3), 240 + today.addMonths(-1).month());
        qint64 counted = 0;
        for (int slot = 0; slot < 31 * 96; ++slot)
            counted += u8(data, slot * 32 + 16) | (u8(data, slot * 32 + 17) << 8);
        QVERIFY(counted > 0);

        // Counter clear (172), followed by a fresh download of all 373 blocks.
        const QByteArray r = m_client->request(frame(172, {{6, 16}}), 16);
        QCOMPARE(u8(r, 3), 172);
        const QByteArray cleared = download(171);
        for (int c = 0; c < 4; ++c)
            for (int slot = 0; slot < 31 * 96; ++slot)
                for (int half = 0; half < 4; ++half) {
                    // Each slot holds four 8-byte quarters. Bytes 0-1 and 4-5 of every quarter
                    // must be zero after the clear; the other bytes, such as the month marker at
                    // +3, are not checked.
                    const int o = c * 95232 + slot * 32 + half * 8;
                    QCOMPARE(u8(cleared, o) | u8(cleared, o + 1) | u8(cleared, o + 4) |
                                 u8(cleared, o + 5),
                             0);
                }
    }

    void eventLog_data() {
        // Each row pairs the raw event-log request with the month its records must carry.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("month");
        QTest::newRow("March") << QByteArray("GETLO03") << 3;
        // For October and December the tens place is the raw byte 1 followed by an ASCII ones
        // digit; March uses two ASCII digits.
        QTest::newRow("October") << QByteArray(
                                        "GETLO\x01"
                                        "0",
                                        7)
                                 << 10;
        QTest::newRow("December") << QByteArray(
                                         "GETLO\x01"
                                         "2",
                                         7)
                                  << 12;
    }
    void eventLog() {
        QFETCH(QByteArray, request);
        QFETCH(int, month);
        const QByteArray head = m_client->request(request, 3);
        QCOMPARE(head.size(), 3);
        // The reply starts with a 3-byte big-endian length, followed by that many bytes of 16-byte
        // records.
        const int length = (u8(head, 0) << 16) | (u8(head, 1) << 8) | u8(head, 2);
        QCOMPARE(length % 16, 0);
        const QByteArray records = m_client->read(length, 5000);
        QCOMPARE(records, m_device->eventLog(month));
        for (int n = 0; n < length / 16; ++n) {
            const QByteArray r = records.mid(n * 16, 16);
            if (u8(r, 0) == 255) continue;                  // empty record
            if (u8(r, 6) == 9 && u8(r, 14) == 6) continue;  // buffer full
            // A real record carries the asked month in byte 1, a day from 1 to 31 in byte 2, and
            // zeros in bytes 6 and 14.
            QCOMPARE(u8(r, 1), month);
            QCOMPARE(u8(r, 6), 0);
            QCOMPARE(u8(r, 14), 0);
            QVERIFY(u8(r, 2) >= 1 && u8(r, 2) <= 31);
        }
    }

    void eventLogHasEmptyAndFullMonths() {
        int full = 0, empties = 0;
        for (int m = 1; m <= 12; ++m) {
            const QByteArray recs = m_device->eventLog(m);
            for (int n = 0; n < recs.size() / 16; ++n) empties += u8(recs, n * 16) == 255;
            // A full month has 4096 records and ends with a buffer-full record. Size - 10 is byte
            // 6 of the last record and size - 2 is its byte 14, which must be 9 and 6.
            if (recs.size() == 4096 * 16 && u8(recs, recs.size() - 10) == 9 &&
                u8(recs, recs.size() - 2) == 6)
                ++full;
        }
        QCOMPARE(full, 1);
        // Counted over all twelve months together; each empty record starts with 255.
        QVERIFY(empties >= 2);
    }

    void eventLogBadMonth() {
        // A month outside 1-12 is answered with three zero bytes, i.e. a length of 0.
        QCOMPARE(m_client->request(QByteArray("GETLO13"), 3), QByteArray(3, '\0'));
        QCOMPARE(m_client->request(QByteArray("GETLO10"), 3), QByteArray(3, '\0'));  // "1" is not 1
    }

    void sdTableAndPictures() {
        m_client->send("SDDAT");
        // 240004 bytes: 7500 slots of 32 bytes, then 4 trailer bytes.
        const QByteArray db = m_client->read(240004, 5000);
        QCOMPARE(db.size(), 240004);
        QCOMPARE(db, m_device->sdDatabase());
        // Bytes 240001-240003 give a picture number p = a * 3000 + b * 100 + c. Each slot has four
        // pictures, so the oldest slot is p / 4.
        const int p = u8(db, 240001) * 3000 + u8(db, 240002) * 100 + u8(db, 240003);
        const int oldest = p / 4;
        QVERIFY(u8(db, oldest * 32) < 100);
        // Chronological from the oldest slot on, wrapping past 7499.
        int events = 0, years = 0, lastYear = -1;
        qint64 last = 0;
        for (int i = 0; i < 7500; ++i) {
            const int s = (oldest + i) % 7500;
            // A slot's byte 0 is its year; 100 or more marks an empty slot, which ends the walk.
            const int y = u8(db, s * 32);
            if (y >= 100) break;
            // Mixed-radix time key (year, month, day, hour, minute, second), so keys must never
            // decrease along the ring.
            const qint64 key =
                ((((qint64(y) * 13 + u8(db, s * 32 + 1)) * 32 + u8(db, s * 32 + 2)) * 24 +
                  u8(db, s * 32 + 3)) *
                     60 +
                 u8(db, s * 32 + 4)) *
                    60 +
                u8(db, s * 32 + 5);
            QVERIFY(key >= last);
            last = key;
            years += y != lastYear;
            lastYear = y;
            ++events;
        }
        QVERIFY(events >= 300);
        if (QDate::currentDate().dayOfYear() > 2) QCOMPARE(years, 2);  // last year and this one
        QVERIFY(u8(db, 7499 * 32) < 100 && u8(db, 0) < 100);           // the ring wraps
        // ... in the middle of a day.
        QCOMPARE(db.mid(7499 * 32, 3), db.mid(0, 3));

        // The four pictures of the oldest event, by their six digits.
        for (int k = 0; k < 4; ++k) {
            // Example: picture 4567 is sent as "01" "15" "67": 4567 / 3000 = 1, 1567 / 100 = 15,
            // and 4567 % 100 = 67.
            const int number = oldest * 4 + k;
            const QByteArray req = "GETSD" +
                                   QByteArray::number(number / 3000).rightJustified(2, '0') +
                                   QByteArray::number(number % 3000 / 100).rightJustified(2, '0') +
                                   QByteArray::number(number % 100).rightJustified(2, '0');
            m_client->send(req);
            const QByteArray pic = m_client->picture();
            QCOMPARE(pic.mid(6, 4), QByteArray("JPEG"));
            // Bytes 10-13 hold the picture's whole length big-endian, and the picture ends with FF
            // D9.
            QCOMPARE(simtest::be32(pic, 10), quint32(pic.size()));
            QCOMPARE(pic.right(2), QByteArray("\xff\xd9"));
            QCOMPARE(decodeJpeg(pic), std::make_pair(720, 576));
        }
        // An empty slot has no picture.
        const int empty = (oldest + events) % 7500 * 4;
        m_client->send("GETSD" + QByteArray::number(empty / 3000).rightJustified(2, '0') +
                       QByteArray::number(empty % 3000 / 100).rightJustified(2, '0') +
                       QByteArray::number(empty % 100).rightJustified(2, '0'));
        QVERIFY(m_client->collect(200).isEmpty());
    }

    void livePictures() {
        quint32 lastSequence = 0;
        for (int i = 0; i < 3; ++i) {
            m_client->send("Pic1");
            const QByteArray pic = m_client->picture();
            QCOMPARE(u8(pic, 0), 0xFF);
            QCOMPARE(u8(pic, 1), 0xD8);
            QCOMPARE(pic.mid(6, 4), QByteArray("JPEG"));
            QCOMPARE(simtest::be32(pic, 10), quint32(pic.size()));
            QCOMPARE(pic.right(2), QByteArray("\xff\xd9"));
            QList<Element> elements;
            QVERIFY(parseElements(pic, &elements));
            QCOMPARE(decodeJpeg(pic), std::make_pair(720, 576));
            // Each request gets a newer frame than the last.
            const quint32 sequence = simtest::be32(pic, 20);
            if (i > 0) QVERIFY(sequence > lastSequence);
            lastSequence = sequence;
        }
    }

    void cameraScan() {
        // 0x81 is 129, the camera scan command, here with the text "START" after the header.
        QByteArray r = m_client->request(QByteArray("BF\x00\x81START", 9), 16);
        QCOMPARE(u8(r, 2), 6);
        QCOMPARE(u8(r, 3), 129);
        QTest::qWait(350);  // the scan of the test options is 300 ms long
        // The STOP reply is 186 bytes: 6 header bytes, then 10 entries of 18 bytes.
        r = m_client->request(QByteArray("BF\x00\x81STOP", 8), 186);
        QCOMPARE(r.size(), 186);
        QCOMPARE(r.left(3), QByteArray("KVT"));
        QCOMPARE(u8(r, 5), 13);
        int valid = 0;
        for (int i = 0; i < 10; ++i) {
            const QByteArray e = r.mid(6 + 18 * i, 18);
            // An entry counts while its byte 0 is nonzero and its byte 17 is 13; byte 16 must then
            // lie between 1 and 3.
            if (u8(e, 0) == 0 || u8(e, 17) != 13) break;
            QVERIFY(u8(e, 16) >= 1 && u8(e, 16) <= 3);
            ++valid;
        }
        QCOMPARE(valid, 3);
        QCOMPARE(u8(r, 6 + 36) | (u8(r, 7 + 36) << 8), 4660);  // number low byte first
    }

    void cameraScanStoppedEarlyFindsFewer() {
        kvtsim::Options o = testOptions();
        // A 60-second scan stopped at once: the first entry's byte 0 is 0, so nothing was found.
        o.cameraScanMs = 60000;
        startDevice(o);
        m_client->request(QByteArray("BF\x00\x81START", 9), 16);
        const QByteArray r = m_client->request(QByteArray("BF\x00\x81STOP", 8), 186);
        QCOMPARE(r.size(), 186);
        QCOMPARE(u8(r, 6), 0);
    }

    void manualEventAndPresetTestHaveNoReply() {
        QSignalSpy served(m_device.get(), &Device::requestServed);
        // Manual event (175): the device's count must reach 4. Polling is used because the command
        // sends no reply.
        m_client->send(frame(175, {{4, 4}, {5, 4}, {6, 250}}));
        QVERIFY(spin([&] { return m_device->manualEvents() == 4; }, 2000));
        // Preset command (174): byte 4 = 1 and byte 7 = 42 must show up as "dome 2, preset 42" in
        // a requestServed line, with no bytes sent back within 150 ms.
        m_client->send(frame(174, {{4, 1}, {7, 42}}));
        QVERIFY(m_client->collect(150).isEmpty());
        bool preset = false;
        for (const auto& args : served)
            preset |= args.at(0).toString().contains(u"dome 2, preset 42");
        QVERIFY(preset);
        // The same command with bytes 4-5 left at zero brings the manual events back to 0.
        m_client->send(frame(175, {{6, 250}}));
        QVERIFY(spin([&] { return m_device->manualEvents() == 0; }, 2000));
    }

    void resetIsAnswered() {
        const QByteArray r = m_client->request(frame(191, {{4, 251}, {6, 16}}), 16);
        QCOMPARE(u8(r, 3), 191);
    }

    void passwordChange() {
        // Builds the 20-byte change record (new password at 0, old at 10), with the old length in
        // byte 6 and the new length in byte 8.
        auto change = [&](const QByteArray& old, const QByteArray& fresh) {
            QByteArray data(20, '\0');
            data.replace(0, fresh.size(), fresh);
            data.replace(10, old.size(), old);
            return write(120, static_cast<int>(old.size()), data,
                         {{8, static_cast<int>(fresh.size())}});
        };
        QCOMPARE(change("wrong", "new1"), '1');
        QCOMPARE(m_device->password(), QByteArray("1234"));
        QCOMPARE(change("1234", "abcdefghij"), '0');
        QCOMPARE(m_device->password(), QByteArray("abcdefghij"));
        // "master" is taken as the old password even after the password has changed twice.
        QCOMPARE(change("master", "xyz"), '0');
        QCOMPARE(m_device->password(), QByteArray("xyz"));
        QVERIFY(!m_client->login("1234"));
        QVERIFY(m_client->login("xyz"));
    }

    void requestsInOneWriteAreServedInTurn() {
        // Header-only requests followed by their 1024 zero bytes and others
        // without them, all in one write.
        QByteArray batch = frame(128, {{4, 'K'}, {5, 'A'}}, {}, true) + frame(115) +
                           frame(165, {{6, 16}}) + QByteArray("BF\x00\x81START", 9);
        // 16 + 1040 + 1040 + 16 = 2112 bytes. The offsets below pick out each reply's command byte
        // in the order the requests were sent.
        const QByteArray r = m_client->request(batch, 16 + 1040 + 1040 + 16);
        QCOMPARE(u8(r, 3), 128);
        QCOMPARE(u8(r, 16 + 3), 115);
        QCOMPARE(u8(r, 16 + 1040 + 3), 165);
        QCOMPARE(u8(r, 16 + 2080 + 3), 129);
    }

    void liveEventsWriteTheLog() {
        kvtsim::Options o = testOptions();
        // sceneEvents lets the scene's objects drive the areas, the log and the SD table live.
        o.sceneEvents = true;
        startDevice(o);
        // Alarm area 2 of setup 1 over the whole plane: some object is always inside.
        QByteArray image = m_device->setupImage();
        const int at = 1024 + 774;
        image[at + 1] = 1;
        // Four corners, (0,0) to (799,599), cover the whole plane.
        image[at + 3] = 4;
        const QList<int> pts = {0, 0, 799, 0, 799, 599, 0, 599};
        for (int i = 0; i < pts.size(); ++i) {
            image[at + 4 + 2 * i] = static_cast<char>(pts[i] >> 8);
            image[at + 5 + 2 * i] = static_cast<char>(pts[i] & 0xFF);
        }
        QCOMPARE(upload(83, image), '0');
        // Bit value 2 is area 2's event bit, polled for up to 3 s.
        QVERIFY(spin([&] { return (m_device->eventBits() & 2) != 0; }, 3000));
        const QByteArray recs = m_device->eventLog(QDate::currentDate().month());
        bool areaOn = false, programmed = false;
        for (int n = 0; n < recs.size() / 16; ++n) {
            // Log bytes 7-8 must show 34 with 1 for the area, and some record must have 144 in
            // byte 7.
            areaOn |= u8(recs, n * 16 + 7) == 34 && u8(recs, n * 16 + 8) == 1;
            programmed |= u8(recs, n * 16 + 7) == 144;
        }
        QVERIFY(areaOn);
        QVERIFY(programmed);
        // The alarm that started from quiet at the first scene step is on the SD card.
        const QByteArray db = m_device->sdDatabase();
        int events = 0;
        for (int slot = 0; slot < 7500; ++slot) events += u8(db, slot * 32) < 100;
        // 360 events in the SD table before the upload, plus the one alarm.
        QCOMPARE(events, 360 + 1);
        // The live picture's status element shows the bit.
        m_client->send("Pic1");
        QList<Element> elements;
        QVERIFY(parseElements(m_client->picture(), &elements));
        bool status = false;
        for (const auto& e : elements)
            if (e.type == 0x0A) status = u8(e.bytes, 3) & 2;
        QVERIFY(status);
    }

    void crossingAZoneCounts() {
        kvtsim::Options o = testOptions();
        o.sceneEvents = true;
        startDevice(o);
        // A square zone just ahead of a walker, its arrow pointing right: the
        // walker going right counts in, the one going left out.
        const kvtsim::Scene scene;
        QPoint at;
        int expectIn = 0;
        // The object's position is predicted 700 ms ahead, to leave time for the upload to land
        // before the walker reaches the zone.
        const QDateTime crossing = QDateTime::currentDateTime().addMSecs(700);
        for (const auto& obj : scene.objectsAt(crossing.toMSecsSinceEpoch())) {
            const QPoint p = kvtsim::Scene::toPlane(obj.centre);
            if ((obj.id == 1 || obj.id == 4) && p.x() > 100 && p.x() < 700) {
                at = p;
                // Walker 1 is expected to add to the "in" count and walker 4 to the "out" count.
                expectIn = obj.id == 1;
                break;
            }
        }
        if (at.isNull()) QSKIP("both walkers are near the edge of the picture just now");
        QByteArray image = m_device->setupImage();
        const int g = 5252;
        // The global block starts at 5252. Byte 1416 switches counter 1 on, and four corners
        // follow from 1417, each as big-endian x and y.
        image[g + 1416] = 1;  // counter 1 of setup 1
        const QList<QPoint> corners = {at + QPoint(-40, -40), at + QPoint(40, -40),
                                       at + QPoint(40, 40), at + QPoint(-40, 40)};
        for (int k = 0; k < 4; ++k) {
            const int o4 = g + 1417 + 4 * k;
            image[o4] = static_cast<char>(corners[k].x() >> 8);
            image[o4 + 1] = static_cast<char>(corners[k].x() & 0xFF);
            image[o4 + 2] = static_cast<char>(corners[k].y() >> 8);
            image[o4 + 3] = static_cast<char>(corners[k].y() & 0xFF);
        }
        // Month A, counter 1, setup 1: the sum of in (or out) over the month.
        auto total = [&] {
            const QByteArray d = m_device->counterData();
            const int month = u8(d, 380928);
            int sum = 0;
            for (int slot = 0; slot < 31 * 96; ++slot) {
                const int e = slot * 32;
                // Only quarters whose marker byte 3 equals 240 + month A count; "in" is in byte 0
                // and "out" in byte 4.
                if (u8(d, e + 3) == 240 + month) sum += expectIn ? u8(d, e) : u8(d, e + 4);
            }
            return sum;
        };
        const int before = total();
        QCOMPARE(upload(83, image), '0');
        // If the upload ended after the predicted moment, the crossing could already have passed
        // unseen.
        QVERIFY(QDateTime::currentDateTime() < crossing);
        QVERIFY(spin([&] { return total() > before; }, 3000));
    }

    void eachRequestGivesOneLine() {
        QSignalSpy served(m_device.get(), &Device::requestServed);
        m_client->request(frame(115), 1040);
        m_client->request(frame(117), 1040);
        QVERIFY(spin([&] { return served.size() >= 2; }, 1000));
        // Exactly one requestServed line per request; the first names the network read.
        QCOMPARE(served.size(), 2);
        QVERIFY(served.at(0).at(0).toString().contains(u"network read (115)"));
    }
};

QTEST_GUILESS_MAIN(TestSimProtocol)
#include "tst_sim_protocol.moc"
