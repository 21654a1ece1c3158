/*
 * Builds a sub-picture unit front to back in one buffer: a header left blank, the rows of the top
 * field, those of the bottom field, then the commands that refer back to both. The header is
 * patched last, when the size and the offset of the commands are known. EncodeRow does the
 * run-length coding for both fields.
 */
#include "video/output/dvd/subpicture.h"

#include "base/bits.h"
#include "base/settings.h"
#include "video/output/video_output_settings.h"

namespace tolvane {
namespace {

constexpr size_t kLargestUnit = 53'220;

enum Command : uint8_t {
    kForcedStart = 0x00,
    kSetColors = 0x03,
    kSetContrast = 0x04,
    kSetArea = 0x05,
    kSetFieldOffsets = 0x06,
    kEndOfCommands = 0xFF,
};

void EncodeRow(BitWriter& bits, ByteSpan pixels)
{
    constexpr size_t kLongRun = 64;
    constexpr size_t kLongestRun = 255;
    while (!pixels.empty()) {
        const uint8_t value = pixels.front();
        const auto code = uint64_t(3 - (value & 3));
        auto run = size_t(std::ranges::find_if(pixels, [&](uint8_t other) { return other != value; }) - pixels.begin());
        // One code for the rest of the row replaces several: 720 equal pixels would otherwise take
        // runs of 255, 255 and 210.
        if (run == pixels.size() && run >= kLongRun) {
            bits.Bits(16, code); // a length of 0 fills the row
        } else {
            run = std::min(run, kLongestRun);
            // The leading zeros tell a decoder how long the code is. A run of 20 pixels of value 1
            // has colour code 2 and is written as 20 << 2 | 2 = 82 in 12 bits.
            bits.Bits(run < 4 ? 4 : run < 16 ? 8 : run < kLongRun ? 12 : 16, run << 2 | code);
        }
        pixels = pixels.subspan(run);
    }
    bits.AlignToByte();
}

// Gives the offset of the field. A row below the image repeats the last one.
size_t EncodeSubpictureField(ByteWriter& out, const LImageBuffer& image, const LRectangle& area, int field)
{
    const size_t offset = out.Size();
    BitWriter bits(out);
    for (int y = area.top + field; y < area.bottom; y += 2)
        EncodeRow(bits, {image.Row(std::min(y, image.GetHeight() - 1)) + area.left, size_t(area.Width())});
    return offset;
}

} // namespace

LRectangle GetSubtitleArea(LSize picture)
{
    const LRectangle band{0, GetSettingInt(kVideoOutputSection, "SubtitleStartY"), picture.width,
                          GetSettingInt(kVideoOutputSection, "SubtitleEndY", picture.height)};
    return band.Intersected(LRectangle::FromSize(picture));
}

LByteBuffer EncodeSubpictureUnit(const LImageBuffer& image, const LRectangle& wantedArea)
{
    LRectangle area = wantedArea.Intersected(image.GetBounds());
    if (!image.IsValid() || GetBitsPerPixel(image.GetPixelFormat()) != 8 || area.IsEmpty())
        return {};
    // Gives both fields the same number of rows, the top one starting on an even row: rows 101 to
    // 200 become 100 to 201.
    area.top -= area.top % 2;
    area.bottom += area.bottom % 2;

    ByteWriter out;
    out.Zeros(4); // the unit's size, and the offset of its commands
    const size_t topField = EncodeSubpictureField(out, image, area, 0);
    const size_t bottomField = EncodeSubpictureField(out, image, area, 1);

    const size_t commands = out.Size();
    out.U16Be(0);        // no delay
    out.U16Be(commands); // the last sequence names itself as the next
    out.U8(kForcedStart);
    out.U8(kSetColors);
    out.U16Be(0);
    out.U8(kSetContrast);
    out.U16Be(0);
    out.U8(kSetArea);
    // Two 12-bit coordinates share three bytes, and the second is inclusive: columns 0 to 719 give
    // 0x0002CF.
    out.U24Be(uint64_t(area.left << 12 | (area.right - 1)));
    out.U24Be(uint64_t(area.top << 12 | (area.bottom - 1)));
    out.U8(kSetFieldOffsets);
    out.U16Be(topField);
    out.U16Be(bottomField);
    out.U8(kEndOfCommands);
    out.Align(2, kEndOfCommands);

    out.PatchU16Be(0, out.Size());
    out.PatchU16Be(2, commands);
    // The limit lies below 65,536, so the 16-bit offsets written above hold in any unit that is
    // returned.
    return out.Size() <= kLargestUnit ? out.Take() : LByteBuffer();
}

} // namespace tolvane
