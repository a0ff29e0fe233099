// libquorva-svg.so: drawings written as SVG, loaded on first use (see
// core/SvgRequest.h). Links Qt's SVG library; nothing of the program's own
// but the request it is handed.

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include <type_traits>

#include "core/SvgRequest.h"
#include "modules/ModuleRevision.h"

extern "C" Q_DECL_EXPORT bool quorva_paint_svg(const quorva::SvgRequest& request, QByteArray& out) {
    out.clear();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(request.size);
    svg.setViewBox(QRect(QPoint(0, 0), request.size));
    svg.setTitle(request.title);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.fillRect(QRect(QPoint(0, 0), request.size), Qt::white);
    if (request.paint) request.paint(painter);
    return painter.end();
}

// The type the programs call it through.
static_assert(std::is_same_v<decltype(&quorva_paint_svg), quorva::PaintSvgFunction>);
