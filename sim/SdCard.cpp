/*
 * Keeps the SD card event table as one flat byte array: 7500 slots of 32 bytes, followed by the
 * ring position in bytes 240001-240003. A slot whose first (year) byte is 100 or more counts as
 * empty, and the constructor marks every slot that way with 0xFF. The oldest slot is always read
 * from the table itself. m_newest is held beside the table, and findNewest rebuilds it whenever
 * the table is replaced. generate fills a repeatable history, and addEvent appends after the
 * newest slot.
 */
#include "sim/SdCard.h"

#include <algorithm>

#include <QRandomGenerator>

namespace kvtsim {

SdCard::SdCard() : m_table(kSdDatabase, '\0') {
    for (int s = 0; s < kSdSlots; ++s) m_table[s * 32] = char(0xFF);
}

int SdCard::oldestSlot() const {
    // The ring position is slot times 4, stored in three bytes. Slot 7360 is stored as 9, 24, 40
    // and read back as 9*3000 + 24*100 + 40 = 29440, and 29440 / 4 = 7360.
    const int p = static_cast<unsigned char>(m_table.at(240001)) * 3000 +
                  static_cast<unsigned char>(m_table.at(240002)) * 100 +
                  static_cast<unsigned char>(m_table.at(240003));
    return (p / 4) % kSdSlots;
}

void SdCard::setOldest(int slot) {
    const int p = slot * 4;
    m_table[240001] = static_cast<char>(p / 3000);
    m_table[240002] = static_cast<char>((p % 3000) / 100);
    m_table[240003] = static_cast<char>(p % 100);
}

void SdCard::writeSlot(int slot, const QDateTime& t, std::uint8_t eventBits) {
    char* r = m_table.data() + slot * 32;
    std::fill(r, r + 32, '\0');
    r[0] = static_cast<char>(t.date().year() % 100);
    r[1] = static_cast<char>(t.date().month());
    r[2] = static_cast<char>(t.date().day());
    r[3] = static_cast<char>(t.time().hour());
    r[4] = static_cast<char>(t.time().minute());
    r[5] = static_cast<char>(t.time().second());
    r[6] = static_cast<char>(eventBits);
}

void SdCard::generate(const QDateTime& now, int events) {
    *this = SdCard();
    // first = 7360, so with 360 events slots 7360..7499 and then 0..219 are used.
    const int first = kSdSlots - 140;  // so that the ring wraps
    setOldest(first);
    const QDateTime start(QDate(now.date().year() - 1, 1, 1), QTime(0, 0));
    // Times are seconds after 1 January of last year, falling on days up to yesterday.
    const qint64 span = start.secsTo(now.addDays(-1));
    // Seeded by the year, so the same year always gives the same history.
    QRandomGenerator rng(static_cast<quint32>(now.date().year()));
    // Sorted times: events come in bursts of a few on the same day.
    QList<qint64> times;
    while (times.size() < events) {
        const qint64 day = static_cast<qint64>(rng.bounded(static_cast<quint32>(span / 86400)));
        const int burst = 1 + static_cast<int>(rng.bounded(4));
        // Bursts start between 6:00 and 20:00, with their events 97 s apart.
        const qint64 base = day * 86400 + 6 * 3600 + rng.bounded(14 * 3600);
        for (int b = 0; b < burst && times.size() < events; ++b) times.append(base + b * 97);
    }
    std::sort(times.begin(), times.end());
    // The events stored in slots 7499 and 0 fall on one day, so that a day's
    // records wrap round the ring: two more events a minute or two after the
    // one that lands in slot 7499 (6:00 to 20:00 leaves no way past midnight).
    const int wrap = kSdSlots - 1 - first;
    if (wrap + 2 < events) {
        times[wrap + 1] = times[wrap] + 61;
        times[wrap + 2] = times[wrap] + 122;
        std::sort(times.begin(), times.end());
    }
    for (int i = 0; i < events; ++i) {
        // Sets one of six event bits.
        const auto bits = static_cast<std::uint8_t>(1u << rng.bounded(6));
        writeSlot((first + i) % kSdSlots, start.addSecs(times[i]), bits);
    }
    // With 360 events this is (7360 + 359) % 7500 = 219.
    m_newest = (first + events - 1) % kSdSlots;
}

void SdCard::addEvent(const QDateTime& local, std::uint8_t eventBits) {
    const int oldest = oldestSlot();
    // On an empty table (m_newest -1) the first event goes to the oldest slot. On a full ring with
    // oldest 7360 and newest 7359, the new slot is 7360, so the oldest moves on to 7361.
    const int slot = m_newest < 0 ? oldest : (m_newest + 1) % kSdSlots;
    if (m_newest >= 0 && slot == oldest) setOldest((oldest + 1) % kSdSlots);
    writeSlot(slot, local, eventBits);
    m_newest = slot;
}

std::optional<QDateTime> SdCard::slotTime(int slot) const {
    if (slot < 0 || slot >= kSdSlots) return std::nullopt;
    const auto* r = reinterpret_cast<const unsigned char*>(m_table.constData()) + slot * 32;
    if (r[0] >= 100) return std::nullopt;
    // The year byte counts years after 2000; a month, day or time out of range gives nullopt.
    const QDate d(2000 + r[0], r[1], r[2]);
    const QTime t(r[3], r[4], r[5]);
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return QDateTime(d, t);
}

int SdCard::eventCount() const {
    int n = 0;
    for (int s = 0; s < kSdSlots; ++s) n += static_cast<unsigned char>(m_table.at(s * 32)) < 100;
    return n;
}

void SdCard::findNewest() {
    m_newest = -1;
    const int oldest = oldestSlot();
    // Walks from the oldest slot and stops at the first empty one, taking the events as contiguous
    // from there.
    for (int i = 0; i < kSdSlots; ++i) {
        const int s = (oldest + i) % kSdSlots;
        if (static_cast<unsigned char>(m_table.at(s * 32)) >= 100) break;
        m_newest = s;
    }
}

bool SdCard::load(const QByteArray& bytes) {
    // Only the size is checked before the table is taken over.
    if (bytes.size() != kSdDatabase) return false;
    m_table = bytes;
    findNewest();
    return true;
}

}  // namespace kvtsim
