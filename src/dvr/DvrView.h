#pragma once
// What the SD-card viewer shows of one picture: the picture stretched over
// the 723 x 581 view with the analysis data recorded in its header block
// drawn over it by the live view's painter. The viewer paints with it, saves
// what it shows with it, and quorva-cli draws its overlay pictures with it.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "live/AnalysisData.h"
#include "live/AnalysisPainter.h"

class QPainter;

namespace quorva::dvr {

// The size of the large view; the overlay coordinates are those of the live
// view's surface of the same size.
inline constexpr QSize kViewSize{723, 581};

// The first 4096 bytes of a picture, or all of it when it is shorter: the
// block the overlays are drawn from never reaches past the picture's bytes.
QByteArray headerBlock(QByteArrayView picture);

// Which overlays to draw. The viewer never draws status elements nor the
// texts at the sabotage-level positions.
struct ViewOverlays {
    bool cells = false;    // "Zellen einblenden"
    bool objects = false;  // "Objektrahmen einblenden"
};

// Paints `picture` stretched over `size` and, when `analysis` is given and
// carries data, the chosen overlays.
void paintView(QPainter& p, QSize size, const QImage& picture, const live::AnalysisData* analysis,
               ViewOverlays overlays, const live::AnalysisPainter& painter);

// The same into an image of the view's size.
QImage renderView(const QImage& picture, const live::AnalysisData* analysis, ViewOverlays overlays);

}  // namespace quorva::dvr
