// What all image codecs share. A codec works on a whole file in memory, and reports no errors of its own.
#pragma once

#include "base/bytes.h"
#include "image/buffer/image_buffer.h"
#include "image/codecs/image_encode_options.h"

#include <functional>

namespace tolvane {

struct ImageDecodeRecord {
    ByteReader input;
    LImageBuffer& output;
    int sourceBitDepth = 0;
    bool tooLarge = false; // set by a decoder that failed for want of memory, not for damage
};

struct ImageEncodeRecord {
    const LImageBuffer& source; // valid, in a packed RGB format
    const ImageEncodeOptions& options;
    ByteWriter& output;
};

TaskResult DecodeBmp(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeHeif(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeIco(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeJpeg(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodePcx(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodePng(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodePnm(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodePsd(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeRas(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeRaw(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeTga(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeTiff(LTaskContext& task, ImageDecodeRecord& record);
TaskResult DecodeWbmp(LTaskContext& task, ImageDecodeRecord& record);

TaskResult EncodeBmp(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeHeif(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeIco(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeJpeg(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodePcx(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodePng(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodePnm(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodePsd(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeRas(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeSvg(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeTga(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeTiff(LTaskContext& task, const ImageEncodeRecord& record);
TaskResult EncodeWbmp(LTaskContext& task, const ImageEncodeRecord& record);

// Whatever the system's libraries read, into Bgra.
TaskResult DecodeImageIO(LTaskContext& task, ImageDecodeRecord& record, bool expectCameraRaw = false);

inline constexpr double kMetresPerInch = 0.0254;

void ShowDecoding(LTaskContext& task, std::string_view typeName);
void ShowEncoding(LTaskContext& task, std::string_view typeName);

// Allocates for the size that a header claims, unless the rest of the input is too short for it: a row takes at least
// `leastRowBytes` there, however well it is compressed. So a few damaged bytes never cost gigabytes.
bool AllocateOutput(ImageDecodeRecord& record, ImagePixelFormat format, int64_t width, int64_t height,
                    double leastRowBytes);

// Calls `step` for 0 to count - 1, with progress and a cancel check at every hundredth. False from it is a failure.
TaskResult ForEachRow(LTaskContext& task, int64_t count, const std::function<bool(int)>& step);

enum class RowOrder { TopDown, BottomUp };

// The same over the rows of an image as colours, in the order of the file.
TaskResult DecodeRows(LTaskContext& task, LImageBuffer& image, RowOrder order,
                      const std::function<bool(std::span<Argb>)>& read);
TaskResult VisitRows(LTaskContext& task, const LImageBuffer& image, RowOrder order,
                     const std::function<void(std::span<const Argb>)>& write);

// Sample `x` of a row packed from the most significant bit, with 1, 4 or 8 bits a sample.
inline size_t PackedSample(ByteSpan row, size_t x, int bits)
{
    return row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
}

// Sets bit `x` of such a row.
inline void SetPackedBit(MutableByteSpan row, size_t x)
{
    row[x / 8] |= 0x80 >> x % 8;
}

// False when an index lies outside the palette.
bool ExpandIndices(std::span<Argb> colors, ByteSpan row, int bits, std::span<const Argb> palette);

// From and to rows of B, G, R (3 bytes a pixel) or B, G, R, A (4).
void ExpandBgr(std::span<Argb> colors, ByteSpan row, size_t bytesPerPixel);
void WriteBgr(ByteWriter& out, std::span<const Argb> colors, size_t bytesPerPixel);

constexpr Argb Grey(uint32_t level)
{
    return MakeRgb(level, level, level);
}

// Many writers of 32-bit pixels leave the fourth byte 0 throughout, and do not mean "invisible".
void MakeOpaqueIfAlphaIsUnused(LImageBuffer& image);

// Where a file has no pixel aspect, the two resolutions carry it.
double HorizontalResolutionForAspect(const LImageFormat& format);

} // namespace tolvane
