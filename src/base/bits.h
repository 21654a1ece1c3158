// Bit streams, most significant bit first.
#pragma once

#include "base/bytes.h"

#include <bit>
#include <cstring>

namespace tolvane {

// Cannot read past its input: the bits there are zeros, and taking one clears Ok().
class BitReader {
public:
    BitReader() = default;
    explicit BitReader(ByteSpan bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_position <= m_bytes.size() * 8; }
    size_t BytePosition() const { return m_position / 8; }

    // The next bits, left-aligned. At least the top 57 are valid.
    uint64_t Window() const
    {
        const size_t first = m_position / 8;
        uint64_t word = 0;
        if (first + sizeof word <= m_bytes.size()) [[likely]]
            std::memcpy(&word, m_bytes.data() + first, sizeof word);
        else if (first < m_bytes.size())
            std::memcpy(&word, m_bytes.data() + first, m_bytes.size() - first);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word << m_position % 8;
    }

    // `count` is 0 to 32.
    uint32_t Peek(int count) const { return uint32_t(Window() >> 32 >> (32 - count)); }

    uint32_t Bits(int count)
    {
        const uint32_t value = Peek(count);
        Skip(size_t(count));
        return value;
    }

    bool Bit() { return Bits(1) != 0; }

    // Two's complement; `count` is 0 to 57.
    int64_t SignedBits(int count)
    {
        const int64_t value = count == 0 ? 0 : int64_t(Window()) >> (64 - count);
        Skip(size_t(count));
        return value;
    }

    // The number of zeros before the next one, which is taken too.
    uint32_t Unary()
    {
        uint32_t zeros = 0;
        for (; Peek(32) == 0; zeros += 32) {
            Skip(32);
            if (!Ok())
                return zeros;
        }
        const auto run = uint32_t(std::countl_zero(Window()));
        Skip(run + 1);
        return zeros + run;
    }

    void Skip(size_t count) { m_position += count; }
    void AlignToByte() { m_position = (m_position + 7) / 8 * 8; }

private:
    ByteSpan m_bytes;
    size_t m_position = 0;
};

// Packs bit fields into a ByteWriter, which gets each byte as soon as it is whole.
class BitWriter {
public:
    explicit BitWriter(ByteWriter& out) : m_out(out) {}

    // The low `count` bits of the value; `count` is 0 to 56.
    void Bits(int count, uint64_t value)
    {
        m_pending = m_pending << count | (value & ((uint64_t{1} << count) - 1));
        m_pendingCount += count;
        while (m_pendingCount >= 8) {
            m_pendingCount -= 8;
            m_out.U8(m_pending >> m_pendingCount);
        }
    }

    void Bit(bool value) { Bits(1, value ? 1 : 0); }

    // Pads with zeros.
    void AlignToByte() { Bits((8 - m_pendingCount) % 8, 0); }

private:
    ByteWriter& m_out;
    uint64_t m_pending = 0;
    int m_pendingCount = 0;
};

} // namespace tolvane
