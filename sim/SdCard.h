#pragma once
// The SD card's event table: 7500 slots of 32 bytes in a ring, the ring
// position in the last three bytes, four pictures per slot. The pictures
// themselves are rendered from the scene at the slot's time when asked for.

#include <optional>

#include <QByteArray>
#include <QDateTime>

namespace kvtsim {

inline constexpr int kSdSlots = 7500;
inline constexpr int kSdDatabase = 240004;

class SdCard {
public:
    SdCard();
    // A few hundred events across last year and this year up to `now`,
    // stored so that the ring wraps from slot 7499 to slot 0 in the middle of
    // a day.
    void generate(const QDateTime& now, int events = 360);
    // A new event after the newest one; the oldest gives way when the ring is full.
    void addEvent(const QDateTime& local, std::uint8_t eventBits);

    const QByteArray& database() const { return m_table; }
    bool load(const QByteArray& bytes);

    int oldestSlot() const;
    int newestSlot() const { return m_newest; }
    int eventCount() const;
    // Time of a slot; nullopt for an empty slot.
    std::optional<QDateTime> slotTime(int slot) const;

private:
    void setOldest(int slot);
    void writeSlot(int slot, const QDateTime& local, std::uint8_t eventBits);
    void findNewest();
    QByteArray m_table;
    int m_newest = -1;
};

}  // namespace kvtsim
