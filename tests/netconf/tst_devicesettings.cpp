// The device's settings records byte for byte, their codes and rules, the
// stream address splitter and builder, camera.txt, NTPServer.ini and the
// camera scan result.

#include <QTemporaryDir>
#include <QTest>

#include "network/CameraList.h"
#include "network/CameraScan.h"
#include "network/DeviceSettings.h"
#include "network/NtpServerFile.h"
#include "network/StreamingRecord.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::network;

namespace {

QByteArray bytes(const Frame& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.size()));
}

// A 1040-byte frame: the header's named bytes, then data bytes at their
// offsets in the data block; everything else 0.
QByteArray frame(int command, int byte6, std::initializer_list<std::pair<int, QByteArray>> data) {
    QByteArray f(1040, '\0');
    f[0] = 'B';
    f[1] = 'F';
    f[3] = char(command);
    f[6] = char(byte6);
    for (const auto& [at, b] : data) f.replace(16 + at, b.size(), b);
    return f;
}

std::array<std::uint8_t, 1024> block(std::initializer_list<std::pair<int, QByteArray>> data) {
    std::array<std::uint8_t, 1024> b{};
    for (const auto& [at, v] : data)
        for (qsizetype i = 0; i < v.size(); ++i) b[std::size_t(at + i)] = std::uint8_t(v[i]);
    return b;
}

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

}  // namespace

Q_DECLARE_METATYPE(quorva::network::LanBoxes)

class TestDeviceSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkFrames();
    void networkRead();
    void streamingTimeOutsideTheListLeavesIt();
    void lanRule_data();
    void lanRule();
    void lanUse_data();
    void lanUse();
    void octetField_data();
    void octetField();
    void monitoringKeepsItsNinthByte();
    void offsetCodes_data();
    void offsetCodes();
    void offsetCodesOutsideTheListLeaveTheSelection();
    void intervalFromByte_data();
    void intervalFromByte();
    void ntpFrame();
    void ntpRead();
    void deviceTime();
    void splitAddress_data();
    void splitAddress();
    void splitRefusesWhatDoesNotFit_data();
    void splitRefusesWhatDoesNotFit();
    void splitNeverRunsPastTheEnd_data();
    void splitNeverRunsPastTheEnd();
    void streamingFrame();
    void streamingFrameWhenOff();
    void streamingRead();
    void composeAddress_data();
    void composeAddress();
    void cameraList();
    void cameraListBounds();
    void ntpFile_data();
    void ntpFile();
    void ntpFileWriteAndRead();
    void scanResult_data();
    void scanResult();
    void scanMessages();
};

// ---- network ------------------------------------------------------------------------

void TestDeviceSettings::networkFrames() {
    QCOMPARE(bytes(networkReadFrame()), frame(115, 29, {}));
    NetworkSettings s;
    s.port1 = 70000;  // sent as FF FF
    s.port2 = 0x1234;
    s.remotePort = -5;
    s.dhcp = true;
    s.alarmStreamSeconds = 120;
    s.lanUse = lanUseByte(true, false);  // "LAN 2" unchecked
    QCOMPARE(bytes(networkSendFrame(s)), frame(114, 29,
                                               {{0, hex("C0A801F0"
                                                        "FFFFFF00"
                                                        "C0A80101"
                                                        "00000000"
                                                        "0000"
                                                        "FFFF"
                                                        "1234"
                                                        "0000"
                                                        "01"
                                                        "00"
                                                        "78"
                                                        "01")}}));
}

void TestDeviceSettings::networkRead() {
    NetworkSettings s;
    const auto data = block({{0, hex("0A000007"
                                     "FFFF0000"
                                     "0A000001"
                                     "7F000001"
                                     "1F90"
                                     "0051"
                                     "0102"
                                     "FFFF"
                                     "001A2B3C4D5E"
                                     "01"
                                     "01"
                                     "F0"
                                     "02"
                                     "02")}});
    decodeNetworkRead(data, s);
    QCOMPARE(ipv4Dotted(s.ip), u"10.0.0.7"_s);
    QCOMPARE(ipv4Dotted(s.mask), u"255.255.0.0"_s);
    QCOMPARE(ipv4Dotted(s.gateway), u"10.0.0.1"_s);
    QCOMPARE(ipv4Dotted(s.remoteIp), u"127.0.0.1"_s);
    QCOMPARE(s.remotePort, 8080);
    QCOMPARE(s.port1, 81);
    QCOMPARE(s.port2, 258);
    QCOMPARE(s.port3, 65535);
    QVERIFY(s.mac);
    QCOMPARE(macText(*s.mac, u':'), u"00:1A:2B:3C:4D:5E"_s);
    QVERIFY(s.dhcp);
    QVERIFY(s.darkMode);
    QCOMPARE(s.alarmStreamSeconds, 240);
    QCOMPARE(s.lanLink, 2);
    QCOMPARE(s.lanUse, 2);
}

void TestDeviceSettings::streamingTimeOutsideTheListLeavesIt() {
    NetworkSettings s;
    s.alarmStreamSeconds = 60;
    decodeNetworkRead(block({{30, hex("02"
                                      "00"
                                      "2D")}}),
                      s);  // DHCP byte 2: off; time 45
    QCOMPARE(s.alarmStreamSeconds, 60);
    QVERIFY(!s.dhcp);
}

void TestDeviceSettings::lanRule_data() {
    QTest::addColumn<LanBoxes>("after");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("link");
    QTest::addColumn<LanBoxes>("expected");
    // clang-format off
    QTest::newRow("link 2: LAN 1 given up")   << LanBoxes{false, true}  << 1 << 2 << LanBoxes{false, true};
    QTest::newRow("link 2: LAN 2 kept")       << LanBoxes{true, false}  << 2 << 2 << LanBoxes{true, true};
    QTest::newRow("link 1: LAN 2 given up")   << LanBoxes{true, false}  << 2 << 1 << LanBoxes{true, false};
    QTest::newRow("link 1: LAN 1 kept")       << LanBoxes{false, true}  << 1 << 1 << LanBoxes{true, true};
    QTest::newRow("no link: LAN 1 kept")      << LanBoxes{false, true}  << 1 << 0 << LanBoxes{true, true};
    QTest::newRow("link 3: both off refused") << LanBoxes{false, false} << 1 << 3 << LanBoxes{true, false};
    QTest::newRow("link 3: LAN 2 back on")    << LanBoxes{true, true}   << 2 << 3 << LanBoxes{true, true};
    // clang-format on
}

void TestDeviceSettings::lanRule() {
    QFETCH(LanBoxes, after);
    QFETCH(int, changed);
    QFETCH(int, link);
    QFETCH(LanBoxes, expected);
    QCOMPARE(applyLanRule(after, changed, std::uint8_t(link)), expected);
}

void TestDeviceSettings::lanUse_data() {
    QTest::addColumn<bool>("lan1");
    QTest::addColumn<bool>("lan2");
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("both")                << true  << true  << 3 << 0 << true;
    QTest::newRow("LAN 1 only, link 1")  << true  << false << 1 << 1 << true;
    QTest::newRow("LAN 1 only, link 2")  << true  << false << 1 << 2 << false;
    QTest::newRow("LAN 2 only, link 2")  << false << true  << 2 << 2 << true;
    QTest::newRow("LAN 2 only, link 1")  << false << true  << 2 << 1 << false;
    QTest::newRow("none")                << false << false << 0 << 3 << false;
    // clang-format on
}

void TestDeviceSettings::lanUse() {
    QFETCH(bool, lan1);
    QFETCH(bool, lan2);
    QFETCH(int, use);
    QFETCH(int, link);
    QFETCH(bool, allowed);
    QCOMPARE(int(lanUseByte(lan1, lan2)), use);
    QCOMPARE(lanUseAllowed(std::uint8_t(use), std::uint8_t(link)), allowed);
}

void TestDeviceSettings::octetField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << u"192"_s << 192;
    QTest::newRow("255") << u"255"_s << 255;
    QTest::newRow("256") << u"256"_s << 255;
    QTest::newRow("300") << u"300"_s << 255;
    QTest::newRow("empty") << QString() << 255;
    QTest::newRow("no number") << u"1a"_s << 255;
    QTest::newRow("zero") << u"0"_s << 0;
}

void TestDeviceSettings::octetField() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(octetFieldValue(text), value);
}

void TestDeviceSettings::monitoringKeepsItsNinthByte() {
    QCOMPARE(bytes(monitoringReadFrame()), frame(117, 0, {}));
    MonitoringSettings s;
    decodeMonitoringRead(block({{0, hex("7F000005"
                                        "7F000006"
                                        "A5")}}),
                         s);
    QCOMPARE(ipv4Dotted(s.camera), u"127.0.0.5"_s);
    QCOMPARE(ipv4Dotted(s.recorder), u"127.0.0.6"_s);
    s.camera = {10, 0, 0, 9};
    QCOMPARE(bytes(monitoringSendFrame(s)), frame(116, 9,
                                                  {{0, hex("0A000009"
                                                           "7F000006"
                                                           "A5")}}));
}

void TestDeviceSettings::offsetCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("code");
    // clang-format off
    QTest::newRow("-12")   << u"-12"_s   << 0  << 152;
    QTest::newRow("-11.5") << u"-11.5"_s << 1  << 151;
    QTest::newRow("-0.5")  << u"-0.5"_s  << 23 << 129;
    QTest::newRow("0")     << u"0"_s     << 24 << 0;
    QTest::newRow("0.5")   << u"0.5"_s   << 25 << 1;
    QTest::newRow("1.5")   << u"1.5"_s   << 27 << 3;
    QTest::newRow("12")    << u"12"_s    << 48 << 24;
    // clang-format on
}

void TestDeviceSettings::offsetCodes() {
    QFETCH(QString, text);
    QFETCH(int, entry);
    QFETCH(int, code);
    QCOMPARE(offsetText(entry), text);
    QCOMPARE(offsetEntryOf(text), std::optional<int>(entry));
    QCOMPARE(int(offsetCode(entry)), code);
    QCOMPARE(offsetEntryFromCode(std::uint8_t(code)), std::optional<int>(entry));
}

void TestDeviceSettings::offsetCodesOutsideTheListLeaveTheSelection() {
    for (int code : {25, 127, 128, 128 + 25, 255}) {
        QVERIFY2(!offsetEntryFromCode(std::uint8_t(code)), qPrintable(QString::number(code)));
        NtpSettings s;
        s.offsetEntry = 30;
        decodeNtpRead(block({{5, QByteArray(1, char(code))}}), s);
        QCOMPARE(s.offsetEntry, 30);
    }
    QVERIFY(!offsetEntryOf(u"13"_s));
    QVERIFY(!offsetEntryOf(u"0.25"_s));
}

void TestDeviceSettings::intervalFromByte_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("hours");
    for (int h : {2, 4, 8, 12, 24}) QTest::addRow("%d", h) << h << h;
    for (int b : {0, 1, 3, 6, 25, 255}) QTest::addRow("%d", b) << b << 1;
}

void TestDeviceSettings::intervalFromByte() {
    QFETCH(int, byte);
    QFETCH(int, hours);
    QCOMPARE(network::intervalFromByte(std::uint8_t(byte)), hours);
}

void TestDeviceSettings::ntpFrame() {
    QCOMPARE(bytes(ntpReadFrame()), frame(113, 0, {}));
    NtpSettings s;
    s.ownServer = false;  // the address fields show 192.168.1.5, but no own server is sent
    s.intervalHours = 24;
    s.offsetEntry = 0;  // "-12"
    s.daylightSaving = true;
    const QString forty = u"abcdefghij"_s.repeated(4);
    s.servers = {forty, u"ptb.de"_s, QString()};
    QCOMPARE(bytes(ntpSendFrame(s)), frame(112, 103,
                                           {{0, hex("00000000"
                                                    "18"
                                                    "98"
                                                    "01")},
                                            {7, forty.left(32).toLatin1()},
                                            {39, "ptb.de"}}));
    s.ownServer = true;
    QCOMPARE(bytes(ntpSendFrame(s)).mid(16, 4), hex("C0A80105"));
}

void TestDeviceSettings::ntpRead() {
    NtpSettings s;
    const QByteArray full = QByteArray(32, 'n');
    decodeNtpRead(block({{0, hex("7F00000A"
                                 "08"
                                 "98"
                                 "01")},
                         {7, full},
                         {39, "two"}}),
                  s);
    QVERIFY(s.ownServer);
    QCOMPARE(ipv4Dotted(s.ownIp), u"127.0.0.10"_s);
    QCOMPARE(s.intervalHours, 8);
    QCOMPARE(offsetText(s.offsetEntry), u"-12"_s);
    QVERIFY(s.daylightSaving);
    QCOMPARE(s.servers[0], QString::fromLatin1(full));  // 32 characters, no terminator
    QCOMPARE(s.servers[1], u"two"_s);
    QCOMPARE(s.servers[2], QString());
    // No own server: the box goes off and the address stays as it was.
    decodeNtpRead(block({{4, hex("05"
                                 "00"
                                 "02")}}),
                  s);
    QVERIFY(!s.ownServer);
    QCOMPARE(ipv4Dotted(s.ownIp), u"127.0.0.10"_s);
    QCOMPARE(s.intervalHours, 1);
    QVERIFY(!s.daylightSaving);
    QCOMPARE(fittedServerName(u"x"_s.repeated(40)).size(), 32);
}

void TestDeviceSettings::deviceTime() {
    QCOMPARE(bytes(timeReadFrame()), frame(118, 0, {}));
    const DeviceTime t = decodeDeviceTime(block({{0, hex("18"
                                                         "03"
                                                         "05"
                                                         "0D"
                                                         "07"
                                                         "09")}}));
    QVERIFY(t.synced);
    QCOMPARE(deviceTimeText(t, u"    "_s), u"05.03.24    13:07:09"_s);
    QVERIFY(!decodeDeviceTime(block({{0, hex("63"
                                             "01"
                                             "01")}}))
                 .synced);  // year 99
}

// ---- stream address -------------------------------------------------------------------

void TestDeviceSettings::splitAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fields");  // login|user|password|camera|host text|port|rtsp|path
    // clang-format off
    QTest::newRow("http, login, port, 20-character path")
        << u"http://admin:secret@192.168.1.3:554/abcdefghij/klmnopqrs"_s
        << u"1|admin|secret|192.168.1.3|192.168.1.3|554|0|abcdefghij/klmnopqrs"_s;
    QTest::newRow("rtsp, host and path")
        << u"rtsp://10.1.2.3/live.sdp"_s << u"0|||10.1.2.3|10.1.2.3|-|1|live.sdp"_s;
    QTest::newRow("user without password")
        << u"http://user@192.168.1.3/x"_s << u"1|user||192.168.1.3|192.168.1.3|-|0|x"_s;
    QTest::newRow("upper-case scheme, no path")
        << u"HTTP://1.2.3.4"_s << u"0|||1.2.3.4|1.2.3.4|-|0|"_s;
    QTest::newRow("trailing slash")
        << u"http://1.2.3.4/"_s << u"0|||1.2.3.4|1.2.3.4|-|0|"_s;
    QTest::newRow("port before a type path")
        << u"rtsp://1.2.3.4:8554/h264"_s << u"0|||1.2.3.4|1.2.3.4|8554|1|h264"_s;
    QTest::newRow("octet above 255 keeps its text")
        << u"http://1.2.3.300/a"_s << u"0|||1.2.3.255|1.2.3.300|-|0|a"_s;
    QTest::newRow("host name instead of octets")
        << u"http://cam.local/a"_s << u"0|||0.0.0.0|cam.local.a.|-|0|"_s;
    // clang-format on
}

void TestDeviceSettings::splitAddress() {
    QFETCH(QString, address);
    QFETCH(QString, fields);
    const SplitResult r = splitStreamAddress(address);
    QVERIFY2(r.parts, qPrintable(r.error));
    const StreamAddressParts& p = *r.parts;
    const QString got =
        QStringList{QString::number(p.hasLogin),     QString::fromLatin1(p.user),
                    QString::fromLatin1(p.password), ipv4Dotted(p.camera),
                    QString::fromLatin1(p.hostText), p.hasPort ? QString::number(p.port) : u"-"_s,
                    QString::number(p.rtsp),         QString::fromLatin1(p.path)}
            .join(u'|');
    QCOMPARE(got, fields);
}

void TestDeviceSettings::splitRefusesWhatDoesNotFit_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("names");
    const QString a21 = u"a"_s.repeated(21);
    const QString a20 = u"a"_s.repeated(20);
    QTest::newRow("user 21") << u"http://%1:pw@1.2.3.4/x"_s.arg(a21) << u"user name"_s;
    QTest::newRow("password 21") << u"http://u:%1@1.2.3.4/x"_s.arg(a21) << u"password"_s;
    QTest::newRow("host 19") << u"http://1234.5678.9012.3456/x"_s << u"host"_s;
    QTest::newRow("path 129") << u"http://1.2.3.4/%1"_s.arg(u"p"_s.repeated(129)) << u"path"_s;
    QTest::newRow("port 70000") << u"http://1.2.3.4:70000/x"_s << u"port"_s;
    QTest::newRow("port no number") << u"http://1.2.3.4:abc/x"_s << u"port"_s;
    // The largest that fit are taken.
    QTest::newRow("user and password 20") << u"http://%1:%1@1.2.3.4/x"_s.arg(a20) << QString();
    QTest::newRow("path 128") << u"http://1.2.3.4/%1"_s.arg(u"p"_s.repeated(128)) << QString();
}

void TestDeviceSettings::splitRefusesWhatDoesNotFit() {
    QFETCH(QString, address);
    QFETCH(QString, names);
    const SplitResult r = splitStreamAddress(address);
    if (names.isEmpty()) {
        QVERIFY2(r.parts, qPrintable(r.error));
        return;
    }
    QVERIFY(!r.parts);
    QVERIFY2(r.error.contains(names), qPrintable(r.error));
}

void TestDeviceSettings::splitNeverRunsPastTheEnd_data() {
    QTest::addColumn<QString>("address");
    for (const QString& a : {QString(), u":"_s, u"@"_s, u"@@@@"_s, u"http://"_s, u"a"_s,
                             u"rtsp://...."_s, u"http://u:@"_s, u"///:::@@@..."_s})
        QTest::newRow(qPrintable(a.isEmpty() ? u"empty"_s : a)) << a;
}

void TestDeviceSettings::splitNeverRunsPastTheEnd() {
    QFETCH(QString, address);
    const SplitResult r = splitStreamAddress(address);
    QVERIFY(r.parts || !r.error.isEmpty());
    if (r.parts) {
        QVERIFY(r.parts->path.size() <= address.size());
        QVERIFY(r.parts->hostText.size() <= kStreamHostTextLength);
    }
}

void TestDeviceSettings::streamingFrame() {
    StreamingSettings s;
    s.on = true;
    s.address =
        *splitStreamAddress(u"http://admin:secret@192.168.1.3:554/abcdefghij/klmnopqrs"_s).parts;
    s.macLocked = true;
    s.videoLossSeconds = 30;
    s.jpeg = true;
    s.makerCode = 7;
    s.typeIndex = 2;
    s.dnsSearch = true;
    s.hostName = "cam1";
    QCOMPARE(bytes(streamingSendFrame(s)),
             frame(160, 242,
                   {{0, hex("01"
                            "C0A80103"
                            "01"
                            "05")},
                    {7, "admin"},
                    {27, hex("06")},
                    {28, "secret"},
                    {48, hex("01"
                             "022A"
                             "00")},
                    {64, QByteArray(1, char(20)) + "abcdefghij/klmnopqrs"},
                    {193, QByteArray(1, char(11)) + "192.168.1.3"},
                    {225, hex("E7BF66000000"
                              "01"
                              "1E"
                              "01")},
                    {240, hex("07"
                              "02")},
                    {247, hex("01"
                              "04") +
                              "cam1"}}));
    // rtsp with host and path only
    s.address = *splitStreamAddress(u"rtsp://10.1.2.3/live.sdp"_s).parts;
    const QByteArray rtsp = bytes(streamingSendFrame(s));
    QCOMPARE(int(rtsp[16 + 5]), 0);
    QCOMPARE(int(rtsp[16 + 48]), 0);
    QCOMPARE(int(rtsp[16 + 51]), 1);
    // a user without a password
    s.address = *splitStreamAddress(u"http://user@192.168.1.3/x"_s).parts;
    const QByteArray user = bytes(streamingSendFrame(s));
    QCOMPARE(int(user[16 + 5]), 1);
    QCOMPARE(int(user[16 + 6]), 4);
    QCOMPARE(int(user[16 + 27]), 0);
}

void TestDeviceSettings::streamingFrameWhenOff() {
    StreamingSettings s;
    s.on = false;
    s.address = *splitStreamAddress(u"http://u:p@1.2.3.4:80/x"_s).parts;
    s.makerCode = 9;
    s.videoLossSeconds = 60;
    s.hostName = "h";
    QCOMPARE(bytes(streamingSendFrame(s)), frame(160, 242,
                                                 {{225, hex("E7BF66000000"
                                                            "00"
                                                            "3C")},
                                                  {248, hex("01") + "h"}}));
}

void TestDeviceSettings::streamingRead() {
    StreamingSettings s;
    s.videoLossSeconds = 60;
    s.hostName = "kept";
    const auto data = block({{0, hex("01"
                                     "C0A80103"
                                     "01"
                                     "05")},
                             {7, "admin"},
                             {27, hex("06")},
                             {28, "secret"},
                             {48, hex("01"
                                      "022A"
                                      "00")},
                             {64, QByteArray(1, char(4)) + "path"},
                             {193, QByteArray(1, char(3)) + "xyz"},
                             {225, hex("001122AABBCC"
                                       "01"
                                       "2D"
                                       "01")},
                             {240, hex("0C"
                                       "03")},
                             {247, hex("01"
                                       "00")}});
    decodeStreamingRead(data, s);
    QVERIFY(s.on);
    QCOMPARE(rebuildStreamAddress(s.address), u"http://admin:secret@192.168.1.3:554/path"_s);
    QCOMPARE(macText(s.mac, u'-'), u"00-11-22-AA-BB-CC"_s);
    QVERIFY(s.macLocked);
    QCOMPARE(s.videoLossSeconds, 60);  // 45 is not in the list
    QVERIFY(s.jpeg);
    QCOMPARE(s.makerCode, 12);
    QCOMPARE(s.typeIndex, 3);
    QVERIFY(s.dnsSearch);
    QCOMPARE(s.hostName, QByteArray("kept"));  // length 0 leaves it
    // Splitting what a read shows gives the read's fields back.
    const SplitResult again = splitStreamAddress(rebuildStreamAddress(s.address));
    QVERIFY(again.parts);
    QCOMPARE(again.parts->path, s.address.path);
    QCOMPARE(again.parts->port, 554);
    // Streaming off: nothing else is read.
    StreamingSettings off = s;
    decodeStreamingRead(block({{1, hex("0A0A0A0A")}}), off);
    QVERIFY(!off.on);
    QCOMPARE(off.address.camera, s.address.camera);
    QCOMPARE(off.makerCode, 12);
}

void TestDeviceSettings::composeAddress_data() {
    QTest::addColumn<bool>("rtsp");
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("address");
    // clang-format off
    QTest::newRow("plain")            << false << false << u"u"_s << u"p"_s << u"video.cgi"_s  << u"http://1.2.3.4/video.cgi"_s;
    QTest::newRow("login")            << false << true  << u"u"_s << u"p"_s << u"video.cgi"_s  << u"http://u:p@1.2.3.4/video.cgi"_s;
    QTest::newRow("login no pw")      << true  << true  << u"u"_s << QString() << u"live"_s    << u"rtsp://u@1.2.3.4/live"_s;
    QTest::newRow("login no user")    << true  << true  << QString() << u"p"_s << u"live"_s    << u"rtsp://1.2.3.4/live"_s;
    QTest::newRow("type with port")   << false << false << QString() << QString() << u":8080/v"_s << u"http://1.2.3.4:8080/v"_s;
    QTest::newRow("no type")          << false << false << QString() << QString() << QString() << u"http://1.2.3.4"_s;
    // clang-format on
}

void TestDeviceSettings::composeAddress() {
    QFETCH(bool, rtsp);
    QFETCH(bool, login);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, type);
    QFETCH(QString, address);
    QCOMPARE(
        composeStreamAddress(rtsp, login, user, password, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, type),
        address);
}

// ---- files ---------------------------------------------------------------------------

void TestDeviceSettings::cameraList() {
    const QByteArray text =
        "KVT camera list\r\n"
        "3\r\n"
        "not a maker\r\n"
        "#1-keine Kamera\r\n"
        "first line\r\n"
        "second line\r\n"
        "between makers\r\n"
        "#2-Axis\r\n"
        "x007\r\n"
        "http\r\n"
        "axis-cgi/mjpg/video.cgi\r\n"
        ":8080/video\r\n"
        "\r\n"
        "#03-Mobotix\r\n"
        "x012\r\n"
        "rtsp\r\n"
        "live\n"
        "x\r\n"
        "#4-Cut at the end\r\n"
        "x013\r\n";
    const CameraList list = parseCameraList(text);
    QCOMPARE(list.makers.size(), 4);
    QCOMPARE(list.makers[0].name, u"keine Kamera"_s);
    QVERIFY(!list.makers[0].code);
    QCOMPARE(list.makers[0].types, QStringList({u"first line"_s, u"second line"_s}));
    QCOMPARE(list.makers[1].name, u"Axis"_s);
    QCOMPARE(list.makers[1].code, 7);
    QVERIFY(!list.makers[1].rtsp);
    QCOMPARE(list.makers[1].types, QStringList({u"axis-cgi/mjpg/video.cgi"_s, u":8080/video"_s}));
    QCOMPARE(list.makers[2].code, 12);
    QVERIFY(list.makers[2].rtsp);
    QCOMPARE(list.makers[2].types, QStringList({u"live"_s}));
    QCOMPARE(list.makers[3].code, 13);
    QVERIFY(list.makers[3].types.isEmpty());
    QCOMPARE(list.makerWithCode(12), 2);
    QVERIFY(!list.makerWithCode(0));
    QVERIFY(!list.makerWithCode(99));
    QVERIFY(readCameraList(u"/nonexistent/camera.txt"_s).makers.isEmpty());
}

void TestDeviceSettings::cameraListBounds() {
    QByteArray text =
        "head\r\n1\r\n#1-none\r\na\r\nb\r\n#2-" + QByteArray(500, 'N') + "\r\nx001\r\nh\r\n";
    for (int i = 0; i < 300; ++i) text += "type" + QByteArray::number(i) + "\r\n";
    text += "\r\n";
    for (int m = 0; m < 400; ++m) text += "#3-more\r\nx002\r\nh\r\nt1\r\n\r\n";
    const CameraList list = parseCameraList(text);
    QCOMPARE(list.makers.size(), CameraList::kMaxMakers);
    QCOMPARE(list.makers[1].name.size(), CameraList::kMaxLineLength - 3);
    QCOMPARE(list.makers[1].types.size(), CameraList::kMaxTypes);
    QCOMPARE(list.makers[2].types, QStringList({u"t1"_s}));
}

void TestDeviceSettings::ntpFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("names");
    using S = NtpServerFileResult::Status;
    const QByteArray huge(100000, 'h');
    // clang-format off
    QTest::newRow("1 x 3")           << QByteArray("1\r\n3\r\na\r\nb\r\nc\r\n") << int(S::Loaded) << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("LF ends")         << QByteArray("1\n3\na\nb\nc") << int(S::Loaded) << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("2 x 5: column 0") << QByteArray("2\r\n5\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") << int(S::Loaded) << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("huge counts")     << QByteArray("99999\r\n1000000000\r\na\r\nb\r\nc\r\n") << int(S::Loaded) << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("two rows")        << QByteArray("1\r\n2\r\na\r\nb\r\n") << int(S::Loaded) << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("huge line")       << QByteArray("1\r\n3\r\n" + huge + "\r\nb\r\nc\r\n") << int(S::Loaded) << QStringList{u"h"_s.repeated(32), u"b"_s, u"c"_s};
    QTest::newRow("no counts")       << QByteArray("x\r\n3\r\na\r\n") << int(S::Bad) << QStringList{};
    QTest::newRow("negative")        << QByteArray("1\r\n-3\r\na\r\n") << int(S::Bad) << QStringList{};
    QTest::newRow("cells missing")   << QByteArray("1\r\n3\r\na\r\n") << int(S::Bad) << QStringList{u"a"_s};
    QTest::newRow("empty")           << QByteArray() << int(S::Bad) << QStringList{};
    // clang-format on
}

void TestDeviceSettings::ntpFile() {
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    const NtpServerFileResult r = parseNtpServerFile(text);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.rows, names.size());
    for (int i = 0; i < names.size(); ++i) QCOMPARE(r.names[std::size_t(i)], names[i]);
    if (status == int(NtpServerFileResult::Status::Bad)) QVERIFY(!r.error.isEmpty());
}

void TestDeviceSettings::ntpFileWriteAndRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"NTPServer.ini"_s);
    QCOMPARE(int(readNtpServerFile(path).status), int(NtpServerFileResult::Status::Missing));
    QString error;
    QVERIFY(writeNtpServerFile(path, {u"ptb.de"_s, u"x"_s.repeated(40), u"a\r\nb"_s}, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("1\r\n3\r\nptb.de\r\n" + QByteArray(32, 'x') + "\r\na  b\r\n"));
    const NtpServerFileResult r = readNtpServerFile(path);
    QCOMPARE(int(r.status), int(NtpServerFileResult::Status::Loaded));
    QCOMPARE(r.names[0], u"ptb.de"_s);
    QVERIFY(!writeNtpServerFile(dir.filePath(u"no/such/folder/NTPServer.ini"_s), r.names, &error));
    QVERIFY(!error.isEmpty());
}

// ---- camera scan -----------------------------------------------------------------------

void TestDeviceSettings::scanResult_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("rows");  // empty list with "none": not a result
    QTest::addColumn<bool>("isResult");
    const QByteArray head = QByteArray("KVT") + hex("00000D");
    const QByteArray cam1 =
        hex("3412"
            "7F000001"
            "00408C123456"
            "7F000002"
            "02"
            "0D");
    const QByteArray cam2 =
        hex("0200"
            "7F000003"
            "000F7C0A0B0C"
            "00000000"
            "07"
            "0D");
    const QByteArray noNumber =
        hex("0001"
            "7F000004"
            "000000000000"
            "00000000"
            "01"
            "0D");
    const QByteArray badEnd =
        hex("0300"
            "7F000005"
            "000000000000"
            "00000000"
            "01"
            "0A");
    const QString row1 = u"4660 127.0.0.1 00:40:8C:12:34:56 127.0.0.2 HTTP"_s;
    const QString row2 = u"2 127.0.0.3 00:0F:7C:0A:0B:0C 0.0.0.0 ---"_s;
    auto padded = [&](QByteArray b) { return b + QByteArray(186 - b.size(), '\0'); };
    // clang-format off
    QTest::newRow("two cameras")         << padded(head + cam1 + cam2) << QStringList{row1, row2} << true;
    QTest::newRow("2nd byte 0 is 0")     << padded(head + cam1 + noNumber + cam2) << QStringList{row1} << true;
    QTest::newRow("byte 17 not 13")      << padded(head + cam1 + badEnd + cam2) << QStringList{row1} << true;
    QTest::newRow("no camera")           << padded(head) << QStringList{} << true;
    QTest::newRow("ten cameras")         << head + cam1.repeated(10) << QStringList(10, row1) << true;
    QTest::newRow("entry cut off")       << head + cam1 + cam2.left(10) << QStringList{row1} << true;
    QTest::newRow("not KVT")             << padded("KVX" + hex("00000D") + cam1) << QStringList{} << false;
    QTest::newRow("byte 5 not 13")       << padded("KVT" + hex("00000A") + cam1) << QStringList{} << false;
    QTest::newRow("acknowledgement")     << hex("4246068100000000000000000000000000") << QStringList{} << false;
    QTest::newRow("too short")           << QByteArray("KVT") << QStringList{} << false;
    // clang-format on
}

void TestDeviceSettings::scanResult() {
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, rows);
    QFETCH(bool, isResult);
    const auto r = parseScanResult(std::span(
        reinterpret_cast<const std::uint8_t*>(reply.constData()), std::size_t(reply.size())));
    QCOMPARE(r.has_value(), isResult);
    if (!r) return;
    QStringList got;
    for (const ScanEntry& e : *r) {
        const auto cells = scanCells(e);
        got << QStringList(cells.begin(), cells.end()).join(u' ');
    }
    QCOMPARE(got, rows);
}

void TestDeviceSettings::scanMessages() {
    QCOMPARE(scanStartMessage(), QByteArray("BF") + hex("0081") + "START");
    QCOMPARE(scanStopMessage(), QByteArray("BF") + hex("0081") + "STOP");
    QCOMPARE(protocolText(1), u"UDP"_s);
    QCOMPARE(protocolText(3), u"TCP"_s);
    QCOMPARE(protocolText(0), u"---"_s);
}

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_devicesettings.moc"
