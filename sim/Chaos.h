#pragma once
// The chaos failure mode: a hostile or broken device, reply by reply. A
// generator seeded from the chaos seed and the connection's ordinal decides
// for every reply whether it leaves as it should or meets one mischief: a
// field changed, cut short, sent a byte at a time, held back past the
// client's time-out, sent twice, preceded by bytes nobody asked for,
// replaced by random bytes, or the connection closed or reset instead. The
// decisions depend on nothing but the seed, the ordinal and the replies, so
// the same seed and the same requests give the same conversation.

#include <cstdint>
#include <random>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kvtsim {

// Where a reply keeps the fields a mischief may change; -1: it has none.
struct ReplyFields {
    int ack = -1;         // the acknowledgement byte
    int block = -1;       // a block number, 2 bytes
    int length = -1;      // a length (or count) field, big-endian,
    int lengthBytes = 0;  // this many bytes wide
    int result = -1;      // the programming result character
};

enum class Mischief {
    None,
    Length,    // the length field changed
    Block,     // the block number changed
    Ack,       // the acknowledgement byte changed
    Result,    // the result character changed
    Short,     // cut short; the connection stays open
    Bytewise,  // every byte written on its own
    Late,      // held back past the client's reply time-out
    Double,    // sent twice
    Prefix,    // preceded by bytes that answer nothing that was asked
    Random,    // random bytes of the reply's length instead
    Close,     // the connection closed instead of the reply
    Reset,     // the connection reset instead of the reply
};
inline constexpr int kMischiefKinds = 13;  // None included

QString mischiefName(Mischief m);

// What leaves for one reply: the pieces, each written on its own (one piece:
// one write), the first after delayMs, then how the connection goes on.
struct ChaosPlan {
    enum class End { Open, Close, Reset };
    Mischief mischief = Mischief::None;
    std::vector<QByteArray> pieces;
    int delayMs = 0;
    End end = End::Open;
    QString note;  // what was done, for the served lines
};

class Chaos {
public:
    // Longer than every reply time-out of the client (6 s for a framed reply,
    // 5 s of silence for a stream, 2 s for a live picture).
    static constexpr int kLateMs = 7000;
    // A reply sent a byte at a time is sent so up to this many bytes; the
    // rest of a longer stream follows in one write.
    static constexpr int kBytewiseMax = 4096;

    Chaos(std::uint64_t seed, std::uint64_t connection);
    ChaosPlan plan(const QByteArray& reply, const ReplyFields& fields);
    // One reply in rate() meets a mischief; 0: this connection is left alone.
    int rate() const { return m_rate; }

private:
    std::uint64_t below(std::uint64_t n);  // 0..n-1 (n > 0)
    bool applies(Mischief m, const QByteArray& reply, const ReplyFields& f) const;

    std::mt19937_64 m_rng;
    int m_rate = 0;
};

}  // namespace kvtsim
