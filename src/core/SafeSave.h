#pragma once
// Writing a whole file so that a full disk, an I/O error or a crash part-way
// leaves either the old file or the complete new one, never a mixture or an
// empty file.

#include <QByteArrayView>
#include <QString>

class QImage;

namespace quorva {

// Writes `bytes` to `path` through a temporary file in the same folder: the
// data is written, flushed and synced to the disk, and only then does the
// temporary replace `path`. Returns an empty string on success; otherwise
// "cannot write PATH: REASON", `path` unchanged and no temporary left behind.
QString saveFileSafely(const QString& path, QByteArrayView bytes);

// `image` encoded as `format` ("PNG", "JPG", …) and saved as above; the file
// is not touched when the image does not encode.
QString saveImageSafely(const QString& path, const QImage& image, const char* format);

}  // namespace quorva
