// MPEG-2 video. A picture is stamped with its own time, so with B pictures the first decoding time is below 0: the
// multiplexer's start offset makes room for it.
#pragma once

#include "video/output/encoders/libav_video_encoder.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

inline constexpr int kDvdPictureWidth = 720;
inline constexpr int kPalPictureHeight = 576;
inline constexpr int kNtscPictureHeight = 480;
inline constexpr int kDvdVideoBufferBits = 1'835'008;
inline constexpr int kDvdMaxVideoBitRate = 9800; // in kbit/s

struct Mpeg2EncoderOptions {
    int averageBitRate = 4000; // in kbit/s
    int maxBitRate = 9000;
    bool dvd = true; // takes only 720 x 576 at 25 and 720 x 480 at 30000/1001, in groups of 15 or 18 pictures
    int bFrames = 2;
    bool interlaced = false; // as two fields in the source's order, or a top field first; otherwise progressive
    std::shared_ptr<TwoPassLog> passLog; // null for a single pass
};

// The buffer of the rate control is a player's: however hard the pictures, none is larger than the bits that have come
// in by its decoding time. Where the coarsest quantiser is not enough, coefficients are dropped.
class LMpeg2VideoEncoder final : public LLibavVideoEncoder {
public:
    bool Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options);

    bool ReceivePacket(LMediaPacket& packet) override;

private:
    std::shared_ptr<TwoPassLog> m_passLog;
    bool m_logsFirstPass = false;
    bool m_progressiveInInterlacedSequence = false;
};

} // namespace tolvane
