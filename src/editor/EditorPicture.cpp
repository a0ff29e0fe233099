#include "editor/EditorPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "core/SafeSave.h"
#include "setup/Bitmap.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva {

QStringList loadPictureFilters() {
    return {u"JPEG-Grafikdatei (*.jpg)"_s, u"JPEG-Grafikdatei (*.jpeg)"_s, u"Bitmaps (*.bmp)"_s};
}

QStringList savePictureFilters() {
    return loadPictureFilters();
}

PictureFilter pictureFilterFromIndex(int index) {
    return index == 0 ? PictureFilter::Jpg : index == 1 ? PictureFilter::Jpeg : PictureFilter::Bmp;
}

QImage loadEditorPicture(const QString& path, PictureFilter filter, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    // No camera picture comes near this; a larger file is not a picture of ours.
    if (f.size() > 64 * 1024 * 1024) {
        *error = u"the file is too large for a picture"_s;
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (filter == PictureFilter::Bmp) return decodeBitmap(bytes, error);

    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "jpeg");
    QImage jpeg;
    if (!reader.read(&jpeg)) {
        *error = reader.errorString();
        return {};
    }
    QImage canvas(kImageWidth, kImageHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(canvas.rect(), jpeg);
    return canvas;
}

bool saveEditorPicture(const QImage& picture, const QString& path, PictureFilter filter,
                       QString* error) {
    if (picture.isNull()) {
        // Nothing to write; an existing file the operator picked stays as it is.
        *error = u"there is no picture to save"_s;
        return false;
    }
    QByteArray bytes;
    if (filter == PictureFilter::Bmp) {
        bytes = encodeBitmap(picture);
    } else {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
            *error = writer.errorString();
            return false;
        }
    }
    *error = saveFileSafely(path, bytes);
    return error->isEmpty();
}

WindowPlacement placeWindows(QSize mainSize) {
    const int w = mainSize.width(), h = mainSize.height();
    WindowPlacement p;
    p.editor = {w >= 1290 ? 1290 : w - 15, h >= 784 ? 690 : h - 118};
    p.alarm = {w >= 1270 ? 1270 : w - 15, h > 616 ? 617 : h - 118};
    p.timeZones = {w >= 1270 ? 1270 : w - 15, h > 654 ? 652 : h - 118};
    return p;
}

}  // namespace quorva
