// The compressed still-image formats, which the system's libraries read and write for us.
#pragma once

#include "base/bytes.h"
#include "base/task_context.h"

#include <functional>
#include <optional>

namespace tolvane {

// Rows of B, G, R, A bytes with straight alpha, top row first.
template <typename Byte>
struct BgraRows {
    Byte* data = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;

    Byte* Row(int y) const { return data + static_cast<size_t>(y) * stride; }
};

struct StillImageInfo {
    int bitsPerPixel = 0;
    int dpiX = 0; // 0 when the file does not say
    int dpiY = 0;
};

struct StillImageReadRequest {
    ByteSpan file;
    // Many camera files are also TIFF files, of their thumbnail. Otherwise the content alone decides the reader.
    bool expectCameraRaw = false;
    // Gives the memory for the picture; rows without data refuse it.
    std::function<BgraRows<uint8_t>(int width, int height)> allocate;
};

// Why a picture was not read: the file is damaged or of no known kind, or the picture would take more memory than the
// program may have. A cancel is said as damage; the task tells it apart.
enum class StillImageFailure { Damaged, TooLarge };

// The picture's info, or why there is none.
struct StillImageRead {
    StillImageRead(StillImageInfo read) : info(read) {}
    StillImageRead(StillImageFailure why = StillImageFailure::Damaged) : failure(why) {}

    explicit operator bool() const { return info.has_value(); }

    std::optional<StillImageInfo> info;
    StillImageFailure failure = StillImageFailure::Damaged;
};

// Reads the first picture of a JPEG, PNG, TIFF, GIF, WebP, BMP, HEIF or camera raw file.
StillImageRead ReadStillImage(LTaskContext& task, const StillImageReadRequest& request);

enum class StillImageKind { Heif, Jpeg, Png, Tiff };

struct StillImageWriteRequest {
    StillImageKind kind = StillImageKind::Png;
    BgraRows<const uint8_t> pixels;
    bool hasAlpha = false;       // JPEG never has
    int quality = 100;           // 0 to 100, for HEIF and JPEG
    uint32_t pixelsPerMetre = 0; // 0 writes no resolution
};

// Empty on failure.
LByteBuffer WriteStillImage(const StillImageWriteRequest& request);

} // namespace tolvane
