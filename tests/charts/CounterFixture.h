#pragma once
// Counter data as the device sends it, with chosen entries set.

#include <QByteArray>

#include "records/CounterExport.h"

namespace quorva::test {

struct CounterBytes {
    QByteArray data = QByteArray(qsizetype(kCounterDataSize), '\0');
    CounterBytes(int monthA, int monthB) {
        data[qsizetype(kCounterMonthAOffset)] = char(monthA);
        data[qsizetype(kCounterMonthBOffset)] = char(monthB);
    }
    // Counter c, setup s, day d (0-based), hour h, quarter q of month half m;
    // the marker is the month's unless given.
    void set(CounterMonth m, int c, int s, int d, int h, int q, int in, int out, int marker = -1) {
        const qsizetype o = qsizetype(c) * qsizetype(kCounterBlockSize) +
                            qsizetype((d * 24 + h) * 4 + q) * 32 + (m == CounterMonth::B ? 16 : 0) +
                            qsizetype(s) * 8;
        const int month = static_cast<unsigned char>(
            data[qsizetype(m == CounterMonth::A ? kCounterMonthAOffset : kCounterMonthBOffset)]);
        data[o] = char(in);
        data[o + 1] = char(in >> 8);
        data[o + 3] = char(marker < 0 ? 240 + month : marker);
        data[o + 4] = char(out);
        data[o + 5] = char(out >> 8);
    }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
    }
    CounterData view() const { return CounterData(bytes()); }
};

// The fixture both chart tests draw: month A = 12, month B = 11. Counter 1,
// setup 1, day 5: 09:00 In 40 + 20 (two quarters), Out 10; 10:00 In 120. Day
// 7, counter 3, setup 1: 14:00 In 30, Out 90. Setup 2, day 5 09:00: In 999 (in
// no chart of setup 1). A wrong marker on day 2 counts nothing. Month B,
// counter 2, setup 1, day 20, 08:00: In 7.
inline CounterBytes chartFixture() {
    CounterBytes b(12, 11);
    b.set(CounterMonth::A, 0, 0, 4, 9, 0, 40, 10);
    b.set(CounterMonth::A, 0, 0, 4, 9, 2, 20, 0);
    b.set(CounterMonth::A, 0, 0, 4, 10, 1, 120, 0);
    b.set(CounterMonth::A, 2, 0, 6, 14, 3, 30, 90);
    b.set(CounterMonth::A, 0, 1, 4, 9, 0, 999, 0);
    b.set(CounterMonth::A, 1, 0, 1, 3, 0, 55, 55, 251);
    b.set(CounterMonth::B, 1, 0, 19, 8, 0, 7, 0);
    return b;
}

}  // namespace quorva::test
