#pragma once
// The object counters as the device answers command 171: four counters,
// 31 days x 24 hours x 4 quarter hours, each slot holding two months
// (A: the current one, B: the one before) for both setups. Little-endian.

#include <QByteArray>
#include <QDateTime>

namespace kvtsim {

inline constexpr int kCounterBlock = 95232;
inline constexpr int kCounterData = 380944;

class Counters {
public:
    Counters();
    // Counts for the previous month and the current one up to `now`.
    void generate(const QDateTime& now);
    // Moves month A to B when the month has changed.
    void roll(const QDate& today);
    void count(const QDateTime& local, int counter, int setup, bool in);
    void clear();

    const QByteArray& data() const { return m_data; }
    bool load(const QByteArray& bytes);

    int monthA() const { return static_cast<unsigned char>(m_data.at(380928)); }
    int monthB() const { return static_cast<unsigned char>(m_data.at(380936)); }
    // In/out of one entry, 0 when its month marker does not match.
    int in(int counter, int day, int hour, int quarter, bool monthB, int setup) const;
    int out(int counter, int day, int hour, int quarter, bool monthB, int setup) const;

private:
    void staleEntries();
    static int entry(int counter, int day, int hour, int quarter, bool monthB, int setup);
    int get16(int offset) const;
    void put16(int offset, int v);
    QByteArray m_data;
};

}  // namespace kvtsim
