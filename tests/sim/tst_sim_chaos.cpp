// The chaos failure mode: one seed, one conversation; other seeds, other
// conversations; every mischief turns up over a range of seeds and does what
// its name says; and a device set with chaos on one device leaves the others
// alone.

#include <QtTest>

#include "SimClient.h"
#include "sim/Chaos.h"
#include "sim/DeviceSet.h"

using namespace simtest;
using namespace Qt::StringLiterals;
using kvtsim::Chaos;
using kvtsim::ChaosPlan;
using kvtsim::Mischief;
using kvtsim::ReplyFields;

Q_DECLARE_METATYPE(Mischief)

namespace {

struct Reply {
    QByteArray bytes;
    ReplyFields fields;
};

// Replies of the kinds the device sends, with their fields: a header with
// its acknowledgement, a download block (block number and length), a
// programming result, a live picture (length at 10), a log stream (length
// first), and the SD table, which has no field.
std::vector<Reply> sampleReplies() {
    auto framed = [](int cmd, int size) {
        QByteArray b(size, '\0');
        b[0] = 'B';
        b[1] = 'F';
        b[2] = 6;
        b[3] = static_cast<char>(cmd);
        for (int i = 16; i < size; ++i) b[i] = static_cast<char>(i * 7);
        return b;
    };
    QByteArray result = framed(83, 16);
    result[6] = '0';
    QByteArray download = framed(107, 1040);
    download[5] = 0x23;
    download[6] = char(0xB8);
    download[13] = 3;
    QByteArray picture(5000, 'p');
    picture[12] = 0x13;
    picture[13] = char(0x88);
    QByteArray log(3 + 16 * 4, 'l');
    log[0] = 0;
    log[1] = 0;
    log[2] = 64;
    return {{framed(119, 16), {.ack = 2}},
            {download, {.ack = 2, .block = 12, .length = 5, .lengthBytes = 2}},
            {result, {.ack = 2, .result = 6}},
            {framed(115, 1040), {.ack = 2}},
            {picture, {.length = 10, .lengthBytes = 4}},
            {log, {.length = 0, .lengthBytes = 3}},
            {QByteArray(20000, 's'), {}}};
}

// The plans of `replies` rounds over the sample replies, on one connection.
std::vector<ChaosPlan> conversation(std::uint64_t seed, std::uint64_t connection, int rounds) {
    Chaos chaos(seed, connection);
    std::vector<ChaosPlan> plans;
    const auto replies = sampleReplies();
    for (int i = 0; i < rounds; ++i)
        for (const Reply& r : replies) plans.push_back(chaos.plan(r.bytes, r.fields));
    return plans;
}

bool samePlan(const ChaosPlan& a, const ChaosPlan& b) {
    return a.mischief == b.mischief && a.pieces == b.pieces && a.delayMs == b.delayMs &&
           a.end == b.end;
}

QByteArray joined(const ChaosPlan& p) {
    QByteArray all;
    for (const QByteArray& piece : p.pieces) all += piece;
    return all;
}

// The offsets at which two byte arrays of one size differ.
QList<int> differences(const QByteArray& a, const QByteArray& b) {
    QList<int> at;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i)) at.append(i);
    return at;
}

}  // namespace

class TestSimChaos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameSeedSamePlans() {
        for (std::uint64_t seed : {0ull, 1ull, 29ull, 0xFFFFFFFFFFFFFFFFull})
            for (std::uint64_t connection = 0; connection < 4; ++connection) {
                const auto a = conversation(seed, connection, 20);
                const auto b = conversation(seed, connection, 20);
                QCOMPARE(a.size(), b.size());
                for (std::size_t i = 0; i < a.size(); ++i)
                    QVERIFY2(
                        samePlan(a[i], b[i]),
                        qPrintable(
                            u"seed %1 connection %2 reply %3"_s.arg(seed).arg(connection).arg(i)));
            }
    }

    // Each seed's conversations over eight connections differ from the next
    // seed's, and a seed's connections differ from each other.
    void otherSeedsOtherPlans() {
        auto whole = [](std::uint64_t seed) {
            std::vector<ChaosPlan> all;
            for (std::uint64_t c = 0; c < 8; ++c) {
                auto part = conversation(seed, c, 10);
                all.insert(all.end(), part.begin(), part.end());
            }
            return all;
        };
        auto same = [](const std::vector<ChaosPlan>& a, const std::vector<ChaosPlan>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePlan);
        };
        for (std::uint64_t seed = 0; seed < 100; ++seed)
            QVERIFY2(!same(whole(seed), whole(seed + 1)), qPrintable(QString::number(seed)));
        int differentConnections = 0;
        for (std::uint64_t seed = 0; seed < 100; ++seed)
            differentConnections += !same(conversation(seed, 0, 10), conversation(seed, 1, 10));
        QVERIFY2(differentConnections > 80, qPrintable(QString::number(differentConnections)));
    }

    void everyMischiefOccursAndDoesWhatItSays_data() {
        QTest::addColumn<Mischief>("mischief");
        for (int m = 1; m < kvtsim::kMischiefKinds; ++m)
            QTest::newRow(qPrintable(kvtsim::mischiefName(Mischief(m)))) << Mischief(m);
    }
    void everyMischiefOccursAndDoesWhatItSays() {
        QFETCH(Mischief, mischief);
        const auto replies = sampleReplies();
        int seen = 0;
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            Chaos chaos(seed, 0);
            for (int round = 0; round < 10; ++round)
                for (const Reply& r : replies) {
                    const ChaosPlan p = chaos.plan(r.bytes, r.fields);
                    if (p.mischief != mischief) continue;
                    ++seen;
                    const QByteArray sent = joined(p);
                    const QString where = u"seed %1: %2"_s.arg(seed).arg(p.note);
                    const bool oneWrite = p.pieces.size() == 1;
                    const bool open = p.end == ChaosPlan::End::Open;
                    const bool onTime = p.delayMs == 0;
                    auto onlyChanged = [&](int at, int width) {
                        const QList<int> d = differences(sent, r.bytes);
                        return sent.size() == r.bytes.size() && !d.isEmpty() &&
                               std::all_of(d.begin(), d.end(),
                                           [&](int i) { return i >= at && i < at + width; });
                    };
                    bool ok = false;
                    switch (mischief) {
                        case Mischief::Length:
                            ok = oneWrite && open && onTime &&
                                 onlyChanged(r.fields.length, r.fields.lengthBytes);
                            break;
                        case Mischief::Block:
                            ok = oneWrite && open && onTime && onlyChanged(r.fields.block, 2);
                            break;
                        case Mischief::Ack:
                            ok = oneWrite && open && onTime && onlyChanged(r.fields.ack, 1);
                            break;
                        case Mischief::Result:
                            ok = oneWrite && open && onTime && onlyChanged(r.fields.result, 1) &&
                                 sent.at(r.fields.result) >= '0' && sent.at(r.fields.result) <= '9';
                            break;
                        case Mischief::Short:
                            ok = open && onTime && p.pieces.size() <= 1 &&
                                 sent.size() < r.bytes.size() && r.bytes.startsWith(sent);
                            break;
                        case Mischief::Bytewise:
                            ok = open && onTime && sent == r.bytes &&
                                 std::count_if(p.pieces.begin(), p.pieces.end(),
                                               [](const QByteArray& b) { return b.size() == 1; }) ==
                                     std::min<qsizetype>(r.bytes.size(), Chaos::kBytewiseMax);
                            break;
                        case Mischief::Late:
                            ok = oneWrite && open && sent == r.bytes && p.delayMs >= 7000;
                            break;
                        case Mischief::Double:
                            ok = oneWrite && open && onTime && sent == r.bytes + r.bytes;
                            break;
                        case Mischief::Prefix:
                            ok = oneWrite && open && onTime && sent.size() > r.bytes.size() &&
                                 sent.endsWith(r.bytes);
                            break;
                        case Mischief::Random:
                            ok = oneWrite && open && onTime && sent.size() == r.bytes.size() &&
                                 sent != r.bytes;
                            break;
                        case Mischief::Close:
                            ok = p.pieces.empty() && p.end == ChaosPlan::End::Close;
                            break;
                        case Mischief::Reset:
                            ok = p.pieces.empty() && p.end == ChaosPlan::End::Reset;
                            break;
                        case Mischief::None:
                            break;
                    }
                    QVERIFY2(ok, qPrintable(where));
                }
        }
        // 200 seeds x 70 replies, three quarters of them spoiling one reply in
        // 2 to 32: every mischief comes up many times.
        QVERIFY2(seen >= 20, qPrintable(QString::number(seen)));
    }

    // A reply without a field never meets that field's mischief, and a
    // connection left alone sends everything as it is.
    void fieldsOnlyWhereTheReplyHasThem() {
        int alone = 0;
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            Chaos chaos(seed, 3);
            for (int i = 0; i < 50; ++i) {
                const QByteArray reply(16, 'x');
                const ChaosPlan p = chaos.plan(reply, {});
                QVERIFY(p.mischief != Mischief::Length && p.mischief != Mischief::Block &&
                        p.mischief != Mischief::Ack && p.mischief != Mischief::Result);
                if (chaos.rate() == 0) QVERIFY(p.mischief == Mischief::None && joined(p) == reply);
            }
            alone += chaos.rate() == 0;
        }
        QVERIFY(alone > 0 && alone < 200);
    }

    // Over sockets: two devices with the same seed answer the same requests
    // with the same bytes and spoil them the same way; with another seed the
    // device does otherwise.
    void sameSeedSameBytesOnTheWire() {
        // Requests whose correct answers do not depend on the clock or the port.
        QByteArray requests = frame(119, {{6, 4}}, "1234");
        for (int i = 0; i < 4; ++i)
            for (int cmd : {121, 113, 117, 161}) requests += frame(cmd);
        requests += frame(128, {{4, 'K'}, {5, 'A'}}, {}, true);

        struct Seen {
            QByteArray bytes;
            QStringList mischiefs;
            bool reset = false;
        };
        auto talk = [&](std::uint64_t seed) {
            Seen seen;
            kvtsim::Device device(testOptions());
            device.start();
            QString error;
            if (!device.addFault(u"chaos:%1"_s.arg(seed), &error)) qFatal("%s", qPrintable(error));
            QObject::connect(&device, &kvtsim::Device::requestServed, [&](const QString& line) {
                const qsizetype at = line.indexOf(u"] chaos"_s);
                if (at >= 0) seen.mischiefs << line.mid(at + 2);
                seen.reset |= line.contains(u"connection reset"_s);
            });
            RawClient client(device.tcpPort());
            client.send(requests);
            // Until nothing came for 300 ms, or the device hung up; a reply
            // held back 7 s is not waited for (nor is anything behind it).
            qsizetype before = -1;
            while (client.connected() && client.buffer.size() != before) {
                before = client.buffer.size();
                QTest::qWait(300);
            }
            seen.bytes = client.buffer;
            return seen;
        };
        int spoilt = 0;
        for (std::uint64_t seed : {3ull, 4ull, 5ull, 6ull, 7ull, 8ull}) {
            const Seen a = talk(seed);
            const Seen b = talk(seed);
            QCOMPARE(a.mischiefs, b.mischiefs);
            // Bytes already sent may be thrown away by the receiver's system
            // when the reset overtakes them.
            if (!a.reset) QCOMPARE(a.bytes, b.bytes);
            spoilt += !a.mischiefs.isEmpty();
        }
        QVERIFY2(spoilt >= 3, qPrintable(QString::number(spoilt)));
    }

    // --device-fault I:chaos:SEED: one device of a set is hostile, the
    // others answer every request as they should.
    void oneDeviceOfASet() {
        std::uint64_t seed = 0;
        while (Chaos(seed, 0).rate() != 2) ++seed;
        kvtsim::DeviceSet set(testOptions(), 3);
        QVERIFY(set.start());
        QString error;
        QVERIFY2(set.device(1).addFault(u"chaos:%1"_s.arg(seed), &error), qPrintable(error));
        const QByteArray header = set.device(0).firmwareHeader().leftJustified(1024, '\0');
        // Right answers until the first wrong one.
        auto answers = [&](kvtsim::Device& d) {
            RawClient client(d.tcpPort());
            int right = 0;
            while (right < 20) {
                const QByteArray r = client.request(frame(121), 1040, 500);
                if (r.size() != 1040 || u8(r, 2) != 6 || u8(r, 3) != 121 || r.mid(16) != header)
                    break;
                ++right;
            }
            return right;
        };
        QCOMPARE(answers(set.device(0)), 20);
        QCOMPARE(answers(set.device(2)), 20);
        QVERIFY(answers(set.device(1)) < 20);
    }
};

QTEST_GUILESS_MAIN(TestSimChaos)
#include "tst_sim_chaos.moc"
