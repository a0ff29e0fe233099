#include "sim/Counters.h"

#include <algorithm>

#include <QRandomGenerator>

namespace kvtsim {

Counters::Counters() : m_data(kCounterData, '\0') {}

int Counters::entry(int counter, int day, int hour, int quarter, bool monthB, int setup) {
    return counter * kCounterBlock + ((day * 24 + hour) * 4 + quarter) * 32 + (monthB ? 16 : 0) +
           setup * 8;
}

int Counters::get16(int o) const {
    return static_cast<unsigned char>(m_data.at(o)) |
           (static_cast<unsigned char>(m_data.at(o + 1)) << 8);
}

void Counters::put16(int o, int v) {
    v = std::clamp(v, 0, 0xFFFF);
    m_data[o] = static_cast<char>(v & 0xFF);
    m_data[o + 1] = static_cast<char>(v >> 8);
}

void Counters::generate(const QDateTime& now) {
    m_data.fill('\0');
    const QDate today = now.date();
    const QDate prev = today.addMonths(-1);
    m_data[380928] = static_cast<char>(today.month());
    m_data[380936] = static_cast<char>(prev.month());
    QRandomGenerator rng(static_cast<quint32>(today.year() * 100 + today.month()));
    for (int b = 0; b < 2; ++b) {
        const QDate first =
            b == 0 ? QDate(today.year(), today.month(), 1) : QDate(prev.year(), prev.month(), 1);
        const int month = first.month();
        for (int d = 0; d < first.daysInMonth(); ++d) {
            for (int h = 0; h < 24; ++h)
                for (int q = 0; q < 4; ++q) {
                    const QDateTime slot(first.addDays(d), QTime(h, q * 15));
                    if (slot >= now) continue;
                    // People come in mornings and leave in the evening.
                    const int busy = (h >= 7 && h <= 19) ? 1 + (h < 12 ? 2 : 0) : 0;
                    for (int c = 0; c < 4; ++c)
                        for (int s = 0; s < 2; ++s) {
                            const int o = entry(c, d, h, q, b == 1, s);
                            m_data[o + 3] = static_cast<char>(240 + month);
                            // Counter 1 is the busy door; setup 2 counts little.
                            const int scale = busy * (c == 0 ? 3 : 1) / (s == 1 ? 2 : 1);
                            put16(o, scale ? static_cast<int>(rng.bounded(scale + 1)) : 0);
                            put16(o + 4, scale ? static_cast<int>(rng.bounded(scale + 1)) : 0);
                        }
                }
        }
    }
    staleEntries();
}

void Counters::staleEntries() {
    // Quarter hours last written a year ago or never cleared: counts under
    // another month's marker, which belong to no month shown now.
    const int months[2] = {monthA(), monthB()};
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 4; ++c)
            for (int h = 2; h < 4; ++h) {
                const int o = entry(c, 30, h, c, b == 1, c % 2);
                const int foreign =
                    months[b] % 12 + 1 == months[1 - b] ? months[b] % 12 + 2 : months[b] % 12 + 1;
                if (static_cast<unsigned char>(m_data.at(o + 3)) == 240 + months[b]) continue;
                m_data[o + 3] = static_cast<char>(240 + foreign);
                put16(o, 7 + c);
                put16(o + 4, 3 + h);
            }
}

void Counters::roll(const QDate& today) {
    if (monthA() == today.month()) return;
    for (int c = 0; c < 4; ++c)
        for (int slot = 0; slot < 31 * 24 * 4; ++slot) {
            const int o = c * kCounterBlock + slot * 32;
            std::copy(m_data.begin() + o, m_data.begin() + o + 16, m_data.begin() + o + 16);
            std::fill(m_data.begin() + o, m_data.begin() + o + 16, '\0');
        }
    m_data[380936] = m_data[380928];
    m_data[380928] = static_cast<char>(today.month());
}

void Counters::count(const QDateTime& local, int counter, int setup, bool countIn) {
    roll(local.date());
    const int o = entry(counter, local.date().day() - 1, local.time().hour(),
                        local.time().minute() / 15, false, setup);
    if (static_cast<unsigned char>(m_data.at(o + 3)) != 240 + monthA()) {
        std::fill(m_data.begin() + o, m_data.begin() + o + 8, '\0');
        m_data[o + 3] = static_cast<char>(240 + monthA());
    }
    const int field = countIn ? o : o + 4;
    put16(field, get16(field) + 1);
}

void Counters::clear() {
    for (int c = 0; c < 4; ++c)
        for (int slot = 0; slot < 31 * 24 * 4; ++slot)
            for (int half = 0; half < 4; ++half) {
                const int o = c * kCounterBlock + slot * 32 + half * 8;
                put16(o, 0);
                put16(o + 4, 0);
            }
}

bool Counters::load(const QByteArray& bytes) {
    if (bytes.size() != kCounterData) return false;
    m_data = bytes;
    return true;
}

int Counters::in(int counter, int day, int hour, int quarter, bool b, int setup) const {
    const int o = entry(counter, day, hour, quarter, b, setup);
    const int month = b ? monthB() : monthA();
    return static_cast<unsigned char>(m_data.at(o + 3)) == 240 + month ? get16(o) : 0;
}

int Counters::out(int counter, int day, int hour, int quarter, bool b, int setup) const {
    const int o = entry(counter, day, hour, quarter, b, setup);
    const int month = b ? monthB() : monthA();
    return static_cast<unsigned char>(m_data.at(o + 3)) == 240 + month ? get16(o + 4) : 0;
}

}  // namespace kvtsim
