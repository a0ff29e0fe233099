#include "core/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "core/SafeSave.h"

using namespace Qt::StringLiterals;

namespace quorva {

PictureFormat pictureFormatFor(const QString& path) {
    if (path.endsWith(u".png"_s, Qt::CaseInsensitive)) return PictureFormat::Png;
    if (path.endsWith(u".svg"_s, Qt::CaseInsensitive)) return PictureFormat::Svg;
    return PictureFormat::None;
}

QByteArray paintSvg(QSize size, const QString& title, const PaintFunction& paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    {
        QPainter painter(&svg);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        paint(painter);
    }
    return bytes;
}

QString savePicture(const QString& path, QSize size, const QString& title,
                    const PaintFunction& paint) {
    switch (pictureFormatFor(path)) {
        case PictureFormat::Png: {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                paint(painter);
            }
            return saveImageSafely(path, image, "PNG");
        }
        case PictureFormat::Svg:
            return saveFileSafely(path, paintSvg(size, title, paint));
        case PictureFormat::None:
            break;
    }
    return u"cannot write %1: the name must end in .png or .svg"_s.arg(
        QDir::toNativeSeparators(path));
}

}  // namespace quorva
