#pragma once
// Draws parsed analysis data with QPainter onto any paint device: the live
// view's overlay, the command line snapshot and the SD-card viewer. The
// coordinates are those of the device's 723 x 581 overlay surface and are
// drawn as they are, not scaled to the picture.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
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
    // A label drawn once: the white box with the text at its top left, in
    // an image at least that large (size is the text's own).
    struct Label {
        std::string key;  // the device's bytes
        std::size_t hash = 0;
        QImage image;
        QSize size;
        quint64 used = 0;  // when last drawn, for the one replaced next
    };
    const Label& label(QByteArrayView bytes) const;
    const QPen& pen(QRgb colour) const;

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
    QList<QRect> m_dotRows;  // covering the dot, relative to its box
    // The rows of every dot of a picture, room kept for all cells at once.
    mutable std::vector<QRect> m_cellRects;
    const QBrush m_cellBrush{QColor(kCellColour)};
    // Labels live in a fixed set of slots; a new text takes the slot drawn
    // least recently, with its key's and image's memory, so that labels that
    // keep changing (an object's number, a level) cost no heap work either.
    static constexpr int kLabelSlots = 32;
    mutable std::array<Label, kLabelSlots> m_labels;
    mutable int m_labelCount = 0;
    mutable quint64 m_labelClock = 0;
    mutable QString m_labelText;  // the text being drawn, its buffer kept
    static constexpr int kPens = 16;
    mutable std::array<QRgb, kPens> m_penColours{};
    mutable std::array<QPen, kPens> m_pens;
    mutable int m_penCount = 0;
    mutable int m_nextPen = 0;  // the one replaced when all are taken
};

}  // namespace quorva::live
