// H.264 and HEVC, by libx264 and libx265. Pictures are not reordered.
#pragma once

#include "video/output/encoders/libav_video_encoder.h"
#include "video/output/encoders/picture_groups.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

struct H264ProfileLevel {
    int profile = 0; // 66 for Baseline, 77 for Main, 100 for High
    int level = 0;   // times ten
};

class LH26xEncoder final : public LLibavVideoEncoder {
public:
    // The codec and the rate control are those of the settings' codec parameters. All NAL units have start codes. The
    // parameter sets are in GetConfig for a container that keeps them, and otherwise in front of every key picture.
    // A profile holds for H.264 outside Blu-ray, and one that is not known with that level is refused. On Blu-ray an
    // IDR picture begins each chapter of the settings.
    bool Open(const LVideoOutputSettings& settings, const LVideoStreamFormat& format,
              std::optional<H264ProfileLevel> profile = {});

private:
    bool StartsGroup(int64_t timeMs) override { return m_groups.StartsGroup(timeMs); }

    PictureGroupPlan m_groups;
};

// The average that the encoder aims for, in bit/s.
int64_t ChooseH26xBitRate(const VideoRateControl& rateControl, LSize size, double frameRate);

} // namespace tolvane
