/*
 * Translates pixel formats in both directions by a linear search of one table, so the order of its
 * rows decides where a value occurs twice. AV_PIX_FMT_RGB555LE does: Argb1555 goes out as that
 * value and comes back as Rgb555.
 */
#include "image/buffer/ffmpeg_pixel_format.h"

#include <utility>

namespace tolvane {
namespace {

// The first match wins in either direction.
constexpr std::pair<ImagePixelFormat, AVPixelFormat> kCounterparts[] = {
    {ImagePixelFormat::Bgra, AV_PIX_FMT_BGRA},         {ImagePixelFormat::Bgr24, AV_PIX_FMT_BGR24},
    {ImagePixelFormat::Rgb565, AV_PIX_FMT_RGB565LE},   {ImagePixelFormat::Rgb555, AV_PIX_FMT_RGB555LE},
    {ImagePixelFormat::Argb1555, AV_PIX_FMT_RGB555LE}, {ImagePixelFormat::Rgba, AV_PIX_FMT_RGBA},
    {ImagePixelFormat::Rgb24, AV_PIX_FMT_RGB24},       {ImagePixelFormat::Yuyv422, AV_PIX_FMT_YUYV422},
    {ImagePixelFormat::Yuv420p, AV_PIX_FMT_YUV420P},   {ImagePixelFormat::Yuvj420p, AV_PIX_FMT_YUVJ420P},
};

} // namespace

AVPixelFormat ImageFormatToFFmpegPixelFormat(ImagePixelFormat format)
{
    for (const auto& [ours, theirs] : kCounterparts) {
        if (ours == format)
            return theirs;
    }
    // Nv12 stays out of the table because the reverse search would find it there, and that
    // direction has to answer None for it.
    return format == ImagePixelFormat::Nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_NONE;
}

ImagePixelFormat FFmpegPixelFormatToImageFormat(AVPixelFormat format)
{
    for (const auto& [ours, theirs] : kCounterparts) {
        if (theirs == format)
            return ours;
    }
    return ImagePixelFormat::None;
}

} // namespace tolvane
