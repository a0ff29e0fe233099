#pragma once
// Draws parsed analysis data with QPainter onto any paint device: the live
// view's overlay, the command line snapshot and the SD-card viewer. The
// coordinates are those of the device's 723 x 581 overlay surface and are
// drawn as they are, not scaled to the picture.

#include <QFont>
#include <QRgb>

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

    QFont m_font;
};

}  // namespace quorva::live
