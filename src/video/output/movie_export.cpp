/*
 * Turns a title's source and settings into a job that is ready to encode. ExportPicture does the
 * work for both public functions: it looks for picture rules, edits or fits the video, creates the
 * writers from the resulting format, then adapts the video to what the writer takes.
 * ExportMovieWithAudio afterwards shapes the sound to the sound writer and shifts it by the delay
 * that the picture was given. The order matters, since the writers need the edited picture's
 * format, and the sound needs the writer's.
 */
#include "video/output/movie_export.h"

#include "audio/effects/sound_effects.h"
#include "audio/sources/sound_time.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/timing_filters.h"
#include "video/output/channel_layout.h"
#include "video/output/picture_rules.h"

namespace tolvane {
namespace {

// Starts later by a number of frames of silence.
class LDelayedSound final : public LSoundFilter {
public:
    LDelayedSound(const LSoundSource& inner, int64_t delay) : LSoundFilter(inner), m_delay(delay) {}

    int64_t GetPosition() const override { return m_position; }
    int64_t GetLength() const override { return Inner().GetLength() + m_delay; }

    void Seek(int64_t frame) override
    {
        m_position = frame;
        // For a position within the silence, the inner sound waits at its first frame.
        Inner().Seek(std::max<int64_t>(frame - m_delay, 0));
    }

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        // With a delay of 100 frames, a first read of 256 gives 100 silent frames and 156 from the
        // inner sound. After that the difference is negative and clamps to 0.
        const int64_t silent = std::clamp<int64_t>(m_delay - m_position, 0, frames);
        std::fill_n(out, silent * GetChannels(), 0.0f);
        if (silent < frames)
            Inner().Read(out + silent * GetChannels(), frames - silent);
        m_position += frames;
    }

    int64_t m_delay;
    int64_t m_position = 0;
};

LVideoSource ApplyPictureRules(const LVideoSource& source, const PictureRules& rules,
                               const LVideoOutputSettings& settings, int64_t delayMs)
{
    VideoEditSettings edit = settings.edit;
    // FitFrameRate sets the rate here, so the edit must not change it as well.
    edit.changeFrameRate = false;
    edit.resize = edit.resize && settings.type != ContainerType::M2ts; // it would stretch what needs bars
    const auto fit = [&](const LVideoSource& video) { return FitPictures(ApplyVideoEditSettings(video, edit), rules); };

    // Frames are dropped before they are scaled, and repeated afterwards.
    const bool dropsFrames = source.GetFrameRate() > rules.frameRate * 1.01;
    // For a rule of 25 the limit is 25.25: a source of 50 is thinned out before it is fitted,
    // while one of 25.2 is fitted first.
    return dropsFrames ? fit(FitFrameRate(source, rules, delayMs)) : FitFrameRate(fit(source), rules, delayMs);
}

bool NeedsFixedFrameRate(const LVideoOutputSettings& settings)
{
    return settings.edit.forceFixedFrameRate || settings.RequiresFixedFrameRate();
}

LVideoSource FillGaps(const LVideoSource& source, const LVideoOutputSettings& settings)
{
    // Where the rate is fixed, AddTiming later puts in a source of fixed rate, so there is no need
    // to fill gaps here.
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
    // If the user changes the rate, ApplyVideoEditSettings has already added the filter for it.
    return !settings.edit.changeFrameRate && settings.IsH264() ? AddFrameRateFilter(source, writerRate) : source;
}

LSoundSource AdaptSound(LSoundSource sound, const LSoundWriter& writer, int layoutIndex)
{
    if (layoutIndex < 0)
        layoutIndex = DefaultChannelLayoutIndex(sound->GetChannels());
    sound = MakeChannelLayoutConverter(sound, layoutIndex, writer->GetChannels());
    // The limiter comes last, because both mixing channels and resampling can push samples past
    // full scale.
    return LLimiterEffect::Apply(LResampleEffect::Apply(sound, writer->GetSampleRate()));
}

} // namespace

LVideoSource ApplyVideoEditSettings(const LVideoSource& source, const VideoEditSettings& edit)
{
    const LSize size{edit.width, edit.height};
    if (source.IsFailed() || (edit.resize && size.IsEmpty()))
        return source.IsFailed() ? source : LVideoSource(VideoError::ZeroSize);

    LVideoSource result = edit.changeFrameRate ? AddFrameRateFilter(source, edit.frameRate) : source;
    // Read only with a resize, when the size is known not to be empty. A source of 1920x1080 with
    // square pixels and a target of 1280x720 are both 16:9, so neither scaling below is added and
    // the last step does the whole resize.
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

namespace {

// `soundDelayMs`, where it is given, lets the picture come later to fall on the frames of a disc, and then says by how
// much the sound has to follow it.
bool ExportPicture(LTaskContext& task, TranscodeParams& job, int sampleRate, int channels, const std::string& path,
                   const LVideoOutputSettings& settings, const ExportOptions& options, int64_t* soundDelayMs)
{
    const std::optional<PictureRules> rules = FindPictureRules(settings, job.source.GetFrameRate());
    if (rules && KeepsFields(job.source, *rules))
        job.source->KeepFields();
    if (rules && soundDelayMs && job.source.IsValid()) {
        // The lookahead filter stays in the job's source, so the search for the delay and the
        // fitting below both read through it.
        job.source = AddLookaheadFilter(job.source);
        *soundDelayMs = FindDelayOntoFrames(task, job.source, *rules);
    }
    const int64_t delayMs = soundDelayMs ? *soundDelayMs : 0;
    LVideoSource source = rules ? ApplyPictureRules(job.source, *rules, settings, delayMs)
                                : ApplyVideoEditSettings(job.source, settings.edit);
    if (!rules && options.allowVariableFrameRate)
        source = FillGaps(source, settings);
    if (source.IsFailed())
        return false;

    // The writers are given the format after all edits, but may settle on another, for instance
    // with even sides. The filter chain below therefore converts to the format that the video
    // writer reports.
    const MovieWriters writers = CreateMovieWriterForFormat(
        task, {path, settings, source.GetFormat(), sampleRate, channels, options.vobuTable, options.subtitleTracks});
    if (writers.video.IsFailed())
        return false;

    const bool keepsAlpha = settings.type == ContainerType::Gif || settings.type == ContainerType::Apng;
    source = BuildVideoFilterChain(source, writers.video.GetImageFormat(),
                                   {.premultiply = !keepsAlpha, .keepPixelAspect = rules.has_value()});
    // With rules, ApplyPictureRules has already brought the video to its rate.
    if (!rules)
        source = AddTiming(source, settings, writers.video.GetFrameRate());
    if (source.IsFailed())
        return false;

    // The job gets its writers only when everything has succeeded; an earlier failure leaves the
    // ones it had.
    job.source = source;
    job.writer = writers.video;
    job.soundWriter = writers.sound;
    return true;
}

} // namespace

bool ExportMovie(LTaskContext& task, TranscodeParams& job, int sampleRate, int channels, const std::string& path,
                 const LVideoOutputSettings& settings, const ExportOptions& options)
{
    // With no place to report a delay, the picture is not moved, since the sound could not follow
    // it.
    return ExportPicture(task, job, sampleRate, channels, path, settings, options, nullptr);
}

bool ExportMovieWithAudio(LTaskContext& task, TranscodeParams& job, const std::string& path,
                          const LVideoOutputSettings& settings, const ExportOptions& options)
{
    if (!job.audio.IsUsable())
        return ExportMovie(task, job, 0, 0, path, settings, options);
    int64_t soundDelayMs = 0;
    if (!ExportPicture(task, job, job.audio->GetSampleRate(), job.audio->GetChannels(), path, settings, options,
                       &soundDelayMs))
        return false;
    if (job.soundWriter->IsFailed())
        return true; // the format has no sound
    job.audio = AdaptSound(job.audio, job.soundWriter, options.channelLayoutIndex);
    // Counted at the rate after resampling, because the delay wraps the adapted sound: 20 ms at
    // 48000 Hz are 960 frames.
    if (soundDelayMs > 0)
        job.audio = LSoundSource::Make<LDelayedSound>(job.audio,
                                                      MillisecondsToFrames(soundDelayMs, job.audio->GetSampleRate()));
    return job.audio.IsUsable();
}

} // namespace tolvane
