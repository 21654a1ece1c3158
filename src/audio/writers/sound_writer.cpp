/*
 * Splits pushed sound into blocks for the virtual WriteBlock and keeps the state that all writers
 * share: the frames written, the first failure and whether the writer is closed. An empty handle
 * gets a writer that has failed from the start.
 */
#include "audio/writers/sound_writer.h"

#include "audio/sources/sound_source.h"

#include <algorithm>

namespace tolvane {
namespace {

// What an empty handle holds: its channel count of 0 fails it at once.
class LFailedSoundWriter final : public LSoundWriterBase {
public:
    using LSoundWriterBase::LSoundWriterBase;

private:
    bool WriteBlock(const float*, int64_t) override { return true; }
};

} // namespace

LSoundWriterBase::LSoundWriterBase(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels)
{
    if (channels < 1 || channels > kMaxSoundChannels) {
        // One channel keeps sizes computed from GetChannels above zero in derived classes.
        m_channels = 1;
        m_failed = true;
    }
}

bool LSoundWriterBase::Write(const float* samples, int64_t frames)
{
    if (m_closed)
        return false;
    for (int64_t done = 0; done < frames && !m_failed; done += kSoundBlockFrames) {
        const int64_t block = std::min(frames - done, kSoundBlockFrames);
        // Samples are interleaved: in stereo, frame 100 starts at sample 200.
        if (WriteBlock(samples + done * m_channels, block))
            m_framesWritten += block;
        else
            m_failed = true;
    }
    return !m_failed;
}

bool LSoundWriterBase::Close()
{
    // Marked closed before Finish runs, so a second Close only repeats the answer. Finish runs
    // even after a failure.
    if (!std::exchange(m_closed, true) && !Finish())
        m_failed = true;
    return !m_failed;
}

LSoundWriter::LSoundWriter() : LSoundWriter(nullptr) {}

LSoundWriter::LSoundWriter(std::shared_ptr<LSoundWriterBase> writer) : m_writer(std::move(writer))
{
    if (!m_writer)
        m_writer = std::make_shared<LFailedSoundWriter>(kCdSampleRate, 0);
}

} // namespace tolvane
