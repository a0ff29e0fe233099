// The frames the windows build themselves: clock, reset, login, password
// change and the keep-alive header, checked byte for byte.

#include <QTest>

#include "core/DeviceFrames.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

// Copies count bytes starting at from with no bounds check, so callers keep from plus count within
// the frame size.
QByteArray frameBytes(const Frame& f, int from, int count) {
    return QByteArray(reinterpret_cast<const char*>(f.data()) + from, count);
}

// True when every byte from from to the end is zero. A from at or past the end checks nothing and
// returns true.
bool zeroFrom(const Frame& f, std::size_t from) {
    for (std::size_t i = from; i < f.size(); ++i)
        if (f[i] != 0) return false;
    return true;
}

}  // namespace

class TestDeviceFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clockFrame_data();
    void clockFrame();
    void clockReadsZone();
    void standardTimeRollback_data();
    void standardTimeRollback();
    void lastSunday_data();
    void lastSunday();
    void resetFrame();
    void loginFrame();
    void passwordChangeFrame();
    void passwordLimits_data();
    void passwordLimits();
    void keepAliveHeader();
};

// expected holds only the first 26 bytes of the frame, and clockFrame separately requires
// everything after them to be zero. The rows cover summer time, the day summer time starts,
// winter, and a zone west of UTC with a positive bias.
void TestDeviceFrames::clockFrame_data() {
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QByteArray>("expected");  // frame bytes 0-25
    const QTimeZone berlin("Europe/Berlin");
    // clang-format off
    // 1 June 00:30 summer time, bias -120: UTC 22:30 on Friday 31 May, local
    // standard time 31 May 23:30.
    QTest::newRow("1 June 00:30 summer time")
        << QDateTime(QDate(2024, 6, 1), QTime(0, 30), berlin)
        << QByteArray::fromHex("42 46 00 7A 00 00 10 00  18 05 05 1F 16 1E 00  FF FF FF 88  02  18 05 1F 17 1E 00");
    // Last Sunday of March, 01:30: still standard time, sent unchanged.
    QTest::newRow("last Sunday of March 01:30")
        << QDateTime(QDate(2024, 3, 31), QTime(1, 30, 5), berlin)
        << QByteArray::fromHex("42 46 00 7A 00 00 10 00  18 03 00 1F 00 1E 05  FF FF FF C4  01  18 03 1F 01 1E 05");
    // Winter: bias -60, nothing turned back.
    QTest::newRow("winter afternoon")
        << QDateTime(QDate(2025, 1, 15), QTime(14, 7, 9), berlin)
        << QByteArray::fromHex("42 46 00 7A 00 00 10 00  19 01 03 0F 0D 07 09  FF FF FF C4  01  19 01 0F 0E 07 09");
    // West of UTC: bias +300 (New York winter), byte 19 = -5 as a signed byte.
    QTest::newRow("west of UTC")
        << QDateTime(QDate(2024, 12, 31), QTime(21, 0), QTimeZone("America/New_York"))
        << QByteArray::fromHex("42 46 00 7A 00 00 10 00  19 01 03 01 02 00 00  00 00 01 2C  FB  18 0C 1F 15 00 00");
    // clang-format on
}

// Runs both steps together, reading the zone's offset and daylight state and then encoding them.
// Hex strings with spaces make a failed compare show which byte differs.
void TestDeviceFrames::clockFrame() {
    QFETCH(QDateTime, local);
    QFETCH(QByteArray, expected);
    const Frame f = buildClockFrame(readClock(local, local.timeZone()));
    QCOMPARE(frameBytes(f, 0, 26).toHex(' '), expected.toHex(' '));
    QVERIFY(zeroFrom(f, 26));
}

// Checks the reading step on its own. On 1 June 00:30 Berlin is two hours ahead of UTC, so the
// bias is -120 and the UTC date falls back to 31 May while the local date stays 1 June.
void TestDeviceFrames::clockReadsZone() {
    const QTimeZone berlin("Europe/Berlin");
    const ClockReading r = readClock(QDateTime(QDate(2024, 6, 1), QTime(0, 30), berlin), berlin);
    QCOMPARE(r.biasMinutes, -120);
    QVERIFY(r.localDaylightSaving);
    QCOMPARE(r.utcDate, QDate(2024, 5, 31));
    QCOMPARE(r.utcTime, QTime(22, 30));
    QCOMPARE(r.localDate, QDate(2024, 6, 1));
}

// local covers only frame bytes 20-25. The rows include rollbacks that cross a day end and a month
// end, both Sundays on which the clocks change, and a summer date without the flag that stays
// unchanged.
void TestDeviceFrames::standardTimeRollback_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("dst");
    QTest::addColumn<QByteArray>("local");  // frame bytes 20-25
    // clang-format off
    // The clock's daylight flag alone does not turn the time back: the
    // European rule must agree.
    QTest::newRow("last Sunday of March 01:30, flag set") << QDate(2024, 3, 31) << QTime(1, 30)  << true  << QByteArray::fromHex("18 03 1F 01 1E 00");
    QTest::newRow("last Sunday of March 02:30")           << QDate(2024, 3, 31) << QTime(2, 30)  << true  << QByteArray::fromHex("18 03 1F 01 1E 00");
    QTest::newRow("day before last Sunday of March")      << QDate(2024, 3, 30) << QTime(12, 0)  << true  << QByteArray::fromHex("18 03 1E 0C 00 00");
    QTest::newRow("last Sunday of October 02:30")         << QDate(2024, 10, 27) << QTime(2, 30) << true  << QByteArray::fromHex("18 0A 1B 01 1E 00");
    QTest::newRow("last Sunday of October 03:30")         << QDate(2024, 10, 27) << QTime(3, 30) << true  << QByteArray::fromHex("18 0A 1B 03 1E 00");
    QTest::newRow("1 July 00:15 to 30 June")              << QDate(2024, 7, 1)  << QTime(0, 15)  << true  << QByteArray::fromHex("18 06 1E 17 0F 00");
    QTest::newRow("1 August 00:15 to 31 July")            << QDate(2024, 8, 1)  << QTime(0, 15)  << true  << QByteArray::fromHex("18 07 1F 17 0F 00");
    QTest::newRow("12 May 00:05 to 11 May")               << QDate(2024, 5, 12) << QTime(0, 5)   << true  << QByteArray::fromHex("18 05 0B 17 05 00");
    QTest::newRow("summer date without the flag")         << QDate(2024, 7, 1)  << QTime(0, 15)  << false << QByteArray::fromHex("18 07 01 00 0F 00");
    // clang-format on
}

// The reading is built by hand with identical UTC and local values, so only the rollback of bytes
// 20-25 depends on the inputs. The bias field is left as constructed, so the bytes that carry it
// are not compared.
void TestDeviceFrames::standardTimeRollback() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(bool, dst);
    QFETCH(QByteArray, local);
    ClockReading r;
    r.utcDate = date;
    r.utcTime = time;
    r.localDate = date;
    r.localTime = time;
    r.localDaylightSaving = dst;
    QCOMPARE(frameBytes(buildClockFrame(r), 20, 6).toHex(' '), local.toHex(' '));
}

// The rows cover 2024, a leap year, and several later years; the last Sunday moves from 31 down to
// 28 as the years pass.
void TestDeviceFrames::lastSunday_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // clang-format off
    QTest::newRow("March 2024")   << 2024 << 3  << 31;
    QTest::newRow("October 2024") << 2024 << 10 << 27;
    QTest::newRow("March 2025")   << 2025 << 3  << 30;
    QTest::newRow("October 2025") << 2025 << 10 << 26;
    QTest::newRow("March 2026")   << 2026 << 3  << 29;
    QTest::newRow("March 2027")   << 2027 << 3  << 28;
    QTest::newRow("October 2030") << 2030 << 10 << 27;
    // clang-format on
}

// Three independent checks. weekdayOf must give 0 for the day, while Qt's dayOfWeek counts Monday
// as 1, so Sunday is 7 there.
void TestDeviceFrames::lastSunday() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(lastSundayOf(year, month), day);
    QCOMPARE(weekdayOf(year, month, day), 0);
    QCOMPARE(QDate(year, month, day).dayOfWeek(), 7);  // the formula agrees with the calendar
}

// The 16-byte compare and the zero check from byte 7 overlap on bytes 7-15. The zero check extends
// the requirement to the end of the frame.
void TestDeviceFrames::resetFrame() {
    const Frame f = buildResetFrame();
    QCOMPARE(frameBytes(f, 0, 16).toHex(' '),
             QByteArray::fromHex("42 46 00 BF FB 00 10 00 00 00 00 00 00 00 00 00").toHex(' '));
    QVERIFY(zeroFrom(f, 7));
}

// The builder returns an optional, so the QVERIFY must come before the dereference. The zero check
// starts right after the four password bytes at 16-19.
void TestDeviceFrames::loginFrame() {
    const auto f = buildLoginFrame("1234");
    QVERIFY(f);
    QCOMPARE(frameBytes(*f, 0, 24).toHex(' '),
             QByteArray::fromHex(
                 "42 46 00 77 00 00 04 00 00 00 00 00 00 00 00 00 31 32 33 34 00 00 00 00")
                 .toHex(' '));
    QVERIFY(zeroFrom(*f, 20));
}

void TestDeviceFrames::passwordChangeFrame() {
    // A 10-character old password fills data bytes 10-19 exactly; a
    // 3-character new password fills data bytes 0-2 and leaves 3-9 zero.
    const auto f = buildPasswordChangeFrame("0123456789", "abc");
    QVERIFY(f);
    QCOMPARE(frameBytes(*f, 0, 36).toHex(' '),
             QByteArray::fromHex("42 46 00 78 00 00 0A 00 03 00 00 00 00 00 00 00"
                                 "61 62 63 00 00 00 00 00 00 00"
                                 "30 31 32 33 34 35 36 37 38 39")
                 .toHex(' '));
    // Bytes 16-35 hold the two 10-byte password fields, so everything after them must be zero.
    QVERIFY(zeroFrom(*f, 36));
}

// The accepted length is 1 to 10 bytes for each password. The rows probe 10 as the upper edge, 11
// as the first rejected length, and an empty password as the lower edge.
void TestDeviceFrames::passwordLimits_data() {
    QTest::addColumn<QByteArray>("oldPassword");
    QTest::addColumn<QByteArray>("newPassword");
    QTest::addColumn<bool>("ok");
    // clang-format off
    QTest::newRow("both ten")      << QByteArray("0123456789") << QByteArray("abcdefghij") << true;
    QTest::newRow("old eleven")    << QByteArray("0123456789x") << QByteArray("abc")       << false;
    QTest::newRow("new eleven")    << QByteArray("abc") << QByteArray("0123456789x")       << false;
    QTest::newRow("old empty")     << QByteArray() << QByteArray("abc")                    << false;
    QTest::newRow("new empty")     << QByteArray("abc") << QByteArray()                    << false;
    // clang-format on
}

// The login frame reuses the old password under the same limit, written out as a formula so that
// every row also tests buildLoginFrame.
void TestDeviceFrames::passwordLimits() {
    QFETCH(QByteArray, oldPassword);
    QFETCH(QByteArray, newPassword);
    QFETCH(bool, ok);
    QCOMPARE(buildPasswordChangeFrame(oldPassword, newPassword).has_value(), ok);
    QCOMPARE(buildLoginFrame(oldPassword).has_value(),
             !oldPassword.isEmpty() && oldPassword.size() <= 10);
}

// Only the first 16 bytes are compared; unlike the full frames, nothing after them is checked for
// zeros.
void TestDeviceFrames::keepAliveHeader() {
    const auto h = buildKeepAliveHeader();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(h.data()), 16).toHex(' '),
             QByteArray::fromHex("42 46 00 80 4B 41 00 00 00 00 00 00 00 00 00 00").toHex(' '));
}

// Runs the tests under a QCoreApplication, since none of them needs a window.
QTEST_GUILESS_MAIN(TestDeviceFrames)
#include "tst_deviceframes.moc"
