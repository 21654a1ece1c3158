#include "video/input/reader/reader_sound_source.h"

#include "audio/readers/sample_converter.h"
#include "audio/sources/sound_time.h"
#include "base/rational.h"
#include "video/input/reader/stream_info.h"

#include <algorithm>
#include <deque>

namespace tolvane {
namespace {

// Time stamps are coarse: sound that misses its place by less than this simply follows on.
constexpr int64_t kToleranceMs = 61;

// Most codecs need the frames before a seek target to settle.
constexpr int64_t kPreRollUs = kSecondUs / 4;

// Decodes ahead, and keeps the samples with their places on the time line, counted in frames.
class SoundQueue {
public:
    SoundQueue(std::unique_ptr<MediaInput> input, CodecContext decoder)
        : m_input(std::move(input)), m_decoder(std::move(decoder)), m_rate(m_decoder->sample_rate),
          m_channels(m_decoder->ch_layout.nb_channels), m_converter(m_rate, m_channels),
          m_codedFrames(HasCodedFrames(*m_input->GetStream().codecpar))
    {
        // With no picture to keep step with, the first sample that the decoder gives is the start.
        if (FindMovingPictureStream(m_input->GetFile()) >= 0)
            m_origin = 0;
        FillTo(1);
    }

    int GetSampleRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    int64_t GetEnd() const { return m_end; }
    bool HasEnded() const { return m_ended; }
    bool IsCutShort() const { return m_cutShort; }
    int64_t GetLostFrames() const { return m_damage.GetLost(); }

    // Packets that cannot be decoded are skipped, and counted as damage; the time stamps of the rest keep their place.
    void FillTo(int64_t position)
    {
        while (m_end < position && !m_ended) {
            const int result = avcodec_receive_frame(m_decoder.Get(), m_frame.get());
            if (IsRefusal(m_decoder, result))
                m_damage.Damaged(GetGoodEnd());
            if (result >= 0)
                Append(*m_frame);
            else if (m_draining)
                End();
            else
                FeedDecoder();
        }
    }

    // Gives the frames from `first` on, and forgets them and all before them.
    void Take(int64_t first, float* out, int64_t frames)
    {
        const int64_t end = first + frames;
        FillTo(end);
        std::fill_n(out, frames * m_channels, 0.0f);
        for (; !m_blocks.empty() && m_blocks.front().start < end; m_blocks.pop_front()) {
            const Block& block = m_blocks.front();
            const int64_t from = std::max(first, block.start);
            const int64_t count = std::min(end, block.end) - from;
            if (count > 0)
                std::copy_n(block.samples.end() - (block.end - from) * m_channels, count * m_channels,
                            out + (from - first) * m_channels);
            if (block.end > end)
                break;
        }
    }

    void Seek(int64_t position)
    {
        m_blocks.clear();
        m_end = position;
        m_decodedTo.reset();
        m_draining = false;
        m_ended = !m_input->SeekBefore(Rescale(position + m_origin.value_or(0), kSecondUs, m_rate) - kPreRollUs);
        avcodec_flush_buffers(m_decoder.Get());
        m_converter.Reset();
        m_damage.Forget();
    }

private:
    struct Block {
        int64_t start; // later than that of its samples, when the first of them overlap the block before
        int64_t end;
        std::vector<float> samples;
    };

    void FeedDecoder()
    {
        const auto placeOf = [&](const AVPacket& packet) { return GetPlace(packet); };
        m_draining = !m_input->FeedDecoder(m_decoder, *m_packet, m_codedFrames, m_damage, placeOf);
    }

    // In frames on the sound's time line.
    int64_t GetPlace(const AVPacket& packet) const
    {
        const std::optional<int64_t> timeUs = GetShowingTimeUs(packet, m_input->GetStream());
        if (!timeUs || !m_origin)
            return GetGoodEnd();
        return Rescale(*timeUs, m_rate, kSecondUs) - *m_origin;
    }

    // Sound that is lost from some point on cuts the file short there, whatever its size; so do zeros to its end.
    void End()
    {
        m_ended = true;
        m_cutShort = m_damage.EndsCutShort();
        m_cutShort = m_input->IsUnfinished() || m_cutShort;
        if (m_cutShort)
            m_decoder.PassOnShortage();
    }

    int64_t GetGoodEnd() const { return m_decodedTo.value_or(m_end); }

    void Append(const AVFrame& frame)
    {
        std::vector<float> samples = m_converter.Convert(frame);
        if (samples.empty())
            return;
        const int64_t start = FindPlace(frame);
        const int64_t end = start + int64_t(samples.size()) / m_channels;
        m_damage.Recovered(start, end, GetPacketPosition(frame));
        m_decodedTo = end;
        if (end <= m_end)
            return;
        m_blocks.push_back({std::max(start, m_end), end, std::move(samples)});
        m_end = end;
    }

    int64_t FindPlace(const AVFrame& frame)
    {
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
            return m_decodedTo.value_or(m_end);
        const int64_t timeUs = ToMicroseconds(frame.best_effort_timestamp, m_input->GetStream().time_base);
        const int64_t stamped = Rescale(timeUs, m_rate, kSecondUs);
        if (!m_origin)
            m_origin = stamped - m_end;
        const int64_t place = stamped - *m_origin;
        const bool followsOn =
            m_decodedTo && std::abs(place - *m_decodedTo) <= MillisecondsToFrames(kToleranceMs, m_rate);
        return followsOn ? *m_decodedTo : place;
    }

    std::unique_ptr<MediaInput> m_input;
    CodecContext m_decoder;
    int m_rate;
    int m_channels;
    SampleConverter m_converter;
    const bool m_codedFrames; // so that a packet of zeros is damage
    PacketPtr m_packet = MakePacket();
    FramePtr m_frame = MakeFrame();

    std::deque<Block> m_blocks;
    std::optional<int64_t> m_origin;
    std::optional<int64_t> m_decodedTo; // the end of the last decoded frame, kept or not
    int64_t m_end = 0;
    bool m_draining = false;
    bool m_ended = false;
    bool m_cutShort = false;
    DamagedStretches m_damage; // in frames
};

class LMediaReaderSoundSource final : public LSoundSourceBase {
public:
    explicit LMediaReaderSoundSource(std::unique_ptr<SoundQueue> queue)
        : LSoundSourceBase(queue->GetSampleRate(), queue->GetChannels(), kFloatAmplitude), m_queue(std::move(queue))
    {}

    int64_t GetPosition() const override { return m_position; }

    int64_t GetLength() const override
    {
        // Half a second, and enough for an effect that reads some blocks ahead.
        m_queue->FillTo(m_position + std::max<int64_t>(GetSampleRate() / 2, 4 * kSoundBlockFrames));
        return m_queue->GetEnd();
    }

    void Seek(int64_t frame) override
    {
        if (frame < m_position || frame > m_queue->GetEnd())
            m_queue->Seek(frame);
        m_position = frame;
    }

    // Lost from some point on: what was read before still stands.
    SoundState GetState() const override
    {
        return m_queue->IsCutShort() ? SoundState::Corrupt : LSoundSourceBase::GetState();
    }

    bool Query(SoundQuery query, int64_t& value) override
    {
        if (query != SoundQuery::LostMilliseconds)
            return LSoundSourceBase::Query(query, value);
        value = FramesToMilliseconds(m_queue->GetLostFrames(), GetSampleRate());
        return true;
    }

    bool IsGrowing() const override { return !m_queue->HasEnded(); }
    void WaitForData(int) override {} // asking for the length makes more

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        m_queue->Take(m_position, out, frames);
        m_position += frames;
    }

    std::unique_ptr<SoundQueue> m_queue;
    int64_t m_position = 0;
};

} // namespace

LSoundSource CreateReaderSoundSource(std::unique_ptr<MediaInput> input)
{
    CodecContext decoder = CodecContext::Decoder(input->GetStream());
    if (!decoder.OpenUncounted())
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    const int channels = decoder->ch_layout.nb_channels;
    if (decoder->sample_rate <= 0 || channels <= 0 || channels > kMaxSoundChannels)
        return LSoundSource::MakeNull(SoundState::Corrupt);
    return LSoundSource::Make<LMediaReaderSoundSource>(
        std::make_unique<SoundQueue>(std::move(input), std::move(decoder)));
}

} // namespace tolvane
