#pragma once
// The device's event log of one month: the seven request bytes, the receiver
// that adds up the unframed reply as it arrives in pieces, and the decoder
// from 16-byte records to the lines of the log file.
//
// The reply is a 24-bit big-endian length L, then L bytes of records; the
// record count is L / 16. A record is valid when byte 0 and byte 15 are not
// 255 and bytes 6 and 14 are 0; bytes 6 = 9 and 14 = 6 mark a full buffer.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QByteArray>

namespace quorva {

inline constexpr std::size_t kLogRecordSize = 16;
// The records of one month fit in 512 KiB; the length bytes come on top.
inline constexpr std::size_t kLogBufferSize = 524288;

// "GETLO" and the month in two bytes; empty for a month outside 1..12.
QByteArray logRequest(int month);

class LogReceiver {
public:
    enum class State {
        Waiting,   // more bytes are announced
        Complete,  // the announced length is in
        Empty,     // the device announced 0 bytes
        Overflow,  // more than the buffer holds: abandoned
    };

    void start();
    // Adds the bytes of one data event. Once the state is no longer Waiting
    // further bytes are ignored.
    State add(std::span<const std::uint8_t> bytes);
    State state() const { return m_state; }
    // The announced length (valid once three bytes are in).
    std::uint32_t announced() const { return m_announced; }
    std::size_t received() const { return m_received; }
    // The whole stream as received: length bytes and records.
    std::span<const std::uint8_t> stream() const {
        return {m_buffer.data(), std::min(m_received, m_buffer.size())};
    }

private:
    // The length bytes and the records. Taken with the first bytes of a
    // read, not before: a program that never reads the log never holds it.
    static constexpr std::size_t kCapacity = 3 + kLogBufferSize;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_received = 0;
    std::uint32_t m_announced = 0;
    State m_state = State::Waiting;
};

// The line of one record without its line feed; empty when the record is
// skipped (`written` false).
QByteArray logLine(std::span<const std::uint8_t, kLogRecordSize> record, bool* written);
// The log file of a whole stream (length bytes first): one line per valid
// record and per buffer-full marker, each ending in a single line feed.
// Records beyond the bytes present are not read.
QByteArray logText(std::span<const std::uint8_t> stream);

}  // namespace quorva
