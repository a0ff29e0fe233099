// The tracking rules without windows: the position entry, the field rules,
// the dome records and the zoom preview.

#include <QTest>

#include "core/ByteIO.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "setup/TrackingRules.h"

using namespace quorva;
using namespace quorva::tracking;
using namespace Qt::StringLiterals;

class TestTrackingModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionEntry_data();
    void positionEntry();
    void fieldRules_data();
    void fieldRules();
    void homeTimes();
    void zones();
    void domeRecord();
    void longLengthBytesAreClamped_data();
    void longLengthBytesAreClamped();
    void zoomPreviewOneReference();
    void zoomPreviewTwoReferences();
};

// Every row starts from a fresh PositionEntry, so each row's expected values come only from its
// own key sequence.
void TestTrackingModel::positionEntry_data() {
    QTest::addColumn<QList<int>>("keys");  // digits, -1 for "Clear"
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("digits");
    // clang-format off
    QTest::newRow("1")             << QList<int>{1}                << 1   << true  << u"001"_s;
    QTest::newRow("1 2 3")         << QList<int>{1, 2, 3}          << 123 << true  << u"123"_s;
    // A fourth digit pushes out the oldest: 123 followed by 4 gives 234, which is still within 255
    // and is kept.
    QTest::newRow("1 2 3 4")       << QList<int>{1, 2, 3, 4}       << 234 << true  << u"234"_s;
    // The fifth digit would make 345, which is above 255, so the entry falls back to 0 and to not
    // started, as 256 does below.
    QTest::newRow("1 2 3 4 5")     << QList<int>{1, 2, 3, 4, 5}    << 0   << false << u"000"_s;
    // After that reset the next digit starts a new entry: 7 is shown as 007.
    QTest::newRow("after reset")   << QList<int>{1, 2, 3, 4, 5, 7} << 7   << true  << u"007"_s;
    QTest::newRow("255")           << QList<int>{2, 5, 5}          << 255 << true  << u"255"_s;
    QTest::newRow("256 resets")    << QList<int>{2, 5, 6}          << 0   << false << u"000"_s;
    // Zeros still start an entry: the number is 0 but started is true, unlike the cleared and
    // reset rows.
    QTest::newRow("0 0")           << QList<int>{0, 0}             << 0   << true  << u"000"_s;
    QTest::newRow("Clear")         << QList<int>{4, 2, -1}         << 0   << false << u"000"_s;
    QTest::newRow("Clear, 9")      << QList<int>{4, 2, -1, 9}      << 9   << true  << u"009"_s;
    // clang-format on
}

void TestTrackingModel::positionEntry() {
    QFETCH(QList<int>, keys);
    QFETCH(int, number);
    QFETCH(bool, started);
    QFETCH(QString, digits);
    PositionEntry e;
    // A negative key stands for Clear; any other value is passed to digit() in the order given.
    for (int k : keys) k < 0 ? e.clear() : e.digit(k);
    QCOMPARE(e.number(), number);
    QCOMPARE(e.started(), started);
    // digits() is always three characters, padded with leading zeros (9 gives "009").
    QCOMPARE(e.digits(), digits);
}

// One text goes through three parsers, so each row holds the home preset, octet and port results
// for the same input.
void TestTrackingModel::fieldRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("preset");  // home preset, the working value being 17
    QTest::addColumn<int>("octet");
    QTest::addColumn<int>("port");
    // clang-format off
    QTest::newRow("empty")        << u""_s           << 17  << 255 << 80;
    QTest::newRow("0")            << u"0"_s          << 0   << 0   << 0;
    QTest::newRow("255")          << u"255"_s        << 255 << 255 << 255;
    // 256 is out of range for both the preset and the octet: the preset becomes 0 and the octet
    // 255, the same as for text that is not a number, while the port keeps it.
    QTest::newRow("256")          << u"256"_s        << 0   << 255 << 256;
    QTest::newRow("300")          << u"300"_s        << 0   << 255 << 300;
    QTest::newRow("8080")         << u"8080"_s       << 0   << 255 << 8080;
    // Ports above 65535 are capped instead of rejected, even for the huge row, which is beyond int
    // range.
    QTest::newRow("65536")        << u"65536"_s      << 0   << 255 << 65535;
    QTest::newRow("huge")         << u"99999999999"_s << 0  << 255 << 65535;
    // Text that is not a number, or is negative, gives the same preset and octet as out-of-range
    // text, but the port falls back to 80 as it does for empty text.
    QTest::newRow("not a number") << u"x1"_s         << 0   << 255 << 80;
    QTest::newRow("negative")     << u"-1"_s         << 0   << 255 << 80;
    // clang-format on
}

void TestTrackingModel::fieldRules() {
    QFETCH(QString, text);
    QFETCH(int, preset);
    QFETCH(int, octet);
    QFETCH(int, port);
    QCOMPARE(homePresetFromText(text, 17), preset);
    QCOMPARE(octetFromText(text), octet);
    QCOMPARE(domePortFromText(text), port);
}

// homeTimeNames() has one name for each entry in kHomeTimes, and homeTimeIndex maps seconds to a
// position in that list.
void TestTrackingModel::homeTimes() {
    QCOMPARE(homeTimeNames().size(), int(kHomeTimes.size()));
    QCOMPARE(homeTimeNames().value(0), u"---"_s);
    QCOMPARE(homeTimeNames().value(10), u"120s"_s);
    // 0 seconds is the first entry, the one shown as "---".
    QCOMPARE(homeTimeIndex(0, 4), 0);
    QCOMPARE(homeTimeIndex(90, 4), 9);
    QCOMPARE(homeTimeIndex(25, 4), 4);  // not in the list: the previous choice
}

// Zones are 45 x 36 pixel cells on a 720 x 576 picture, 16 per row and numbered row by row: (0,
// 36) begins row 1, so it is zone 16.
void TestTrackingModel::zones() {
    QCOMPARE(zoneAt(0, 0), 0);
    QCOMPARE(zoneAt(44, 35), 0);
    QCOMPARE(zoneAt(45, 0), 1);
    QCOMPARE(zoneAt(0, 36), 16);
    // The last pixel falls in zone 255 (row 15, column 15), so there are 256 zones.
    QCOMPARE(zoneAt(719, 575), 255);
    // Any x from 720 or y from 576 is outside the map and gives -1.
    QCOMPARE(zoneAt(720, 10), -1);
    QCOMPARE(zoneAt(10, 576), -1);
    // Zone 17 is row 1, column 1, so its cell starts at (45, 36).
    QCOMPARE(zoneRect(17), QRect(45, 36, 45, 36));
    auto g = std::make_unique<GlobalBlock>();
    assignZone(*g, 17, 123, 1);
    QCOMPARE(int(g->zonePreset[17]), 123);
    QCOMPARE(int(g->zoneDome[17]), 1);
    assignZone(*g, 17, 0, 0);  // "Löschen" clears the zone
    QCOMPARE(int(g->zonePreset[17]), 0);
    QCOMPARE(int(g->zoneDome[17]), 0);
    // 256 is one past the last zone; the check is that zone 0, the first slot, did not take the
    // value.
    assignZone(*g, 256, 5, 0);  // outside the map: nothing
    QCOMPARE(int(g->zonePreset[0]), 0);
}

void TestTrackingModel::domeRecord() {
    auto g = std::make_unique<GlobalBlock>();
    DomeAccess a;
    a.ip = {127, 0, 0, 1};
    a.login = true;
    a.user = "operator";
    a.password = QByteArray(30, 'p');  // longer than the field
    writeDome(*g, 1, a);
    // Layout as the checks read it: ip in bytes 0 to 3, the login flag in byte 4, the user length
    // in byte 5, the user in the 20 bytes from 6, and the password length in byte 26.
    const std::uint8_t* rec = g->dome[1];
    QCOMPARE(int(rec[0]), 127);
    QCOMPARE(int(rec[3]), 1);
    QCOMPARE(int(rec[4]), 1);
    // The length byte holds the real user length, 8 for "operator", not the 20-byte field size.
    QCOMPARE(int(rec[5]), 8);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rec + 6), 8), QByteArray("operator"));
    // The 30-byte password is cut to its 20-byte field, and its length byte says 20.
    QCOMPARE(int(rec[26]), 20);
    QCOMPARE(int(g->dome[0][46]), 0);  // dome 1 untouched
    const DomeAccess back = readDome(*g, 1);
    QCOMPARE(back.user, QByteArray("operator"));
    // Reading back gives the cut password, so the 10 bytes that did not fit are gone.
    QCOMPARE(back.password, QByteArray(20, 'p'));
    QVERIFY(back.login);
    setDomePort(*g, 0, 80);
    // 0x1F90 is 8080. Ports are stored as big-endian 16-bit values, one after another by dome
    // number, so dome 0 gives 00 50 and dome 1 gives 1f 90.
    setDomePort(*g, 1, 0x1F90);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g->domePort), 4),
             QByteArray::fromHex("00501f90"));
    QCOMPARE(domePort(*g, 1), 8080);
}

// The same damaged record is loaded once through the setup file and once through the setup image;
// both loaders must clamp it.
void TestTrackingModel::longLengthBytesAreClamped_data() {
    QTest::addColumn<bool>("throughImage");
    QTest::newRow("setup file") << false;
    QTest::newRow("setup image") << true;
}

// A length byte of 200 for a 20-byte name, as a file or image may bring it:
// the name is read up to the field's end, the rest of the record is kept.
void TestTrackingModel::longLengthBytesAreClamped() {
    QFETCH(bool, throughImage);
    auto src = std::make_unique<SetupData>();
    loadDefaults(*src);
    DomeAccess a;
    a.ip = {127, 0, 0, 2};
    a.login = true;
    a.user = QByteArray(20, 'u');
    a.password = "pw";
    writeDome(src->global, 0, a);
    // writeDome stored 20 here; the test overwrites it directly to get a length that runs past the
    // 20-byte user field.
    src->global.dome[0][5] = 200;
    auto dst = std::make_unique<SetupData>();
    loadDefaults(*dst);
    if (throughImage) {
        const EncodedImage img = encodeSetupImage(*src, QDateTime::currentDateTime());
        QCOMPARE(decodeSetupImage(bytesOf(img.bytes), *dst), DecodeStatus::Ok);
    } else {
        QImage pic;
        QImage blank(8, 8, QImage::Format_RGB32);
        blank.fill(Qt::gray);
        // buildSetupFile needs a picture as well, so an 8 x 8 grey one is passed; the picture read
        // back is not checked.
        QVERIFY(parseSetupFile(buildSetupFile(*src, blank, QDateTime::currentDateTime()), *dst, pic)
                    .ok());
    }
    // After loading, the length byte is clamped to the field size of 20.
    QCOMPARE(int(dst->global.dome[0][5]), 20);
    const DomeAccess back = readDome(dst->global, 0);
    QCOMPARE(back.user, QByteArray(20, 'u'));
    QCOMPARE(back.password, QByteArray("pw"));
    // The ip and login before the length byte and the password after the user field must come
    // through unchanged.
    QCOMPARE(back.ip, (std::array<std::uint8_t, 4>{127, 0, 0, 2}));
    QVERIFY(back.login);
}

// model 1 uses only the first reference object.
void TestTrackingModel::zoomPreviewOneReference() {
    MainArea m{};
    m.active = 1;
    m.model = 1;
    // Near object: top at y 300, bottom at y 500.
    const std::int32_t near[8] = {100, 300, 200, 300, 200, 500, 100, 500};
    std::copy(std::begin(near), std::end(near), m.referenceObject[0].corners);
    const ZoomPreview p = zoomPreview(m, 5);
    // For zoom 5 there is a single 40 x 40 square centred on (350, 400), and one reference gives
    // no connecting lines.
    QCOMPARE(p.squares, QList<QRect>{QRect(QPoint(330, 380), QPoint(370, 420))});
    QVERIFY(p.lines.isEmpty());
    // An inactive area gives no preview at all.
    m.active = 0;
    QVERIFY(zoomPreview(m, 5).squares.isEmpty());
}

void TestTrackingModel::zoomPreviewTwoReferences() {
    MainArea m{};
    m.active = 1;
    m.model = 2;
    const std::int32_t near[8] = {100, 300, 200, 300, 200, 500, 100, 500};  // 100 x 200
    const std::int32_t far[8] = {300, 100, 350, 100, 350, 200, 300, 200};   // 50 x 100
    std::copy(std::begin(near), std::end(near), m.referenceObject[0].corners);
    std::copy(std::begin(far), std::end(far), m.referenceObject[1].corners);
    // s = 40; v = 100 * 20000 / 5000 * 2 / 3 = 266; near half-size 40 * 266 / 100 = 106.
    const ZoomPreview p = zoomPreview(m, 10);
    QCOMPARE(p.squares.size(), 2);
    // The far object comes first: a square 80 wide (half-size 40) centred on (370, 150), then the
    // near object's square with half-size 106 centred on (350, 400).
    QCOMPARE(p.squares[0], QRect(QPoint(330, 110), QPoint(410, 190)));
    QCOMPARE(p.squares[1], QRect(QPoint(244, 294), QPoint(456, 506)));
    // The lines join the two squares top-centre to top-centre, left-middle to left-middle and
    // right-middle to right-middle: for example (330, 150) on the far square goes to (244, 400) on
    // the near one.
    const QList<QLine> lines{QLine(370, 110, 350, 294), QLine(330, 150, 244, 400),
                             QLine(410, 150, 456, 400)};
    QCOMPARE(p.lines, lines);
    // A far object without height gives no ratio and no division by zero.
    for (int i : {5, 7}) m.referenceObject[1].corners[i] = 100;
    // Only the near object's square is left.
    QCOMPARE(zoomPreview(m, 10).squares.size(), 1);
}

QTEST_MAIN(TestTrackingModel)
#include "tst_tracking_model.moc"
