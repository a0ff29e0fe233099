#pragma once
// Draws parsed analysis data with QPainter onto any paint device: the live
// view's overlay, the command line snapshot and the SD-card viewer. The
// coordinates are those of the device's 723 x 581 overlay surface and are
// drawn as they are, not scaled to the picture.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QRect>
#include <QRgb>
#include <QString>

class QPainter;

namespace quorva::live {

class AnalysisData;

struct OverlayOptions {
    bool showCells = false;    // "Zellen einblenden"
    bool showObjects = false;  // "Objektrahmen einblenden"
    bool showSabotageLevels =
        false;  // "Sabotage Level einblenden"; never set by the SD-card viewer
};

class AnalysisPainter {
public:
    static constexpr QRgb kCellColour = 0x00FFFF;
    static constexpr int kFirstCellColumn = 3;
    static constexpr int kLastCellColumn = 92;

    AnalysisPainter();

    // Draws nothing for a picture without analysis data.
    void paint(QPainter& painter, const AnalysisData& data, const OverlayOptions& options) const;

    const QFont& textFont() const { return m_font; }

private:
    void paintCells(QPainter& painter, const AnalysisData& data) const;
    // Returns whether it changed the painter's font.
    bool paintItems(QPainter& painter, const AnalysisData& data, bool sabotageLevels) const;
    const QImage& label(QByteArrayView bytes) const;
    const QPen& pen(QRgb colour) const;

    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };

    QFont m_font;
    // A live picture comes many times a second, and drawing hundreds of cell
    // dots as ellipses and laying out every label anew cost more than copying
    // the picture. On a plain pixel grid (no scaling) the dot is drawn as the
    // rows of pixels the ellipse covers, found once, and each label text is
    // drawn once into an image that later pictures copy; elsewhere everything
    // is drawn as before. The result is the same pixels.
    //
    // Nor does a picture cost heap work once its colours and labels have been
    // seen: pens are kept per colour, labels are found by the device's own
    // bytes, and the dots are filled row by row without a clip region.
    QList<QRect> m_dotRows;  // relative to the dot's box
    // The rows of every dot of a picture, room kept for all cells at once.
    mutable std::vector<QRect> m_cellRects;
    const QBrush m_cellBrush{QColor(kCellColour)};
    mutable std::unordered_map<std::string, QImage, BytesHash, std::equal_to<>> m_labels;
    static constexpr int kPens = 16;
    mutable std::array<QRgb, kPens> m_penColours{};
    mutable std::array<QPen, kPens> m_pens;
    mutable int m_penCount = 0;
    mutable int m_nextPen = 0;  // the one replaced when all are taken
};

}  // namespace quorva::live
