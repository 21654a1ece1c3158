#include "audio/open_audio.h"

#include "audio/effects/sound_tasks.h"
#include "audio/readers/aiff_form.h"
#include "audio/readers/au_reader.h"
#include "audio/readers/audacity_project.h"
#include "audio/readers/dart_file.h"
#include "audio/readers/decoder_programs.h"
#include "audio/readers/dss_file.h"
#include "audio/readers/ffmpeg_source.h"
#include "audio/readers/flac_reader.h"
#include "audio/readers/raw_reader.h"
#include "audio/readers/voc_reader.h"
#include "audio/readers/wav_reader.h"
#include "audio/sources/sound_time.h"
#include "audio/store/stored_audio.h"
#include "audio/writers/wav_writer.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/memory_shortage.h"
#include "base/path.h"
#include "base/time_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace tolvane {
namespace {

constexpr Setting<int> kSoundStreamIndex{"FFMPEGAUDIO", "SoundStreamIndex", -1};

MediaSoundOpener mediaSoundOpener;

// Creates the first Temp<n>.wav that does not exist; empty when the folder does not take it.
std::string ClaimTemporaryWav(const std::string& folder)
{
    for (int number = 1; IsFolder(folder); ++number) {
        const std::string path = PathCombine(folder, FormatString("Temp%d.wav", number));
        if (Descriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)))
            return path;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// The frames of sound that fit in the room, at the rate.
int64_t FramesWithin(int64_t longestMs, int rate)
{
    return longestMs == std::numeric_limits<int64_t>::max() ? longestMs : MillisecondsToFrames(longestMs, rate);
}

// Ends a source one frame past the room, where it states no end or a later one, or has not finished growing.
class RoomLimit final : public LSoundFilter {
public:
    RoomLimit(const LSoundSource& inner, int64_t longestMs)
        : LSoundFilter(inner), m_end(FramesWithin(longestMs, inner->GetSampleRate()) + 1)
    {}

    int64_t GetLength() const override { return std::min(Inner().GetLength(), m_end); }
    bool IsGrowing() const override { return Inner().IsGrowing() && Inner().GetLength() < m_end; }

private:
    int64_t m_end;
};

TaskResult DecodeMediaFile(LTaskContext& task, AudioDecodeRequest& request)
{
    LSoundSource source = mediaSoundOpener(task, request.sourcePath, kSoundStreamIndex.Get());
    if (!source.IsUsable())
        return TaskResult::Failed;
    if (request.longestMs != std::numeric_limits<int64_t>::max())
        source = LSoundSource::Make<RoomLimit>(source, request.longestMs);
    return CopySoundWithByteProgress(
        task, GetFileTitle(request.sourcePath), source,
        CreateWavFileWriter(request.outputPath, source->GetSampleRate(), source->GetChannels()));
}

// Each step gives a source, which is unusable when the step does not apply, fails or is cancelled.
class AudioOpener {
public:
    AudioOpener(LTaskContext& task, const std::string& path, const std::string& temporaryFolder, const SoundRoom& room)
        : m_task(task), m_path(path), m_extension(StrToLower(GetFileExtension(path))),
          m_temporaryFolder(temporaryFolder), m_room(room)
    {}

    LSoundSource TryOwnReader() const
    {
        if (m_extension == ".wav" || m_extension == ".w64")
            return OpenWavFile(m_path);
        if (m_extension == ".flac")
            return OpenFlacFile(m_path);
        if (m_extension == ".au")
            return OpenSunAuFile(m_path);
        if (m_extension == ".aup")
            return ReadAudacityProject(m_task, m_path, m_temporaryFolder, m_room);
        if (m_extension == ".aud")
            return OpenStoredAudioFile(m_path);
        if (m_extension == ".vox")
            return OpenRawSoundFile(m_path, ReadRawAudioOptions(kVoxAudioSection));
        if (m_extension == ".raw" || m_extension == ".snd")
            return OpenRawSoundFile(m_path, ReadRawAudioOptions(kRawAudioSection));
        if (m_extension == ".voc")
            return OpenVocFile(m_path);
        return {};
    }

    // These readers find a file UnknownFormat where its first bytes are not of their kind, and Corrupt where they
    // are but the file is damaged: then no other reader could give all of its sound.
    bool KnowsDamage() const
    {
        return m_extension == ".wav" || m_extension == ".w64" || m_extension == ".flac" || m_extension == ".au" ||
               m_extension == ".voc";
    }

    // A project names the files that hold its sound, and its own bytes are no sound that another reader could guess.
    bool IsOnlyForOwnReader() const { return m_extension == ".aup"; }

    LSoundSource TryFFmpeg() const
    {
        return IsForFFmpeg() ? CreateExtAudioFileSource(m_task, m_path, kSoundStreamIndex.Get()) : LSoundSource();
    }

    // After FFmpeg, so that no program is downloaded for a file that opens without it.
    LSoundSource TryDictationDecoder() const
    {
        if (m_extension == ".qcp")
            return DecodeToTemporaryFile(DecodeQcpFile);
        if (m_extension == ".voc" && IsRcaVocFile(m_path))
            return DecodeToTemporaryFile(DecodeRcaVocFile);
        if (m_extension == ".dart")
            return DecodeToTemporaryFile(ConvertDartFileToWav);
        if (m_extension == ".amr")
            return DecodeToTemporaryFile(DecodeAmrFile);
        if (m_extension == ".ds2")
            return DecodeToTemporaryFile(DecodeDssFile);
        if (m_extension == ".dct" || m_extension == ".moh") // their layouts are not published
            return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
        return {};
    }

    LSoundSource TryMediaReader() const
    {
        return mediaSoundOpener && IsForFFmpeg() ? DecodeToTemporaryFile(DecodeMediaFile) : LSoundSource();
    }

private:
    bool IsForFFmpeg() const { return m_extension != ".trlx"; }

    LSoundSource DecodeToTemporaryFile(TaskResult (*decode)(LTaskContext&, AudioDecodeRequest&)) const
    {
        AudioDecodeRequest request{
            .sourcePath = m_path, .outputPath = ClaimTemporaryWav(m_temporaryFolder), .longestMs = m_room.longestMs};
        if (request.outputPath.empty())
            request.outputPath = ClaimTemporaryWav(GetCachesFolder());
        if (request.outputPath.empty())
            return LSoundSource::MakeNull(SoundState::CannotOpen);

        LSoundSource source = LSoundSource::MakeNull(SoundState::UnsupportedCodec);
        if (decode(m_task, request) != TaskResult::Done)
            return DeleteFileWithSource(source, request.outputPath);
        if (request.sampleRate == 0)
            source = OpenTempWavFile(request.outputPath);
        else
            source =
                DeleteFileWithSource(OpenRawSoundFile(request.outputPath, {request.sampleRate}), request.outputPath);
        if (source.IsUsable() && source->GetLength() > FramesWithin(m_room.longestMs, source->GetSampleRate()))
            return LSoundSource::MakeNull(SoundState::TooLong, m_room.DescribeExcess(std::nullopt));
        return source.IsUsable() && source->GetLength() == 0 ? LSoundSource::MakeNull(SoundState::Corrupt) : source;
    }

    LTaskContext& m_task;
    std::string m_path;
    std::string m_extension;
    std::string m_temporaryFolder;
    SoundRoom m_room;
};

} // namespace

std::string SoundRoom::DescribeExcess(std::optional<int64_t> lengthMs) const
{
    if (describeExcess)
        return describeExcess(lengthMs);
    if (!lengthMs)
        return FormatString("its sound is longer than %s holds (%s)", holder, FormatTimeHms(longestMs));
    return FormatString("its sound is %s long, longer than %s holds (%s)", FormatTimeHms(*lengthMs), holder,
                        FormatTimeHms(longestMs));
}

TaskResult OpenAudioForBurn(LSoundSource& source, const std::string& path, LTaskContext& task,
                            const std::string& temporaryFolder, const SoundRoom& room)
{
    source = LSoundSource::MakeNull(SoundState::CannotOpen);
    if (!IsRegularFile(path)) // reading a pipe or a device could wait for ever
        return TaskResult::Failed;

    // A reader that ran out of memory, ours or FFmpeg's, may say only that the file is not of its kind or is damaged.
    const AllocationWatch allocations;
    const auto fail = [&] {
        allocations.ThrowIfRanShort();
        return TaskResult::Failed;
    };
    const AudioOpener opener(task, path, temporaryFolder, room);
    source.Reset();
    for (const auto step : {&AudioOpener::TryOwnReader, &AudioOpener::TryFFmpeg, &AudioOpener::TryDictationDecoder,
                            &AudioOpener::TryMediaReader}) {
        const LSoundSource tried = (opener.*step)();
        if (tried->GetState() != SoundState::NothingOpened)
            source = tried;
        if (source.IsUsable())
            return TaskResult::Done;
        // What a cancel cut short says nothing of the file.
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        if (step == &AudioOpener::TryOwnReader && opener.IsOnlyForOwnReader())
            return fail();
        // A lossless file has been found damaged, and the later steps would only decode what is left of it.
        const bool damaged = tried->GetState() == SoundState::Corrupt;
        if (damaged &&
            (step == &AudioOpener::TryFFmpeg || (step == &AudioOpener::TryOwnReader && opener.KnowsDamage())))
            return fail();
    }
    // FFmpeg reads AIFF, but cannot tell one that was cut before its sound from a file of no kind it knows.
    if (IsAiffCutBeforeItsSound(path)) {
        source = LSoundSource::MakeNull(SoundState::Corrupt);
        return fail();
    }
    // A reader of our own finds a file Corrupt that is not of its kind at all, and so does one that holds no sound.
    if (source->GetState() == SoundState::Corrupt)
        source = LSoundSource::MakeNull(SoundState::UnknownFormat);
    return fail();
}

void SetMediaSoundOpener(MediaSoundOpener opener)
{
    mediaSoundOpener = std::move(opener);
}

} // namespace tolvane
