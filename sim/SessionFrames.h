#pragma once
// What the files of the session share about the framed requests: the header
// size, the acknowledgement bytes, byte access and the command names used in
// the served lines.

#include <QByteArray>
#include <QString>

namespace kvtsim {

inline constexpr int kHeader = 16;
inline constexpr char kAck = 6;
inline constexpr int kNak = 21;

inline int u8(const QByteArray& a, int i) {
    return i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
}

QString commandName(int cmd);

}  // namespace kvtsim
