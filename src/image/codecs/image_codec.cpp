/*
 * Common ground for the codecs: the check of a claimed size before memory is taken, the loop over
 * rows, and conversions between packed rows and colours. A decoder reads its header, calls
 * AllocateOutput, then lets DecodeRows fill the image from a callback; an encoder gets its rows
 * from VisitRows. Both row functions run on ForEachRow, which brings progress and cancelling, and
 * both reuse one row buffer throughout.
 */
#include "image/codecs/image_codec.h"

#include "base/system_info.h"
#include "image/buffer/pixel_access.h"
#include "image/buffer/pixel_traits.h"

#include <climits>

namespace tolvane {

void ShowDecoding(LTaskContext& task, std::string_view typeName)
{
    task.SetStatusText(FormatString("Decoding %s image", typeName));
}

void ShowEncoding(LTaskContext& task, std::string_view typeName)
{
    task.SetStatusText(FormatString("Encoding %s image", typeName));
}

// Call it once the input stands at the pixel data, since it compares against what remains. At 20
// bytes a row, 1000 rows need 20000 bytes there. The sides come as 64-bit values, so the range
// check sees them before they are cut to int.
bool AllocateOutput(ImageDecodeRecord& record, ImagePixelFormat format, int64_t width, int64_t height,
                    double leastRowBytes)
{
    if (!record.input.Ok() || width < 1 || width > INT_MAX || height < 1 || height > INT_MAX ||
        leastRowBytes * double(height) > double(record.input.Remaining()))
        return false;
    // The file can hold such a picture, so from here on a failure is for want of memory. A decoder also takes a row
    // of colours, and one of the file's samples, beside the picture.
    const LImageFormat wanted{format, static_cast<int>(width), static_cast<int>(height)};
    // Two rows at 4 bytes a pixel: 8000 bytes for a width of 1000.
    const uint64_t rows = 2 * sizeof(Argb) * uint64_t(width);
    // The order matters: allocation is only tried once the size is known to be representable and
    // the memory available.
    record.tooLarge = wanted.GetRequiredSize() == 0 || !CanAllocate(wanted.GetRequiredSize64() + rows) ||
                      !record.output.Allocate(wanted);
    return !record.tooLarge;
}

TaskResult ForEachRow(LTaskContext& task, int64_t count, const std::function<bool(int)>& step)
{
    // 250 rows give an interval of 3, and up to 100 rows give 1. A count of 0 gives 0, but then
    // the loop that divides by it never runs.
    const int64_t interval = DivideRoundingUp(count, 100);
    for (int row = 0; row < count; ++row) {
        if (row % interval == 0) {
            if (task.IsCancelled())
                return TaskResult::Cancelled;
            task.SetProgress(double(row) / double(count));
        }
        if (!step(row))
            return TaskResult::Failed;
    }
    task.SetProgress(1);
    return TaskResult::Done;
}

TaskResult DecodeRows(LTaskContext& task, LImageBuffer& image, RowOrder order,
                      const std::function<bool(std::span<Argb>)>& read)
{
    // The buffer still holds the previous row when `read` is called, so the callback has to set
    // every colour.
    std::vector<Argb> colors(image.GetWidth());
    return ForEachRow(task, image.GetHeight(), [&](int row) {
        if (!read(colors))
            return false;
        // Bottom up, the first row read of a picture 10 high goes to row 9.
        WritePixelRow(image, order == RowOrder::TopDown ? row : image.GetHeight() - 1 - row, colors);
        return true;
    });
}

// The callback cannot fail, so the result is either Done or Cancelled. The span is overwritten by
// the next row; a callback must copy what it wants to keep.
TaskResult VisitRows(LTaskContext& task, const LImageBuffer& image, RowOrder order,
                     const std::function<void(std::span<const Argb>)>& write)
{
    std::vector<Argb> colors(image.GetWidth());
    return ForEachRow(task, image.GetHeight(), [&](int row) {
        ReadPixelRow(image, order == RowOrder::TopDown ? row : image.GetHeight() - 1 - row, colors);
        write(colors);
        return true;
    });
}

bool ExpandIndices(std::span<Argb> colors, ByteSpan row, int bits, std::span<const Argb> palette)
{
    for (size_t x = 0; x < colors.size(); ++x) {
        const size_t index = PackedSample(row, x, bits);
        // On a bad index the colours to its left are already set, so the row is partly new.
        if (index >= palette.size())
            return false;
        colors[x] = palette[index];
    }
    return true;
}

// Any size but 4 is taken as 3. The conversion gets bare pointers, so the row must hold at least
// colors.size() times bytesPerPixel bytes.
void ExpandBgr(std::span<Argb> colors, ByteSpan row, size_t bytesPerPixel)
{
    using namespace pixel;
    const auto convert = bytesPerPixel == 4 ? ConvertRow<Bgra, Bgra> : ConvertRow<Bgra, Bgr24>;
    convert(WritableBytesOf(colors).data(), row.data(), colors.size());
}

// Claims exactly the pixels' bytes; a format that pads its rows has to add the padding itself.
void WriteBgr(ByteWriter& out, std::span<const Argb> colors, size_t bytesPerPixel)
{
    using namespace pixel;
    const auto convert = bytesPerPixel == 4 ? ConvertRow<Bgra, Bgra> : ConvertRow<Bgr24, Bgra>;
    convert(out.Claim(colors.size() * bytesPerPixel).data(), BytesOf(colors).data(), colors.size());
}

void MakeOpaqueIfAlphaIsUnused(LImageBuffer& image)
{
    constexpr size_t kAlphaAt = 3;
    if (image.GetPixelFormat() != ImagePixelFormat::Bgra)
        return;
    // Two passes, because a single nonzero alpha anywhere proves the channel is in use and must
    // leave the whole image untouched.
    const ImagePlane plane = image.GetWritablePlane(0);
    for (int y = 0; y < plane.rows; ++y) {
        for (size_t at = kAlphaAt; at < plane.rowBytes; at += 4) {
            if (plane.Row(y)[at] != 0)
                return;
        }
    }
    for (int y = 0; y < plane.rows; ++y) {
        for (size_t at = kAlphaAt; at < plane.rowBytes; at += 4)
            plane.Row(y)[at] = 0xFF;
    }
}

// A vertical resolution of 72 with an aspect of 2 gives 36. Without a positive aspect the stored
// horizontal resolution is returned, which also avoids dividing by zero.
double HorizontalResolutionForAspect(const LImageFormat& format)
{
    const double aspect = format.pixelAspect.ToDouble();
    return aspect > 0 ? format.resolutionY / aspect : format.resolutionX;
}

} // namespace tolvane
