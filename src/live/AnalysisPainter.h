#pragma once
// Draws parsed analysis data with QPainter onto any paint device: the live
// view's overlay, the command line snapshot and the SD-card viewer. The
// coordinates are those of the device's 723 x 581 overlay surface and are
// drawn as they are, not scaled to the picture.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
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
    void paintItems(QPainter& painter, const AnalysisData& data, bool sabotageLevels) const;
    const QImage& label(const QString& text) const;

    QFont m_font;
    // A live picture comes many times a second, and drawing hundreds of cell
    // dots as ellipses and laying out every label anew cost more than copying
    // the picture. On a plain pixel grid (no scaling) the dot is drawn as the
    // rows of pixels the ellipse covers, found once, and each label text is
    // drawn once into an image that later pictures copy; elsewhere everything
    // is drawn as before. The result is the same pixels.
    QList<QRect> m_dotRows;  // relative to the dot's box
    mutable QHash<QString, QImage> m_labels;
    mutable QList<QRect> m_rects;  // reused for the cells of each picture
};

}  // namespace quorva::live
