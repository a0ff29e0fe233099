#include "live/AnalysisData.h"

#include <algorithm>

#include "core/ByteIO.h"
#include "core/Text.h"

namespace quorva::live {
namespace {

enum ElementType : std::uint8_t {
    kCellPolyline = 0x80,    // cell pairs, lime, object outlines
    kColourCellLine = 0x81,  // colour + cell pairs
    kPixelPolyline = 0x90,   // colour + 16-bit pixel points
    kCross = 0x91,           // colour + one 16-bit pixel point
    kText = 0x10,            // cell position + text
    kStatus = 0x0A,          // event, setup, relay, inputs
};

constexpr std::array<int, 3> kSabotageX = {160, 280, 400};
constexpr std::array<int, 8> kSabotageY = {432, 448, 464, 480, 496, 512, 528, 560};

// A count taken from the element's length byte, cut to what the block holds.
int boundedCount(int fromLength, std::size_t available, std::size_t payloadOffset,
                 std::size_t bytesEach) {
    if (fromLength <= 0 || available <= payloadOffset) return 0;
    const auto fits = static_cast<int>((available - payloadOffset) / bytesEach);
    return std::min(fromLength, fits);
}

}  // namespace

AnalysisData::AnalysisData() {
    // A busy scene stays well inside these; they only grow past them for
    // pathological lists and are bounded by the 4096-byte block anyway.
    m_items.reserve(256);
    m_points.reserve(2048);
    m_text.reserve(kHeaderBlockSize);
}

void AnalysisData::clear() {
    m_present = false;
    m_hasCellMap = false;
    m_skipped = 0;
    m_cells.fill(0);
    m_items.clear();
    m_points.clear();
    m_text.clear();
    m_status.reset();
}

bool AnalysisData::isSabotageLevelPosition(int x, int y) {
    return std::find(kSabotageX.begin(), kSabotageX.end(), x) != kSabotageX.end() ||
           std::find(kSabotageY.begin(), kSabotageY.end(), y) != kSabotageY.end();
}

bool AnalysisData::parse(QByteArrayView picture) {
    clear();
    const auto size =
        std::min<std::size_t>(static_cast<std::size_t>(picture.size()), kHeaderBlockSize);
    const QByteArrayView block = picture.first(static_cast<qsizetype>(size));
    ByteReader r(block);
    if (!r.seek(kMarkerOffset)) return false;
    const auto marker = r.take(4);
    static constexpr std::uint8_t kJpeg[4] = {'J', 'P', 'E', 'G'};
    if (marker.size() != 4 || !std::equal(marker.begin(), marker.end(), kJpeg)) return false;
    m_present = true;

    if (r.seek(kCellMapOffset) && r.bytes(m_cells.data(), m_cells.size())) m_hasCellMap = true;
    parseElements(block);
    return true;
}

void AnalysisData::parseElements(QByteArrayView block) {
    const ByteReader r(block);
    const std::size_t size = r.size();
    std::size_t pos = kElementListOffset;
    // Each step advances by at least one byte, so the walk ends within the block.
    while (pos < size) {
        if (r.u8At(pos) == 0) break;
        const std::size_t available = size - pos;
        if (available < 3) {
            ++m_skipped;
            break;
        }
        const int length = r.u8At(pos + 1);
        const std::uint8_t type = r.u8At(pos + 2);
        const auto span = static_cast<std::size_t>(length) + 1;
        if (span > available) {
            // The element claims bytes the block does not have: drawing it
            // would read past the picture, and the next one would start there.
            ++m_skipped;
            break;
        }
        auto at = [&](std::size_t off) { return r.u8At(pos + off); };
        auto be16 = [&](std::size_t off) { return static_cast<int>(r.be16At(pos + off)); };

        switch (type) {
            case kCellPolyline:
            case kColourCellLine: {
                const bool coloured = type == kColourCellLine;
                const std::size_t payload = coloured ? 4 : 3;
                const int n = boundedCount(coloured ? (length - 3) / 2 : length / 2 - 1, available,
                                           payload, 2);
                if (n <= 0) break;
                DrawItem item;
                item.kind = DrawItem::Kind::Polyline;
                item.colour = coloured ? paletteColour(at(3)) : kLime;
                item.first = static_cast<std::uint32_t>(m_points.size());
                item.count = static_cast<std::uint32_t>(n);
                const int yBias = coloured ? 1 : 3;
                for (int i = 0; i < n; ++i) {
                    const auto off = payload + 2 * static_cast<std::size_t>(i);
                    m_points.emplace_back((at(off) - 1) * 8, (at(off + 1) - yBias) * 8);
                }
                m_items.push_back(item);
                break;
            }
            case kPixelPolyline: {
                // The count from L can reach one byte past the element (L = 10
                // gives two points ending at byte 11); it is bounded by the
                // block, not by the element.
                const int n = boundedCount((length - 2) / 4, available, 4, 4);
                if (n <= 0) break;
                DrawItem item;
                item.kind = DrawItem::Kind::Polyline;
                item.colour = paletteColour(at(3));
                item.first = static_cast<std::uint32_t>(m_points.size());
                item.count = static_cast<std::uint32_t>(n);
                for (int i = 0; i < n; ++i) {
                    const auto off = 4 + 4 * static_cast<std::size_t>(i);
                    m_points.emplace_back(be16(off), be16(off + 2) - 16);
                }
                m_items.push_back(item);
                break;
            }
            case kCross: {
                if (available < 8) {
                    ++m_skipped;
                    break;
                }
                DrawItem item;
                item.kind = DrawItem::Kind::Cross;
                item.colour = paletteColour(at(3));
                item.pos = QPoint(be16(4), be16(6));
                m_items.push_back(item);
                break;
            }
            case kText: {
                int n = boundedCount(std::min<int>(length - 4, kMaxTextBytes), available, 5, 1);
                if (n <= 0) break;
                // The device writes C strings: a zero byte ends the text early.
                const auto* bytes = reinterpret_cast<const char*>(r.all().data()) + pos + 5;
                n = static_cast<int>(std::find(bytes, bytes + n, '\0') - bytes);
                if (n == 0) break;
                DrawItem item;
                item.kind = DrawItem::Kind::Text;
                item.colour = 0x000000;
                item.pos = QPoint(at(3) * 8, at(4) * 8);
                item.sabotageLevel = isSabotageLevelPosition(item.pos.x(), item.pos.y());
                item.first = static_cast<std::uint32_t>(m_text.size());
                item.count = static_cast<std::uint32_t>(n);
                m_text.insert(m_text.end(), bytes, bytes + n);
                m_items.push_back(item);
                break;
            }
            case kStatus: {
                if (available < 7) {
                    ++m_skipped;
                    break;
                }
                m_status = LiveStatus{at(3), at(4), at(5), at(6)};
                break;
            }
            default:
                break;
        }
        pos += span;
    }
}

bool AnalysisData::cellActive(int row, int column) const {
    if (!m_hasCellMap || row < 0 || row >= kCellRows || column < 0 || column >= kCellColumns)
        return false;
    const auto byte = m_cells[static_cast<std::size_t>(row * kCellBytesPerRow + column / 8)];
    return (byte >> (7 - column % 8)) & 1;
}

std::span<const QPoint> AnalysisData::points(const DrawItem& item) const {
    if (item.kind != DrawItem::Kind::Polyline || item.first > m_points.size() ||
        item.count > m_points.size() - item.first)
        return {};
    return std::span<const QPoint>(m_points).subspan(item.first, item.count);
}

QByteArrayView AnalysisData::textBytes(const DrawItem& item) const {
    if (item.kind != DrawItem::Kind::Text || item.first > m_text.size() ||
        item.count > m_text.size() - item.first)
        return {};
    return QByteArrayView(m_text.data() + item.first, static_cast<qsizetype>(item.count));
}

QString AnalysisData::text(const DrawItem& item) const {
    return fromWin1252(textBytes(item));
}

}  // namespace quorva::live
