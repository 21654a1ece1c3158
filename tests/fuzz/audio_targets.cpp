#include "audio/readers/au_reader.h"
#include "audio/readers/audacity_project.h"
#include "audio/readers/dart_file.h"
#include "audio/readers/dss_file.h"
#include "audio/readers/ffmpeg_source.h"
#include "audio/readers/flac_reader.h"
#include "audio/readers/mp3_info_frame.h"
#include "audio/readers/ogg_pages.h"
#include "audio/readers/raw_reader.h"
#include "audio/readers/sound_chunks.h"
#include "audio/readers/voc_reader.h"
#include "audio/readers/wav_reader.h"
#include "audio/readers/wavpack_reader.h"
#include "audio/store/aud_info.h"
#include "audio/store/audio_store.h"
#include "audio/store/stored_audio.h"
#include "audio/tags/sound_metadata.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "tests/audio/dss_tables.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/sampling.h"

namespace tolvane::fuzz {
namespace {

// Stands for the user who gives up on a project that claims to be endless.
class ImpatientTask : public LTaskContext {
public:
    bool IsCancelled() override { return ++m_checks > 20; }

private:
    int m_checks = 0;
};

void ReadTags(const std::string& path)
{
    LSoundMetadata metadata;
    ReadSoundFileTags(metadata, path);
    metadata.GetMarkers();
}

void ReadWave(const std::string& path)
{
    Sample(OpenWavFile(path));
    ReadTags(path);
}

void ReadDictation(const std::string& path)
{
    if (!FindComponent(kDssTablesComponent))
        test::InstallDssTables();
    LSilentTaskContext task;
    AudioDecodeRequest request{path, path + ".out"};
    DecodeDssFile(task, request);
    ConvertDartFileToWav(task, request);
    Sample(OpenRawSoundFile(path, {.codec = RawCodec::DialogicAdpcm}));
}

// Damage and the joins between streams are met in order, so the frames are read one after the other up to a bound,
// as well as by seeks.
void ReadFlac(const std::string& path)
{
    constexpr int64_t kMostFrames = 1 << 18;
    Sample(OpenFlacFile(path));
    const LSoundSource source = OpenFlacFile(path);
    std::vector<float> samples(size_t(kSoundBlockFrames * source->GetChannels()));
    const int64_t end = std::min(source->GetLength(), kMostFrames);
    for (int64_t frame = 0; frame < end && source.IsUsable(); frame += kSoundBlockFrames)
        source->Read(samples.data(), kSoundBlockFrames);
}

void ReadProject(const std::string& path)
{
    ImpatientTask task;
    Sample(ReadAudacityProject(task, path));
    Sample(OpenSunAuFile(path));
}

// The same bytes stand for the samples beside the record of their format.
void ReadStoredAudio(const std::string& path)
{
    const std::string samples = ChangeFileExtension(path, kAudExtension);
    if (!CopyFileReplacing(path, samples))
        std::abort();
    Sample(OpenStoredAudioFile(samples));
}

// What a file states of the sizes of its sound, read as each container that states them would be.
void ReadStatedSizes(const std::string& path)
{
    LBufferedFileReader file(path);
    ReadOggPages(file, 0);
    for (const std::string_view container : {"caf", "iff", "avr", "wav", "sox", "voc"})
        IsSoundFileCut(file, container);
    IsCutCafFile(file);
}

void CheckWavPack(const std::string& path)
{
    Sample(OpenWavPackFile(path));
}

// TTA and APE are decoded by FFmpeg; what we judge of them is the length that their headers state, APE's digest and
// the checks of the whole file that a burn makes, which read it through again once it is another file.
void CheckThroughFFmpeg(const std::string& path)
{
    LSilentTaskContext task;
    const LSoundSource source = CreateExtAudioFileSource(task, path);
    Sample(source);
    if (!source.IsUsable())
        return;
    source->CheckWholeFile(task);
    // The same bytes as another file, which the check reads through again.
    FileWriter copy(path, FileWriter::Mode::Replace);
    copy.Write(ReadWholeFile(path).value_or(LByteBuffer()));
    if (!copy.Close())
        std::abort();
    source->CheckWholeFile(task);
}

} // namespace

Targets AudioTargets()
{
    return {
        {"aiff-tags", FileTarget(".aiff", ReadTags)},
        {"ape-tags", FileTarget(".wv", ReadTags)},
        {"aud-info", FileTarget(".audinfo",
                                [](const std::string& path) {
                                    ReadAudInfoFormat(path);
                                    AudInfoMatchesSource(path);
                                })},
        {"ape", FileTarget(".ape", CheckThroughFFmpeg)},
        {"aup", FileTarget(".aup", ReadProject)},
        {"dictation", FileTarget(".ds2", ReadDictation)},
        {"flac", FileTarget(".flac", ReadFlac)},
        {"id3", FileTarget(".mp3", ReadTags)},
        {"mp3-info", [](ByteSpan input) { ReadMp3StatedLength(input); }},
        {"sound-sizes", FileTarget(".caf", ReadStatedSizes)},
        {"tta", FileTarget(".tta", CheckThroughFFmpeg)},
        {"stored-audio", FileTarget(std::string(kAudInfoExtension), ReadStoredAudio)},
        {"voc", FileTarget(".voc", [](const std::string& path) { Sample(OpenVocFile(path)); })},
        {"wav", FileTarget(".wav", ReadWave)},
        {"wavpack", FileTarget(".wv", CheckWavPack)},
    };
}

} // namespace tolvane::fuzz
