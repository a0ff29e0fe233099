#include "records/CounterExport.h"

#include <charconv>
#include <iterator>
#include <limits>

#include "core/SafeSave.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

constexpr std::uint8_t kMarkerBase = 240;
constexpr std::size_t kSlotSize = 32;

QString twoDigits(int v) {
    return u"%1"_s.arg(v, 2, 10, QLatin1Char('0'));
}

// Digits straight into the text: a whole month is 77376 numbers, and a
// temporary string for each of them made up most of the time of an export.
void appendNumber(QByteArray& out, unsigned v) {
    char digits[std::numeric_limits<unsigned>::digits10 + 1];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), v).ptr;
    out.append(digits, qsizetype(end - digits));
}

}  // namespace

CounterData::CounterData(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

int CounterData::month(CounterMonth m) const {
    return byteAt(m == CounterMonth::A ? kCounterMonthAOffset : kCounterMonthBOffset);
}

CounterData::Entry CounterData::entry(CounterMonth m, int counter, int setup, int day, int hour,
                                      int quarter) const {
    const std::size_t slot = std::size_t((day * 24 + hour) * 4 + quarter);
    const std::size_t o = std::size_t(counter) * kCounterBlockSize + slot * kSlotSize +
                          (m == CounterMonth::B ? 16 : 0) + std::size_t(setup) * 8;
    // A month above 12 (or a marker overflowing a byte) never matches.
    if (int(byteAt(o + 3)) != kMarkerBase + month(m)) return {};
    return {std::uint16_t(byteAt(o) | (byteAt(o + 1) << 8)),
            std::uint16_t(byteAt(o + 4) | (byteAt(o + 5) << 8))};
}

void CounterData::addMonth(CounterMonth m, CounterTotals& totals) const {
    for (int i = 0; i < 16; ++i) totals[std::size_t(i + (m == CounterMonth::B ? 16 : 0))] = 0;
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 2; ++s) {
            std::uint32_t in = 0, out = 0;
            for (int d = 0; d < kCounterDays; ++d)
                for (int h = 0; h < 24; ++h)
                    for (int q = 0; q < 4; ++q) {
                        const Entry e = entry(m, c, s, d, h, q);
                        in += e.in;
                        out += e.out;
                    }
            totals[std::size_t(totalsIndex(m, c, s, false))] = in;
            totals[std::size_t(totalsIndex(m, c, s, true))] = out;
        }
}

CounterTotals CounterData::totals() const {
    CounterTotals t{};
    addMonth(CounterMonth::A, t);
    addMonth(CounterMonth::B, t);
    return t;
}

QByteArray CounterData::csv(CounterMonth m) const {
    QByteArray out = toWin1252(
        u"\"Zähler\";\"Setup\";\"Monat\";\"Tag\";\"Stunde\";\"In 0\";\"In 15\";\"In 30\";"
        u"\"In 45\";\"Out 0\";\"Out 15\";\"Out 30\";\"Out 45\"\n"_s);
    out.reserve(kCounterLinesPerFile * 40);
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 2; ++s)
            for (int d = 0; d < kCounterDays; ++d)
                for (int h = 0; h < 24; ++h) appendCsvLine(out, m, c, s, d, h);
    return out;
}

void CounterData::appendCsvLine(QByteArray& out, CounterMonth m, int counter, int setup, int day,
                                int hour) const {
    Entry e[4];
    for (int q = 0; q < 4; ++q) e[q] = entry(m, counter, setup, day, hour, q);
    appendNumber(out, unsigned(counter + 1));
    out.append(';');
    appendNumber(out, unsigned(setup));
    out.append(';');
    appendNumber(out, unsigned(month(m)));
    out.append(';');
    appendNumber(out, unsigned(day + 1));
    out.append(';');
    appendNumber(out, unsigned(hour));
    for (const Entry& x : e) {
        out.append(';');
        appendNumber(out, x.in);
    }
    for (const Entry& x : e) {
        out.append(';');
        appendNumber(out, x.out);
    }
    out.append('\n');
}

CounterStamp counterStamp(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    return {twoDigits(d.day()) + u'_' + twoDigits(d.month()) + u"_20"_s + twoDigits(d.year() % 100),
            twoDigits(t.hour()) + u'_' + twoDigits(t.minute()) + u'_' + twoDigits(t.second())};
}

QString counterFileName(int month, const CounterStamp& stamp) {
    return QString::number(month) + u"-- "_s + stamp.date + u" - "_s + stamp.time + u".csv"_s;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString failure = saveFileSafely(path, bytes);
    if (failure.isEmpty()) return true;
    if (error) *error = failure;
    return false;
}

Frame buildCounterReadFrame() {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = command::kCounterRead;
    return f;
}

Frame buildCounterClearFrame() {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = command::kCounterClear;
    f[6] = 16;
    return f;
}

}  // namespace quorva
