/*
 * Builds the device's 16-byte event records and keeps one list of them per calendar month.
 * generate fills all twelve months with a repeatable history, append adds live events under the
 * capacity rule, and stream frames one month for sending. save writes each month as a year byte
 * plus its stream, and load reads that form back, replacing the state only after all twelve months
 * are read.
 */
#include "sim/EventLog.h"

#include <QRandomGenerator>

#include "core/ByteIO.h"

namespace kvtsim {

// Bytes 0-5 hold year mod 100, month, day, hour, minute and second, byte 7 the code, byte 8 the
// state and byte 15 the T value; the rest stay zero. For 2025-03-05 14:07:09 the first six bytes
// are 25, 3, 5, 14, 7, 9.
QByteArray logRecord(const QDateTime& when, std::uint8_t code, std::uint8_t state, std::uint8_t t) {
    QByteArray r(kLogRecord, '\0');
    r[0] = static_cast<char>(when.date().year() % 100);
    r[1] = static_cast<char>(when.date().month());
    r[2] = static_cast<char>(when.date().day());
    r[3] = static_cast<char>(when.time().hour());
    r[4] = static_cast<char>(when.time().minute());
    r[5] = static_cast<char>(when.time().second());
    r[7] = static_cast<char>(code);
    r[8] = static_cast<char>(state);
    r[15] = static_cast<char>(t);
    return r;
}

// An unused slot: all sixteen bytes 0xFF, scattered among generated records and used to pad the
// full month.
QByteArray emptyLogRecord() {
    return QByteArray(kLogRecord, char(0xFF));
}

// A zero-code record at `when` with bytes 6 and 14 set; it is the last record a month can take.
QByteArray bufferFullRecord(const QDateTime& when) {
    QByteArray r = logRecord(when, 0, 0, 0);
    r[6] = 9;
    r[14] = 6;
    return r;
}

// Returns 28 records: 24 events one minute apart from `start`, then four copies of an area-1
// alarm, each with one byte altered. From 06:00 the events run to 06:23, and the four altered
// records all carry 06:24.
QByteArray EventLog::catalogue(const QDateTime& start) {
    // Every event code and state a device writes, one minute apart, then a
    // code no table names and the records a reader must skip.
    struct Event {
        std::uint8_t code, state;
    };
    static constexpr Event kEvents[] = {
        {LogCode::kInput1, 0},
        {LogCode::kInput1, 1},
        {LogCode::kInput2, 0},
        {LogCode::kInput2, 1},
        {33, 1},
        {34, 1},
        {35, 1},
        {36, 1},
        {37, 1},
        {38, 1},
        {33, 0},
        {38, 0},
        {LogCode::kSwitch, 0},
        {LogCode::kSwitch, 1},
        {LogCode::kSwitch, 2},
        {LogCode::kSwitch, 5},
        {LogCode::kStreaming, 0},
        {LogCode::kStreaming, 1},
        {LogCode::kNtp, 0},
        {LogCode::kNtp, 1},
        {LogCode::kPcSetup, 1},
        {LogCode::kSetupProgrammed, 0},
        {LogCode::kPcSetup, 0},
        {99, 3},
    };
    QByteArray out;
    QDateTime when = start;
    for (const Event& e : kEvents) {
        out += logRecord(when, e.code, e.state, 36);
        when = when.addSecs(60);
    }
    QByteArray r = logRecord(when, 33, 1, 36);
    r[6] = 1;  // byte 6 not 0
    out += r;
    r = logRecord(when, 33, 1, 36);
    r[14] = 2;  // byte 14 not 0
    out += r;
    r = logRecord(when, 33, 1, 36);
    r[15] = char(0xFF);  // T value 255
    out += r;
    r = logRecord(when, 33, 1, 36);
    r[0] = char(0xFF);  // year 255
    out += r;
    return out;
}

void EventLog::generate(const QDateTime& now) {
    const QDate today = now.date();
    for (int back = 0; back < 12; ++back) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-back);
        const int m = first.month();
        QByteArray& recs = m_months[static_cast<std::size_t>(m - 1)];
        recs.clear();
        m_year[static_cast<std::size_t>(m - 1)] = first.year() % 100;
        // Seeded by year*100+month (202503 for March 2025), so a month always gets the same
        // history.
        QRandomGenerator rng(static_cast<quint32>(first.year() * 100 + m));
        // The current month stops at yesterday, so on the 1st it gets no generated days.
        const int lastDay = back == 0 ? today.day() - 1 : first.daysInMonth();
        const bool full = back == 3;
        // Half a year ago the device was switched off all month: no log.
        if (back == 6) continue;
        if (back == 1) recs += catalogue(QDateTime(first, QTime(6, 0)));
        int emptiesLeft = 2;
        for (int day = 1; day <= lastDay; ++day) {
            const int events = full ? 170 : static_cast<int>(rng.bounded(3));
            for (int e = 0; e < events; ++e) {
                const int secs = static_cast<int>(rng.bounded(86400));
                const QDateTime when(first.addDays(day - 1), QTime(0, 0).addSecs(secs));
                const auto t = static_cast<std::uint8_t>(35 + rng.bounded(8));
                // Kinds 0-4 (half the events) are an area alarm cleared 2-31 s later, 5-6 an input
                // on and off a minute apart, 7 a setup session, 8 an NTP record with state 1 three
                // times in four, 9 a switch with state 1 or 2.
                const auto kind = rng.bounded(10);
                if (kind < 5) {
                    const auto area = static_cast<std::uint8_t>(rng.bounded(6));
                    recs += logRecord(when, LogCode::kAlarmArea1 + area, 1, t);
                    recs += logRecord(when.addSecs(2 + rng.bounded(30)),
                                      LogCode::kAlarmArea1 + area, 0, t);
                } else if (kind < 7) {
                    const auto input = static_cast<std::uint8_t>(LogCode::kInput1 + rng.bounded(2));
                    recs += logRecord(when, input, 1, t);
                    recs += logRecord(when.addSecs(60), input, 0, t);
                } else if (kind == 7) {
                    recs += logRecord(when, LogCode::kPcSetup, 1, t);
                    recs += logRecord(when.addSecs(120), LogCode::kSetupProgrammed, 0, t);
                    recs += logRecord(when.addSecs(300), LogCode::kPcSetup, 0, t);
                } else if (kind == 8) {
                    recs += logRecord(when, LogCode::kNtp, rng.bounded(4) ? 1 : 0, t);
                } else {
                    recs += logRecord(when, LogCode::kSwitch, 1 + rng.bounded(2), t);
                }
                if (emptiesLeft > 0 && rng.bounded(12) == 0) {
                    recs += emptyLogRecord();
                    --emptiesLeft;
                }
                // Both checks stop at 4092 records: one event adds at most three records plus one
                // empty record, so no month passes the 4096 capacity.
                if (recs.size() >= (kCapacity - 4) * kLogRecord) break;
            }
            if (recs.size() >= (kCapacity - 4) * kLogRecord) break;
        }
        // The full month is cut or padded with empty records to 4095, then closed with the marker
        // at 23:59:59 of its last day, exactly kCapacity records.
        if (full) {
            recs.truncate((kCapacity - 1) * kLogRecord);
            while (recs.size() < (kCapacity - 1) * kLogRecord) recs += emptyLogRecord();
            recs += bufferFullRecord(QDateTime(first.addDays(lastDay - 1), QTime(23, 59, 59)));
        }
    }
}

// Each slot holds one year: an event from another year of that month empties it first. A month
// holding 4095 records takes the marker instead of this event and then accepts nothing.
void EventLog::append(const QDateTime& when, std::uint8_t code, std::uint8_t state,
                      std::uint8_t t) {
    const int m = when.date().month();
    const auto i = static_cast<std::size_t>(m - 1);
    if (m_year[i] != when.date().year() % 100) {  // a new year of this month
        m_months[i].clear();
        m_year[i] = when.date().year() % 100;
    }
    QByteArray& recs = m_months[i];
    const qsizetype count = recs.size() / kLogRecord;
    if (count >= kCapacity) return;
    if (count == kCapacity - 1)
        recs += bufferFullRecord(when);
    else
        recs += logRecord(when, code, state, t);
}

// The length counts bytes, big-endian in three bytes: 5 records give 80, sent as 00 00 50; a full
// month's 65536 bytes fit as 01 00 00.
QByteArray EventLog::stream(int month) const {
    const QByteArray& recs = m_months[static_cast<std::size_t>(month - 1)];
    QByteArray out(3, '\0');
    const auto n = static_cast<std::uint32_t>(recs.size());
    out[0] = static_cast<char>(n >> 16);
    out[1] = static_cast<char>(n >> 8);
    out[2] = static_cast<char>(n);
    return out + recs;
}

QByteArray EventLog::save() const {
    QByteArray out;
    for (std::size_t i = 0; i < 12; ++i) {
        out.append(static_cast<char>(m_year[i]));
        out.append(stream(static_cast<int>(i) + 1));
    }
    return out;
}

// Months are read into locals; a failed read, a length not a multiple of 16, or over 4096 records
// returns false and leaves the current log as it was.
bool EventLog::load(const QByteArray& bytes) {
    quorva::ByteReader r{QByteArrayView(bytes)};
    std::array<QByteArray, 12> months;
    std::array<int, 12> years{};
    for (std::size_t i = 0; i < 12; ++i) {
        years[i] = r.u8();
        const std::uint32_t n = r.be24();
        if (!r.ok() || n % kLogRecord || n > kCapacity * kLogRecord) return false;
        const auto span = r.take(n);
        if (!r.ok()) return false;
        months[i] =
            QByteArray(reinterpret_cast<const char*>(span.data()), static_cast<qsizetype>(n));
    }
    m_months = months;
    m_year = years;
    return true;
}

}  // namespace kvtsim
