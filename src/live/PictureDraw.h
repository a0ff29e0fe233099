#pragma once
// How the camera picture goes onto the surface that shows it. The live view
// and the SD-card viewer show a 720 x 576 picture on a 723 x 581 surface;
// stretching it by those few pixels moved every picture pixel by up to three
// and cost more than decoding the picture. A picture that differs from its
// surface by only a few pixels is therefore drawn at its own size at the
// surface's top-left corner (where the analysis data's coordinates start) and
// the strips it leaves are black; only a picture that really differs in size
// is stretched, smoothly, over the whole surface.

#include <QRect>

class QImage;
class QPainter;

namespace quorva::live {

// Up to this many pixels short of or beyond the surface, in either direction,
// a picture keeps its own size.
inline constexpr int kOwnSizeSlack = 8;

// Where the picture lies on the surface.
QRect pictureRect(const QSize& picture, const QRect& surface);

// Draws the picture onto the surface, covering all of it. A null picture
// leaves the surface black.
void drawPicture(QPainter& painter, const QRect& surface, const QImage& picture);

}  // namespace quorva::live
