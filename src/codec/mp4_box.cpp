/*
 * Walks the boxes of one level in memory: FindBox calls NextBox until a type matches or nothing is
 * left, and NextBox checks each header against the bytes at hand.
 */
#include "codec/mp4_box.h"

namespace tolvane::mp4 {

BoxHeader ReadBoxHeader(ByteReader& in)
{
    constexpr uint32_t kLargeSizeFollows = 1;
    constexpr size_t kExtendedTypeSize = 16;

    BoxHeader header;
    header.size = in.U32Be();
    header.type = in.U32Be();
    if (header.size == kLargeSizeFollows)
        header.size = in.U64Be();
    if (header.type == FourCc("uuid"))
        in.Skip(kExtendedTypeSize);
    return header;
}

std::optional<Box> NextBox(ByteReader& level)
{
    // A reader of its own leaves `level` where it was if the box is refused.
    ByteReader in(level.Rest());
    const BoxHeader header = ReadBoxHeader(in);
    // The size counts the header, so one of 0 is refused here as well.
    if (!in.Ok() || header.size < in.Position() || header.size > in.Size())
        return std::nullopt;
    return Box{header.type, level.Bytes(header.size).subspan(in.Position()), in.Rest()};
}

std::optional<Box> FindBox(ByteSpan level, uint32_t type)
{
    ByteReader in(level);
    while (const std::optional<Box> box = NextBox(in))
        if (box->type == type)
            return box;
    return std::nullopt;
}

} // namespace tolvane::mp4
