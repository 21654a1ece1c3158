#include "video/output/picture_rules.h"

#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/pixel_filters.h"
#include "video/input/filters/timing_filters.h"
#include "video/input/filters/video_filter.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/color_matrix.h"
#include "video/output/encoders/mpeg2_video_encoder.h"

#include <cmath>

namespace tolvane {
namespace {

// A title has at least one VOBU, and a VOBU lasts at least this long.
constexpr int64_t kShortestDvdTitleMs = 401;

LRational ScreenAspect(bool wideScreen)
{
    return wideScreen ? LRational{16, 9} : LRational{4, 3};
}

PictureRules StandardDefinitionRules(bool pal, bool wideScreen)
{
    const LRational aspect = ScreenAspect(wideScreen);
    const int height = pal ? kPalPictureHeight : kNtscPictureHeight;
    const int shownWidth = RoundUp(height * aspect.num / aspect.den, 2);
    return {{shownWidth, height}, {kDvdPictureWidth, height}, {}, aspect, pal ? kPalFrameRate : kNtscFrameRate};
}

// Blu-ray has 1920 x 1080 only as 16:9, so a standard TV picture is pillarboxed in it.
PictureRules BluRayRules(const LVideoOutputSettings& settings, double sourceRate)
{
    const LSize canvas{1920, 1080};
    const LSize picture{settings.m2ts.wideScreen ? canvas.width : canvas.height * 4 / 3, canvas.height};
    const double wantedRate = settings.edit.changeFrameRate ? settings.edit.frameRate : sourceRate;
    const BluRayFrameRate rate = FitBluRayFrameRate(wantedRate);
    return {.shown = picture,
            .stored = picture,
            .canvas = canvas,
            .displayAspect = ScreenAspect(true),
            .frameRate = GetFramesPerSecond(rate),
            .interlaced = !IsProgressive(rate)};
}

// Makes each frame due a little sooner, and the stream at least so long.
class EarlyFramesFilter final : public LVideoFilter {
public:
    EarlyFramesFilter(const LVideoSource& inner, int64_t leadMs, int64_t shortestLengthMs)
        : LVideoFilter(inner), m_leadMs(leadMs), m_shortestLengthMs(shortestLengthMs)
    {}

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (!PullFrame(task, frame, timeoutMs))
            return false;
        frame.SetTime(frame.GetTime() - m_leadMs);
        return true;
    }

    bool Seek(int64_t time) override { return LVideoFilter::Seek(time + m_leadMs); }
    int64_t GetLength() const override { return std::max(LVideoFilter::GetLength(), m_shortestLengthMs); }
    bool HasLookahead() const override { return false; } // one further down would tell the old times

private:
    int64_t m_leadMs;
    int64_t m_shortestLengthMs;
};

} // namespace

PictureRules GetDvdPictureRules(const VobOutputSettings& settings)
{
    PictureRules rules = StandardDefinitionRules(settings.pal, settings.wideScreen);
    rules.shortestLengthMs = kShortestDvdTitleMs;
    rules.interlaced = settings.interlaced;
    return rules;
}

std::optional<PictureRules> FindPictureRules(const LVideoOutputSettings& settings, double sourceRate)
{
    switch (settings.type) {
    case ContainerType::Vob: {
        // NTSC shows film as it is, by pulldown, and not as frames of its own rate made from its pictures.
        PictureRules rules = GetDvdPictureRules(settings.vob);
        // Of a rate stored as a decimal. 24 itself is 0.1 % faster: played as film, it would drift from its sound.
        constexpr double kFilmRateTolerance = 0.0005;
        if (!settings.vob.pal && std::abs(sourceRate - kFilmFrameRate) <= kFilmRateTolerance * kFilmFrameRate)
            rules.frameRate = kFilmFrameRate;
        return rules;
    }
    case ContainerType::Dv:
        return StandardDefinitionRules(settings.dv.pal, settings.dv.wideScreen);
    case ContainerType::M2ts:
        return BluRayRules(settings, sourceRate);
    default:
        return std::nullopt;
    }
}

LVideoSource FitPictures(const LVideoSource& source, const PictureRules& rules)
{
    const ColorMatrix codedBy =
        source.GetFormat().colorMatrix.value_or(GetUsualColorMatrix(source.GetImageFormat().GetSize()));
    LVideoSource fitted = CreateFitFilter(AddSquarePixelScaling(source), rules.shown.width, rules.shown.height);
    fitted = CorrectColorMatrix(AddScaleFilter(fitted, rules.stored.width, rules.stored.height), codedBy);
    fitted = CreateFormatFilter(fitted, ImagePixelFormat::Yuv420p);
    const LSize canvas = rules.canvas.IsEmpty() ? rules.stored : rules.canvas;
    if (canvas != rules.stored)
        fitted = AddCenterPadFilter(fitted, canvas.width, canvas.height);

    LVideoStreamFormat format = fitted.GetFormat();
    format.image.SetPixelAspect(MakeRational(int64_t(rules.displayAspect.num) * canvas.height,
                                             int64_t(rules.displayAspect.den) * canvas.width));
    format.colorMatrix = GetUsualColorMatrix(canvas);
    fitted.SetFormat(format);
    return fitted;
}

bool KeepsFields(const LVideoSource& source, const PictureRules& rules)
{
    return rules.interlaced && source.GetFormat().fieldOrder != FieldOrder::Progressive &&
           AreSameFrameRate(source.GetFrameRate(), rules.frameRate);
}

// Each slot takes the frame that is showing three quarters into it. The one at its start would be up to a whole frame
// late, on top of the frame by which MPEG-2 is stamped late. Nor does a frame of a source at the same or twice the rate
// begin near that point, so times that jitter neither drop nor repeat one.
LVideoSource FitFrameRate(const LVideoSource& source, const PictureRules& rules)
{
    const int64_t leadMs = GetFrameTime(3, rules.frameRate) / 4;
    return CreateFixedFrameRateSource(LVideoSource::Make<EarlyFramesFilter>(source, leadMs, rules.shortestLengthMs), 0,
                                      rules.frameRate);
}

} // namespace tolvane
