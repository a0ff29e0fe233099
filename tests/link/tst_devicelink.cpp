// The device link against scripted peers on loopback: dispatch order, the
// transfer dialog's start order, block uploads and downloads, results,
// time-outs, keep-alive, login and password change, replies in pieces.

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "LinkTestSupport.h"
#include "core/ByteIO.h"
#include "core/DeviceFrames.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"

using namespace quorva;
using namespace linktest;
using namespace Qt::StringLiterals;

namespace {

std::span<const std::uint8_t> span(const QByteArray& a) {
    return bytesOf(a);
}

int blockNumber(const QByteArray& frame) {
    // The block number sits big-endian in bytes 12 and 13 of every request and reply: bytes 0x01
    // and 0x02 give 258. The quint8 casts stop a byte such as 0x80 from sign-extending into the
    // high bits.
    return (quint8(frame[12]) << 8) | quint8(frame[13]);
}

// A peer that plays a device for block downloads: serves `payload` under
// command `cmd`, announcing `announced` in the header the way the command
// wants (16 bits for the setup, 24 for counters), each reply in `pieces`.
// Block `block` of a download of `payload`, as the device sends it.
QByteArray downloadBlock(int cmd, const QByteArray& payload, quint32 announced, int block) {
    // Starts from a 1040-byte reply that echoes cmd with status 6, then overwrites the length
    // field in bytes 4 to 6 and the data area from byte 16 on.
    QByteArray r = replyFrame(6, cmd, {}, 1040);
    // For command 107 byte 4 is zeroed, so only 16 bits go out; otherwise all 24 do. Announced
    // 0x012345 gives 0x01 0x23 0x45 for counters and 0x00 0x23 0x45 for the setup.
    r[4] = char(cmd == 107 ? 0 : announced >> 16);
    r[5] = char(announced >> 8);
    r[6] = char(announced);
    // Block k carries payload bytes from k*1024 on. For a 3000-byte payload, block 2 gets the last
    // 952 bytes. A block past the end gets none, so the frame's tail stays as replyFrame made it.
    const QByteArray data = payload.mid(qsizetype(block) * 1024, 1024);
    // Replacing data.size() bytes with data.size() bytes overwrites in place, so the frame stays
    // 1040 bytes long.
    r.replace(16, data.size(), data);
    return r;
}

// A prepared 1040-byte frame that carries only its command.
Frame commandFrame(int cmd) {
    // Value-initialised, so every byte but the two signature bytes and the command is zero.
    Frame f{};
    f[0] = 'B';
    f[1] = 'F';
    f[3] = std::uint8_t(cmd);
    return f;
}

void serveDownload(ScriptedPeer& peer, int cmd, const QByteArray& payload, quint32 announced,
                   int pieces) {
    // The responder holds the peer by reference and the rest by value, so the peer must outlive
    // every request it answers.
    peer.setResponder([&peer, cmd, payload, announced, pieces](const QByteArray& req) {
        // Requests for any other command go unanswered, so a stray request runs into the link's
        // own time-out rather than getting a reply.
        if (quint8(req[3]) != cmd) return;
        // Answers whichever block the request names, so the link's own block order decides what it
        // receives; block 0 always comes first here.
        const QByteArray r = downloadBlock(cmd, payload, announced, blockNumber(req));
        if (pieces > 1)
            peer.sendInPieces(r, pieces);
        else
            peer.send(r);
    });
}

// A fixed timestamp makes two images of equal data equal byte for byte. The tests rely on this
// when they compare rig.setup with the image a device held.
QByteArray imageOf(const SetupData& d) {
    return encodeSetupImage(d, QDateTime(QDate(2024, 1, 1), QTime(12, 0))).bytes;
}

}  // namespace

// Each slot builds its own DeviceLink, either inside a Rig with a loopback ScriptedPeer or bare
// with a writer attached in place of a socket, so no link state carries from one test into the
// next.
class TestDeviceLink : public QObject {
    Q_OBJECT
private:
    // A link connected to a fresh peer.
    struct Rig {
        // Members are built in declaration order: setup before link, so the reader handed to link
        // refers to a live object, and peer before link, so the peer's port exists when
        // connectToDevice runs. loadDefaults fills setup only after link holds its reader.
        explicit Rig(Timings t = testTimings())
            : link(quorva::setupImageReader(setup), t), rec(link) {
            loadDefaults(setup);
            link.connectToDevice(u"127.0.0.1"_s, peer.port());
        }
        // Connecting is asynchronous. up() waits up to 5 s until the link reports connected and
        // the peer has a socket, because responders and their timers send on that socket.
        bool up() {
            return QTest::qWaitFor([this] { return link.isConnected() && peer.socket(); }, 5000);
        }
        // Destroyed in reverse order: rec, link, peer, setup, so the recorder lets go of the link
        // before the link goes.
        SetupData setup;
        ScriptedPeer peer;
        DeviceLink link;
        Recorder rec;
    };

    // A firmware upload or a counter download of `blocks` blocks, each
    // answered `answerMs` after its frame, from block `silentFrom` on none
    // (-1: all are); the upload's programming result follows its last block.
    static void startTransfer(Rig& rig, bool upload, int blocks, int answerMs, int silentFrom) {
        // The last block carries 100 bytes, so blocks-1 full blocks plus a part give exactly
        // `blocks` blocks: for 6 that is 5220 bytes, blocks 0 to 5.
        const QByteArray payload((blocks - 1) * 1024 + 100, '\x5A');
        rig.peer.setResponder([&rig, payload, upload, blocks, answerMs,
                               silentFrom](const QByteArray& req) {
            const int block = blockNumber(req);
            // The request is still recorded by the peer, so a silent block counts among the
            // requests a test checks.
            if (silentFrom >= 0 && block >= silentFrom) return;
            const QByteArray reply =
                upload ? replyFrame(6, 96)
                       : downloadBlock(171, payload, quint32(payload.size()), block);
            // The peer's socket is the timer's context, so a reply is dropped if the socket is
            // gone before it fires. The reply is captured by value because the responder returns
            // long before.
            QTimer::singleShot(answerMs, rig.peer.socket(), [&rig, reply, block, upload, blocks] {
                rig.peer.send(reply);
                // An upload's programming result, '0' in byte 6, follows the last block's
                // acknowledgement within the same timer call.
                if (upload && block == blocks - 1) rig.peer.send(replyFrame(6, 96, {{6, '0'}}));
            });
        });
        if (upload) {
            // prepareFirmwareUpload must succeed before the flag is set, since startPendingRequest
            // goes by the flags alone.
            QVERIFY(rig.link.prepareFirmwareUpload(bytesOf(payload)));
            rig.link.pending().pendingFirmwareUpload = true;
        } else {
            rig.link.pending().pendingCounterRead = true;
        }
        rig.link.startPendingRequest();
    }

private Q_SLOTS:
    void resetPendingRequestsKeepsTheStreams();
    void dispatchOrder_data();
    void dispatchOrder();
    void dataRepliesReachTheirHandlers_data();
    void dataRepliesReachTheirHandlers();
    void startOrder_data();
    void startOrder();
    void notConnected();
    void upload_data();
    void upload();
    void uploadFailures_data();
    void uploadFailures();
    void resultBehindTheLastAcknowledgement_data();
    void resultBehindTheLastAcknowledgement();
    void staleReplyBeforeTheFirstBlock_data();
    void staleReplyBeforeTheFirstBlock();
    void refusedDataReadEndsAtOnce();
    void ignoredReplyDoesNotShortenLaterTimeouts();
    void setupDownload_data();
    void setupDownload();
    void downloadIgnoresWrongEcho();
    void downloadBlockNotAcknowledged_data();
    void downloadBlockNotAcknowledged();
    void counterDownloadLongerThanItsTarget();
    void replyTimeoutResetsPendingRequests();
    void replyTimeoutRunsFromTheLastFrame_data();
    void replyTimeoutRunsFromTheLastFrame();
    void wholeDeadlineBoundsATransfer_data();
    void wholeDeadlineBoundsATransfer();
    void wholeDeadlineBoundsATricklingLogRead();
    void replyInPiecesIsJoined();
    void surplusBytesAreNotTheNextReply();
    void keepAliveHoldsIdleConnection();
    void keepAliveTwoMissedClose_data();
    void keepAliveTwoMissedClose();
    void keepAliveOneMissThenGoodResets();
    void keepAliveSilentWhileRequestPending();
    void login_data();
    void login();
    void loginRefusedAndCancelled();
    void dvrButtonFlag();
    void passwordChange_data();
    void passwordChange();
    void droppedConnectionEndsTransfer();
    void unansweredRequestLeavesNoFlag_data();
    void unansweredRequestLeavesNoFlag();
    void temperatureReadEndsOnce_data();
    void temperatureReadEndsOnce();
    void endlessReplyIsCutOff_data();
    void endlessReplyIsCutOff();
};

void TestDeviceLink::resetPendingRequestsKeepsTheStreams() {
    PendingRequests p;
    // Sets every flag in kFlags, so the reset is measured against a fully loaded set.
    for (const auto& [name, member] : kFlags) p.*member = true;
    p.resetPendingRequests();
    // The list names exactly the flags resetPendingRequests leaves standing; every other flag must
    // come out cleared.
    QCOMPARE(setFlagNames(p),
             QStringList({u"pendingLogRead"_s, u"pendingReset"_s, u"pendingCounterClear"_s,
                          u"pendingCounterRead"_s, u"pendingDvrPicture"_s, u"pendingDvrDatabase"_s,
                          u"pendingClockSet"_s, u"pendingTemperature"_s, u"pendingKeepAlive"_s}));
}

// Each row gives the flags before, the command the link thinks is current, one reply, the flags
// after, and the recorded events in order.
void TestDeviceLink::dispatchOrder_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("command");  // currentCommand
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("flagsAfter");
    QTest::addColumn<QStringList>("events");
    // ack and nak share command 112 and differ only in the status byte.
    const QByteArray ack = replyFrame(6, 112);
    const QByteArray nak = replyFrame(0, 112);
    // clang-format off
    QTest::newRow("log stream comes first")
        << QStringList{u"pendingLogRead"_s, u"pendingSetupSend"_s} << 83 << replyFrame(6, 83)
        << QStringList{u"pendingLogRead"_s, u"pendingSetupSend"_s} << QStringList{u"stream 0 16"_s};
    // A one-byte reply ends the reset: its content is not checked. Reset and keep-alive go, and
    // the clock is left for the next reply.
    QTest::newRow("reset before clock")
        << QStringList{u"pendingReset"_s, u"pendingClockSet"_s, u"pendingKeepAlive"_s} << 0 << QByteArray("x")
        << QStringList{u"pendingClockSet"_s} << QStringList{u"colour green"_s, u"status M28"_s, u"finished done"_s};
    // The counter clear ends on a full acknowledgement; the refused row below differs only in its
    // one-byte reply.
    QTest::newRow("counter clear")
        << QStringList{u"pendingCounterClear"_s} << 0 << replyFrame(6, 172)
        << QStringList{} << QStringList{u"colour green"_s, u"status M27"_s, u"finished done"_s};
    // The counts are still on a device that did not acknowledge the clear.
    QTest::newRow("counter clear refused")
        << QStringList{u"pendingCounterClear"_s} << 0 << QByteArray("x")
        << QStringList{} << QStringList{u"colour red"_s, u"status 'Zählerstände nicht gelöscht: vom KVT abgelehnt'"_s, u"finished refused"_s};
    // The clock ends even on a reply with status 0 and command 0, so its status and echo are not
    // checked.
    QTest::newRow("clock")
        << QStringList{u"pendingClockSet"_s, u"pendingNtpSend"_s} << 0 << replyFrame(0, 0)
        << QStringList{u"pendingNtpSend"_s} << QStringList{u"colour green"_s, u"status M29"_s, u"finished done"_s};
    // The live picture outranks the clock: stream 1 gets both bytes and both flags stay, the
    // stream still running.
    QTest::newRow("live picture before clock")
        << QStringList{u"pendingLiveImage"_s, u"pendingClockSet"_s} << 0 << QByteArray("\xff\xd8")
        << QStringList{u"pendingLiveImage"_s, u"pendingClockSet"_s} << QStringList{u"stream 1 2"_s};
    QTest::newRow("DVR picture")
        << QStringList{u"pendingDvrPicture"_s} << 0 << QByteArray("abc")
        << QStringList{u"pendingDvrPicture"_s} << QStringList{u"stream 2 3"_s};
    QTest::newRow("DVR database")
        << QStringList{u"pendingDvrDatabase"_s} << 0 << QByteArray("abcd")
        << QStringList{u"pendingDvrDatabase"_s} << QStringList{u"stream 3 4"_s};
    // An accepted NTP send swaps its flag and the keep-alive flag for awaitingResult; the end
    // comes with a later result reply.
    QTest::newRow("NTP send accepted")
        << QStringList{u"pendingNtpSend"_s, u"pendingKeepAlive"_s} << 112 << ack
        << QStringList{u"awaitingResult"_s} << QStringList{u"colour green"_s, u"status M7"_s};
    // A refusal clears the NTP send and the network read behind it but leaves the temperature read
    // standing.
    QTest::newRow("NTP send refused")
        << QStringList{u"pendingNtpSend"_s, u"pendingNetworkRead"_s, u"pendingTemperature"_s} << 112 << nak
        << QStringList{u"pendingTemperature"_s} << QStringList{u"warning M8"_s, u"finished refused"_s};
    // An echo of another command counts as a refusal, the same as status 0.
    QTest::newRow("NTP send, wrong echo")
        << QStringList{u"pendingNtpSend"_s} << 112 << replyFrame(6, 113)
        << QStringList{} << QStringList{u"warning M8"_s, u"finished refused"_s};
    QTest::newRow("network send accepted")
        << QStringList{u"pendingNetworkSend"_s} << 114 << replyFrame(6, 114)
        << QStringList{u"awaitingResult"_s} << QStringList{u"colour green"_s, u"status M13"_s};
    QTest::newRow("network send refused")
        << QStringList{u"pendingNetworkSend"_s, u"pendingSettingsSend"_s} << 114 << replyFrame(21, 114)
        << QStringList{} << QStringList{u"warning M14"_s, u"finished refused"_s};
    QTest::newRow("password change refused")
        << QStringList{u"pendingPasswordChange"_s, u"pendingTimeRead"_s} << 120 << replyFrame(21, 120)
        << QStringList{} << QStringList{u"warning M16"_s, u"finished refused"_s};
    QTest::newRow("settings send accepted")
        << QStringList{u"pendingSettingsSend"_s} << 160 << replyFrame(6, 160)
        << QStringList{u"awaitingResult"_s} << QStringList{u"colour green"_s, u"status M17"_s};
    // Here the current command is 116 but the reply echoes 160, so the mismatch is refused; the
    // accepted row above uses 160 for both.
    QTest::newRow("settings send refused")
        << QStringList{u"pendingSettingsSend"_s} << 116 << replyFrame(6, 160)
        << QStringList{} << QStringList{u"warning M18"_s, u"finished refused"_s};
    // Byte 6 of the result reply decides: '0' ends it done, '1' below ends it result-failed.
    QTest::newRow("result 0")
        << QStringList{u"awaitingResult"_s, u"pendingLogin"_s} << 83 << replyFrame(6, 83, {{6, '0'}})
        << QStringList{u"pendingLogin"_s} << QStringList{u"colour green"_s, u"status M20"_s, u"finished done"_s};
    QTest::newRow("result not 0")
        << QStringList{u"awaitingResult"_s} << 83 << replyFrame(6, 83, {{6, '1'}})
        << QStringList{} << QStringList{u"colour red"_s, u"status M21"_s, u"finished result-failed"_s};
    // One reply serves both flags: the time read hands its data to handler 5, then the same frame
    // is read as the awaited result.
    QTest::newRow("time read, then the rows below")
        << QStringList{u"pendingTimeRead"_s, u"awaitingResult"_s} << 118 << replyFrame(6, 118, {{6, '0'}}, 1040)
        << QStringList{} << QStringList{u"colour green"_s, u"status M19"_s, u"data 5"_s, u"finished done"_s,
                                        u"colour green"_s, u"status M20"_s, u"finished done"_s};
    // An echo of 113 to a 115 read ends it with no status line and also drops the keep-alive flag.
    QTest::newRow("data read, wrong echo ends it quietly")
        << QStringList{u"pendingNetworkRead"_s, u"pendingKeepAlive"_s} << 115 << replyFrame(6, 113, {}, 1040)
        << QStringList{} << QStringList{u"finished refused"_s};
    // Byte 16 of the reply is the temperature, here 200.
    QTest::newRow("temperature")
        << QStringList{u"pendingTemperature"_s} << 165 << replyFrame(6, 165, {{16, 200}}, 1040)
        << QStringList{} << QStringList{u"temperature 200"_s, u"finished done"_s};
    QTest::newRow("temperature, wrong echo")
        << QStringList{u"pendingTemperature"_s, u"pendingKeepAlive"_s} << 165 << replyFrame(6, 128)
        << QStringList{} << QStringList{u"finished refused"_s};
    // A good keep-alive reply leaves its flag and the camera scan's standing and only reports.
    QTest::newRow("keep-alive good")
        << QStringList{u"pendingKeepAlive"_s, u"pendingCameraScan"_s} << 0 << replyFrame(6, 128)
        << QStringList{u"pendingKeepAlive"_s, u"pendingCameraScan"_s} << QStringList{u"panel2 M23 green"_s, u"keep-alive 1"_s};
    QTest::newRow("keep-alive wrong")
        << QStringList{u"pendingKeepAlive"_s} << 0 << replyFrame(0, 128)
        << QStringList{u"pendingKeepAlive"_s} << QStringList{u"panel1 M24 red"_s, u"keep-alive 0"_s};
    // The scan handler gets the 16 bytes its size function below asks for.
    QTest::newRow("camera scan last")
        << QStringList{u"pendingCameraScan"_s} << 129 << replyFrame(6, 129)
        << QStringList{u"pendingCameraScan"_s} << QStringList{u"scan 16"_s};
    QTest::newRow("nothing pending")
        << QStringList{} << 0 << replyFrame(6, 83)
        << QStringList{} << QStringList{};
    // clang-format on
}

void TestDeviceLink::dispatchOrder() {
    QFETCH(QStringList, flags);
    QFETCH(int, command);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, flagsAfter);
    QFETCH(QStringList, events);

    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), testTimings());
    Recorder rec(link);
    // Stream kinds 0 to 3 each record their index and byte count, so "stream 1 2" means stream 1
    // got two bytes.
    for (int k = 0; k < 4; ++k)
        link.setStreamHandler(StreamKind(k), [&rec, k](std::span<const std::uint8_t> b) {
            rec.add(u"stream %1 %2"_s.arg(k).arg(b.size()));
        });
    // Data kinds 0 to 5 record only their index; the row "data 5" is the time read's handler.
    for (int k = 0; k < 6; ++k)
        link.setDataReplyHandler(DataReplyKind(k), [&rec, k](std::span<const std::uint8_t, 1024>) {
            rec.add(u"data %1"_s.arg(k));
        });
    // The first function returns the scan's byte count, 16; the second records what it is handed.
    link.setCameraScanHandler(
        {[] { return 16; },
         [&rec](std::span<const std::uint8_t> b) { rec.add(u"scan %1"_s.arg(b.size())); }});
    QObject::connect(&link, &DeviceLink::temperatureReceived, &link,
                     [&rec](int t) { rec.add(u"temperature %1"_s.arg(t)); });
    QObject::connect(&link, &DeviceLink::keepAliveResult, &link,
                     [&rec](bool ok) { rec.add(u"keep-alive %1"_s.arg(int(ok))); });

    // Flags and current command are set directly and the reply is fed to dispatchReply, so
    // dispatch is tested with no socket and nothing sent.
    setFlags(link.pending(), flags);
    link.setCurrentCommand(command);
    link.dispatchReply(span(reply));
    QCOMPARE(setFlagNames(link.pending()), flagsAfter);
    QCOMPARE(rec.lines, events);
}

void TestDeviceLink::dataRepliesReachTheirHandlers_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("kind");
    // The status line number each read reports when its data arrives.
    QTest::addColumn<int>("entry");
    // clang-format off
    QTest::newRow("network")    << u"pendingNetworkRead"_s     << 115 << int(DataReplyKind::NetworkSettings)    << 9;
    QTest::newRow("NTP")        << u"pendingNtpRead"_s         << 113 << int(DataReplyKind::NtpSettings)        << 10;
    QTest::newRow("monitoring") << u"pendingSettingsRead"_s    << 117 << int(DataReplyKind::MonitoringSettings) << 11;
    // Two commands share the settings-read flag; the echoed command picks the handler.
    QTest::newRow("streaming")  << u"pendingSettingsRead"_s    << 161 << int(DataReplyKind::StreamingSettings)  << 11;
    QTest::newRow("firmware")   << u"pendingFirmwareVersion"_s << 121 << int(DataReplyKind::FirmwareVersion)    << 12;
    QTest::newRow("time")       << u"pendingTimeRead"_s        << 118 << int(DataReplyKind::DeviceTime)         << 19;
    // clang-format on
}

void TestDeviceLink::dataRepliesReachTheirHandlers() {
    QFETCH(QString, flag);
    QFETCH(int, command);
    QFETCH(int, kind);
    QFETCH(int, entry);
    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), testTimings());
    Recorder rec(link);
    QByteArray got;
    int calledKind = -1;
    for (int k = 0; k < 6; ++k)
        link.setDataReplyHandler(DataReplyKind(k), [&, k](std::span<const std::uint8_t, 1024> d) {
            calledKind = k;
            got = QByteArray(reinterpret_cast<const char*>(d.data()), 1024);
        });
    setFlags(link.pending(), {flag});
    link.setCurrentCommand(command);
    QByteArray reply = replyFrame(6, command, {}, 1040);
    // Fills bytes 16 to 1039 with i*7 cut to a byte (byte 16 holds 112, byte 17 holds 119), so any
    // shift in the 1024 bytes handed over shows in the comparison.
    for (int i = 16; i < 1040; ++i) reply[i] = char(i * 7);
    link.dispatchReply(span(reply));
    QCOMPARE(calledKind, kind);
    QCOMPARE(got, reply.mid(16));
    QVERIFY(rec.has(u"status M%1"_s.arg(entry)));
    // A data read moves the progress exactly one step.
    QCOMPARE(rec.progress, QList<int>{1});
}

void TestDeviceLink::startOrder_data() {
    QTest::addColumn<QStringList>("flags");
    // preparedCommand 0 rows send a frame the link builds itself or an upload block.
    QTest::addColumn<int>("preparedCommand");  // 0: nothing prepared
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("sentCommand");
    QTest::addColumn<int>("sentLength");
    // clang-format off
    QTest::newRow("setup send first")   << QStringList{u"pendingSetupSend"_s, u"pendingSetupLoad"_s} << 0   << u"T2"_s  << 83  << 1040;
    QTest::newRow("setup load")         << QStringList{u"pendingSetupLoad"_s, u"pendingNtpSend"_s}   << 0   << u"T4"_s  << 107 << 16;
    QTest::newRow("NTP send")           << QStringList{u"pendingNtpSend"_s, u"pendingNetworkRead"_s} << 112 << u"T14"_s << 112 << 1040;
    QTest::newRow("network read")       << QStringList{u"pendingNetworkRead"_s, u"pendingNtpRead"_s} << 115 << u"T6"_s  << 115 << 1040;
    QTest::newRow("NTP read")           << QStringList{u"pendingNtpRead"_s}                          << 113 << u"T8"_s  << 113 << 1040;
    QTest::newRow("settings read")      << QStringList{u"pendingSettingsRead"_s}                     << 161 << u"T9"_s  << 161 << 1040;
    QTest::newRow("network send")       << QStringList{u"pendingNetworkSend"_s}                      << 114 << u"T10"_s << 114 << 1040;
    QTest::newRow("settings send")      << QStringList{u"pendingSettingsSend"_s, u"pendingPasswordChange"_s} << 116 << u"T11"_s << 116 << 1040;
    QTest::newRow("password change")    << QStringList{u"pendingPasswordChange"_s, u"pendingTimeRead"_s} << 120 << u"T5"_s << 120 << 1040;
    QTest::newRow("time read")          << QStringList{u"pendingTimeRead"_s, u"pendingFirmwareUpload"_s} << 118 << u"T12"_s << 118 << 1040;
    QTest::newRow("firmware upload")    << QStringList{u"pendingFirmwareUpload"_s, u"pendingFirmwareVersion"_s} << 0 << u"T3"_s << 96 << 1040;
    QTest::newRow("firmware version")   << QStringList{u"pendingFirmwareVersion"_s, u"pendingCounterRead"_s} << 121 << u"T7"_s << 121 << 1040;
    // Like the setup load, the counter read opens with a 16-byte request.
    QTest::newRow("counter read")       << QStringList{u"pendingCounterRead"_s, u"pendingCounterClear"_s} << 0 << u"'Zählerstände werden empfangen'"_s << 171 << 16;
    QTest::newRow("counter clear")      << QStringList{u"pendingCounterClear"_s, u"pendingReset"_s}  << 172 << u"T15"_s << 172 << 1040;
    QTest::newRow("reset")              << QStringList{u"pendingReset"_s, u"pendingClockSet"_s}      << 191 << u"T16"_s << 191 << 1040;
    QTest::newRow("clock")              << QStringList{u"pendingClockSet"_s}                         << 122 << u"T17"_s << 122 << 1040;
    // clang-format on
}

void TestDeviceLink::startOrder() {
    QFETCH(QStringList, flags);
    QFETCH(int, preparedCommand);
    QFETCH(QString, caption);
    QFETCH(int, sentCommand);
    QFETCH(int, sentLength);
    Rig rig;
    QVERIFY(rig.up());
    // The marker 0x5A at byte 20 shows below that the prepared frame goes out as it stands and is
    // not rebuilt.
    if (preparedCommand) {
        Frame f{};
        f[0] = 'B';
        f[1] = 'F';
        f[3] = std::uint8_t(preparedCommand);
        f[20] = 0x5A;
        rig.link.prepareFrame(f);
    }
    // Firmware and setup uploads are prepared in every row so the upload rows have data; other
    // rows leave them unused.
    const QByteArray firmware(3000, '\x11');
    rig.link.prepareFirmwareUpload(bytesOf(firmware));
    rig.link.prepareSetupUpload(bytesOf(imageOf(rig.setup)));
    setFlags(rig.link.pending(), flags);
    rig.link.startPendingRequest();
    // Only the first request is checked; later ones depend on replies the peer never sends.
    QTRY_COMPARE(rig.peer.requests.size(), 1);
    const QByteArray sent = rig.peer.requests.first();
    QCOMPARE(int(quint8(sent[3])), sentCommand);
    QCOMPARE(sent.size(), sentLength);
    QCOMPARE(sent.left(2), QByteArray("BF"));
    if (preparedCommand) QCOMPARE(int(quint8(sent[20])), 0x5A);  // the prepared frame as it stands
    QCOMPARE(rig.rec.lines.first(), u"caption "_s + caption);
    QCOMPARE(rig.link.currentCommand(), sentCommand);
    // A new request starts at block 0 whatever it is.
    QCOMPARE(rig.link.blockIndex(), 0);
}

void TestDeviceLink::notConnected() {
    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), testTimings());
    Recorder rec(link);
    // The link never connects, so the start below runs on a closed socket.
    link.prepareFrame(buildResetFrame());
    setFlags(link.pending(), {u"pendingSetupSend"_s, u"pendingReset"_s});
    link.startPendingRequest();
    // Nothing is attempted on a closed socket and no request stays pending:
    // a reset left standing would take the reply of the next login.
    QCOMPARE(rec.lines.first(), u"info T1"_s);
    QVERIFY(!rec.has(u"caption T16"_s));
    QVERIFY(setFlagNames(link.pending()).isEmpty());
    // The transfer dialog is closed at least once; more closes are not ruled out.
    QTRY_VERIFY(rec.closes >= 1);
}

void TestDeviceLink::upload_data() {
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<int>("size");
    // clang-format off
    QTest::newRow("setup, one byte")          << false << 1;
    QTest::newRow("setup, 1023 bytes")        << false << 1023;
    QTest::newRow("setup, exactly 1024")      << false << 1024;
    QTest::newRow("setup, exactly 2048")      << false << 2048;
    QTest::newRow("setup, 9144")              << false << 9144;
    QTest::newRow("firmware, 3000")           << true  << 3000;
    QTest::newRow("firmware, 500000")         << true  << 500000;
    // clang-format on
}

void TestDeviceLink::upload() {
    QFETCH(bool, firmware);
    QFETCH(int, size);
    Rig rig;
    QVERIFY(rig.up());
    QByteArray image(size, '\0');
    // Bytes cycle through 1 to 251, never zero, so zero padding past the image cannot pass for
    // image data; 251 does not divide 1024, so no two blocks match.
    for (int i = 0; i < size; ++i) image[i] = char(1 + i % 251);
    const int cmd = firmware ? 96 : 83;
    rig.peer.setResponder([&](const QByteArray& req) {
        rig.peer.send(replyFrame(6, quint8(req[3])));
        // The result comes later, once the device has programmed the image.
        if (blockNumber(req) == size / 1024)
            QTimer::singleShot(50, rig.peer.socket(), [&, cmd] {
                rig.peer.send(replyFrame(6, cmd, {{6, '0'}}));
            });
    });
    if (firmware) {
        QVERIFY(rig.link.prepareFirmwareUpload(bytesOf(image)));
        rig.link.pending().pendingFirmwareUpload = true;
    } else {
        QVERIFY(rig.link.prepareSetupUpload(bytesOf(image)));
        rig.link.pending().pendingSetupSend = true;
    }
    rig.link.startPendingRequest();
    QTRY_VERIFY(!rig.rec.finished.isEmpty());
    QCOMPARE(rig.rec.lines.last(), u"finished done"_s);
    QVERIFY(rig.rec.has(u"status M4"_s));
    QVERIFY(rig.rec.has(u"status M20"_s));

    // Always one block more than the whole kilobytes: 9144 gives 8 + 1 = 9.
    const int blocks = size / 1024 + 1;
    QCOMPARE(rig.link.blockCount(), blocks);
    QVERIFY(rig.rec.has(u"range %1"_s.arg(blocks)));
    QCOMPARE(rig.peer.requests.size(), blocks);
    QByteArray received;
    for (int i = 0; i < blocks; ++i) {
        const QByteArray& f = rig.peer.requests[i];
        QCOMPARE(f.size(), 1040);
        QCOMPARE(blockNumber(f), i);
        QCOMPARE(int(quint8(f[3])), cmd);
        const quint32 announced =
            (quint32(quint8(f[4])) << 16) | (quint8(f[5]) << 8) | quint8(f[6]);
        // Setup announces size & 0xFFFF, which is the size itself for every setup row here;
        // firmware announces all 24 bits, 500000 being 0x07A120.
        QCOMPARE(announced, firmware ? quint32(size) : quint32(size & 0xFFFF));
        received += f.mid(16);
    }
    QCOMPARE(received.left(size), image);
    // The last block goes whole; what lies past the image is zero.
    QCOMPARE(received.mid(size), QByteArray(received.size() - size, '\0'));
    // The last progress step equals the block count, so progress counts blocks rather than bytes.
    QCOMPARE(rig.rec.progress.last(), blocks);
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList{});
}

void TestDeviceLink::uploadFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("expected");  // lines after the caption
    QTest::addColumn<int>("outcome");
    // clang-format off
    QTest::newRow("refused block")     << u"refuse"_s    << QStringList{u"warning M5"_s, u"finished refused"_s} << int(LinkOutcome::Refused);
    QTest::newRow("wrong echo")        << u"echo"_s      << QStringList{u"warning M5"_s, u"finished refused"_s} << int(LinkOutcome::Refused);
    QTest::newRow("result not 0")      << u"result"_s    << QStringList{u"status M4"_s, u"colour red"_s, u"status M21"_s, u"finished result-failed"_s} << int(LinkOutcome::ResultFailed);
    QTest::newRow("no result")         << u"no-result"_s << QStringList{u"status M4"_s, u"colour red"_s, u"status T13"_s, u"finished no-result"_s} << int(LinkOutcome::NoResult);
    QTest::newRow("no acknowledgement") << u"silent"_s   << QStringList{u"info N11"_s, u"finished no-reply"_s} << int(LinkOutcome::NoReply);
    // clang-format on
}

void TestDeviceLink::uploadFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    QFETCH(int, outcome);
    Timings t = testTimings();
    // Only the fault that needs a time-out gets a short one; the others keep 5000 ms so a slow run
    // cannot end them by time-out.
    t.replyTimeoutMs = fault == u"silent"_s ? 100 : 5000;
    t.resultWaitMs = fault == u"no-result"_s ? 100 : 5000;
    Rig rig(t);
    QVERIFY(rig.up());
    // 3000 bytes make blocks 0, 1 and 2, so block 2 is the last.
    const QByteArray image(3000, '\x42');  // three blocks
    rig.peer.setResponder([&](const QByteArray& req) {
        const int block = blockNumber(req);
        // Block 1 unanswered: the 100 ms reply time-out ends the upload.
        if (fault == u"silent"_s && block == 1) return;
        // Block 1 refused with status 21.
        if (fault == u"refuse"_s && block == 1) return rig.peer.send(replyFrame(21, 83));
        // The last block acknowledged with command 107, not 83.
        if (fault == u"echo"_s && block == 2) return rig.peer.send(replyFrame(6, 107));
        rig.peer.send(replyFrame(6, 83));
        // Only the result row sends a result; in the no-result row all three blocks are
        // acknowledged and the 100 ms result wait runs out.
        if (block == 2 && fault == u"result"_s)
            QTimer::singleShot(50, rig.peer.socket(), [&] {
                rig.peer.send(replyFrame(6, 83, {{6, 'E'}}));
            });
    });
    rig.link.prepareSetupUpload(bytesOf(image));
    rig.link.pending().pendingSetupSend = true;
    // The temperature flag is set beside the upload; the final flag check shows a failed upload
    // leaves it standing.
    rig.link.pending().pendingTemperature = true;  // a reset leaves this one standing
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    QCOMPARE(rig.rec.finished.first().first, LinkRequest::SetupSend);
    // Drops the lines every row shares, leaving the part that tells the faults apart.
    QStringList lines = rig.rec.lines;
    lines.removeAll(u"caption T2"_s);
    lines.removeAll(u"colour green"_s);
    lines.removeAll(u"range 3"_s);
    QCOMPARE(lines, expected);
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList{u"pendingTemperature"_s});
    // Every one of these failures keeps the connection open.
    QVERIFY(rig.link.isConnected());
}

// A device that sends its programming result right behind the last
// acknowledgement, in one piece or with the result split, still reports it.
void TestDeviceLink::resultBehindTheLastAcknowledgement_data() {
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("outcome");
    QTest::newRow("success") << QByteArray("0") << int(LinkOutcome::Done);
    QTest::newRow("error") << QByteArray("E") << int(LinkOutcome::ResultFailed);
    QTest::newRow("result split") << QByteArray("0+") << int(LinkOutcome::Done);
}

void TestDeviceLink::resultBehindTheLastAcknowledgement() {
    QFETCH(QByteArray, result);
    QFETCH(int, outcome);
    Timings t = testTimings();
    t.resultWaitMs = 5000;
    Rig rig(t);
    QVERIFY(rig.up());
    const QByteArray image(3000, '\x42');  // three blocks
    // A trailing '+' marks the split row; the first byte is what the device puts in the result.
    const bool split = result.endsWith('+');
    rig.peer.setResponder([&](const QByteArray& req) {
        if (blockNumber(req) < 2) return rig.peer.send(replyFrame(6, 83));
        // Acknowledgement and result back to back in one write, so one read can carry both.
        const QByteArray both = replyFrame(6, 83) + replyFrame(6, 83, {{6, result.at(0)}});
        if (!split) return rig.peer.send(both);
        // The first 24 bytes hold the whole acknowledgement and the start of the result; the rest
        // follows 30 ms later, so the link must keep the partial result between reads.
        rig.peer.send(both.left(24));
        QTimer::singleShot(30, rig.peer.socket(), [&rig, both] { rig.peer.send(both.mid(24)); });
    });
    rig.link.prepareSetupUpload(bytesOf(image));
    rig.link.pending().pendingSetupSend = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    QVERIFY(setFlagNames(rig.link.pending()).isEmpty());
}

void TestDeviceLink::setupDownload_data() {
    QTest::addColumn<int>("pieces");
    QTest::newRow("whole replies") << 1;
    QTest::newRow("replies in 3 pieces") << 3;
    QTest::newRow("replies in 9 pieces") << 9;
}

void TestDeviceLink::setupDownload() {
    QFETCH(int, pieces);
    Rig rig;
    QVERIFY(rig.up());
    // The device holds a setup unlike the one on the PC.
    SetupData onDevice;
    loadDefaults(onDevice);
    // Two values changed from the defaults, so the image from the device cannot match the one on
    // the PC by chance.
    onDevice.setups[1].banks[0].alarmArea[3].maxAreaPercent = 77;
    onDevice.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    const QByteArray image = imageOf(onDevice);
    QVERIFY(imageOf(rig.setup) != image);
    // Command 107 announces 16 bits of length.
    serveDownload(rig.peer, 107, image, quint32(image.size()), pieces);
    QSignalSpy loaded(&rig.link, &DeviceLink::setupLoaded);
    rig.link.pending().pendingSetupLoad = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().value<DecodeStatus>(), DecodeStatus::Ok);
    QCOMPARE(imageOf(rig.setup), image);
    // The image's whole kilobytes plus one, as in the upload.
    const int blocks = int(image.size()) / 1024 + 1;
    QCOMPARE(rig.peer.requests.size(), blocks);
    for (int i = 0; i < blocks; ++i) {
        // Each download request is a 16-byte header naming its block.
        QCOMPARE(rig.peer.requests[i].size(), 16);
        QCOMPARE(blockNumber(rig.peer.requests[i]), i);
    }
    // The length the link read from the header equals the image's size.
    QCOMPARE(rig.link.downloadLength(), int(image.size()));
    QVERIFY(rig.rec.has(u"status M6"_s));
    QCOMPARE(rig.rec.lines.last(), u"finished done"_s);
    QVERIFY(!rig.link.pending().pendingSetupLoad);
    QTRY_COMPARE(rig.rec.closes, 1);  // the dialog closes after its second
}

void TestDeviceLink::downloadIgnoresWrongEcho() {
    Timings t = testTimings();
    t.replyTimeoutMs = 100;
    Rig rig(t);
    QVERIFY(rig.up());
    // Every request is answered with a 1040-byte reply that echoes 171, the counter read, not the
    // setup load.
    rig.peer.setResponder([&](const QByteArray&) { rig.peer.send(replyFrame(6, 171, {}, 1040)); });
    rig.link.pending().pendingSetupLoad = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    // The link waits out its 100 ms reply time-out rather than take a wrong echo.
    QCOMPARE(rig.rec.finished.first().second, LinkOutcome::NoReply);
    QCOMPARE(rig.peer.requests.size(), 1);  // the reply was not taken as block 0
    QVERIFY(!rig.link.pending().pendingSetupLoad);
}

// A block the device answers without its acknowledgement ends the download
// as a refused upload block ends an upload: a warning box, and the transfer
// dialog closes. (It used to end the request and leave the dialog open, its
// progress standing, with nothing said.)
void TestDeviceLink::downloadBlockNotAcknowledged_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("refusedBlock");
    // clang-format off
    QTest::newRow("setup, first block")    << 107 << 0;
    QTest::newRow("setup, later block")    << 107 << 2;
    QTest::newRow("counters, first block") << 171 << 0;
    QTest::newRow("counters, later block") << 171 << 3;
    // clang-format on
}

void TestDeviceLink::downloadBlockNotAcknowledged() {
    QFETCH(int, command);
    QFETCH(int, refusedBlock);
    Timings t = testTimings();
    t.replyTimeoutMs = 5000;
    Rig rig(t);
    QVERIFY(rig.up());
    const QByteArray before = imageOf(rig.setup);
    // 5*1024 + 100 bytes make six blocks, so block 3 in the counter rows has blocks on both sides.
    const QByteArray payload(5 * 1024 + 100, '\x33');
    rig.peer.setResponder([&](const QByteArray& req) {
        QByteArray r = downloadBlock(command, payload, quint32(payload.size()), blockNumber(req));
        // The status byte is set to 21, the value the refused replies elsewhere carry, on just the
        // block named by the row.
        if (blockNumber(req) == refusedBlock) r[2] = 21;
        rig.peer.send(r);
    });
    const bool setup = command == 107;
    (setup ? rig.link.pending().pendingSetupLoad : rig.link.pending().pendingCounterRead) = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(rig.rec.finished.first(),
             std::make_pair(setup ? LinkRequest::SetupLoad : LinkRequest::CounterRead,
                            LinkOutcome::Refused));
    QVERIFY2(rig.rec.has(u"warning M5"_s), qPrintable(rig.rec.lines.join(u", "_s)));
    QCOMPARE(rig.rec.closes, 1);
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList{});
    QCOMPARE(rig.peer.requests.size(), refusedBlock + 1);  // nothing asked after the refusal
    // A refused setup download leaves rig.setup as it was before.
    QCOMPARE(imageOf(rig.setup), before);
    QVERIFY(rig.link.isConnected());
}

// A late 16-byte reply (a keep-alive answer, a result) that reaches the link
// just before block 0 is a reply of its own: it is ignored, and block 0 behind
// it is still taken.
void TestDeviceLink::staleReplyBeforeTheFirstBlock_data() {
    QTest::addColumn<bool>("together");
    QTest::newRow("in one piece with the block") << true;
    QTest::newRow("apart") << false;
}

void TestDeviceLink::staleReplyBeforeTheFirstBlock() {
    QFETCH(bool, together);
    Rig rig;
    QVERIFY(rig.up());
    SetupData onDevice;
    loadDefaults(onDevice);
    onDevice.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    const QByteArray image = imageOf(onDevice);
    // Only the very first request gets the stale frame in front of it.
    bool first = true;
    rig.peer.setResponder([&](const QByteArray& req) {
        const QByteArray r = downloadBlock(107, image, quint32(image.size()), blockNumber(req));
        if (first) {
            first = false;
            // A 16-byte frame echoing 128, the command the keep-alive replies in this file use.
            const QByteArray stale = replyFrame(6, 128);
            if (together) return rig.peer.send(stale + r);
            rig.peer.send(stale);
            // Apart, the block follows 20 ms after the stale frame.
            QTimer::singleShot(20, rig.peer.socket(), [&rig, r] { rig.peer.send(r); });
            return;
        }
        rig.peer.send(r);
    });
    QSignalSpy loaded(&rig.link, &DeviceLink::setupLoaded);
    rig.link.pending().pendingSetupLoad = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(imageOf(rig.setup), image);
    QCOMPARE(rig.rec.lines.last(), u"finished done"_s);
}

// A data read that the device refuses with a bare header ends on that
// header, not on the reply time-out.
void TestDeviceLink::refusedDataReadEndsAtOnce() {
    Timings t = testTimings();
    t.replyTimeoutMs = 5000;
    Rig rig(t);
    QVERIFY(rig.up());
    // Every request is refused with a bare header and no data part.
    rig.peer.setResponder([&](const QByteArray&) { rig.peer.send(replyFrame(21, 115)); });
    rig.link.prepareFrame(commandFrame(115));
    rig.link.pending().pendingNetworkRead = true;
    rig.link.startPendingRequest();
    // 3000 ms is well inside the 5000 ms reply time-out, so the flag clearing in that time shows
    // the read ended on the header.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.link.pending().pendingNetworkRead, 3000);
    QVERIFY(!rig.rec.has(u"info N11"_s));  // no time-out box
}

// A reply that is ignored during a download leaves the time-out running on
// its remainder; the next request still gets the full time-out.
void TestDeviceLink::ignoredReplyDoesNotShortenLaterTimeouts() {
    Timings t = testTimings();
    // Timeline: the setup load is sent at 0, a reply to another command arrives at 500 ms, and the
    // load times out at 600 ms.
    t.replyTimeoutMs = 600;
    Rig rig(t);
    QVERIFY(rig.up());
    rig.peer.setResponder([&](const QByteArray& req) {
        // The setup load gets only a 1040-byte reply echoing 171, so the download never starts and
        // ends NoReply.
        if (quint8(req[3]) == 107)  // a reply to something else, 500 ms in
            QTimer::singleShot(500, rig.peer.socket(),
                               [&rig] { rig.peer.send(replyFrame(6, 171, {}, 1040)); });
        // Answered 300 ms in: inside the full 600 ms, but past the 100 ms that would remain had
        // the ignored reply at 500 ms cut the time-out short.
        if (quint8(req[3]) == 115)  // answered well within the full time-out
            QTimer::singleShot(300, rig.peer.socket(),
                               [&rig] { rig.peer.send(replyFrame(6, 115, {}, 1040)); });
    });
    rig.link.pending().pendingSetupLoad = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(rig.rec.finished.last().second, LinkOutcome::NoReply);
    rig.link.prepareFrame(commandFrame(115));
    rig.link.pending().pendingNetworkRead = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 2);
    QCOMPARE(rig.rec.finished.last().second, LinkOutcome::Done);
}

void TestDeviceLink::counterDownloadLongerThanItsTarget() {
    Rig rig;
    QVERIFY(rig.up());
    // 600000 bytes announced into a 500000-byte area: 586 blocks are asked
    // for, and the area ends with the first 288 bytes of block 488.
    QByteArray payload(600000, '\0');
    // Each byte holds its block index plus one, cut to 8 bits, so a block written at the wrong
    // place differs from the payload.
    for (int i = 0; i < payload.size(); ++i) payload[i] = char(i / 1024 + 1);
    serveDownload(rig.peer, 171, payload, 600000, 1);
    QSignalSpy done(&rig.link, &DeviceLink::counterDataReceived);
    rig.link.pending().pendingCounterRead = true;
    rig.link.startPendingRequest();
    // 30 s allows for 586 round trips on loopback.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QCOMPARE(rig.link.blockCount(), 586);
    QCOMPARE(rig.peer.requests.size(), 586);
    // The counter data lands in uploadArea, which is 500000 bytes whatever the device announced.
    const auto area = rig.link.uploadArea();
    QCOMPARE(area.size(), std::size_t(500000));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(area.data()), 500000), payload.left(500000));
    QVERIFY(rig.rec.has(u"status 'Zählerstände empfangen!'"_s));
}

void TestDeviceLink::replyTimeoutResetsPendingRequests() {
    Timings t = testTimings();
    t.replyTimeoutMs = 100;
    Rig rig(t);
    QVERIFY(rig.up());
    rig.link.prepareFrame(buildResetFrame());
    // Reset, live picture and temperature together; the reset goes out first and gets no answer.
    setFlags(rig.link.pending(),
             {u"pendingReset"_s, u"pendingLiveImage"_s, u"pendingTemperature"_s});
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    // The time-out ends the reset, the request sent, not one of the others.
    QCOMPARE(rig.rec.finished.first(), std::make_pair(LinkRequest::Reset, LinkOutcome::NoReply));
    QVERIFY(rig.rec.has(u"info N11"_s));
    QVERIFY(rig.rec.closes >= 1);
    // The time-out clears the live picture and ends the reset; the
    // temperature keeps its flag.
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList({u"pendingTemperature"_s}));
}

// Each block of a transfer gets the full reply time-out from its own frame:
// a transfer that takes longer than one time-out in all, block by block in
// time, goes through; a device that falls silent part-way ends it.
void TestDeviceLink::replyTimeoutRunsFromTheLastFrame_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("silentFrom");  // first block left unanswered, -1: none
    QTest::addColumn<int>("outcome");
    // clang-format off
    QTest::newRow("download, every block in time")  << false << -1 << int(LinkOutcome::Done);
    QTest::newRow("download, silent from block 3")  << false <<  3 << int(LinkOutcome::NoReply);
    QTest::newRow("upload, every block in time")    << true  << -1 << int(LinkOutcome::Done);
    QTest::newRow("upload, silent from block 3")    << true  <<  3 << int(LinkOutcome::NoReply);
    // clang-format on
}

void TestDeviceLink::replyTimeoutRunsFromTheLastFrame() {
    QFETCH(bool, upload);
    QFETCH(int, silentFrom);
    QFETCH(int, outcome);
    constexpr int kBlocks = 6;
    // 6 blocks at 60 ms take 360 ms, more than the 200 ms time-out, though each block alone is
    // well within it.
    constexpr int kAnswerMs = 60;  // per block; six of them outlast one time-out
    Timings t = testTimings();
    t.replyTimeoutMs = 200;
    Rig rig(t);
    QVERIFY(rig.up());
    startTransfer(rig, upload, kBlocks, kAnswerMs, silentFrom);
    QTRY_COMPARE_WITH_TIMEOUT(rig.rec.finished.size(), 1, 10000);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    // Silent from block 3 means blocks 0 to 3 were sent, four requests; with no silent block all
    // six were.
    QCOMPARE(rig.peer.requests.size(), silentFrom >= 0 ? silentFrom + 1 : kBlocks);
}

// Every block answered well within the reply time-out, but the transfer as a
// whole takes longer than its reply time-out plus its bytes at the slowest
// link's rate: it ends there, however many blocks are left. At a slower rate
// the same transfer has the time it needs.
void TestDeviceLink::wholeDeadlineBoundsATransfer_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<int>("outcome");
    // Twenty blocks of about a kilobyte each way: at 100 kB/s their share of
    // the deadline is about 0.2 s, at 8 kB/s about 2.6 s; at 80 ms a block
    // the transfer takes 1.6 s.
    // clang-format off
    QTest::newRow("download, past its deadline")    << false << 100000 << int(LinkOutcome::NoReply);
    QTest::newRow("download, within its deadline")  << false << 8000   << int(LinkOutcome::Done);
    QTest::newRow("upload, past its deadline")      << true  << 100000 << int(LinkOutcome::NoReply);
    QTest::newRow("upload, within its deadline")    << true  << 8000   << int(LinkOutcome::Done);
    // clang-format on
}

void TestDeviceLink::wholeDeadlineBoundsATransfer() {
    QFETCH(bool, upload);
    QFETCH(int, bytesPerSecond);
    QFETCH(int, outcome);
    // At 80 ms a block, twenty blocks take 1.6 s. The deadline is about 0.3 s + 0.2 s at 100 kB/s,
    // but about 0.3 s + 2.6 s at 8 kB/s.
    constexpr int kBlocks = 20;
    constexpr int kAnswerMs = 80;
    Timings t = testTimings();
    t.replyTimeoutMs = 300;
    t.slowestLinkBytesPerSecond = bytesPerSecond;
    Rig rig(t);
    QVERIFY(rig.up());
    startTransfer(rig, upload, kBlocks, kAnswerMs, -1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.rec.finished.size(), 1, 10000);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    if (outcome == int(LinkOutcome::NoReply)) {
        // Ended at the deadline, about half a second in, not block by block.
        QVERIFY2(rig.peer.requests.size() < kBlocks,
                 qPrintable(QString::number(rig.peer.requests.size())));
        QVERIFY(rig.rec.has(u"info N11"_s));
        // A later request has its own deadline.
        rig.rec.finished.clear();
        // After the deadline, a new responder answers the next read at once with its own 1040-byte
        // reply.
        rig.peer.setResponder(
            [&](const QByteArray&) { rig.peer.send(replyFrame(6, 115, {}, 1040)); });
        rig.link.prepareFrame(commandFrame(115));
        rig.link.pending().pendingNetworkRead = true;
        rig.link.startPendingRequest();
        QTRY_COMPARE(rig.rec.finished.size(), 1);
        QCOMPARE(rig.rec.finished.last().second, LinkOutcome::Done);
    } else {
        QCOMPARE(rig.peer.requests.size(), kBlocks);
    }
}

// A device that sends its event log a byte now and then, never falling
// silent for long, cannot keep the read going past its whole deadline.
void TestDeviceLink::wholeDeadlineBoundsATricklingLogRead() {
    Timings t = testTimings();
    // Silence limit 250 ms. The whole deadline here is the 300 ms reply time-out plus 512 KiB at 1
    // MB/s, about 0.82 s.
    t.replyTimeoutMs = 300;
    t.logSilenceMs = 250;
    t.slowestLinkBytesPerSecond = 1000000;  // 512 KiB: about half a second
    Rig rig(t);
    QVERIFY(rig.up());
    QSignalSpy abandoned(&rig.link, &DeviceLink::logReadAbandoned);
    int handed = 0;
    // The event-log stream handler counts every byte it is handed.
    rig.link.setStreamHandler(StreamKind::EventLog, [&handed](std::span<const std::uint8_t> b) {
        handed += int(b.size());
    });
    QTimer trickle;
    // A byte every 40 ms keeps each silence well under 250 ms, so only the whole deadline can end
    // the read.
    trickle.setInterval(40);
    // The peer's socket is the context, so the timer stops sending once that socket is gone.
    QObject::connect(&trickle, &QTimer::timeout, rig.peer.socket(),
                     [&rig] { rig.peer.send(QByteArray(1, 'x')); });
    // Unlike the flag-driven requests, the log read is started by a call that takes the request
    // text itself.
    rig.link.startLogRead("GETLO12");
    trickle.start();
    QTRY_COMPARE_WITH_TIMEOUT(abandoned.size(), 1, 5000);
    trickle.stop();
    QVERIFY(handed > 3);  // the bytes did arrive, and each restarted the silence
    QVERIFY(!rig.link.pending().pendingLogRead);
}

void TestDeviceLink::replyInPiecesIsJoined() {
    Rig rig;
    QVERIFY(rig.up());
    QSignalSpy accepted(&rig.link, &DeviceLink::loginAccepted);
    QVERIFY(rig.link.login("1234"));
    QTRY_COMPARE(rig.peer.requests.size(), 1);
    // Byte 4 set to 128 and byte 5 to 17, the pair dvrButtonFlag shows turning the DVR functions
    // on.
    const QByteArray reply = replyFrame(6, 119, {{4, 128}, {5, 17}});
    // The first 10 bytes alone: too short to be a reply, so the link must hold them and leave the
    // login pending.
    rig.peer.send(reply.left(10));
    QTRY_COMPARE(rig.link.gatheredBytes(), 10);
    QVERIFY(rig.link.pending().pendingLogin);
    QCOMPARE(accepted.size(), 0);
    rig.peer.send(reply.mid(10));
    QTRY_COMPARE(accepted.size(), 1);
    // Once the reply is complete, the gathered bytes are used up.
    QCOMPARE(rig.link.gatheredBytes(), 0);
    QVERIFY(rig.link.dvrAvailable());
}

void TestDeviceLink::surplusBytesAreNotTheNextReply() {
    Rig rig;
    QVERIFY(rig.up());
    // Reset and clock both pending; a reply with trailing bytes ends only the
    // first of them.
    rig.link.prepareFrame(buildResetFrame());
    setFlags(rig.link.pending(), {u"pendingReset"_s, u"pendingClockSet"_s});
    rig.peer.setResponder(
        [&](const QByteArray&) { rig.peer.send(replyFrame(6, 191) + replyFrame(6, 122)); });
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(rig.rec.finished.first().first, LinkRequest::Reset);
    QVERIFY(rig.link.pending().pendingClockSet);
    // Both frames' 32 bytes are counted as received, though only the first ended a request.
    QCOMPARE(rig.link.receivedLength(), 32);
}

void TestDeviceLink::keepAliveHoldsIdleConnection() {
    Timings t = testTimings();
    // A 20 ms period yields five keep-alives in about 100 ms.
    t.keepAlivePeriodMs = 20;
    Rig rig(t);
    rig.peer.setResponder([&](const QByteArray& req) {
        if (quint8(req[3]) == 128) rig.peer.send(replyFrame(6, 128));
    });
    QVERIFY(rig.up());
    QTRY_VERIFY(rig.rec.keepAlive.size() >= 5);
    QVERIFY(!rig.rec.keepAlive.contains(false));
    QVERIFY(rig.link.isConnected());
    QCOMPARE(rig.link.missedKeepAlives(), 0);
    // On an idle connection the first request the peer sees is the keep-alive.
    const QByteArray ka = rig.peer.requests.first();
    QCOMPARE(ka.toHex(' '),
             QByteArray::fromHex("42 46 00 80 4B 41 00 00 00 00 00 00 00 00 00 00").toHex(' '));
    QVERIFY(rig.rec.has(u"panel2 M23 green"_s));
}

void TestDeviceLink::keepAliveTwoMissedClose_data() {
    QTest::addColumn<bool>("answerWrong");
    QTest::newRow("no replies") << false;
    QTest::newRow("wrong replies") << true;
}

void TestDeviceLink::keepAliveTwoMissedClose() {
    QFETCH(bool, answerWrong);
    Timings t = testTimings();
    // Each keep-alive gets 20 ms for its answer within a 60 ms period.
    t.keepAlivePeriodMs = 60;
    t.keepAliveReplyMs = 20;
    Rig rig(t);
    rig.peer.setResponder([&](const QByteArray&) {
        // Wrong replies carry status 21; with no replies the responder stays silent.
        if (answerWrong) rig.peer.send(replyFrame(21, 128));
    });
    QVERIFY(rig.up());
    QTRY_COMPARE(rig.rec.disconnects, 1);
    // Exactly two misses, then the disconnect; no third keep-alive is reported.
    QCOMPARE(rig.rec.keepAlive, QList<bool>({false, false}));
    QCOMPARE(rig.link.missedKeepAlives(), 2);
    QVERIFY(!rig.link.pending().pendingKeepAlive);
    // The panel line tells a wrong answer from no answer.
    QVERIFY(rig.rec.has(answerWrong ? u"panel1 M24 red"_s : u"panel1 N14 red"_s));
    QTRY_VERIFY(rig.peer.closed);
}

void TestDeviceLink::keepAliveOneMissThenGoodResets() {
    Timings t = testTimings();
    t.keepAlivePeriodMs = 60;
    t.keepAliveReplyMs = 20;
    Rig rig(t);
    int n = 0;
    rig.peer.setResponder([&](const QByteArray&) {
        // First exchange unanswered, then good ones.
        if (n++ > 0) rig.peer.send(replyFrame(6, 128));
    });
    QVERIFY(rig.up());
    QTRY_VERIFY(rig.rec.keepAlive.size() >= 3);
    QCOMPARE(rig.rec.keepAlive.first(), false);
    QVERIFY(!rig.rec.keepAlive.mid(1).contains(false));
    // One good reply after a miss sets the count back to zero.
    QCOMPARE(rig.link.missedKeepAlives(), 0);
    QCOMPARE(rig.rec.disconnects, 0);
}

void TestDeviceLink::keepAliveSilentWhileRequestPending() {
    Rig rig;
    QVERIFY(rig.up());
    rig.link.pending().pendingSetupLoad = true;
    // keepAliveTick is called directly rather than waiting for the timer.
    rig.link.keepAliveTick();
    // With a setup load pending, the tick sends nothing and sets no flag.
    QVERIFY(!rig.link.pending().pendingKeepAlive);
    rig.link.pending().pendingSetupLoad = false;
    // A login now must be the first thing the peer sees.
    rig.link.login("1234");
    QTRY_COMPARE(rig.peer.requests.size(), 1);
    QCOMPARE(int(quint8(rig.peer.requests.first()[3])), 119);
    // Idle again: the next tick sends the keep-alive header.
    rig.link.pending().pendingLogin = false;
    rig.link.keepAliveTick();
    QVERIFY(rig.link.pending().pendingKeepAlive);
    QTRY_COMPARE(rig.peer.requests.size(), 2);
    QCOMPARE(int(quint8(rig.peer.requests.last()[3])), 128);
}

void TestDeviceLink::login_data() {
    QTest::addColumn<int>("videoByte");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("MJPEG") << 17 << u" - MJPEG"_s;
    QTest::newRow("MPEG4") << 34 << u" - MPEG4"_s;
    QTest::newRow("H264") << 51 << u" - H264"_s;
    // Any other video byte gives no suffix.
    QTest::newRow("other") << 99 << QString();
}

void TestDeviceLink::login() {
    QFETCH(int, videoByte);
    QFETCH(QString, suffix);
    Rig rig;
    QVERIFY(rig.up());
    rig.peer.setResponder([&](const QByteArray&) {
        rig.peer.send(replyFrame(6, 119, {{5, videoByte}}));
    });
    QSignalSpy accepted(&rig.link, &DeviceLink::loginAccepted);
    QVERIFY(rig.link.login("geheim"));
    QTRY_COMPARE(accepted.size(), 1);
    const auto reply = accepted.first().first().value<LoginReply>();
    QCOMPARE(videoSuffix(reply.video), suffix);
    QCOMPARE(reply.videoByte, videoByte);
    const QByteArray sent = rig.peer.requests.first();
    QCOMPARE(sent.size(), 1040);
    // Byte 6 holds 6, the length of "geheim".
    QCOMPARE(int(sent[6]), 6);
    // The password starts at byte 16 and is followed by a zero byte.
    QCOMPARE(sent.mid(16, 7), QByteArray("geheim\0", 7));
    QVERIFY(!rig.link.pending().pendingLogin);
}

void TestDeviceLink::loginRefusedAndCancelled() {
    Rig rig;
    QVERIFY(rig.up());
    rig.peer.setResponder([&](const QByteArray&) { rig.peer.send(replyFrame(21, 119)); });
    // Flags the dispatcher tests after the login row.
    rig.link.pending().pendingTemperature = true;
    rig.link.pending().pendingCameraScan = true;
    QVERIFY(rig.link.login("wrong"));
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(rig.rec.finished.first(), std::make_pair(LinkRequest::Login, LinkOutcome::Refused));
    QVERIFY(rig.rec.has(u"warning M22"_s));
    // Refusal resets nothing and keeps the connection for another try.
    QCOMPARE(setFlagNames(rig.link.pending()),
             QStringList({u"pendingTemperature"_s, u"pendingCameraScan"_s}));
    QVERIFY(rig.link.isConnected());
    QCOMPARE(rig.rec.closes, 0);

    // The second login goes unanswered, so it is still pending when cancelled.
    rig.peer.setResponder([](const QByteArray&) {});
    QVERIFY(rig.link.login("again"));
    QVERIFY(rig.link.pending().pendingLogin);
    // Cancelling also drops the connection, as the following checks show.
    rig.link.cancelLogin();
    QVERIFY(!rig.link.pending().pendingLogin);
    QVERIFY(!rig.link.isConnected());
    QTRY_VERIFY(rig.peer.closed);
}

void TestDeviceLink::dvrButtonFlag() {
    Rig rig;
    QVERIFY(rig.up());
    QSignalSpy changed(&rig.link, &DeviceLink::dvrAvailableChanged);
    QSignalSpy accepted(&rig.link, &DeviceLink::loginAccepted);
    // sd goes to reply byte 4, video to byte 5; dvr is the expected state after that login.
    struct Step {
        int sd, video;
        bool dvr;
    };
    // clang-format off
    const Step steps[] = {
        {128, 17, true},   // MJPEG with SD card: DVR functions shown
        {0,   34, true},   // MPEG4: they stay as they were
        {128, 51, true},   // H264 with byte 4 = 128: still as they were
        {0,   17, false},  // MJPEG without SD card: hidden
        {128, 34, false},  // MPEG4 does not show them
    };
    // clang-format on
    int n = 0;
    for (const Step& s : steps) {
        // The responder is replaced for each step; it holds s by reference, which stays valid
        // while that step waits.
        rig.peer.setResponder([&](const QByteArray&) {
            rig.peer.send(replyFrame(6, 119, {{4, s.sd}, {5, s.video}}));
        });
        rig.link.login("1234");
        ++n;
        QTRY_COMPARE(accepted.size(), n);
        QCOMPARE(rig.link.dvrAvailable(), s.dvr);
        // Only an MJPEG reply (video 17) decides the DVR state; the others leave it as it was.
        QCOMPARE(accepted.last().first().value<LoginReply>().dvrDecided, s.video == 17);
    }
    // Two changes: off to on at the first step, on to off at the fourth, so the link starts with
    // it off.
    QCOMPARE(changed.size(), 2);
}

void TestDeviceLink::passwordChange_data() {
    QTest::addColumn<int>("ack");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<int>("outcome");
    // clang-format off
    QTest::newRow("accepted") << 6  << int('0') << QStringList{u"colour green"_s, u"status M15"_s, u"colour green"_s, u"status M20"_s, u"finished done"_s} << int(LinkOutcome::Done);
    QTest::newRow("wrong old password") << 6 << int('1') << QStringList{u"colour green"_s, u"status M15"_s, u"colour red"_s, u"status M21"_s, u"finished result-failed"_s} << int(LinkOutcome::ResultFailed);
    // A refusal ends at once; no result is sent or awaited.
    QTest::newRow("refused")  << 21 << 0        << QStringList{u"warning M16"_s, u"finished refused"_s} << int(LinkOutcome::Refused);
    // clang-format on
}

void TestDeviceLink::passwordChange() {
    QFETCH(int, ack);
    QFETCH(int, result);
    QFETCH(QStringList, tail);
    QFETCH(int, outcome);
    Rig rig;
    QVERIFY(rig.up());
    rig.peer.setResponder([&](const QByteArray&) {
        rig.peer.send(replyFrame(ack, 120));
        // Only an acknowledged change is followed, 50 ms later, by a result in byte 6.
        if (ack == 6)
            QTimer::singleShot(50, rig.peer.socket(), [&] {
                rig.peer.send(replyFrame(6, 120, {{6, result}}));
            });
    });
    // The first argument ends up at byte 26 and the second at byte 16, as the checks on the sent
    // frame show.
    QVERIFY(rig.link.preparePasswordChange("1234", "neu"));
    QVERIFY(rig.link.pending().pendingPasswordChange);
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    QCOMPARE(rig.rec.finished.first().first, LinkRequest::PasswordChange);
    // Compares only the tail of the recorded lines, what follows the caption.
    QCOMPARE(rig.rec.lines.mid(rig.rec.lines.size() - tail.size()), tail);
    const QByteArray sent = rig.peer.requests.first();
    // Bytes 6 and 8 hold 4 and 3, the lengths of "1234" and "neu".
    QCOMPARE(int(sent[6]), 4);
    QCOMPARE(int(sent[8]), 3);
    // Each password fills a 10-byte field, padded with zeros.
    QCOMPARE(sent.mid(16, 10), QByteArray("neu\0\0\0\0\0\0\0", 10));
    QCOMPARE(sent.mid(26, 10), QByteArray("1234\0\0\0\0\0\0", 10));
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList{});
}

void TestDeviceLink::droppedConnectionEndsTransfer() {
    Rig rig;
    QVERIFY(rig.up());
    rig.peer.setResponder([&](const QByteArray& req) {
        // 5000 bytes make five blocks; the peer drops the connection at block 1 instead of
        // answering.
        if (blockNumber(req) == 1) return rig.peer.drop();
        rig.peer.send(replyFrame(6, 83));
    });
    rig.link.prepareSetupUpload(bytesOf(QByteArray(5000, 'x')));
    rig.link.pending().pendingSetupSend = true;
    rig.link.pending().pendingReset = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.disconnects, 1);
    QVERIFY(!rig.link.pending().pendingSetupSend);
    // No reply can end the reset on a closed connection: it ends too.
    QVERIFY(!rig.link.pending().pendingReset);
    QVERIFY(rig.rec.closes >= 1);
    QVERIFY(!rig.link.isConnected());
}

// A reset, clock, counter clear or counter read that gets no reply (its
// reply time-out runs out, or the device closes the connection, as one does
// when it restarts) is over: the next request's reply is its own, not taken
// for the old request's. Found by fuzz_link_conversation (crash-unanswered-*).
void TestDeviceLink::unansweredRequestLeavesNoFlag_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("closes");  // the connection closes rather than time out
    // One request per flag, with the command its frame carries.
    const std::pair<const char*, int> requests[] = {{"pendingReset", command::kReset},
                                                    {"pendingClockSet", command::kClockSet},
                                                    {"pendingCounterClear", command::kCounterClear},
                                                    {"pendingCounterRead", command::kCounterRead}};
    // Four requests, each ended by time-out and by close: eight rows.
    for (const auto& [flag, cmd] : requests)
        for (bool closes : {false, true})
            QTest::addRow("%s, %s", flag, closes ? "connection closed" : "time-out")
                << QString::fromLatin1(flag) << cmd << closes;
}

void TestDeviceLink::unansweredRequestLeavesNoFlag() {
    QFETCH(QString, flag);
    QFETCH(int, command);
    QFETCH(bool, closes);
    Timings t = testTimings();
    t.replyTimeoutMs = 20;
    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), t);
    Recorder rec(link);
    QByteArray sent;
    // The writer stands in for the socket. It appends what the link writes to `sent` and reports
    // success, so the link runs with no network.
    auto writer = [&sent](std::span<const std::uint8_t> b) {
        sent.append(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        return true;
    };
    link.attachWriter(writer);
    link.prepareFrame(commandFrame(command));
    setFlags(link.pending(), {flag});
    link.startPendingRequest();
    // Checks that the request was written before it is left unanswered.
    QCOMPARE(quint8(sent.at(3)), quint8(command));
    if (closes) {
        // Closing ends the request; the writer is attached again so the login below can be
        // written.
        link.closeConnection();
        link.attachWriter(writer);
    } else {
        QTRY_COMPARE(rec.finished.size(), 1);
        QCOMPARE(rec.finished.first().second, LinkOutcome::NoReply);
    }
    QCOMPARE(setFlagNames(link.pending()), QStringList());
    rec.finished.clear();
    sent.clear();
    QVERIFY(link.login("1234"));
    QCOMPARE(quint8(sent.at(3)), quint8(command::kLogin));
    // The login's reply is fed straight in. If an old flag still stood, this reply would be read
    // as that request's instead of ending the login.
    link.receiveBytes(span(replyFrame(6, command::kLogin)));
    QCOMPARE(rec.finished,
             (QList<std::pair<LinkRequest, LinkOutcome>>{{LinkRequest::Login, LinkOutcome::Done}}));
}

// The requests' ends as "request outcome" lines, for the ones this file needs by name.
QString endsText(const QList<std::pair<LinkRequest, LinkOutcome>>& ends) {
    // Maps the four requests the temperature rows name to text, and any other to "another
    // request", joined with the outcome name.
    QStringList out;
    for (const auto& [request, outcome] : ends) {
        const char* name = request == LinkRequest::Temperature   ? "temperature"
                           : request == LinkRequest::NetworkRead ? "network read"
                           : request == LinkRequest::SetupSend   ? "setup send"
                           : request == LinkRequest::NtpSend     ? "ntp send"
                                                                 : "another request";
        out.append(QLatin1StringView(name) + u' ' + outcomeName(outcome));
    }
    return out.join(u", "_s);
}

// The windows send a temperature read on their own, beside the transfer
// dialog's requests. It ends once: at its reply, at its reply time-out (as
// the temperature read, not as the request before it, which has ended
// already), or with its connection; a reply that comes later ends nothing,
// and a result wait that a time-out has ended reports nothing more. Found by
// fuzz_link_conversation (crash-stale-request-ended-by-a-temperature-timeout,
// crash-temperature-sent-on-a-closed-link).
void TestDeviceLink::temperatureReadEndsOnce_data() {
    // "time-out" rows wait for the reply time-out; "closed" closes after sending; "not connected"
    // closes before.
    QTest::addColumn<QString>("before");  // the request before the temperature read
    QTest::addColumn<QString>("ending");  // how the temperature read ends
    QTest::addColumn<QString>("ends");    // every request's end, in order
    // clang-format off
    QTest::newRow("time-out after a network read")
        << u"network read"_s << u"time-out"_s << u"network read done, temperature no-reply"_s;
    QTest::newRow("time-out after an unanswered setup send")
        << u"setup send"_s << u"time-out"_s << u"setup send no-reply, temperature no-reply"_s;
    // While a result is awaited, the time-out ends only the NTP send; the temperature read leaves
    // no entry of its own.
    QTest::newRow("time-out while a programming result is awaited")
        << u"ntp send"_s << u"time-out"_s << u"ntp send no-reply"_s;
    // Empty: no request reports an end at all.
    QTest::newRow("connection closed while waiting")
        << QString() << u"closed"_s << QString();
    QTest::newRow("sent on a closed link")
        << QString() << u"not connected"_s << QString();
    // clang-format on
}

void TestDeviceLink::temperatureReadEndsOnce() {
    QFETCH(QString, before);
    QFETCH(QString, ending);
    QFETCH(QString, ends);
    Timings t = testTimings();
    t.replyTimeoutMs = 20;
    // The result wait is three times the reply time-out, so the two timers fire at separate times.
    t.resultWaitMs = 60;
    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), t);
    Recorder rec(link);
    // Accepts every write and keeps nothing; only the link's ends matter here.
    auto writer = [](std::span<const std::uint8_t>) { return true; };
    link.attachWriter(writer);
    if (before == u"network read"_s) {
        link.prepareFrame(commandFrame(command::kNetworkRead));
        link.pending().pendingNetworkRead = true;
        link.startPendingRequest();
        // A full reply ends the network read at once, before the temperature read is sent.
        link.receiveBytes(span(replyFrame(6, command::kNetworkRead, {}, 1040)));
        QCOMPARE(rec.finished.size(), 1);
    } else if (before == u"setup send"_s) {
        QVERIFY(link.prepareSetupUpload(bytesOf(QByteArray(3000, 'x'))));
        link.pending().pendingSetupSend = true;
        link.startPendingRequest();
        // With the writer swallowing every block, the setup send runs into its own reply time-out.
        QTRY_COMPARE(rec.finished.size(), 1);
    } else if (before == u"ntp send"_s) {
        link.prepareFrame(commandFrame(command::kNtpSend));
        link.pending().pendingNtpSend = true;
        link.startPendingRequest();
        // Acknowledged, so the NTP send waits for its result when the temperature read goes out.
        link.receiveBytes(span(replyFrame(6, command::kNtpSend)));
        QVERIFY(link.pending().awaitingResult);
    }

    if (ending == u"not connected"_s) link.closeConnection();
    Frame temperature = commandFrame(command::kTemperature);
    // The temperature request carries 16 in byte 6.
    temperature[6] = 16;
    link.prepareFrame(temperature);
    link.pending().pendingTemperature = true;
    // The frame is sent directly, beside the flag-driven requests, as the windows send it.
    link.sendFrame(int(kFrameSize));
    if (ending == u"time-out"_s) {
        QTRY_COMPARE(endsText(rec.finished), ends);
    } else {
        if (ending == u"closed"_s) link.closeConnection();
        // Attaching again stands for the next connection, on which the late reply below arrives.
        link.attachWriter(writer);
    }
    // Nothing ends again: not a temperature reply that comes late or on the
    // next connection, nor the result wait's timer.
    QSignalSpy more(&link, &DeviceLink::requestFinished);
    if (before != u"ntp send"_s) {
        QVERIFY(!link.pending().pendingTemperature);
        // A 17-byte reply with 40 in byte 16, coming after the read has ended.
        link.receiveBytes(span(replyFrame(6, command::kTemperature, {{16, 40}}, 17)));
    }
    // Waits 240 ms, four result waits, for any further end.
    QVERIFY(!more.wait(4 * t.resultWaitMs));
    QCOMPARE(endsText(rec.finished), ends);
}

// The resident memory of this process, in KiB.
qint64 residentKiB() {
    // Linux's per-process status file; elsewhere the open fails and -1 is returned.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A device that answers a setup read with an endless stream (100 MB, written
// as fast as the link takes it in): the link closes the connection a few
// frames into it, never holds more than one reply's bytes, and reads no
// setup from it; the program's memory does not grow with the stream.
void TestDeviceLink::endlessReplyIsCutOff_data() {
    QTest::addColumn<QByteArray>("first");    // the stream's start
    QTest::addColumn<QByteArray>("pattern");  // then this, over and over
    // A setup block of 'S' bytes announcing 65535, the most 16 bits hold.
    const QByteArray block =
        downloadBlock(command::kSetupDownload, QByteArray(1024, 'S'), 65535, 0);
    QByteArray noise(4099, '\0');
    // 4099 bytes from a fixed formula, so the noise is the same on every run.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 251);
    // clang-format off
    QTest::newRow("the first block, sent over and over") << QByteArray() << block;
    QTest::newRow("the first block, then noise")         << block        << noise;
    QTest::newRow("zeros")                               << QByteArray() << QByteArray(4096, '\0');
    // clang-format on
}

void TestDeviceLink::endlessReplyIsCutOff() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, pattern);
    constexpr qint64 kStreamBytes = 100LL * 1000 * 1000;
    QByteArray chunk;
    while (chunk.size() < 64 * 1024) chunk += pattern;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket* device = nullptr;
    qint64 written = 0;
    // Writes while the socket drains, from the request on.
    auto pump = [&] {
        // Writes only while fewer than 256 KiB wait in the socket and the 100 MB are not reached,
        // so the stream goes as fast as the link reads it, without piling up in the writer.
        while (device && device->state() == QAbstractSocket::ConnectedState &&
               written < kStreamBytes && device->bytesToWrite() < 256 * 1024) {
            // Only the first write carries the row's start in front of the pattern.
            const QByteArray piece = written == 0 ? first + chunk : chunk;
            const qint64 n = device->write(piece);
            // A failed or empty write stops this round; the next bytesWritten or readyRead runs
            // the pump again.
            if (n <= 0) return;
            written += n;
        }
    };
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        device = server.nextPendingConnection();
        connect(device, &QTcpSocket::readyRead, device, [&] {
            // The link's request is read and discarded; the stream starts in answer to it.
            device->readAll();
            pump();
        });
        // Each drain of written bytes writes more, keeping the stream going with no further
        // requests.
        connect(device, &QTcpSocket::bytesWritten, device, pump);
    });
    int setupsRead = 0;
    // The reader only counts calls, so the test can show no setup was read from the stream.
    DeviceLink link(
        [&setupsRead](std::span<const std::uint8_t>) {
            ++setupsRead;
            return DecodeStatus::Ok;
        },
        testTimings());
    Recorder rec(link);
    QSignalSpy errors(&link, &DeviceLink::socketError);
    link.connectToDevice(u"127.0.0.1"_s, server.serverPort());
    QTRY_VERIFY(link.isConnected() && device);
    // What the link holds after each data event: its gathered bytes and what
    // it left in the socket (this runs after the link's own handler).
    std::size_t most = 0;
    int events = 0;
    connect(link.socket(), &QTcpSocket::readyRead, &link, [&] {
        ++events;
        most =
            std::max(most, std::size_t(link.gatheredBytes()) +
                               std::size_t(std::max<qint64>(0, link.socket()->bytesAvailable())));
    });
    // Resident memory before the stream starts, for the growth check at the end.
    const qint64 before = residentKiB();
    QVERIFY(before > 0);
    link.pending().pendingSetupLoad = true;
    link.startPendingRequest();
    QTRY_COMPARE_WITH_TIMEOUT(rec.disconnects, 1, 20000);
    // Cutting the stream off reports exactly one socket error.
    QCOMPARE(errors.size(), 1);
    QVERIFY(!link.isConnected());
    QVERIFY(!link.pending().pendingSetupLoad);
    QCOMPARE(setupsRead, 0);
    // Fewer than 10 MB of the 100 MB were written before the link closed.
    QVERIFY2(written < kStreamBytes / 10, qPrintable(QString::number(written)));
    QVERIFY(events > 0);
    // Never more than one 1040-byte frame held at a time.
    QVERIFY2(most <= kFrameSize, qPrintable(QString::number(most)));
    // Qt's and the allocator's own share of a socket's traffic, not the stream.
    const qint64 grown = residentKiB() - before;
    // Growth under 8 MiB.
    QVERIFY2(grown < 8 * 1024, qPrintable(u"%1 KiB"_s.arg(grown)));
}

// Runs the tests with a QCoreApplication, whose event loop drives the sockets and timers.
QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
