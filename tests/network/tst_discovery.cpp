// Discovery without a window: the record scan, the set-address request and
// its answer rule, the address check, and the UDP client against a scripted
// peer on loopback.

#include <QSignalSpy>
#include <QTest>

#include "DiscoverySupport.h"
#include "core/ByteIO.h"
#include "network/Discovery.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::network;
using discovery_test::record;

class TestDiscovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scan_data();
    void scan();
    void recordFields();
    void setAddressRequestBytes();
    void answerRule_data();
    void answerRule();
    void addressCheck_data();
    void addressCheck();
    void deviceNumber_data();
    void deviceNumber();
    void clientFindsAndBoundsBuffer();
    void clientSilence();
    void clientAddressAnswer();
};

namespace {
const QByteArray kA = record(1, {127, 0, 0, 1}, 81, {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
const QByteArray kB = record(2, {127, 0, 0, 2}, 8181, {1, 2, 3, 4, 5, 6});

QStringList numbersOf(const QList<DeviceRecord>& devices) {
    QStringList out;
    for (const DeviceRecord& d : devices) out << QString::number(d.number);
    return out;
}
}  // namespace

void TestDiscovery::scan_data() {
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("numbers");
    const QByteArray gap(1, '\0');
    // clang-format off
    QTest::newRow("22 bytes apart")     << kA + gap + kB                 << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("back to back")       << kA + kB                       << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("noise around")       << "xxKV" + kA + "KVT" + kB + "K" << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("byte 20 not 3")      << record(7, {1, 2, 3, 4}, 1, {}, 4) + kB << QStringList{u"2"_s};
    QTest::newRow("cut short")          << kA + kB.left(20)              << QStringList{u"1"_s};
    QTest::newRow("empty")              << QByteArray()                  << QStringList{};
    QTest::newRow("six records")        << kA + kB + kA + kB + kA + kB   << QStringList{u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"1"_s, u"2"_s};
    // clang-format on
}

void TestDiscovery::scan() {
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, numbers);
    QCOMPARE(numbersOf(scanDeviceRecords(bytesOf(buffer))), numbers);
}

void TestDiscovery::recordFields() {
    const auto devices = scanDeviceRecords(
        bytesOf(record(0x1234, {10, 0, 255, 7}, 0xABCD, {0, 0x0F, 0xA0, 0xFF, 9, 0x10})));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices[0].number, 0x1234);
    QCOMPARE(devices[0].ipText(), u"10.0.255.7"_s);
    QCOMPARE(devices[0].port, 0xABCD);
    QCOMPARE(devices[0].macText(), u"00:0F:A0:FF:09:10"_s);
}

void TestDiscovery::setAddressRequestBytes() {
    QCOMPARE(setAddressRequest(0x0102, Ipv4{127, 0, 0, 9}),
             QByteArray("Set_IP\x01\x02\x7F\x00\x00\x09", 12));
}

void TestDiscovery::answerRule_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    // clang-format off
    QTest::newRow("KVT, CR at 5")   << QByteArray("KVT\x00\x01\r\x7F\x00\x00\x09", 10) << true;
    QTest::newRow("six bytes")      << QByteArray("KVTab\r")                            << true;
    QTest::newRow("CR at 4")        << QByteArray("KVTa\rb")                            << false;
    QTest::newRow("kvt lower case") << QByteArray("kvtab\r")                            << false;
    QTest::newRow("five bytes")     << QByteArray("KVTab")                              << false;
    QTest::newRow("empty")          << QByteArray()                                     << false;
    // clang-format on
}

void TestDiscovery::answerRule() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    QCOMPARE(addressChangeAccepted(bytesOf(answer)), accepted);
}

void TestDiscovery::addressCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // clang-format off
    QTest::newRow("plain")          << u"127.0.0.9"_s       << true;
    QTest::newRow("leading zeros")  << u"010.001.001.240"_s << true;
    QTest::newRow("300")            << u"192.168.1.300"_s   << false;
    QTest::newRow("three numbers")  << u"192.168.1"_s       << false;
    QTest::newRow("letter behind")  << u"192.168.1.5x"_s    << false;
    QTest::newRow("dot behind")     << u"1.2.3.4."_s        << false;
    QTest::newRow("four digits")    << u"1.2.3.1000"_s      << false;
    QTest::newRow("blank inside")   << u"1.2. 3.4"_s        << false;
    // clang-format on
}

void TestDiscovery::addressCheck() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(parseIpv4(text).has_value(), valid);
}

void TestDiscovery::deviceNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");  // -1: none
    QTest::newRow("1") << u"1"_s << 1;
    QTest::newRow("65535") << u"65535"_s << 65535;
    QTest::newRow("65536") << u"65536"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("negative") << u"-1"_s << -1;
    QTest::newRow("letters") << u"7a"_s << -1;
}

void TestDiscovery::deviceNumber() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(deviceNumberOf(text).value_or(-1), number);
}

void TestDiscovery::clientFindsAndBoundsBuffer() {
    discovery_test::UdpPeer peer;
    // Three datagrams of 8000 bytes: the records at their starts fit, the
    // third one's bytes beyond 20000 are dropped.
    QByteArray big(8000, 'x');
    QList<QByteArray> answers;
    for (const QByteArray& r : {kA, kB, kA}) answers << r + big.left(8000 - r.size());
    peer.answerSearch(answers);
    DiscoveryClient client({QHostAddress(QHostAddress::LocalHost), peer.port()}, 1000, 5000);
    QSignalSpy finished(&client, &DiscoveryClient::searchFinished);
    QVERIFY(client.search());
    QVERIFY(finished.wait(10000));
    QCOMPARE(peer.received, QList<QByteArray>{"Call_KVT"});
    QCOMPARE(client.received().size(), kDiscoveryBufferSize);
    QCOMPARE(numbersOf(finished.at(0).at(0).value<QList<DeviceRecord>>()),
             (QStringList{u"1"_s, u"2"_s, u"1"_s}));
    QCOMPARE(client.mode(), DiscoveryClient::Mode::Idle);
}

void TestDiscovery::clientSilence() {
    discovery_test::UdpPeer peer;
    DiscoveryClient client({QHostAddress(QHostAddress::LocalHost), peer.port()}, 60000, 50);
    QSignalSpy silent(&client, &DiscoveryClient::noAnswer);
    QSignalSpy finished(&client, &DiscoveryClient::searchFinished);
    QVERIFY(client.search());
    QVERIFY(silent.wait(10000));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(client.mode(), DiscoveryClient::Mode::Idle);
    QTRY_COMPARE(peer.count("Call_KVT"), 1);
}

void TestDiscovery::clientAddressAnswer() {
    discovery_test::UdpPeer peer;
    peer.setResponder([](const QByteArray& request) {
        return request.startsWith("Set_IP") ? QList<QByteArray>{QByteArray("KVT\x00\x05\r", 6)}
                                            : QList<QByteArray>{};
    });
    DiscoveryClient client({QHostAddress(QHostAddress::LocalHost), peer.port()}, 1000, 5000);
    QSignalSpy answered(&client, &DiscoveryClient::addressAnswered);
    QVERIFY(client.sendAddress(5, Ipv4{127, 0, 0, 5}));
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(0).at(0).toBool(), true);
    QCOMPARE(peer.received, QList<QByteArray>{setAddressRequest(5, Ipv4{127, 0, 0, 5})});
}

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
