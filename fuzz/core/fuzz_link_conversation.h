#pragma once
// The input of fuzz_link_conversation and of its seed writer: the steps of a
// conversation with the device link, the request kinds a step starts, and the
// frames those requests send.

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QDateTime>

#include "core/DeviceFrames.h"
#include "core/RequestHeader.h"

namespace linkfuzz {

enum class RequestKind {
    Login,
    SetupLoad,
    SetupSend,
    NetworkRead,
    NetworkSend,
    NtpRead,
    NtpSend,
    MonitoringRead,
    StreamingRead,
    MonitoringSend,
    StreamingSend,
    PasswordChange,
    TimeRead,
    ClockSet,
    CounterRead,
    CounterClear,
    Reset,
    FirmwareVersion,
    FirmwareUpload,
    LogRead,
    LivePicture,
    DvrDatabase,
    DvrPicture,
    CameraScan,
    KeepAlive,
    Temperature,
    Count
};

enum class Op { Data, Repeat, Time, Start, Close };

struct Step {
    Op op = Op::Time;
    int arg = 0;                          // Repeat: more times - 1; Start: the kind
    std::span<const std::uint8_t> bytes;  // Data
};

// Reads the steps of an input; a step cut short by the input's end is dropped.
class Steps {
public:
    explicit Steps(std::span<const std::uint8_t> input) : m_in(input) {}
    bool next(Step& s) {
        if (m_in.empty()) return false;
        s = {};
        s.op = Op(m_in[0] % 5);
        m_in = m_in.subspan(1);
        switch (s.op) {
            case Op::Data: {
                if (m_in.size() < 2) return false;
                const std::size_t n =
                    std::min<std::size_t>((std::size_t(m_in[0]) << 8) | m_in[1], m_in.size() - 2);
                s.bytes = m_in.subspan(2, n);
                m_in = m_in.subspan(2 + n);
                return true;
            }
            case Op::Repeat:
            case Op::Start:
                if (m_in.empty()) return false;
                s.arg = m_in[0];
                m_in = m_in.subspan(1);
                return true;
            case Op::Time:
            case Op::Close:
                return true;
        }
        return false;
    }

private:
    std::span<const std::uint8_t> m_in;
};

// Writes steps.
struct Writer {
    QByteArray out;
    void data(const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size() || at == 0; at += 65535) {
            const QByteArray piece = bytes.mid(at, 65535);
            out.append(char(Op::Data));
            out.append(char(piece.size() >> 8));
            out.append(char(piece.size() & 0xFF));
            out.append(piece);
            if (bytes.isEmpty()) break;
        }
    }
    void start(RequestKind k) {
        out.append(char(Op::Start));
        out.append(char(k));
    }
    void time() { out.append(char(Op::Time)); }
    void close() { out.append(char(Op::Close)); }
};

inline quorva::Frame commandFrame(std::uint8_t cmd) {
    quorva::Frame f{};
    f[quorva::header::kMagicB] = 'B';
    f[quorva::header::kMagicF] = 'F';
    f[quorva::header::kCommand] = cmd;
    return f;
}

inline quorva::Frame temperatureFrame() {
    quorva::Frame f = commandFrame(quorva::command::kTemperature);
    f[6] = 16;
    return f;
}

inline quorva::ClockReading clockReading() {
    quorva::ClockReading r;
    r.utcDate = QDate(2024, 5, 6);
    r.utcTime = QTime(10, 20, 30);
    r.biasMinutes = -120;
    r.localDate = r.utcDate;
    r.localTime = QTime(12, 20, 30);
    r.localDaylightSaving = true;
    return r;
}

}  // namespace linkfuzz
