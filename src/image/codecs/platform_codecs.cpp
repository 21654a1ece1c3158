// JPEG, PNG, TIFF and HEIF, through the system's libraries.
#include "image/buffer/alpha.h"
#include "image/buffer/convert.h"
#include "image/codecs/image_codec.h"
#include "platform/still_image/still_image.h"

namespace tolvane {
namespace {

constexpr int kBestQuality = 100;

// Adding 0.5 rounds to the nearest whole number: 72 dpi gives 2834.65, stored as 2835.
uint32_t ToPixelsPerMetre(int dpi)
{
    constexpr double kInchesPerMetre = 39.3701;
    return static_cast<uint32_t>(dpi * kInchesPerMetre + 0.5);
}

// Hands the system's writer Bgra pixels, or flattened ones, and appends the finished file to the
// output. An empty file means that the writer failed.
TaskResult EncodeImageIO(const ImageEncodeRecord& record, StillImageKind kind, int quality = kBestQuality)
{
    const ImageEncodeOptions& options = record.options;
    // Only PNG and TIFF honour keepAlpha; for the other kinds the option is ignored.
    const bool flatten = !options.keepAlpha && (kind == StillImageKind::Png || kind == StillImageKind::Tiff);
    // A Bgra source that needs no flattening is passed on without a copy.
    const bool isUsableAsItIs = !flatten && record.source.GetPixelFormat() == ImagePixelFormat::Bgra;
    LImageBuffer converted;
    if (flatten)
        FlattenAlpha(record.source, converted, options.alphaBackground);
    else if (!isUsableAsItIs)
        converted = ConvertImageTo(record.source, ImagePixelFormat::Bgra);
    const LImageBuffer& image = isUsableAsItIs ? record.source : converted;
    if (!image.IsValid())
        return TaskResult::Failed;

    // Whether there is alpha is asked of the source, not of the converted image: Bgra has an alpha
    // channel even when it was made from a Bgr24 source. The resolution passed on is the
    // horizontal one.
    const LByteBuffer file = WriteStillImage({
        .kind = kind,
        .pixels = {image.GetData(), image.GetStride(), image.GetWidth(), image.GetHeight()},
        .hasAlpha = !flatten && HasAlphaChannel(record.source.GetPixelFormat()),
        .quality = std::clamp(quality, 0, kBestQuality),
        .pixelsPerMetre = image.GetFormat().resolutionX,
    });
    record.output.Bytes(file);
    return file.empty() ? TaskResult::Failed : TaskResult::Done;
}

// JPEG markers (ITU T.81, table B.1).
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
// The restart markers stand alone within coded data, with no length after them.
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;

// The progressive frames: Huffman or arithmetic coding, each plain or differential.
bool IsProgressiveFrame(uint8_t marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// A progressive picture is decoded again with each scan; one of a handful of scans repeated thousands of times
// takes minutes. Real files have at most a few dozen.
constexpr int kMostProgressiveScans = 100;

// False for a progressive JPEG file of more scans than that. Other files are left for the decoder to judge.
bool HasBoundedScans(ByteSpan file)
{
    // Walks over the file with a reader of its own, so the caller's input stays where it was for
    // the real decode.
    ByteReader in(file);
    if (in.U8() != 0xFF || in.U8() != kStartOfImage)
        return true;
    bool progressive = false;
    int scans = 0;
    while (in.Ok() && !in.AtEnd()) {
        if (in.U8() != 0xFF)
            continue; // entropy-coded data, or padding
        uint8_t marker = in.U8();
        // Any number of 0xFF bytes may come before a marker's code.
        while (marker == 0xFF && in.Ok())
            marker = in.U8();
        // Neither of these is followed by a length. Reading one here would skip coded data and
        // could miss later scans.
        if (marker == 0 || (marker >= kFirstRestart && marker <= kLastRestart))
            continue; // a stuffed byte in coded data
        if (marker == kEndOfImage)
            break;
        progressive = progressive || IsProgressiveFrame(marker);
        // Scans count only once a progressive frame has been seen. The hundredth is still accepted
        // and the next one is refused.
        if (marker == kStartOfScan && progressive && ++scans > kMostProgressiveScans)
            return false;
        const uint16_t length = in.U16Be();
        // The length includes its own two bytes, so a segment of length 12 has 10 more to skip.
        // Jumping over segments also keeps the markers of an embedded thumbnail from being
        // counted. After a scan's header the coded data follows, which the loop passes byte by
        // byte.
        in.Bytes(length >= 2 ? length - 2 : 0);
    }
    return true;
}

} // namespace

TaskResult DecodeImageIO(LTaskContext& task, ImageDecodeRecord& record, bool expectCameraRaw)
{
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    LImageBuffer& image = record.output;
    // Called back with the picture's size, so that the pixels are decoded straight into the output
    // image.
    const auto allocate = [&](int width, int height) {
        image.Allocate({ImagePixelFormat::Bgra, width, height});
        return BgraRows<uint8_t>{image.GetWritableData(), image.GetStride(), width, height};
    };
    const StillImageRead read = ReadStillImage(task, {record.input.Rest(), expectCameraRaw, allocate});
    // Comes before the test of the result, so that a read which was stopped is reported as
    // cancelled, whatever it returned.
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    if (!read) {
        // Lets LoadImageFromFile tell its caller that memory, not the file, was the reason.
        record.tooLarge = read.failure == StillImageFailure::TooLarge;
        return TaskResult::Failed;
    }
    image.SetResolution(ToPixelsPerMetre(read.info->dpiX), ToPixelsPerMetre(read.info->dpiY));
    record.sourceBitDepth = read.info->bitsPerPixel;
    return TaskResult::Done;
}

TaskResult DecodeHeif(LTaskContext& task, ImageDecodeRecord& record)
{
    return DecodeImageIO(task, record);
}

TaskResult DecodeJpeg(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "JPEG");
    // The scans are counted first, because the cost of a file with too many arises in the decoder
    // itself.
    return HasBoundedScans(record.input.Rest()) ? DecodeImageIO(task, record) : TaskResult::Failed;
}

TaskResult DecodePng(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "PNG");
    return DecodeImageIO(task, record);
}

// A TIFF file that was read only in part may still have filled the picture, so a cancelled decode counts as failed.
TaskResult DecodeTiff(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "TIFF");
    return DecodeImageIO(task, record) == TaskResult::Done ? TaskResult::Done : TaskResult::Failed;
}

TaskResult EncodeHeif(LTaskContext& task, const ImageEncodeRecord& record)
{
    task.SetStatusText("Encoding HEIF");
    const LImageQuality quality = record.options.heifQuality;
    // With `best` set, the number beside it is ignored, so the default of 90 does not hold the
    // quality down.
    return EncodeImageIO(record, StillImageKind::Heif, quality.best ? kBestQuality : quality.quality);
}

TaskResult EncodeJpeg(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "JPEG");
    return EncodeImageIO(record, StillImageKind::Jpeg, record.options.jpegQuality);
}

TaskResult EncodePng(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "PNG");
    // No quality is passed for PNG, nor for TIFF below, so both go to the writer with 100.
    return EncodeImageIO(record, StillImageKind::Png);
}

TaskResult EncodeTiff(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "TIFF");
    return EncodeImageIO(record, StillImageKind::Tiff);
}

} // namespace tolvane
