// MPEG-2 video. A picture is stamped with its own time, so with B pictures the first decoding time is below 0: the
// multiplexer's start offset makes room for it.
#pragma once

#include "video/output/encoders/libav_video_encoder.h"
#include "video/output/encoders/picture_groups.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

inline constexpr int kDvdPictureWidth = 720;
inline constexpr int kPalPictureHeight = 576;
inline constexpr int kNtscPictureHeight = 480;
inline constexpr int kDvdVideoBufferBits = 1'835'008;

struct Mpeg2EncoderOptions {
    int averageBitRate = 4000; // in kbit/s
    int maxBitRate = 9000;
    // Takes only 720 x 576 at 25, and 720 x 480 at 30000/1001 or as film at 24000/1001, in groups of 15, 18 or 12.
    bool dvd = true;
    int bFrames = 2;
    bool interlaced = false; // as two fields in the source's order, or a top field first; otherwise progressive
    std::shared_ptr<TwoPassLog> passLog;                // null for a single pass
    std::shared_ptr<const ChapterStarts> chapterStarts; // in DVD mode; may be null
    // Quantisation by trellis drops the coefficients that are not worth their bits: it costs the encoder about three
    // times the processor time, and it alone keeps pictures that the coarsest quantiser cannot shrink enough within
    // the buffer.
    bool trellis = true;
    int initialBufferBits = 0; // that the player's buffer holds before the first picture; 0 for three quarters of it
    int64_t firstPicture = 0;  // its place in the title, which the pulldown of film follows
};

// The groups of pictures of a DVD title, each of which becomes a VOBU: 0.4 s to 1 s. A format that DVD-Video does not
// have gets none.
GroupSizes DvdGroupSizes(const LVideoStreamFormat& format);
PictureGroupPlan PlanDvdGroups(const LVideoStreamFormat& format, std::shared_ptr<const ChapterStarts> chapterStarts);

// The buffer of the rate control is a player's: however hard the pictures, none is larger than the bits that have come
// in by its decoding time. Where the coarsest quantiser is not enough, trellis quantisation drops coefficients; without
// it such a picture overruns the buffer.
//
// A second pass gives each picture a quantiser by how hard the first found it, and the buffer still has the last word.
class LMpeg2VideoEncoder final : public LLibavVideoEncoder {
public:
    bool Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options);

    // In DVD mode, where the caller plans the groups: whether the frame begins one is not asked of the plan.
    bool EncodeFrameOfGroup(LVideoFrame& frame, bool startsGroup);

    bool ReceivePacket(LMediaPacket& packet) override;

    // Where the pictures of film stand in the rounds of its pulldown.
    struct PulldownCount {
        int64_t groupStart = 0; // the pictures of the groups before
        int groupPictures = 0;  // of the group being coded
    };

private:
    // Of one picture of the first pass: the bits of its coefficients shrink as its lambda grows; the rest stay.
    struct PictureCost {
        int64_t shownIndex = 0;
        double lambda = 0;
        double textureBits = 0;
        double otherBits = 0;
        double plannedBits = 0; // in the second pass
    };

    static std::optional<PictureCost> ReadLogRecord(std::string_view record);
    bool PlanSecondPass(double bitsPerSecond, double bitsPerPicture);
    int ChoosePictureQuality(int64_t index) override;
    bool StartsGroup(int64_t timeMs) override;

    PictureGroupPlan m_groups; // in DVD mode
    std::optional<bool> m_callerStartsGroup;

    std::shared_ptr<TwoPassLog> m_passLog;
    bool m_logsFirstPass = false;
    bool m_progressiveInInterlacedSequence = false;
    bool m_softPulldown = false;
    PulldownCount m_pulldownCount;

    // The second pass: the bits planned for each picture, and what it spent against the plan so far.
    std::vector<PictureCost> m_costs;  // in coding order
    std::vector<size_t> m_costByShown; // index into m_costs, by the picture's number shown
    double m_bitsPerSecond = 0;
    size_t m_received = 0;
    double m_overspentBits = 0;
};

} // namespace tolvane
