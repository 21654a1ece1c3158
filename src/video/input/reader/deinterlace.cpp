#include "video/input/reader/deinterlace.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace tolvane {
namespace {

bool HasPlainPlanes(const AVPixFmtDescriptor& format)
{
    const auto fillsItsPlane = [](const AVComponentDescriptor& each) {
        return each.shift == 0 && each.step == (each.depth > 8 ? 2 : 1);
    };
    return (format.flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_BE)) == 0 &&
           (format.nb_components == 1 || (format.flags & AV_PIX_FMT_FLAG_PLANAR) != 0) &&
           std::all_of(format.comp, format.comp + format.nb_components, fillsItsPlane);
}

// The narrower the sums are, the more of them a vector holds.
template <typename Sample, typename Sum>
void DeinterlacePlane(const AVFrame& in, AVFrame& out, int plane, int width, int height, int depth)
{
    const auto highest = Sum((1 << depth) - 1);
    const auto line = [&](int y) {
        const ptrdiff_t row = std::clamp(y, 0, height - 1);
        return reinterpret_cast<const Sample*>(in.data[plane] + row * in.linesize[plane]);
    };
    for (int y = 0; y < height; ++y) {
        auto* __restrict result = reinterpret_cast<Sample*>(out.data[plane] + ptrdiff_t(y) * out.linesize[plane]);
        if (y % 2 == 0) {
            std::copy_n(line(y), width, result);
            continue;
        }
        const Sample *farAbove = line(y - 2), *above = line(y - 1), *own = line(y);
        const Sample *below = line(y + 1), *farBelow = line(y + 2);
        for (int x = 0; x < width; ++x) {
            const auto sum = Sum(4 * (above[x] + below[x]) + 2 * own[x] - farAbove[x] - farBelow[x] + 4);
            result[x] = Sample(std::clamp<Sum>(Sum(sum >> 3), 0, highest));
        }
    }
}

} // namespace

FramePtr Deinterlace(const AVFrame& picture)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
    if (!format || !HasPlainPlanes(*format))
        return nullptr;

    FramePtr result = MakeFrame();
    result->format = picture.format;
    result->width = picture.width;
    result->height = picture.height;
    if (av_frame_get_buffer(result.get(), 0) < 0 || av_frame_copy_props(result.get(), &picture) < 0)
        return nullptr;

    const int depth = format->comp[0].depth;
    const auto deinterlacePlane = depth > 8 ? DeinterlacePlane<uint16_t, int32_t> : DeinterlacePlane<uint8_t, int16_t>;
    for (int plane = 0; plane < format->nb_components; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        deinterlacePlane(picture, *result, plane, AV_CEIL_RSHIFT(picture.width, chroma ? format->log2_chroma_w : 0),
                         AV_CEIL_RSHIFT(picture.height, chroma ? format->log2_chroma_h : 0), depth);
    }
    return result;
}

} // namespace tolvane
