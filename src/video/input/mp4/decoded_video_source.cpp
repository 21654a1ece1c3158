#include "video/input/mp4/decoded_video_source.h"

#include "video/input/damage.h"
#include "video/input/decoders/libav_video_decoder.h"
#include "video/input/decoders/prores_decoder.h"

namespace tolvane {
namespace {

constexpr int64_t kLongestDecodeForwardMs = 10'000;

} // namespace

std::unique_ptr<LVideoDecoder> SelectVideoDecoder(const LMp4Reader& reader)
{
    if (reader.GetVideo().codec == Mp4VideoCodec::ProRes)
        return std::make_unique<LProResDecoder>();
    return kUseLibavcodec.Get() ? CreateLibavVideoDecoder(reader.GetVideo(), reader.GetCodecConfig()) : nullptr;
}

LDecodedVideoSource::LDecodedVideoSource(std::unique_ptr<LVideoDecoder> decoder, std::unique_ptr<LMp4Reader> reader)
    : m_decoder(std::move(decoder)), m_reader(std::move(reader))
{
    const Mp4VideoInfo& video = m_reader->GetVideo();
    m_format.image.Set(m_decoder->GetPixelFormat(), video.width, video.height);
    m_format.image.SetPixelAspect(video.pixelAspect);
    m_format.fieldOrder = video.fieldOrder;
    if (const double rate = m_reader->GetFrameRate(); rate > 0)
        m_format.frameRate = rate;
    if (!m_format.image.IsValid()) {
        SetError(VideoError::Unusable);
        return;
    }
    // The picture knows best; the container may know where the first picture is progressive. The first frame is
    // kept for the first pull.
    LSilentTaskContext task;
    if (DecodeNext(task, m_ahead) && m_decoder->GetFieldOrder() != FieldOrder::Progressive)
        m_format.fieldOrder = m_decoder->GetFieldOrder();
}

bool LDecodedVideoSource::GetFrame(LTaskContext& task, LVideoFrame& frame, int)
{
    if (m_ahead.HasImage()) {
        frame.MoveFrom(m_ahead);
        return true;
    }
    const std::optional<int64_t> target = std::exchange(m_seekTarget, std::nullopt);
    return DecodeNext(task, frame) && (!target || DecodeUpTo(task, frame, *target));
}

bool LDecodedVideoSource::Seek(int64_t time)
{
    const bool decodeForward = !m_packetsEnded && !m_ahead.HasImage() && m_lastTime &&
                               time >= *m_lastTime + GetFrameInterval() &&
                               time - *m_lastTime <= kLongestDecodeForwardMs && m_reader->GetNextKeyFrameTime() > time;
    m_ahead.Reset();
    m_seekTarget = time;
    if (!decodeForward) {
        m_packetsEnded = false;
        m_lastTime.reset();
        m_decoder->Reset();
        m_reader->SeekVideo(time);
    }
    return true;
}

// Edits can delay the last frames past the movie's duration.
int64_t LDecodedVideoSource::GetLength() const
{
    const int64_t declared = m_reader->GetDuration();
    return std::min(m_lastTime >= declared ? *m_lastTime + GetFrameInterval() : declared, kUnknownVideoLength);
}

bool LDecodedVideoSource::DecodeNext(LTaskContext& task, LVideoFrame& frame)
{
    // A frame that the edit list leaves out lies at least a frame away from what it shows.
    const std::pair<int64_t, int64_t> shown = m_reader->GetShownTimes();
    const int64_t halfFrame = GetFrameInterval() / 2;
    const auto isShown = [&](int64_t time) {
        return time >= shown.first - halfFrame && time < shown.second - halfFrame;
    };
    for (;;) {
        if (m_decoder->ReceiveFrame(frame)) {
            if (isShown(frame.GetTime()))
                break;
            continue;
        }
        if (m_packetsEnded && m_reader->IsCutShort())
            return SetError(VideoError::CutShort);
        if (m_packetsEnded || IsFailed() || task.IsCancelled())
            return false;
        m_packetsEnded = !m_reader->ReadPacket(m_packet);
        if (m_packetsEnded)
            m_decoder->EndOfStream();
        else if (IsBlankPacket(m_packet.data) || !m_decoder->SendPacket(m_packet))
            return SetError(IsBlankToTheEnd() ? VideoError::CutShort : VideoError::CannotDecode);
    }
    const int64_t time = std::min(frame.GetTime(), kUnknownVideoLength);
    m_lastTime = time <= m_lastTime ? *m_lastTime + GetFrameInterval() : time;
    frame.SetTime(*m_lastTime);
    return true;
}

// Damage that runs to the end of the track is where a download broke off. The rest of the track is read once, at most.
bool LDecodedVideoSource::IsBlankToTheEnd()
{
    while (m_reader->ReadPacket(m_packet)) {
        if (!IsBlankPacket(m_packet.data))
            return false;
    }
    return true;
}

// Replaces the frame until it is the one that covers the target, or the last.
bool LDecodedVideoSource::DecodeUpTo(LTaskContext& task, LVideoFrame& frame, int64_t target)
{
    while (frame.GetTime() + GetFrameInterval() <= target) {
        if (!DecodeNext(task, m_ahead)) {
            m_ahead.Reset();
            return m_packetsEnded;
        }
        if (m_ahead.GetTime() > target)
            return true;
        frame.Swap(m_ahead);
    }
    m_ahead.Reset();
    return true;
}

int64_t LDecodedVideoSource::GetFrameInterval() const
{
    return int64_t(std::clamp(1000 / GetFrameRate(), 1.0, double(kLongestDecodeForwardMs)));
}

} // namespace tolvane
