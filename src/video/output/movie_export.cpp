#include "video/output/movie_export.h"

#include "audio/effects/sound_effects.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/timing_filters.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/channel_layout.h"
#include "video/output/color_matrix.h"
#include "video/output/encoders/mpeg2_video_encoder.h"

namespace tolvane {
namespace {

// What a disc or a tape prescribes.
struct PictureRules {
    LSize shown; // in square pixels
    LSize stored;
    LRational displayAspect;
    double frameRate;
};

LRational ScreenAspect(bool wideScreen)
{
    return wideScreen ? LRational{16, 9} : LRational{4, 3};
}

PictureRules StandardDefinitionRules(bool pal, bool wideScreen)
{
    const LRational aspect = ScreenAspect(wideScreen);
    const int height = pal ? kPalPictureHeight : kNtscPictureHeight;
    const int shownWidth = RoundUp(height * aspect.num / aspect.den, 2);
    return {{shownWidth, height}, {kDvdPictureWidth, height}, aspect, pal ? kPalFrameRate : kNtscFrameRate};
}

PictureRules BluRayRules(const LVideoOutputSettings& settings, double sourceRate)
{
    const LSize size{settings.m2ts.wideScreen ? 1920 : 1440, 1080};
    const double wantedRate = settings.edit.changeFrameRate ? settings.edit.frameRate : sourceRate;
    return {size, size, ScreenAspect(settings.m2ts.wideScreen), GetFramesPerSecond(FitBluRayFrameRate(wantedRate))};
}

std::optional<PictureRules> FindPictureRules(const LVideoOutputSettings& settings, double sourceRate)
{
    switch (settings.type) {
    case ContainerType::Vob:
        return StandardDefinitionRules(settings.vob.pal, settings.vob.wideScreen);
    case ContainerType::Dv:
        return StandardDefinitionRules(settings.dv.pal, settings.dv.wideScreen);
    case ContainerType::M2ts:
        return BluRayRules(settings, sourceRate);
    default:
        return std::nullopt;
    }
}

LVideoSource ApplyPictureRules(LVideoSource source, const PictureRules& rules, const LVideoOutputSettings& settings)
{
    const LImageFormat original = source.GetImageFormat();

    // Frames are dropped before they are scaled, and repeated afterwards.
    const bool dropsFrames = source.GetFrameRate() > rules.frameRate * 1.01;
    if (dropsFrames)
        source = CreateFixedFrameRateSource(source, 0, rules.frameRate);

    VideoEditSettings edit = settings.edit;
    edit.changeFrameRate = false;
    edit.resize = edit.resize && settings.type != ContainerType::M2ts; // it would stretch what needs bars
    source = AddSquarePixelScaling(ApplyVideoEditSettings(source, edit));
    source = CreateFitFilter(source, rules.shown.width, rules.shown.height);
    source = CorrectColorMatrix(AddScaleFilter(source, rules.stored.width, rules.stored.height), original);
    source.SetPixelAspect(MakeRational(int64_t(rules.displayAspect.num) * rules.stored.height,
                                       int64_t(rules.displayAspect.den) * rules.stored.width));
    return dropsFrames ? source : CreateFixedFrameRateSource(source, 0, rules.frameRate);
}

bool NeedsFixedFrameRate(const LVideoOutputSettings& settings)
{
    return settings.edit.forceFixedFrameRate || settings.RequiresFixedFrameRate();
}

LVideoSource FillGaps(const LVideoSource& source, const LVideoOutputSettings& settings)
{
    if (NeedsFixedFrameRate(settings) || settings.type == ContainerType::Gif)
        return source;
    const double minimumRate =
        settings.video.minFrameRate > 0 ? settings.video.minFrameRate : VideoRateControl().minFrameRate;
    return AddGapFillFilter(source, 0, source.GetLength(), minimumRate);
}

LVideoSource AddTiming(const LVideoSource& source, const LVideoOutputSettings& settings, double writerRate)
{
    if (NeedsFixedFrameRate(settings))
        return CreateFixedFrameRateSource(source, 0, writerRate);
    return !settings.edit.changeFrameRate && settings.IsH264() ? AddFrameRateFilter(source, writerRate) : source;
}

LSoundSource AdaptSound(LSoundSource sound, const LSoundWriter& writer, int layoutIndex)
{
    if (layoutIndex < 0)
        layoutIndex = DefaultChannelLayoutIndex(sound->GetChannels());
    sound = MakeChannelLayoutConverter(sound, layoutIndex, writer->GetChannels());
    return LLimiterEffect::Apply(LResampleEffect::Apply(sound, writer->GetSampleRate()));
}

} // namespace

LVideoSource ApplyVideoEditSettings(const LVideoSource& source, const VideoEditSettings& edit)
{
    const LSize size{edit.width, edit.height};
    if (source.IsFailed() || (edit.resize && size.IsEmpty()))
        return source.IsFailed() ? source : LVideoSource(VideoError::ZeroSize);

    LVideoSource result = edit.changeFrameRate ? AddFrameRateFilter(source, edit.frameRate) : source;
    const LRational aspect = MakeRational(size.width, size.height);
    if (!source.GetImageFormat().IsSquarePixel())
        result = AddSquarePixelScaling(result);
    else if (edit.resize && GetDisplayAspectRatio(source.GetImageFormat()) != aspect)
        result = AddSquarePixelScaling(result, aspect);

    if (!edit.resize || result.GetImageFormat().GetSize() == size)
        return result;
    if (edit.resizeType == ResizeType::Pad || edit.resizeType == ResizeType::Crop)
        return AddCenterPadFilter(result, size.width, size.height);
    return CreateFitFilter(result, size.width, size.height);
}

bool ExportMovie(LTaskContext& task, TranscodeParams& job, int sampleRate, int channels, const std::string& path,
                 const LVideoOutputSettings& settings, const ExportOptions& options)
{
    const std::optional<PictureRules> rules = FindPictureRules(settings, job.source.GetFrameRate());
    LVideoSource source =
        rules ? ApplyPictureRules(job.source, *rules, settings) : ApplyVideoEditSettings(job.source, settings.edit);
    if (!rules && options.allowVariableFrameRate)
        source = FillGaps(source, settings);
    if (source.IsFailed())
        return false;

    const MovieWriters writers = CreateMovieWriterForFormat(
        task, {path, settings, source.GetFormat(), sampleRate, channels, options.vobuTable, options.subtitleTracks});
    if (writers.video.IsFailed())
        return false;

    const bool keepsAlpha = settings.type == ContainerType::Gif || settings.type == ContainerType::Apng;
    source = BuildVideoFilterChain(source, writers.video.GetImageFormat(),
                                   {.premultiply = !keepsAlpha, .keepPixelAspect = rules.has_value()});
    if (!rules)
        source = AddTiming(source, settings, writers.video.GetFrameRate());
    if (source.IsFailed())
        return false;

    job.source = source;
    job.writer = writers.video;
    job.soundWriter = writers.sound;
    return true;
}

bool ExportMovieWithAudio(LTaskContext& task, TranscodeParams& job, const std::string& path,
                          const LVideoOutputSettings& settings, const ExportOptions& options)
{
    if (!job.audio.IsUsable())
        return ExportMovie(task, job, 0, 0, path, settings, options);
    if (!ExportMovie(task, job, job.audio->GetSampleRate(), job.audio->GetChannels(), path, settings, options))
        return false;
    if (job.soundWriter->IsFailed())
        return true; // the format has no sound
    job.audio = AdaptSound(job.audio, job.soundWriter, options.channelLayoutIndex);
    return job.audio.IsUsable();
}

} // namespace tolvane
