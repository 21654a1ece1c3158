#include "codec/ffmpeg.h"
#include "image/buffer/ffmpeg_pixel_format.h"
#include "image/buffer/scalers.h"

#include <list>

namespace tolvane::pixel {
namespace {

// A filter chain and a preview beside it scale several ways on one thread.
constexpr size_t kContextsPerThread = 4;
// Planes smaller than its filters get wrong samples from swscale.
constexpr int kShortestSide = 8;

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

SwsContext* FindScaler(const ScalerKey& key)
{
    thread_local std::list<CachedScaler> cache; // the last used comes first

    const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) { return entry.key == key; });
    if (found != cache.end()) {
        cache.splice(cache.begin(), cache, found);
    } else {
        if (cache.size() == kContextsPerThread)
            cache.pop_back();
        SwsContext* const context = sws_getContext(key.from.width, key.from.height, key.format, key.to.width,
                                                   key.to.height, key.format, SWS_BICUBIC, nullptr, nullptr, nullptr);
        cache.push_front({key, SwsContextPtr(context)});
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

    const uint8_t* from[4] = {};
    uint8_t* to[4] = {};
    int fromStrides[4] = {};
    int toStrides[4] = {};
    for (int plane = 0; plane < source.GetFormat().GetPlaneCount(); ++plane) {
        from[plane] = source.GetPlane(plane).data;
        to[plane] = destination.GetWritablePlane(plane).data;
        fromStrides[plane] = static_cast<int>(source.GetFormat().GetPlaneStride(plane));
        toStrides[plane] = static_cast<int>(destination.GetFormat().GetPlaneStride(plane));
    }
    return sws_scale(scaler, from, fromStrides, 0, source.GetHeight(), to, toStrides) > 0;
}

} // namespace tolvane::pixel
