#pragma once
// Windows bitmap files (BMP with its file header): the setup file carries the
// editor's background picture in this form.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quorva {

// A 24-bit bottom-up bitmap with a BITMAPINFOHEADER, as Windows programs write it.
QByteArray encodeBitmap(const QImage& image);

// Reads the usual variants (1/4/8-bit palette, 16/24/32-bit, bottom-up and
// top-down). Returns a null image and sets `error` when the bytes are no bitmap.
QImage decodeBitmap(const QByteArray& bytes, QString* error = nullptr);

// The picture a setup file carries when there is none: 800 x 600 black.
QImage blankPicture();

}  // namespace quorva
