/*
 * Moves the leading fields of a bitmap header, and the colour table that can follow it, between
 * bytes and structs. The fields go in the order of the file, so reads and writes must not be
 * reordered. Nothing here rejects a short input or an odd value; that is left to the caller.
 */
#include "image/codecs/dib_header.h"

namespace tolvane::dib {

DibHeader ReadDibHeader(ByteReader& in)
{
    DibHeader header;
    header.size = in.U32Le();
    const bool isCore = header.size == kCoreHeaderSize;
    // The core form has unsigned 16-bit sides, so a negative height can only come from the longer
    // form.
    header.width = isCore ? in.U16Le() : in.I32Le();
    header.height = isCore ? in.U16Le() : in.I32Le();
    in.Skip(2); // planes
    header.bitsPerPixel = in.U16Le();
    if (!isCore) {
        header.compression = static_cast<Compression>(in.U32Le());
        header.imageSize = in.U32Le();
        header.resolutionX = in.U32Le();
        header.resolutionY = in.U32Le();
        header.colorsUsed = in.U32Le();
        in.Skip(4); // important colours
    }
    // No stored count means a full table: 4 bits per pixel give 16 colours.
    if (header.colorsUsed == 0 && header.bitsPerPixel <= 8)
        header.colorsUsed = 1U << header.bitsPerPixel;
    return header;
}

void WriteDibHeader(ByteWriter& out, const DibHeader& header)
{
    out.U32Le(header.size);
    out.U32Le(header.width);
    out.U32Le(header.height);
    out.U16Le(1); // planes
    out.U16Le(header.bitsPerPixel);
    out.U32Le(static_cast<uint32_t>(header.compression));
    out.U32Le(header.imageSize);
    out.U32Le(header.resolutionX);
    out.U32Le(header.resolutionY);
    out.U32Le(header.colorsUsed);
    out.U32Le(0); // important colours
}

std::vector<Argb> ReadDibPalette(ByteReader& in, size_t count, size_t entryBytes)
{
    std::vector<Argb> palette(count);
    // The OR makes an entry opaque whatever its fourth byte held.
    for (Argb& color : palette)
        color = static_cast<Argb>(in.LittleEndian(entryBytes)) | kOpaqueBlack;
    return palette;
}

} // namespace tolvane::dib
