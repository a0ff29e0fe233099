#pragma once
// The setup file (".qrs"): SetupData as it lies in memory, all banks of both
// setups and the whole global block, followed by the editor's background
// picture as a Windows bitmap. All lengths are int32 little-endian.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include "setup/SetupData.h"

namespace quorva {

inline constexpr int kFileHeaderLength = 39;
// A picture larger than this is refused rather than allocated.
inline constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

// Builds the file's bytes; `now` is the PC's local time for the header.
QByteArray buildSetupFile(const SetupData& data, const QImage& picture, const QDateTime& now);
// The same with the picture given as the bitmap bytes a file was read with:
// an edit that leaves the picture alone writes them back byte for byte
// (encoding the image again would change its header, e.g. its resolution).
QByteArray buildSetupFileWithBitmap(const SetupData& data, const QByteArray& bitmap,
                                    const QDateTime& now);

enum class SetupFileError {
    None,
    LengthBeyondLimit,  // one of the three length fields exceeds its limit (message entry 26)
    Truncated,          // the file is shorter than its lengths announce
    BadPicture,         // the picture is too large or is no bitmap
    Io,                 // the file could not be read or written
};

struct SetupFileResult {
    SetupFileError error = SetupFileError::None;
    QString message;  // one line that says what is wrong, for logs and the command line
    bool ok() const { return error == SetupFileError::None; }
};

// Validates the whole file before anything changes: on success `data`'s
// setups and global block and `picture` are replaced and the selection is set
// to setup 1, slot 0; on any failure nothing is changed.
// `bitmap`, when given, receives the picture's bytes as the file holds them.
SetupFileResult parseSetupFile(const QByteArray& bytes, SetupData& data, QImage& picture,
                               QByteArray* bitmap = nullptr);
SetupFileResult readSetupFile(const QString& path, SetupData& data, QImage& picture,
                              QByteArray* bitmap = nullptr);

// Writes crash-safe: a temporary file renamed over the old one, then the
// folder synced, so a failure mid-way leaves the previous file intact.
SetupFileResult writeSetupFile(const QString& path, const SetupData& data, const QImage& picture,
                               const QDateTime& now);
// Writes the picture as the bitmap bytes it was read with (see above).
SetupFileResult writeSetupFileWithBitmap(const QString& path, const SetupData& data,
                                         const QByteArray& bitmap, const QDateTime& now);

}  // namespace quorva
