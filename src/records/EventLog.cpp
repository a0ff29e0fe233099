#include "records/EventLog.h"

#include <algorithm>
#include <cstdio>

#include "core/ByteIO.h"

namespace quorva {
namespace {

// Every number with at least two digits, zero-padded.
void appendNumber(QByteArray& out, unsigned v) {
    char buf[8];
    const int n = std::snprintf(buf, sizeof buf, "%02u", v);
    out.append(buf, n);
}

const char* eventText(std::uint8_t code) {
    switch (code) {
        case 17:
            return "Input #1: ";
        case 18:
            return "Input #2: ";
        case 48:
            return "Switch: ";
        case 64:
            return "Streaming: ";
        case 80:
            return "NTP Server: ";
        case 128:
            return "PC-Setup: ";
        case 144:
            return "Setup programmed ";
        default:
            return "";
    }
}

const char* stateText(std::uint8_t code, std::uint8_t state) {
    switch (code) {
        case 17:
        case 18:
            return state ? "open" : "closed";
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
            return state ? "on" : "off";
        case 48:
            return state == 0 ? "Setup 0" : state == 1 ? "Setup 1" : state == 2 ? "Setup 2" : "";
        case 64:
            return state ? "start" : "failed";
        case 80:
            return state ? "sync" : "unreachable";
        case 128:
            return state ? "login" : "logout";
        default:
            return "";
    }
}

}  // namespace

QByteArray logRequest(int month) {
    if (month < 1 || month > 12) return {};
    QByteArray r("GETLO");
    if (month <= 9) {
        r.append('0');
        r.append(char('0' + month));
    } else {
        // The tens travel as the value 1, not as the character "1".
        r.append(char(1));
        r.append(char('0' + month - 10));
    }
    return r;
}

void LogReceiver::start() {
    std::fill(m_buffer.begin(), m_buffer.end(), std::uint8_t(0));
    m_received = 0;
    m_announced = 0;
    m_state = State::Waiting;
}

LogReceiver::State LogReceiver::add(std::span<const std::uint8_t> bytes) {
    if (m_state != State::Waiting) return m_state;
    if (m_received + bytes.size() > kCapacity) {
        m_state = State::Overflow;
        return m_state;
    }
    if (m_buffer.size() < kCapacity) m_buffer.resize(kCapacity);
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + std::ptrdiff_t(m_received));
    m_received += bytes.size();
    // The length is judged only once all three of its bytes are in.
    if (m_received < 3) return m_state;
    m_announced = ByteReader(std::span<const std::uint8_t>(m_buffer.data(), 3)).be24();
    if (m_announced == 0)
        m_state = State::Empty;
    else if (m_received >= std::size_t(m_announced) + 3)
        m_state = State::Complete;
    return m_state;
}

QByteArray logLine(std::span<const std::uint8_t, kLogRecordSize> r, bool* written) {
    *written = false;
    if (r[0] == 255 || r[15] == 255 || r[6] != 0 || r[14] != 0) {
        if (r[6] == 9 && r[14] == 6) {
            *written = true;
            return QByteArrayLiteral("!!! LOG BUFFER FULL !!! ");
        }
        return {};
    }
    QByteArray line;
    line.reserve(64);
    line.append("20");
    appendNumber(line, r[0]);
    line.append('-');
    appendNumber(line, r[1]);
    line.append('-');
    appendNumber(line, r[2]);
    line.append(' ');
    appendNumber(line, r[3]);
    line.append(':');
    appendNumber(line, r[4]);
    line.append(':');
    appendNumber(line, r[5]);
    line.append(" -> (T = ");
    appendNumber(line, r[15]);
    line.append(" )  ");
    const std::uint8_t code = r[7];
    if (code >= 33 && code <= 38) {
        line.append("Alarm Event Area ");
        line.append(char('0' + code - 32));
        line.append(": ");
    } else {
        line.append(eventText(code));
    }
    line.append(stateText(code, r[8]));
    *written = true;
    return line;
}

QByteArray logText(std::span<const std::uint8_t> stream) {
    QByteArray out;
    if (stream.size() < 3) return out;
    const std::uint32_t length = ByteReader(stream.first(3)).be24();
    const std::size_t present = (stream.size() - 3) / kLogRecordSize;
    const std::size_t count = std::min<std::size_t>(length / kLogRecordSize, present);
    for (std::size_t n = 0; n < count; ++n) {
        bool written = false;
        const QByteArray line =
            logLine(stream.subspan(3 + n * kLogRecordSize).first<kLogRecordSize>(), &written);
        if (!written) continue;
        out.append(line);
        out.append('\n');
    }
    return out;
}

}  // namespace quorva
