#include "core/PictureFile.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "core/ProgramModule.h"
#include "core/SafeSave.h"
#include "core/SvgRequest.h"

using namespace Qt::StringLiterals;

namespace quorva {

PictureFormat pictureFormatFor(const QString& path) {
    if (path.endsWith(u".png"_s, Qt::CaseInsensitive)) return PictureFormat::Png;
    if (path.endsWith(u".svg"_s, Qt::CaseInsensitive)) return PictureFormat::Svg;
    return PictureFormat::None;
}

QByteArray paintSvg(QSize size, const QString& title, const PaintFunction& paint, QString* error) {
    QString missing;
    const auto write = reinterpret_cast<PaintSvgFunction>(
        programModuleFunction(QString::fromLatin1(kSvgModule), kPaintSvgSymbol, &missing));
    if (!write) {
        if (error) *error = u"cannot write SVG: %1"_s.arg(missing);
        return {};
    }
    QByteArray bytes;
    if (!write(SvgRequest{size, title, paint}, bytes) || bytes.isEmpty()) {
        if (error) *error = u"cannot write SVG: the drawing could not be made"_s;
        return {};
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
        case PictureFormat::Svg: {
            // Nothing is written when the document could not be made.
            QString error;
            const QByteArray svg = paintSvg(size, title, paint, &error);
            if (svg.isEmpty()) return error;
            return saveFileSafely(path, svg);
        }
        case PictureFormat::None:
            break;
    }
    return u"cannot write %1: the name must end in .png or .svg"_s.arg(
        QDir::toNativeSeparators(path));
}

}  // namespace quorva
