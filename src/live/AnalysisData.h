#pragma once
// The analysis data that the device embeds in the header of each live (and
// SD-card) picture: the motion cell map, an element list of things to draw,
// and the event/setup/IO status. Parsed once per picture into a small list of
// draw items; AnalysisPainter draws that list, LiveStatus feeds the panels.
//
// Everything is read through ByteReader from a block that ends at the end of
// the picture and never later than its 4096-byte header block, so a broken or
// hostile element list can neither read out of bounds nor loop forever.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QByteArrayView>
#include <QColor>
#include <QPoint>
#include <QRgb>
#include <QString>

namespace quorva::live {

// The status element (type 0x0A) in the form the "Event Status" and
// "IO Status" panels show it.
struct LiveStatus {
    std::uint8_t eventBits = 0;
    std::uint8_t setup = 0;
    std::uint8_t relay = 0;
    std::uint8_t inputBits = 0;

    static constexpr QRgb kActiveRed = 0xFF0000;
    static constexpr QRgb kInputBlack = 0x000000;
    static constexpr QRgb kInactiveGrey = 0x808080;

    // k = 1..6, the panels under "1".."6": red when bit k-1 is set.
    bool eventActive(int k) const { return k >= 1 && k <= 6 && (eventBits >> (k - 1)) & 1; }
    QColor eventColour(int k) const { return QColor(eventActive(k) ? kActiveRed : kInactiveGrey); }
    // The device reports a closed relay as 4; every other value is open.
    bool relayActive() const { return relay == 4; }
    QColor relayColour() const { return QColor(relayActive() ? kActiveRed : kInactiveGrey); }
    bool input1Active() const { return (inputBits & 0x80) != 0; }
    bool input2Active() const { return (inputBits & 0x08) != 0; }
    QColor input1Colour() const { return QColor(input1Active() ? kInputBlack : kInactiveGrey); }
    QColor input2Colour() const { return QColor(input2Active() ? kInputBlack : kInactiveGrey); }
    QString setupText() const { return QString::number(setup); }

    friend bool operator==(const LiveStatus&, const LiveStatus&) = default;
};

// One thing to draw. Points and text bytes live in pools of AnalysisData.
struct DrawItem {
    enum class Kind : std::uint8_t { Polyline, Cross, Text };
    Kind kind = Kind::Polyline;
    QRgb colour = 0;
    // Polyline: the first point and number of points in points().
    // Text: the first byte and number of bytes in textBytes().
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    // Cross: its centre. Text: the top-left corner of its cell.
    QPoint pos;
    // Text at one of the fixed sabotage-level positions; drawn only on request.
    bool sabotageLevel = false;
};

class AnalysisData {
public:
    // Layout of the header block (offsets from the picture's first byte).
    static constexpr std::size_t kMarkerOffset = 6;
    static constexpr std::size_t kCellMapOffset = 68;
    static constexpr int kCellRows = 72;
    static constexpr int kCellBytesPerRow = 12;
    static constexpr int kCellColumns = kCellBytesPerRow * 8;
    static constexpr std::size_t kCellMapSize = kCellRows * kCellBytesPerRow;
    static constexpr std::size_t kElementListOffset = 936;
    // The device keeps all analysis data in the first 4096 bytes; the SD-card
    // viewer keeps exactly that much of each picture.
    static constexpr std::size_t kHeaderBlockSize = 4096;
    static constexpr std::size_t kMaxTextBytes = 79;

    static constexpr std::array<QRgb, 16> kPalette = {
        0x000000, 0x800000, 0x00FF00, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static constexpr QRgb kLime = 0x00FF00;
    static QRgb paletteColour(std::uint8_t index) { return kPalette[index > 15 ? 9 : index]; }

    AnalysisData();

    // Parses a picture (or its header block). Storage from earlier calls is
    // reused, so steady-state parsing allocates nothing. Returns present().
    bool parse(QByteArrayView picture);
    void clear();

    // Bytes 6..9 read "JPEG": the picture carries analysis data. When false,
    // nothing is drawn and the status panels are left as they are.
    bool present() const { return m_present; }
    bool hasCellMap() const { return m_hasCellMap; }
    bool cellActive(int row, int column) const;
    const std::array<std::uint8_t, kCellMapSize>& cellMap() const { return m_cells; }

    const std::vector<DrawItem>& items() const { return m_items; }
    std::span<const QPoint> points(const DrawItem& item) const;
    QByteArrayView textBytes(const DrawItem& item) const;
    QString text(const DrawItem& item) const;

    // The last status element of the list, if any.
    const std::optional<LiveStatus>& status() const { return m_status; }

    // Elements that were cut off or ran past the end of the block; for logging.
    int skippedElements() const { return m_skipped; }

    static bool isSabotageLevelPosition(int x, int y);

private:
    void parseElements(QByteArrayView block);

    bool m_present = false;
    bool m_hasCellMap = false;
    int m_skipped = 0;
    std::array<std::uint8_t, kCellMapSize> m_cells{};
    std::vector<DrawItem> m_items;
    std::vector<QPoint> m_points;
    std::vector<char> m_text;
    std::optional<LiveStatus> m_status;
};

}  // namespace quorva::live
