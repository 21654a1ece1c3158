// The 18 bytes that start a Truevision TGA file.
#pragma once

#include "base/bytes.h"

namespace tolvane::tga {

inline constexpr uint8_t kRunPacket = 0x80;
inline constexpr size_t kLongestPacket = 128;

enum class Kind : uint8_t { ColorMapped = 1, TrueColor = 2, Grey = 3 };

struct TgaHeader {
    static constexpr uint8_t kRunLengthFlag = 0x08;
    static constexpr uint8_t kAlphaBitsMask = 0x0F;
    static constexpr uint8_t kRightToLeftFlag = 0x10;
    static constexpr uint8_t kTopDownFlag = 0x20;

    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0; // a Kind, perhaps with kRunLengthFlag
    uint16_t firstMapIndex = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint32_t origin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    Kind GetKind() const { return static_cast<Kind>(imageType & ~kRunLengthFlag); }

    static TgaHeader Read(ByteReader& in)
    {
        return {in.U8(),    in.U8(),    in.U8(),    in.U16Le(), in.U16Le(), in.U8(),
                in.U32Le(), in.U16Le(), in.U16Le(), in.U8(),    in.U8()};
    }

    void Write(ByteWriter& out) const
    {
        out.U8(idLength);
        out.U8(mapType);
        out.U8(imageType);
        out.U16Le(firstMapIndex);
        out.U16Le(mapLength);
        out.U8(mapEntryBits);
        out.U32Le(origin);
        out.U16Le(width);
        out.U16Le(height);
        out.U8(pixelBits);
        out.U8(descriptor);
    }
};

} // namespace tolvane::tga
