// The settings records: writes (NTP, network, monitoring, streaming, password)
// and reads (the same records, device time, firmware version, temperature).

#include <algorithm>

#include "sim/DeviceCore.h"
#include "sim/Session.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

void Session::handleWrite(int cmd, const QByteArray& frame) {
    const QByteArray data = frame.mid(kHeader, 1024);
    if (!reply(cmd, header(cmd))) return;
    const FaultSet& f = m_core.faults();
    if (f.refuse(cmd) || f.garbage(cmd)) {
        report(u"%1 (%2): refused"_s.arg(commandName(cmd)).arg(cmd));
        return;
    }
    char result = f.result();
    QString what;
    if (cmd == 120) {
        const int oldLength = std::min(u8(frame, 6), 10);
        const int newLength = std::min(u8(frame, 8), 10);
        const QByteArray fresh = data.left(newLength);
        const QByteArray old = data.mid(10, oldLength);
        if (result == '0' && !m_core.changePassword(old, fresh)) result = '1';
        what = result == '0' ? u"password changed"_s : u"password unchanged"_s;
    } else if (result == '0') {
        switch (cmd) {
            case 112:
                m_core.ntp() = data.left(103);
                break;
            case 114:
                m_core.network().applyWrite(data.left(28));
                break;
            case 116:
                m_core.monitoring() = data.left(9);
                break;
            case 160:
                m_core.streaming() = data;
                break;
        }
        m_core.recordsChanged();
        if (cmd == 112 && m_core.options().sceneEvents) m_core.logEvent(LogCode::kNtp, 1);
        what = u"stored"_s;
    } else {
        what = u"not stored"_s;
    }
    report(u"%1 (%2): acknowledged, %3"_s.arg(commandName(cmd)).arg(cmd).arg(what));
    sendResultLater(cmd, result);
}

void Session::handleRead(int cmd) {
    QByteArray out = header(cmd);
    QByteArray data(1024, '\0');
    switch (cmd) {
        case 113:
            data = fitted(m_core.ntp(), 1024);
            break;
        case 115:
            data = m_core.network().readReply();
            break;
        case 117:
            data = fitted(m_core.monitoring(), 1024);
            break;
        case 161:
            data = fitted(m_core.streaming(), 1024);
            break;
        case 121:
            data = fitted(m_core.firmwareHeader(), 1024);
            break;
        case 118: {
            const QDateTime t = m_core.localNow();
            data[0] = static_cast<char>(t.date().year() % 100);
            data[1] = static_cast<char>(t.date().month());
            data[2] = static_cast<char>(t.date().day());
            data[3] = static_cast<char>(t.time().hour());
            data[4] = static_cast<char>(t.time().minute());
            data[5] = static_cast<char>(t.time().second());
            // Year 99 is how the device says it has no time from a time server.
            if (m_core.faults().noTimeSync()) data[0] = 99;
            break;
        }
        case 165:
            out[6] = 16;
            data[0] = static_cast<char>(m_core.temperature());
            break;
    }
    report(u"%1 (%2): 1024 data bytes"_s.arg(commandName(cmd)).arg(cmd));
    reply(cmd, out + data);
}

}  // namespace kvtsim
