/*
 * Encodes one movie file while pictures and sound arrive through two separate writers. Both hold
 * the same LMovieFileWriter, which feeds the encoders, drains their packets into the multiplexer
 * and lets due subtitles follow the pictures. They share one result flag, so a failure on either
 * side stops both. The sound has to end before the video is closed, because closing the video
 * finishes the whole file. CreateMovieEncodePipeline opens the file and adds the streams, and only
 * then does StartMovieFileWriter start the multiplexer.
 */
#include "video/output/movie_file_writer.h"

#include "audio/codec_programs/codec_formats.h"
#include "audio/sources/sound_source.h"
#include "audio/sources/sound_time.h"
#include "base/memory_shortage.h"
#include "video/input/video_source.h"
#include "video/output/codec_params.h"
#include "video/output/encoders/program_encoder_stream.h"

namespace tolvane {
namespace {

class LMovieFileWriter {
public:
    LMovieFileWriter(std::unique_ptr<MovieStages> stages, bool soundIsOpen)
        : m_stages(std::move(stages)), m_soundIsOpen(soundIsOpen)
    {}

    // A destructor that ran out of memory would end the process: the file is then left unfinished, as a failed one.
    ~LMovieFileWriter()
    {
        (void)RunsWithinMemory([this] { Close(); });
    }

    const LVideoStreamFormat& GetVideoFormat() const { return m_stages->format; }
    const AudioStreamParams& GetAudioParams() const { return m_stages->audioParams; }

    void SetDuration(int64_t durationMs) { m_stages->muxer->SetStreamValue(durationMs); }

    bool EncodeVideoFrame(LVideoFrame& frame)
    {
        // Where the format starts at zero, a first frame at 40 ms is encoded twice, at 0 and again
        // at 40. The exchange clears the flag before the inner call, which therefore does not
        // branch here again.
        if (const int64_t time = frame.GetTime();
            std::exchange(m_isFirstFrame, false) && m_stages->startsAtZero && time > 0) {
            frame.SetTime(0);
            EncodeVideoFrame(frame);
            frame.SetTime(time);
        }
        // Set before FillWithSilence reads it: at 25 frames per second, a frame at 1000 ms ends at
        // 1040. The silence up to there is encoded ahead of the frame.
        m_videoEndMs = frame.GetTime() + GetFrameTime(1, m_stages->format.frameRate);
        return m_ok = m_ok && !m_closed && FillWithSilence() && m_stages->video.encoder->EncodeFrame(frame) &&
                      DrainVideo();
    }

    bool EncodeAudio(const float* samples, int64_t frames)
    {
        // Sound and silence share this count, so the silence takes up exactly where the sound
        // stopped.
        m_audioFrames += frames;
        return m_ok = m_ok && !m_closed && m_stages->audio.encoder->WriteSamples(samples, frames) && DrainAudio();
    }

    // Unless silence follows, the last samples go out now: at the end of a longer video they would be too late.
    bool EndSound()
    {
        m_soundIsOpen = false;
        return m_stages->needsSound || m_closed ? m_ok : FlushAudio();
    }

    bool Close()
    {
        if (m_closed)
            return m_ok;
        m_soundIsOpen = false;
        // Has to run before m_closed is set, since EncodeAudio refuses samples afterwards. A
        // failure is kept in m_ok.
        FillWithSilence();
        m_closed = true;
        m_ok = m_ok && m_stages->video.encoder->Flush() && DrainVideo();
        FlushAudio();
        // The multiplexer and the file are finished even after a failure, which is why m_ok stands
        // on the right in both lines.
        m_ok = m_stages->muxer->Finish() && m_ok;
        return m_ok = m_stages->file.Close() && m_ok;
    }

private:
    bool FlushAudio()
    {
        // Both EndSound and Close come here, but the encoder is told of the end of its input only
        // once.
        if (!m_stages->audio.encoder || std::exchange(m_audioFlushed, true))
            return m_ok;
        return m_ok = m_ok && m_stages->audio.encoder->EndOfInput() && DrainAudio();
    }

    // Keeps a track that must exist going to the end of the latest frame, once no more sound can come.
    bool FillWithSilence()
    {
        if (!m_stages->needsSound || m_soundIsOpen)
            return true;
        m_silence.resize(size_t(kSoundBlockFrames * m_stages->audioParams.channels));
        const int64_t end =
            MillisecondsToFrames(m_videoEndMs + m_stages->soundOverhangMs, m_stages->audioParams.sampleRate);
        // For an end of 1040 ms at 48000 Hz, without overhang, the target is 49920 frames; if
        // 49152 are in already, 768 follow. Longer stretches go out in blocks, and a failed write
        // ends the loop through m_ok.
        while (m_ok && m_audioFrames < end)
            EncodeAudio(m_silence.data(), std::min(end - m_audioFrames, kSoundBlockFrames));
        return m_ok;
    }

    bool DrainVideo()
    {
        while (m_stages->video.encoder->ReceivePacket(m_packet)) {
            // A pts of 3 at a time base of 1/25 gives 120 ms. It is worked out first, because
            // WriteDueSubtitles reuses m_packet and may overwrite its times.
            const int64_t timeMs = Rescale(m_packet.pts, m_packet.timeBaseNum * int64_t(1000), m_packet.timeBaseDen);
            if (!m_stages->muxer->WritePacket(m_packet, m_stages->video.index) || !WriteDueSubtitles(timeMs))
                return false;
        }
        return !m_stages->video.encoder->IsFailed();
    }

    bool DrainAudio()
    {
        while (m_stages->audio.encoder->ReceivePacket(m_packet)) {
            if (!m_stages->muxer->WritePacket(m_packet, m_stages->audio.index))
                return false;
        }
        return !m_stages->audio.encoder->IsFailed();
    }

    bool WriteDueSubtitles(int64_t timeMs)
    {
        // Each track is asked for at most one unit per video packet; whatever else is due waits
        // for the next packet.
        for (size_t track = 0; m_stages->subtitles && track < m_stages->subtitles->GetTrackCount(); ++track) {
            if (m_stages->subtitles->EncodeNext(track, timeMs, m_packet) &&
                !m_stages->muxer->WritePacket(m_packet, kDiscGraphicsStream + int(track)))
                return false;
        }
        return true;
    }

    std::unique_ptr<MovieStages> m_stages;
    LMediaPacket m_packet;
    bool m_ok = true;
    bool m_closed = false;

    bool m_isFirstFrame = true;
    int64_t m_videoEndMs = 0;

    int64_t m_audioFrames = 0;
    // False from the beginning when there is no sound writer, so a track that is needed gets
    // silence from the first frame on.
    bool m_soundIsOpen;
    bool m_audioFlushed = false;
    std::vector<float> m_silence;
};

class LMovieFileVideoInput final : public LVideoWriterBase {
public:
    // The base is initialised before the member, so the pointer has not been moved away yet when
    // the format is read.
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

    // Closing belongs here and not in a base destructor, from which this class's Finish could no
    // longer be reached.
    ~LMovieFileAudioInput() override
    {
        (void)RunsWithinMemory([this] { Close(); });
    }

private:
    bool WriteBlock(const float* samples, int64_t frames) override { return m_writer->EncodeAudio(samples, frames); }
    bool Finish() override { return m_writer->EndSound(); }

    std::shared_ptr<LMovieFileWriter> m_writer;
};

bool AddVideoStream(MovieStages& stages, const OwnMuxerFormat& kind, const MovieRequest& request)
{
    const LImageFormat& image = request.format.image;
    stages.format = request.format;
    // Yuv420p has one chroma sample for every two pixels in each direction, so both sides are made
    // even: 853x481 becomes 854x482.
    stages.format.image.Resize(ImagePixelFormat::Yuv420p, RoundUp(image.width, 2), RoundUp(image.height, 2));
    auto& [encoder, index] = stages.video;
    encoder = kind.createVideoEncoder(request.settings, stages.format);
    if (!encoder || (index = stages.muxer->AddVideoStream(stages.format)) < 0)
        return false;
    if (const ByteSpan config = encoder->GetConfig(); !config.empty())
        stages.muxer->SetVideoConfig(config);
    return true;
}

bool AddAudioStream(MovieStages& stages, const OwnMuxerFormat& kind, const MovieRequest& request)
{
    stages.audioParams = ChooseAudioStreamParams(request.settings, request.sampleRate, request.channels);
    auto& [encoder, index] = stages.audio;
    encoder = kind.createAudioEncoder(stages.audioParams);
    if (!encoder || encoder->IsFailed() || (index = stages.muxer->AddAudioStream(stages.audioParams)) < 0)
        return false;
    if (const ByteSpan config = encoder->GetConfig(); stages.audioParams.configInContainer && !config.empty())
        stages.muxer->SetAudioConfig(config);
    return true;
}

} // namespace

AudioStreamParams ChooseAudioStreamParams(const LVideoOutputSettings& settings, int sampleRate, int channels)
{
    const VideoCodecParams params = settings.GetCodecParams().value_or(VideoCodecParams());
    const bool isAac = params.audioCodec == CodecId::Aac;

    AudioStreamParams stream{params.audioCodec, params.sampleRate > 0 ? params.sampleRate : sampleRate, channels};
    // A fixed count wins over a limit. Six source channels with a limit of 2 give 2, and with
    // neither set they stay six.
    if (params.channels > 0)
        stream.channels = params.channels;
    else if (params.maxChannels > 0)
        stream.channels = std::min(channels, params.maxChannels);
    if (isAac)
        stream.channels = AacChannelConfiguration(stream.channels);

    const int stereoBitRate =
        IsFFmpegMuxedContainer(settings.type) ? GetStereoBitRate(params.audio) : params.audioBitRate;
    // The setting is meant for two channels and is scaled by the final count: 192000 makes 96000
    // for one channel and 576000 for six.
    stream.bitRate = stereoBitRate / 2 * stream.channels;
    if (isAac)
        LAacEncoderStream::FitParams(stream);
    stream.configInContainer = params.audioConfigInContainer;
    return stream;
}

MovieWriters StartMovieFileWriter(std::unique_ptr<MovieStages> stages, bool withSoundFace)
{
    if (!stages->muxer->Start())
        return {};
    const auto writer = std::make_shared<LMovieFileWriter>(std::move(stages), withSoundFace);
    return {LVideoWriter::Make<LMovieFileVideoInput>(writer),
            withSoundFace ? LSoundWriter::Make<LMovieFileAudioInput>(writer) : LSoundWriter()};
}

MovieWriters CreateMovieEncodePipeline(LTaskContext& /*task*/, const MovieRequest& request)
{
    const OwnMuxerFormat* kind = FindOwnMuxerFormat(request.settings);
    if (!kind)
        return {};
    auto stages = std::make_unique<MovieStages>(request.path);
    if (!stages->file.IsOpen())
        return {};
    // The multiplexer is given the file inside the stages. These sit on the heap, so passing on
    // their ownership does not move the file.
    stages->muxer = kind->createMuxer(stages->file, request.settings);
    stages->startsAtZero = kind->startsAtZero;
    stages->needsSound = kind->needsSound;
    if (kind->hasSubpictures && request.subtitleTracks)
        stages->subtitles.emplace(*request.subtitleTracks, request.format.image.GetSize());

    // A format that needs sound gets a track even when the request has none. No sound writer is
    // handed out then, and FillWithSilence supplies the samples.
    const bool hasSoundTrack = request.HasAudio() || kind->needsSound;
    if (!AddVideoStream(*stages, *kind, request) || (hasSoundTrack && !AddAudioStream(*stages, *kind, request)))
        return {};
    return StartMovieFileWriter(std::move(stages), request.HasAudio());
}

} // namespace tolvane
