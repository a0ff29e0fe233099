/*
 * ByteReader keeps a pointer, a length and a cursor over bytes it does not own, so the source must
 * outlive the reader and any span that take() or all() hands out. Big-endian reads share one loop
 * that shifts each byte in, and little-endian reads put their bytes together by hand. Once the
 * failed flag is set, nothing here clears it, yet later calls still run their own bounds checks
 * and can still succeed. ByteWriter does the same over a writable range, and bytesOf() turns a
 * QByteArray into the span either class takes.
 */
#pragma once
// Bounds-checked reading and writing of bytes from outside: device replies,
// datagrams, pictures and files. Nothing here can read or write past the end
// of the range it was given; a read past the end yields 0 and marks the
// reader as failed, so a parser can check once at the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include <QByteArray>
#include <QByteArrayView>

namespace quorva {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_data(bytes.data()), m_size(bytes.size()) {}
    explicit ByteReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.data())),
          m_size(static_cast<std::size_t>(bytes.size())) {}

    std::size_t size() const { return m_size; }
    std::size_t pos() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    // False once any read, skip or seek went past the end.
    bool ok() const { return !m_failed; }

    // The cursor never passes m_size, because seek and skip both check first, so m_size - m_pos
    // cannot wrap. Comparing n with the remainder, rather than m_pos + n with m_size, also keeps a
    // huge n from overflowing.
    bool has(std::size_t n) const { return n <= m_size - m_pos; }
    // Seeking to exactly size() is allowed and leaves the reader at its end. A failed seek leaves
    // the cursor where it was.
    bool seek(std::size_t pos) {
        if (pos > m_size) return fail();
        m_pos = pos;
        return true;
    }
    bool skip(std::size_t n) {
        if (!has(n)) return fail();
        m_pos += n;
        return true;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(read(1)); }
    std::uint16_t be16() { return static_cast<std::uint16_t>(read(2)); }
    // The three bytes land in the low 24 bits: 01 02 03 reads as 0x010203.
    std::uint32_t be24() { return static_cast<std::uint32_t>(read(3)); }
    std::uint32_t be32() { return static_cast<std::uint32_t>(read(4)); }
    std::uint16_t le16() {
        if (!has(2)) return failZero();
        std::uint16_t v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    std::uint32_t le32() {
        if (!has(4)) return failZero();
        std::uint32_t v = std::uint32_t(m_data[m_pos]) | (std::uint32_t(m_data[m_pos + 1]) << 8) |
                          (std::uint32_t(m_data[m_pos + 2]) << 16) |
                          (std::uint32_t(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    // The same four bytes are taken as two's complement: FF FF FF FF gives -1.
    std::int32_t le32s() { return static_cast<std::int32_t>(le32()); }

    // Copies n bytes out; on overrun copies nothing and fails.
    bool bytes(void* out, std::size_t n) {
        if (!has(n)) return fail();
        // memcpy must not get a null pointer even for zero bytes, and a default-constructed reader
        // holds null. The guard lets a zero-byte copy succeed there.
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    // A view of the next n bytes (empty on overrun).
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!has(n)) {
            fail();
            return {};
        }
        // The span points into the reader's source; it is not a copy.
        std::span<const std::uint8_t> s(m_data + m_pos, n);
        m_pos += n;
        return s;
    }

    // Random access without moving: the byte at an absolute offset, or 0.
    std::uint8_t u8At(std::size_t off) const { return off < m_size ? m_data[off] : 0; }
    // Testing off < m_size first keeps m_size - off from wrapping. With 5 bytes, offset 4 has one
    // byte left and yields 0. Neither At reader moves the cursor or sets the failed flag.
    std::uint16_t be16At(std::size_t off) const {
        return off < m_size && m_size - off >= 2
                   ? static_cast<std::uint16_t>((m_data[off] << 8) | m_data[off + 1])
                   : 0;
    }
    std::span<const std::uint8_t> all() const { return {m_data, m_size}; }

private:
    // Reads n bytes, at most 4, most significant first: 12 34 gives 0x1234. The uint16 zero from
    // failZero widens to a uint32 zero.
    std::uint32_t read(std::size_t n) {
        if (!has(n)) return failZero();
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | m_data[m_pos + i];
        m_pos += n;
        return v;
    }
    bool fail() {
        m_failed = true;
        return false;
    }
    std::uint16_t failZero() {
        m_failed = true;
        return 0;
    }

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// Writes into a fixed range; a write that does not fit writes nothing and
// marks the writer as failed.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> out) : m_data(out.data()), m_size(out.size()) {}
    ByteWriter(std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_size; }
    bool ok() const { return !m_failed; }
    bool seek(std::size_t pos) {
        if (pos > m_size) return fail();
        m_pos = pos;
        return true;
    }

    bool u8(std::uint32_t v) { return write(v, 1); }
    bool be16(std::uint32_t v) { return write(v, 2); }
    bool be24(std::uint32_t v) { return write(v, 3); }
    bool be32(std::uint32_t v) { return write(v, 4); }
    // Low byte first: 0x1234 goes out as 34 12.
    bool le16(std::uint32_t v) {
        if (!has(2)) return fail();
        m_data[m_pos++] = static_cast<std::uint8_t>(v);
        m_data[m_pos++] = static_cast<std::uint8_t>(v >> 8);
        return true;
    }
    bool le32(std::uint32_t v) {
        if (!has(4)) return fail();
        for (int i = 0; i < 4; ++i) m_data[m_pos++] = static_cast<std::uint8_t>(v >> (8 * i));
        return true;
    }
    bool bytes(const void* src, std::size_t n) {
        if (!has(n)) return fail();
        if (n) std::memcpy(m_data + m_pos, src, n);
        m_pos += n;
        return true;
    }
    bool bytes(QByteArrayView v) { return bytes(v.data(), static_cast<std::size_t>(v.size())); }
    bool fill(std::uint8_t value, std::size_t n) {
        if (!has(n)) return fail();
        std::memset(m_data + m_pos, value, n);
        m_pos += n;
        return true;
    }

private:
    bool has(std::size_t n) const { return n <= m_size - m_pos; }
    // Keeps the low n bytes of v, most significant first, and drops the rest: be16(0x12345) writes
    // 23 45. A write that does not fit leaves the cursor unmoved.
    bool write(std::uint32_t v, std::size_t n) {
        if (!has(n)) return fail();
        for (std::size_t i = 0; i < n; ++i)
            m_data[m_pos + i] = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
        m_pos += n;
        return true;
    }
    bool fail() {
        m_failed = true;
        return false;
    }

    std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

inline std::span<const std::uint8_t> bytesOf(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            static_cast<std::size_t>(a.size())};
}
// data() on a non-const QByteArray detaches a shared copy, so writes through this span do not
// reach other arrays that shared the data.
inline std::span<std::uint8_t> bytesOf(QByteArray& a) {
    return {reinterpret_cast<std::uint8_t*>(a.data()), static_cast<std::size_t>(a.size())};
}

}  // namespace quorva
