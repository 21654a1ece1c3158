/*
 * Computes a 16-bit check sum byte by byte, highest bit first, from a table built at compile time;
 * empty input gives 0.
 */
#include "burn/crc16.h"

#include <array>

namespace tolvane {

uint16_t Crc16V41(ByteSpan bytes)
{
    static constexpr auto kTable = [] {
        std::array<uint16_t, 256> table{};
        for (size_t i = 0; i < table.size(); ++i) {
            // Entry 1 starts as 0x0100, is 0x8000 after seven shifts and becomes 0x1021 with the
            // eighth.
            table[i] = uint16_t(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                table[i] = uint16_t(table[i] << 1 ^ (table[i] & 0x8000 ? 0x1021 : 0));
        }
        return table;
    }();
    uint16_t crc = 0;
    for (const uint8_t byte : bytes)
        crc = uint16_t(crc << 8 ^ kTable[crc >> 8 ^ byte]);
    return crc;
}

} // namespace tolvane
