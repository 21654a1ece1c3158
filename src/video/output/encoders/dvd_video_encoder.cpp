#include "video/output/encoders/dvd_video_encoder.h"

#include "codec/ffmpeg.h"

namespace tolvane {

// As the encoder's own rate control counts them: a picture leaves all of its bits at once, and the buffer then fills
// for one picture's time, up to one bit short of full.
bool LDvdVideoEncoder::PlayerBuffer::Take(size_t bytes)
{
    bits -= double(bytes) * 8;
    lowest = std::min(lowest, bits);
    const bool whole = bits >= 0;
    bits = std::max(bits, 0.0);
    bits += std::clamp(size - bits - 1, 0.0, perPicture);
    return whole;
}

bool LDvdVideoEncoder::Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options)
{
    if (!options.dvd || options.passLog || DvdGroupSizes(format).usual == 0 || options.maxBitRate <= 0)
        return false;
    m_groups = PlanDvdGroups(format, options.chapterStarts);
    m_format = format;
    m_options = options;
    m_options.chapterStarts = nullptr; // the groups are planned here
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    m_buffer.size = kDvdVideoBufferBits;
    m_buffer.bits = options.initialBufferBits > 0 ? std::min(options.initialBufferBits, kDvdVideoBufferBits)
                                                  : kDvdVideoBufferBits * 3 / 4;
    m_buffer.perPicture = double(options.maxBitRate) * 1000 * timeBase.num / timeBase.den;
    return StartEncoder(false);
}

// Takes over the state of the buffer, and the pictures from the first of the group in hand.
bool LDvdVideoEncoder::StartEncoder(bool trellis)
{
    Mpeg2EncoderOptions options = m_options;
    options.trellis = trellis;
    options.initialBufferBits = std::max(int(m_buffer.bits), 1);
    options.firstPicture = m_keptPictures;
    // Closed first: the threads of a codec depend on how many others are open, and the pictures on its threads.
    m_encoder = std::make_unique<LMpeg2VideoEncoder>();
    if (!m_encoder->Open(m_format, options))
        return false;
    m_trellis = trellis;
    m_encoderFlushed = false;
    m_given = 0;
    m_group.clear();
    return true;
}

bool LDvdVideoEncoder::EncodeFrame(LVideoFrame& frame)
{
    if (!m_encoder || m_flushed || m_failed || !frame.HasImage())
        return false;
    // The encoder skips a picture whose time does not advance in its time base; so must the plan of the groups.
    const LRational timeBase = FrameRateToTimeBase(m_format.frameRate);
    const int64_t tick = av_rescale_q(frame.GetTime(), {1, 1000}, {timeBase.num, timeBase.den});
    if (tick <= m_lastTick)
        return true;
    m_lastTick = tick;
    m_pictures.push_back({.image = SharedImage(frame.GetImage()),
                          .time = frame.GetTime(),
                          .flags = frame.GetFlags(),
                          .startsGroup = m_groups.StartsGroup(frame.GetTime())});
    m_failed = !Pump();
    return !m_failed;
}

bool LDvdVideoEncoder::Flush()
{
    if (m_encoder && !std::exchange(m_flushed, true))
        m_failed = !Pump();
    return !m_failed;
}

bool LDvdVideoEncoder::ReceivePacket(LMediaPacket& packet)
{
    if (m_ready.empty())
        return false;
    packet = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

// Gives the encoder the pictures that it has not had, and takes its packets, which come group by group. Once all of
// the input is in, it also flushes the encoder and closes the last group.
bool LDvdVideoEncoder::Pump()
{
    for (;;) {
        LMediaPacket packet;
        if (m_encoder->ReceivePacket(packet)) {
            if (packet.IsKeyFrame() && !m_group.empty()) {
                const std::optional<bool> kept = CloseGroup();
                if (!kept)
                    return false;
                if (!*kept)
                    continue; // the packet went with its encoder
            }
            m_group.push_back(std::move(packet));
        } else if (m_encoder->IsFailed()) {
            return false;
        } else if (m_given < m_pictures.size()) {
            const Picture& picture = m_pictures[m_given++];
            LVideoFrame frame;
            frame.SetImage(picture.image, picture.time);
            frame.SetFlags(picture.flags);
            if (!m_encoder->EncodeFrameOfGroup(frame, picture.startsGroup))
                return false;
        } else if (!m_flushed) {
            return true;
        } else if (!m_encoderFlushed) {
            m_encoderFlushed = true;
            if (!m_encoder->Flush())
                return false;
        } else if (m_group.empty()) {
            return true;
        } else if (const std::optional<bool> kept = CloseGroup(); !kept || *kept) {
            return kept.has_value();
        }
    }
}

std::optional<bool> LDvdVideoEncoder::CloseGroup()
{
    PlayerBuffer after = m_buffer;
    after.lowest = after.bits;
    bool whole = true;
    for (const LMediaPacket& packet : m_group)
        whole = after.Take(packet.data.size()) && whole;
    if (!whole && !m_trellis)
        return StartEncoder(true) ? std::optional(false) : std::nullopt;
    m_buffer = after;
    KeepGroup();
    // A group that left the buffer half full throughout was far from the peak rate.
    const bool trellisNext = m_trellis && after.lowest < after.size / 2;
    if (trellisNext == m_trellis || m_pictures.empty())
        return true;
    return StartEncoder(trellisNext) ? std::optional(false) : std::nullopt;
}

void LDvdVideoEncoder::KeepGroup()
{
    size_t pictures = 1;
    while (pictures < m_pictures.size() && !m_pictures[pictures].startsGroup)
        ++pictures;
    m_pictures.erase(m_pictures.begin(), m_pictures.begin() + ptrdiff_t(pictures));
    m_given -= pictures;
    m_keptPictures += int64_t(pictures);
    for (LMediaPacket& packet : m_group)
        m_ready.push_back(std::move(packet));
    m_group.clear();
}

} // namespace tolvane
