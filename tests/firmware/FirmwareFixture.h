#pragma once
// A firmware file as the device takes it: "KVT", release 4.2.0 at offset 15,
// created 30.11.2026 at offset 20, not yet programmed (offset 39), and a byte
// pattern everywhere else, so that a lost or moved block shows.

#include <QByteArray>

namespace quorva::test {

inline QByteArray firmwareImage(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char(i * 13);
    b.replace(0, 3, "KVT");
    b.replace(15, 5, "4.2.0");
    const char created[4] = {20, 26, 11, 30};
    b.replace(20, 4, QByteArray(created, 4));
    b[39] = 0;
    return b;
}

}  // namespace quorva::test
