// Loading and saving still images, in files and in memory. Loaded images are Bgra or Bgr24, with straight alpha.
// Any number of threads may do so at once.
#pragma once

#include "image/buffer/image_buffer.h"
#include "image/codecs/image_encode_options.h"
#include "image/codecs/image_file_type.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr int kImageLockTimeoutMs = 3000;

// Narrows the types that a load or a save accepts.
using ImageTypeFilter = std::function<bool(ImageFileType, ImageAccess)>;

struct ImageLoadRequest {
    std::string path;
    int lockTimeoutMs = kImageLockTimeoutMs; // how long to wait for another program's lock
    ImageTypeFilter filter;
    int sourceBitDepth = 0; // set by the load
    bool tooLarge = false;  // set by a load that failed because the picture would take more memory than can be had
};

struct ImageSaveRequest {
    std::string path;
    ImageEncodeOptions options;
    ImageTypeFilter filter;
};

// The extension names the type. Failures are reported through the task; a failed save leaves the target as it was.
TaskResult LoadImageFromFile(LTaskContext& task, LImageBuffer& image, ImageLoadRequest& request);
TaskResult SaveImageToFile(LTaskContext& task, const LImageBuffer& image, const ImageSaveRequest& request);

// Whether the file is a picture of the type that its extension names. Where the type has a mark of its own, the first
// bytes alone tell, and nothing is decoded; a file of another type is decoded.
bool IsImageFile(const std::string& path);

// These two are silent, and return the bits per pixel of the source, or 0 on failure.
int LoadImageFile(LImageBuffer& image, const std::string& path, int lockTimeoutMs = kImageLockTimeoutMs);
// The program reads files; the decoders are fuzzed through DecodeImageMemory, which reads bytes already in memory.
int DecodeImageMemory(LImageBuffer& image, std::span<const uint8_t> data, ImageFileType type);

bool SaveImageFile(const LImageBuffer& image, const std::string& path, const ImageEncodeOptions& options = {});
// Empty on failure.
std::vector<uint8_t> EncodeImageToMemory(const LImageBuffer& image, ImageFileType type,
                                         const ImageEncodeOptions& options = {});

} // namespace tolvane
