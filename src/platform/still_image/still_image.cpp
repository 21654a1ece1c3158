/*
 * Chooses a library for a picture by its first bytes, and holds the size check and pixel copy that
 * the readers share. Clear signatures are tried first and their reader's answer is final. What
 * remains may be TIFF or camera raw, where a second reader gets a turn if the first calls the file
 * damaged.
 */
#include "platform/still_image/still_image.h"

#include "base/system_info.h"
#include "platform/still_image/backends.h"

namespace tolvane {
namespace {

// The bytes need not come first: in WebP, "RIFF" and a length precede them, hence the offset of 8.
struct Signature {
    size_t offset;
    std::string_view bytes;
    const char* format;
};

// Named one by one, so that no other plug-in of Qt ever sees a file.
constexpr Signature kQtFormats[] = {
    {0, "\xFF\xD8\xFF", "jpeg"}, {0, "\x89PNG", "png"}, {0, "GIF8", "gif"}, {8, "WEBP", "webp"}, {0, "BM", "bmp"}};

bool HasSignature(ByteSpan file, size_t offset, std::string_view bytes)
{
    // The size check keeps subspan within the file; a file that ends inside the signature simply
    // does not match.
    return file.size() >= offset && AsText(file.subspan(offset)).starts_with(bytes);
}

} // namespace

std::optional<StillImageFailure> still_image::CheckSize(int64_t width, int64_t height, ByteSpan file)
{
    constexpr int64_t kAlwaysPlausible = int64_t{1} << 24; // a blank page takes next to no bytes
    constexpr int64_t kMostPixelsPerByte = 8 * 1032;       // deflate at its best, over one bit a pixel
    constexpr int64_t kMostPixels = int64_t{1} << 28;
    // Up to 2032 bytes, a file may claim 2^24 pixels, such as 4096 x 4096; one of 10000 bytes may
    // claim 82560000.
    if (width <= 0 || height <= 0 ||
        width * height > std::max(int64_t(file.size()) * kMostPixelsPerByte, kAlwaysPlausible))
        return StillImageFailure::Damaged;
    if (width * height > kMostPixels || !CanAllocate(width * height * 8)) // the library's copy and ours
        return StillImageFailure::TooLarge;
    return std::nullopt;
}

void still_image::SwapRedAndBlue(uint8_t* to, size_t toBytes, const uint8_t* from, size_t fromBytes, int width)
{
    // The buffers must not overlap, since to[0] is written before from[0] is read.
    for (int x = 0; x < width; ++x, to += toBytes, from += fromBytes) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        if (toBytes == 4)
            to[3] = fromBytes == 4 ? from[3] : 0xFF;
    }
}

StillImageRead ReadStillImage(LTaskContext& task, const StillImageReadRequest& request)
{
    for (const Signature& signature : kQtFormats) {
        if (HasSignature(request.file, signature.offset, signature.bytes))
            return still_image::ReadWithQt(request, signature.format);
    }
    if (still_image::IsHeif(request.file))
        return still_image::ReadHeif(request);

    // Many camera raw formats are built on TIFF and start alike, so the caller's expectation
    // settles which reader goes first.
    const bool mayBeTiff = HasSignature(request.file, 0, "II") || HasSignature(request.file, 0, "MM");
    StillImageRead read;
    if (mayBeTiff && !request.expectCameraRaw)
        read = still_image::ReadWithQt(request, "tiff");
    // An untouched result has to count as damaged too, or files that are not TIFF would never get
    // here.
    if (!read && read.failure == StillImageFailure::Damaged)
        read = still_image::ReadCameraRaw(task, request);
    // A cancelled development also looks like damage, and must not start another reader.
    if (!read && read.failure == StillImageFailure::Damaged && mayBeTiff && request.expectCameraRaw &&
        !task.IsCancelled())
        read = still_image::ReadWithQt(request, "tiff");
    return read;
}

LByteBuffer WriteStillImage(const StillImageWriteRequest& request)
{
    return request.kind == StillImageKind::Heif ? still_image::WriteHeif(request) : still_image::WriteWithQt(request);
}

} // namespace tolvane
