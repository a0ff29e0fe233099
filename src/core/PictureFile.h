#pragma once
// Drawings written as a PNG or an SVG file, chosen by the file's suffix. The
// same painting function draws both, so the two files show the same picture.

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace quorva {

enum class PictureFormat { None, Png, Svg };

// ".png" or ".svg" at the end of `path`, in any letter case; anything else is None.
PictureFormat pictureFormatFor(const QString& path);

using PaintFunction = std::function<void(QPainter& painter)>;

// The drawing as SVG text (a document of `size` pixels with `title`), made by
// the SVG module (core/SvgRequest.h); empty, with `error` saying why, when
// the module is missing or the drawing could not be made.
QByteArray paintSvg(QSize size, const QString& title, const PaintFunction& paint,
                    QString* error = nullptr);

// Draws onto a white picture of `size` and writes it to `path` through
// saveFileSafely / saveImageSafely, as PNG or SVG by the suffix. Returns an
// empty string on success, else one line saying what went wrong; a path with
// neither suffix writes nothing.
QString savePicture(const QString& path, QSize size, const QString& title,
                    const PaintFunction& paint);

}  // namespace quorva
