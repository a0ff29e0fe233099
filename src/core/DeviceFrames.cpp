/*
 * Builds the fixed-size request frames. Each starts as a zeroed frame stamped with the magic
 * letters and a command code, and the builders then fill bytes at fixed offsets; the clock frame
 * is filled through a ByteWriter. buildClockFrame uses the calendar helpers to decide whether a
 * local summer-time reading goes back an hour. The password builders check lengths first and yield
 * nothing when a password is empty or too long.
 */
#include "core/DeviceFrames.h"

#include "core/ByteIO.h"

namespace quorva {

namespace {

// February's 28 never matters. The hour only goes back in April to October, because on 1 March the
// last Sunday is still ahead. So stepping back from day 1 always lands in March to September.
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

Frame emptyFrame(std::uint8_t commandCode) {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = commandCode;
    return f;
}

}  // namespace

// The bias is in minutes west of UTC: a zone at UTC-5 has offsetFromUtc -18000 s, which gives a
// bias of +300.
ClockReading readClock(const QDateTime& instant, const QTimeZone& zone) {
    ClockReading r;
    const QDateTime utc = instant.toUTC();
    const QDateTime local = instant.toTimeZone(zone);
    r.utcDate = utc.date();
    r.utcTime = utc.time();
    r.localDate = local.date();
    r.localTime = local.time();
    r.biasMinutes = -zone.offsetFromUtc(instant) / 60;
    r.localDaylightSaving = zone.isDaylightTime(instant);
    return r;
}

// January and February count as months 11 and 12 of the year before, so the leap day falls at the
// end. For 31 March 2024: y=2024, m=1, and 31+2024+506-20+5+2 = 2548 = 7*364, which gives 0, a
// Sunday.
int weekdayOf(int year, int month, int day) {
    const int a = (14 - month) / 12;
    const int y = year - a;
    const int m = month + 12 * a - 2;
    return (day + y + y / 4 - y / 100 + y / 400 + 31 * m / 12) % 7;
}

// Day 31 minus its weekday is the last Sunday, so this holds only for months with 31 days. For
// October 2024, the 31st has weekday 4, which gives 27. The year 1999 is computed as 2099.
int lastSundayOf(int year, int month) {
    return 31 - weekdayOf(2000 + year % 100, month, 31);
}

// On the last Sunday of October, hour 2 still counts as summer, so the repeated hour is read as
// summer time.
bool europeanSummerTime(const QDate& localDate, int localHour) {
    const int month = localDate.month();
    const int day = localDate.day();
    if (month >= 4 && month <= 9) return true;
    if (month == 3) {
        const int last = lastSundayOf(localDate.year(), 3);
        return day > last || (day == last && localHour > 1);
    }
    if (month == 10) {
        const int last = lastSundayOf(localDate.year(), 10);
        return day < last || (day == last && localHour < 3);
    }
    return false;
}

Frame buildClockFrame(const ClockReading& r) {
    Frame f = emptyFrame(command::kClockSet);
    ByteWriter w(f.data(), f.size());
    w.seek(6);
    w.u8(16);
    w.seek(8);
    // 2024 gives 24. The mask keeps a single byte.
    w.u8(static_cast<std::uint32_t>(r.utcDate.year() - 2000) & 0xFF);
    w.u8(static_cast<std::uint32_t>(r.utcDate.month()));
    w.u8(static_cast<std::uint32_t>(r.utcDate.dayOfWeek() % 7));  // Qt: Sunday = 7
    w.u8(static_cast<std::uint32_t>(r.utcDate.day()));
    w.u8(static_cast<std::uint32_t>(r.utcTime.hour()));
    w.u8(static_cast<std::uint32_t>(r.utcTime.minute()));
    w.u8(static_cast<std::uint32_t>(r.utcTime.second()));
    // A negative bias goes out as two's complement: -120 is FF FF FF 88.
    w.be32(static_cast<std::uint32_t>(r.biasMinutes));
    // Whole hours east of UTC, truncated toward zero, as a signed byte.
    w.u8(static_cast<std::uint32_t>(-r.biasMinutes / 60) & 0xFF);

    int year = r.localDate.year() % 100;
    int month = r.localDate.month();
    int day = r.localDate.day();
    int hour = r.localTime.hour();
    // The device keeps standard time: a summer-time reading goes back one hour.
    if (r.localDaylightSaving && europeanSummerTime(r.localDate, hour)) {
        // Midnight steps back into the day before: 00:30 on 1 July becomes 23:30 on 30 June.
        // Minutes and seconds stay as read.
        if (hour == 0) {
            hour = 23;
            if (day == 1) {
                month -= 1;  // the rule never holds in January, so month stays >= 1
                day = kMonthLength[month - 1];
            } else {
                day -= 1;
            }
        } else {
            hour -= 1;
        }
    }
    w.u8(static_cast<std::uint32_t>(year));
    w.u8(static_cast<std::uint32_t>(month));
    w.u8(static_cast<std::uint32_t>(day));
    w.u8(static_cast<std::uint32_t>(hour));
    w.u8(static_cast<std::uint32_t>(r.localTime.minute()));
    w.u8(static_cast<std::uint32_t>(r.localTime.second()));
    return f;
}

Frame buildResetFrame() {
    Frame f = emptyFrame(command::kReset);
    f[4] = 251;
    f[6] = 16;
    return f;
}

// The length goes in byte 6, and the password bytes follow the header with no terminator. The rest
// of the frame stays zero.
std::optional<Frame> buildLoginFrame(QByteArrayView password) {
    if (password.isEmpty() || password.size() > kMaxPasswordLength) return std::nullopt;
    Frame f = emptyFrame(command::kLogin);
    f[6] = static_cast<std::uint8_t>(password.size());
    ByteWriter w(f.data(), f.size());
    w.seek(kHeaderSize);
    w.bytes(password);
    return f;
}

// The new password goes right after the header and the old one at a fixed slot 10 bytes later, the
// reverse of the argument order. The lengths sit in bytes 6 and 8, and unused bytes stay zero.
std::optional<Frame> buildPasswordChangeFrame(QByteArrayView oldPassword,
                                              QByteArrayView newPassword) {
    if (oldPassword.isEmpty() || oldPassword.size() > kMaxPasswordLength || newPassword.isEmpty() ||
        newPassword.size() > kMaxPasswordLength)
        return std::nullopt;
    Frame f = emptyFrame(command::kPasswordChange);
    f[6] = static_cast<std::uint8_t>(oldPassword.size());
    f[8] = static_cast<std::uint8_t>(newPassword.size());
    ByteWriter w(f.data(), f.size());
    w.seek(kHeaderSize);
    w.bytes(newPassword);
    w.seek(kHeaderSize + kMaxPasswordLength);
    w.bytes(oldPassword);
    return f;
}

// Built as a bare header-sized array rather than a full frame, with 'K' and 'A' in bytes 4 and 5.
std::array<std::uint8_t, kHeaderSize> buildKeepAliveHeader() {
    std::array<std::uint8_t, kHeaderSize> h{};
    h[0] = 'B';
    h[1] = 'F';
    h[3] = command::kKeepAlive;
    h[4] = 'K';
    h[5] = 'A';
    return h;
}

}  // namespace quorva
