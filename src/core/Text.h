#pragma once
// Text is 8-bit Windows-1252 in every file and on the wire. These two
// functions are the only place that converts it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorva {

QString fromWin1252(QByteArrayView bytes);
// The same into `out`, whose buffer is reused when it is large enough and
// not shared: text converted many times a second takes nothing from the heap.
void fromWin1252(QByteArrayView bytes, QString& out);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toWin1252(QStringView text);

}  // namespace quorva
