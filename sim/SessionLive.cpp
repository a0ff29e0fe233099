// The live picture ("Pic1"): the newest frame of the ring, one per request.

#include "sim/DeviceCore.h"
#include "sim/Session.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

void Session::servePicture() {
    if (!m_pictureWanted || m_closed) return;
    const Frame* frame = m_core.liveFrame(m_lastFrame);
    if (!frame) return;  // the next frame tick brings a newer one
    m_pictureWanted = false;
    m_lastFrame = frame->sequence;
    QByteArray bytes = frame->bytes;
    QString what = u"Pic1: frame %1, %2 bytes"_s.arg(frame->sequence).arg(bytes.size());
    if (m_core.faults().badPicLength()) {
        const auto wrong = static_cast<std::uint32_t>(bytes.size() + 16);
        bytes[10] = static_cast<char>(wrong >> 24);
        bytes[11] = static_cast<char>(wrong >> 16);
        bytes[12] = static_cast<char>(wrong >> 8);
        bytes[13] = static_cast<char>(wrong);
        what += u", length field %1 (fault bad-pic-length)"_s.arg(wrong);
    }
    report(what);
    send(bytes, {.length = 10, .lengthBytes = 4});
}

}  // namespace kvtsim
