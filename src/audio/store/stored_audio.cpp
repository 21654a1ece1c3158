/*
 * Streams sound into the files of a store id and opens them again as a source. The writer saves
 * raw floats and builds the overview in the same pass, then writes the format record last. Opening
 * starts from that record, because the sample file has no header of its own. Writer and source
 * each keep a copy of the id, so its files are not released while either is in use.
 */
#include "audio/store/stored_audio.h"

#include "audio/effects/sound_tasks.h"
#include "audio/readers/pcm_file_source.h"
#include "audio/store/aud_info.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr int kOverviewBlockFrames = 256;
constexpr uint64_t kSpareDiskBytes = 100 * 1024 * 1024;

// Anything but silence shows.
uint8_t OverviewByte(float peak)
{
    // A peak of 0.001 gives 1, 0.5 gives 127, and whatever is above full scale gives 255.
    return peak == 0 ? 0 : static_cast<uint8_t>(std::clamp(peak * 255.0f, 1.0f, 255.0f));
}

class LAudioStoreWriter final : public LSoundWriterBase {
public:
    LAudioStoreWriter(int sampleRate, int channels, const LAudioFileId& id)
        : LSoundWriterBase(sampleRate, channels), m_id(id), m_samples(id.GetPath(kAudExtension)),
          m_overview(id.GetPath(kGraphExtension)), m_peaks(GetChannels())
    {
        if (!m_samples.Ok() || !m_overview.Ok())
            SetFailed();
    }

    // Closes while the members and overrides of this class still exist; in the base's destructor
    // they would be gone.
    ~LAudioStoreWriter() override { Close(); }

private:
    struct Peaks {
        float up = 0;
        float down = 0;
    };

    bool WriteBlock(const float* samples, int64_t frames) override
    {
        // Must come before the loop, which moves the pointer on.
        m_samples.Write(BytesOf(std::span(samples, frames * GetChannels())));
        for (int64_t frame = 0; frame < frames; ++frame) {
            for (Peaks& peaks : m_peaks) {
                // Both start at 0 and so never go negative: samples 0.5 and -0.25 give up 0.5 and
                // down 0.25. A NaN sample fails the comparison and leaves the peaks as they were.
                peaks = {std::max(peaks.up, *samples), std::max(peaks.down, -*samples)};
                ++samples;
            }
            // The count carries over between calls, so overview blocks do not depend on how the
            // sound was split for writing.
            if (++m_blockFrames == kOverviewBlockFrames)
                FlushOverviewBlock();
        }
        return m_samples.Ok() && m_overview.Ok();
    }

    void FlushOverviewBlock()
    {
        for (Peaks& peaks : m_peaks) {
            const uint8_t record[] = {OverviewByte(peaks.up), OverviewByte(peaks.down)};
            m_overview.Write(record);
            peaks = {};
        }
        m_blockFrames = 0;
    }

    // Without the format record, what a failed writer leaves cannot be opened.
    bool Finish() override
    {
        // The last block may be short: 1000 frames give three full blocks and one of 232.
        if (m_blockFrames != 0)
            FlushOverviewBlock();
        return m_samples.Close() && m_overview.Close() &&
               WriteAudInfo(m_id.GetPath(kAudInfoExtension), {GetSampleRate(), GetChannels()});
    }

    // Declared before the file writers, so it is destroyed after them, and a release that it
    // triggers finds them already gone.
    LAudioFileId m_id;
    FileWriter m_samples;
    FileWriter m_overview;
    std::vector<Peaks> m_peaks;
    int m_blockFrames = 0;
};

class LStoredAudioSource final : public LSoundFilter {
public:
    explicit LStoredAudioSource(const LAudioFileId& id)
        : LSoundFilter(OpenStoredAudioFile(id.GetPath(kAudExtension))), m_id(id)
    {}

private:
    LAudioFileId m_id;
};

} // namespace

LSoundWriter CreateAudioStoreWriter(int sampleRate, int channels, const LAudioFileId& id)
{
    return id.IsValid() ? LSoundWriter::Make<LAudioStoreWriter>(sampleRate, channels, id) : LSoundWriter();
}

namespace {

uint64_t BytesNeeded(const LSoundSource& source)
{
    // Widened before multiplying, so that the product is formed in 64 bits. Ten seconds of stereo
    // at 44100 need 3528000 bytes plus the spare. The full length counts, even if the source
    // stands further on.
    return uint64_t(std::max<int64_t>(source->GetLength(), 0)) * source->GetChannels() * sizeof(float) +
           kSpareDiskBytes;
}

} // namespace

std::optional<std::string> FindStoreShortage(const LSoundSource& source, const LAudioFileId& id)
{
    if (!id.IsValid())
        return "the store of rendered sound has no free number left";
    const std::string& folder = id.Store().Folder();
    // Free space that cannot be determined counts as none, so the sound is refused.
    const uint64_t free = GetFreeSpace(folder).value_or(0);
    if (free >= BytesNeeded(source))
        return std::nullopt;
    constexpr double kMegabyte = 1e6;
    return FormatString(
        "there is not enough free space to render its sound: that needs %.0f MB free in %s, and %.0f MB "
        "are",
        double(BytesNeeded(source)) / kMegabyte, folder, double(free) / kMegabyte);
}

TaskResult ProcessAudioToNewId(LTaskContext& task, const LSoundSource& source, const LAudioFileId& id)
{
    // Makes the same two tests as FindStoreShortage; a change to one must be made to the other, or
    // the reason given will not fit the refusal.
    if (!id.IsValid() || GetFreeSpace(id.Store().Folder()).value_or(0) < BytesNeeded(source))
        return TaskResult::Failed;
    return WriteSoundToSink(task, "Process Audio", source,
                            CreateAudioStoreWriter(source->GetSampleRate(), source->GetChannels(), id));
}

LSoundSource OpenStoredAudioFile(const std::string& path)
{
    const std::optional<StoredFormat> format = ReadAudInfoFormat(ChangeFileExtension(path, kAudInfoExtension));
    if (!format)
        return LSoundSource::MakeNull(SoundState::NoFormatRecord);
    return LSoundSource::Make<LPcmFileSource>(LBufferedFileReader(path), PcmFormat::Float32Le, format->sampleRate,
                                              format->channels);
}

LSoundSource OpenStoredAudio(const LAudioFileId& id)
{
    // An invalid id has no path to ask for, so it gives the silent source in the state
    // NothingOpened.
    return id.IsValid() ? LSoundSource::Make<LStoredAudioSource>(id) : LSoundSource();
}

} // namespace tolvane
