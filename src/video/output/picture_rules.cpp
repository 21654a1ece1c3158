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

// Moves each frame by the same time, and makes the stream at least so long.
class ShiftedFramesFilter final : public LVideoFilter {
public:
    ShiftedFramesFilter(const LVideoSource& inner, int64_t shiftMs, int64_t delayMs, int64_t shortestLengthMs)
        : LVideoFilter(inner), m_shiftMs(shiftMs), m_delayMs(delayMs), m_shortestLengthMs(shortestLengthMs)
    {}

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (!PullFrame(task, frame, timeoutMs))
            return false;
        frame.SetTime(frame.GetTime() + m_shiftMs);
        return true;
    }

    bool Seek(int64_t time) override { return LVideoFilter::Seek(time - m_shiftMs); }
    // A lead leaves the end where the source's is, so that the last frame is shown for as long; a delay moves it.
    int64_t GetLength() const override
    {
        const int64_t length = LVideoFilter::GetLength();
        return std::max(length == kUnknownVideoLength ? length : length + m_delayMs, m_shortestLengthMs);
    }
    bool HasLookahead() const override { return false; } // one further down would tell the old times

private:
    int64_t m_shiftMs;
    int64_t m_delayMs;
    int64_t m_shortestLengthMs;
};

// Source times are rounded to milliseconds, and may be a little off.
constexpr int64_t kJitterMs = 2;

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

// Each slot takes the frame whose start is nearest to it: the one showing half a frame into it, of the source's frames
// where they are the shorter, so that a source of twice the rate keeps the frames that fall on the slots. Of a source
// at the same or twice the rate, no frame begins near that point, so times that jitter neither drop nor repeat one.
LVideoSource FitFrameRate(const LVideoSource& source, const PictureRules& rules, int64_t delayMs)
{
    const double sourceRate = source.GetFrameRate() > 0 ? source.GetFrameRate() : rules.frameRate;
    const int64_t leadMs = std::max<int64_t>(GetFrameTime(1, std::max(sourceRate, rules.frameRate)) / 2, 1);
    return CreateFixedFrameRateSource(
        LVideoSource::Make<ShiftedFramesFilter>(source, delayMs - leadMs, delayMs, rules.shortestLengthMs), 0,
        rules.frameRate);
}

int64_t FindDelayOntoFrames(LTaskContext& task, const LVideoSource& source, const PictureRules& rules)
{
    const std::optional<int64_t> first = source->PeekFrameTime(task, kWaitForever);
    if (!first || *first >= source.GetLength() || rules.frameRate <= 0)
        return 0;
    auto slot = int64_t(std::floor(double(*first - kJitterMs) * rules.frameRate / 1000));
    while (GetFrameTime(slot, rules.frameRate) < *first - kJitterMs)
        ++slot;
    return std::max<int64_t>(GetFrameTime(slot, rules.frameRate) - *first, 0);
}

} // namespace tolvane
