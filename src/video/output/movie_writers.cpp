/*
 * Opens the writers for a movie request and reports to the task when none can be opened.
 * CreateMovieWriterForFormat first settles the frame rate and the sound, then OpenWriters tries
 * the table's rows in order. An output for the PSP muxer that has no sound takes a detour, which
 * opens a sound track, puts silence in it and hands back the video alone.
 */
#include "video/output/movie_writers.h"

#include "audio/sources/sound_source.h"
#include "video/output/codec_params.h"
#include "video/output/gif/animated_gif_writer.h"
#include "video/output/libav/libav_movie_writer.h"
#include "video/output/movie_file_writer.h"

namespace tolvane {
namespace {

struct WriterKind {
    bool (*applies)(const LVideoOutputSettings& settings);
    MovieWriters (*create)(LTaskContext& task, const MovieRequest& request);
};

bool IsGif(const LVideoOutputSettings& settings)
{
    return settings.type == ContainerType::Gif;
}

MovieWriters CreateGifWriter(LTaskContext& /*task*/, const MovieRequest& request)
{
    return {LVideoWriter::Make<LAnimatedGifWriter>(request.format, request.path), {}};
}

// The first that applies and opens is taken.
constexpr WriterKind kWriterKinds[] = {
    {IsOwnMuxerOutput, CreateMovieEncodePipeline},
    {IsLibavOutput, CreateLibavMovieWriter},
    {IsGif, CreateGifWriter},
};

bool HasWriter(ContainerType type)
{
    // Depends on the order of the ContainerType values: a type placed outside Avi to Amv gets no
    // writer, and no error is reported for it.
    return type >= ContainerType::Avi && type <= ContainerType::Amv && type != ContainerType::Dpg &&
           type != ContainerType::Hls;
}

MovieWriters OpenWriters(LTaskContext& task, const MovieRequest& request)
{
    MovieWriters writers;
    if (EnsureEncoderComponents(task, request.settings, {request.HasAudio(), true}) != TaskResult::Done)
        return writers;
    for (const WriterKind& kind : kWriterKinds) {
        // Default-made writers count as failed, which lets the first row run. A row that applies
        // but does not open leaves the next one its chance.
        if (writers.video.IsFailed() && kind.applies(request.settings))
            writers = kind.create(task, request);
    }
    return writers;
}

// The PSP plays no file without a sound track.
MovieWriters OpenWritersWithSilentTrack(LTaskContext& task, MovieRequest request)
{
    // The request is a copy, so the caller's still has no sound.
    request.sampleRate = 24000;
    request.channels = 2;
    MovieWriters writers = OpenWriters(task, request);
    const std::vector<float> silence(size_t(kSoundBlockFrames * writers.sound->GetChannels()));
    if (!writers.video.IsFailed() && !writers.sound->Write(silence.data(), kSoundBlockFrames))
        return {};
    // An empty sound writer tells the caller that there is no sound to write.
    writers.sound.Reset();
    return writers;
}

std::string DescribeFailure(const LVideoOutputSettings& settings, VideoError error)
{
    if (error == VideoError::Unusable && settings.type == ContainerType::Avi &&
        settings.avi.type == AviType::SystemCompressor)
        return "Unable to use selected video compressor. Please select a different video compressor.";
    return GetVideoWriterErrorText(error);
}

} // namespace

MovieWriters CreateMovieWriterForFormat(LTaskContext& task, MovieRequest request)
{
    if (!HasWriter(request.settings.type))
        return {};
    // Has to come before the writers open, since they are given this format.
    if (request.format.frameRate == 0)
        request.format.frameRate = kDefaultFrameRate;
    // Zeroes make HasAudio false, so no sound track is asked for.
    if (!request.settings.SupportsAudio())
        request.sampleRate = request.channels = 0;

    const bool needsSilentTrack = request.settings.UsesPspMuxer() && !request.HasAudio();
    const MovieWriters writers =
        needsSilentTrack ? OpenWritersWithSilentTrack(task, request) : OpenWriters(task, request);
    // A cancelled task gets the failed writers back without an error.
    if (writers.video.IsFailed() && !task.IsCancelled())
        task.ReportError(DescribeFailure(request.settings, writers.video.GetError()));
    return writers;
}

} // namespace tolvane
