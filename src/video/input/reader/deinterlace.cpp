#include "video/input/reader/deinterlace.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace tolvane {
namespace {

bool HasBytePlanes(const AVPixFmtDescriptor& format)
{
    return !(format.flags & AV_PIX_FMT_FLAG_PAL) &&
           std::all_of(format.comp, format.comp + format.nb_components,
                       [](const AVComponentDescriptor& each) { return each.depth == 8 && each.step == 1; });
}

void DeinterlacePlane(const AVFrame& in, AVFrame& out, int plane, int width, int height)
{
    const auto line = [&](int y) {
        return in.data[plane] + ptrdiff_t(std::clamp(y, 0, height - 1)) * in.linesize[plane];
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* __restrict result = out.data[plane] + ptrdiff_t(y) * out.linesize[plane];
        if (y % 2 == 0) {
            std::copy_n(line(y), width, result);
            continue;
        }
        const uint8_t *farAbove = line(y - 2), *above = line(y - 1), *own = line(y);
        const uint8_t *below = line(y + 1), *farBelow = line(y + 2);
        for (int x = 0; x < width; ++x) {
            const auto sum = int16_t(4 * (above[x] + below[x]) + 2 * own[x] - farAbove[x] - farBelow[x] + 4);
            result[x] = uint8_t(std::clamp<int16_t>(int16_t(sum >> 3), 0, 255));
        }
    }
}

} // namespace

FramePtr Deinterlace(const AVFrame& picture)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
    if (!format || !HasBytePlanes(*format))
        return nullptr;

    FramePtr result = MakeFrame();
    result->format = picture.format;
    result->width = picture.width;
    result->height = picture.height;
    if (av_frame_get_buffer(result.get(), 0) < 0 || av_frame_copy_props(result.get(), &picture) < 0)
        return nullptr;

    for (int plane = 0; plane < format->nb_components; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        DeinterlacePlane(picture, *result, plane, AV_CEIL_RSHIFT(picture.width, chroma ? format->log2_chroma_w : 0),
                         AV_CEIL_RSHIFT(picture.height, chroma ? format->log2_chroma_h : 0));
    }
    return result;
}

} // namespace tolvane
