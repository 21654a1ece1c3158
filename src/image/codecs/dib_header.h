// The header of a device-independent bitmap, as BMP files and icons hold it.
#pragma once

#include "base/bytes.h"
#include "image/buffer/pixel_format.h"

namespace tolvane::dib {

inline constexpr uint32_t kCoreHeaderSize = 12; // OS/2
inline constexpr uint32_t kInfoHeaderSize = 40;
inline constexpr uint32_t kV5HeaderSize = 124;

enum class Compression : uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

struct DibHeader {
    uint32_t size = kInfoHeaderSize;
    int32_t width = 0;
    int32_t height = 0; // negative when the top row comes first
    int bitsPerPixel = 0;
    Compression compression = Compression::None;
    uint32_t imageSize = 0;
    uint32_t resolutionX = 0; // pixels per metre
    uint32_t resolutionY = 0;
    uint32_t colorsUsed = 0;
};

// The core form, or the first 40 bytes of any longer one.
DibHeader ReadDibHeader(ByteReader& in);
void WriteDibHeader(ByteWriter& out, const DibHeader& header);

std::vector<Argb> ReadDibPalette(ByteReader& in, size_t count, size_t entryBytes);

// With the padding to four bytes.
constexpr size_t DibRowBytes(size_t width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

} // namespace tolvane::dib
