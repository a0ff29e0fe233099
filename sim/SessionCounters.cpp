// The counters' clear (172) and the event log of one month ("GETLO"); the
// counters themselves leave as a block download (SessionTransfers.cpp).

#include "sim/DeviceCore.h"
#include "sim/Session.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

void Session::handleCounterClear(bool works) {
    if (works) m_core.countersCleared();
    report(u"counter clear (172)"_s);
    reply(172, header(172));
}

void Session::handleLog(const QByteArray& req) {
    const int hi = u8(req, 5), lo = u8(req, 6);
    int month = 0;
    if (hi == '0' && lo >= '1' && lo <= '9') month = lo - '0';
    if (hi == 1 && lo >= '0' && lo <= '2') month = 10 + lo - '0';
    if (month == 0) {
        report(u"GETLO: no month in bytes %1, %2: empty log"_s.arg(hi).arg(lo));
        send(QByteArray(3, '\0'), {.length = 0, .lengthBytes = 3});
        return;
    }
    QByteArray stream = m_core.eventLog().stream(month);
    const int records = static_cast<int>((stream.size() - 3) / 16);
    if (m_core.faults().shortLog()) {
        stream.truncate(3 + (stream.size() - 3) / 2);
        report(u"GETLO month %1: %2 records announced, stream stops short (fault short-log)"_s
                   .arg(month)
                   .arg(records));
    } else {
        report(u"GETLO month %1: %2 records"_s.arg(month).arg(records));
    }
    send(stream, {.length = 0, .lengthBytes = 3});
}

}  // namespace kvtsim
