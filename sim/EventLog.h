#pragma once
// The device's event log: one list of 16-byte records per month of the year,
// holding the last occurrence of that month. A month that reaches its
// capacity ends with the buffer-full marker and takes no more records.

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QDateTime>

namespace kvtsim {

namespace LogCode {
inline constexpr std::uint8_t kInput1 = 17, kInput2 = 18, kAlarmArea1 = 33, kSwitch = 48,
                              kStreaming = 64, kNtp = 80, kPcSetup = 128, kSetupProgrammed = 144;
}

inline constexpr int kLogRecord = 16;

QByteArray logRecord(const QDateTime& when, std::uint8_t code, std::uint8_t state, std::uint8_t t);
QByteArray emptyLogRecord();
QByteArray bufferFullRecord(const QDateTime& when);

class EventLog {
public:
    static constexpr int kCapacity = 4096;  // records per month, the marker included

    // A history for the twelve months up to `now`: a few dozen records a
    // month with two empty records among them, and one month that is full.
    void generate(const QDateTime& now);
    void append(const QDateTime& when, std::uint8_t code, std::uint8_t state, std::uint8_t t);
    // The answer to "GETLO": 24-bit length, then the records of month 1-12.
    QByteArray stream(int month) const;
    QByteArray records(int month) const { return m_months[static_cast<std::size_t>(month - 1)]; }

    // Stored form: per month a year byte, a 24-bit length and the records.
    QByteArray save() const;
    bool load(const QByteArray& bytes);

private:
    static QByteArray catalogue(const QDateTime& start);
    std::array<QByteArray, 12> m_months;
    std::array<int, 12> m_year{};  // the year (mod 100) the month's records belong to
};

}  // namespace kvtsim
