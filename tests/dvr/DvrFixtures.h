#pragma once
// Small SD tables and pictures for the DVR tests, built byte by byte.

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <span>

namespace quorva::dvrtest {

inline constexpr int kTable = 240004;

// An empty table (every year byte 0xFF) whose ring position is 4 * oldest.
class TableBuilder {
public:
    explicit TableBuilder(int oldest = 0) : m_bytes(kTable, '\0') {
        for (int s = 0; s < 7500; ++s) m_bytes[s * 32] = char(0xFF);
        setOldest(oldest);
    }
    TableBuilder& setTrailer(int t1, int t2, int t3) {
        m_bytes[240001] = char(t1);
        m_bytes[240002] = char(t2);
        m_bytes[240003] = char(t3);
        return *this;
    }
    TableBuilder& setOldest(int slot) {
        const int p = slot * 4;
        return setTrailer(p / 3000, (p % 3000) / 100, p % 100);
    }
    TableBuilder& record(int slot, int year, int month, int day, int h = 12, int m = 0, int s = 0) {
        char* r = m_bytes.data() + slot * 32;
        r[0] = char(year);
        r[1] = char(month);
        r[2] = char(day);
        r[3] = char(h);
        r[4] = char(m);
        r[5] = char(s);
        return *this;
    }
    // `count` slots from `slot` on (round the ring), one minute apart.
    TableBuilder& run(int slot, int count, int year, int month, int day, int firstMinute = 0) {
        for (int i = 0; i < count; ++i)
            record((slot + i) % 7500, year, month, day, 10 + (firstMinute + i) / 60,
                   (firstMinute + i) % 60, i % 60);
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }
    std::span<const std::uint8_t> span() const {
        return {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()),
                std::size_t(m_bytes.size())};
    }

private:
    QByteArray m_bytes;
};

inline std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

// A picture the way the device marks it: start of image, "JPEG" (or "JFIF")
// at 6, the total length at 10-13, end of image at that length. The body is
// filler; the receiver does not decode.
inline QByteArray markedPicture(int length, const char* marker = "JPEG",
                                std::uint32_t lengthField = 0xFFFFFFFF) {
    QByteArray b(length, '\x11');
    b[0] = char(0xFF);
    b[1] = char(0xD8);
    b.replace(6, 4, marker);
    const std::uint32_t l = lengthField == 0xFFFFFFFF ? std::uint32_t(length) : lengthField;
    b[10] = char(l >> 24);
    b[11] = char(l >> 16);
    b[12] = char(l >> 8);
    b[13] = char(l);
    b[length - 2] = char(0xFF);
    b[length - 1] = char(0xD9);
    return b;
}

}  // namespace quorva::dvrtest
