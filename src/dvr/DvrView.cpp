/*
 * Draws one SD-card picture with its overlays: paintView fills the target black when there is no
 * picture, otherwise stretches the picture over it, then hands any analysis to the live view's
 * painter, and renderView runs paintView into a new RGB32 image of kViewSize.
 */
#include "dvr/DvrView.h"

#include <algorithm>

#include <QPainter>

namespace quorva::dvr {

QByteArray headerBlock(QByteArrayView picture) {
    // Clamping to the picture's length keeps first() inside the view: a 100-byte picture yields
    // those 100 bytes.
    const auto n = std::min<qsizetype>(picture.size(), live::AnalysisData::kHeaderBlockSize);
    return picture.first(n).toByteArray();
}

void paintView(QPainter& p, QSize size, const QImage& picture, const live::AnalysisData* analysis,
               ViewOverlays overlays, const live::AnalysisPainter& painter) {
    const QRect target(QPoint(0, 0), size);
    if (picture.isNull())
        p.fillRect(target, Qt::black);
    else
        p.drawImage(target, picture);
    if (!analysis) return;
    live::OverlayOptions options;
    options.showCells = overlays.cells;
    options.showObjects = overlays.objects;
    // Sabotage-level texts are switched off whatever the caller asks for.
    options.showSabotageLevels = false;
    painter.paint(p, *analysis, options);
}

QImage renderView(const QImage& picture, const live::AnalysisData* analysis,
                  ViewOverlays overlays) {
    QImage out(kViewSize, QImage::Format_RGB32);
    QPainter p(&out);
    const live::AnalysisPainter painter;
    paintView(p, kViewSize, picture, analysis, overlays, painter);
    p.end();
    return out;
}

}  // namespace quorva::dvr
