/*
 * Opens the pictures and sound of a file with one of two readers: our own for MP4 and QuickTime,
 * and LMediaFileReader for the rest. The public functions first turn down files that cannot be
 * media, then try one reader and fall back on the other. Damage found by our reader is held back
 * until the other has failed too, and only then reported. ConvertVideoTask runs the function that
 * fits what is wanted and keeps the sources.
 */
#include "video/input/open_media.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/product.h"
#include "base/text.h"
#include "codec/ffmpeg.h"
#include "video/input/avi_probe.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/mp4/decoded_video_source.h"
#include "video/input/mp4/mp4_sound_source.h"
#include "video/input/reader/media_file_reader.h"

namespace tolvane {
namespace {

constexpr size_t kStatusPathCharacters = 50;

constexpr std::string_view kIsoMediaExtensions[] = {".mp4", ".mov", ".m4v", ".m4a", ".prores"};

// FFmpeg would guess a unit, and make one long frame of a clip.
bool HasUntimedTrack(const std::string& path)
{
    // The extension is tested first, so that other files are not parsed as MP4.
    return HasAnyExtension(path, kIsoMediaExtensions) && LMp4Reader(path, {Mp4TrackKind::Video}).HasUntimedTrack();
}

bool IsAcceptable(const std::string& path)
{
    // The cheap tests come first, as the last one parses the file. A missing file counts as size 0
    // and is refused.
    return !IsNonMediaExtension(GetFileExtension(path)) && GetFileSize(path).value_or(0) > 0 && !HasUntimedTrack(path);
}

// Null when the reader cannot give the track, unless its tables are damaged, which the reader then tells.
std::unique_ptr<LMp4Reader> OpenMp4Track(const std::string& path, Mp4TrackSelector selector)
{
    auto reader = std::make_unique<LMp4Reader>(path, selector);
    const bool usable = !reader->HasNoTrack() && !reader->IsFragmented() && !reader->HasUntimedTrack();
    // A damaged track comes back as a reader, so callers must ask HasDamagedTrack before they use
    // it.
    return usable || reader->HasDamagedTrack() ? std::move(reader) : nullptr;
}

LVideoSource CreateUprightVideo(LMediaFileReader& reader)
{
    const LVideoSource video = reader.CreateFrameSource();
    return reader.GetRotation() != 0 ? MakeUpright(video, reader.GetRotation()) : video;
}

MediaSources OpenComponentMediaReader(LTaskContext& task, const std::string& path)
{
    LMediaFileReader reader;
    if (!reader.Open(path))
        return {};
    const LVideoSource video = CreateUprightVideo(reader);
    // The error is passed on in the video, so that OpenMediaFile can tell protection from failure
    // and does not try the other reader.
    if (video.GetError() == VideoError::Protected) {
        task.ErrorF("\"%s\" is DRM or copy protected. %s is not authorized to use it.", EscapeName(path), kProductName);
        return {video, {}};
    }
    if (video.IsFailed())
        return {};
    // The sound is not checked here: a file whose sound cannot be used still gives its pictures.
    const LSoundSource sound = reader.CreateSoundSource();
    return {video, sound, reader.GetChannelLayout()};
}

// A sound track whose tables our reader refuses, and that FFmpeg cannot read either, gives a corrupt source.
LSoundSource OpenWithEitherReader(const std::string& path, int track)
{
    const LSoundSource own = OpenMp4AudioTrack(path, track);
    if (own.IsUsable())
        return own;
    const LSoundSource other = OpenComponentAudioReader(path, track);
    // The corrupt source wins only when the other one is unusable. If our reader merely does not
    // support the track, the other result stands, usable or not.
    return other.IsUsable() || own->GetState() != SoundState::Corrupt ? other : own;
}

MediaSources ReportDamaged(LTaskContext& task, const std::string& path)
{
    task.ErrorF("The file %s is damaged: the index of its pictures or of its sound cannot be read.", EscapeName(path));
    return {LVideoSource(VideoError::Damaged), {}};
}

} // namespace

MediaSources OpenMediaFile(LTaskContext& task, const std::string& path, ReaderOrder order)
{
    const FFmpegTaskScope scope(task);
    if (!IsAcceptable(path))
        return {};

    // An OpenDML AVI file is not given to FFmpeg first, whatever order is asked for.
    const bool ffmpegFirst = order == ReaderOrder::FFmpegFirst && !IsOpenDmlAvi(path);
    if (ffmpegFirst) {
        const MediaSources sources = OpenComponentMediaReader(task, path);
        if (sources.video.IsValid() || sources.video.GetError() == VideoError::Protected)
            return sources;
    }
    const LVideoSource own = OpenMp4VideoSource(path);
    if (own.IsValid()) {
        // With -1 no track is asked for by its id. Corrupt sound turns the whole file down, while
        // sound that is unusable for another reason leaves the video standing.
        const LSoundSource sound = OpenWithEitherReader(path, -1);
        // The title would be silent.
        return sound->GetState() == SoundState::Corrupt ? ReportDamaged(task, path) : MediaSources{own, sound};
    }
    // If FFmpeg went first, it has failed already and is not tried again.
    MediaSources other = ffmpegFirst ? MediaSources{} : OpenComponentMediaReader(task, path);
    // Protection has had its own message, so it must not be reported as damage as well.
    const bool otherFailed = other.video.IsFailed() && other.video.GetError() != VideoError::Protected;
    return otherFailed && own.GetError() == VideoError::Damaged ? ReportDamaged(task, path) : other;
}

LVideoSource OpenVideoSource(LTaskContext& task, const std::string& path)
{
    const FFmpegTaskScope scope(task);
    if (task.IsCancelled() || !IsAcceptable(path))
        return {};
    const LVideoSource own = OpenMp4VideoSource(path);
    if (own.IsValid())
        return own;
    // The first reader may have taken a while, so cancelling is looked at again before the second
    // one opens the file.
    const LVideoSource other = task.IsCancelled() ? LVideoSource() : OpenVideoSourceFromComponent(path);
    // When both fail, damage tells the caller more than the other reader's error.
    return other.IsFailed() && own.GetError() == VideoError::Damaged ? own : other;
}

LSoundSource OpenAudioSource(LTaskContext& task, const std::string& path, int track)
{
    const FFmpegTaskScope scope(task);
    return IsAcceptable(path) && !task.IsCancelled() ? OpenWithEitherReader(path, track) : LSoundSource();
}

int64_t ProbeMediaFile(const std::string& path)
{
    LMediaFileReader reader;
    // A file that cannot be opened gives 0.
    return reader.Open(path) ? reader.GetAudioDuration() : 0;
}

LVideoSource OpenMp4VideoSource(const std::string& path)
{
    std::unique_ptr<LMp4Reader> reader;
    // The list is shorter than kIsoMediaExtensions: .m4v and .m4a are left to the other reader.
    // Any extension not listed leaves the reader null and ends as an unsupported codec.
    if (HasAnyExtension(path, {".mp4", ".mov", ".prores"}))
        reader = OpenMp4Track(path, {Mp4TrackKind::Video});
    if (reader && reader->HasDamagedTrack())
        return LVideoSource(VideoError::Damaged);
    if (!reader)
        return LVideoSource(VideoError::UnsupportedCodec);

    std::unique_ptr<LVideoDecoder> decoder = SelectVideoDecoder(*reader);
    // The codec's number is added to the error, so Hevc gives UnsupportedCodec + 20 and Unknown
    // gives UnsupportedCodec itself. Changing the values of Mp4VideoCodec changes these errors
    // too.
    if (!decoder)
        return LVideoSource(VideoError(int(VideoError::UnsupportedCodec) + int(reader->GetVideo().codec)));
    // The rotation must be read before the reader is moved into the source.
    const int rotation = reader->GetRotation();
    return MakeUpright(LVideoSource::Make<LDecodedVideoSource>(std::move(decoder), std::move(reader)), rotation);
}

LSoundSource OpenMp4AudioTrack(const std::string& path, int track)
{
    if (!HasAnyExtension(path, {".mp4", ".mov", ".m4a", ".prores"}))
        return {};
    // Track 0 is passed on as an id; only a negative number leaves the choice open.
    const std::optional<uint32_t> id = track >= 0 ? std::optional<uint32_t>(track) : std::nullopt;
    std::unique_ptr<LMp4Reader> reader = OpenMp4Track(path, {Mp4TrackKind::Sound, id});
    if (reader && reader->HasDamagedTrack())
        return LSoundSource::MakeNull(SoundState::Corrupt);
    return reader ? CreateMp4SoundSource(std::move(reader)) : LSoundSource();
}

LVideoSource OpenVideoSourceFromComponent(const std::string& path)
{
    // Callers may come here directly, without the test in IsAcceptable.
    if (HasUntimedTrack(path))
        return {};
    LMediaFileReader reader;
    const LVideoSource video = reader.Open(path) ? CreateUprightVideo(reader) : LVideoSource();
    // Any failure, protection included, becomes an empty source, so the reason is lost to the
    // caller.
    return video.IsValid() ? video : LVideoSource();
}

LSoundSource OpenComponentAudioReader(const std::string& path, int track)
{
    LMediaFileReader reader;
    return reader.Open(path) ? reader.CreateSoundSource(track) : LSoundSource();
}

bool IsNonMediaExtension(std::string_view extension)
{
    constexpr std::string_view kRefused[] = {".com", ".dll", ".exe", ".pdf", ".txt"};
    // The extension is compared with its dot and without regard to case.
    return std::any_of(std::begin(kRefused), std::end(kRefused),
                       [&](std::string_view refused) { return EqualsNoCase(extension, refused); });
}

TaskResult ConvertVideoTask::Run(LTaskContext& task)
{
    task.StartIndeterminateProgress();
    task.SetStatusText("Converting video file...", 0);
    task.SetStatusText(ShortenWithEllipsis(path, kStatusPathCharacters), 1);

    if (wanted == Wanted::Both)
        sources = OpenMediaFile(task, path);
    else if (wanted == Wanted::Video)
        sources.video = OpenVideoSource(task, path);
    else
        sources.audio = OpenAudioSource(task, path);

    // This comes before the sources are judged, since opening stops early when cancelled and the
    // empty sources would count as a failure.
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    // When both are wanted the video alone decides, so a file with unusable sound can still be
    // done.
    const bool opened = wanted == Wanted::Audio ? sources.audio.IsUsable() : sources.video.IsValid();
    return opened ? TaskResult::Done : TaskResult::Failed;
}

} // namespace tolvane
