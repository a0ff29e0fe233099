#pragma once
// The frames that the main window and the password dialogs build themselves:
// clock, reset, login, password change and the keep-alive header.

#include <optional>

#include <QByteArrayView>
#include <QDateTime>
#include <QTimeZone>

#include "core/RequestHeader.h"

namespace quorva {

// What the clock frame is made of, taken once before the operator is asked,
// so the frame carries the time of the question however long the answer takes.
struct ClockReading {
    QDate utcDate;
    QTime utcTime;
    int biasMinutes = 0;  // UTC = local time + bias (-120 in central European summer time)
    QDate localDate;
    QTime localTime;
    bool localDaylightSaving = false;
};

// Reads `instant` in `zone`: the PC's clock and time zone, or any that a test sets.
ClockReading readClock(const QDateTime& instant, const QTimeZone& zone);

// Day of the week, Sunday = 0, by the device's own formula.
int weekdayOf(int year, int month, int day);
// The day of the last Sunday of March or October of `year`, as the device
// computes it (only the last two digits of the year count).
int lastSundayOf(int year, int month);
// The European summer-time rule: April to September; March from 02:00 of the
// last Sunday; October until 03:00 of the last Sunday.
bool europeanSummerTime(const QDate& localDate, int localHour);

Frame buildClockFrame(const ClockReading& reading);
Frame buildResetFrame();
// Passwords travel as Windows-1252 without terminator, at most 10 bytes each;
// a longer or empty one yields nothing.
inline constexpr int kMaxPasswordLength = 10;
std::optional<Frame> buildLoginFrame(QByteArrayView password);
std::optional<Frame> buildPasswordChangeFrame(QByteArrayView oldPassword,
                                              QByteArrayView newPassword);
std::array<std::uint8_t, kHeaderSize> buildKeepAliveHeader();

}  // namespace quorva
