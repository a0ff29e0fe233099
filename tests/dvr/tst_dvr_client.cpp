// The SD exchanges over a real device link against a loopback peer: what is
// sent, replies in pieces, replies that stop short or run long, and that the
// link's flags are free again afterwards.

#include <QtTest>

#include "core/DeviceLink.h"
#include "dvr/DvrClient.h"
#include "dvr/DvrFixtures.h"
#include "dvr/DvrPeer.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "support/TestTimings.h"

using namespace quorva;
using namespace quorva::dvr;
using namespace quorva::dvrtest;

namespace {
// Silence time handed to every DvrClient here; waits are sized from it, e.g. 3 × 300 = 900 ms in
// closingIgnoresLateReplies and a 300 / 6 = 50 ms dribble tick.
constexpr int kSilenceMs = 300;
}

class TestDvrClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void databaseInPieces_data();
    void databaseInPieces();
    void databaseStoppingShortIsGivenUp();
    void picture_data();
    void picture();
    void pictureStoppingShortIsGivenUp();
    void pictureRunningLongIsDiscardedUntilTheNextRequest();
    void closingIgnoresLateReplies();
    void dribbleEndsAtTheWholeDeadline_data();
    void dribbleEndsAtTheWholeDeadline();
    void notConnectedSendsNothing();

private:
    // A failed QVERIFY here only returns from this helper; the calling test goes on and fails at
    // its own later checks.
    void connectLink();

    std::unique_ptr<SetupData> m_setup;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<DvrClient> m_client;
    std::unique_ptr<DvrPeer> m_peer;
};

// Runs before every test and data row, so each one gets a fresh setup, link, client and peer.
void TestDvrClient::init() {
    m_setup = std::make_unique<SetupData>();
    m_link = std::make_unique<DeviceLink>(setupImageReader(*m_setup), test::generousTimings());
    m_client = std::make_unique<DvrClient>(*m_link, kSilenceMs);
    m_peer = std::make_unique<DvrPeer>();
}

// The client goes first, then the link it was built on; the peer, and its server socket, goes
// last.
void TestDvrClient::cleanup() {
    m_client.reset();
    m_link.reset();
    m_peer.reset();
}

void TestDvrClient::connectLink() {
    QSignalSpy connected(m_link.get(), &DeviceLink::connected);
    m_link->connectToDevice(QStringLiteral("127.0.0.1"), m_peer->port());
    QVERIFY(connected.wait(5000));
}

// Against the 240004-byte table, 16384-byte pieces make 15 writes (the last 10628 bytes) and
// 50001-byte pieces make 5 (the last 40000).
void TestDvrClient::databaseInPieces_data() {
    QTest::addColumn<int>("piece");
    QTest::newRow("one write") << kDatabaseSize;
    QTest::newRow("16 KB pieces") << 16384;
    QTest::newRow("odd pieces") << 50001;
}

void TestDvrClient::databaseInPieces() {
    QFETCH(int, piece);
    connectLink();
    TableBuilder t(1250);
    // Oldest slot 1250 sets ring position 5000; year 16 fills slots 1250 to 1279, year 17 runs
    // from 7490 round the ring to slot 9, so the index finds two years with 16 first.
    t.run(1250, 30, 16, 3, 3).run(7490, 20, 17, 1, 2);
    m_peer->setResponder(
        [&](DvrPeer& peer, const QByteArray&) { peer.sendInPieces(t.bytes(), piece); });
    QSignalSpy done(m_client.get(), &DvrClient::databaseComplete);
    QVERIFY(m_client->readDatabase());
    // The database flag is raised as soon as the request is sent and must be lowered again once
    // the table is complete.
    QVERIFY(m_link->pending().pendingDvrDatabase);
    QVERIFY(done.wait(5000));
    QCOMPARE(m_peer->requests, QList<QByteArray>{"SDDAT"});
    QVERIFY(!m_link->pending().pendingDvrDatabase);
    // Every received byte must match the table, whatever the piece size was.
    const auto bytes = m_client->databaseReceiver().bytes();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
             t.bytes());
    QCOMPARE(m_client->index().years().size(), std::size_t(2));
    QCOMPARE(m_client->index().years()[0].year, 16);
}

void TestDvrClient::databaseStoppingShortIsGivenUp() {
    connectLink();
    TableBuilder t;
    t.run(0, 10, 16, 3, 3);
    bool whole = false;
    m_peer->setResponder([&](DvrPeer& peer, const QByteArray&) {
        // The first reply stops at 100000 of the 240004 bytes; silence then ends the read, and the
        // byte count comes as the failure's second argument.
        peer.send(whole ? t.bytes() : t.bytes().left(100000));
    });
    QSignalSpy failed(m_client.get(), &DvrClient::databaseFailed);
    QSignalSpy done(m_client.get(), &DvrClient::databaseComplete);
    QVERIFY(m_client->readDatabase());
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.at(0).at(0).value<DvrClient::Failure>(), DvrClient::Failure::Silence);
    QCOMPARE(failed.at(0).at(1).toInt(), 100000);
    QCOMPARE(done.size(), 0);
    QCOMPARE(m_link->pending(), PendingRequests{});

    // The next read starts from an empty table and completes.
    whole = true;
    QVERIFY(m_client->readDatabase());
    QVERIFY(done.wait(5000));
    // Only year 16 was written, so the fresh read yields one year.
    QCOMPARE(m_client->index().years().size(), std::size_t(1));
}

// The expected texts are GETSD, two digits of number / 3000, then four of number % 3000: 29999
// gives 09 and 2999, and 5012 gives 01 and 2012.
void TestDvrClient::picture_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("piece");
    QTest::newRow("29999 whole") << 29999 << QByteArray("GETSD092999") << 100000;
    QTest::newRow("0 in pieces") << 0 << QByteArray("GETSD000000") << 1000;
    QTest::newRow("5012 in tiny pieces") << 5012 << QByteArray("GETSD012012") << 7;
}

void TestDvrClient::picture() {
    QFETCH(int, number);
    QFETCH(int, piece);
    connectLink();
    // Number 5012 gets a 300-byte picture, which 7-byte pieces split into 43 writes 2 ms apart.
    const QByteArray p = markedPicture(number == 5012 ? 300 : 30000);
    m_peer->setResponder([&](DvrPeer& peer, const QByteArray&) { peer.sendInPieces(p, piece); });
    QList<QByteArray> got;
    QList<int> numbers;
    // The bytes are copied at once, since a QByteArrayView does not own what it points to.
    connect(m_client.get(), &DvrClient::pictureComplete, this, [&](int n, QByteArrayView bytes) {
        numbers << n;
        got << bytes.toByteArray();
    });
    QVERIFY(m_client->requestPicture(number));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QFETCH(QByteArray, request);
    QCOMPARE(m_peer->requests, QList<QByteArray>{request});
    QCOMPARE(numbers, QList<int>{number});
    QCOMPARE(got.at(0), p);
    QVERIFY(!m_link->pending().pendingDvrPicture);
}

void TestDvrClient::pictureStoppingShortIsGivenUp() {
    connectLink();
    m_peer->setResponder(
        [&](DvrPeer& peer, const QByteArray&) { peer.send(markedPicture(30000).left(20000)); });
    QSignalSpy failed(m_client.get(), &DvrClient::pictureFailed);
    QSignalSpy done(m_client.get(), &DvrClient::pictureComplete);
    QVERIFY(m_client->requestPicture(8));
    QVERIFY(failed.wait(5000));
    // Picture failures carry the number first and the reason second.
    QCOMPARE(failed.at(0).at(0).toInt(), 8);
    QCOMPARE(failed.at(0).at(1).value<DvrClient::Failure>(), DvrClient::Failure::Silence);
    QCOMPARE(done.size(), 0);
    QCOMPARE(m_link->pending(), PendingRequests{});
}

void TestDvrClient::pictureRunningLongIsDiscardedUntilTheNextRequest() {
    connectLink();
    const QByteArray good = markedPicture(2000);
    int asked = 0;
    m_peer->setResponder([&](DvrPeer& peer, const QByteArray&) {
        // The first reply: more than 200000 bytes of nothing, then a picture
        // that belongs to that reply and must not be shown.
        if (asked++ == 0)
            peer.sendInPieces(QByteArray(200001, '\x01') + good, 50000);
        else
            peer.send(good);
    });
    QSignalSpy failed(m_client.get(), &DvrClient::pictureFailed);
    QSignalSpy done(m_client.get(), &DvrClient::pictureComplete);
    QVERIFY(m_client->requestPicture(4));
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.at(0).at(1).value<DvrClient::Failure>(), DvrClient::Failure::Abandoned);
    // The rest of that reply is swallowed; the flag goes with the silence.
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->pending().pendingDvrPicture, 5000);
    QCOMPARE(done.size(), 0);
    QCOMPARE(failed.size(), 1);

    // The second request is answered with the picture alone in one write, and it must complete
    // under number 5.
    QVERIFY(m_client->requestPicture(5));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.at(0).at(0).toInt(), 5);
}

void TestDvrClient::closingIgnoresLateReplies() {
    connectLink();
    m_peer->setResponder([&](DvrPeer& peer, const QByteArray&) {
        // The reply is held back 50 ms, so it arrives after cancel() has run.
        QTimer::singleShot(50, peer.socket(), [&peer] { peer.send(markedPicture(900)); });
    });
    QSignalSpy done(m_client.get(), &DvrClient::pictureComplete);
    QSignalSpy failed(m_client.get(), &DvrClient::pictureFailed);
    QVERIFY(m_client->requestPicture(12));
    m_client->cancel();
    QCOMPARE(m_link->pending(), PendingRequests{});
    // The request still reaches the peer even though it was cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->requests.size(), 1, 5000);
    // Long enough for the late reply and a silence time to pass.
    QVERIFY(!failed.wait(3 * kSilenceMs));
    QCOMPARE(done.size(), 0);
}

// A device that sends a byte now and then, each within the silence time,
// cannot hold a request open: it ends at its whole deadline (the silence time
// plus its largest reply at the slowest link's rate, here 1 MB/s: 540 ms for
// the table, 500 ms for a picture), and the flags are free again.
void TestDvrClient::dribbleEndsAtTheWholeDeadline_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("deadlineMs");
    QTest::newRow("table") << true << kSilenceMs + kDatabaseSize / 1000;
    QTest::newRow("picture") << false << kSilenceMs + PictureReceiver::kCollectLimit / 1000;
}

void TestDvrClient::dribbleEndsAtTheWholeDeadline() {
    QFETCH(bool, table);
    QFETCH(int, deadlineMs);
    Timings t = test::generousTimings();
    t.slowestLinkBytesPerSecond = 1000 * 1000;
    // The client is dropped before the link it was built on is replaced, then rebuilt on the new
    // link with the 1 MB/s rate.
    m_client.reset();
    m_link = std::make_unique<DeviceLink>(setupImageReader(*m_setup), t);
    m_client = std::make_unique<DvrClient>(*m_link, kSilenceMs);
    connectLink();
    const QByteArray reply = table ? TableBuilder(1250).bytes() : markedPicture(30000);
    QTimer dribble;
    int sent = 0;
    connect(&dribble, &QTimer::timeout, this, [&] {
        // One byte per tick; the check on the socket keeps the tick from sending before the peer
        // has a connection.
        if (m_peer->socket() && sent < reply.size()) m_peer->send(reply.mid(sent++, 1));
    });
    // A tick of 50 ms keeps every gap well inside the 300 ms silence time, so only the whole
    // deadline can end the request.
    m_peer->setResponder([&](DvrPeer&, const QByteArray&) { dribble.start(kSilenceMs / 6); });
    QSignalSpy tableFailed(m_client.get(), &DvrClient::databaseFailed);
    QSignalSpy pictureFailed(m_client.get(), &DvrClient::pictureFailed);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(table ? m_client->readDatabase() : m_client->requestPicture(3));
    QSignalSpy& failed = table ? tableFailed : pictureFailed;
    // Waits up to ten times the deadline, e.g. 5400 ms for the table.
    QVERIFY(failed.wait(10 * deadlineMs));
    const qint64 took = clock.elapsed();
    // Allows 50 ms of timer slack below the deadline; on failure the elapsed time is printed.
    QVERIFY2(took >= deadlineMs - 50, qPrintable(QString::number(took)));
    // Table failures carry the reason first, picture failures carry it second.
    const int whyAt = table ? 0 : 1;
    QCOMPARE(failed.at(0).at(whyAt).value<DvrClient::Failure>(), DvrClient::Failure::Deadline);
    QCOMPARE(m_link->pending(), PendingRequests{});
    // More than one byte sent shows data was still arriving when the request ended, so the end
    // came from the deadline and not from silence.
    QVERIFY(sent > 1);  // it was still dribbling
    QCOMPARE(tableFailed.size() + pictureFailed.size(), 1);
}

void TestDvrClient::notConnectedSendsNothing() {
    // connectLink() is never called here, so both requests are refused and no flag is raised.
    QVERIFY(!m_client->readDatabase());
    QVERIFY(!m_client->requestPicture(0));
    QCOMPARE(m_link->pending(), PendingRequests{});
}

// Runs the tests under a QCoreApplication, whose event loop drives the sockets, timers and signal
// spies.
QTEST_GUILESS_MAIN(TestDvrClient)
#include "tst_dvr_client.moc"
