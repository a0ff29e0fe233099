#pragma once
// What the program asks of its SVG module (libquorva-svg.so): a drawing
// written as an SVG document. Qt's SVG library is needed only there, so the
// programs load the module when an SVG is first written instead of at every
// start.
//
// The module and the programs are built together by one compiler from this
// header; the struct crosses the boundary by reference.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace quorva {

struct SvgRequest {
    QSize size;  // the document's size and view box, in pixels
    QString title;
    // Draws onto the document, after it was filled white.
    std::function<void(QPainter&)> paint;
};

// True with the document in `out`.
using PaintSvgFunction = bool (*)(const SvgRequest& request, QByteArray& out);
inline constexpr char kSvgModule[] = "svg";
inline constexpr char kPaintSvgSymbol[] = "quorva_paint_svg";

}  // namespace quorva
