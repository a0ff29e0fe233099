#pragma once
// Loading and saving the area editor's background picture ("Bild laden",
// "Bild speichern"). The filter the operator chose decides the decoder, not
// the file name.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace quorva {

enum class PictureFilter { Jpg, Jpeg, Bmp };

// The dialog filters in the order the dialogs list them; the open dialog
// starts on the bitmap filter.
QStringList loadPictureFilters();
QStringList savePictureFilters();
PictureFilter pictureFilterFromIndex(int index);

// A bitmap becomes the picture unchanged; a JPEG is stretched onto an
// 800 x 600 canvas. A null image and `error` set when the file cannot be read.
QImage loadEditorPicture(const QString& path, PictureFilter filter, QString* error);
// Writes crash-safe; false and `error` set on failure (the old file stays).
bool saveEditorPicture(const QImage& picture, const QString& path, PictureFilter filter,
                       QString* error);

// Where the main window keeps its companions whenever it paints.
struct WindowPlacement {
    QSize editor;     // AreaEditor, placed at main top + 83, left + 6
    QSize alarm;      // AlarmDialog
    QSize timeZones;  // TimeZoneEditor
};
WindowPlacement placeWindows(QSize mainSize);

}  // namespace quorva
