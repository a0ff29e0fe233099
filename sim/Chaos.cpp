#include "sim/Chaos.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

QString mischiefName(Mischief m) {
    switch (m) {
        case Mischief::None:
            return u"none"_s;
        case Mischief::Length:
            return u"length"_s;
        case Mischief::Block:
            return u"block"_s;
        case Mischief::Ack:
            return u"ack"_s;
        case Mischief::Result:
            return u"result"_s;
        case Mischief::Short:
            return u"short"_s;
        case Mischief::Bytewise:
            return u"bytewise"_s;
        case Mischief::Late:
            return u"late"_s;
        case Mischief::Double:
            return u"double"_s;
        case Mischief::Prefix:
            return u"prefix"_s;
        case Mischief::Random:
            return u"random"_s;
        case Mischief::Close:
            return u"close"_s;
        case Mischief::Reset:
            return u"reset"_s;
    }
    return {};
}

Chaos::Chaos(std::uint64_t seed, std::uint64_t connection) {
    // seed_seq and mt19937_64 are specified to the bit, so a seed gives the
    // same conversation with every standard library.
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(connection),
                      static_cast<std::uint32_t>(connection >> 32)};
    m_rng.seed(seq);
    // Connections differ in how bad they are: a quarter are left alone, the
    // others spoil one reply in 32, in 8 or in 2.
    static constexpr int kRates[] = {0, 32, 8, 2};
    m_rate = kRates[below(4)];
}

std::uint64_t Chaos::below(std::uint64_t n) {
    // The plain remainder: the distribution classes of the standard library
    // are not the same in every implementation, the remainder is.
    return m_rng() % n;
}

bool Chaos::applies(Mischief m, const QByteArray& reply, const ReplyFields& f) const {
    const auto within = [&](int at, int width) {
        return at >= 0 && width > 0 && at + width <= reply.size();
    };
    switch (m) {
        case Mischief::Length:
            return within(f.length, f.lengthBytes);
        case Mischief::Block:
            return within(f.block, 2);
        case Mischief::Ack:
            return within(f.ack, 1);
        case Mischief::Result:
            return within(f.result, 1);
        default:
            return true;
    }
}

ChaosPlan Chaos::plan(const QByteArray& reply, const ReplyFields& fields) {
    ChaosPlan p;
    if (m_rate == 0 || below(static_cast<std::uint64_t>(m_rate)) != 0) {
        p.pieces.push_back(reply);
        return p;
    }
    Mischief m = Mischief::None;
    // A mischief on a field the reply does not have is drawn again; every
    // reply can meet the others.
    do {
        m = static_cast<Mischief>(1 + below(kMischiefKinds - 1));
    } while (!applies(m, reply, fields));
    p.mischief = m;
    const qsizetype size = reply.size();
    QByteArray bytes = reply;
    auto randomBytes = [this](qsizetype n) {
        QByteArray r(n, '\0');
        for (auto& c : r) c = static_cast<char>(below(256));
        return r;
    };
    switch (m) {
        case Mischief::None:
            break;
        case Mischief::Length: {
            // Any other value: the field's bits flipped by a random non-zero mask.
            std::uint64_t mask = 0;
            const int bits = 8 * fields.lengthBytes;
            while (mask == 0) mask = bits >= 64 ? m_rng() : below(std::uint64_t(1) << bits);
            for (int i = 0; i < fields.lengthBytes; ++i)
                bytes[fields.length + i] = static_cast<char>(
                    bytes.at(fields.length + i) ^
                    static_cast<char>(mask >> (8 * (fields.lengthBytes - 1 - i))));
            p.note = u"length field at %1 changed"_s.arg(fields.length);
            break;
        }
        case Mischief::Block: {
            const auto mask = static_cast<std::uint16_t>(1 + below(0xFFFF));
            bytes[fields.block] = static_cast<char>(bytes.at(fields.block) ^ (mask >> 8));
            bytes[fields.block + 1] = static_cast<char>(bytes.at(fields.block + 1) ^ (mask & 0xFF));
            p.note = u"block number changed"_s;
            break;
        }
        case Mischief::Ack: {
            const int was = static_cast<unsigned char>(bytes.at(fields.ack));
            int now = was;
            while (now == was) now = below(2) ? (was == 6 ? 21 : 6) : static_cast<int>(below(256));
            bytes[fields.ack] = static_cast<char>(now);
            p.note = u"acknowledgement %1 instead of %2"_s.arg(now).arg(was);
            break;
        }
        case Mischief::Result: {
            const char was = bytes.at(fields.result);
            char now = was;
            while (now == was) now = static_cast<char>('0' + below(10));
            bytes[fields.result] = now;
            p.note = u"result \"%1\" instead of \"%2\""_s.arg(QChar::fromLatin1(now))
                         .arg(QChar::fromLatin1(was));
            break;
        }
        case Mischief::Short: {
            const auto keep = static_cast<qsizetype>(below(static_cast<std::uint64_t>(size)));
            bytes.truncate(keep);
            p.note = u"cut after %1 of %2 bytes"_s.arg(keep).arg(size);
            break;
        }
        case Mischief::Bytewise: {
            const qsizetype single = std::min<qsizetype>(size, kBytewiseMax);
            for (qsizetype i = 0; i < single; ++i) p.pieces.push_back(reply.mid(i, 1));
            if (single < size) p.pieces.push_back(reply.mid(single));
            p.note = u"%1 bytes sent one at a time"_s.arg(single);
            return p;
        }
        case Mischief::Late:
            p.delayMs = kLateMs;
            p.note = u"held back %1 ms"_s.arg(kLateMs);
            break;
        case Mischief::Double:
            bytes += reply;
            p.note = u"sent twice"_s;
            break;
        case Mischief::Prefix: {
            QByteArray before;
            if (below(2)) {
                // A framed reply to a request that was never sent.
                before = QByteArray(16, '\0');
                before[0] = 'B';
                before[1] = 'F';
                before[2] = 6;
                before[3] = static_cast<char>(below(256));
            } else {
                before = randomBytes(static_cast<qsizetype>(1 + below(64)));
            }
            bytes.prepend(before);
            p.note = u"preceded by %1 unasked bytes"_s.arg(before.size());
            break;
        }
        case Mischief::Random:
            bytes = randomBytes(size);
            p.note = u"%1 random bytes instead"_s.arg(size);
            break;
        case Mischief::Close:
            bytes.clear();
            p.end = ChaosPlan::End::Close;
            p.note = u"connection closed instead"_s;
            break;
        case Mischief::Reset:
            bytes.clear();
            p.end = ChaosPlan::End::Reset;
            p.note = u"connection reset instead"_s;
            break;
    }
    if (!bytes.isEmpty()) p.pieces.push_back(bytes);
    return p;
}

}  // namespace kvtsim
