#pragma once
// The device's SD-card picture table and what is built from it: the records
// of its 7500 slots in a ring, the calendar index by year, month and day, the
// picture numbers and their "GETSD" requests, and the two receivers that
// collect the table and one picture from the pieces the socket delivers.
//
// Nothing here knows the socket or a window: DvrClient drives the requests,
// DvrViewer and quorva-cli show the results.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorva::dvr {

inline constexpr int kSlots = 7500;
inline constexpr int kRecordSize = 32;
inline constexpr int kDatabaseSize = 240004;
inline constexpr int kPicturesPerSlot = 4;
inline constexpr int kPictureCount = kSlots * kPicturesPerSlot;
inline constexpr int kMaxYears = 100;

// One slot of the table. A year byte of 100 or more marks an empty slot.
struct DvrRecord {
    std::uint8_t year = 0xFF;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    bool valid() const { return year < 100; }
    // "09:05:30", as the time list shows it.
    QString timeText() const;
};

// The 240004 bytes as the device sends them. Every accessor takes the table
// as it stands; a shorter span reads as empty slots and ring position 0.
class DvrDatabase {
public:
    explicit DvrDatabase(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    DvrRecord record(int slot) const;
    // t1 * 3000 + t2 * 100 + t3 from the last three bytes.
    int ringPosition() const;
    // The oldest record. A position past the last picture (the bytes allow up
    // to 255 * 3000) is taken round the ring instead of naming a slot that
    // does not exist.
    int oldestSlot() const { return (ringPosition() / kPicturesPerSlot) % kSlots; }
    // The slot that is i-th in chronological order (i = 0 is the oldest).
    int chronologicalSlot(int i) const { return (oldestSlot() + i) % kSlots; }

private:
    std::span<const std::uint8_t> m_bytes;
};

// A month or a day of one year: the oldest and newest slot of its records.
struct DvrGroup {
    int first = 0;
    int last = 0;
    bool present = false;
};

struct DvrYear {
    int year = 0;  // within the century, 0-99
    int first = 0;
    int last = 0;
    std::array<DvrGroup, 12> months{};                // [month - 1]
    std::array<std::array<DvrGroup, 31>, 12> days{};  // [month - 1][day - 1]

    const DvrGroup& month(int m) const { return months[m - 1]; }
    const DvrGroup& day(int m, int d) const { return days[m - 1][d - 1]; }
    // The highest month (or day of month m) that holds records; 0 for none.
    int newestMonth() const;
    int newestDay(int m) const;
    int firstMonth() const;
    int firstDay(int m) const;
};

// The calendar of a table: one entry per year in the order the years first
// occur, oldest first; a year that comes back after another one opens a new
// entry. At most 100 entries: further year changes are not indexed.
class DvrIndex {
public:
    static DvrIndex build(const DvrDatabase& db);

    const std::vector<DvrYear>& years() const { return m_years; }
    bool empty() const { return m_years.empty(); }

private:
    std::vector<DvrYear> m_years;
};

// "20" and the year for years of 10 or more, "200" and the year below.
QString yearText(int year);

// The slots of a day (or month) from its first to its last slot in ring
// order, wrapping from 7499 to 0 when the last lies below the first.
std::vector<int> groupSlots(const DvrGroup& group);

// The first picture of the event listed as item `item` of a day whose first
// slot is `firstSlot`: 4 * (first + item), taken round the ring.
int eventPictureNumber(int firstSlot, int item);

// "GETSD" and the picture number as three two-digit groups
// (P / 3000, P mod 3000 / 100, P mod 100): 29999 -> "GETSD092999".
QByteArray pictureRequest(int pictureNumber);
inline constexpr QByteArrayView kDatabaseRequest = "SDDAT";

// Collects the table from successive chunks; bytes beyond 240004 are ignored.
class DatabaseReceiver {
public:
    DatabaseReceiver();
    // Before each request: zero the table and start counting again.
    void start();
    // True when this chunk completed the table.
    bool feed(std::span<const std::uint8_t> chunk);
    bool complete() const { return m_complete; }
    int received() const { return m_count; }
    std::span<const std::uint8_t> bytes() const { return {m_buffer->data(), m_buffer->size()}; }

private:
    std::unique_ptr<std::array<std::uint8_t, kDatabaseSize>> m_buffer;
    int m_count = 0;
    bool m_complete = false;
};

// Collects one picture. The device marks its pictures: start of image, "J"
// at byte 6 ("JPEG" when it carries analysis data), the total length in bytes
// 10-13 (most significant first), end of image at that length.
class PictureReceiver {
public:
    static constexpr int kCollectLimit = 200000;
    static constexpr std::uint32_t kMaxPictureLength = 100000;

    enum class Result {
        Waiting,    // more chunks wanted
        Complete,   // picture() holds the whole picture
        StartOver,  // the length was impossible; collecting from the start again
        Abandoned,  // more than 200000 bytes without a picture; the rest is discarded
        Ignored,    // not collecting (nothing asked for, complete or abandoned)
    };

    PictureReceiver();
    void start();
    Result feed(std::span<const std::uint8_t> chunk);

    bool collecting() const { return m_collecting; }
    bool startSeen() const { return m_startSeen; }
    int received() const { return m_count; }
    // The whole picture after Complete; valid until the next start().
    QByteArrayView picture() const;

private:
    std::unique_ptr<std::array<std::uint8_t, kCollectLimit>> m_buffer;
    int m_count = 0;
    std::uint32_t m_length = 0;
    bool m_startSeen = false;
    bool m_collecting = false;
};

}  // namespace quorva::dvr
