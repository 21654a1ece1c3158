// Our pixel formats in FFmpeg's terms and back.
#pragma once

#include "image/buffer/pixel_format.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace tolvane {

// AV_PIX_FMT_NONE where FFmpeg has no counterpart.
AVPixelFormat ImageFormatToFFmpegPixelFormat(ImagePixelFormat format);

// None for whatever the video filters cannot take as it is, Nv12 included.
ImagePixelFormat FFmpegPixelFormatToImageFormat(AVPixelFormat format);

} // namespace tolvane
