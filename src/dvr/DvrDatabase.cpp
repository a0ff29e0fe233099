#include "dvr/DvrDatabase.h"

#include <algorithm>
#include <cstring>

#include "core/ByteIO.h"

using namespace Qt::StringLiterals;

namespace quorva::dvr {

namespace {

QString twoDigits(int v) {
    return u"%1"_s.arg(v, 2, 10, QLatin1Char('0'));
}

int previousInRing(int slot) {
    return slot == 0 ? kSlots - 1 : slot - 1;
}

}  // namespace

QString DvrRecord::timeText() const {
    return twoDigits(hour) + u':' + twoDigits(minute) + u':' + twoDigits(second);
}

DvrRecord DvrDatabase::record(int slot) const {
    DvrRecord r;
    if (slot < 0 || slot >= kSlots) return r;
    // The index reads all 7500 slots at once: one bounds check per record.
    const std::size_t at = std::size_t(slot) * kRecordSize;
    if (m_bytes.size() < at + 6) return r;
    const std::uint8_t* b = m_bytes.data() + at;
    r.year = b[0];
    r.month = b[1];
    r.day = b[2];
    r.hour = b[3];
    r.minute = b[4];
    r.second = b[5];
    return r;
}

int DvrDatabase::ringPosition() const {
    ByteReader in(m_bytes);
    if (!in.seek(240001) || !in.has(3)) return 0;
    const int t1 = in.u8();
    const int t2 = in.u8();
    const int t3 = in.u8();
    return t1 * 3000 + t2 * 100 + t3;
}

// ---- index -------------------------------------------------------------------

namespace {

bool inCalendar(const DvrRecord& r) {
    return r.valid() && r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31;
}

}  // namespace

DvrIndex DvrIndex::build(const DvrDatabase& db) {
    DvrIndex index;
    // The months and days of one year, from all of that year's records: a
    // year that has several entries gets the same calendar in each of them.
    struct Calendar {
        std::array<DvrGroup, 12> months{};
        std::array<std::array<DvrGroup, 31>, 12> days{};
        bool taken = false;
        int prevMonth = 0;
        int prevDay = 0;
    };
    std::array<int, kMaxYears> calendarOf;
    calendarOf.fill(-1);
    std::vector<Calendar> calendars;

    // One pass over the records, oldest first. Years go in the order of their
    // first occurrence; once the index is full the entries stay as they are:
    // later year changes are not indexed. A year is indexed from its first
    // record on, so its calendar sees all of its records.
    int previousYear = -1;
    bool full = false;
    int slot = db.oldestSlot();
    for (int i = 0; i < kSlots; ++i, slot = slot == kSlots - 1 ? 0 : slot + 1) {
        const DvrRecord r = db.record(slot);
        if (!r.valid()) continue;
        if (r.year != previousYear) {
            previousYear = r.year;
            if (index.m_years.size() == kMaxYears) full = true;
            if (!full) {
                DvrYear& y = index.m_years.emplace_back();
                y.year = r.year;
                y.first = y.last = slot;
                if (calendarOf[r.year] < 0) {
                    calendarOf[r.year] = int(calendars.size());
                    calendars.emplace_back();
                }
            }
        } else if (!full) {
            index.m_years.back().last = slot;
        }

        // A month or day outside the calendar has no button to list it under.
        // A day is new when its month or its day of month changes, so the 5th
        // of April is not taken for the 5th of March.
        if (!inCalendar(r) || calendarOf[r.year] < 0) continue;
        Calendar& c = calendars[std::size_t(calendarOf[r.year])];
        DvrGroup& month = c.months[r.month - 1];
        DvrGroup& day = c.days[r.month - 1][r.day - 1];
        month.present = day.present = true;
        if (!c.taken || r.month != c.prevMonth) {
            month.first = slot;
            if (c.taken) c.months[c.prevMonth - 1].last = previousInRing(slot);
        }
        if (!c.taken || r.month != c.prevMonth || r.day != c.prevDay) {
            day.first = slot;
            if (c.taken) c.days[c.prevMonth - 1][c.prevDay - 1].last = previousInRing(slot);
        }
        month.last = day.last = slot;
        c.taken = true;
        c.prevMonth = r.month;
        c.prevDay = r.day;
    }
    for (DvrYear& y : index.m_years) {
        const Calendar& c = calendars[std::size_t(calendarOf[std::size_t(y.year)])];
        y.months = c.months;
        y.days = c.days;
    }
    return index;
}

int DvrYear::newestMonth() const {
    for (int m = 12; m >= 1; --m)
        if (month(m).present) return m;
    return 0;
}

int DvrYear::firstMonth() const {
    for (int m = 1; m <= 12; ++m)
        if (month(m).present) return m;
    return 0;
}

int DvrYear::newestDay(int m) const {
    if (m < 1 || m > 12) return 0;
    for (int d = 31; d >= 1; --d)
        if (day(m, d).present) return d;
    return 0;
}

int DvrYear::firstDay(int m) const {
    if (m < 1 || m > 12) return 0;
    for (int d = 1; d <= 31; ++d)
        if (day(m, d).present) return d;
    return 0;
}

QString yearText(int year) {
    return (year >= 10 ? u"20"_s : u"200"_s) + QString::number(year);
}

std::vector<int> groupSlots(const DvrGroup& group) {
    std::vector<int> run;
    if (!group.present) return run;
    const int first = std::clamp(group.first, 0, kSlots - 1);
    const int last = std::clamp(group.last, 0, kSlots - 1);
    const int count = (last >= first ? last - first : last + kSlots - first) + 1;
    run.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) run.push_back((first + i) % kSlots);
    return run;
}

int eventPictureNumber(int firstSlot, int item) {
    int p = kPicturesPerSlot * (firstSlot + item);
    if (p > kPictureCount - kPicturesPerSlot) p -= kPictureCount;
    return p;
}

QByteArray pictureRequest(int p) {
    p = std::clamp(p, 0, kPictureCount - 1);
    QByteArray out = "GETSD";
    out += twoDigits(p / 3000).toLatin1();
    out += twoDigits((p % 3000) / 100).toLatin1();
    out += twoDigits(p % 100).toLatin1();
    return out;
}

// ---- receivers ---------------------------------------------------------------

DatabaseReceiver::DatabaseReceiver()
    : m_buffer(std::make_unique<std::array<std::uint8_t, kDatabaseSize>>()) {
    m_buffer->fill(0);
}

void DatabaseReceiver::start() {
    m_buffer->fill(0);
    m_count = 0;
    m_complete = false;
}

bool DatabaseReceiver::feed(std::span<const std::uint8_t> chunk) {
    if (m_complete) return false;
    const auto n = std::min<std::size_t>(chunk.size(), std::size_t(kDatabaseSize - m_count));
    if (n) std::memcpy(m_buffer->data() + m_count, chunk.data(), n);
    m_count += int(n);
    if (m_count < kDatabaseSize) return false;
    m_complete = true;
    return true;
}

PictureReceiver::PictureReceiver()
    : m_buffer(std::make_unique<std::array<std::uint8_t, kCollectLimit>>()) {
    m_buffer->fill(0);
}

void PictureReceiver::start() {
    m_count = 0;
    m_length = 0;
    m_startSeen = false;
    m_collecting = true;
    // Stale bytes of an earlier picture can then never look like a start.
    (*m_buffer)[1] = 0xFF;
}

PictureReceiver::Result PictureReceiver::feed(std::span<const std::uint8_t> chunk) {
    if (!m_collecting) return Result::Ignored;
    if (chunk.size() > std::size_t(kCollectLimit - m_count)) {
        // More than one socket receive can bring without a picture: the rest
        // of this reply is discarded until the next request.
        m_collecting = false;
        m_startSeen = false;
        m_count = 0;
        return Result::Abandoned;
    }
    std::memcpy(m_buffer->data() + m_count, chunk.data(), chunk.size());
    m_count += int(chunk.size());

    const std::uint8_t* b = m_buffer->data();
    if (m_count > 6 && b[0] == 0xFF && b[1] == 0xD8 && b[6] == 'J') m_startSeen = true;
    if (m_count < 14 || !m_startSeen) return Result::Waiting;

    ByteReader in(b + 10, 4);
    m_length = in.be32();
    if (m_length >= 1 && m_length <= kMaxPictureLength &&
        std::uint32_t(m_count) <= kMaxPictureLength) {
        if (std::uint32_t(m_count) >= m_length && m_length >= 2 && b[m_length - 2] == 0xFF &&
            b[m_length - 1] == 0xD9) {
            m_collecting = false;
            return Result::Complete;
        }
        return Result::Waiting;
    }
    m_startSeen = false;
    m_count = 0;
    return Result::StartOver;
}

QByteArrayView PictureReceiver::picture() const {
    if (m_collecting || m_length == 0 || m_length > std::uint32_t(m_count)) return {};
    return QByteArrayView(reinterpret_cast<const char*>(m_buffer->data()), qsizetype(m_length));
}

}  // namespace quorva::dvr
