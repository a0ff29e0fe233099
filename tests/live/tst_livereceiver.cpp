// The live picture receive state machine, fed with hand-made chunks.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "LiveFixtures.h"
#include "live/LiveReceiver.h"

using namespace Qt::StringLiterals;
using quorva::live::LiveLink;
using quorva::live::LiveReceiver;
using quorva::live::LiveTimings;

namespace {

// The device side as the receiver sees it: a connection flag and what was sent.
struct FakeLink {
    // Tests set this to false to make the receiver see a lost connection.
    bool connected = true;
    // Every send is kept in order, so tests can compare the exact bytes the receiver wrote.
    QList<QByteArray> sent;
    LiveLink link() {
        return LiveLink{[this] { return connected; },
                        [this](QByteArrayView bytes) { sent.append(bytes.toByteArray()); }};
    }
    // Counts only exact "Pic1" sends; a successful start() sends one, as completeInChunks shows.
    int requests() const { return int(sent.count(QByteArray("Pic1"))); }
};

// Long enough never to fire while a test runs, for tests that do not want it.
constexpr LiveTimings kQuiet{600000, 600000};
// Short, for tests that wait for a time-out.
constexpr LiveTimings kFast{20, 600000};

// Splits bytes into chunk-sized slices with the remainder last; e.g. 3001 bytes at chunk 1000
// makes four calls, the last with 1 byte.
void feed(LiveReceiver& r, const QByteArray& bytes, int chunk) {
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        r.onData(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(chunk, bytes.size() - at)));
}

}  // namespace

class TestLiveReceiver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completeInChunks_data();
    void completeInChunks();
    void bytesBeforeStartOfImage();
    void noStartWithoutJ();
    void endMarkerMustAgree();
    void dropped_data();
    void dropped();
    void tooMuchWithoutPicture();
    void startWithoutConnection();
    void silenceAsksAgainAndAgain();
    void silenceCountsFromTheLastChunk();
    void dribbleEndsAtThePictureDeadline();
    void silenceWithoutConnection();
    void stopIgnoresLateChunks();
    void stopInsideCompleteEndsCycle();
    void frameRateTick();
    void progress();
    void closeClearsState();
};

void TestLiveReceiver::completeInChunks_data() {
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QByteArray>("marker");
    // clang-format off
    QTest::newRow("1 byte chunks")   << 1     << QByteArray("JPEG");
    QTest::newRow("7 byte chunks")   << 7     << QByteArray("JPEG");
    QTest::newRow("13 byte chunks")  << 13    << QByteArray("JPEG");
    QTest::newRow("1000 byte")       << 1000  << QByteArray("JPEG");
    QTest::newRow("one chunk")       << 5000  << QByteArray("JPEG");
    // Only the J is tested for the start: a plain JFIF picture is received too.
    QTest::newRow("JFIF 100 byte")   << 100   << QByteArray("JFIF");
    // clang-format on
}

void TestLiveReceiver::completeInChunks() {
    QFETCH(int, chunk);
    QFETCH(QByteArray, marker);
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    QByteArray got;
    connect(&r, &LiveReceiver::pictureComplete, this,
            [&](QByteArrayView picture) { got = picture.toByteArray(); });

    QVERIFY(r.start());
    QCOMPARE(dev.sent, QList<QByteArray>{"Pic1"});
    // marker goes into the picture's frame, so the JFIF row shows that the receiver starts a
    // picture on a leading J, not on the whole word.
    const QByteArray picture = livefix::framedPicture(3000, {}, marker.constData());
    // Only the very last byte may complete it.
    feed(r, picture.first(picture.size() - 1), chunk);
    QCOMPARE(complete.count(), 0);
    r.onData(picture.last(1));
    QCOMPARE(complete.count(), 1);
    // The emitted view holds the whole picture, frame bytes included, exactly as it was fed.
    QCOMPARE(got, picture);
    // The next picture is asked for at once, with a fresh receive state.
    QCOMPARE(dev.requests(), 2);
    QCOMPARE(r.received(), 0u);
    QVERIFY(!r.pictureStarted());
    QVERIFY(r.isActive());
}

void TestLiveReceiver::bytesBeforeStartOfImage() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kFast);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    r.start();
    // Junk ahead of the picture stops the receiver from recognising the picture that follows in
    // the same stream. Only the 20 ms silence time-out clears those bytes and asks again; after
    // that, a clean picture completes.
    r.onData("\x01\x02garbage");
    r.onData(livefix::framedPicture(2000));
    QCOMPARE(complete.count(), 0);
    QVERIFY(!r.pictureStarted());
    QTRY_VERIFY(dev.requests() >= 2);
    QCOMPARE(r.received(), 0u);
    r.onData(livefix::framedPicture(2000));
    QCOMPARE(complete.count(), 1);
}

void TestLiveReceiver::noStartWithoutJ() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    r.start();
    // "Exif" in the marker position has no leading J, so no picture starts.
    r.onData(livefix::framedPicture(2000, {}, "Exif"));
    QCOMPARE(complete.count(), 0);
    QVERIFY(!r.pictureStarted());
}

void TestLiveReceiver::endMarkerMustAgree() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    r.start();
    QByteArray p = livefix::framedPicture(2000);
    // Byte 1999 is the last of the 2000-byte picture. Zeroing it spoils the end, so the picture
    // stays started with all 2000 bytes received and is never completed.
    p[1999] = 0;
    r.onData(p);
    QCOMPARE(complete.count(), 0);
    QVERIFY(r.pictureStarted());
    QCOMPARE(r.received(), 2000u);
}

void TestLiveReceiver::dropped_data() {
    QTest::addColumn<quint32>("length");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<bool>("shown");
    // clang-format off
    QTest::newRow("length 0")                 << 0u          << 0 << false;
    QTest::newRow("length 13")                << 13u         << 0 << false;
    QTest::newRow("length 16")                << 16u         << 0 << true;
    QTest::newRow("length 100000")            << 100000u     << 0 << true;
    QTest::newRow("length 100001")            << 100001u     << 0 << false;
    QTest::newRow("length 0xFFFFFFFF")        << 0xFFFFFFFFu << 0 << false;
    // The largest length with one extra byte in the same chunk is not completed either.
    QTest::newRow("100000 + 1 received")      << 100000u     << 1 << false;
    // clang-format on
}

// A picture whose length is impossible is dropped; its remaining bytes do not
// start a picture, and the silence time-out asks for a new one.
void TestLiveReceiver::dropped() {
    QFETCH(quint32, length);
    QFETCH(int, trailing);
    QFETCH(bool, shown);
    FakeLink dev;
    LiveReceiver r(dev.link(), kFast);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    r.start();
    // framedPicture gets a size it can build, from 14 to 120000, and then the length field at
    // offset 10 is overwritten with the tested value; e.g. length 0 builds 14 bytes and 0xFFFFFFFF
    // builds 120000.
    const quint32 bytes = std::clamp<quint32>(length, 14, 120000);
    QByteArray p = livefix::framedPicture(bytes);
    livefix::putBe32(p, 10, length);
    p.append(trailing, '\0');
    // At most 100000 + trailing bytes are fed, so the 120000-byte picture for 0xFFFFFFFF goes in
    // as its first 100000 bytes.
    r.onData(p.first(std::min<qsizetype>(p.size(), 100000 + trailing)));
    QCOMPARE(complete.count(), shown ? 1 : 0);
    if (shown) return;
    QCOMPARE(r.received(), 0u);
    QVERIFY(!r.pictureStarted());
    // After a drop, later bytes are counted as received but start nothing, and no request is sent
    // until the silence time-out.
    r.onData(QByteArray(500, '\x33'));
    QCOMPARE(r.received(), 500u);
    QCOMPARE(dev.requests(), 1);
    QTRY_VERIFY(dev.requests() >= 2);
    QCOMPARE(r.received(), 0u);
    r.onData(livefix::framedPicture(3000));
    QCOMPARE(complete.count(), 1);
}

void TestLiveReceiver::tooMuchWithoutPicture() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    r.start();
    const QByteArray junk(50000, '\x44');
    for (int i = 0; i < 4; ++i) r.onData(junk);
    // 200000 junk bytes is still within the limit, so there is no second request yet.
    QCOMPARE(r.received(), 200000u);
    QCOMPARE(dev.requests(), 1);
    // One byte over the limit asks again at once, without waiting.
    r.onData("x");
    QCOMPARE(dev.requests(), 2);
    QCOMPARE(r.received(), 0u);
    // A single chunk already over the limit also triggers the next request at once.
    r.onData(QByteArray(250000, '\x44'));
    QCOMPARE(dev.requests(), 3);
}

void TestLiveReceiver::startWithoutConnection() {
    FakeLink dev;
    dev.connected = false;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy lost(&r, &LiveReceiver::notConnected);
    // Without a connection, start() fails, emits notConnected once and sends nothing; onData then
    // ignores bytes while the receiver is inactive.
    QVERIFY(!r.start());
    QCOMPARE(lost.count(), 1);
    QVERIFY(dev.sent.isEmpty());
    QVERIFY(!r.isActive());
    r.onData(livefix::framedPicture(2000));
    QCOMPARE(r.received(), 0u);
}

void TestLiveReceiver::silenceAsksAgainAndAgain() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kFast);
    r.start();
    r.onData("partial");
    // With a 20 ms silence time-out, each expiry discards what was received and asks again, over
    // and over while connected.
    QTRY_VERIFY(dev.requests() >= 2);
    QCOMPARE(r.received(), 0u);
    QTRY_VERIFY(dev.requests() >= 3);
    QVERIFY(r.isActive());
}

// A picture that keeps coming, however slowly, is not asked for again; the
// time-out runs from its last chunk.
void TestLiveReceiver::silenceCountsFromTheLastChunk() {
    constexpr int kSilenceMs = 1000;
    QElapsedTimer sinceLast;
    int requests = 0;
    qint64 askedAgainAfterMs = -1;  // since the last chunk
    LiveReceiver r(LiveLink{[] { return true; },
                            [&](QByteArrayView bytes) {
                                // Only request sends are counted; the second one is the re-ask,
                                // and its delay is measured from the last chunk.
                                if (bytes != LiveReceiver::kRequest) return;
                                if (++requests == 2) askedAgainAfterMs = sinceLast.elapsed();
                            }},
                   LiveTimings{kSilenceMs, 600000});
    r.start();
    const QByteArray picture = livefix::framedPicture(60000);
    constexpr int kChunk = 2000;
    constexpr int kChunks = 25;  // 2.5 s of chunks, 50,000 of the 60,000 bytes
    int fed = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &r, [&] {
        r.onData(QByteArrayView(picture).sliced(fed * kChunk, kChunk));
        // Restarted after each chunk, so elapsed() is the time since the most recent one.
        sinceLast.start();
        if (++fed == kChunks) pace.stop();
    });
    pace.start(100);
    QTRY_VERIFY_WITH_TIMEOUT(requests >= 2, 10000);
    // All 25 chunks arrived before the re-ask, each 100 ms after the one before and well inside
    // the 1000 ms silence.
    QCOMPARE(fed, kChunks);
    // The -1 allows for millisecond rounding between the receiver's timer and QElapsedTimer.
    QVERIFY2(askedAgainAfterMs >= kSilenceMs - 1, qPrintable(QString::number(askedAgainAfterMs)));
    QCOMPARE(r.received(), 0u);
}

// A picture dribbled in a byte at a time, each well within the silence time,
// still ends at its whole deadline from its start (the silence time plus the
// largest picture at the slowest link's rate, here 1 MB/s: 400 + 100 ms) and
// is asked for again.
void TestLiveReceiver::dribbleEndsAtThePictureDeadline() {
    constexpr int kSilenceMs = 400;
    // kMaxPictureLength / 1000 is the milliseconds needed for the largest picture at 1000 bytes
    // per ms, so 400 + 100 gives 500 ms.
    constexpr int kDeadlineMs = kSilenceMs + int(LiveReceiver::kMaxPictureLength / 1000);
    QElapsedTimer sinceStart;
    int requests = 0;
    qint64 askedAgainAfterMs = -1;  // since the picture's first bytes
    LiveReceiver r(LiveLink{[] { return true; },
                            [&](QByteArrayView bytes) {
                                if (bytes != LiveReceiver::kRequest) return;
                                if (++requests == 2) askedAgainAfterMs = sinceStart.elapsed();
                            }},
                   LiveTimings{kSilenceMs, 600000, 1000 * 1000});
    r.start();
    const QByteArray picture = livefix::framedPicture(60000);
    qsizetype fed = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &r, [&] {
        // The first tick sends the whole header at once so the picture has started; after that one
        // byte goes in every 20 ms, each well inside the 400 ms silence.
        const qsizetype n = fed == 0 ? qsizetype(LiveReceiver::kHeaderLength) : 1;
        if (fed == 0) sinceStart.start();
        r.onData(QByteArrayView(picture).sliced(fed, n));
        fed += n;
    });
    pace.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(requests >= 2, 10000);
    pace.stop();
    QVERIFY2(askedAgainAfterMs >= kDeadlineMs - 1, qPrintable(QString::number(askedAgainAfterMs)));
    // At one byte per 20 ms, only a few dozen bytes past the header have arrived by the 500 ms
    // deadline, far short of 60000.
    QVERIFY(fed < picture.size());
}

void TestLiveReceiver::silenceWithoutConnection() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kFast);
    QSignalSpy lost(&r, &LiveReceiver::notConnected);
    r.start();
    // 100 bytes start a picture. Once the link reports disconnected, the silence time-out emits
    // notConnected instead of asking again, and it clears the receive state.
    r.onData(livefix::framedPicture(2000).first(100));
    dev.connected = false;
    QVERIFY(lost.wait());
    QCOMPARE(lost.count(), 1);
    QVERIFY(!r.isActive());
    QCOMPARE(r.received(), 0u);
    QCOMPARE(dev.requests(), 1);
}

void TestLiveReceiver::stopIgnoresLateChunks() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy complete(&r, &LiveReceiver::pictureComplete);
    r.start();
    const QByteArray p = livefix::framedPicture(2000);
    r.onData(p.first(1000));
    // After stop() the receiver is inactive, so the second half is ignored and no new request is
    // sent.
    r.stop();
    QVERIFY(!r.isActive());
    r.onData(p.mid(1000));
    QCOMPARE(complete.count(), 0);
    QCOMPARE(dev.requests(), 1);
}

void TestLiveReceiver::stopInsideCompleteEndsCycle() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    // stop() runs inside onData through this connection, and the request that would follow
    // completion is then not sent, so requests stays at 1.
    connect(&r, &LiveReceiver::pictureComplete, &r, &LiveReceiver::stop);
    r.start();
    r.onData(livefix::framedPicture(2000));
    QCOMPARE(dev.requests(), 1);
    QVERIFY(!r.isActive());
}

void TestLiveReceiver::frameRateTick() {
    FakeLink dev;
    LiveReceiver r(dev.link(), LiveTimings{600000, 20});
    QSignalSpy tick(&r, &LiveReceiver::frameRateTick);
    r.start();
    // Three frames are shown before the 20 ms tick. The tick reports 3 and resets the count, so
    // the next tick reports 0.
    r.noteFrameShown();
    r.noteFrameShown();
    r.noteFrameShown();
    QVERIFY(tick.wait());
    QCOMPARE(tick.first().first().toInt(), 3);
    QCOMPARE(r.framesCounted(), 0);
    QVERIFY(tick.wait());
    QCOMPARE(tick.last().first().toInt(), 0);
}

void TestLiveReceiver::progress() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    QSignalSpy progress(&r, &LiveReceiver::progressChanged);
    r.start();
    const QByteArray p = livefix::framedPicture(3000);
    r.onData(p.first(10));
    QCOMPARE(progress.count(), 0);  // the length is not known yet
    // At 1000 of 3000 bytes, a single progressChanged(received, length) is emitted.
    r.onData(p.mid(10, 990));
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.last(), (QList<QVariant>{1000, 3000}));
    r.onData(p.mid(1000));
    // Completion reports progress 0 as the state resets for the next picture.
    QCOMPARE(progress.last().first().toInt(), 0);
}

void TestLiveReceiver::closeClearsState() {
    FakeLink dev;
    LiveReceiver r(dev.link(), kQuiet);
    r.start();
    r.onData(livefix::framedPicture(3000).first(500));
    QVERIFY(r.pictureStarted());
    // close() leaves the receiver inactive and drops the half-received picture: nothing started
    // and nothing received.
    r.close();
    QVERIFY(!r.isActive());
    QVERIFY(!r.pictureStarted());
    QCOMPARE(r.received(), 0u);
}

QTEST_GUILESS_MAIN(TestLiveReceiver)
#include "tst_livereceiver.moc"
