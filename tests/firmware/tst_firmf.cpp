// The firmware window and the information dialog over the device link,
// against a peer on loopback that plays the device as each test scripts it.

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/InfoTexts.h"
#include "linkui/LinkUiSupport.h"
#include "ui/firmware/FirmwareDialog.h"
#include "ui/i18n/InfoDialog.h"
#include "ui/link/TransferDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;

namespace {

// Reads byte i as an unsigned value from 0 to 255, so command codes such as 165 compare as numbers
// and not as negative chars.
int u8(const QByteArray& b, int i) {
    return quint8(b.at(i));
}

// A firmware header laid out byte by byte (release, created 13.07.2016,
// programmed flag), followed by `size` - 64 bytes of a pattern.
QByteArray image(qsizetype size, const char* release = "3.1.7", int programmed = 0, char fill = 0) {
    // Without a fill the body cycles through 1 to 251, so no image byte is zero and the zero
    // padding behind an upload can be told apart from the image.
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i) b[i] = fill ? fill : char(i % 251 + 1);
    // Fields go at fixed offsets: magic at 0, release text at 15 to 19, created date at 20 to 23
    // as 20, 16, 7, 13 for 13.07.2016, flag at 39, and the 05.08.16 14:03:09 stamp at 40 to 45 as
    // day, month, year, hour, minute, second.
    b.replace(0, 3, "KVT");
    b.replace(15, 5, release);
    b[20] = 20;
    b[21] = 16;
    b[22] = 7;
    b[23] = 13;
    b[39] = char(programmed);
    const char stamp[6] = {5, 8, 16, 14, 3, 9};
    b.replace(40, 6, QByteArray(stamp, 6));
    return b;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives a marker instead of empty bytes, so a comparison with the original
    // fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Wires the link, the transfer dialog and the firmware dialog to a loopback peer whose answers
// respond() builds from the fields below; tests change those fields between steps.
struct Fixture {
    Fixture() {
        peer.setResponder([this](Peer& p, const QByteArray& r) { respond(p, r); });
    }
    bool connect() {
        rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
        return QTest::qWaitFor([this] { return rig.link.isConnected(); }, 10000);
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return path;
    }
    // Chooses `path` in the file dialog, answers the question with `yes`, and
    // waits for the upload to end.
    bool program(const QString& path, bool yes = true) {
        rig.prompts.fileNames << path;
        rig.prompts.answers << yes;
        click(&firm, u"LMDSpeedButton3"_s);
        return QTest::qWaitFor(
            [this] {
                const PendingRequests& p = rig.link.pending();
                return !p.pendingFirmwareUpload && !p.awaitingResult;
            },
            10000);
    }
    // Upload frames are the requests with command 96 in byte 3, in the order the peer received
    // them.
    QList<QByteArray> uploadFrames() const {
        QList<QByteArray> out;
        for (const QByteArray& r : peer.requests)
            if (u8(r, 3) == 96) out << r;
        return out;
    }

    void respond(Peer& p, const QByteArray& r) {
        // The peer answers only the version, upload and temperature commands and stays silent on
        // the others, such as the keep-alive.
        const int cmd = u8(r, 3);
        if (cmd == 121) {
            // The reply echoes versionEcho rather than always 121, so a test can check that a
            // reply to another command is ignored. The header is copied in from offset 16.
            QByteArray reply = replyFrame(6, versionEcho, {}, 1040);
            reply.replace(16, versionData.size(), versionData);
            p.send(reply);
        } else if (cmd == 96) {
            // Bytes 12 and 13 hold the block index, big-endian. Block 0 also supplies the total
            // length from bytes 4 to 6, for example 00 08 00 for 2048.
            const int block = u8(r, 12) << 8 | u8(r, 13);
            if (block == 0) total = u8(r, 4) << 16 | u8(r, 5) << 8 | u8(r, 6);
            if (block == refuseBlock) {
                // Answers with 0x15 instead of 6 and sends no result, which ends the upload as
                // refused.
                p.send(replyFrame(0x15, 96));
                return;
            }
            p.send(replyFrame(6, 96));
            // The last block index is total/1024, for example 2 for 2048 bytes. After its ordinary
            // reply, a second frame carries the result code in byte 6.
            if (block == total / 1024) p.send(replyFrame(6, 96, {{6, result}}));
        } else if (cmd == 165) {
            p.send(temperatureReply);
        }
    }

    QTemporaryDir dir;
    Rig rig;
    i18n::MessageTable firmTable = namedTable(10, u'F');
    TransferDialog send{rig.link, rig.sendTable, rig.mainTable};
    // A fixed clock makes the stamp in uploads known: 03.02.2031 04:05:06 becomes 3, 2, 31, 4, 5,
    // 6 after the flag byte.
    QDateTime clock{QDate(2031, 2, 3), QTime(4, 5, 6)};
    FirmwareDialog firm{rig.link,    send,       firmTable,
                        rig.prompts, dir.path(), [this] { return clock; }};
    Peer peer;

    QByteArray versionData = image(64, "3.1.7", 1);
    int versionEcho = 121;
    // -1 matches no block, so by default the peer accepts every block.
    int refuseBlock = -1;
    // '0' leads to the success status M20; resultNotZero sets '1'.
    int result = '0';
    int total = 0;
    // Temperature 41 at offset 16 of a 1040-byte reply.
    QByteArray temperatureReply = replyFrame(6, 165, {{16, 41}}, 1040);
};

QStringList versionLabels(QWidget* w) {
    return {labelText(w, u"LMDLabel4"_s), labelText(w, u"LMDLabel5"_s),
            labelText(w, u"LMDLabel6"_s)};
}

}  // namespace

class TestFirmf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readVersion_data();
    void readVersion();
    void upload_data();
    void upload();
    void answerNo();
    void refusedBlock();
    void resultNotZero();
    void unusableFile_data();
    void unusableFile();
    void infoWithoutConnection();
    void infoTemperature_data();
    void infoTemperature();
    void infoLogo();
};

// Rows give the header the peer returns, the command it echoes, the expected labels and the
// messages shown.
void TestFirmf::readVersion_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("echo");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("messages");
    const QString none = u"------"_s;
    // clang-format off
    QTest::newRow("programmed")    << image(64, "4.0.2", 1) << 121
        << QStringList{u"4.0.2"_s, u"13.07.2016"_s, u"05.08.16      14:03:09"_s} << QStringList{};
    // Only a flag of exactly 1 shows the programmed time; any other value leaves that label at the
    // placeholder.
    QTest::newRow("byte 39 not 1") << image(64, "4.0.2", 2) << 121
        << QStringList{u"4.0.2"_s, u"13.07.2016"_s, none} << QStringList{};
    // Without "KVT" no field is shown and the message F0 appears.
    QTest::newRow("no magic")      << QByteArray(64, 'k')   << 121
        << QStringList{none, none, none} << QStringList{u"F0"_s};
    // A reply echoing 122 is not taken as a version answer: the labels stay at the placeholder and
    // no message appears.
    QTest::newRow("other echo")    << image(64, "4.0.2", 1) << 122
        << QStringList{none, none, none} << QStringList{};
    // clang-format on
}

void TestFirmf::readVersion() {
    QFETCH(QByteArray, data);
    QFETCH(int, echo);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, messages);
    Fixture f;
    QVERIFY(f.connect());
    // A first reading fills the labels; the second starts from "------".
    click(&f.firm, u"LMDSpeedButton2"_s);
    QTRY_COMPARE(versionLabels(&f.firm).value(0), u"3.1.7"_s);
    QTRY_VERIFY(!f.send.isVisible());
    f.versionData = data;
    f.versionEcho = echo;
    click(&f.firm, u"LMDSpeedButton2"_s);
    // Two requests in all, one for each reading, with nothing sent in between.
    QTRY_COMPARE_WITH_TIMEOUT(f.peer.requests.size(), 2, 10000);
    QTRY_VERIFY(!f.rig.link.pending().pendingFirmwareVersion);
    QCOMPARE(versionLabels(&f.firm), labels);
    QCOMPARE(f.rig.prompts.messages(), messages);
    // A version request is 1040 bytes, all zero except "BF" at 0 and the command 121 at 3.
    QByteArray request(1040, '\0');
    request[0] = 'B';
    request[1] = 'F';
    request[3] = char(121);
    QCOMPARE(f.peer.requests.last(), request);
}

void TestFirmf::upload_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("lengthBytes");
    QTest::addColumn<int>("blocks");
    // The length bytes are the size as a 24-bit big-endian number; 100000 is 01 86 A0. The block
    // count is size/1024 + 1, so 2048 needs 3 blocks and 64 needs 1.
    QTest::newRow("2048") << 2048 << QByteArray("\x00\x08\x00", 3) << 3;
    QTest::newRow("100000") << 100000 << QByteArray("\x01\x86\xA0", 3) << 98;
    QTest::newRow("64") << 64 << QByteArray("\x00\x00\x40", 3) << 1;
}

void TestFirmf::upload() {
    QFETCH(int, size);
    QFETCH(QByteArray, lengthBytes);
    QFETCH(int, blocks);
    Fixture f;
    QVERIFY(f.connect());
    // An earlier, longer upload leaves its bytes in the upload area.
    QVERIFY(f.program(f.file(u"old.bin"_s, image(5000, "0.0.1", 0, char(0xEE)))));
    const int before = int(f.uploadFrames().size());
    // 5000 bytes take 5000/1024 + 1 = 5 frames, all filled with 0xEE.
    QCOMPARE(before, 5);
    QTRY_VERIFY(!f.send.isVisible());

    const QByteArray original = image(size);
    const QString path = f.file(u"new.bin"_s, original);
    QVERIFY(f.program(path));
    QCOMPARE(f.send.statusText(), u"M20"_s);
    QCOMPARE(f.send.statusColour(), StatusColour::Green);
    QCOMPARE(readFile(path), original);

    const QList<QByteArray> frames = f.uploadFrames().mid(before);
    QCOMPARE(frames.size(), blocks);
    QByteArray sent;
    for (int i = 0; i < frames.size(); ++i) {
        // Each frame is 1040 bytes, with 1024 image bytes from offset 16, the full length in bytes
        // 4 to 6 and its own index in bytes 12 and 13.
        QCOMPARE(frames[i].size(), 1040);
        QCOMPARE(frames[i].left(2), QByteArray("BF"));
        QCOMPARE(frames[i].mid(4, 3), lengthBytes);
        QCOMPARE(u8(frames[i], 12) << 8 | u8(frames[i], 13), i);
        sent += frames[i].mid(16);
    }
    // The image as it stood on disk, but stamped with the clock's time ...
    QByteArray stamped = original;
    stamped.replace(39, 7, QByteArray("\x01\x03\x02\x1F\x04\x05\x06", 7));
    QCOMPARE(sent.left(size), stamped);
    // ... and zeros behind it, not what the earlier upload left.
    QCOMPARE(sent.mid(size), QByteArray(sent.size() - size, '\0'));
    // The dialog keeps the stamped image it last sent.
    QCOMPARE(f.firm.lastImage(), stamped);
}

void TestFirmf::answerNo() {
    Fixture f;
    QVERIFY(f.connect());
    const QByteArray original = image(3000);
    const QString path = f.file(u"new.bin"_s, original);
    QVERIFY(f.program(path, false));
    QCOMPARE(f.rig.prompts.shown.last().kind, test::ScriptedPrompts::Shown::Question);
    // The question joins the message keys with the file name and with the release and created date
    // from the file's header.
    QCOMPARE(f.rig.prompts.shown.last().text,
             u"F2\n\n\nF3   new.bin\n\nF4   3.1.7\n\nF5    13.07.2016"_s);
    QVERIFY(!f.send.isVisible());
    QCOMPARE(readFile(path), original);
    // The device hears nothing: a keep-alive goes out and is the only request.
    f.rig.link.keepAliveTick();
    QTRY_COMPARE_WITH_TIMEOUT(f.peer.requests.size(), 1, 10000);
    QCOMPARE(u8(f.peer.requests[0], 3), 128);
}

void TestFirmf::refusedBlock() {
    Fixture f;
    QVERIFY(f.connect());
    // A 4000-byte image has blocks 0 to 3; refusing block 1 ends the upload after 2 frames.
    f.refuseBlock = 1;
    QVERIFY(f.program(f.file(u"new.bin"_s, image(4000))));
    QCOMPARE(f.rig.prompts.messages(), QStringList{u"M5"_s});
    QCOMPARE(f.rig.prompts.shown.last().icon, Prompts::Icon::Warning);
    QCOMPARE(f.uploadFrames().size(), 2);
    QTRY_VERIFY(!f.send.isVisible());
    // The broken-off upload leaves nothing pending that would hold back the keep-alive.
    QVERIFY(!f.rig.link.pending().blocksKeepAlive());
}

void TestFirmf::resultNotZero() {
    Fixture f;
    QVERIFY(f.connect());
    // A result code of '1' gives the failure status M21 in red.
    f.result = '1';
    QVERIFY(f.program(f.file(u"new.bin"_s, image(1500))));
    QCOMPARE(f.send.statusText(), u"M21"_s);
    QCOMPARE(f.send.statusColour(), StatusColour::Red);
}

void TestFirmf::unusableFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no magic") << QByteArray(2048, 'x') << u"F1"_s;
    QTest::newRow("63 bytes") << image(64).left(63)
                              << u"F1\n\n(63 Bytes; erlaubt sind 64 bis 500000 Bytes)"_s;
    QTest::newRow("500001 bytes") << image(500001)
                                  << u"F1\n\n(500001 Bytes; erlaubt sind 64 bis 500000 Bytes)"_s;
}

void TestFirmf::unusableFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.connect());
    // Only a file name is queued and no answer, since no question may be asked.
    f.rig.prompts.fileNames << f.file(u"bad.bin"_s, bytes);
    click(&f.firm, u"LMDSpeedButton3"_s);
    // Refused before the question: no question, no upload.
    QCOMPARE(f.rig.prompts.messages(), QStringList{message});
    for (const auto& shown : f.rig.prompts.shown)
        QVERIFY(shown.kind != test::ScriptedPrompts::Shown::Question);
    QVERIFY(!f.rig.link.pending().pendingFirmwareUpload);
    QVERIFY(!f.send.isVisible());
}

void TestFirmf::infoWithoutConnection() {
    Fixture f;
    InfoDialog info(f.rig.link, f.dir.path(), 10);
    info.show();
    QCOMPARE(labelText(&info, u"LMDLabel6"_s), u"-- °C"_s);
    // The program version V2.40 and the system line do not depend on the device.
    QCOMPARE(labelText(&info, u"LMDLabel2"_s), u"V2.40"_s);
    QCOMPARE(labelText(&info, u"LMDLabel5"_s), i18n::systemLine());
    QVERIFY(!info.temperatureRequestPending());
    QVERIFY(!f.rig.link.pending().pendingTemperature);
}

void TestFirmf::infoTemperature_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("label");
    QTest::newRow("41") << replyFrame(6, 165, {{16, 41}}, 1040) << u"41 °C"_s;
    // 200 is above the signed char range, so the label shows that the byte is read as unsigned.
    QTest::newRow("200") << replyFrame(6, 165, {{16, 200}}, 1040) << u"200 °C"_s;
    // A reply echoing 121 is not taken as a temperature answer, and the label keeps "-- °C".
    QTest::newRow("other echo") << replyFrame(6, 121, {{16, 41}}, 1040) << u"-- °C"_s;
}

void TestFirmf::infoTemperature() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, label);
    Fixture f;
    f.temperatureReply = reply;
    QVERIFY(f.connect());
    InfoDialog info(f.rig.link, f.dir.path(), 10);
    info.show();
    QCOMPARE(labelText(&info, u"LMDLabel6"_s), u"-- °C"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.peer.requests.size(), 1, 10000);
    QByteArray request(1040, '\0');
    request[0] = 'B';
    request[1] = 'F';
    request[3] = char(165);
    // A temperature request is 1040 bytes: "BF", the command 165 at 3 and 16 at 6.
    request[6] = 16;
    QCOMPARE(f.peer.requests[0], request);
    QTRY_VERIFY(!f.rig.link.pending().pendingTemperature);
    QCOMPARE(labelText(&info, u"LMDLabel6"_s), label);
    // Showing again starts over from "-- °C" and asks once more.
    info.hide();
    info.show();
    QCOMPARE(labelText(&info, u"LMDLabel6"_s), u"-- °C"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.peer.requests.size(), 2, 10000);
}

void TestFirmf::infoLogo() {
    Fixture f;
    InfoDialog info(f.rig.link, f.dir.path(), 10);
    info.show();
    const QSize builtIn = child<QLabel>(&info, u"Image2"_s)->pixmap().size();
    info.hide();
    QImage logo(37, 21, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // A bitmap written into the dialog's directory replaces the built-in image on the next show.
    // Removing it brings the built-in image back, so the file is looked up at each show.
    QVERIFY(logo.save(f.dir.filePath(u"KORVEL.bmp"_s), "BMP"));
    info.show();
    QCOMPARE(child<QLabel>(&info, u"Image2"_s)->pixmap().size(), QSize(37, 21));
    info.hide();
    QVERIFY(QFile::remove(f.dir.filePath(u"KORVEL.bmp"_s)));
    info.show();
    QCOMPARE(child<QLabel>(&info, u"Image2"_s)->pixmap().size(), builtIn);
}

QTEST_MAIN(TestFirmf)
#include "tst_firmf.moc"
