#include "video/input/reader/reader_video_source.h"

#include "services/usage/usage_stats.h"
#include "video/input/decoders/picture_converter.h"
#include "video/input/reader/deinterlace.h"
#include "video/input/reader/stream_info.h"

#include <chrono>
#include <climits>

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

// A decoder that conceals damage says so of the pictures that it made up.
bool IsConcealed(const AVFrame& picture)
{
    return (picture.flags & AV_FRAME_FLAG_CORRUPT) != 0 || picture.decode_error_flags != 0;
}

// The picture knows best; the container may know where the first picture is progressive.
FieldOrder GetFieldOrder(const AVCodecParameters& parameters, const AVFrame& first)
{
    if (first.interlaced_frame)
        return first.top_field_first ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
    switch (parameters.field_order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT: // the field that is coded first is not the one that is shown first
        return FieldOrder::TopFirst;
    case AV_FIELD_BB:
    case AV_FIELD_TB:
        return FieldOrder::BottomFirst;
    default:
        return FieldOrder::Progressive;
    }
}

class LMediaReaderVideoSource final : public LVideoSourceBase {
public:
    LMediaReaderVideoSource(std::unique_ptr<MediaInput> input, CodecContext decoder)
        : m_input(std::move(input)), m_decoder(std::move(decoder)),
          m_codedFrames(HasCodedFrames(*m_input->GetStream().codecpar))
    {}

    bool PrepareVideo()
    {
        AVFormatContext& file = m_input->GetFile();
        AVStream& stream = m_input->GetStream();
        m_format.frameRate = GetStreamFrameRate(file, stream);
        m_format.realFrameRate = GetStreamRealFrameRate(stream);
        // Until the end is read, by what the file states of the streams that are read with it.
        const std::optional<int64_t> statedUs = GetStatedEndUs(file, {stream.index, m_input->GetCompanionStream()});
        const std::optional<int64_t> stated =
            statedUs ? ToMillisecondsRoundingUp(*statedUs) : GetStreamEndMs(file, stream);
        m_length = std::min(stated.value_or(kUnknownVideoLength), kUnknownVideoLength);

        LSilentTaskContext task;
        if (DecodeAhead(task, kNever, kMostPacketsBeforeFirstPicture) != Outcome::Picture)
            return false;
        const AVFrame& first = *m_ahead->pixels;
        if (first.format == AV_PIX_FMT_YUV420P10LE)
            SetUsageStatsChoice("FMTP10LE", 1);

        const AVRational aspect = av_guess_sample_aspect_ratio(&file, &stream, m_ahead->pixels.get());
        m_format.image = PictureConverter::ChooseFormat(first);
        m_format.image.SetPixelAspect({aspect.num, aspect.den});
        m_format.colorMatrix = GetColorMatrix(first);
        m_format.fieldOrder = GetFieldOrder(*stream.codecpar, first);
        m_converter.emplace(m_format.image);
        return m_format.image.IsValid();
    }

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
    {
        if (IsFailed())
            return false;
        if (m_seekTarget) {
            if (!DecodeUpToSeekTarget(task))
                return false;
            const int64_t target = *std::exchange(m_seekTarget, std::nullopt);
            if (m_showing)
                return Deliver(frame, target);
        }

        const bool mayRepeat = timeoutMs >= 0 && m_showing;
        switch (DecodeAhead(task, mayRepeat ? Clock::now() + std::chrono::milliseconds(timeoutMs) : kNever)) {
        case Outcome::Picture:
            m_showing = std::exchange(m_ahead, std::nullopt);
            return Deliver(frame, m_showing->time);
        case Outcome::TimedOut:
            return Deliver(frame, m_deliveredTime);
        default:
            return false;
        }
    }

    bool Seek(int64_t time) override
    {
        time = std::clamp<int64_t>(time, 0, kUnknownVideoLength);
        const int64_t position = m_showing ? m_showing->time : m_entryTime;
        if (!m_input->IsReachedByReading(position * 1000, time * 1000)) {
            if (!m_input->SeekBefore(time * 1000))
                return false;
            avcodec_flush_buffers(m_decoder.Get());
            m_showing = m_ahead = std::nullopt;
            m_entryTime = time;
            m_newestTime = m_endUs = 0;
            m_draining = m_ended = false;
            m_damage.Forget();
        }
        m_seekTarget = time;
        return true;
    }

    int64_t GetLength() const override { return m_length; }
    int64_t GetLostMs() const override { return m_damage.GetLost() / 1000; }

private:
    struct Picture {
        std::shared_ptr<AVFrame> pixels;
        int64_t time;
    };

    enum class Outcome { Picture, Ended, Cancelled, TimedOut };

    static constexpr Clock::time_point kNever = Clock::time_point::max();

    // Far more than a group of pictures, with the pictures in front of an edit that are decoded but not shown. An edit
    // list can make a file of a few megabytes read as hundreds of thousands of such packets.
    static constexpr int kMostPacketsBeforeFirstPicture = 3000;

    bool DecodeUpToSeekTarget(LTaskContext& task)
    {
        Outcome outcome;
        while ((outcome = DecodeAhead(task)) == Outcome::Picture && m_ahead->time <= *m_seekTarget) {
            m_showing = std::exchange(m_ahead, std::nullopt);
            if (task.IsCancelled())
                return false;
        }
        return outcome != Outcome::Cancelled;
    }

    // Fills m_ahead. Packets that cannot be decoded are skipped, and counted as damage. Gives TimedOut also when the
    // packets are spent.
    Outcome DecodeAhead(LTaskContext& task, Clock::time_point deadline = kNever, int mostPackets = INT_MAX)
    {
        constexpr int kStepsBetweenChecks = 32;
        for (int steps = 1, packets = 0; !m_ahead; ++steps) {
            if (m_ended)
                return Outcome::Ended;
            if (steps % kStepsBetweenChecks == 0 && task.IsCancelled())
                return Outcome::Cancelled;
            if (steps % kStepsBetweenChecks == 0 && Clock::now() >= deadline)
                return Outcome::TimedOut;

            FramePtr picture = MakeFrame();
            const int result = avcodec_receive_frame(m_decoder.Get(), picture.get());
            if (IsRefusal(m_decoder, result))
                m_damage.Damaged(m_endUs);
            if (result >= 0)
                Accept(std::move(picture));
            else if (!m_draining && ++packets > mostPackets)
                return Outcome::TimedOut;
            else if (!m_draining)
                FeedDecoder();
            else if (result == AVERROR_EOF || result == AVERROR(EAGAIN))
                Finish();
        }
        return Outcome::Picture;
    }

    void FeedDecoder()
    {
        const auto placeOf = [&](const AVPacket& packet) {
            return GetShowingTimeUs(packet, m_input->GetStream()).value_or(m_endUs);
        };
        m_draining = !m_input->FeedDecoder(m_decoder, *m_packet, m_codedFrames, m_damage, placeOf);
        if (!m_draining)
            m_lastPacketUs = placeOf(*m_packet);
    }

    // A picture that would step back in time is dropped.
    void Accept(FramePtr picture)
    {
        const AVRational timeBase = m_input->GetStream().time_base;
        const int64_t stamp = picture->best_effort_timestamp;
        const int64_t timeUs = stamp != AV_NOPTS_VALUE ? ToMicroseconds(stamp, timeBase) : m_endUs;
        const int64_t time = ToMillisecondsRoundingUp(timeUs);
        if (time < m_newestTime)
            return;

        const int64_t durationUs = picture->pkt_duration > 0 ? ToMicroseconds(picture->pkt_duration, timeBase)
                                                             : int64_t(kSecondUs / GetFrameRate());
        if (IsConcealed(*picture))
            m_damage.Concealed(timeUs, timeUs + durationUs, GetPacketPosition(*picture));
        else
            m_damage.Recovered(timeUs, timeUs + durationUs, GetPacketPosition(*picture));
        m_newestTime = time;
        m_endUs = timeUs + durationUs;
        if (time >= m_length)
            m_length = ToMillisecondsRoundingUp(m_endUs);
        m_ahead = Picture{std::move(picture), time};
    }

    // The length is now known. A last picture lasts as long as it states, or for as long as the sound goes on after
    // it, as in a slide show. Streams that are not read with it, such as subtitles or other sound, decide nothing.
    void Finish()
    {
        m_ended = true;
        AVFormatContext& file = m_input->GetFile();
        const AVStream& stream = m_input->GetStream();
        const int sound = m_input->GetCompanionStream();
        const int64_t videoEndUs = std::max(m_input->GetTimeLine().GetEndUs(stream.index), m_endUs);
        const int64_t soundEndUs = sound >= 0 ? m_input->GetTimeLine().GetEndUs(sound) : 0;
        const int64_t endUs = std::max(videoEndUs, soundEndUs);
        // Where pictures are lost from some point on, the file is cut short there, whatever its size. A stream that
        // states no length may end anywhere, in the middle of its last picture too.
        const bool damagedToTheEnd = m_input->StatesNoLength() && !m_input->IsUnfinished()
                                         ? m_damage.EndsCutShortBefore(m_lastPacketUs)
                                         : m_damage.EndsCutShort();
        // The file as a whole is read to its stated end where any stream, such as subtitles, runs on so far.
        const std::optional<int64_t> fileEndUs = m_input->GetFurthestEndUs();
        if (damagedToTheEnd || m_input->IsUnfinished() || EndsPastFile(file, stream) ||
            EndsBeforeStatedEnd(GetStatedEndUs(file, {stream.index, sound}), endUs) ||
            (fileEndUs && EndsBeforeStatedEnd(GetStatedDurationUs(file), std::max(endUs, *fileEndUs)))) {
            m_decoder.PassOnShortage(); // whose threads may have given up pictures for it
            SetError(VideoError::CutShort);
        }
        if (m_endUs == 0)
            return;
        const int64_t shortestEnd = m_newestTime + std::max<int64_t>(GetFrameTime(1, GetFrameRate()), 1);
        m_length =
            std::max(std::min(std::max(m_length, shortestEnd), ToMillisecondsRoundingUp(m_endUs)), m_newestTime + 1);
        if (soundEndUs > m_endUs + kSecondUs)
            m_length = std::max(m_length, ToMillisecondsRoundingUp(soundEndUs));
    }

    bool KeepFields() override { return KeepDecodedFields(); }

    bool Deliver(LVideoFrame& frame, int64_t time)
    {
        std::shared_ptr<const AVFrame> pixels = m_showing->pixels;
        m_deinterlace = !m_format.wovenFields && (m_deinterlace || pixels->interlaced_frame);
        if (FramePtr progressive = m_deinterlace ? Deinterlace(*pixels) : nullptr)
            pixels = std::move(progressive);
        if (!m_converter->Convert(pixels, frame.GetImage())) {
            m_decoder.PassOnShortage();
            return SetError(VideoError::CannotDecode);
        }
        frame.SetTime(time);
        frame.SetFlags(0);
        m_deliveredTime = time;
        return true;
    }

    std::unique_ptr<MediaInput> m_input;
    CodecContext m_decoder;
    const bool m_codedFrames; // so that a packet of zeros is damage
    PacketPtr m_packet = MakePacket();
    std::optional<PictureConverter> m_converter;
    bool m_deinterlace = false; // from the first interlaced picture on: a broadcast may start with others
    int64_t m_length = 0;

    std::optional<Picture> m_showing; // the last picture that was delivered or passed over
    std::optional<Picture> m_ahead;   // the one after it, once it is decoded
    std::optional<int64_t> m_seekTarget;
    int64_t m_entryTime = 0; // where the input was last sought to
    int64_t m_deliveredTime = 0;
    int64_t m_newestTime = 0;   // of the last picture that was decoded
    int64_t m_endUs = 0;        // of the same picture
    int64_t m_lastPacketUs = 0; // of the last packet that was read
    bool m_draining = false;
    bool m_ended = false;
    DamagedStretches m_damage; // in microseconds
};

} // namespace

LVideoSource CreateReaderVideoSource(std::unique_ptr<MediaInput> input)
{
    CodecContext decoder = CodecContext::Decoder(input->GetStream());
    if (!OpenVideoDecoder(decoder))
        return {};
    const auto source = std::make_shared<LMediaReaderVideoSource>(std::move(input), std::move(decoder));
    return source->PrepareVideo() ? LVideoSource(source) : LVideoSource();
}

} // namespace tolvane
