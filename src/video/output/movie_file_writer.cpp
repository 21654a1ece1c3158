#include "video/output/movie_file_writer.h"

#include "audio/codec_programs/codec_formats.h"
#include "audio/sources/sound_source.h"
#include "audio/sources/sound_time.h"
#include "video/input/video_source.h"
#include "video/output/dvd/subtitle_encoder.h"

namespace tolvane {
namespace {

class LMovieFileWriter {
public:
    LMovieFileWriter(const OwnMuxerFormat& format, const MovieRequest& request)
        : m_kind(format), m_settings(request.settings), m_file(request.path),
          m_muxer(m_file.IsOpen() ? format.createMuxer(m_file, m_settings) : nullptr)
    {}

    ~LMovieFileWriter() { Close(); }

    bool Start(const MovieRequest& request)
    {
        m_soundIsOpen = request.HasAudio();
        if (m_kind.hasSubpictures && request.subtitleTracks)
            m_subtitles.emplace(*request.subtitleTracks, request.format.image.GetSize());
        m_ok = m_muxer && AddVideoStream(request.format) &&
               (!(m_soundIsOpen || m_kind.needsSound) || AddAudioStream(request.sampleRate, request.channels)) &&
               m_muxer->Start();
        return m_ok;
    }

    const LVideoStreamFormat& GetVideoFormat() const { return m_format; }
    const AudioStreamParams& GetAudioParams() const { return m_audioParams; }

    void SetDuration(int64_t durationMs) { m_muxer->SetStreamValue(durationMs); }

    bool EncodeVideoFrame(LVideoFrame& frame)
    {
        if (const int64_t time = frame.GetTime();
            std::exchange(m_isFirstFrame, false) && m_kind.startsAtZero && time > 0) {
            frame.SetTime(0);
            EncodeVideoFrame(frame);
            frame.SetTime(time);
        }
        m_videoEndMs = frame.GetTime() + GetFrameTime(1, m_format.frameRate);
        return m_ok = m_ok && !m_closed && FillWithSilence() && m_videoEncoder->EncodeFrame(frame) && DrainVideo();
    }

    bool EncodeAudio(const float* samples, int64_t frames)
    {
        m_audioFrames += frames;
        return m_ok = m_ok && !m_closed && m_audioEncoder->WriteSamples(samples, frames) && DrainAudio();
    }

    bool EndSound()
    {
        m_soundIsOpen = false;
        return m_ok;
    }

    bool Close()
    {
        if (std::exchange(m_closed, true))
            return m_ok;
        m_ok = m_ok && m_videoEncoder->Flush() && DrainVideo();
        m_ok = m_ok && (!m_audioEncoder || (m_audioEncoder->EndOfInput() && DrainAudio()));
        m_ok = m_muxer && m_muxer->Finish() && m_ok;
        return m_ok = m_file.Close() && m_ok;
    }

private:
    bool AddVideoStream(const LVideoStreamFormat& format)
    {
        m_format = format;
        m_format.image.Resize(ImagePixelFormat::Yuv420p, RoundUp(format.image.width, 2),
                              RoundUp(format.image.height, 2));
        m_videoEncoder = m_kind.createVideoEncoder(m_settings, m_format);
        if (!m_videoEncoder || (m_videoStream = m_muxer->AddVideoStream(m_format)) < 0)
            return false;
        if (const ByteSpan config = m_videoEncoder->GetConfig(); !config.empty())
            m_muxer->SetVideoConfig(config);
        return true;
    }

    bool AddAudioStream(int sampleRate, int channels)
    {
        m_audioParams = ChooseAudioStreamParams(m_settings, sampleRate, channels);
        m_audioEncoder = m_kind.createAudioEncoder(m_audioParams);
        if (!m_audioEncoder || m_audioEncoder->IsFailed() ||
            (m_audioStream = m_muxer->AddAudioStream(m_audioParams)) < 0)
            return false;
        if (const ByteSpan config = m_audioEncoder->GetConfig(); m_audioParams.configInContainer && !config.empty())
            m_muxer->SetAudioConfig(config);
        return true;
    }

    // Keeps a track that must exist going to the end of the latest frame, once no more sound can come.
    bool FillWithSilence()
    {
        if (!m_kind.needsSound || m_soundIsOpen)
            return true;
        m_silence.resize(size_t(kSoundBlockFrames * m_audioParams.channels));
        const int64_t end = MillisecondsToFrames(m_videoEndMs, m_audioParams.sampleRate);
        while (m_ok && m_audioFrames < end)
            EncodeAudio(m_silence.data(), std::min(end - m_audioFrames, kSoundBlockFrames));
        return m_ok;
    }

    bool DrainVideo()
    {
        while (m_videoEncoder->ReceivePacket(m_packet)) {
            const int64_t timeMs = Rescale(m_packet.pts, m_packet.timeBaseNum * int64_t(1000), m_packet.timeBaseDen);
            if (!m_muxer->WritePacket(m_packet, m_videoStream) || !WriteDueSubtitles(timeMs))
                return false;
        }
        return !m_videoEncoder->IsFailed();
    }

    bool DrainAudio()
    {
        while (m_audioEncoder->ReceivePacket(m_packet)) {
            if (!m_muxer->WritePacket(m_packet, m_audioStream))
                return false;
        }
        return !m_audioEncoder->IsFailed();
    }

    bool WriteDueSubtitles(int64_t timeMs)
    {
        for (size_t track = 0; m_subtitles && track < m_subtitles->GetTrackCount(); ++track) {
            if (m_subtitles->EncodeNext(track, timeMs, m_packet) &&
                !m_muxer->WritePacket(m_packet, kDiscGraphicsStream + int(track)))
                return false;
        }
        return true;
    }

    const OwnMuxerFormat& m_kind;
    LVideoOutputSettings m_settings;
    LMovieOutputFile m_file;
    std::unique_ptr<LMuxer> m_muxer;
    LMediaPacket m_packet;
    bool m_ok = false;
    bool m_closed = false;

    LVideoStreamFormat m_format;
    std::unique_ptr<LVideoEncoder> m_videoEncoder;
    std::optional<LSubtitleEncoder> m_subtitles;
    int m_videoStream = -1;
    bool m_isFirstFrame = true;
    int64_t m_videoEndMs = 0;

    AudioStreamParams m_audioParams;
    std::unique_ptr<LAudioEncoder> m_audioEncoder;
    int m_audioStream = -1;
    int64_t m_audioFrames = 0;
    bool m_soundIsOpen = false;
    std::vector<float> m_silence;
};

class LMovieFileVideoInput final : public LVideoWriterBase {
public:
    explicit LMovieFileVideoInput(std::shared_ptr<LMovieFileWriter> writer)
        : LVideoWriterBase(writer->GetVideoFormat()), m_writer(std::move(writer))
    {}

    void SetStreamValue(int64_t durationMs) override { m_writer->SetDuration(durationMs); }
    bool Close() override { return m_writer->Close(); }

private:
    bool WriteFrame(LVideoFrame& frame) override { return m_writer->EncodeVideoFrame(frame); }

    std::shared_ptr<LMovieFileWriter> m_writer;
};

class LMovieFileAudioInput final : public LSoundWriterBase {
public:
    explicit LMovieFileAudioInput(std::shared_ptr<LMovieFileWriter> writer)
        : LSoundWriterBase(writer->GetAudioParams().sampleRate, writer->GetAudioParams().channels),
          m_writer(std::move(writer))
    {}

    ~LMovieFileAudioInput() override { Close(); }

private:
    bool WriteBlock(const float* samples, int64_t frames) override { return m_writer->EncodeAudio(samples, frames); }
    bool Finish() override { return m_writer->EndSound(); }

    std::shared_ptr<LMovieFileWriter> m_writer;
};

// In kbit/s.
int StereoBitRate(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    constexpr int kByQuality[kBestQuality + 1] = {64, 128, 160, 192, 320};
    if (!IsFFmpegMuxedContainer(settings.type))
        return params.audioBitRate;
    return params.audio.useQuality ? kByQuality[params.audio.quality] : params.audio.bitRate;
}

} // namespace

AudioStreamParams ChooseAudioStreamParams(const LVideoOutputSettings& settings, int sampleRate, int channels)
{
    constexpr double kMostAacBitsPerSample = 4.5;
    const VideoCodecParams params = settings.GetCodecParams().value_or(VideoCodecParams());
    const bool isAac = params.audioCodec == CodecId::Aac;

    AudioStreamParams stream{params.audioCodec, params.sampleRate > 0 ? params.sampleRate : sampleRate, channels};
    if (params.channels > 0)
        stream.channels = params.channels;
    else if (params.maxChannels > 0)
        stream.channels = std::min(channels, params.maxChannels);
    if (isAac)
        stream.channels = AacChannelConfiguration(stream.channels);

    stream.bitRate = StereoBitRate(settings, params) / 2 * stream.channels;
    if (isAac)
        stream.bitRate =
            std::min(stream.bitRate, int(kMostAacBitsPerSample * stream.sampleRate * stream.channels / 1000));
    stream.configInContainer = params.audioConfigInContainer;
    return stream;
}

MovieWriters CreateMovieEncodePipeline(LTaskContext& /*task*/, const MovieRequest& request)
{
    const OwnMuxerFormat* format = FindOwnMuxerFormat(request.settings);
    if (!format)
        return {};
    const auto writer = std::make_shared<LMovieFileWriter>(*format, request);
    if (!writer->Start(request))
        return {};
    return {LVideoWriter::Make<LMovieFileVideoInput>(writer),
            request.HasAudio() ? LSoundWriter::Make<LMovieFileAudioInput>(writer) : LSoundWriter()};
}

} // namespace tolvane
