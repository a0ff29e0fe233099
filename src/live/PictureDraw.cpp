/*
 * Places a camera picture on the surface that shows it. pictureRect decides whether the picture
 * keeps its own size at the surface's top-left corner or covers the whole surface, and drawPicture
 * draws it that way, filling any uncovered strips with black.
 */
#include "live/PictureDraw.h"

#include <cstdlib>

#include <QImage>
#include <QPainter>

namespace quorva::live {

QRect pictureRect(const QSize& picture, const QRect& surface) {
    // Example: a 720 x 576 picture on a 723 x 581 surface differs by 3 and 5, both within the
    // slack of 8, so it keeps its size; a 360 x 288 picture gets the whole surface.
    const bool ownSize = std::abs(picture.width() - surface.width()) <= kOwnSizeSlack &&
                         std::abs(picture.height() - surface.height()) <= kOwnSizeSlack;
    return ownSize ? QRect(surface.topLeft(), picture) : surface;
}

void drawPicture(QPainter& painter, const QRect& surface, const QImage& picture) {
    if (picture.isNull()) {
        painter.fillRect(surface, Qt::black);
        return;
    }
    const QRect at = pictureRect(picture.size(), surface);
    // Matching sizes mean pictureRect chose the own-size placement; any other size is scaled.
    if (at.size() == picture.size()) {
        // A plain copy of the lines, no further than the surface; the strips
        // right and below stay black.
        painter.drawImage(at.topLeft(), picture,
                          QRect(QPoint(0, 0), at.intersected(surface).size()));
        if (at.right() < surface.right())
            painter.fillRect(QRect(QPoint(at.right() + 1, surface.top()), surface.bottomRight()),
                             Qt::black);
        if (at.bottom() < surface.bottom())
            painter.fillRect(QRect(QPoint(surface.left(), at.bottom() + 1),
                                   QPoint(std::min(at.right(), surface.right()), surface.bottom())),
                             Qt::black);
        return;
    }
    // save and restore keep the smoothing hint from reaching later drawing with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(at, picture);
    painter.restore();
}

}  // namespace quorva::live
