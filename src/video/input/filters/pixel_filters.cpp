/*
 * Converts pixel formats and blends translucent pixels into black, one frame at a time. The format
 * filter blends only when the new format would lose the alpha, and passes a frame on when it has
 * the format already; the premultiply filter works in place and keeps the format.
 */
#include "video/input/filters/pixel_filters.h"

#include "image/buffer/alpha.h"
#include "image/buffer/convert.h"
#include "video/input/filters/video_filter.h"

namespace tolvane {
namespace {

class LVideoFormatFilter final : public LVideoPictureFilter {
public:
    LVideoFormatFilter(const LVideoSource& inner, ImagePixelFormat target)
        : LVideoPictureFilter(inner), m_target(target)
    {
        m_format.image.Resize(target, m_format.image.width, m_format.image.height);
    }

private:
    bool IsAlreadyRight(const LImageBuffer& picture) const override { return picture.GetPixelFormat() == m_target; }

    VideoError Process(LImageBuffer& input, LImageBuffer& output) override
    {
        const bool losesAlpha = HasAlphaChannel(input.GetPixelFormat()) && !HasAlphaChannel(m_target);
        // Alpha has to be applied before the conversion drops it, or the colours of transparent
        // pixels would show in full. The blend changes `input` itself, which is this filter's own
        // frame and not the caller's.
        if (losesAlpha && PremultiplyImageAlpha(input) != TaskResult::Done)
            return VideoError::Unusable;
        if (!Prepare(output, m_target, input.GetSize()))
            return VideoError::CannotDecode;
        const bool converted =
            m_format.wovenFields ? ProcessEachField(output, input, ConvertImage) : ConvertImage(output, input);
        return converted ? VideoError::None : VideoError::CannotDecode;
    }

    ImagePixelFormat m_target;
};

class LVideoPremultiplyFilter final : public LVideoFilter {
public:
    using LVideoFilter::LVideoFilter;

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (!PullFrame(task, frame, timeoutMs))
            return false;
        LImageBuffer& picture = frame.GetImage();
        // The frame is tested, not the stream's format, so a picture without alpha passes
        // unchanged.
        if (HasAlphaChannel(picture.GetPixelFormat()) && PremultiplyImageAlpha(picture) != TaskResult::Done)
            return SetError(VideoError::Unusable);
        return true;
    }
};

} // namespace

LVideoSource CreateFormatFilter(const LVideoSource& source, ImagePixelFormat pixelFormat)
{
    return source.IsFailed() ? source : LVideoSource::Make<LVideoFormatFilter>(source, pixelFormat);
}

LVideoSource AddPremultiplyFilter(const LVideoSource& source)
{
    return source.IsFailed() ? source : LVideoSource::Make<LVideoPremultiplyFilter>(source);
}

} // namespace tolvane
