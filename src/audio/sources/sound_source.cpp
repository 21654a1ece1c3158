#include "audio/sources/sound_source.h"

#include "audio/sources/sound_time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tolvane {
namespace {

class LNullSoundSource final : public LSoundSourceBase {
public:
    LNullSoundSource(SoundState state, std::string text)
        : LSoundSourceBase(kSampleRate, 1, kFloatAmplitude), m_text(std::move(text))
    {
        SetState(state);
    }

    std::string GetStateText() const override { return m_text; }

    int64_t GetPosition() const override { return 0; }
    int64_t GetLength() const override { return 0; }
    void Seek(int64_t) override {}

private:
    static constexpr int kSampleRate = 11025;

    void ReadBlock(float* out, int64_t frames) override { std::fill_n(out, frames, 0.0f); }

    std::string m_text;
};

const std::shared_ptr<LSoundSourceBase>& EmptySource()
{
    // Default handles share this one object, so they compare equal to each other.
    static const std::shared_ptr<LSoundSourceBase> empty =
        std::make_shared<LNullSoundSource>(SoundState::NothingOpened, std::string());
    return empty;
}

} // namespace

LSoundSourceBase::LSoundSourceBase(int sampleRate, int channels, float maxAmplitude)
    : m_sampleRate(sampleRate), m_channels(channels), m_maxAmplitude(maxAmplitude)
{
    // The replaced values keep later arithmetic valid, such as frames times channels, while the
    // state still reports the failure.
    if (sampleRate <= 0) {
        m_sampleRate = kCdSampleRate;
        m_state = SoundState::Corrupt;
    }
    if (channels < 1 || channels > kMaxSoundChannels) {
        m_channels = 1;
        m_state = SoundState::Corrupt;
    }
}

void LSoundSourceBase::Read(float* out, int64_t frames)
{
    // A read of 20000 frames becomes blocks of 8192, 8192 and 3616. A count of 0 or less calls
    // nothing.
    for (int64_t done = 0; done < frames; done += kSoundBlockFrames)
        ReadBlock(out + done * m_channels, std::min(frames - done, kSoundBlockFrames));
}

int64_t LSoundSourceBase::GetPositionMs() const
{
    return FramesToMilliseconds(GetPosition(), m_sampleRate);
}

int64_t LSoundSourceBase::GetLengthMs() const
{
    return FramesToMilliseconds(GetLength(), m_sampleRate);
}

bool LSoundSourceBase::Query(SoundQuery, int64_t&)
{
    return false;
}

SoundCheck LSoundSourceBase::CheckWholeFile(LTaskContext&)
{
    return SoundCheck::None;
}

void LSoundSourceBase::WaitForData(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

LSoundSource::LSoundSource() : m_source(EmptySource()) {}

LSoundSource::LSoundSource(std::shared_ptr<LSoundSourceBase> source) : m_source(std::move(source))
{
    if (!m_source)
        m_source = EmptySource();
}

LSoundSource LSoundSource::MakeNull(SoundState state, std::string text)
{
    return Make<LNullSoundSource>(state, std::move(text));
}

LSoundFilter::LSoundFilter(const LSoundSource& inner)
    : LSoundFilter(inner, inner->GetSampleRate(), inner->GetChannels(), inner->GetMaxAmplitude())
{}

LSoundFilter::LSoundFilter(const LSoundSource& inner, int sampleRate, int channels, float maxAmplitude)
    : LSoundSourceBase(sampleRate, channels, maxAmplitude), m_inner(inner)
{}

SoundState LSoundFilter::GetState() const
{
    // A filter's own failure hides that of the inner source, which is asked only while the filter
    // itself is usable.
    const SoundState own = LSoundSourceBase::GetState();
    return own != SoundState::Usable ? own : m_inner->GetState();
}

void LDecodingSource::ReadBlock(float* out, int64_t frames)
{
    const int channels = GetChannels();
    // At position -100, a block of 256 frames starts with 100 silent ones, and decoding then
    // begins at frame 0.
    int64_t done = m_position < 0 ? std::min(frames, -m_position) : 0;
    std::fill_n(out, done * channels, 0.0f);

    // Past the end this is negative, so the loop is skipped and the whole block becomes silence.
    const int64_t sounding = std::min(frames, GetLength() - m_position);
    while (done < sounding && IsUsable()) {
        const int64_t decoded = Decode(m_position + done, out + done * channels, sounding - done);
        if (decoded <= 0)
            break;
        done += decoded;
    }
    // Also covers a decoder that stopped early. The position still advances by the full count, so
    // later sound keeps its place in time.
    std::fill(out + done * channels, out + frames * channels, 0.0f);
    m_position += frames;
}

} // namespace tolvane
