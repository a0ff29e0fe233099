#include "core/BoundedRead.h"

#include <QIODevice>

#include <algorithm>

namespace quorva {

QByteArray readAtMost(QIODevice& device, qint64 limit) {
    QByteArray out;
    if (limit <= 0) return out;
    const qint64 expected =
        device.isSequential() ? device.bytesAvailable() : device.size() - device.pos();
    // One byte more than expected, so that a file that has grown since its
    // size was taken shows it without a second allocation for that byte.
    out.reserve(qsizetype(std::clamp<qint64>(expected + 1, 0, limit)));
    constexpr qint64 kChunk = 64 * 1024;
    while (out.size() < limit) {
        const qsizetype at = out.size();
        const qint64 room = out.capacity() - at;
        const qint64 want = std::min<qint64>(limit - at, room > 0 ? room : kChunk);
        out.resize(at + qsizetype(want));
        const qint64 got = device.read(out.data() + at, want);
        out.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0) break;
    }
    return out;
}

}  // namespace quorva
