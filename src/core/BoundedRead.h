#pragma once
// Reading a file that has a size limit: at most `limit` bytes, with memory
// for what the device holds rather than for the limit. Asking QIODevice for
// read(limit) sets the whole limit aside first (8 MiB for a language file
// of a few kB, the firmware area's half MiB for any firmware file) before it
// finds out how much there is.

#include <QByteArray>

class QIODevice;

namespace quorva {

// Reads from the current position until `limit` bytes, the end or an error.
// Pass one more than the largest size allowed to tell a file that is too long.
QByteArray readAtMost(QIODevice& device, qint64 limit);

}  // namespace quorva
