// The video of a DVD title in one pass: quantisation by trellis only in the groups of pictures that need it.
#pragma once

#include "video/output/encoders/mpeg2_video_encoder.h"

#include <deque>

namespace tolvane {

// A group is coded without trellis while the quantiser alone keeps the pictures within the player's buffer. Each
// group is held until all its pictures are out: one that overran the buffer is coded again with trellis, which goes
// on until a group leaves the buffer at least half full throughout. The encoder that codes the next group starts from
// the buffer as the groups kept so far left it; the groups are closed, so nothing else of one carries over to the
// next.
class LDvdVideoEncoder final : public LVideoEncoder {
public:
    // In DVD mode and for a single pass.
    bool Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options);

    bool EncodeFrame(LVideoFrame& frame) override;
    bool Flush() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_failed; }

private:
    struct Picture {
        SharedImage image;
        int64_t time = 0;
        int flags = 0;
        bool startsGroup = false;
    };

    // What the player's buffer holds of the video, in bits, as the packets are taken out at their decoding times and
    // the stream comes in at the highest rate in between (ISO/IEC 13818-2, Annex C).
    struct PlayerBuffer {
        double bits = 0;
        double size = 0;
        double perPicture = 0;
        double lowest = 0; // just after a picture left

        // False when a picture is not whole in time, which leaves the buffer empty.
        bool Take(size_t bytes);
    };

    bool StartEncoder(bool trellis);
    bool Pump();
    // The group in hand is whole: true when it is kept, false when the encoder was started again, and nothing when
    // none could be.
    std::optional<bool> CloseGroup();
    void KeepGroup();

    LVideoStreamFormat m_format;
    Mpeg2EncoderOptions m_options;
    PictureGroupPlan m_groups;
    int64_t m_lastTick = -1;

    std::unique_ptr<LMpeg2VideoEncoder> m_encoder;
    bool m_trellis = false;
    bool m_encoderFlushed = false;
    std::deque<Picture> m_pictures; // from the first of the group in hand
    size_t m_given = 0;             // of them, to the encoder
    int64_t m_keptPictures = 0;     // before them
    std::vector<LMediaPacket> m_group;
    PlayerBuffer m_buffer; // after the groups kept

    std::deque<LMediaPacket> m_ready;
    bool m_flushed = false;
    bool m_failed = false;
};

} // namespace tolvane
