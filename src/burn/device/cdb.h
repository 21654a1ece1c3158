// A command descriptor block, filled in by the byte offsets of MMC's tables.
#pragma once

#include "base/bytes.h"

namespace tolvane::mmc {

// What every bus, bridge and kernel takes in one command.
inline constexpr size_t kLongestTransfer = 64 * 1024;

class Cdb {
public:
    // The operation code fixes the length (SPC-4 4.2.5.1).
    explicit Cdb(uint8_t opcode)
    {
        m_bytes.U8(opcode);
        m_bytes.PadTo(opcode < 0x20 ? 6 : opcode < 0xA0 ? 10 : 12);
    }

    Cdb& U8(size_t at, uint64_t value) { return Field(at, 1, value); }
    Cdb& U16(size_t at, uint64_t value) { return Field(at, 2, value); }
    Cdb& U24(size_t at, uint64_t value) { return Field(at, 3, value); }
    Cdb& U32(size_t at, uint64_t value) { return Field(at, 4, value); }

    operator LByteBuffer() const { return {m_bytes.Data().begin(), m_bytes.Data().end()}; }

private:
    Cdb& Field(size_t at, size_t size, uint64_t value)
    {
        m_bytes.Seek(at);
        m_bytes.BigEndian(value, size);
        return *this;
    }

    ByteWriter m_bytes;
};

} // namespace tolvane::mmc
