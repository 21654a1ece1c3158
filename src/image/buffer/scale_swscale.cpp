#include "codec/ffmpeg.h"
#include "image/buffer/ffmpeg_pixel_format.h"
#include "image/buffer/scalers.h"

#include "base/system_info.h"

#include <algorithm>
#include <list>

namespace tolvane::pixel {
namespace {

// A filter chain and a preview beside it scale several ways on one thread.
constexpr size_t kContextsPerThread = 4;
// Planes smaller than its filters get wrong samples from swscale.
constexpr int kShortestSide = 8;
// Each thread scales a band of the rows: a frame of a video is scaled in a fraction of the time.
constexpr int kMostThreads = 8;
constexpr int kRowsPerThread = 64;

struct ScalerKey {
    AVPixelFormat format;
    LSize from;
    LSize to;

    friend bool operator==(const ScalerKey&, const ScalerKey&) = default;
};

struct CachedScaler {
    ScalerKey key;
    SwsContextPtr context;
};

SwsContextPtr MakeScaler(const ScalerKey& key)
{
    SwsContextPtr context(sws_alloc_context());
    const int threads = std::clamp(key.to.height / kRowsPerThread, 1, std::min(GetProcessorCount(), kMostThreads));
    const std::pair<const char*, int64_t> options[] = {
        {"srcw", key.from.width}, {"srch", key.from.height},  {"src_format", key.format}, {"dstw", key.to.width},
        {"dsth", key.to.height},  {"dst_format", key.format}, {"sws_flags", SWS_BICUBIC}, {"threads", threads},
    };
    for (const auto& [name, value] : options) {
        if (!context || av_opt_set_int(context.get(), name, value, 0) < 0)
            return {};
    }
    if (sws_init_context(context.get(), nullptr, nullptr) < 0)
        return {};
    return context;
}

// A frame that shows the image's planes, which stay the image's.
FramePtr ShowInFrame(const LImageBuffer& image, AVPixelFormat format, uint8_t* const* planes)
{
    FramePtr frame = MakeFrame();
    if (!frame)
        return {};
    frame->width = image.GetWidth();
    frame->height = image.GetHeight();
    frame->format = format;
    for (int plane = 0; plane < image.GetFormat().GetPlaneCount(); ++plane) {
        frame->data[plane] = planes[plane];
        frame->linesize[plane] = static_cast<int>(image.GetFormat().GetPlaneStride(plane));
    }
    // Referenced, so that swscale takes the planes as they are and copies nothing.
    frame->buf[0] = av_buffer_create(
        planes[0], 1, [](void*, uint8_t*) {}, nullptr, 0);
    return frame->buf[0] ? std::move(frame) : FramePtr();
}

SwsContext* FindScaler(const ScalerKey& key)
{
    thread_local std::list<CachedScaler> cache; // the last used comes first

    const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) { return entry.key == key; });
    if (found != cache.end()) {
        cache.splice(cache.begin(), cache, found);
    } else {
        if (cache.size() == kContextsPerThread)
            cache.pop_back();
        cache.push_front({key, MakeScaler(key)});
    }
    return cache.front().context.get();
}

} // namespace

bool ScaleImageSwscale(LImageBuffer& destination, const LImageBuffer& source)
{
    if (std::min({destination.GetWidth(), destination.GetHeight(), source.GetWidth(), source.GetHeight()}) <
        kShortestSide)
        return false;
    // The range makes no difference to scaling, and swscale warns about the full-range format.
    const ImagePixelFormat format =
        IsYuv420Format(source.GetPixelFormat()) ? ImagePixelFormat::Yuv420p : source.GetPixelFormat();
    SwsContext* const scaler =
        FindScaler({ImageFormatToFFmpegPixelFormat(format), source.GetSize(), destination.GetSize()});
    if (!scaler)
        return false;

    uint8_t* from[4] = {};
    uint8_t* to[4] = {};
    for (int plane = 0; plane < source.GetFormat().GetPlaneCount(); ++plane) {
        from[plane] = const_cast<uint8_t*>(source.GetPlane(plane).data); // swscale only reads them
        to[plane] = destination.GetWritablePlane(plane).data;
    }
    const AVPixelFormat ffmpegFormat = ImageFormatToFFmpegPixelFormat(format);
    const FramePtr input = ShowInFrame(source, ffmpegFormat, from);
    const FramePtr output = ShowInFrame(destination, ffmpegFormat, to);
    return input && output && sws_scale_frame(scaler, output.get(), input.get()) >= 0;
}

} // namespace tolvane::pixel
