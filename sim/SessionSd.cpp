// The SD card: its picture table ("SDDAT") and one event picture ("GETSD").

#include "sim/DeviceCore.h"
#include "sim/Session.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

void Session::handleSdTable() {
    const QByteArray& db = m_core.sd().database();
    if (m_core.faults().shortSdTable()) {
        report(u"SDDAT: picture table stops after 100000 bytes (fault short-sd-table)"_s);
        send(db.left(100000));
    } else {
        report(u"SDDAT: picture table, %1 bytes, %2 events"_s.arg(db.size()).arg(
            m_core.sd().eventCount()));
        send(db);
    }
}

void Session::handleSdPicture(const QByteArray& req) {
    const QByteArray digits = req.mid(5, 6);
    bool ok = true;
    for (char c : digits) ok &= c >= '0' && c <= '9';
    const int number = ok ? digits.left(2).toInt() * 3000 + digits.mid(2, 2).toInt() * 100 +
                                digits.mid(4, 2).toInt()
                          : -1;
    const QByteArray pic = number >= 0 && number < 30000 ? m_core.sdPicture(number) : QByteArray();
    if (pic.isEmpty()) {
        report(u"GETSD %1: no such picture, nothing sent"_s.arg(QString::fromLatin1(digits)));
        return;
    }
    if (m_core.faults().shortSdPicture()) {
        report(u"GETSD %1: picture %2 stops after %3 of %4 bytes (fault short-sd-picture)"_s
                   .arg(QString::fromLatin1(digits))
                   .arg(number)
                   .arg(pic.size() / 2)
                   .arg(pic.size()));
        send(pic.left(pic.size() / 2), {.length = 10, .lengthBytes = 4});
        return;
    }
    report(u"GETSD %1: picture %2, %3 bytes"_s.arg(QString::fromLatin1(digits))
               .arg(number)
               .arg(pic.size()));
    send(pic, {.length = 10, .lengthBytes = 4});
}

}  // namespace kvtsim
