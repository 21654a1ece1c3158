/*
 * Finds a codec for an image type and runs it on bytes held in memory. A load checks the type,
 * reads the whole file under a shared lock, then decodes; a save encodes into memory and writes
 * the target only once that has succeeded. The file functions and the memory functions meet in
 * DecodeImageStream and EncodeImageStream, so both get the same checks. On the decoding side a
 * source bit depth of 0 stands for failure, which is what the silent functions return.
 */
#include "image/codecs/image_file.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system_info.h"
#include "image/buffer/convert.h"
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

using Type = ImageFileType;

constexpr size_t kShownNameLength = 40;
constexpr double kReadingShare = 0.1; // of a load's progress

// A null function means that the type cannot be read, or cannot be written.
struct Codec {
    Type type;
    TaskResult (*decode)(LTaskContext&, ImageDecodeRecord&);
    TaskResult (*encode)(LTaskContext&, const ImageEncodeRecord&);
};

// The four PNM types share one codec. Camera raw types have no row, because FindCodec answers for
// them.
constexpr Codec kCodecs[] = {
    {Type::Bmp, DecodeBmp, EncodeBmp},    {Type::Heif, DecodeHeif, EncodeHeif}, {Type::Ico, DecodeIco, EncodeIco},
    {Type::Jpeg, DecodeJpeg, EncodeJpeg}, {Type::Pcx, DecodePcx, EncodePcx},    {Type::Png, DecodePng, EncodePng},
    {Type::Pnm, DecodePnm, EncodePnm},    {Type::Pbm, DecodePnm, EncodePnm},    {Type::Pgm, DecodePnm, EncodePnm},
    {Type::Ppm, DecodePnm, EncodePnm},    {Type::Psd, DecodePsd, EncodePsd},    {Type::SunRaster, DecodeRas, EncodeRas},
    {Type::Svg, nullptr, EncodeSvg},      {Type::Tga, DecodeTga, EncodeTga},    {Type::Tiff, DecodeTiff, EncodeTiff},
    {Type::Wbmp, DecodeWbmp, EncodeWbmp},
};

// Always returns a codec, so callers test the function they need for null. A type without a row
// gets DecodeRaw if it is a camera raw type, and otherwise null both ways, as Unknown does.
Codec FindCodec(Type type)
{
    for (const Codec& codec : kCodecs) {
        if (codec.type == type)
            return codec;
    }
    return {type, IsCameraRawType(type) ? DecodeRaw : nullptr, nullptr};
}

TaskResult DecodeImageStream(LTaskContext& task, Type type, ImageDecodeRecord& record)
{
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    const auto decode = FindCodec(type).decode;
    TaskResult result = decode ? decode(task, record) : TaskResult::Failed;
    if (result == TaskResult::Done && !record.output.IsValid())
        result = TaskResult::Failed; // a decoder that found nothing to show
    // A decoder may set the depth before it fails, as DecodePcx does ahead of its rows. Left
    // standing, it would make LoadImageFile and DecodeImageMemory report success.
    if (result != TaskResult::Done)
        record.sourceBitDepth = 0;
    // Only a failure gets a message; a cancelled decode passes through as it is.
    return result == TaskResult::Failed ? task.ErrorF("The image could not be loaded.") : result;
}

TaskResult EncodeImageStream(LTaskContext& task, Type type, const ImageEncodeRecord& record)
{
    const auto encode = FindCodec(type).encode;
    if (!encode || !record.source.IsValid())
        return TaskResult::Failed;

    TaskResult result = TaskResult::Failed;
    // Packed RGB sources go to the encoder uncopied and others are converted to Bgra first, so an
    // encoder has only packed RGB to handle. If the conversion fails, the result stays Failed.
    if (IsPackedRgbFormat(record.source.GetPixelFormat()))
        result = encode(task, record);
    else if (const LImageBuffer colors = ConvertImageTo(record.source, ImagePixelFormat::Bgra); colors.IsValid())
        result = encode(task, {colors, record.options, record.output});
    return result == TaskResult::Failed ? task.ErrorF("The image could not be saved") : result;
}

TaskResult CheckType(LTaskContext& task, Type type, const ImageTypeFilter& filter, ImageAccess access)
{
    if (type == Type::Unknown)
        return task.ErrorF("The file type is not recognized.");
    // An empty filter accepts every known type. It has to be tested first, since calling an empty
    // std::function throws.
    if (filter && !filter(type, access))
        return task.ErrorF("The file format is not supported.");
    return TaskResult::Done;
}

// The shared lock keeps out a program that is still writing the file. `tooLarge` is set for one that there is no
// memory to read into.
std::optional<LByteBuffer> ReadLocked(const std::string& path, int lockTimeoutMs, bool& tooLarge)
{
    LBufferedFileReader file(path);
    if (!file.IsOpen() || !LockFileWithRetry(file.GetDescriptor(), LockKind::Shared, lockTimeoutMs))
        return {};
    // The size is taken under the lock, when a writer that honours it can no longer change it, and
    // is checked before the buffer is requested.
    tooLarge = !CanAllocate(file.Size());
    if (tooLarge)
        return {};
    LByteBuffer bytes = file.ReadBytes(file.Size());
    // A read that broke off partway is dropped as a whole, so no decoder sees a cut-off file.
    if (file.Error() != 0)
        return {};
    return bytes;
}

// The bytes that a file of the type has at the given offset. Several rows for one type are
// alternatives.
struct Signature {
    Type type;
    size_t offset;
    std::string_view bytes;
};

// The icon's mark starts with a zero byte, so its length is given; taken as a plain literal it
// would be empty and match every file.
constexpr Signature kSignatures[] = {
    {Type::Bmp, 0, "BM"},
    {Type::Jpeg, 0, "\xFF\xD8\xFF"},
    {Type::Png, 0, "\x89PNG\r\n\x1A\n"},
    {Type::Tiff, 0, "II*\0"},
    {Type::Tiff, 0, "MM\0*"},
    {Type::Psd, 0, "8BPS"},
    {Type::SunRaster, 0, "\x59\xA6\x6A\x95"},
    {Type::Ico, 0, std::string_view("\0\0\1\0", 4)},
    {Type::Pcx, 0, "\x0A"},
    {Type::Heif, 4, "ftyp"},
    {Type::Pnm, 0, "P"},
    {Type::Pbm, 0, "P"},
    {Type::Pgm, 0, "P"},
    {Type::Ppm, 0, "P"},
};

// Must cover offset plus length of every row above: PNG needs 0 + 8 bytes and HEIF 4 + 4.
constexpr size_t kLongestSignature = 8;

} // namespace

bool IsImageFile(const std::string& path)
{
    const Type type = GetImageTypeFromExtension(path);
    if (type == Type::Unknown || !FindCodec(type).decode)
        return false;
    const LByteBuffer start = LBufferedFileReader(path).ReadBytes(kLongestSignature);
    const std::string_view text = AsText(start);
    bool hasSignature = false;
    for (const Signature& signature : kSignatures) {
        if (signature.type != type)
            continue;
        // Set even when the bytes differ, so that a type with a mark is refused on a mismatch
        // instead of being decoded below.
        hasSignature = true;
        // substr throws when the offset lies past the end, as for a file of 3 bytes tested for
        // HEIF's mark at 4, so the length is compared first.
        if (text.size() >= signature.offset && text.substr(signature.offset).starts_with(signature.bytes))
            return true;
    }
    LImageBuffer image;
    return !hasSignature && !start.empty() && LoadImageFile(image, path) != 0;
}

TaskResult LoadImageFromFile(LTaskContext& task, LImageBuffer& image, ImageLoadRequest& request)
{
    // Cleared before any return, so that a request used twice does not keep the results of its
    // first load.
    request.sourceBitDepth = 0;
    request.tooLarge = false;
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    task.SetStatusText(FormatString("Loading %s", ShortenWithEllipsis(GetFileName(request.path), kShownNameLength)));
    if (!FileExists(request.path))
        return task.ErrorF("The file could not be found.");
    const Type type = GetImageTypeFromExtension(request.path);
    if (CheckType(task, type, request.filter, ImageAccess::Read) != TaskResult::Done)
        return TaskResult::Failed;

    const std::optional<LByteBuffer> bytes = ReadLocked(request.path, request.lockTimeoutMs, request.tooLarge);
    if (!bytes)
        return task.ErrorF("The file could not be opened.");
    task.SetProgress(kReadingShare);

    // The decoder's own 0 to 1 is mapped onto what reading left over: half decoded shows as 0.1 +
    // 0.5 * 0.9 = 0.55.
    LSubTaskContext decoding(task, kReadingShare, 1 - kReadingShare);
    ImageDecodeRecord record{ByteReader(*bytes), image};
    const TaskResult result = DecodeImageStream(decoding, type, record);
    request.sourceBitDepth = record.sourceBitDepth;
    // A cancelled load never counts as too large. A file too large to read has already returned
    // above, with the flag set by ReadLocked.
    request.tooLarge = result == TaskResult::Failed && record.tooLarge;
    return result;
}

TaskResult SaveImageToFile(LTaskContext& task, const LImageBuffer& image, const ImageSaveRequest& request)
{
    task.SetStatusText(FormatString("Saving %s", GetFileName(request.path)));
    const Type type = GetImageTypeFromExtension(request.path);
    if (CheckType(task, type, request.filter, ImageAccess::Write) != TaskResult::Done)
        return TaskResult::Failed;

    LSubTaskContext encoding(task, 0, 1);
    ByteWriter bytes;
    // Nothing has touched the target yet, so a failed or cancelled encode leaves an existing file
    // as it was.
    if (const TaskResult result = EncodeImageStream(encoding, type, {image, request.options, bytes});
        result != TaskResult::Done)
        return result;
    return WriteWholeFile(request.path, bytes.Data()) ? TaskResult::Done : task.ErrorF("File could not be written.");
}

int LoadImageFile(LImageBuffer& image, const std::string& path, int lockTimeoutMs)
{
    LSilentTaskContext task;
    ImageLoadRequest request{path, lockTimeoutMs};
    // The result can be dropped because the depth is 0 unless the load was Done.
    LoadImageFromFile(task, image, request);
    return request.sourceBitDepth;
}

int DecodeImageMemory(LImageBuffer& image, std::span<const uint8_t> data, ImageFileType type)
{
    LSilentTaskContext task;
    ImageDecodeRecord record{ByteReader(data), image};
    DecodeImageStream(task, type, record);
    return record.sourceBitDepth;
}

bool SaveImageFile(const LImageBuffer& image, const std::string& path, const ImageEncodeOptions& options)
{
    LSilentTaskContext task;
    return SaveImageToFile(task, image, {path, options}) == TaskResult::Done;
}

std::vector<uint8_t> EncodeImageToMemory(const LImageBuffer& image, ImageFileType type,
                                         const ImageEncodeOptions& options)
{
    LSilentTaskContext task;
    ByteWriter bytes;
    // Bytes written before a failure are thrown away, so the caller never gets part of a file.
    return EncodeImageStream(task, type, {image, options, bytes}) == TaskResult::Done ? bytes.Take() : LByteBuffer{};
}

} // namespace tolvane
