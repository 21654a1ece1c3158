/*
 * Writes an image as a BMP file with 24 bits per pixel, or 32 when it has alpha. The source is
 * used directly if it already has the pixel format chosen by the depth option; otherwise a
 * converted copy is made first. All sizes and offsets are computed from the header before any byte
 * goes out, so the file is written front to back in one pass: file header, info header, then rows
 * from the bottom up.
 */
#include "image/buffer/pixel_access.h"
#include "image/codecs/dib_header.h"
#include "image/codecs/image_codec.h"

#include <cmath>

namespace tolvane {
namespace {

using namespace dib;

constexpr uint32_t kFileHeaderSize = 14;

Argb OverBackground(Argb color, Argb background)
{
    const int alpha = AlphaOf(color);
    // The shift divides by 256 although the weights add up to 255, so opaque colours are returned
    // untouched below. At alpha 128, 200 over 100 gives 38300 >> 8 = 149.
    const auto mix = [&](auto channel) { return (channel(color) * alpha + channel(background) * (255 - alpha)) >> 8; };
    return alpha == 255 ? color : MakeRgb(mix(RedOf), mix(GreenOf), mix(BlueOf));
}

LImageBuffer MakeOpaqueCopy(const LImageBuffer& source, ImagePixelFormat format, Argb background)
{
    LImageBuffer copy(format, source.GetWidth(), source.GetHeight());
    copy.CopyMetricsFrom(source.GetFormat());
    std::vector<Argb> row(copy.GetWidth());
    for (int y = 0; y < copy.GetHeight(); ++y) {
        ReadPixelRow(source, y, row);
        // Sources in other formats become fully opaque in a Bgra copy and ignore the background.
        // Only a source that is already Bgra keeps its alpha, because it is never copied.
        for (Argb& color : row)
            color = format == ImagePixelFormat::Bgra ? color | kOpaqueBlack : OverBackground(color, background);
        WritePixelRow(copy, y, row);
    }
    return copy;
}

DibHeader MakeHeader(const LImageBuffer& image)
{
    // The header follows the image's format, not the depth option, so Rgb565 and Bgr24 both get 24
    // bits. The positive height means rows from the bottom up, which EncodeDib must match.
    const bool hasAlpha = image.GetPixelFormat() == ImagePixelFormat::Bgra;
    const int bits = hasAlpha ? 32 : 24;
    return {
        .size = hasAlpha ? kV5HeaderSize : kInfoHeaderSize,
        .width = image.GetWidth(),
        .height = image.GetHeight(),
        .bitsPerPixel = bits,
        .compression = hasAlpha ? Compression::BitFields : Compression::None,
        .imageSize = static_cast<uint32_t>(DibRowBytes(image.GetWidth(), bits) * image.GetHeight()),
        .resolutionX = static_cast<uint32_t>(std::llround(HorizontalResolutionForAspect(image.GetFormat()))),
        .resolutionY = image.GetFormat().resolutionY,
    };
}

TaskResult EncodeDib(LTaskContext& task, const LImageBuffer& image, const DibHeader& header, ByteWriter& out)
{
    ShowEncoding(task, "DIB");
    WriteDibHeader(out, header);
    if (header.size == kV5HeaderSize) {
        // Red, green, blue, alpha: the order in which the decoder reads them back.
        for (const uint32_t mask : {0x00FF0000U, 0x0000FF00U, 0x000000FFU, 0xFF000000U})
            out.U32Le(mask);
        out.U32Le(FourCc("sRGB"));
        out.Zeros(64); // end points, gamma, intent, profile
    }
    return VisitRows(task, image, RowOrder::BottomUp, [&](std::span<const Argb> row) {
        // The end of the row is fixed before writing it, then padded up to: 3 pixels at 24 bits
        // take 9 bytes and are filled to 12.
        const size_t end = out.Position() + DibRowBytes(row.size(), header.bitsPerPixel);
        WriteBgr(out, row, header.bitsPerPixel / 8);
        out.PadTo(end);
    });
}

} // namespace

TaskResult EncodeBmp(LTaskContext& task, const ImageEncodeRecord& record)
{
    // By BmpDepth. The 16-bit depth only reduces the colours: the file has 24 bits.
    constexpr ImagePixelFormat kFormats[] = {ImagePixelFormat::Rgb565, ImagePixelFormat::Bgr24, ImagePixelFormat::Bgra};
    ShowEncoding(task, "BMP");
    const auto depth = static_cast<size_t>(record.options.bmpDepth);
    if (depth >= std::size(kFormats))
        return TaskResult::Failed;

    const bool isUsableAsItIs = record.source.GetPixelFormat() == kFormats[depth];
    const LImageBuffer copy =
        isUsableAsItIs ? LImageBuffer() : MakeOpaqueCopy(record.source, kFormats[depth], record.options.bmpBackground);
    const LImageBuffer& image = isUsableAsItIs ? record.source : copy;
    // Also catches a copy that could not be made, before anything is written.
    if (!image.IsValid())
        return TaskResult::Failed;

    const DibHeader header = MakeHeader(image);
    ByteWriter& out = record.output;
    out.Text("BM");
    out.U32Le(kFileHeaderSize + header.size + header.imageSize);
    out.U32Le(0);
    // The pixels follow the headers directly, as there is no palette.
    out.U32Le(kFileHeaderSize + header.size);
    return EncodeDib(task, image, header, out);
}

} // namespace tolvane
