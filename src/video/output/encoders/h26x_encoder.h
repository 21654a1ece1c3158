// H.264 and HEVC, by libx264 and libx265. Pictures are not reordered, except on Blu-ray.
#pragma once

#include "video/output/encoders/libav_video_encoder.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

class LVideoToolboxEncoder final : public LLibavVideoEncoder {
public:
    // The codec and the rate control are those of the settings' codec parameters. Where these keep the configuration
    // in the container, GetConfig is the "avcC" or "hvcC" record and the NAL units have 32-bit lengths; otherwise they
    // have start codes, and every key picture has the parameter sets in front.
    bool Open(const LVideoOutputSettings& settings, const LVideoStreamFormat& format);

    bool ReceivePacket(LMediaPacket& packet) override;
    ByteSpan GetConfig() const override { return m_configRecord; }

private:
    LByteBuffer m_configRecord;
};

// The average that the encoder aims for, in bit/s.
int64_t ChooseH26xBitRate(const VideoRateControl& rateControl, LSize size, double frameRate);

} // namespace tolvane
