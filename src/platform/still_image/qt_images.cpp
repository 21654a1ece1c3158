#include "platform/still_image/backends.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstring>
#include <mutex>

namespace tolvane::still_image {
namespace {

// A QImage starts with the screen's resolution and cannot be given 0. Its readers and writers pass over this one.
constexpr int kNoResolution = -1;
constexpr int kAllocationLimitMiB = 2048; // CheckSize is the real limit
constexpr int kTiffLzw = 1;

int ToDpi(int pixelsPerMetre)
{
    return pixelsPerMetre > 0 ? static_cast<int>(std::lround(pixelsPerMetre * 0.0254)) : 0;
}

int BitsPerPixel(const QImage& image)
{
    const bool isPadded = image.depth() >= 32 && !image.hasAlphaChannel();
    return isPadded ? image.depth() / 4 * 3 : image.depth();
}

// libtiff multiplies straight alpha into the colours, which loses them where it is low. Alpha that is marked
// "unspecified" it leaves alone, and Qt takes that as straight. TIFF 6.0, sections 2 and 8.
void HideStraightAlphaFromLibtiff(QByteArray& bytes, ByteSpan tiff)
{
    constexpr uint64_t kVersion = 42;
    constexpr uint64_t kSamplesPerPixel = 277;
    constexpr uint64_t kExtraSamples = 338;
    constexpr uint64_t kStraightAlpha = 2;
    ByteReader in(tiff);
    const bool isBigEndian = in.Text(2) == "MM";
    const auto read = [&](size_t size) { return isBigEndian ? in.BigEndian(size) : in.LittleEndian(size); };
    if (read(2) != kVersion)
        return;
    in.Seek(read(4));
    uint64_t samples = 0;
    for (uint64_t fields = read(2); fields > 0 && in.Ok(); --fields) {
        const uint64_t tag = read(2);
        in.Skip(6); // type, count
        const size_t valueAt = in.Position();
        const uint64_t value = read(2);
        in.Skip(2);
        if (tag == kSamplesPerPixel)
            samples = value;
        else if (tag == kExtraSamples && value == kStraightAlpha && samples == 4)
            std::fill_n(bytes.data() + valueAt, 2, 0); // in a copy
    }
}

// JFIF 1.02: the unit 0 with densities of 1 says "square pixels of no known size".
void ClearJfifDensity(LByteBuffer& jpeg)
{
    constexpr size_t kIdentifierAt = 6;
    constexpr size_t kUnitAt = 13;
    constexpr uint8_t kNoDensity[] = {0, 0, 1, 0, 1};
    if (jpeg.size() > kUnitAt + sizeof kNoDensity && AsText(jpeg).substr(kIdentifierAt).starts_with("JFIF"))
        std::memcpy(&jpeg[kUnitAt], kNoDensity, sizeof kNoDensity);
}

} // namespace

StillImageRead ReadWithQt(const StillImageReadRequest& request, const char* format)
{
    static std::once_flag limitIsSet;
    std::call_once(limitIsSet, QImageReader::setAllocationLimit, kAllocationLimitMiB);
    RouteLibraryMessages();

    QByteArray bytes = QByteArray::fromRawData(AsText(request.file).data(), qsizetype(request.file.size()));
    if (std::string_view(format) == "tiff")
        HideStraightAlphaFromLibtiff(bytes, request.file);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true); // upright, as HEIF and camera raw pictures come
    const QSize size = reader.size();
    if (const auto failure = CheckSize(size.width(), size.height(), request.file))
        return *failure;

    // The reader fills an image that already has the right shape, and changes its resolution only if the file has one.
    QImage image(size, reader.imageFormat());
    if (image.isNull() && reader.imageFormat() != QImage::Format_Invalid)
        return StillImageFailure::TooLarge;
    image.setDotsPerMeterX(kNoResolution);
    image.setDotsPerMeterY(kNoResolution);
    const uchar* const prepared = image.constBits();
    if (!reader.read(&image))
        return {};
    StillImageInfo info{BitsPerPixel(image), ToDpi(image.dotsPerMeterX()), ToDpi(image.dotsPerMeterY())};
    if (image.constBits() != prepared && image.dotsPerMeterX() == QImage(1, 1, QImage::Format_Mono).dotsPerMeterX())
        info.dpiX = info.dpiY = 0;

    if (image.format() != QImage::Format_RGB32) // whose spare byte is 255 already
        image.convertTo(QImage::Format_ARGB32);
    const BgraRows<uint8_t> rows = request.allocate(image.width(), image.height());
    if (image.isNull() || !rows.data)
        return StillImageFailure::TooLarge;
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(rows.Row(y), image.constScanLine(y), size_t{4} * rows.width);
    return info;
}

LByteBuffer WriteWithQt(const StillImageWriteRequest& request)
{
    RouteLibraryMessages();
    const BgraRows<const uint8_t>& rows = request.pixels;
    const bool isJpeg = request.kind == StillImageKind::Jpeg;
    QImage image(rows.data, rows.width, rows.height, qsizetype(rows.stride), QImage::Format_ARGB32);
    if (isJpeg || !request.hasAlpha)
        image.convertTo(QImage::Format_RGB32);
    const int resolution = request.pixelsPerMetre > 0 ? static_cast<int>(request.pixelsPerMetre) : kNoResolution;
    image.setDotsPerMeterX(resolution);
    image.setDotsPerMeterY(resolution);

    QBuffer device;
    device.open(QIODevice::ReadWrite);
    QImageWriter writer(&device, isJpeg ? "jpeg" : request.kind == StillImageKind::Png ? "png" : "tiff");
    if (isJpeg)
        writer.setQuality(request.quality);
    if (request.kind == StillImageKind::Tiff)
        writer.setCompression(kTiffLzw);
    if (!writer.write(image))
        return {};

    LByteBuffer file(device.data().begin(), device.data().end());
    if (isJpeg && resolution == kNoResolution)
        ClearJfifDensity(file);
    return file;
}

} // namespace tolvane::still_image
